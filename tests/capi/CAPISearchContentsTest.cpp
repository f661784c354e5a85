// What the search wrappers leave inside objects that no export reads back:
// the requests as they are sent, the discrete value lists, and the hits of
// an answer, which only a server fills. The handles are the service-layer
// objects themselves, so a C++ caller of both libraries looks at them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SearchCriteria.h"
#include "SearchRequests.h"
#include "ServiceLayerResponse.h"
#include "XMLUtilites.h"
#include "hvxXmlDocument.h"
#include "hvxXmlPrinter.h"
#include "CAPITestXml.h"
#include "hvxtkKXServiceLayerCAPI.h"

namespace {

// Every test in this suite calls C exports, so the library's static setup runs once in
// SetUpTestSuite, before the first test body.
class CAPISearchContents : public ::testing::Test {
protected:
    // This runs once for the whole suite rather than once per test, so any state the
    // initialisation sets up is shared by all the cases below.
    static void SetUpTestSuite() { KXServiceLayerCAPI_StaticInit(); }
};

// Returns a filter the caller owns and must free with RecordFilter_Destroy. The profile is the
// only field set, so the written form shows just that one key.
RecordFilter* NewFilter(const char* profile)
{
    RecordFilter* filter = RecordFilter_Create();
    RecordFilter_SetProfile(filter, profile);
    return filter;
}

// A record filter has no getter: what it sends names its profile.
std::string Sends(const char* profile)
{
    // Wraps the profile element in "e", as Written does, so the result can be compared directly
    // with the written form of a filter.
    return std::string("<e><hbt:Profile><hbt:Key>") + profile + "</hbt:Key></hbt:Profile></e>";
}

// This is the element that a request holding a filter with profile "P" appends after
// populateGUIDs. The test expects it to come last in the written request.
const std::string kFilterP = "<sear:recordFilter><hbt:Profile><hbt:Key>P</hbt:Key></hbt:Profile></sear:recordFilter>";

TEST_F(CAPISearchContents, SimpleTextSearchSendsWhatTheSettersStored)
{
    // The empty dbKey and searchValue elements are expected even though no setter fills them, so
    // every case starts with this same head.
    const std::string head = "<e><sear:dbKey/><sear:searchValue/>";
    // populateGUIDs is expected as false in every case, because none of the steps changes it.
    const std::string guids = "<sear:populateGUIDs>false</sear:populateGUIDs>";
    // Each case starts from a new request, runs its steps on it, and compares what the request
    // writes with the expected text in `sent`.
    struct Case {
        const char* name;
        std::function<void(SimpleTextSearch*)> steps;
        std::string sent;
    };
    const Case cases[] = {
        {"default", [](SimpleTextSearch*) {},
         head + "<sear:searchFilter>NoFilter</sear:searchFilter>" + guids + "</e>"},
        {"filter and mode",
         [](SimpleTextSearch* r) {
             // The test expects value 1 to be written as MaterialsTablesOnly for the filter and as
             // ReadOnly for the mode.
             SimpleTextSearch_SetSearchFilter(r, 1);
             SimpleTextSearch_SetSearchMode(r, 1);
         },
         head + "<sear:searchFilter>MaterialsTablesOnly</sear:searchFilter><sear:searchMode>ReadOnly</sear:searchMode>" +
             guids + "</e>"},
        {"mode set back to not given",
         [](SimpleTextSearch* r) {
             // Setting 0 and then 2 must leave no searchMode element at all. Value 2 withdraws a
             // mode that was set before, rather than being written itself.
             SimpleTextSearch_SetSearchMode(r, 0);
             SimpleTextSearch_SetSearchMode(r, 2);
         },
         head + "<sear:searchFilter>NoFilter</sear:searchFilter>" + guids + "</e>"},
        // Values without a text would be sent as empty elements: they are ignored.
        {"filter and mode outside their tables",
         [](SimpleTextSearch* r) {
             // Filter 18 is expected to be written as MobileUseTypesTablesOnly, and mode 0 as
             // Normal. The out-of-range values that follow, including -1 and 1 << 30, must leave
             // both of these unchanged.
             SimpleTextSearch_SetSearchFilter(r, 18);
             SimpleTextSearch_SetSearchMode(r, 0);
             for (int value : {19, -1, 1 << 30})
                 SimpleTextSearch_SetSearchFilter(r, value);
             for (int value : {3, -1, 1 << 30})
                 SimpleTextSearch_SetSearchMode(r, value);
         },
         head + "<sear:searchFilter>MobileUseTypesTablesOnly</sear:searchFilter><sear:searchMode>Normal" +
             "</sear:searchMode>" + guids + "</e>"},
        {"record filter: a copy, kept when given null",
         [](SimpleTextSearch* r) {
             // The filter is changed and destroyed after it is handed over, yet "P" is still sent.
             // This means the request stored its own copy. The final null must not remove that
             // stored filter.
             RecordFilter* filter = NewFilter("P");
             SimpleTextSearch_SetRecordFilter(r, filter);
             RecordFilter_SetProfile(filter, "changed");
             RecordFilter_Destroy(&filter);
             SimpleTextSearch_SetRecordFilter(r, nullptr);
         },
         head + "<sear:searchFilter>NoFilter</sear:searchFilter>" + guids + kFilterP + "</e>"},
        {"restrict-to tables: copies",
         [](SimpleTextSearch* r) {
             // One table object is reused for both adds. Each add keeps the name the table had at
             // that moment, and in the order the adds were made. The table is then destroyed
             // before the request is written.
             PartialTableReference* table = PartialTableReference_Create();
             PartialTableReference_SetTableName(table, "Wrought steels");
             SimpleTextSearch_AddRestrictToTable(r, table);
             PartialTableReference_SetTableName(table, "Coatings");
             SimpleTextSearch_AddRestrictToTable(r, table);
             PartialTableReference_Destroy(&table);
         },
         head + "<sear:searchFilter>NoFilter</sear:searchFilter>" + guids +
             "<sear:restrictToTables><sear:table><hbt:tableName>Wrought steels</hbt:tableName></sear:table>"
             "<sear:table><hbt:tableName>Coatings</hbt:tableName></sear:table></sear:restrictToTables></e>"},
    };
    // A new request is made for each case, so the steps of one case cannot affect the text
    // expected by another.
    for (const Case& c : cases) {
        SimpleTextSearch* request = SimpleTextSearch_Create();
        c.steps(request);
        // Written calls the request's CreateXMLNode directly, because no C export reads this text
        // back.
        EXPECT_EQ(Written(*request), c.sent) << c.name;
        SimpleTextSearch_Destroy(&request);
    }
}

TEST_F(CAPISearchContents, RecordFiltersAreCopiedInAndOut)
{
    // The request type is erased behind void* so that one loop can drive both request classes
    // through their own setters and getters.
    struct Holder {
        const char* name;
        std::function<void*()> create;
        std::function<void(void*, RecordFilter*)> set, get;
        std::function<void(void*)> destroy;
    };
    const Holder holders[] = {
        {"CriteriaSearch", [] { return static_cast<void*>(CriteriaSearch_Create()); },
         [](void* r, RecordFilter* f) { CriteriaSearch_SetRecordFilter(static_cast<CriteriaSearch*>(r), f); },
         [](void* r, RecordFilter* f) { CriteriaSearch_GetRecordFilter(static_cast<CriteriaSearch*>(r), f); },
         [](void* r) {
             auto* request = static_cast<CriteriaSearch*>(r);
             CriteriaSearch_Destroy(&request);
         }},
        {"RecordNameSearchRequest", [] { return static_cast<void*>(RecordNameSearchRequest_Create()); },
         [](void* r, RecordFilter* f) { RecordNameSearchRequest_SetFilter(static_cast<RecordNameSearchRequest*>(r), f); },
         [](void* r, RecordFilter* f) { RecordNameSearchRequest_GetFilter(static_cast<RecordNameSearchRequest*>(r), f); },
         [](void* r) {
             auto* request = static_cast<RecordNameSearchRequest*>(r);
             RecordNameSearchRequest_Destroy(&request);
         }},
    };
    for (const Holder& holder : holders) {
        void* request = holder.create();
        // The destination is filled with "untouched" beforehand, so a getter that writes nothing
        // can be told apart from one that writes an empty filter.
        RecordFilter* out = NewFilter("untouched");
        holder.get(request, out);  // none stored: out keeps its value
        EXPECT_EQ(Written(*out), Sends("untouched")) << holder.name;

        // "Q" is set after "P", so each pass checks that a new filter replaces the old one. Each
        // pass also checks that changing and freeing the caller's filter has no effect.
        for (const char* profile : {"P", "Q"}) {
            RecordFilter* filter = NewFilter(profile);
            holder.set(request, filter);
            RecordFilter_SetProfile(filter, "changed");
            RecordFilter_Destroy(&filter);
            // The request keeps its stored filter when given null, so the get that follows still
            // returns the profile of this pass.
            holder.set(request, nullptr);  // a stored filter is never removed
            holder.get(request, out);
            EXPECT_EQ(Written(*out), Sends(profile)) << holder.name;
        }
        // Changing the filter that was read out must not reach the request. A fresh read into
        // `again` still gives "Q", so the getter hands out a copy.
        RecordFilter_SetProfile(out, "changed through out");
        RecordFilter* again = RecordFilter_Create();
        holder.get(request, again);
        EXPECT_EQ(Written(*again), Sends("Q")) << holder.name;
        RecordFilter_Destroy(&again);
        RecordFilter_Destroy(&out);
        // The request is freed through the holder's own Destroy, which needs the typed pointer
        // restored from void*.
        holder.destroy(request);
    }
}

// Each kind filled through the C interface, and the same value made in C++.
struct KindCase {
    // The setter under test fills the criterion through the C exports. The `made` function builds
    // the same value with the C++ classes, so the two written forms must be equal.
    const char* name;
    std::function<void(RecordSearchCriterion*)> setThroughC;
    std::function<SmartPtr<SearchValue>()> made;
};

std::vector<KindCase> KindCases()
{
    return {
        {"between",
         [](RecordSearchCriterion* c) {
             // Only the high end is set and the low end is left empty. Both handles are destroyed
             // before the request is written, so what is sent cannot depend on them.
             BetweenSearchValue* v = BetweenSearchValue_Create();
             HighEndSearchValue* high = HighEndSearchValue_Create();
             HighEndSearchValue_SetValue(high, 9.5);
             HighEndSearchValue_SetUnit(high, "MPa");
             BetweenSearchValue_SetHighEnd(v, high);
             RecordSearchCriterion_SetBetweenSearchValue(c, v);
             HighEndSearchValue_Destroy(&high);
             BetweenSearchValue_Destroy(&v);
         },
         [] {
             SmartPtr<BetweenSearchValue> v(new BetweenSearchValue());
             SmartPtr<HighEndSearchValue> high(new HighEndSearchValue());
             high->SetValue(9.5);
             high->SetUnit("MPa");
             v->SetHighEnd(high);
             return SmartPtr<SearchValue>(v);
         }},
        {"between date times",
         [](RecordSearchCriterion* c) {
             BetweenDateTimesSearchValue* v = BetweenDateTimesSearchValue_Create();
             BetweenDateTimesSearchValue_SetLowEnd(v, "2020-01-01");
             BetweenDateTimesSearchValue_SetHighEnd(v, "2021-01-01");
             RecordSearchCriterion_SetBetweenDateTimesSearchValue(c, v);
             BetweenDateTimesSearchValue_Destroy(&v);
         },
         [] {
             SmartPtr<BetweenDateTimesSearchValue> v(new BetweenDateTimesSearchValue());
             v->SetLowEnd("2020-01-01");
             v->SetHighEnd("2021-01-01");
             return SmartPtr<SearchValue>(v);
         }},
        {"contains all",
         [](RecordSearchCriterion* c) {
             // The null in the middle is dropped, which is why the expected list holds two values.
             // Clearing after the set must not empty the criterion's copy.
             ContainsAllSearchValue* v = ContainsAllSearchValue_Create();
             ContainsAllSearchValue_AddValue(v, "Annealed");
             ContainsAllSearchValue_AddValue(v, nullptr);
             ContainsAllSearchValue_AddValue(v, "Tempered");
             RecordSearchCriterion_SetContainsAllSearchValue(c, v);
             ContainsAllSearchValue_ClearValues(v);
             ContainsAllSearchValue_Destroy(&v);
         },
         [] {
             SmartPtr<ContainsAllSearchValue> v(new ContainsAllSearchValue());
             v->SetValues({"Annealed", "Tempered"});
             return SmartPtr<SearchValue>(v);
         }},
        {"contains any",
         [](RecordSearchCriterion* c) {
             ContainsAnySearchValue* v = ContainsAnySearchValue_Create();
             ContainsAnySearchValue_AddValue(v, "Grade B");
             RecordSearchCriterion_SetContainsAnySearchValue(c, v);
             // This value is added after the set, so it must not appear in what is sent. The
             // expected value holds "Grade B" only.
             ContainsAnySearchValue_AddValue(v, "after the copy");
             ContainsAnySearchValue_Destroy(&v);
         },
         [] {
             SmartPtr<ContainsAnySearchValue> v(new ContainsAnySearchValue());
             v->AddValue("Grade B");
             return SmartPtr<SearchValue>(v);
         }},
        {"does not exist",
         [](RecordSearchCriterion* c) {
             DoesNotExistSearchValue* v = DoesNotExistSearchValue_Create();
             // This kind carries no content of its own, so only its type distinguishes it from the
             // other kinds.
             RecordSearchCriterion_SetDoesNotExistSearchValue(c, v);
             DoesNotExistSearchValue_Destroy(&v);
         },
         [] { return SmartPtr<SearchValue>(new DoesNotExistSearchValue()); }},
        {"exactly",
         [](RecordSearchCriterion* c) {
             ExactlySearchValue* v = ExactlySearchValue_Create();
             // A negative value checks that the sign survives the trip through the C setter.
             ExactlySearchValue_SetValue(v, -12);
             RecordSearchCriterion_SetExactlySearchValue(c, v);
             ExactlySearchValue_Destroy(&v);
         },
         [] {
             SmartPtr<ExactlySearchValue> v(new ExactlySearchValue());
             v->SetValue(-12);
             return SmartPtr<SearchValue>(v);
         }},
        {"less than",
         [](RecordSearchCriterion* c) {
             LessThanSearchValue* v = LessThanSearchValue_Create();
             LessThanSearchValue_SetValue(v, 0.25);
             LessThanSearchValue_SetUnit(v, "mm");
             RecordSearchCriterion_SetLessThanSearchValue(c, v);
             LessThanSearchValue_Destroy(&v);
         },
         [] {
             SmartPtr<LessThanSearchValue> v(new LessThanSearchValue());
             v->SetValue(0.25);
             v->SetUnit("mm");
             return SmartPtr<SearchValue>(v);
         }},
        {"tabular column contains",
         [](RecordSearchCriterion* c) {
             TabularColumnContainsSearchValue* v = TabularColumnContainsSearchValue_Create();
             // The ampersand has to be escaped when written. Both sides go through the same
             // writer, so they must agree on the escaped text.
             TabularColumnContainsSearchValue_SetValue(v, "Sample supplier & co");
             TabularColumnContainsSearchValue_SetColName(v, "Supplier");
             RecordSearchCriterion_SetTabularColumnContainsSearchValue(c, v);
             TabularColumnContainsSearchValue_Destroy(&v);
         },
         [] {
             SmartPtr<TabularColumnContainsSearchValue> v(new TabularColumnContainsSearchValue());
             v->SetValue("Sample supplier & co");
             v->SetColName("Supplier");
             return SmartPtr<SearchValue>(v);
         }},
    };
}

TEST_F(CAPISearchContents, CriteriaSearchSendsTheCriteriaItWasGiven)
{
    // KindCases is called once, and each kind is then checked on a fresh request.
    for (const KindCase& kind : KindCases()) {
        CriteriaSearch* request = CriteriaSearch_Create();
        CriteriaSearch_SetDBKey(request, "Sample_Alloys");
        // Mode 1 would be written as ReadOnly. Setting 2 afterwards must remove it, which the
        // searchMode check further down confirms.
        CriteriaSearch_SetSearchMode(request, 1);
        CriteriaSearch_SetSearchMode(request, 2);  // not given again: no element
        RecordSearchCriterion* criterion = RecordSearchCriterion_Create();
        AttributeReference* attribute = AttributeReference_Create();
        // Attribute ID 17 is used on both sides, so any difference between the two written forms
        // comes from the value kind alone.
        AttributeReference_SetAttributeID(attribute, 17);
        RecordSearchCriterion_SetSearchAttribute(criterion, attribute);
        kind.setThroughC(criterion);
        CriteriaSearch_AddSearchCriteria(request, criterion);
        // The criterion and the attribute are freed before the request is written. The request
        // must therefore hold copies made when the criterion was added.
        RecordSearchCriterion_Destroy(&criterion);
        AttributeReference_Destroy(&attribute);

        // The expected request is built without any mode, which matches a mode that was set and
        // then withdrawn.
        CriteriaSearch expected;
        expected.SetDBKey("Sample_Alloys");
        SmartPtr<RecordSearchCriterion> made(new RecordSearchCriterion());
        SmartPtr<AttributeReference> madeAttribute(new AttributeReference());
        madeAttribute->SetAttributeID(17);
        made->SetSearchAttribute(madeAttribute);
        made->SetSearchValue(kind.made());
        expected.AddSearchCriterion(made);

        const std::string sent = Written(*request);
        EXPECT_EQ(sent, Written(expected)) << kind.name;
        // This check is separate from the comparison above, so that a searchMode element written
        // on both sides would still fail the test.
        EXPECT_EQ(sent.find("searchMode"), std::string::npos) << kind.name;
        CriteriaSearch_Destroy(&request);
    }
}

TEST_F(CAPISearchContents, DiscreteValueListsAreFilledAndEmptied)
{
    ContainsAllSearchValue* all = ContainsAllSearchValue_Create();
    // This shows that clearing an empty list is accepted and leaves it empty.
    ContainsAllSearchValue_ClearValues(all);  // an empty list stays empty
    EXPECT_TRUE(all->AccessValues().empty());
    // The duplicate "a" and the empty string are both kept, in the order added. Only the null
    // pointer is dropped.
    for (const char* text : {"a", "", "a"})
        ContainsAllSearchValue_AddValue(all, text);
    ContainsAllSearchValue_AddValue(all, nullptr);
    EXPECT_EQ(all->AccessValues(), (std::vector<std::string>{"a", "", "a"}));

    // Set into a criterion and read back out: the copy keeps the list the caller empties.
    RecordSearchCriterion* criterion = RecordSearchCriterion_Create();
    // Setting the list into the criterion copies it, so clearing the caller's list leaves the
    // criterion's copy of three values intact.
    RecordSearchCriterion_SetContainsAllSearchValue(criterion, all);
    ContainsAllSearchValue_ClearValues(all);
    EXPECT_TRUE(all->AccessValues().empty());
    ContainsAllSearchValue* out = ContainsAllSearchValue_Create();
    RecordSearchCriterion_GetContainsAllSearchValue(criterion, out);
    EXPECT_EQ(out->AccessValues(), (std::vector<std::string>{"a", "", "a"}));

    // A list of the other kind is not read out.
    ContainsAnySearchValue* any = ContainsAnySearchValue_Create();
    ContainsAnySearchValue_AddValue(any, "kept");
    // The criterion holds a ContainsAll value at this point, so reading ContainsAny must leave
    // `any` with "kept" only.
    RecordSearchCriterion_GetContainsAnySearchValue(criterion, any);
    EXPECT_EQ(any->AccessValues(), std::vector<std::string>{"kept"});
    // Setting a ContainsAny value replaces the criterion's value type. Reading ContainsAll then
    // writes nothing, and `out` keeps the list it already had.
    RecordSearchCriterion_SetContainsAnySearchValue(criterion, any);
    RecordSearchCriterion_GetContainsAllSearchValue(criterion, out);
    EXPECT_EQ(out->AccessValues(), (std::vector<std::string>{"a", "", "a"}));
    EXPECT_EQ(criterion->GetSearchValueType(), "ContainsAnySearchValue");

    ContainsAnySearchValue_Destroy(&any);
    ContainsAllSearchValue_Destroy(&out);
    ContainsAllSearchValue_Destroy(&all);
    RecordSearchCriterion_Destroy(&criterion);
}

TEST_F(CAPISearchContents, HitsOfAnAnswerAreReadAsCopies)
{
    std::string text =
        "<SimpleTextSearchResponse>"
        "<resultRecords color=\"green\" type=\"Record\"><shortName>HX-10</shortName><fullName>Alloy HX-10 bar"
        "</fullName><recordReference><dbKey>Sample_Alloys</dbKey><identity><recordHistoryIdentity>101"
        "</recordHistoryIdentity></identity><recordGUID>g1</recordGUID></recordReference><ranking>0.50</ranking>"
        "</resultRecords><resultRecords><shortName>N-60</shortName><ranking>1.00</ranking></resultRecords>"
        "</SimpleTextSearchResponse>";
    XmlDocument<char> document;
    // Parse works on the text in place, so `text` must outlive `document`. The two locals are
    // declared in that order.
    document.Parse(&text[0]);
    // The response is built from the parsed element, because only a server answer fills these
    // hits.
    SmartPtr<SimpleTextSearchResponse> answer = SimpleTextSearchResponse::CreateOne(document.FirstNode());
    ASSERT_TRUE(answer);
    // The service-layer outcome (message "answer text", code 200) is attached here. Checks at the
    // end show that it carries over to the copy.
    answer->SetServiceLayerResponse(SmartPtr<ServiceLayerResponse>(new ServiceLayerResponse("answer text", 200)));

    // The response is assigned into a C handle, and then the parsed answer is dropped. The handle
    // must therefore hold everything it needs on its own.
    SimpleTextSearchResponse* response = SimpleTextSearchResponse_Create();
    *response = *answer;
    answer = SmartPtr<SimpleTextSearchResponse>();
    ASSERT_EQ(SimpleTextSearchResponse_GetNumberOfSearchResults(response), 2);

    // Each string getter result is freed here. A null result becomes "(null)", so a missing string
    // can be told apart from an empty one.
    auto taken = [](char* s) {
        std::string copy = s ? s : "(null)";
        Char_Destroy(&s);
        return copy;
    };
    struct Case {
        int index;
        std::string fields;  // short|long|ranking|db#identity, of what `out` holds afterwards
    };
    // Hit 1 has no fullName and no recordReference, so it gives an empty long name, an empty dbKey
    // and identity 0. Indexes 2 and -1 are out of range and leave `out` as new, so all three
    // fields are empty: "||".
    const Case cases[] = {{0, "HX-10|Alloy HX-10 bar|0.50|Sample_Alloys#101"},
                          {1, "N-60||1.00|#0"},
                          {2, "||"},
                          {-1, "||"}};
    for (const Case& c : cases) {
        SearchResult* out = SearchResult_Create();
        SimpleTextSearchResponse_GetSearchResults(response, out, c.index);
        std::string fields = taken(SearchResult_GetShortName(out)) + "|" + taken(SearchResult_GetLongName(out)) +
                             "|" + taken(SearchResult_GetRanking(out));
        RecordReference* record = RecordReference_Create();
        // The record is preset to "untouched". For out-of-range hits the expected dbKey is "", so
        // the getter overwrites it with the new hit's empty record instead of leaving it alone.
        RecordReference_SetDBKey(record, "untouched");
        SearchResult_GetRecordReference(out, record);
        if (c.index == 0 || c.index == 1)
            fields += "|" + taken(RecordReference_GetDBKey(record)) + "#" +
                      std::to_string(RecordReference_GetIdentity(record));
        else
            EXPECT_EQ(taken(RecordReference_GetDBKey(record)), "") << "a new hit holds an empty record";
        EXPECT_EQ(fields, c.fields) << c.index;
        RecordReference_Destroy(&record);
        SearchResult_Destroy(&out);
    }

    // A hit read out outlives the answer's list.
    SearchResult* kept = SearchResult_Create();
    // The hit is read out before the list is cleared. Its short name is still "HX-10" afterwards,
    // so the read gave a copy.
    SimpleTextSearchResponse_GetSearchResults(response, kept, 0);
    SimpleTextSearchResponse_ClearSearchResults(response);
    EXPECT_EQ(SimpleTextSearchResponse_GetNumberOfSearchResults(response), 0);
    EXPECT_EQ(taken(SearchResult_GetShortName(kept)), "HX-10");

    // Added hits are copies.
    SimpleTextSearchResponse_AddSearchResult(response, kept);
    SearchResult_Destroy(&kept);
    SearchResult* again = SearchResult_Create();
    SimpleTextSearchResponse_GetSearchResults(response, again, 0);
    EXPECT_EQ(taken(SearchResult_GetRanking(again)), "0.50");
    SearchResult_Destroy(&again);

    // The code 200 and the message "answer text" set on the parsed answer come back through the
    // handle. This shows the assignment copied the service-layer response too.
    ServiceLayerResponse* outcome = ServiceLayerResponse_Create();
    SimpleTextSearchResponse_GetServiceLayerResponse(response, outcome);
    EXPECT_EQ(ServiceLayerResponse_GetResponseCode(outcome), 200);
    EXPECT_EQ(taken(ServiceLayerResponse_GetResponseMessage(outcome)), "answer text");
    ServiceLayerResponse_Destroy(&outcome);
    SimpleTextSearchResponse_Destroy(&response);
}

}  // namespace
