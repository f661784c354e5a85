/*
 * Declares a reference-counted holder for one record link group: a name, the named records it
 * links, its table filters and its standard names, each handed out by value through a getter.
 * Instances come from an XML node through CreateOne, and the node constructor is private and
 * reachable only by MessageFactory.
 */
#pragma once

#include <string>
#include <vector>

#include "KXFilters.h"
#include "KXNamedTypes.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// One record link group of a linked-records answer with the records it links;
// only ever read.
class HVXSL_API RecordLinkGroup : public SmartPtrTarget_ts {
public:
    RecordLinkGroup();
    ~RecordLinkGroup() override;

    static SmartPtr<RecordLinkGroup> CreateOne(const XmlNode<char>* node);

    RecordLinkGroup& operator=(const RecordLinkGroup& other);

    std::string GetName() const;
    std::vector<SmartPtr<NamedRecord>> GetLinkedRecords() const;
    std::vector<TableFilters::eTablesFilter> GetTableFilters() const;
    std::vector<std::string> GetStandardNames() const;

private:
    friend struct MessageFactory;
    explicit RecordLinkGroup(const XmlNode<char>* node);

    std::string m_name;
    std::vector<SmartPtr<NamedRecord>> m_linkedRecords;
    std::vector<TableFilters::eTablesFilter> m_tableFilters;
    std::vector<std::string> m_standardNames;
};
