// SimpleTextSearch, CriteriaSearch and RecordNameSearch against the loopback
// fixture server: the request as sent and the shared answer as read.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "KXSearchOperations.h"
#include "KXSession.h"
#include "SessionCallSupport.h"

using hvx::test::FixtureServer;
using hvx::test::RecordingLogger;
using hvx::test::RequestEnvelope;
using hvx::test::SoapActionOf;
using hvx::test::SoapAnswer;
using hvx::test::XmlAnswer;

namespace {

// Wraps a body in the request envelope with the "sear" prefix bound to the Search service, as
// SessionCallSupport builds it.
std::string Envelope(const std::string& body) { return RequestEnvelope("sear", "Search", body); }

// An attribute reference in Sample_Alloys by numeric identity. The criteria tests pass identities
// 11 to 14, and the fixture's hits depend on which one is given.
SmartPtr<AttributeReference> Attribute(int identity)
{
    SmartPtr<AttributeReference> attribute(new AttributeReference());
    attribute->SetDBKey("Sample_Alloys");
    attribute->SetAttributeID(identity);
    return attribute;
}

SmartPtr<RecordSearchCriterion> Criterion(int attribute, SmartPtr<SearchValue> value)
{
    SmartPtr<RecordSearchCriterion> criterion(new RecordSearchCriterion());
    criterion->SetSearchAttribute(Attribute(attribute));
    criterion->SetSearchValue(value);
    return criterion;
}

// Builds any real-valued search value type with SetValue(double) and SetUnit. It serves
// GreaterThan, LessThan and the Between ends alike.
template <class T>
SmartPtr<T> Real(double value, const std::string& unit)
{
    SmartPtr<T> real(new T());
    real->SetValue(value);
    real->SetUnit(unit);
    return real;
}

// Short names of the hits, with their rankings.
std::string Hits(SimpleTextSearchResponse& response)
{
    // Joins each hit as shortName(ranking) with no separator, as in "G-30(0.50)N-60(0.50)". The
    // ranking is kept as the answer's text, so "1.00" and "1" would differ.
    std::string text;
    for (const auto& hit : response.AccessSearchResults())
        text += hit->GetShortName() + "(" + hit->GetRanking() + ")";
    return text;
}

class SessionSearchOperations : public ::testing::Test {
protected:
    FixtureServer server;
    // The logger is declared before session, so it exists when CreateOneWithLogger receives its
    // address. It is destroyed after the session, in reverse order.
    RecordingLogger logger;
    SmartPtr<KXSession> session =
        KXSession::CreateOneWithLogger(server.Url(), KXSLAuth_Annonymous::CreateOne(), &logger);

    // Runs a CriteriaSearch over Sample_Alloys with the given criteria, all of which must hold. It
    // checks for a 200 answer and returns the hits string. An empty vector sends no criterion
    // element.
    std::string Criteria(std::vector<SmartPtr<RecordSearchCriterion>> criteria)
    {
        SmartPtr<CriteriaSearch> request(new CriteriaSearch());
        request->SetDBKey("Sample_Alloys");
        for (const auto& c : criteria)
            request->AddSearchCriterion(c);
        SimpleTextSearchResponse response;
        CriteriaSearchImpl(session.Get()).Search(request, &response);
        EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 200);
        return Hits(response);
    }

    // Runs a RecordNameSearch limited to the Sample_Alloys table, with the three name flags given
    // by the caller, and returns the hits string.
    std::string Names(const std::string& name, bool full, bool shortNames, bool caseSensitive)
    {
        SmartPtr<RecordNameSearchRequest> request(new RecordNameSearchRequest());
        SmartPtr<TableReference> table(new TableReference());
        table->SetDBKey("Sample_Alloys");
        request->SetTable(table);
        request->SetRecordName(name);
        request->SetSearchFullNames(full);
        request->SetSearchShortNames(shortNames);
        request->SetCaseSensitiveNames(caseSensitive);
        SimpleTextSearchResponse response;
        RecordNameSearchImpl(session.Get()).RecordNameSearch(request, &response);
        return Hits(response);
    }
};

TEST_F(SessionSearchOperations, RequestsAsSent)
{
    struct Case {
        const char* name;
        std::function<void(KXSession*)> call;
        std::string action;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"SimpleTextSearch",
         [](KXSession* s) {
             SmartPtr<SimpleTextSearch> request(new SimpleTextSearch());
             request->SetDBKey("Sample_Alloys");
             request->SetSearchValue("HX");
             // ReadOnly is the only optional field set. searchFilter NoFilter and populateGUIDs
             // false are written anyway, as defaults.
             request->SetSearchMode(SearchModes::ReadOnly);
             SimpleTextSearchResponse r;
             SimpleTextSearchImpl(s).Search(request, &r);
         },
         "SimpleTextSearchRequest",
         "<soapenv:Body><sear:SimpleTextSearch><sear:dbKey>Sample_Alloys</sear:dbKey><sear:searchValue>HX"
         "</sear:searchValue><sear:searchFilter>NoFilter</sear:searchFilter><sear:searchMode>ReadOnly"
         "</sear:searchMode><sear:populateGUIDs>false</sear:populateGUIDs></sear:SimpleTextSearch></soapenv:Body>"},
        {"CriteriaSearch",
         [](KXSession* s) {
             SmartPtr<CriteriaSearch> request(new CriteriaSearch());
             request->SetDBKey("Sample_Alloys");
             // The 400 is written in seventeen-digit exponent form, "4.00000000000000000e+02", and
             // the unit goes into a sear:unit attribute. The attribute reference uses the hbt
             // prefix for its dbKey and attributeIdentity.
             request->AddSearchCriterion(Criterion(12, Real<GreaterThanSearchValue>(400, "MPa")));
             SimpleTextSearchResponse r;
             CriteriaSearchImpl(s).Search(request, &r);
         },
         "CriteriaSearchRequest",
         "<soapenv:Body><sear:CriteriaSearch><sear:dbKey>Sample_Alloys</sear:dbKey><sear:recordSearchCriterion>"
         "<sear:searchAttribute><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:attributeIdentity>12"
         "</hbt:attributeIdentity></sear:searchAttribute><sear:searchValue><sear:greaterThan sear:unit=\"MPa\">"
         "4.00000000000000000e+02</sear:greaterThan></sear:searchValue></sear:recordSearchCriterion>"
         "<sear:searchFilter>NoFilter</sear:searchFilter><sear:populateGUIDs>false</sear:populateGUIDs>"
         "</sear:CriteriaSearch></soapenv:Body>"},
        {"RecordNameSearch",
         [](KXSession* s) {
             SmartPtr<RecordNameSearchRequest> request(new RecordNameSearchRequest());
             request->SetRecordName("G-30");
             // Only the name and populateGUIDs are set. The options element still carries all four
             // flags as "1"/"0" attributes, with searchFullNames on by default, and no table
             // element is written.
             request->SetPopulateGUIDs(true);
             SimpleTextSearchResponse r;
             RecordNameSearchImpl(s).RecordNameSearch(request, &r);
         },
         "RecordNameSearchRequest",
         "<soapenv:Body><sear:RecordNameSearch><sear:recordName>G-30</sear:recordName><sear:options "
         "sear:populateGUIDs=\"1\" sear:searchFullNames=\"1\" sear:searchShortNames=\"0\" sear:caseSensitive=\"0\"/>"
         "</sear:RecordNameSearch></soapenv:Body>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Reset();
        c.call(session.Get());
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        // All three operations share the Search.svc endpoint and differ only in SOAPAction and
        // body.
        EXPECT_EQ(requests[0].path, "/svc/Search.svc");
        EXPECT_EQ(requests[0].Header("SOAPAction"), std::vector<std::string>{SoapActionOf("Search", c.action)});
        EXPECT_EQ(requests[0].body, Envelope(c.body));
    }
}

TEST_F(SessionSearchOperations, SimpleTextSearchReadsEveryField)
{
    SmartPtr<SimpleTextSearch> request(new SimpleTextSearch());
    request->SetDBKey("Sample_Alloys");
    request->SetSearchValue("hx-30");
    // Asking for GUIDs fills the record reference's GUID. The second search below turns it off and
    // gets an empty string.
    request->SetPopulateGUIDs(true);
    SimpleTextSearchResponse response;
    SimpleTextSearchImpl(session.Get()).Search(request, &response);
    ASSERT_TRUE(response.GetServiceLayerResponse());
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 200);
    ASSERT_EQ(response.AccessSearchResults().size(), 1u);
    const SmartPtr<SearchResult> hit = response.AccessSearchResults()[0];
    EXPECT_EQ(hit->GetShortName(), "HX-30");
    EXPECT_EQ(hit->GetLongName(), "Stainless HX-30 sheet");
    EXPECT_EQ(hit->GetRanking(), "1.00");
    EXPECT_EQ(hit->GetColor(), "blue");
    EXPECT_EQ(hit->GetRecordType(), "Record");
    EXPECT_EQ(hit->GetRecordReference()->GetDBKey(), "Sample_Alloys");
    EXPECT_EQ(hit->GetRecordReference()->GetIdentity(), 103);
    EXPECT_EQ(hit->GetRecordReference()->GetRecordGUID(), "7c1e0a52-0103-4000-9000-000000000103");

    // Partial matches, restricted to one table; no GUIDs unless asked.
    request->SetSearchValue("iron");
    request->SetPopulateGUIDs(false);
    // Restricts the search to the table named "Cast irons" by name alone, through
    // PartialTableReference.
    request->AddRestrictToTables(PartialTableReference::CreateOneFromTableName("Cast irons"));
    // The same response object is reused; its results are replaced rather than appended, so Hits
    // shows only the two partial matches at ranking 0.50.
    SimpleTextSearchImpl(session.Get()).Search(request, &response);
    EXPECT_EQ(Hits(response), "G-30(0.50)N-60(0.50)");
    EXPECT_EQ(response.AccessSearchResults()[1]->GetRecordType(), "Generic");
    EXPECT_EQ(response.AccessSearchResults()[1]->GetRecordReference()->GetRecordGUID(), "");
}

TEST_F(SessionSearchOperations, CriteriaSearchFindsByEveryTestKind)
{
    auto exactly = [](int v) {
        SmartPtr<ExactlySearchValue> value(new ExactlySearchValue());
        value->SetValue(v);
        return value;
    };
    // The raw pointer passed in is taken over by the SmartPtr parameter and handed back as a base
    // SearchValue, so ContainsAll and ContainsAny share one builder.
    auto discrete = [](SmartPtr<MultiValuedDiscreteCriterion> value, std::vector<std::string> values) {
        value->SetValues(values);
        return SmartPtr<SearchValue>(value);
    };
    // A Between value built from a low end of 7000 and a high end of 7200 kg/m^3. The same object
    // is reused in two criteria below.
    SmartPtr<BetweenSearchValue> density(new BetweenSearchValue());
    density->SetLowEnd(Real<LowEndSearchValue>(7000, "kg/m^3"));
    density->SetHighEnd(Real<HighEndSearchValue>(7200, "kg/m^3"));
    SmartPtr<ContainsSearchValue> contains(new ContainsSearchValue());
    contains->SetValue("sh");

    EXPECT_EQ(Criteria({Criterion(12, Real<GreaterThanSearchValue>(400, "MPa"))}), "HX-10(1.00)HX-42 Q(1.00)");
    EXPECT_EQ(Criteria({Criterion(12, Real<LessThanSearchValue>(300, "MPa"))}), "HX-30(1.00)N-60(1.00)");
    EXPECT_EQ(Criteria({Criterion(11, density)}), "G-30(1.00)N-60(1.00)");
    // DoesNotExist matches only the records that have no value for attribute 12.
    EXPECT_EQ(Criteria({Criterion(12, SmartPtr<SearchValue>(new DoesNotExistSearchValue()))}), "G-30(1.00)");
    EXPECT_EQ(Criteria({Criterion(14, exactly(5))}), "HX-42 Q(1.00)");
    EXPECT_EQ(Criteria({Criterion(13, discrete(new ContainsAllSearchValue(), {"Plate", "Bar"}))}), "HX-42 Q(1.00)");
    EXPECT_EQ(Criteria({Criterion(13, discrete(new ContainsAnySearchValue(), {"Sheet", "Casting"}))}),
              "HX-30(1.00)G-30(1.00)N-60(1.00)");
    EXPECT_EQ(Criteria({Criterion(13, contains)}), "HX-30(1.00)");
    // Criteria combine: both must hold.
    EXPECT_EQ(Criteria({Criterion(11, density), Criterion(12, SmartPtr<SearchValue>(new ExistsSearchValue()))}),
              "N-60(1.00)");
    // With no criteria at all, every record of the database comes back, in the fixture's order.
    EXPECT_EQ(Criteria({}), "HX-10(1.00)HX-42 Q(1.00)HX-30(1.00)G-30(1.00)N-60(1.00)");
}

TEST_F(SessionSearchOperations, RecordNameSearchOptions)
{
    // Full names match without regard to case unless caseSensitive is set. "HX-30" finds nothing
    // with full names only because it matches a short name. With short names searched, both
    // "hx-30" and the exact "HX-30" find it.
    EXPECT_EQ(Names("grey iron g-30", true, false, false), "G-30(1.00)");
    EXPECT_EQ(Names("grey iron g-30", true, false, true), "");
    EXPECT_EQ(Names("HX-30", true, false, false), "");
    EXPECT_EQ(Names("hx-30", false, true, false), "HX-30(1.00)");
    EXPECT_EQ(Names("HX-30", false, true, true), "HX-30(1.00)");
}

TEST_F(SessionSearchOperations, AllThreeReadTheSharedAnswerElement)
{
    const std::string hit = "<resultRecords><shortName>A</shortName></resultRecords>";
    // Neither operation accepts an answer element named after itself. Both read only
    // SimpleTextSearchResponse, so these answers yield no hits and an error message.
    for (const char* element : {"CriteriaSearchResponse", "RecordNameSearchResponse"}) {
        const std::string answer = SoapAnswer(std::string("<") + element + ">" + hit + "</" + element + ">");
        server.Script({XmlAnswer(200, answer)});
        SimpleTextSearchResponse response;
        if (std::string(element) == "CriteriaSearchResponse")
            CriteriaSearchImpl(session.Get()).Search(SmartPtr<CriteriaSearch>(new CriteriaSearch()), &response);
        else
            RecordNameSearchImpl(session.Get())
                .RecordNameSearch(SmartPtr<RecordNameSearchRequest>(new RecordNameSearchRequest()), &response);
        EXPECT_TRUE(response.AccessSearchResults().empty()) << element;
        // The message quotes the first 200 characters of the answer followed by "...". The answer
        // here is longer than that.
        EXPECT_EQ(response.GetServiceLayerResponse()->GetErrorMessage(),
                  "The answer holds no \"SimpleTextSearchResponse\" element: HTTP 200 (OK) for POST /svc/Search.svc "
                  "with text/xml: \"" + answer.substr(0, 200) + "...\"");
    }
}

TEST_F(SessionSearchOperations, FailingSearchValueSendsNothing)
{
    // Only the two SearchValue members the writer calls are overridden. CreateXMLNode throws on
    // purpose.
    class UnwritableValue : public SearchValue {
    public:
        void CreateXMLNode(XmlNode<char>*) const override { throw std::runtime_error("value unwritable"); }
        std::string GetNodeName() const override { return "exactly"; }
    };
    SmartPtr<CriteriaSearch> request(new CriteriaSearch());
    request->SetDBKey("Sample_Alloys");
    request->AddSearchCriterion(Criterion(14, SmartPtr<SearchValue>(new UnwritableValue())));
    SimpleTextSearchResponse response;
    // The exception leaves Search uncaught. No request reaches the server and no response is
    // attached, so the envelope is fully built before any connection opens.
    EXPECT_THROW(CriteriaSearchImpl(session.Get()).Search(request, &response), std::runtime_error);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(response.GetServiceLayerResponse());
}

TEST_F(SessionSearchOperations, NullEmptyMalformedAndDeepAnswers)
{
    SimpleTextSearchResponse response;
    // A null request is refused with a single level-1 log line and no exchange.
    RecordNameSearchImpl(session.Get()).RecordNameSearch(SmartPtr<RecordNameSearchRequest>(), &response);
    EXPECT_TRUE(server.Requests().empty());
    ASSERT_EQ(logger.lines.size(), 1u);
    EXPECT_EQ(logger.lines[0], std::make_pair(1, std::string("RecordNameSearch: Request cannot be NULL.")));

    // An unknown database is the server's fault answer.
    SmartPtr<SimpleTextSearch> request(new SimpleTextSearch());
    request->SetDBKey("Nowhere");
    // The fixture's unknown-database fault comes through as code 500, with the fault text as the
    // error message.
    SimpleTextSearchImpl(session.Get()).Search(request, &response);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 500);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetErrorMessage(), "Unknown database 'Nowhere'.");

    // The two scripted answers are consumed in order by the next two calls: an empty
    // SimpleTextSearchResponse, then a 500 whose body is not XML.
    server.Script({XmlAnswer(200, SoapAnswer("<SimpleTextSearchResponse/>")), XmlAnswer(500, "<<not xml")});
    SimpleTextSearchImpl(session.Get()).Search(request, &response);
    EXPECT_TRUE(response.AccessSearchResults().empty());
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 200);
    // A 500 page that is no XML is a failed call, not an exception.
    SimpleTextSearchImpl(session.Get()).Search(request, &response);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 500);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetErrorMessage(),
              "SimpleTextSearch FAILED: the server answered HTTP 500 (Internal Server Error) for POST /svc/Search.svc "
              "with text/xml: "
              "\"<<not xml\"");

    // 5000 sibling resultRecords, each with identity i+1. The last is "R4999" with identity 5000,
    // which checks that none of them is dropped.
    const int count = 5000;
    std::string deep = "<SimpleTextSearchResponse>";
    for (int i = 0; i < count; ++i)
        deep += "<resultRecords color=\"c\"><shortName>R" + std::to_string(i) + "</shortName><recordReference>"
                "<identity><recordHistoryIdentity>" + std::to_string(i + 1) + "</recordHistoryIdentity></identity>"
                "</recordReference><ranking>0.1</ranking></resultRecords>";
    deep += "</SimpleTextSearchResponse>";
    server.Script({XmlAnswer(200, SoapAnswer(deep))});
    SimpleTextSearchImpl(session.Get()).Search(request, &response);
    ASSERT_EQ(response.AccessSearchResults().size(), static_cast<size_t>(count));
    EXPECT_EQ(response.AccessSearchResults().back()->GetShortName(), "R4999");
    EXPECT_EQ(response.AccessSearchResults().back()->GetRecordReference()->GetIdentity(), 5000);
}

}  // namespace
