// The record attribute export through the flat C interface, as a C++ host
// sees it: requests filled only through the exports and then written, and
// answers parsed with the service layer and then read only through the
// exports (no export builds a record's values).

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "../servicelayer/MessageTestSupport.h"
#include "DataExportAttributes.h"
#include "KXNumericValues.h"
#include "KXTextValues.h"
#include "hvxtkKXServiceLayerCAPI.h"

namespace {

// Copies an exported string, then frees it with Char_Destroy, so the caller never has to free the
// text itself. A null pointer gives the marker "<null>" and is not freed, so a failed read shows
// up as a mismatch in the expectation instead of a crash.
std::string TakeString(char* text)
{
    if (!text)
        return "<null>";
    std::string copy(text);
    Char_Destroy(&text);
    return copy;
}

// The three flag elements that a request writes when none of its setters has been called: both
// booleans false and the binary representation URL. Whole-form comparisons below build their
// expected text around it.
const std::string kNewFlags =
    "<exp:populateGUIDs>false</exp:populateGUIDs><exp:useFallback>false</exp:useFallback>"
    "<exp:binaryDataRepresentation>URL</exp:binaryDataRepresentation>";

// A request filled through the exports by `fill`, then written.
std::string WrittenRequest(const std::function<void(GetRecordAttributesByRefRequest*)>& fill)
{
    // The request is written while its handle is still alive. The returned string is a separate
    // std::string, so it stays usable after the handle is destroyed.
    GetRecordAttributesByRefRequest* request = GetRecordAttributesByRefRequest_Create();
    fill(request);
    std::string written = WrittenXml(*request);
    GetRecordAttributesByRefRequest_Destroy(&request);
    return written;
}

// The C interface is initialised once for the suite, before its first test runs; every export call
// in these tests relies on that.
class CAPIDataExport : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KXServiceLayerCAPI_StaticInit(); }
};

TEST_F(CAPIDataExport, BinaryDataRepresentationIsWrittenInlineOnlyFor0)
{
    // values lists the setter calls in the order they are made, and an empty list means no call at
    // all. written is the text expected between the binaryDataRepresentation tags.
    struct Case {
        const char* what;
        std::vector<int> values;  // set in this order
        const char* written;
    };
    // Only 0 writes Inline; 1, 5, -1 and INT_MIN all write URL. The last two rows show that the
    // last call wins. With 0 then 5 the result is URL, because 5 is stored as given rather than
    // rejected. With 5 then 0 the result is Inline.
    const Case cases[] = {
        {"new", {}, "URL"},
        {"0", {0}, "Inline"},
        {"1", {1}, "URL"},
        {"outside the two", {5}, "URL"},
        {"negative", {-1}, "URL"},
        {"INT_MIN", {INT_MIN}, "URL"},
        {"0 then 5: stored unchecked", {0, 5}, "URL"},
        {"5 then 0", {5, 0}, "Inline"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh request, so no value carries over from an earlier case.
        const std::string written = WrittenRequest([&](GetRecordAttributesByRefRequest* r) {
            for (int value : c.values)
                GetRecordAttributesByRefRequest_SetBinaryDataRepresentation(r, value);
        });
        // Only this one element is searched for; the rest of the written request is not checked
        // here.
        EXPECT_NE(written.find(std::string("<exp:binaryDataRepresentation>") + c.written +
                               "</exp:binaryDataRepresentation>"),
                  std::string::npos)
            << c.what << ": " << written;
    }
}

TEST_F(CAPIDataExport, RequestWritesWhatTheExportsStored)
{
    // Each row gives a label, a writer that fills the element e, and the exact markup that e must
    // hold afterwards.
    RunWriterTable({
        {"new request: the three flags only",
         [](XmlNode<char>* e) {
             // A bare request writes only the flags: no result, record reference, unit context,
             // filter or functional data element.
             GetRecordAttributesByRefRequest* r = GetRecordAttributesByRefRequest_Create();
             r->CreateXMLNode(e);
             GetRecordAttributesByRefRequest_Destroy(&r);
         },
         "<e>" + kNewFlags + "</e>"},
        {"lists, options and flags; every handle freed before writing",
         [](XmlNode<char>* e) {
             // Every part is destroyed right after it is handed to the request. The full expected
             // form below can therefore only appear if the request kept its own copies.
             GetRecordAttributesByRefRequest* r = GetRecordAttributesByRefRequest_Create();
             RecordReference* record = RecordReference_Create();
             RecordReference_SetDBKey(record, "Sample_Metals");
             RecordReference_SetIdentity(record, 31);
             GetRecordAttributesByRefRequest_AddRecordReference(r, record);
             RecordReference_Destroy(&record);

             // A plain attribute reference is written as exp:result with xsi:type
             // hbt:KXAttributeReference. The exported attribute added next gets the same element
             // name with xsi:type exp:ExportedAttribute.
             AttributeReference* plain = AttributeReference_Create();
             AttributeReference_SetDBKey(plain, "Sample_Metals");
             AttributeReference_SetAttributeID(plain, 4);
             GetRecordAttributesByRefRequest_AddAttributeReference(r, plain);
             AttributeReference_Destroy(&plain);

             ExportedAttribute* exported = ExportedAttribute_Create();
             ExportedAttribute_SetDBKey(exported, "Sample_Metals");
             ExportedAttribute_SetAttributeID(exported, 9);
             // The axis parameter is destroyed before the exported attribute is added, yet it
             // still appears inside exp:preferredXAxisParameter. The exported attribute therefore
             // held its own copy of the parameter.
             ParameterReference* axis = ParameterReference_Create();
             ParameterReference_SetDBKey(axis, "Sample_Metals");
             ParameterReference_SetID(axis, 2);
             ExportedAttribute_SetPreferredXAxisParameter(exported, axis);
             ParameterReference_Destroy(&axis);
             GetRecordAttributesByRefRequest_AddExportedAttribute(r, exported);
             ExportedAttribute_Destroy(&exported);

             UnitConversionContext* units = UnitConversionContext_Create();
             UnitConversionContext_SetUnitSystem(units, "Sample units");
             GetRecordAttributesByRefRequest_SetUnitConversionContext(r, units);
             UnitConversionContext_Destroy(&units);

             RecordFilter* filter = RecordFilter_Create();
             RecordFilter_SetProfile(filter, "Sample profile");
             GetRecordAttributesByRefRequest_SetRecordFilter(r, filter);
             RecordFilter_Destroy(&filter);

             FunctionalDataSettings* settings = FunctionalDataSettings_Create();
             FunctionalDataSettings_SetConvertGridToSeries(settings, true);
             FunctionalDataSettings_SetMaxSeries(settings, 3);
             GetRecordAttributesByRefRequest_SetFunctionalDataSettings(r, settings);
             FunctionalDataSettings_Destroy(&settings);

             GetRecordAttributesByRefRequest_SetPopulateGUIDs(r, true);
             GetRecordAttributesByRefRequest_SetUseFallback(r, true);
             // With 0 the written representation is Inline, as the previous test shows.
             GetRecordAttributesByRefRequest_SetBinaryDataRepresentation(r, 0);
             // The written order does not follow the order of the calls. The record was added
             // first but is written after both result entries. Then come the unit context, the
             // filter, functional data as attributes of an empty element, and the three flags
             // last.
             r->CreateXMLNode(e);
             GetRecordAttributesByRefRequest_Destroy(&r);
         },
         "<e><exp:result xsi:type=\"hbt:KXAttributeReference\"><hbt:dbKey>Sample_Metals</hbt:dbKey>"
         "<hbt:attributeIdentity>4</hbt:attributeIdentity></exp:result>"
         "<exp:result xsi:type=\"exp:ExportedAttribute\"><hbt:dbKey>Sample_Metals</hbt:dbKey>"
         "<hbt:attributeIdentity>9</hbt:attributeIdentity><exp:preferredXAxisParameter><hbt:dbKey>Sample_Metals"
         "</hbt:dbKey><hbt:parameterIdentity>2</hbt:parameterIdentity></exp:preferredXAxisParameter></exp:result>"
         "<exp:recordReference><hbt:dbKey>Sample_Metals</hbt:dbKey><hbt:identity><hbt:recordHistoryIdentity>31"
         "</hbt:recordHistoryIdentity></hbt:identity></exp:recordReference>"
         "<exp:unitConversionContext><hbt:unitSystem>Sample units</hbt:unitSystem></exp:unitConversionContext>"
         "<exp:filter><hbt:Profile><hbt:Key>Sample profile</hbt:Key></hbt:Profile></exp:filter>"
         "<exp:functionalData exp:convertGridToSeries=\"true\" exp:maxSeries=\"3\"/>"
         "<exp:populateGUIDs>true</exp:populateGUIDs><exp:useFallback>true</exp:useFallback>"
         "<exp:binaryDataRepresentation>Inline</exp:binaryDataRepresentation></e>"},
        {"cleared lists and null objects write nothing of theirs",
         [](XmlNode<char>* e) {
             // Each list gets one item and is then cleared, and the three optional objects are set
             // to null. The expected form is identical to a new request's, so neither clearing nor
             // null setting leaves anything behind.
             GetRecordAttributesByRefRequest* r = GetRecordAttributesByRefRequest_Create();
             RecordReference* record = RecordReference_Create();
             AttributeReference* plain = AttributeReference_Create();
             ExportedAttribute* exported = ExportedAttribute_Create();
             GetRecordAttributesByRefRequest_AddRecordReference(r, record);
             GetRecordAttributesByRefRequest_AddAttributeReference(r, plain);
             GetRecordAttributesByRefRequest_AddExportedAttribute(r, exported);
             GetRecordAttributesByRefRequest_ClearRecordReferences(r);
             GetRecordAttributesByRefRequest_ClearAttributeReferences(r);
             GetRecordAttributesByRefRequest_ClearExportedAttributes(r);
             GetRecordAttributesByRefRequest_SetFunctionalDataSettings(r, nullptr);
             GetRecordAttributesByRefRequest_SetRecordFilter(r, nullptr);
             GetRecordAttributesByRefRequest_SetUnitConversionContext(r, nullptr);
             r->CreateXMLNode(e);
             // The caller's handles remain the caller's to destroy after the clears; this happens
             // after writing, so it cannot affect the output.
             RecordReference_Destroy(&record);
             AttributeReference_Destroy(&plain);
             ExportedAttribute_Destroy(&exported);
             GetRecordAttributesByRefRequest_Destroy(&r);
         },
         "<e>" + kNewFlags + "</e>"},
    });
}

TEST_F(CAPIDataExport, SettersStoreCopiesTheCallerMayChangeAfterwards)
{
    // Both objects are changed after they are set and then destroyed. The written form must still
    // show the values they held at the moment of the set.
    const std::string written = WrittenRequest([](GetRecordAttributesByRefRequest* r) {
        FunctionalDataSettings* settings = FunctionalDataSettings_Create();
        FunctionalDataSettings_SetMaxSeries(settings, 3);
        GetRecordAttributesByRefRequest_SetFunctionalDataSettings(r, settings);
        // This change to the caller's object must not reach the request: the written maxSeries
        // stays 3, not 7.
        FunctionalDataSettings_SetMaxSeries(settings, 7);
        FunctionalDataSettings_Destroy(&settings);

        RecordFilter* filter = RecordFilter_Create();
        RecordFilter_SetProfile(filter, "first");
        GetRecordAttributesByRefRequest_SetRecordFilter(r, filter);
        RecordFilter_SetProfile(filter, "second");
        RecordFilter_Destroy(&filter);
    });
    // The filter comes before functionalData. convertGridToSeries is written as false because only
    // maxSeries was ever set.
    EXPECT_NE(written.find("<exp:filter><hbt:Profile><hbt:Key>first</hbt:Key></hbt:Profile></exp:filter>"
                           "<exp:functionalData exp:convertGridToSeries=\"false\" exp:maxSeries=\"3\"/>"),
              std::string::npos)
        << written;
}

// RecordFilter has no getters of its own: its written form shows it.
TEST_F(CAPIDataExport, RecordFilterGetterCopiesOnlyAStoredFilter)
{
    GetRecordAttributesByRefRequest* r = GetRecordAttributesByRefRequest_Create();
    RecordFilter* out = RecordFilter_Create();
    RecordFilter_SetProfile(out, "caller's");
    // This is the written form of the caller's own filter before any getter call. It is the
    // baseline for telling whether the getter touched the object.
    const std::string callers = WrittenXml(*out);

    // A request with no stored filter leaves out exactly as it was, "caller's" profile included.
    GetRecordAttributesByRefRequest_GetRecordFilter(r, out);
    EXPECT_EQ(WrittenXml(*out), callers) << "a new request holds no filter";

    RecordFilter* stored = RecordFilter_Create();
    SubsetReference* subset = SubsetReference_Create();
    SubsetReference_SetSubsetIdentity(subset, 6);
    // The subset handle stays alive until the end of the test. The filter takes it before the
    // filter itself is handed to the request.
    RecordFilter_AddSubset(stored, subset);
    GetRecordAttributesByRefRequest_SetRecordFilter(r, stored);
    // The stored filter's form is captured before it is destroyed. The later comparisons can then
    // only pass if the request kept a copy.
    const std::string storedForm = WrittenXml(*stored);
    RecordFilter_Destroy(&stored);

    // Once a filter is stored, the getter replaces the caller's object completely. The "caller's"
    // profile no longer appears, and the written form equals the stored one.
    GetRecordAttributesByRefRequest_GetRecordFilter(r, out);
    EXPECT_EQ(WrittenXml(*out), storedForm);
    // The copy handed out is the caller's: changing it leaves the request's.
    RecordFilter_ClearSubsets(out);
    // A second, fresh object read after out was cleared still shows the subset, so each getter
    // call hands out an independent copy.
    RecordFilter* again = RecordFilter_Create();
    GetRecordAttributesByRefRequest_GetRecordFilter(r, again);
    EXPECT_EQ(WrittenXml(*again), storedForm);

    SubsetReference_Destroy(&subset);
    RecordFilter_Destroy(&again);
    RecordFilter_Destroy(&out);
    GetRecordAttributesByRefRequest_Destroy(&r);
}

TEST_F(CAPIDataExport, OutcomeIsCopiedOnlyOnceStored)
{
    GetRecordAttributesByRefResponse* response = GetRecordAttributesByRefResponse_Create();
    // The message "kept" and code 404 make an untouched out easy to tell from one the getter has
    // written.
    ServiceLayerResponse out("kept", 404);
    // A new response holds no outcome, so this call leaves out as it was.
    GetRecordAttributesByRefResponse_GetServiceLayerResponse(response, &out);
    EXPECT_EQ(out.GetResponseCode(), 404);
    EXPECT_EQ(out.GetResponseMessage(), "kept");

    // The outcome is stored through the C++ setter, not an export; only the read goes through the
    // C interface.
    response->SetServiceLayerResponse(SmartPtr<ServiceLayerResponse>(new ServiceLayerResponse("<answer/>", 200)));
    GetRecordAttributesByRefResponse_GetServiceLayerResponse(response, &out);
    EXPECT_EQ(out.GetResponseCode(), 200);
    EXPECT_EQ(out.GetResponseMessage(), "<answer/>");
    // The message is still readable after the response is destroyed, which shows the getter copied
    // it into out.
    GetRecordAttributesByRefResponse_Destroy(&response);
    EXPECT_EQ(out.GetResponseMessage(), "<answer/>");
}

// ---- answers

std::string Value(const char* name, int identity, const std::string& element)
{
    // Builds one attributeValue element. element is the typed value markup and may be empty, as
    // for "Surface finish" below, which gives a value with no typed content.
    return std::string("<attributeValue><AttributeName>") + name + "</AttributeName><AttributeIdentity>" +
           std::to_string(identity) + "</AttributeIdentity>" + element + "</attributeValue>";
}

std::string Record(int identity, const std::string& values)
{
    // Every record is placed in database Sample_Metals; identity becomes its record history
    // identity.
    return "<recordData><record><dbKey>Sample_Metals</dbKey><identity><recordHistoryIdentity>" +
           std::to_string(identity) + "</recordHistoryIdentity></identity></record><attributeValues>" + values +
           "</attributeValues></recordData>";
}

// Record 501 holds only the shortName pseudo value. Record 502 holds four values in this order:
// shortName text, a point with a unit symbol, an integer, and a value with no typed element. The
// value cases below rely on this order.
const std::string kAnswer =
    "<GetRecordAttributesByRefResponse><results>" +
    Record(501, Value("[shortName]", 0, "<ShortTextDataValue>Plate 12</ShortTextDataValue>")) +
    Record(502, Value("[shortName]", 0, "<ShortTextDataValue>Bar 7</ShortTextDataValue>") +
                    Value("Thermal conductivity", 41,
                          "<PointDataValue><Point><Value>16.5</Value></Point><UnitSymbol>W/m.K</UnitSymbol>"
                          "</PointDataValue>") +
                    Value("Batch size", 42, "<IntegerDataValue>12</IntegerDataValue>") +
                    Value("Surface finish", 43, "")) +
    "</results></GetRecordAttributesByRefResponse>";

TEST_F(CAPIDataExport, AnswerIsReadThroughCopiesThatOutliveIt)
{
    ParsedXml xml(kAnswer);
    // The answer is built by the service layer itself; everything after this reads it only through
    // the exports.
    SmartPtr<GetRecordAttributesByRefResponse> answer = GetRecordAttributesByRefResponse::CreateOne(xml.Root());
    ASSERT_TRUE(answer);
    GetRecordAttributesByRefResponse* response = answer.Get();
    ASSERT_EQ(GetRecordAttributesByRefResponse_GetNumberOfRecordData(response), 2);

    RecordData* first = RecordData_Create();
    RecordData* second = RecordData_Create();
    // Indexes 0 and 1 copy the two records into objects the caller created and must destroy.
    GetRecordAttributesByRefResponse_GetRecordData(response, first, 0);
    GetRecordAttributesByRefResponse_GetRecordData(response, second, 1);
    // None of these indexes is valid for two records, INT_MIN and INT_MAX included. After each
    // one, second must still be the copy of record 502 with its four values.
    for (int index : {-1, 2, INT_MIN, INT_MAX}) {
        GetRecordAttributesByRefResponse_GetRecordData(response, second, index);
        EXPECT_EQ(RecordData_GetNumberOfAttributeValues(second), 4) << index;
    }
    // The values stay with the copies once the answer is gone.
    answer = SmartPtr<GetRecordAttributesByRefResponse>();

    struct RecordCase {
        RecordData* data;
        int identity;
        int values;
        const char* shortName;
    };
    // Both copies are checked the same way: identity, database key, value count, and the shortName
    // text as the first value.
    for (const RecordCase& c : {RecordCase{first, 501, 1, "Plate 12"}, RecordCase{second, 502, 4, "Bar 7"}}) {
        RecordReference* record = RecordReference_Create();
        // The reference is copied into a new handle, which is destroyed before the next step.
        // TakeString frees the key string.
        RecordData_GetRecordReference(c.data, record);
        EXPECT_EQ(RecordReference_GetIdentity(record), c.identity);
        EXPECT_EQ(TakeString(RecordReference_GetDBKey(record)), "Sample_Metals");
        RecordReference_Destroy(&record);
        EXPECT_EQ(RecordData_GetNumberOfAttributeValues(c.data), c.values);

        // Pseudo-attribute values stay in the list, under their bracketed names.
        AttributeValue* value = AttributeValue_Create();
        RecordData_GetAttributeValues(c.data, value, 0);
        EXPECT_EQ(TakeString(AttributeValue_GetAttributeName(value)), "[shortName]");
        ShortTextDataType* text = ShortTextDataType_Create();
        AttributeValue_GetShortTextDataType(value, text);
        EXPECT_EQ(TakeString(ShortTextDataType_GetValue(text)), c.shortName);
        ShortTextDataType_Destroy(&text);
        AttributeValue_Destroy(&value);
    }

    // Each value copies out only into the class of its own type code.
    const std::string freshPoint = WrittenXml(PointDataType());
    const std::string freshInteger = WrittenXml(IntegerDataType());
    const std::string freshText = WrittenXml(ShortTextDataType());
    struct ValueCase {
        int index;
        const char* name;
        int identity;
        const char* code;
    };
    const ValueCase values[] = {
        {0, "[shortName]", 0, "STXT"},
        {1, "Thermal conductivity", 41, "POIN"},
        {2, "Batch size", 42, "INPT"},
        {3, "Surface finish", 43, "UNSUPPORTED DATA TYPE"},
    };
    // Every value is offered to all three typed getters. The POIN, INPT and STXT rows each fill
    // only their own class. The value with no typed element reports "UNSUPPORTED DATA TYPE" and
    // fills none of them.
    for (const ValueCase& c : values) {
        AttributeValue* value = AttributeValue_Create();
        RecordData_GetAttributeValues(second, value, c.index);
        EXPECT_EQ(TakeString(AttributeValue_GetAttributeName(value)), c.name);
        EXPECT_EQ(AttributeValue_GetAttributeID(value), c.identity);
        EXPECT_EQ(TakeString(AttributeValue_GetDataType(value)), c.code);

        PointDataType* point = PointDataType_Create();
        IntegerDataType* integer = IntegerDataType_Create();
        ShortTextDataType* text = ShortTextDataType_Create();
        AttributeValue_GetPointDataType(value, point);
        AttributeValue_GetIntegerDataValue(value, integer);
        AttributeValue_GetShortTextDataType(value, text);
        // Written forms are compared instead of fields, since an object no getter touched writes
        // exactly like a fresh one.
        EXPECT_EQ(WrittenXml(*point) != freshPoint, std::string(c.code) == "POIN") << c.name;
        EXPECT_EQ(WrittenXml(*integer) != freshInteger, std::string(c.code) == "INPT") << c.name;
        EXPECT_EQ(WrittenXml(*text) != freshText, std::string(c.code) == "STXT") << c.name;
        if (std::string(c.code) == "POIN") {
            EXPECT_EQ(TakeString(PointDataType_GetUnitSymbol(point)), "W/m.K");
        }
        if (std::string(c.code) == "INPT") {
            EXPECT_EQ(IntegerDataType_GetValue(integer), 12);
        }
        PointDataType_Destroy(&point);
        IntegerDataType_Destroy(&integer);
        ShortTextDataType_Destroy(&text);
        AttributeValue_Destroy(&value);
    }

    // An index outside the list leaves the caller's value as it was.
    AttributeValue* kept = AttributeValue_Create();
    AttributeValue_SetAttributeName(kept, "kept");
    for (int index : {-1, 4, INT_MIN, INT_MAX}) {
        RecordData_GetAttributeValues(second, kept, index);
        EXPECT_EQ(TakeString(AttributeValue_GetAttributeName(kept)), "kept") << index;
    }
    AttributeValue_Destroy(&kept);
    // Both record copies are freed only at the end; the answer they came from was released well
    // before.
    RecordData_Destroy(&first);
    RecordData_Destroy(&second);
}

}  // namespace
