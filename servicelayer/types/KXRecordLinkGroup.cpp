/*
 * Builds a read-only group of linked records from XML: its name, the records under linkedRecords,
 * the table filters converted from text by TableFilters::FromString, and the standard names. Only
 * the XML constructor, reached through CreateOne, fills these members, and the getters return
 * copies of each vector.
 */
#include "KXRecordLinkGroup.h"

#include "hvxMessage.h"

RecordLinkGroup::RecordLinkGroup() = default;
RecordLinkGroup::~RecordLinkGroup() = default;

RecordLinkGroup::RecordLinkGroup(const XmlNode<char>* node)
{
    MessageReader(node)
        .Text("name", &m_name)
        .List("linkedRecords", "record", &m_linkedRecords)
        .EnumList("tableFilters", "tableFilter", &m_tableFilters, TableFilters::FromString)
        .TextList("standardNames", "standardName", &m_standardNames);
}

SmartPtr<RecordLinkGroup> RecordLinkGroup::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<RecordLinkGroup>(node);
}

// Copies all four members; apart from the XML constructor, this is the only member function here
// that changes them.
RecordLinkGroup& RecordLinkGroup::operator=(const RecordLinkGroup& other)
{
    m_name = other.m_name;
    m_linkedRecords = other.m_linkedRecords;
    m_tableFilters = other.m_tableFilters;
    m_standardNames = other.m_standardNames;
    return *this;
}

std::string RecordLinkGroup::GetName() const { return m_name; }
std::vector<SmartPtr<NamedRecord>> RecordLinkGroup::GetLinkedRecords() const { return m_linkedRecords; }
std::vector<TableFilters::eTablesFilter> RecordLinkGroup::GetTableFilters() const { return m_tableFilters; }
std::vector<std::string> RecordLinkGroup::GetStandardNames() const { return m_standardNames; }
