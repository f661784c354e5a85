// Searches a database of a service-layer server by text and exports the
// attribute values of the first hits.
//
//     search_export <server URL> <database key> <text> [user password [domain]]
//
// for example: search_export http://127.0.0.1:8080/svc Sample_Alloys HX

#include <cstdio>
#include <string>
#include <vector>

#include "ExampleSupport.h"
#include "KXBinaryValues.h"
#include "KXLogicalValues.h"
#include "KXNumericValues.h"
#include "KXServiceLayerServices.h"
#include "KXTextValues.h"
#include "hvxtkKXServiceLayer.h"

using example::Called;
using example::OpenSession;

namespace {

// Caps how many hits are exported; the hit listing above it shows them all.
const size_t kExportedHits = 3;

template <class T>
T* As(const SmartPtr<IDataValue>& value)
{
    // Yields null when the value is of another kind, so each test in Describe falls through to the
    // next.
    return dynamic_cast<T*>(value.Get());
}

// Text with the spaces at its ends removed (a number without a unit).
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    // "  12 " gives "12", and a text of spaces only gives an empty string. The end index is found
    // only when a non-space exists, so it never precedes first.
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A short text for the value kinds a reader most often wants to see (as
// capi_sample.py prints them); the type code for the others.
std::string Describe(const AttributeValue& attribute)
{
    const SmartPtr<IDataValue> value = attribute.GetDataValue();
    if (const auto* text = As<ShortTextDataType>(value))
        return text->GetValue();
    if (const auto* text = As<LongTextDataType>(value))
        return text->GetValue();
    if (const auto* number = As<IntegerDataType>(value))
        return std::to_string(number->GetValue());
    if (const auto* flag = As<LogicalDataType>(value))
        return flag->GetValue() ? "yes" : "no";
    if (const auto* date = As<DateTimeDataType>(value))
        return date->GetValue();
    if (const auto* link = As<HyperlinkDataType>(value))
        return link->GetValue();
    // Choices are joined with ", ", so "A" and "B" give "A, B".
    if (auto* discrete = As<DiscreteDataType>(value)) {
        std::string text;
        for (const auto& choice : discrete->AccessDiscreteValues())
            text += (text.empty() ? "" : ", ") + choice->GetValue();
        return text;
    }
    if (auto* point = As<PointDataType>(value)) {
        std::string text;
        for (const auto& p : point->AccessPoints())
            text += (text.empty() ? "" : ", ") + example::Number(p->GetValue());
        // Points 1.5 and 2 with unit "MPa" give "1.5, 2 MPa". With no unit, Trimmed drops the
        // trailing space.
        return Trimmed(text + " " + point->GetUnitSymbol());
    }
    if (const auto* range = As<RangeDataType>(value)) {
        const std::string low = range->HasLowBound() ? example::Number(range->GetLow()) : "";
        const std::string high = range->HasHighBound() ? example::Number(range->GetHigh()) : "";
        // A missing bound leaves its side empty: low 5 with no unit gives "5 to", and only high 9
        // in MPa gives "to 9 MPa".
        return Trimmed(low + " to " + high + " " + range->GetUnitSymbol());
    }
    // Any other kind falls back to its type text; with no value at all, the attribute's declared
    // data type is used.
    return "(" + (value ? value->GetTypeString() : attribute.GetDataType()) + " value)";
}

// The search, then the export of the first hits; the program's exit code.
int SearchAndExport(KXSession* session, const char* dbKey, const char* text)
{
    SearchService search(session);
    DataExportService dataExport(session);

    SmartPtr<SimpleTextSearch> query(new SimpleTextSearch());
    query->SetDBKey(dbKey);
    query->SetSearchValue(text);
    SimpleTextSearchResponse hits;
    // A failed search ends with exit code 1 before anything is printed.
    if (!Called(hits, "SimpleTextSearch", [&] { search.GetSimpleTextSearchImpl()->Search(query, &hits); }))
        return 1;
    std::printf("%zu hits for \"%s\" in %s\n", hits.AccessSearchResults().size(), text, dbKey);
    // One request collects references across all hits, so every exported record comes back in a
    // single call.
    SmartPtr<GetRecordAttributesByRefRequest> request(new GetRecordAttributesByRefRequest());
    for (const SmartPtr<SearchResult>& hit : hits.AccessSearchResults()) {
        std::printf("    %s (%s), ranking %s\n", hit->GetLongName().c_str(), hit->GetShortName().c_str(),
                    hit->GetRanking().c_str());
        // Hits without a record reference are listed but never exported, and only the first
        // kExportedHits hits that have one are added.
        if (hit->GetRecordReference() && request->AccessRecordReferences().size() < kExportedHits)
            request->AddRecordReference(hit->GetRecordReference());
    }
    // No exportable hit means a successful run without an export call.
    if (request->AccessRecordReferences().empty())
        return 0;

    SmartPtr<AttributeReference> name(new AttributeReference());
    // The name pseudo-attribute is the only attribute asked for, so each record prints its name
    // value.
    name->MakePseudoAttribute(AttributeReference::PseudoAttrs::name);
    request->AddAttributeReference(name);
    GetRecordAttributesByRefResponse values;
    if (!Called(values, "GetRecordAttributesByRef", [&] {
            dataExport.GetRecordAttributesByRefImplPtr()->RequestRecordAttributesByRef(request, &values);
        }))
        return 1;
    for (const SmartPtr<RecordData>& record : values.AccessRecordData()) {
        const SmartPtr<RecordReference> reference = record->GetRecordReference();
        // A record without a reference prints identity 0 and database "?".
        std::printf("record %d of %s\n", reference ? reference->GetIdentity() : 0,
                    reference ? reference->GetDBKey().c_str() : "?");
        for (const SmartPtr<AttributeValue>& value : record->AccessAttributeValues())
            std::printf("    %s: %s\n", value->GetAttributeName().c_str(), Describe(*value).c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Counts 4, 6 and 7 mean zero, two or three credentials after the three required arguments.
    if (argc != 4 && argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: %s <server URL> <database key> <text> [user password [domain]]\n", argv[0]);
        return 2;
    }
    SmartPtr<KXSession> session = OpenSession(argv[1], argc - 4, argv + 4, "search_export example");
    if (!session)
        return 1;

    // Typed values are read through the library's registries.
    hvxtkKXServiceLayer::Initialize();
    const int status = SearchAndExport(session.Get(), argv[2], argv[3]);
    // Shutdown runs whatever SearchAndExport returned, since its status is kept and returned only
    // afterwards.
    hvxtkKXServiceLayer::Shutdown();
    return status;
}
