// Searches a database of a service-layer server by text and exports the
// attribute values of the first hits.
//
//     search_export <server URL> <database key> <text> [user password [domain]]
//
// for example: search_export http://127.0.0.1:8080/svc Sample_Alloys HX

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "ExampleSupport.h"
#include "KXBinaryValues.h"
#include "KXLogicalValues.h"
#include "KXNumericValues.h"
#include "KXServiceLayerServices.h"
#include "KXTextValues.h"
#include "hvxtkKXServiceLayer.h"

using example::OpenSession;
using example::Succeeded;

namespace {

const size_t kExportedHits = 3;

template <class T>
const T* As(const SmartPtr<IDataValue>& value)
{
    return dynamic_cast<const T*>(value.Get());
}

// A short text for the value kinds a reader most often wants to see; the
// type code for the others.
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
    if (const auto* point = As<PointDataType>(value)) {
        std::string text;
        for (const auto& p : const_cast<PointDataType*>(point)->AccessPoints())
            text += (text.empty() ? "" : ", ") + example::Number(p->GetValue());
        return text + " " + point->GetUnitSymbol();
    }
    if (const auto* range = As<RangeDataType>(value)) {
        const std::string low = range->HasLowBound() ? example::Number(range->GetLow()) : "";
        const std::string high = range->HasHighBound() ? example::Number(range->GetHigh()) : "";
        return low + " to " + high + " " + range->GetUnitSymbol();
    }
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
    search.GetSimpleTextSearchImpl()->Search(query, &hits);
    if (!Succeeded(hits.GetServiceLayerResponse(), "SimpleTextSearch"))
        return 1;
    std::printf("%zu hits for \"%s\" in %s\n", hits.AccessSearchResults().size(), text, dbKey);
    SmartPtr<GetRecordAttributesByRefRequest> request(new GetRecordAttributesByRefRequest());
    for (const SmartPtr<SearchResult>& hit : hits.AccessSearchResults()) {
        std::printf("    %s (%s), ranking %s\n", hit->GetLongName().c_str(), hit->GetShortName().c_str(),
                    hit->GetRanking().c_str());
        if (hit->GetRecordReference() && request->AccessRecordReferences().size() < kExportedHits)
            request->AddRecordReference(hit->GetRecordReference());
    }
    if (request->AccessRecordReferences().empty())
        return 0;

    SmartPtr<AttributeReference> name(new AttributeReference());
    name->MakePseudoAttribute(AttributeReference::PseudoAttrs::name);
    request->AddAttributeReference(name);
    GetRecordAttributesByRefResponse values;
    dataExport.GetRecordAttributesByRefImplPtr()->RequestRecordAttributesByRef(request, &values);
    if (!Succeeded(values.GetServiceLayerResponse(), "GetRecordAttributesByRef"))
        return 1;
    for (const SmartPtr<RecordData>& record : values.AccessRecordData()) {
        const SmartPtr<RecordReference> reference = record->GetRecordReference();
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
    if (argc != 4 && argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: %s <server URL> <database key> <text> [user password [domain]]\n", argv[0]);
        return 2;
    }
    SmartPtr<KXSession> session = OpenSession(argv[1], argc - 4, argv + 4, "search_export example");
    if (!session)
        return 1;

    // Typed values are read through the library's registries.
    hvxtkKXServiceLayer::Initialize();
    int status = 1;
    try {
        status = SearchAndExport(session.Get(), argv[2], argv[3]);
    } catch (const std::exception& e) {
        // An answer the library could not read (a proxy page with status 200,
        // a number that is no number); its outcome holds the same reason.
        std::fprintf(stderr, "call failed: %s\n", e.what());
    }
    hvxtkKXServiceLayer::Shutdown();
    return status;
}
