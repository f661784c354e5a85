#pragma once

#include <string>
#include <vector>

#include "KXEntityReference.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// Restricts the records of a call to an integration profile or to subsets;
// only ever sent.
class HVXSL_API RecordFilter : public SmartPtrTarget_ts {
public:
    RecordFilter();
    ~RecordFilter() override;

    static SmartPtr<RecordFilter> CreateOne();

    RecordFilter& operator=(const RecordFilter& other);

    void SetProfile(const std::string& profile);
    std::vector<SmartPtr<SubsetReference>>& AccessSubsets();
    // A null pointer is ignored.
    void AddSubset(const SmartPtr<SubsetReference>& subset);
    void SetSubsets(const std::vector<SmartPtr<SubsetReference>>& subsets);

    // Writes the profile or the subsets, and nothing when both or neither are given.
    void CreateXMLNode(XmlNode<char>* element) const;

private:
    std::vector<SmartPtr<SubsetReference>> m_subsets;
    std::string m_profile;
};

// The table kinds by which tables are filtered, and their texts.
struct HVXSL_API TableFilters {
    enum eTablesFilter : int {
        NoFilter = 0,
        MaterialsTablesOnly = 1,
        ProcessesTablesOnly = 2,
        SubstancesTablesOnly = 3,
        LegislationsTablesOnly = 4,
        TransportTypesTablesOnly = 5,
        RegionsTablesOnly = 6,
        EndOfLifeOptionsTablesOnly = 7,
        EnergyConversionOptionsTablesOnly = 8,
        CoatingsTablesOnly = 9,
        PartsTablesOnly = 10,
        InHouseTablesOnly = 11,
        SequenceSpecificationsTablesOnly = 12,
        ElementsTablesOnly = 13,
        UniverseTablesOnly = 14,
        ProducersTablesOnly = 15,
        ShapeTablesOnly = 16,
        ReferenceTablesOnly = 17,
        MobileUseTypesTablesOnly = 18,
    };

    // Empty text for a value outside the table.
    static std::string ToString(eTablesFilter filter);
    // Exact, case-sensitive; NoFilter for an unknown text and before StaticInit.
    static eTablesFilter FromString(const std::string& text);
    // Fills the text -> value map; entries already present stay.
    static void StaticInit();
};
