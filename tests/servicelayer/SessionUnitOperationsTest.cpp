// GetUnits, GetUnitSystems, GetCurrencies and GetUnitConversions against the
// loopback fixture server: the request as sent and the answer as read.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "KXBrowseUnitOperations.h"
#include "KXSession.h"
#include "SessionCallSupport.h"

using hvx::test::FixtureServer;
using hvx::test::RecordingLogger;
using hvx::test::RequestEnvelope;
using hvx::test::ShortNumber;
using hvx::test::SoapActionOf;
using hvx::test::SoapAnswer;
using hvx::test::XmlAnswer;

namespace {

// Each expected body in the table goes through this with the "brow" prefix and the Browse service,
// so cases compare whole envelopes rather than body fragments.
std::string Envelope(const std::string& body) { return RequestEnvelope("brow", "Browse", body); }

// Builds a fresh context that holds only a unit-system name. It is used in requests, such as "US
// Customary" in the conversions case, and for the pair of systems in the sample answer.
SmartPtr<UnitConversionContext> System(const std::string& name)
{
    SmartPtr<UnitConversionContext> context(new UnitConversionContext());
    context->SetUnitSystem(name);
    return context;
}

// Each test gets its own FixtureServer, a RecordingLogger and a session pointed at the server's
// URL with anonymous authentication. The session is initialised from server.Url() and &logger, so
// both members must stay declared above it; members are constructed in declaration order.
class SessionUnitOperations : public ::testing::Test {
protected:
    FixtureServer server;
    RecordingLogger logger;
    SmartPtr<KXSession> session =
        KXSession::CreateOneWithLogger(server.Url(), KXSLAuth_Annonymous::CreateOne(), &logger);

    // The one request the server received since the last reset.
    hvx::test::Request OnlyRequest()
    {
        // Records a failure unless exactly one request arrived since the last Reset. When none
        // arrived it still returns an empty Request, so the caller's field checks fail instead of
        // indexing an empty vector.
        const auto requests = server.Requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? hvx::test::Request() : requests[0];
    }
};

// Table-driven: each case makes one call, then the test checks the method, the path, the single
// SOAPAction header and the exact envelope.
TEST_F(SessionUnitOperations, RequestsAsSent)
{
    // name labels failures, call issues the request on the session, action is the expected SOAP
    // action, and body is the expected content inside the envelope.
    struct Case {
        const char* name;
        std::function<void(KXSession*)> call;
        std::string action;
        std::string body;
    };
    // GetUnitSystems writes excludeCurrencies as false even though the case never sets it. The
    // conversions request nests each context's unitSystem under the hbt prefix and each symbol
    // under sourceUnits.
    const std::vector<Case> cases = {
        {"GetUnitSystems",
         [](KXSession* s) {
             SmartPtr<GetUnitSystems> request(new GetUnitSystems());
             request->SetDBKey("Sample_Alloys");
             GetUnitSystemsResponse r;
             GetUnitSystemsImpl(s).GetUnitSystems(request, &r);
         },
         "GetUnitSystemsRequest",
         "<soapenv:Body><brow:GetUnitSystems><brow:dbKey>Sample_Alloys</brow:dbKey><brow:excludeCurrencies>false"
         "</brow:excludeCurrencies></brow:GetUnitSystems></soapenv:Body>"},
        {"GetCurrencies sends no request element",
         [](KXSession* s) {
             // GetCurrencies takes no request object, so the only thing checked is that an empty
             // body goes out under its own action.
             GetCurrenciesResponse r;
             GetCurrenciesImpl(s).GetCurrencies(&r);
         },
         "GetCurrenciesRequest", "<soapenv:Body/>"},
        {"GetUnitConversions body element carries the Request suffix",
         [](KXSession* s) {
             SmartPtr<GetUnitConversions> request(new GetUnitConversions());
             request->SetDBKey("Sample_Alloys");
             request->AddUnitConversionContext(System("US Customary"));
             request->AddUnitSymbol("MPa");
             GetUnitConversionsResponse r;
             GetUnitConversionsImpl(s).GetUnitConversions(request, &r);
         },
         "GetUnitConversionsRequest",
         "<soapenv:Body><brow:GetUnitConversionsRequest><brow:dbKey>Sample_Alloys</brow:dbKey>"
         "<brow:unitConversionContexts><brow:unitConversionContext><hbt:unitSystem>US Customary</hbt:unitSystem>"
         "</brow:unitConversionContext></brow:unitConversionContexts><brow:sourceUnits><brow:unitSymbol>MPa"
         "</brow:unitSymbol></brow:sourceUnits></brow:GetUnitConversionsRequest></soapenv:Body>"},
        // GetUnits is no IRequest: its key never reaches the server.
        {"GetUnits sends an empty body whatever the request holds",
         [](KXSession* s) {
             SmartPtr<GetUnits> request(new GetUnits());
             request->SetDBKey("Sample_Alloys");
             GetUnitsResponse r;
             GetUnitsImpl(s).GetUnits(request, &r);
         },
         "GetUnitsRequest", "<soapenv:Body/>"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE tags every failure in this pass with the case name. Reset empties the
        // server's record so that OnlyRequest sees only this case's request.
        SCOPED_TRACE(c.name);
        server.Reset();
        c.call(session.Get());
        const hvx::test::Request r = OnlyRequest();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/svc/Browse.svc");
        // Header returns every value of the header. Comparing against a one-element vector
        // therefore also fails if SOAPAction is sent twice.
        EXPECT_EQ(r.Header("SOAPAction"), std::vector<std::string>{SoapActionOf("Browse", c.action)});
        EXPECT_EQ(r.body, Envelope(c.body));
    }
}

// Each call takes an empty SmartPtr. Nothing reaches the server, the response keeps no
// service-layer response, and exactly one level-1 line is logged per call, in call order.
// GetCurrencies is absent because it takes no request.
TEST_F(SessionUnitOperations, NullRequestIsNotSent)
{
    GetUnitsResponse units;
    GetUnitsImpl(session.Get()).GetUnits(SmartPtr<GetUnits>(), &units);
    GetUnitConversionsResponse conversions;
    GetUnitConversionsImpl(session.Get()).GetUnitConversions(SmartPtr<GetUnitConversions>(), &conversions);
    GetUnitSystemsResponse systems;
    GetUnitSystemsImpl(session.Get()).GetUnitSystems(SmartPtr<GetUnitSystems>(), &systems);

    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(units.GetServiceLayerResponse());
    EXPECT_FALSE(conversions.GetServiceLayerResponse());
    EXPECT_FALSE(systems.GetServiceLayerResponse());
    ASSERT_EQ(logger.lines.size(), 3u);
    EXPECT_EQ(logger.lines[0], std::make_pair(1, std::string("GetUnits: Request cannot be NULL.")));
    EXPECT_EQ(logger.lines[1], std::make_pair(1, std::string("GetUnitConversions: Request cannot be NULL.")));
    EXPECT_EQ(logger.lines[2], std::make_pair(1, std::string("GetUnitSystems: Request cannot be NULL.")));
}

// Flattens the units map, one group per database: "key:", then each symbol followed by "$" when
// hasCurrency is set and a comma, then ";". For example, Sample_Coatings with um, degC and the
// currency unit USD/m^2 gives "Sample_Coatings:um,degC,USD/m^2$,;".
std::string UnitsText(const GetUnitsResponse& response)
{
    std::string text;
    for (const auto& entry : response.AccessUnits()) {
        text += entry.first + ":";
        for (const auto& unit : entry.second)
            text += unit.symbol + (unit.hasCurrency ? "$" : "") + ",";
        text += ";";
    }
    return text;
}

std::string CurrenciesText(const std::vector<SmartPtr<CurrencyDetail>>& currencies)
{
    std::string text;
    for (const auto& c : currencies)
        text += c->GetCode() + "=" + c->GetName() + "@" + ShortNumber(c->GetFactor()) + ",";
    return text;
}

// Writes "source>target*factor+offset," for each conversion. A negative offset shows as "+-", so K
// to degF gives "K>degF*1.8+-459.67,".
std::string ConversionsText(const std::vector<UnitConversion::Conversion>& conversions)
{
    std::string text;
    for (const auto& c : conversions)
        text += c.sourceSymbol + ">" + c.targetSymbol + "*" + ShortNumber(c.factor) + "+" + ShortNumber(c.offset) + ",";
    return text;
}

TEST_F(SessionUnitOperations, SampleAnswersReadIntoEveryField)
{
    SmartPtr<GetUnits> unitsRequest(new GetUnits());
    GetUnitsResponse units;
    // The GetUnits request carries no dbKey, and the answer still lists both sample databases,
    // since that call's body is always empty.
    GetUnitsImpl(session.Get()).GetUnits(unitsRequest, &units);
    ASSERT_TRUE(units.GetServiceLayerResponse());
    EXPECT_EQ(units.GetServiceLayerResponse()->GetResponseCode(), 200);
    EXPECT_EQ(UnitsText(units), "Sample_Alloys:MPa,kg/m^3,K,EUR/kg$,;Sample_Coatings:um,degC,USD/m^2$,;");

    SmartPtr<GetUnitSystems> systemsRequest(new GetUnitSystems());
    systemsRequest->SetDBKey("Sample_Alloys");
    GetUnitSystemsResponse systems;
    GetUnitSystemsImpl(session.Get()).GetUnitSystems(systemsRequest, &systems);
    EXPECT_EQ(systems.GetDBKey(), "Sample_Alloys");
    EXPECT_EQ(systems.AccessUnitSystems(), (std::vector<std::string>{"SI", "Metric", "US Customary"}));
    EXPECT_EQ(CurrenciesText(systems.AccessCurrencies()), "EUR=Euro@1,USD=US dollar@1.08,GBP=Pound sterling@0.86,");
    // The same request and response objects are reused. Setting excludeCurrencies makes the second
    // successful call leave an empty currency list, so a success replaces the earlier result.
    systemsRequest->SetExcludeCurrencies(true);
    GetUnitSystemsImpl(session.Get()).GetUnitSystems(systemsRequest, &systems);
    EXPECT_TRUE(systems.AccessCurrencies().empty());

    GetCurrenciesResponse currencies;
    GetCurrenciesImpl(session.Get()).GetCurrencies(&currencies);
    EXPECT_EQ(currencies.GetServiceLayerResponse()->GetResponseCode(), 200);
    EXPECT_EQ(CurrenciesText(currencies.AccessCurrencies()),
              "EUR=Euro@1,USD=US dollar@1.08,GBP=Pound sterling@0.86,");

    SmartPtr<GetUnitConversions> conversionsRequest(new GetUnitConversions());
    conversionsRequest->SetDBKey("Sample_Alloys");
    // Two systems and two source symbols: the answer has one group per system in the order sent.
    // AccessSourceUnits holds all four conversions grouped by source symbol, including K>degC,
    // which neither system group lists.
    conversionsRequest->SetUnitConversionContexts({System("SI"), System("US Customary")});
    conversionsRequest->SetUnitSymbols({"MPa", "K"});
    GetUnitConversionsResponse conversions;
    GetUnitConversionsImpl(session.Get()).GetUnitConversions(conversionsRequest, &conversions);
    EXPECT_EQ(conversions.GetServiceLayerResponse()->GetResponseCode(), 200);
    EXPECT_EQ(conversions.GetDBKey(), "Sample_Alloys");
    ASSERT_EQ(conversions.AccessConversions().size(), 2u);
    EXPECT_EQ(conversions.AccessConversions()[0]->GetUnitSystem()->GetUnitSystem(), "SI");
    EXPECT_EQ(ConversionsText(conversions.AccessConversions()[0]->AccessConversions()), "MPa>Pa*1e+06+0,");
    EXPECT_EQ(conversions.AccessConversions()[1]->GetUnitSystem()->GetUnitSystem(), "US Customary");
    EXPECT_EQ(ConversionsText(conversions.AccessConversions()[1]->AccessConversions()),
              "MPa>ksi*0.145038+0,K>degF*1.8+-459.67,");
    EXPECT_EQ(ConversionsText(conversions.AccessSourceUnits()),
              "MPa>Pa*1e+06+0,MPa>ksi*0.145038+0,K>degC*1+-273.15,K>degF*1.8+-459.67,");
}

// The first call succeeds with Sample_Alloys. The second, for an unknown key, fails with 500 and
// the server's message, yet GetDBKey still reports the first key, so a failure replaces only the
// service-layer response.
TEST_F(SessionUnitOperations, UnknownDatabaseIsAFailureThatKeepsTheOldResult)
{
    SmartPtr<GetUnitSystems> request(new GetUnitSystems());
    request->SetDBKey("Sample_Alloys");
    GetUnitSystemsResponse response;
    GetUnitSystemsImpl(session.Get()).GetUnitSystems(request, &response);
    request->SetDBKey("Nowhere");
    GetUnitSystemsImpl(session.Get()).GetUnitSystems(request, &response);
    ASSERT_TRUE(response.GetServiceLayerResponse());
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 500);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetErrorMessage(), "Unknown database 'Nowhere'.");
    EXPECT_EQ(response.GetDBKey(), "Sample_Alloys");
}

// From here on, server.Script queues canned answers that are served one per request, in order,
// instead of the sample data.
TEST_F(SessionUnitOperations, EmptyMalformedAndDeepAnswers)
{
    // Empty answer elements: empty results, a successful call.
    server.Script({XmlAnswer(200, SoapAnswer("<GetUnitsResponse/>")),
                   XmlAnswer(200, SoapAnswer("<GetCurrenciesResponse><currencies><currency><code>X</code></currency>"
                                       "</currencies></GetCurrenciesResponse>"))});
    GetUnitsResponse units;
    GetUnitsImpl(session.Get()).GetUnits(SmartPtr<GetUnits>(new GetUnits()), &units);
    EXPECT_TRUE(units.AccessUnits().empty());
    EXPECT_EQ(units.GetServiceLayerResponse()->GetResponseCode(), 200);
    GetCurrenciesResponse currencies;
    // A currency with only a code, and no name or factor, comes back as no entry at all, and the
    // call still completes.
    GetCurrenciesImpl(session.Get()).GetCurrencies(&currencies);
    EXPECT_TRUE(currencies.AccessCurrencies().empty());

    // Answers the readers refuse end the call with their exception.
    server.Script({XmlAnswer(200, "not xml <"),
                   XmlAnswer(200, SoapAnswer("<GetUnitsResponse><Databases><Database><dbKey>A</dbKey><Units>"
                                       "<Unit symbol=\"K\" hasCurrency=\"often\"/></Units></Database></Databases>"
                                       "</GetUnitsResponse>")),
                   XmlAnswer(200, SoapAnswer("<GetUnitConversionsResponse><sourceUnits><sourceUnit sourceSymbol=\"K\">"
                                       "<Conversion targetSymbol=\"degC\"><Factor>one</Factor></Conversion>"
                                       "</sourceUnit></sourceUnits></GetUnitConversionsResponse>"))});
    EXPECT_THROW(GetCurrenciesImpl(session.Get()).GetCurrencies(&currencies), std::runtime_error);
    // try/catch is used rather than EXPECT_THROW so the exact message can be compared. ADD_FAILURE
    // marks the path where the call returned normally. The trigger is hasCurrency="often".
    try {
        GetUnitsImpl(session.Get()).GetUnits(SmartPtr<GetUnits>(new GetUnits()), &units);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "boolean value not parseable");
    }
    GetUnitConversionsResponse conversions;
    // A non-numeric Factor ("one") surfaces as std::invalid_argument, a different exception type
    // from the malformed-boolean case above.
    EXPECT_THROW(GetUnitConversionsImpl(session.Get())
                     .GetUnitConversions(SmartPtr<GetUnitConversions>(new GetUnitConversions()), &conversions),
                 std::invalid_argument);

    // Many systems with many conversions each.
    const int systems = 200, perSystem = 50;
    // 200 systems with 50 conversions each gives 10,000 Conversion elements. Each Factor is c+1,
    // so the last one in every system is 49+1 = 50. No Offset element is written.
    std::string deep = "<GetUnitConversionsResponse><dbKey>Bench</dbKey><unitConversionContexts>";
    for (int s = 0; s < systems; ++s) {
        deep += "<unitConversionContext><UnitConversionContext><unitSystem>S" + std::to_string(s) +
                "</unitSystem></UnitConversionContext><Conversions>";
        for (int c = 0; c < perSystem; ++c)
            deep += "<Conversion sourceSymbol=\"u" + std::to_string(c) + "\" targetSymbol=\"v\"><Factor>" +
                    std::to_string(c + 1) + "</Factor></Conversion>";
        deep += "</Conversions></unitConversionContext>";
    }
    deep += "</unitConversionContexts></GetUnitConversionsResponse>";
    // The request below is empty. Only the scripted answer matters, and it replaces whatever the
    // earlier calls left in conversions.
    server.Script({XmlAnswer(200, SoapAnswer(deep))});
    GetUnitConversionsImpl(session.Get())
        .GetUnitConversions(SmartPtr<GetUnitConversions>(new GetUnitConversions()), &conversions);
    ASSERT_EQ(conversions.AccessConversions().size(), static_cast<size_t>(systems));
    const auto& last = conversions.AccessConversions().back();
    EXPECT_EQ(last->GetUnitSystem()->GetUnitSystem(), "S199");
    ASSERT_EQ(last->AccessConversions().size(), static_cast<size_t>(perSystem));
    // The factor 50 comes from c = 49. An offset absent from the answer reads as 0.
    EXPECT_EQ(last->AccessConversions().back().factor, 50.0);
    EXPECT_EQ(last->AccessConversions().back().offset, 0.0);
}

}  // namespace
