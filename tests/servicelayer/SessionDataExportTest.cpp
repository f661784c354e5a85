// GetRecordAttributesByRef against the loopback fixture server: the request
// as the server sees it, the sample answer read into every field, and
// empty, malformed and deep answers.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "KXBinaryValues.h"
#include "KXDataExportOperations.h"
#include "KXFunctionalTypes.h"
#include "KXListValues.h"
#include "KXLogicalValues.h"
#include "KXNumericValues.h"
#include "KXSession.h"
#include "KXTabularValue.h"
#include "KXTextValues.h"
#include "ServicesTestRecords.h"
#include "SessionFixture.h"
#include "hvxtkKXServiceLayer.h"

using hvx::test::Answer;
using hvx::test::FixtureServer;
using hvx::test::RecordingLogger;
using hvx::test::SoapXml;

namespace {

// Base of every namespace URI and SOAPAction the expectations spell out; the service's own names
// follow it as "16/01/<service>", and the header namespace follows it as "headers".
const std::string kBase = "http://schemas.holvex.example/KXServiceLayer/";
using Pseudo = AttributeReference::PseudoAttrs;

// Each test gets its own fixture server and session and runs between Initialize and Shutdown of
// the service layer, so nothing recorded or scripted carries over from one test to the next.
class SessionDataExportTest : public ::testing::Test {
protected:
    void SetUp() override { hvxtkKXServiceLayer::Initialize(); }
    void TearDown() override { hvxtkKXServiceLayer::Shutdown(); }

    // Builds the request every test sends: records 1001 and 1002 of Sample_Alloys, the name
    // pseudo-attribute, and attribute 11 asked for in g/cm^3. RequestAsSent shows both attribute
    // kinds written as exp:result elements ahead of the record references, though they are added
    // after them.
    SmartPtr<GetRecordAttributesByRefRequest> TwoRecords() const
    {
        SmartPtr<GetRecordAttributesByRefRequest> request(new GetRecordAttributesByRefRequest());
        // The request body lists the record references in the order they are added here, 1001
        // before 1002.
        for (int identity : {1001, 1002}) {
            SmartPtr<RecordReference> record(new RecordReference());
            record->SetDBKey("Sample_Alloys");
            record->SetIdentity(identity);
            request->AddRecordReference(record);
        }
        SmartPtr<AttributeReference> name(new AttributeReference());
        // A pseudo-attribute carries no database key or identity; it is sent as hbt:name with
        // isStandard true and the pseudo kind as its text.
        name->MakePseudoAttribute(Pseudo::name);
        request->AddAttributeReference(name);
        SmartPtr<ExportedAttribute> density(new ExportedAttribute());
        density->SetDBKey("Sample_Alloys");
        density->SetAttributeID(11);
        // The unit travels inside the exported attribute as its own specificUnitConversionContext,
        // apart from any request-wide unit context.
        SmartPtr<SpecificUnitConversionContext> unit(new SpecificUnitConversionContext());
        unit->SetUnitSymbol("g/cm^3");
        density->SetSpecificUnitConversionContext(unit);
        request->AddExportedAttribute(density);
        return request;
    }

    // The server is declared before the session, so it is constructed first and its Url() is ready
    // when the session is created from it.
    FixtureServer server;
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
};

// Sets every optional part of the request, then checks the single POST exactly as the fixture
// server recorded it. The SOAPAction ends in "GetRecordAttributesByRefRequest" while the body
// element is "exp:GetRecordAttributesByRef" without that suffix.
TEST_F(SessionDataExportTest, RequestAsSent)
{
    SmartPtr<GetRecordAttributesByRefRequest> request = TwoRecords();
    SmartPtr<UnitConversionContext> units(new UnitConversionContext());
    units->SetUnitSystem("Metric");
    units->SetCurrency("EUR");
    request->SetUnitConversionContext(units);
    SmartPtr<FunctionalDataSettings> settings(new FunctionalDataSettings());
    settings->SetConvertGridToSeries(true);
    settings->SetMaxSeries(4);
    request->SetFunctionalDataSettings(settings);
    request->SetPopulateGUIDs(true);
    request->SetBinaryDataRepresentation(BinaryDataRepresentations::Inline);
    GetRecordAttributesByRefResponse response;
    // The response is not checked here; only what reached the server counts.
    GetRecordAttributesByRefImpl(session.Get()).RequestRecordAttributesByRef(request, &response);

    const auto requests = server.Requests();
    // ASSERT rather than EXPECT, because requests[0] below would be out of range if no request
    // arrived.
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/svc/DataExport.svc");
    EXPECT_EQ(r.Header("SOAPAction"),
              std::vector<std::string>{kBase + "16/01/DataExport/GetRecordAttributesByRefRequest"});
    // Opening shared by both record references; only the identity number and the closing tags
    // differ.
    const std::string record = "<hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:identity><hbt:recordHistoryIdentity>";
    // The writer fixes the order, not the calls above: attribute references, then records, then
    // the unit context, functional data as attributes of one element, populateGUIDs, a useFallback
    // sent as false although never set, and the binary representation.
    EXPECT_EQ(r.body,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:hbt=\"" + kBase +
                  "16/01/HolvexBaseTypes\" xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:header=\"" +
                  kBase + "headers\" xmlns:exp=\"" + kBase +
                  "16/01/DataExport\"><soapenv:Header/><soapenv:Body><exp:GetRecordAttributesByRef>"
                  "<exp:result xsi:type=\"hbt:KXAttributeReference\"><hbt:name hbt:isStandard=\"true\">"
                  "<hbt:pseudo>name</hbt:pseudo></hbt:name></exp:result>"
                  "<exp:result xsi:type=\"exp:ExportedAttribute\"><hbt:dbKey>Sample_Alloys</hbt:dbKey>"
                  "<hbt:attributeIdentity>11</hbt:attributeIdentity><exp:specificUnitConversionContext>"
                  "<hbt:unitSymbol>g/cm^3</hbt:unitSymbol></exp:specificUnitConversionContext></exp:result>"
                  "<exp:recordReference>" +
                  record +
                  "1001</hbt:recordHistoryIdentity></hbt:identity></exp:recordReference><exp:recordReference>" +
                  record +
                  "1002</hbt:recordHistoryIdentity></hbt:identity></exp:recordReference>"
                  "<exp:unitConversionContext><hbt:unitSystem>Metric</hbt:unitSystem><hbt:currency>EUR</hbt:currency>"
                  "</exp:unitConversionContext><exp:functionalData exp:convertGridToSeries=\"true\" "
                  "exp:maxSeries=\"4\"/><exp:populateGUIDs>true</exp:populateGUIDs><exp:useFallback>false"
                  "</exp:useFallback><exp:binaryDataRepresentation>Inline</exp:binaryDataRepresentation>"
                  "</exp:GetRecordAttributesByRef></soapenv:Body></soapenv:Envelope>");
}

// Casts the value's data to the concrete type asked for; dynamic_cast gives null when the data has
// another type, so a wrong type shows up as a null pointer rather than a wrong reading. The value
// itself must not be null.
template <class T>
T* As(const SmartPtr<AttributeValue>& value)
{
    return dynamic_cast<T*>(value->GetDataValue().Get());
}

TEST_F(SessionDataExportTest, SampleAnswerIsReadIntoEveryField)
{
    // Nothing is scripted, so this call gets the fixture server's default answer, from which every
    // expected value below comes.
    GetRecordAttributesByRefResponse response;
    GetRecordAttributesByRefImpl(session.Get()).RequestRecordAttributesByRef(TwoRecords(), &response);
    // Checked first because every line below dereferences it.
    ASSERT_TRUE(response.GetServiceLayerResponse());
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 200);
    ASSERT_EQ(response.AccessRecordData().size(), 2u);

    // Only the first record is read field by field; the second is checked for its identity and
    // name alone.
    RecordData& first = *response.AccessRecordData()[0];
    EXPECT_EQ(first.GetRecordReference()->GetDBKey(), "Sample_Alloys");
    EXPECT_EQ(first.GetRecordReference()->GetIdentity(), 1001);
    EXPECT_EQ(response.AccessRecordData()[1]->GetRecordReference()->GetIdentity(), 1002);

    // One row per attribute value in the order the answer gives them; pseudo-attributes have
    // identity 0 and bracketed names.
    struct Expected {
        const char* name;
        int identity;
        const std::string& type;
    };
    const std::vector<Expected> expected = {
        {"[name]", 0, AttributeTypes::SHORT_TEXT_TYPE_STRING},
        {"[recordType]", 0, AttributeTypes::SHORT_TEXT_TYPE_STRING},
        {"Density", 11, AttributeTypes::POINT_TYPE_STRING},
        {"Yield strength", 12, AttributeTypes::RANGE_TYPE_STRING},
        {"Batch count", 13, AttributeTypes::INTEGER_TYPE_STRING},
        {"Weldable", 14, AttributeTypes::LOGICAL_TYPE_STRING},
        {"Corrosion class", 15, AttributeTypes::DISCRETE_TYPE_STRING},
        {"Grade", 16, AttributeTypes::SHORT_TEXT_TYPE_STRING},
        {"Notes", 17, AttributeTypes::LONG_TEXT_TYPE_STRING},
        {"Tested on", 18, AttributeTypes::DATE_TIME_TYPE_STRING},
        {"Datasheet", 19, AttributeTypes::HYPERLINK_TYPE_STRING},
        {"Micrograph", 20, AttributeTypes::PICTURE_TYPE_STRING},
        {"Certificate", 21, AttributeTypes::FILE_TYPE_STRING},
        {"Composition", 22, AttributeTypes::TABULAR_TYPE_STRING},
        {"Stress-strain curve", 23, AttributeTypes::FLOAT_FUNCTIONAL_SERIES_TYPE_STRING},
        {"Fatigue strength", 24, AttributeTypes::FLOAT_FUNCTIONAL_GRIDDED_TYPE_STRING},
    };
    // The list holds the two pseudo-attributes too, so attribute 11 sits at index 2 and attribute
    // 24 at index 15.
    const auto& values = first.AccessAttributeValues();
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(values[i]->GetAttributeName(), expected[i].name);
        // Streaming the name labels a failing check with the attribute it belongs to.
        EXPECT_EQ(values[i]->GetAttributeID(), expected[i].identity) << expected[i].name;
        EXPECT_EQ(values[i]->GetDataType(), expected[i].type) << expected[i].name;
        EXPECT_TRUE(values[i]->GetDataValue()) << expected[i].name;
    }
    // Pseudo-attributes are looked up by kind; shortName is absent from the answer, so its lookup
    // gives a null pointer.
    EXPECT_EQ(As<ShortTextDataType>(first.AccessPseudoAttribute(Pseudo::name))->GetValue(), "Steel S-235 plate");
    EXPECT_EQ(As<ShortTextDataType>(first.AccessPseudoAttribute(Pseudo::recordType))->GetValue(), "Record");
    EXPECT_FALSE(first.AccessPseudoAttribute(Pseudo::shortName));
    // Value and unit are read as the answer gives them: the request asked for g/cm^3, yet the
    // field holds 7850 in kg/m^3.
    EXPECT_EQ(As<PointDataType>(values[2])->AccessPoints()[0]->GetValue(), 7850.0);
    EXPECT_EQ(As<PointDataType>(values[2])->GetUnitSymbol(), "kg/m^3");
    EXPECT_EQ(As<RangeDataType>(values[3])->GetHigh(), 275.0);
    EXPECT_TRUE(As<RangeDataType>(values[3])->IsEstimated());
    EXPECT_EQ(As<IntegerDataType>(values[4])->GetValue(), 42);
    EXPECT_TRUE(As<LogicalDataType>(values[5])->GetValue());
    EXPECT_EQ(As<DiscreteDataType>(values[6])->AccessDiscreteValues()[0]->GetValue(), "C3 medium");
    // The literal is split after the escape because a hex escape would otherwise swallow the hex
    // digit C that follows; \xC2\xB0 is the UTF-8 degree sign.
    EXPECT_EQ(As<LongTextDataType>(values[8])->GetValue(), "Hot rolled; tested at 20 \xC2\xB0" "C & 50 % RH.");
    EXPECT_EQ(As<DateTimeDataType>(values[9])->GetValue(), "2021-03-04T00:00:00Z");
    EXPECT_EQ(As<HyperlinkDataType>(values[10])->GetDescription(), "Datasheet");
    EXPECT_EQ(As<PictureDataType>(values[11])->GetURL(), "http://127.0.0.1/pictures/s235.png");
    EXPECT_EQ(As<FileDataType>(values[12])->GetData(), "cert");
    TabularDataType* table = As<TabularDataType>(values[13]);
    // Asserted before indexing row 0; asking for column 1 means the table has at least two
    // columns.
    ASSERT_EQ(table->GetRows().size(), 1u);
    EXPECT_EQ(table->GetColumns()[1]->GetName(), "Mass fraction");
    EXPECT_EQ(table->GetRows()[0]->GetIdentity(), 1);
    EXPECT_EQ(As<FloatFunctionalSeriesDataType>(values[14])->GetGraph()->GetXAxisParameter()->GetName(), "Strain");
    EXPECT_EQ(As<FloatFunctionalGriddedDataType>(values[15])->GetValues()->AccessValues().size(), 1u);

    // The second record's own name shows its values are read apart from the first record's.
    EXPECT_EQ(As<ShortTextDataType>(response.AccessRecordData()[1]->AccessPseudoAttribute(Pseudo::name))->GetValue(),
              "Steel S-355 bar");
}

// Each case seeds one placeholder record and then reads one scripted answer, to tell a response
// that was replaced from one that was left alone.
TEST_F(SessionDataExportTest, EmptyFailedAndMalformedAnswers)
{
    RecordingLogger logger;
    session->SetLogger(&logger);
    GetRecordAttributesByRefImpl operation(session.Get());
    struct Case {
        const char* name;
        Answer answer;
        int code;
        std::size_t records;  // afterwards; 1 = the earlier record left untouched
    };
    // An answer element that is present, even empty or with empty results, replaces the records
    // with what it holds, so 0 remain. A wrongly named element or a fault leaves the seeded
    // record, and the fault's status 500 is still stored as the response code.
    const std::vector<Case> cases = {
        {"empty answer element", SoapXml(200, "<GetRecordAttributesByRefResponse/>"), 200, 0},
        {"empty results",
         SoapXml(200, "<GetRecordAttributesByRefResponse><results/></GetRecordAttributesByRefResponse>"),
         200, 0},
        {"no answer element", SoapXml(200, "<GetRecordAttributesResponse/>"), 200, 1},
        {"fault", SoapXml(500, "<s:Fault><faultstring>No such record</faultstring></s:Fault>"), 500, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripts the answer the single call below receives.
        server.Script({c.answer});
        GetRecordAttributesByRefResponse response;
        // The placeholder the size check counts when the response is left untouched.
        response.AddRecordData(SmartPtr<RecordData>(new RecordData()));
        operation.RequestRecordAttributesByRef(TwoRecords(), &response);
        ASSERT_TRUE(response.GetServiceLayerResponse());
        EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), c.code);
        EXPECT_EQ(response.AccessRecordData().size(), c.records);
    }
    // Detached while the local logger still exists, because the session is a fixture member that
    // lives on after this test body ends.
    session->SetLogger(nullptr);

    // A malformed number leaves the call as the conversion's exception.
    server.Script({SoapXml(200, "<GetRecordAttributesByRefResponse><results><recordData><record><identity>"
                                "<recordHistoryIdentity>one</recordHistoryIdentity></identity></record></recordData>"
                                "</results></GetRecordAttributesByRefResponse>")});
    // Used for both failing calls; only the exception is checked, not what the response holds
    // afterwards.
    GetRecordAttributesByRefResponse response;
    // The record identity "one" is not a number, and the conversion's invalid_argument reaches the
    // caller unchanged.
    EXPECT_THROW(operation.RequestRecordAttributesByRef(TwoRecords(), &response), std::invalid_argument);
    server.Script({SoapXml(200, "<GetRecordAttributesByRefResponse><results><recordData><attributeValues>"
                                "<attributeValue><AttributeName>Weldable</AttributeName><LogicalDataValue>perhaps"
                                "</LogicalDataValue></attributeValue></attributeValues></recordData></results>"
                                "</GetRecordAttributesByRefResponse>")});
    // A logical value the reader does not accept fails with runtime_error, a different exception
    // type from the number case.
    EXPECT_THROW(operation.RequestRecordAttributesByRef(TwoRecords(), &response), std::runtime_error);
}

TEST_F(SessionDataExportTest, DeepAnswers)
{
    // One operation object serves all three answers below.
    GetRecordAttributesByRefImpl operation(session.Get());
    // Nesting the reader does not know is skipped, as deep as the parser allows.
    const auto nested = [](int depth) {
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            open += "<n>";
            close = "</n>" + close;
        }
        return open + close;
    };
    // The unknown nesting sits between the attribute name and its value, so reading the value
    // proves the reader got past it.
    const std::string head =
        "<GetRecordAttributesByRefResponse><results><recordData><attributeValues><attributeValue>"
        "<AttributeName>[name]</AttributeName>";
    const std::string tail =
        "<ShortTextDataValue>Deep</ShortTextDataValue></attributeValue></attributeValues></recordData></results>"
        "</GetRecordAttributesByRefResponse>";
    // 900 levels, which the test expects the parser to accept.
    server.Script({SoapXml(200, head + nested(900) + tail)});
    GetRecordAttributesByRefResponse response;
    // "[name]" makes this value the name pseudo-attribute, found below by kind.
    operation.RequestRecordAttributesByRef(TwoRecords(), &response);
    ASSERT_EQ(response.AccessRecordData().size(), 1u);
    SmartPtr<AttributeValue> name = response.AccessRecordData()[0]->AccessPseudoAttribute(Pseudo::name);
    ASSERT_TRUE(name);
    EXPECT_EQ(As<ShortTextDataType>(name)->GetValue(), "Deep");

    // Beyond the parser's depth the answer is refused, not read in part.
    server.Script({SoapXml(200, head + nested(1100) + tail)});
    // A fresh response, so the emptiness check sees only what the refused call left.
    GetRecordAttributesByRefResponse refused;
    EXPECT_THROW(operation.RequestRecordAttributesByRef(TwoRecords(), &refused), std::runtime_error);
    // Nothing is added when the answer is refused.
    EXPECT_TRUE(refused.AccessRecordData().empty());

    // Many records with nested tables and lists, all read.
    std::string many = "<GetRecordAttributesByRefResponse><results>";
    // 200 records; record i has identity i and one table T with column L and a single row whose
    // cell holds a list with the integer i, so the last record carries 199 twice.
    for (int i = 0; i < 200; ++i)
        many += "<recordData><record><identity><recordHistoryIdentity>" + std::to_string(i) +
                "</recordHistoryIdentity></identity></record><attributeValues><attributeValue><AttributeName>T"
                "</AttributeName><TabularDataValue><columns><column>L</column></columns><rows><row><Cells>"
                "<TabularDataCell><List><listItem><Integer>" +
                std::to_string(i) +
                "</Integer></listItem></List></TabularDataCell></Cells></row></rows><summaryRow/></TabularDataValue>"
                "</attributeValue></attributeValues></recordData>";
    many += "</results></GetRecordAttributesByRefResponse>";
    server.Script({SoapXml(200, many)});
    GetRecordAttributesByRefResponse all;
    operation.RequestRecordAttributesByRef(TwoRecords(), &all);
    // Every record is read and none is dropped.
    ASSERT_EQ(all.AccessRecordData().size(), 200u);
    // Index 0 is the table, since T is not a pseudo-attribute name and no other value comes before
    // it.
    TabularDataType* last = As<TabularDataType>(all.AccessRecordData()[199]->AccessAttributeValues()[0]);
    ASSERT_TRUE(last);
    // Row 0, cell 0 holds the list; its first item's integer must be 199, the number written for
    // record index 199.
    auto& list = static_cast<ListDataType&>(*last->GetRows()[0]->At(0)->GetData());
    EXPECT_EQ(static_cast<IntegerDataType&>(*list.GetItems()[0].GetDataValue()).GetValue(), 199);
}

// A null request is turned away before anything is sent: the server records nothing and the logger
// gets exactly one line.
TEST_F(SessionDataExportTest, NullRequestSendsNothing)
{
    RecordingLogger logger;
    session->SetLogger(&logger);
    GetRecordAttributesByRefResponse response;
    GetRecordAttributesByRefImpl(session.Get())
        .RequestRecordAttributesByRef(SmartPtr<GetRecordAttributesByRefRequest>(), &response);
    EXPECT_TRUE(server.Requests().empty());
    ASSERT_EQ(logger.lines.size(), 1u);
    // The message is prefixed by the operation name.
    EXPECT_EQ(logger.lines[0].second, "GetRecordAttributesByRef: Request cannot be NULL.");
    // Detached before the local logger is destroyed.
    session->SetLogger(nullptr);
}

}  // namespace
