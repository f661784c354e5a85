#pragma once

// Shared by the record tree, record version and link, and attribute detail
// tests: requests filled for a writer table, sample references and their
// XML, and a record tree as one text.

#include <functional>
#include <string>

#include "BrowseRecordTree.h"
#include "KXEntityReference.h"
#include "MessageTestSupport.h"

namespace hvx::test {

// A writer case body: a request of type R filled by `setUp`.
template <class R>
std::function<void(XmlNode<char>*)> WriteRequest(std::function<void(R&)> setUp)
{
    return [setUp](XmlNode<char>* e) {
        R request;
        setUp(request);
        request.CreateXMLNode(e);
    };
}

inline SmartPtr<RecordReference> SampleRecord(const std::string& dbKey, int identity)
{
    return Make<RecordReference>([&](RecordReference& r) {
        r.SetDBKey(dbKey);
        r.SetIdentity(identity);
    });
}

// What SampleRecord writes.
inline std::string SampleRecordXml(const std::string& dbKey, int identity)
{
    return "<hbt:dbKey>" + dbKey + "</hbt:dbKey><hbt:identity><hbt:recordHistoryIdentity>" +
           std::to_string(identity) + "</hbt:recordHistoryIdentity></hbt:identity>";
}

inline SmartPtr<RecordLinkGroupReference> SampleLinkGroup(const std::string& dbKey, int identity)
{
    return Make<RecordLinkGroupReference>([&](RecordLinkGroupReference& g) {
        g.SetDBKey(dbKey);
        g.SetRecordLinkGroupIdentity(identity);
        g.SetRecordLinkGroupType("static");
    });
}

// What SampleLinkGroup writes.
inline std::string SampleLinkGroupXml(const std::string& dbKey, int identity)
{
    return "<hbt:dbKey>" + dbKey + "</hbt:dbKey><hbt:recordLinkGroupIdentity hbt:recordLinkGroupType=\"static\">" +
           std::to_string(identity) + "</hbt:recordLinkGroupIdentity>";
}

inline SmartPtr<AttributeReference> SampleAttribute(const std::string& dbKey, int identity)
{
    return Make<AttributeReference>([&](AttributeReference& a) {
        a.SetDBKey(dbKey);
        a.SetAttributeID(identity);
    });
}

// "short(colour,type,parent)[children;...]" down the whole tree.
inline std::string TreeText(const SmartPtr<TreeRecord>& record)
{
    std::string out = record->GetShortName() + "(" + record->GetColor() + "," + record->GetType() + "," +
                      std::to_string(record->GetParentRecordHistoryIdentity()) + ")";
    if (!record->AccessChildren().empty()) {
        out += "[";
        for (const auto& child : record->AccessChildren())
            out += TreeText(child) + ";";
        out += "]";
    }
    return out;
}

// Every tree of a list, each followed by a blank.
inline std::string TreesText(std::vector<SmartPtr<TreeRecord>>& records)
{
    std::string out;
    for (const auto& record : records)
        out += TreeText(record) + " ";
    return out;
}

}  // namespace hvx::test
