/*
 * Implements RecordFilter, which holds either an integration profile key or subset references and
 * writes whichever one is set into a request element, and TableFilters, which converts between the
 * table-filter enum and its texts. ToString reads kTablesFilterTexts directly, while FromString
 * goes through s_tablesFilterMap, which is empty until StaticInit copies the same table into it.
 */
#include "KXFilters.h"

#include "hvxMessage.h"

// ---- RecordFilter

RecordFilter::RecordFilter() = default;
RecordFilter::~RecordFilter() = default;

SmartPtr<RecordFilter> RecordFilter::CreateOne() { return SmartPtr<RecordFilter>(new RecordFilter()); }

RecordFilter& RecordFilter::operator=(const RecordFilter& other)
{
    // Copies both fields, so a target that held only subsets and receives a source holding both
    // will then write nothing.
    m_subsets = other.m_subsets;
    m_profile = other.m_profile;
    return *this;
}

void RecordFilter::SetProfile(const std::string& profile) { m_profile = profile; }
// Returns the live vector, so callers can change it without AddSubset's null check.
std::vector<SmartPtr<SubsetReference>>& RecordFilter::AccessSubsets() { return m_subsets; }

void RecordFilter::AddSubset(const SmartPtr<SubsetReference>& subset)
{
    if (subset)
        m_subsets.push_back(subset);
}

void RecordFilter::SetSubsets(const std::vector<SmartPtr<SubsetReference>>& subsets) { m_subsets = subsets; }

void RecordFilter::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    const bool profileGiven = !m_profile.empty();
    const bool subsetsGiven = !m_subsets.empty();
    // Profile "P1" with no subsets writes an hbt:Profile child holding an hbt:Key whose text is
    // P1.
    if (profileGiven && !subsetsGiven) {
        w.Child("hbt:Profile").Text("hbt:Key", m_profile);
    } else if (subsetsGiven && !profileGiven) {
        // A null entry put in through AccessSubsets or SetSubsets writes no item.
        w.List("hbt:subsetReferences", "hbt:subset", m_subsets);
    }
}

// ---- TableFilters

namespace {

// One entry per enum value from 0 to 18, in enum order; it feeds both ToString and StaticInit.
const EnumText<TableFilters::eTablesFilter> kTablesFilterTexts[] = {
    {TableFilters::NoFilter, "NoFilter"},
    {TableFilters::MaterialsTablesOnly, "MaterialsTablesOnly"},
    {TableFilters::ProcessesTablesOnly, "ProcessesTablesOnly"},
    {TableFilters::SubstancesTablesOnly, "SubstancesTablesOnly"},
    {TableFilters::LegislationsTablesOnly, "LegislationsTablesOnly"},
    {TableFilters::TransportTypesTablesOnly, "TransportTypesTablesOnly"},
    {TableFilters::RegionsTablesOnly, "RegionsTablesOnly"},
    {TableFilters::EndOfLifeOptionsTablesOnly, "EndOfLifeOptionsTablesOnly"},
    {TableFilters::EnergyConversionOptionsTablesOnly, "EnergyConversionOptionsTablesOnly"},
    {TableFilters::CoatingsTablesOnly, "CoatingsTablesOnly"},
    {TableFilters::PartsTablesOnly, "PartsTablesOnly"},
    {TableFilters::InHouseTablesOnly, "InHouseTablesOnly"},
    {TableFilters::SequenceSpecificationsTablesOnly, "SequenceSpecificationsTablesOnly"},
    {TableFilters::ElementsTablesOnly, "ElementsTablesOnly"},
    {TableFilters::UniverseTablesOnly, "UniverseTablesOnly"},
    {TableFilters::ProducersTablesOnly, "ProducersTablesOnly"},
    {TableFilters::ShapeTablesOnly, "ShapeTablesOnly"},
    {TableFilters::ReferenceTablesOnly, "ReferenceTablesOnly"},
    {TableFilters::MobileUseTypesTablesOnly, "MobileUseTypesTablesOnly"},
};

// The text-to-value lookup behind FromString, kept apart from the array so that a lookup does not
// have to scan the list.
EnumTextMap<TableFilters::eTablesFilter> s_tablesFilterMap;

}  // namespace

// ToString(PartsTablesOnly) gives "PartsTablesOnly", and a value cast from 19 gives "".
std::string TableFilters::ToString(eTablesFilter filter) { return EnumToText(kTablesFilterTexts, filter, ""); }

TableFilters::eTablesFilter TableFilters::FromString(const std::string& text)
{
    // After StaticInit, "PartsTablesOnly" gives PartsTablesOnly, but "partsTablesOnly" gives
    // NoFilter.
    return s_tablesFilterMap.FromString(text, NoFilter);
}

void TableFilters::StaticInit() { s_tablesFilterMap.StaticInit(kTablesFilterTexts); }
