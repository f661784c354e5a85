// The three search requests, the search modes, and the shared answer.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "MessageTestSupport.h"
#include "SearchRequests.h"

namespace {

template <class Request>
std::function<void(XmlNode<char>*)> Write(std::function<void(Request&)> setUp)
{
    // Write is the generic form of the writer builders: it makes a fresh Request from setUp and
    // writes it into the element.
    return [setUp](XmlNode<char>* e) { Make<Request>(setUp)->CreateXMLNode(e); };
}

SmartPtr<RecordFilter> Profile(const std::string& key)
{
    // The filter is written as hbt:Profile holding hbt:Key with this text.
    return Make<RecordFilter>([&](RecordFilter& f) { f.SetProfile(key); });
}

SmartPtr<RecordSearchCriterion> Exists(int attributeID)
{
    // The attribute has only an ID and no DB key, which is why ExistsXml expects an empty dbKey
    // element.
    return Make<RecordSearchCriterion>([&](RecordSearchCriterion& c) {
        c.SetSearchAttribute(Make<AttributeReference>([&](AttributeReference& a) { a.SetAttributeID(attributeID); }));
        c.SetSearchValue(SmartPtr<SearchValue>(new ExistsSearchValue()));
    });
}

std::string ExistsXml(int attributeID)
{
    // This builds the expected XML for Exists with the same ID, used to place criteria in the
    // CriteriaSearch output.
    return "<sear:recordSearchCriterion><sear:searchAttribute><hbt:dbKey/><hbt:attributeIdentity>" +
           std::to_string(attributeID) +
           "</hbt:attributeIdentity></sear:searchAttribute><sear:searchValue><sear:exists>true</sear:exists>"
           "</sear:searchValue></sear:recordSearchCriterion>";
}

TEST(ServicesSearchModes, Texts)
{
    EXPECT_EQ(SearchModes::ToString(SearchModes::Normal), "Normal");
    EXPECT_EQ(SearchModes::ToString(SearchModes::ReadOnly), "ReadOnly");
    EXPECT_EQ(SearchModes::ToString(SearchModes::NotGiven), "");
    // An unknown enum value is not rejected: it maps to empty text, like NotGiven.
    EXPECT_EQ(SearchModes::ToString(static_cast<SearchModes::eSearchMode>(-1)), "");
}

TEST(ServicesSimpleTextSearch, Writer)
{
    const std::string tail = "<sear:populateGUIDs>false</sear:populateGUIDs></e>";
    // dbKey, searchValue and searchFilter are always written, and searchMode only when the mode is
    // not NotGiven. populateGUIDs is written as false or true, unlike the 0 or 1 of the parameter
    // request. The element order is fixed whatever the setter order, and & in the value is
    // escaped.
    RunWriterTable({
        {"default", Write<SimpleTextSearch>([](SimpleTextSearch&) {}),
         "<e><sear:dbKey/><sear:searchValue/><sear:searchFilter>NoFilter</sear:searchFilter>" + tail},
        {"everything, in order",
         Write<SimpleTextSearch>([](SimpleTextSearch& r) {
             // SetRestrictToTables sets the list and AddRestrictToTables appends, so the table by
             // name comes before the table by ID.
             r.SetRestrictToTables({PartialTableReference::CreateOneFromTableName("Wrought steels")});
             r.AddRestrictToTables(PartialTableReference::CreateOneFromTableID(2));
             r.SetRecordFilter(Profile("Structural"));
             r.SetPopulateGUIDs(true);
             r.SetSearchMode(SearchModes::ReadOnly);
             r.SetSearchFilter(TableFilters::MaterialsTablesOnly);
             r.SetSearchValue("HX-10 & co");
             r.SetDBKey("Sample_Alloys");
         }),
         "<e><sear:dbKey>Sample_Alloys</sear:dbKey><sear:searchValue>HX-10 &amp; co</sear:searchValue>"
         "<sear:searchFilter>MaterialsTablesOnly</sear:searchFilter><sear:searchMode>ReadOnly</sear:searchMode>"
         "<sear:populateGUIDs>true</sear:populateGUIDs><sear:recordFilter><hbt:Profile><hbt:Key>Structural"
         "</hbt:Key></hbt:Profile></sear:recordFilter><sear:restrictToTables><sear:table><hbt:tableName>"
         "Wrought steels</hbt:tableName></sear:table><sear:table><hbt:tableIdentity>2</hbt:tableIdentity>"
         "</sear:table></sear:restrictToTables></e>"},
        {"mode set back to not given", Write<SimpleTextSearch>([](SimpleTextSearch& r) {
             r.SetSearchMode(SearchModes::Normal);
             // Setting the mode back to NotGiven removes the searchMode element again.
             r.SetSearchMode(SearchModes::NotGiven);
         }),
         "<e><sear:dbKey/><sear:searchValue/><sear:searchFilter>NoFilter</sear:searchFilter>" + tail},
        {"normal mode, and a mode without text",
         Write<SimpleTextSearch>([](SimpleTextSearch& r) { r.SetSearchMode(SearchModes::Normal); }),
         "<e><sear:dbKey/><sear:searchValue/><sear:searchFilter>NoFilter</sear:searchFilter>"
         "<sear:searchMode>Normal</sear:searchMode>" + tail},
        {"mode outside the table is written empty", Write<SimpleTextSearch>([](SimpleTextSearch& r) {
             // Modes and filters outside the tables give empty elements rather than being omitted,
             // so searchMode appears because 7 is not NotGiven.
             r.SetSearchMode(static_cast<SearchModes::eSearchMode>(7));
             r.SetSearchFilter(static_cast<TableFilters::eTablesFilter>(19));
         }),
         "<e><sear:dbKey/><sear:searchValue/><sear:searchFilter/><sear:searchMode/>" + tail},
        {"a null table writes no item", Write<SimpleTextSearch>([](SimpleTextSearch& r) {
             // AddRestrictToTables keeps a null entry, so the list is not empty and
             // restrictToTables is written, but with no table items inside.
             r.AddRestrictToTables(SmartPtr<PartialTableReference>());
         }),
         "<e><sear:dbKey/><sear:searchValue/><sear:searchFilter>NoFilter</sear:searchFilter>"
         "<sear:populateGUIDs>false</sear:populateGUIDs><sear:restrictToTables/></e>"},
    });
}

TEST(ServicesCriteriaSearch, Writer)
{
    RunWriterTable({
        {"default: no criteria", Write<CriteriaSearch>([](CriteriaSearch&) {}),
         "<e><sear:dbKey/><sear:searchFilter>NoFilter</sear:searchFilter><sear:populateGUIDs>false"
         "</sear:populateGUIDs></e>"},
        {"criteria between key and filter, in order; a null criterion ignored",
         Write<CriteriaSearch>([](CriteriaSearch& r) {
             r.SetRecordFilter(Profile("P"));
             r.AddSearchCriterion(Exists(12));
             // AddSearchCriterion drops null pointers, as the defaults check below confirms with
             // an empty list, so only the two Exists criteria are written.
             r.AddSearchCriterion(SmartPtr<RecordSearchCriterion>());
             r.AddSearchCriterion(Exists(11));
             r.SetPopulateGUIDs(true);
             r.SetSearchMode(SearchModes::Normal);
             r.SetSearchFilter(TableFilters::MobileUseTypesTablesOnly);
             r.SetDBKey("Sample_Alloys");
         }),
         "<e><sear:dbKey>Sample_Alloys</sear:dbKey>" + ExistsXml(12) + ExistsXml(11) +
             "<sear:searchFilter>MobileUseTypesTablesOnly</sear:searchFilter><sear:searchMode>Normal"
             "</sear:searchMode><sear:populateGUIDs>true</sear:populateGUIDs><sear:recordFilter><hbt:Profile>"
             "<hbt:Key>P</hbt:Key></hbt:Profile></sear:recordFilter></e>"},
        {"an empty criterion gives an empty element", Write<CriteriaSearch>([](CriteriaSearch& r) {
             r.AddSearchCriterion(SmartPtr<RecordSearchCriterion>(new RecordSearchCriterion()));
             // Pushing through AccessSearchCriterion bypasses the null check in
             // AddSearchCriterion; the writer then skips the entry.
             r.AccessSearchCriterion().push_back(SmartPtr<RecordSearchCriterion>());  // writes nothing
         }),
         "<e><sear:dbKey/><sear:recordSearchCriterion/><sear:searchFilter>NoFilter</sear:searchFilter>"
         "<sear:populateGUIDs>false</sear:populateGUIDs></e>"},
    });

    CriteriaSearch request;
    request.AddSearchCriterion(SmartPtr<RecordSearchCriterion>());
    // A null criterion is not stored. Defaults are NotGiven, NoFilter and no record filter.
    EXPECT_TRUE(request.AccessSearchCriterion().empty());
    EXPECT_EQ(request.GetSearchMode(), SearchModes::NotGiven);
    EXPECT_EQ(request.GetSearchFilter(), TableFilters::NoFilter);
    EXPECT_FALSE(request.GetRecordFilter());
}

TEST(ServicesRecordNameSearch, Writer)
{
    // The options are attributes written as 0 or 1, and full-name search defaults to 1. The table
    // comes before recordName, and within the table, tableName comes before dbKey.
    RunWriterTable({
        {"default: options 0, 1, 0, 0", Write<RecordNameSearchRequest>([](RecordNameSearchRequest&) {}),
         "<e><sear:recordName/><sear:options sear:populateGUIDs=\"0\" sear:searchFullNames=\"1\" "
         "sear:searchShortNames=\"0\" sear:caseSensitive=\"0\"/></e>"},
        {"everything, every flag turned", Write<RecordNameSearchRequest>([](RecordNameSearchRequest& r) {
             r.SetCaseSensitiveNames(true);
             r.SetSearchShortNames(true);
             r.SetSearchFullNames(false);
             r.SetPopulateGUIDs(true);
             r.SetFilter(Profile("P"));
             r.SetRecordName("HX-30");
             r.SetTable(Make<TableReference>([](TableReference& t) {
                 t.SetDBKey("Sample_Alloys");
                 t.SetTableName("Wrought steels");
             }));
         }),
         "<e><sear:table><hbt:tableName>Wrought steels</hbt:tableName><hbt:dbKey>Sample_Alloys</hbt:dbKey>"
         "</sear:table><sear:recordName>HX-30</sear:recordName><sear:recordFilter><hbt:Profile><hbt:Key>P</hbt:Key>"
         "</hbt:Profile></sear:recordFilter><sear:options sear:populateGUIDs=\"1\" sear:searchFullNames=\"0\" "
         "sear:searchShortNames=\"1\" sear:caseSensitive=\"1\"/></e>"},
    });

    // Not under a document: none of the three writes anything.
    XmlDocument<char> document;
    XmlNode<char>* loose = XMLUtilites::CreateNode("e", std::string(), &document);
    Write<RecordNameSearchRequest>([](RecordNameSearchRequest&) {})(loose);
    Write<SimpleTextSearch>([](SimpleTextSearch&) {})(loose);
    // Even a request with a criterion writes nothing into the loose element.
    Write<CriteriaSearch>([](CriteriaSearch& r) { r.AddSearchCriterion(Exists(1)); })(loose);
    EXPECT_EQ(PrintCompact(loose), "<e/>");
}

TEST(ServicesSearchRequests, AssignmentCopiesEveryMember)
{
    SimpleTextSearch text;
    text.SetDBKey("K");
    text.SetSearchValue("v");
    text.SetSearchFilter(TableFilters::PartsTablesOnly);
    text.SetSearchMode(SearchModes::ReadOnly);
    text.SetPopulateGUIDs(true);
    text.SetRecordFilter(Profile("P"));
    text.AddRestrictToTables(PartialTableReference::CreateOneFromTableID(3));
    SimpleTextSearch textCopy;
    // Each copy must write the same XML, while tables, filters and criteria stay shared pointers.
    textCopy = text;
    EXPECT_EQ(WrittenXml(textCopy), WrittenXml(text));
    EXPECT_TRUE(textCopy.AccessRestrictToTables()[0] == text.AccessRestrictToTables()[0]);

    CriteriaSearch criteria;
    criteria.SetDBKey("K");
    criteria.SetSearchFilter(TableFilters::PartsTablesOnly);
    criteria.SetSearchMode(SearchModes::ReadOnly);
    criteria.SetPopulateGUIDs(true);
    criteria.SetRecordFilter(Profile("P"));
    criteria.AddSearchCriterion(Exists(4));
    CriteriaSearch criteriaCopy;
    criteriaCopy = criteria;
    EXPECT_EQ(WrittenXml(criteriaCopy), WrittenXml(criteria));
    EXPECT_TRUE(criteriaCopy.GetRecordFilter() == criteria.GetRecordFilter());

    RecordNameSearchRequest names;
    names.SetTable(Make<TableReference>([](TableReference& t) { t.SetTableID(5); }));
    names.SetRecordName("n");
    names.SetFilter(Profile("P"));
    names.SetPopulateGUIDs(true);
    names.SetSearchFullNames(false);
    names.SetSearchShortNames(true);
    names.SetCaseSensitiveNames(true);
    RecordNameSearchRequest namesCopy;
    namesCopy = names;
    EXPECT_EQ(WrittenXml(namesCopy), WrittenXml(names));
    EXPECT_TRUE(namesCopy.GetTable() == names.GetTable());
    EXPECT_TRUE(namesCopy.GetFilter() == names.GetFilter());
    // The flags are read back in the order populate, full, short, case, so "1011" matches the
    // values set above.
    EXPECT_EQ(std::string() + (namesCopy.GetPopulateGUIDs() ? "1" : "0") + (namesCopy.GetSearchFullNames() ? "1" : "0") +
                  (namesCopy.GetSearchShortNames() ? "1" : "0") + (namesCopy.GetCaseSensitiveNames() ? "1" : "0"),
              "1011");
}

// Each result as "short|full|db#identity/guid|ranking|color|type;".
std::string Results(const XmlNode<char>* node)
{
    // A result read without a recordReference element still has a reference, printed "#0/", so
    // record is used without a null check.
    SmartPtr<SimpleTextSearchResponse> response = SimpleTextSearchResponse::CreateOne(node);
    std::string fields;
    for (const auto& result : response->AccessSearchResults()) {
        SmartPtr<RecordReference> record = result->GetRecordReference();
        fields += result->GetShortName() + "|" + result->GetLongName() + "|" + record->GetDBKey() + "#" +
                  std::to_string(record->GetIdentity()) + "/" + record->GetRecordGUID() + "|" + result->GetRanking() +
                  "|" + result->GetColor() + "|" + result->GetRecordType() + ";";
    }
    return fields;
}

TEST(ServicesSearchResponse, Reader)
{
    // color and type come from attributes and ranking stays text ("0.50"). Prefixed elements and
    // attributes are matched by local name, so x:color gives "c". Other children, and the
    // capitalised ResultRecords, are ignored, and results keep document order.
    RunReaderTable({
        {"<r><resultRecords color=\"green\" type=\"Record\"><shortName>HX-10</shortName><fullName>Alloy HX-10 bar"
         "</fullName><recordReference><dbKey>Sample_Alloys</dbKey><identity><recordHistoryIdentity>101"
         "</recordHistoryIdentity></identity><recordGUID>g1</recordGUID></recordReference><ranking>0.50</ranking>"
         "</resultRecords></r>",
         Results, "HX-10|Alloy HX-10 bar|Sample_Alloys#101/g1|0.50|green|Record;"},
        // Three results in document order; other children ignored; prefixes too.
        {"<r><resultRecords><shortName>a</shortName></resultRecords><other/><x:resultRecords x:color=\"c\">"
         "<x:shortName>b</x:shortName></x:resultRecords><resultRecords type=\"Folder\"><ranking/>"
         "</resultRecords><ResultRecords/></r>",
         Results, "a||#0/|||;b||#0/||c|;||#0/|||Folder;"},
        {"<r/>", Results, ""},
    });
    // Both factories return null for a null element, unlike some item factories in the parameters
    // test.
    EXPECT_FALSE(SimpleTextSearchResponse::CreateOne(nullptr));
    EXPECT_FALSE(SearchResult::CreateOne(nullptr));
}

TEST(ServicesSearchResponse, AssignmentAndAdd)
{
    ParsedXml xml("<r><resultRecords color=\"grey\" type=\"Generic\"><shortName>N-60</shortName><fullName>"
                  "Nodular iron N-60</fullName><recordReference><dbKey>Sample_Alloys</dbKey></recordReference>"
                  "<ranking>1.00</ranking></resultRecords></r>");
    SmartPtr<SimpleTextSearchResponse> read = SimpleTextSearchResponse::CreateOne(xml.Root());
    ASSERT_EQ(read->AccessSearchResults().size(), 1u);

    SearchResult copy;
    copy = *read->AccessSearchResults()[0];
    EXPECT_EQ(copy.GetShortName(), "N-60");
    EXPECT_EQ(copy.GetLongName(), "Nodular iron N-60");
    EXPECT_TRUE(copy.GetRecordReference() == read->AccessSearchResults()[0]->GetRecordReference());
    EXPECT_EQ(copy.GetRanking() + copy.GetColor() + copy.GetRecordType(), "1.00greyGeneric");

    SmartPtr<ServiceLayerResponse> outcome(new ServiceLayerResponse("ok", 200));
    read->SetServiceLayerResponse(outcome);
    SimpleTextSearchResponse target;
    SmartPtr<SearchResult> extra(new SearchResult());
    target.AddSearchResult(extra);
    target.AddSearchResult(extra);
    // AddSearchResult keeps duplicates: the same pointer added twice gives two entries.
    EXPECT_EQ(target.AccessSearchResults().size(), 2u);
    target = *read;
    // Assignment replaces the target's two results with the source's one rather than appending,
    // and it carries over the source's outcome pointer.
    ASSERT_EQ(target.AccessSearchResults().size(), 1u);
    EXPECT_TRUE(target.AccessSearchResults()[0] == read->AccessSearchResults()[0]);
    EXPECT_TRUE(target.GetServiceLayerResponse() == outcome);

    SearchResult fresh;
    // A default result already holds a record reference object, while its text fields are all
    // empty.
    EXPECT_TRUE(fresh.GetRecordReference());
    EXPECT_EQ(fresh.GetRanking() + fresh.GetColor() + fresh.GetRecordType() + fresh.GetShortName(), "");
}

}  // namespace
