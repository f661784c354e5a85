// The subset, unit-system and integration-profile wrappers seen from a C++
// host of both libraries: answers that only the service layer can build
// (parsed here) walked through the exports down to their last level, the
// outcome record of each answer, and what the subset and profile requests
// hold after the exports filled them.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "BrowseAttributeDetails.h"
#include "BrowseGetDatabases.h"
#include "BrowseIntegrationProfiles.h"
#include "BrowseSubsetsLayouts.h"
#include "BrowseUnits.h"
#include "CAPITestAnswer.h"
#include "CAPITestXml.h"
#include "KXEntityReference.h"
#include "KXTableReference.h"
#include "ServiceLayerResponse.h"
#include "hvxtkKXServiceLayerCAPI.h"

namespace {

class CAPIBrowseListings : public ::testing::Test {
protected:
    // Runs once before the first test of this suite, so every export called below runs after
    // KXServiceLayerCAPI_StaticInit.
    static void SetUpTestSuite() { KXServiceLayerCAPI_StaticInit(); }
};

// Two subsetDetail elements: the first has a name, a subset with dbKey, identity 4 and a subset
// name, and a table; the second has only a name, so the answer counts two details and the second
// lacks a subset.
const char kSubsets[] =
    "<r><subsetDetails>"
    "<subsetDetail><name>Cast grades</name><subset><dbKey>Sample_Alloys</dbKey><subsetIdentity>4</subsetIdentity>"
    "<name><subsetName>Cast</subsetName></name></subset><table><tableName>Wrought steels</tableName></table>"
    "</subsetDetail>"
    "<subsetDetail><name>Everything</name></subsetDetail>"
    "</subsetDetails></r>";

TEST_F(CAPIBrowseListings, SubsetDetailsAreReadAsCopiesThatOutliveTheAnswer)
{
    GetSubsetsResponse* response = Received(kSubsets, GetSubsetsResponse_Create);
    ASSERT_NE(response, nullptr);
    // The count of 2 matches the two subsetDetail elements; ASSERT stops the test here so the
    // index cases below never run against a wrong list.
    ASSERT_EQ(GetSubsetsResponse_GetNumberOfSubsetDetails(response), 2);

    struct Case {
        int index;
        const char* name;  // what the caller's detail holds afterwards
        const char* subsetName;
        // Expected identity read back through the caller's subset handle; 0 for the detail whose
        // subset element is absent.
        int subsetIdentity;
    };
    // Each case starts from the detail the case before left; the second
    // element's subset reference was read from no "subset" child (empty).
    const Case cases[] = {{0, "Cast grades", "Cast", 4},
                          {2, "Cast grades", "Cast", 4},
                          {-1, "Cast grades", "Cast", 4},
                          {1, "Everything", "", 0}};
    // One detail handle and one subset handle are reused for every case. That reuse is what makes
    // a bad index visible: indexes 2 and -1 follow index 0, and they expect exactly the index-0
    // values "Cast grades", "Cast" and 4, so the caller's detail is left as the previous read
    // filled it.
    SubsetDetail* detail = SubsetDetail_Create();
    SubsetReference* subset = SubsetReference_Create();
    for (const Case& c : cases) {
        // No result is returned; the outcome shows only in what the caller's detail holds
        // afterwards.
        GetSubsetsResponse_GetSubsetDetail(response, detail, c.index);
        EXPECT_EQ(Take(SubsetDetail_GetName(detail)), c.name) << c.index;
        // For index 1 the expected "" and 0 show that the subset copied out no longer carries
        // "Cast" and 4 from the earlier cases.
        SubsetDetail_GetSubset(detail, subset);
        EXPECT_EQ(Take(SubsetReference_GetName(subset)), c.subsetName) << c.index;
        EXPECT_EQ(SubsetReference_GetSubsetIdentity(subset), c.subsetIdentity) << c.index;
    }

    // The copy is the caller's: renaming it leaves the answer alone, and it
    // lives on (with the subset it shares) once the answer is freed.
    GetSubsetsResponse_GetSubsetDetail(response, detail, 0);
    // Only the caller's copy is renamed; the next line reads the answer's own first detail through
    // the C++ accessor to show the two are separate objects.
    SubsetDetail_SetName(detail, "renamed");
    EXPECT_EQ(response->AccessSubsetDetails()[0]->GetName(), "Cast grades");
    // Destroy takes the pointer's address so it can null the caller's variable, which the next
    // line checks.
    GetSubsetsResponse_Destroy(&response);
    EXPECT_EQ(response, nullptr);
    // A subset detail handle is a named subset handle too.
    EXPECT_EQ(Take(NamedSubset_GetName(detail)), "renamed");
    // The dbKey comes from the first element's subset, read after the answer was freed, so the
    // copied detail still holds a usable subset.
    NamedSubset_GetSubset(detail, subset);
    EXPECT_EQ(Take(SubsetReference_GetDBKey(subset)), "Sample_Alloys");

    // Every handle created in this test is the test's to free; each Destroy also nulls its
    // variable.
    SubsetReference_Destroy(&subset);
    SubsetDetail_Destroy(&detail);
}

// Checks that the request stores copies of what it is given, ignores null arguments, and that
// clearing subset references leaves its table.
TEST_F(CAPIBrowseListings, SubsetsRequestHoldsCopiesAndClearingKeepsTheTable)
{
    GetSubsets* request = GetSubsetsRequest_Create();
    ASSERT_NE(request, nullptr);
    // A fresh request starts with no table and no subset references.
    EXPECT_FALSE(request->GetTable());
    EXPECT_TRUE(request->AccessSubsetReferneces().empty());

    TableReference* table = TableReference_Create();
    TableReference_SetDBKey(table, "Sample_Alloys");
    TableReference_SetName(table, "Wrought steels");
    GetSubsetsRequest_SetTable(request, table);
    GetSubsetsRequest_SetTable(request, nullptr);  // keeps the table
    ASSERT_TRUE(request->GetTable());
    // The stored table is a different object from the caller's, which is why the caller's table
    // can be destroyed on the next line while the request keeps its own.
    EXPECT_NE(request->GetTable().Get(), table);
    TableReference_Destroy(&table);

    // Each subset is destroyed right after being added; the pointer check inside the loop shows
    // the request kept a copy rather than the caller's handle.
    for (const char* name : {"Cast", "Forged"}) {
        SubsetReference* subset = SubsetReference_Create();
        SubsetReference_SetName(subset, name);
        GetSubsetsRequest_AddSubsetReference(request, subset);
        EXPECT_NE(request->AccessSubsetReferneces().back().Get(), subset);
        SubsetReference_Destroy(&subset);
    }
    // A null subset adds nothing: the count stays at the two names added in the loop.
    GetSubsetsRequest_AddSubsetReference(request, nullptr);
    ASSERT_EQ(request->AccessSubsetReferneces().size(), 2u);
    // The written text must contain the table name and both subset names under the hbt prefix, so
    // the copies hold what was set.
    const std::string written = Written(*request);
    EXPECT_NE(written.find("Wrought steels"), std::string::npos) << written;
    EXPECT_NE(written.find("<hbt:subsetName>Cast</hbt:subsetName>"), std::string::npos) << written;
    EXPECT_NE(written.find("<hbt:subsetName>Forged</hbt:subsetName>"), std::string::npos) << written;

    // Clearing removes only subset references; the checks after it show the table keeps both its
    // name and its dbKey.
    GetSubsetsRequest_ClearSubsetReferences(request);
    EXPECT_TRUE(request->AccessSubsetReferneces().empty());
    ASSERT_TRUE(request->GetTable());
    EXPECT_EQ(request->GetTable()->GetTableName(), "Wrought steels");
    EXPECT_EQ(request->GetTable()->GetDBKey(), "Sample_Alloys");
    GetSubsetsRequest_Destroy(&request);
    EXPECT_EQ(request, nullptr);
}

// Three unitSystem elements, the third empty, plus a currencies block that this test does not
// check.
const char kUnitSystems[] =
    "<r><dbKey>Sample_Alloys</dbKey><unitSystems><unitSystem>SI</unitSystem><unitSystem>Imperial</unitSystem>"
    "<unitSystem></unitSystem></unitSystems><currencies><currency><code>EUR</code></currency></currencies></r>";

TEST_F(CAPIBrowseListings, UnitSystemsGiveAnEmptyStringForABadIndex)
{
    GetUnitSystemsResponse* response = Received(kUnitSystems, GetUnitSystemsResponse_Create);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(Take(GetUnitSystemsResponse_GetDBKey(response)), "Sample_Alloys");
    // The empty third element still counts, so empty entries are kept in the list.
    ASSERT_EQ(GetUnitSystemsResponse_GetNumberOfUnitSystems(response), 3);

    struct Case {
        int index;
        const char* text;
    };
    // Index 2 is a real empty entry, while 3, -1 and INT32_MIN are outside the three entries; all
    // four give an empty string, so the text alone cannot tell a blank entry from a bad index.
    const Case cases[] = {{0, "SI"}, {1, "Imperial"}, {2, ""}, {3, ""}, {-1, ""}, {INT32_MIN, ""}};
    for (const Case& c : cases) {
        char* text = GetUnitSystemsResponse_GetUnitSystem(response, c.index);
        // Every index yields a non-null string that the caller frees with Char_Destroy.
        ASSERT_NE(text, nullptr) << c.index;
        EXPECT_STREQ(text, c.text) << c.index;
        Char_Destroy(&text);
    }
    // A null response is the one case here that yields null instead of an empty string.
    EXPECT_EQ(GetUnitSystemsResponse_GetUnitSystem(nullptr, 0), nullptr);
    GetUnitSystemsResponse_Destroy(&response);
}

// The first profile has a key, name, group, Markdown description and one database with four text
// fields and two tables: a full one and an empty Table element. The second profile has only a
// name.
const char kProfiles[] =
    "<r><IntegrationProfileDetails>"
    "<IntegrationProfile><Profile><Key>profile-7</Key></Profile><Name>Casting</Name><GroupName>Foundry</GroupName>"
    "<Description type=\"Markdown\">**Alloys** for casting</Description>"
    "<Databases><Database><dbKey>Sample_Alloys</dbKey><volumeName>Alloys volume</volumeName>"
    "<company>Example Foundry Ltd</company><author>R. Sample</author><Tables>"
    "<Table><table><dbKey>Sample_Alloys</dbKey><tableIdentity>3</tableIdentity><tableName>Cast irons</tableName>"
    "</table><attributeReferences><attribute><attributeIdentity>11</attributeIdentity></attribute>"
    "<attribute><attributeIdentity>12</attributeIdentity></attribute></attributeReferences>"
    "<standardAttributeReferences><attribute><name isStandard=\"true\"><attributeName>Density</attributeName>"
    "</name></attribute></standardAttributeReferences><tableFilters><tableFilter>MaterialsTablesOnly</tableFilter>"
    "<tableFilter>CoatingsTablesOnly</tableFilter></tableFilters>"
    "<DefaultSubset>Cast</DefaultSubset><DefaultLayout>Summary</DefaultLayout></Table>"
    "<Table/></Tables></Database></Databases></IntegrationProfile>"
    "<IntegrationProfile><Name>Bare</Name></IntegrationProfile>"
    "</IntegrationProfileDetails></r>";

TEST_F(CAPIBrowseListings, IntegrationProfilesAreWalkedDownToTheirTables)
{
    GetIntegrationProfilesResponse* response = Received(kProfiles, GetIntegrationProfilesResponse_Create);
    ASSERT_NE(response, nullptr);
    ASSERT_EQ(GetIntegrationProfilesResponse_GetNumberOfProfileDetails(response), 2);

    IntegrationProfileDetail* profile = IntegrationProfileDetail_Create();
    // The profile is copied out before the answer is destroyed, so every read below works on the
    // caller's copy alone.
    GetIntegrationProfilesResponse_GetProfileDetail(response, profile, 0);
    // The walk goes on from the caller's copy after the answer is gone.
    GetIntegrationProfilesResponse_Destroy(&response);

    EXPECT_EQ(Take(IntegrationProfileDetail_GetName(profile)), "Casting");
    EXPECT_EQ(Take(IntegrationProfileDetail_GetGroupName(profile)), "Foundry");
    IntegrationProfileReference* key = IntegrationProfileReference_Create();
    IntegrationProfileDetail_GetProfile(profile, key);
    EXPECT_EQ(Take(IntegrationProfileReference_GetKey(key)), "profile-7");
    RichText* description = RichText_Create();
    // A fresh RichText reports type 0; after the Markdown-typed description is read into it, it
    // reports 1.
    EXPECT_EQ(RichText_GetType(description), 0);
    IntegrationProfileDetail_GetDescription(profile, description);
    EXPECT_EQ(Take(RichText_GetValue(description)), "**Alloys** for casting");
    EXPECT_EQ(RichText_GetType(description), 1);
    ASSERT_EQ(IntegrationProfileDetail_GetNumberOfIntegrationDatabases(profile), 1);

    IntegrationDatabase* database = IntegrationDatabase_Create();
    IntegrationProfileDetail_GetIntegrationDatabase(profile, database, 0);
    // Each row pairs an IntegrationDatabase getter with a DatabaseDetail getter; the loop passes
    // the same database pointer to both, which compiles only because IntegrationDatabase* converts
    // to DatabaseDetail*.
    struct Text {
        char* (*integration)(IntegrationDatabase*);
        char* (*detail)(DatabaseDetail*);
        const char* expected;
    };
    const Text texts[] = {{IntegrationDatabase_GetDBKey, DatabaseDetail_GetDBKey, "Sample_Alloys"},
                          {IntegrationDatabase_GetVolumeName, DatabaseDetail_GetVolumeName, "Alloys volume"},
                          {IntegrationDatabase_GetCompany, DatabaseDetail_GetCompany, "Example Foundry Ltd"},
                          {IntegrationDatabase_GetAuthor, DatabaseDetail_GetAuthor, "R. Sample"}};
    for (const Text& t : texts) {
        EXPECT_EQ(Take(t.integration(database)), t.expected);
        // The database detail getters read the same members of the same object.
        EXPECT_EQ(Take(t.detail(database)), t.expected);
    }
    // Two tables, counting the empty Table element.
    ASSERT_EQ(IntegrationDatabase_GetNumberOfIntegrationTables(database), 2);

    IntegrationTable* table = IntegrationTable_Create();
    IntegrationDatabase_GetIntegrationTable(database, table, 0);
    EXPECT_EQ(Take(IntegrationTable_GetDefaultSubset(table)), "Cast");
    EXPECT_EQ(Take(IntegrationTable_GetDefaultLayout(table)), "Summary");
    TableReference* tableReference = TableReference_Create();
    IntegrationTable_GetTableReference(table, tableReference);
    EXPECT_EQ(Take(TableReference_GetName(tableReference)), "Cast irons");
    // The ID read back is the tableIdentity 3 from the table's reference element.
    EXPECT_EQ(TableReference_GetID(tableReference), 3);

    ASSERT_EQ(IntegrationTable_GetNumberOfAttributeReferences(table), 2);
    AttributeReference* attribute = AttributeReference_Create();
    // Index 1 picks the second attribute element, identity 12.
    IntegrationTable_GetAttributeReference(table, attribute, 1);
    EXPECT_EQ(AttributeReference_GetAttributeID(attribute), 12);
    ASSERT_EQ(IntegrationTable_GetNumberOfStandardAttributeReferences(table), 1);
    // The same attribute handle is reused: the standard reference overwrites it with the name
    // Density and the isStandard flag from the name element.
    IntegrationTable_GetStandardAttributeReference(table, attribute, 0);
    EXPECT_EQ(Take(AttributeReference_GetName(attribute)), "Density");
    EXPECT_TRUE(AttributeReference_GetIsStandardName(attribute));

    ASSERT_EQ(IntegrationTable_GetNumberOfTableFilters(table), 2);
    struct Filter {
        int index;
        int value;
    };
    // Indexes 0 and 1 give the filter values in document order; indexes 2, -1 and INT32_MAX fall
    // outside the two filters and all give 0.
    const Filter filters[] = {{0, TableFilters::MaterialsTablesOnly},
                              {1, TableFilters::CoatingsTablesOnly},
                              {2, 0},
                              {-1, 0},
                              {INT32_MAX, 0}};
    for (const Filter& f : filters)
        EXPECT_EQ(IntegrationTable_GetTableFilter(table, f.index), f.value) << f.index;

    // The second table is empty: reading it replaces what the caller's table held.
    IntegrationDatabase_GetIntegrationTable(database, table, 1);
    // "Cast" from the first table is gone and both counts drop to 0, so the read reset every
    // member instead of merging into the old values.
    EXPECT_EQ(Take(IntegrationTable_GetDefaultSubset(table)), "");
    EXPECT_EQ(IntegrationTable_GetNumberOfAttributeReferences(table), 0);
    EXPECT_EQ(IntegrationTable_GetNumberOfTableFilters(table), 0);

    AttributeReference_Destroy(&attribute);
    TableReference_Destroy(&tableReference);
    IntegrationTable_Destroy(&table);
    IntegrationDatabase_Destroy(&database);
    RichText_Destroy(&description);
    IntegrationProfileReference_Destroy(&key);
    IntegrationProfileDetail_Destroy(&profile);
}

// Unlike the subset read above, a source member that is absent here leaves the caller's object
// unchanged.
TEST_F(CAPIBrowseListings, AProfileWithoutMembersLeavesTheCallersObjectsAsTheyWere)
{
    GetIntegrationProfilesResponse* response = Received(kProfiles, GetIntegrationProfilesResponse_Create);
    ASSERT_NE(response, nullptr);
    IntegrationProfileDetail* full = IntegrationProfileDetail_Create();
    IntegrationProfileDetail* bare = IntegrationProfileDetail_Create();
    // Both profiles are copied out before the answer is freed; the bare one has no key, no
    // description and no databases.
    GetIntegrationProfilesResponse_GetProfileDetail(response, full, 0);
    GetIntegrationProfilesResponse_GetProfileDetail(response, bare, 1);
    GetIntegrationProfilesResponse_Destroy(&response);

    // Filled from the full profile first, then offered the bare one's absent members.
    RichText* description = RichText_Create();
    IntegrationProfileReference* key = IntegrationProfileReference_Create();
    IntegrationProfileDetail_GetDescription(full, description);
    IntegrationProfileDetail_GetProfile(full, key);
    IntegrationProfileDetail_GetDescription(bare, description);
    IntegrationProfileDetail_GetProfile(bare, key);
    // Value, type and key are still those of the full profile after the bare profile's reads.
    EXPECT_EQ(Take(RichText_GetValue(description)), "**Alloys** for casting");
    EXPECT_EQ(RichText_GetType(description), 1);
    EXPECT_EQ(Take(IntegrationProfileReference_GetKey(key)), "profile-7");

    EXPECT_EQ(Take(IntegrationProfileDetail_GetName(bare)), "Bare");
    // The bare profile has no databases, so the index-0 read from it below is out of range.
    EXPECT_EQ(IntegrationProfileDetail_GetNumberOfIntegrationDatabases(bare), 0);
    IntegrationDatabase* database = IntegrationDatabase_Create();
    IntegrationProfileDetail_GetIntegrationDatabase(full, database, 0);
    IntegrationProfileDetail_GetIntegrationDatabase(bare, database, 0);
    // The dbKey is still the full profile's, so the out-of-range read left the caller's database
    // untouched.
    EXPECT_EQ(Take(IntegrationDatabase_GetDBKey(database)), "Sample_Alloys");

    IntegrationDatabase_Destroy(&database);
    IntegrationProfileReference_Destroy(&key);
    RichText_Destroy(&description);
    IntegrationProfileDetail_Destroy(&bare);
    IntegrationProfileDetail_Destroy(&full);
}

// The outcome getter of each answer: a copy once a call stored an outcome,
// and the caller's object untouched before.
template <class R>
void CheckOutcomeGetter(R* (*create)(), void (*destroy)(R**), void (*get)(R*, ServiceLayerResponse*))
{
    // This answer never has an outcome stored, unlike the next one.
    R* fresh = create();
    R* answered = create();
    // The outcome is stored through the C++ setter with message "<answer/>" and code 200, the
    // values the getter checks below expect.
    answered->SetServiceLayerResponse(SmartPtr<ServiceLayerResponse>(new ServiceLayerResponse("<answer/>", 200)));

    ServiceLayerResponse* out = ServiceLayerResponse_Create();
    get(answered, out);
    EXPECT_EQ(ServiceLayerResponse_GetResponseCode(out), 200);
    EXPECT_EQ(Take(ServiceLayerResponse_GetResponseMessage(out)), "<answer/>");
    // The caller's outcome is a separate object from the one the answer stores.
    EXPECT_NE(answered->GetServiceLayerResponse().Get(), out);
    get(fresh, out);
    // The fresh answer has nothing stored, so the caller's outcome keeps the code and message
    // copied in from the answered one.
    EXPECT_EQ(ServiceLayerResponse_GetResponseCode(out), 200);
    EXPECT_EQ(Take(ServiceLayerResponse_GetResponseMessage(out)), "<answer/>");

    // The copy outlives the answer it came from.
    destroy(&answered);
    EXPECT_EQ(ServiceLayerResponse_GetResponseCode(out), 200);
    // The outcome handle is freed before the last answer, and neither depends on the other.
    ServiceLayerResponse_Destroy(&out);
    destroy(&fresh);
}

// The same outcome check runs for four answer types; SCOPED_TRACE labels any failure with the type
// being checked.
TEST_F(CAPIBrowseListings, OutcomeGettersCopyTheStoredOutcomeOnly)
{
    {
        SCOPED_TRACE("GetSubsetsResponse");
        CheckOutcomeGetter(GetSubsetsResponse_Create, GetSubsetsResponse_Destroy,
                           GetSubsetsResponse_GetServiceLayerResponse);
    }
    {
        SCOPED_TRACE("GetUnitSystemsResponse");
        CheckOutcomeGetter(GetUnitSystemsResponse_Create, GetUnitSystemsResponse_Destroy,
                           GetUnitSystemsResponse_GetServiceLayerResponse);
    }
    {
        SCOPED_TRACE("GetIntegrationProfilesResponse");
        CheckOutcomeGetter(GetIntegrationProfilesResponse_Create, GetIntegrationProfilesResponse_Destroy,
                           GetIntegrationProfilesResponse_GetServiceLayerResponse);
    }
    {
        SCOPED_TRACE("GetDatabasesResponse");
        CheckOutcomeGetter(GetDatabasesResponse_Create, GetDatabasesResponse_Destroy,
                           GetDatabasesResponse_GetServiceLayerResponse);
    }
}

TEST_F(CAPIBrowseListings, ProfileRequestSendsOnlyDepthsOfItsTable)
{
    GetIntegrationProfiles* request = GetIntegrationProfiles_Create();
    // The database is added once, before the loop, and appears in every expected text, so setting
    // the depth never disturbs the databases.
    GetIntegrationProfiles_AddDatabase(request, "Sample_Alloys");
    struct Step {
        int depth;             // given to the setter
        const char* written;   // the depth element afterwards
    };
    // Depths 2 and 3 both write Tables, -1 after 3 still writes Tables, 1 writes Databases and 0
    // writes Profiles.
    const Step steps[] = {{2, "Tables"}, {3, "Tables"}, {-1, "Tables"}, {1, "Databases"}, {0, "Profiles"}};
    for (const Step& s : steps) {
        GetIntegrationProfiles_SetDepth(request, s.depth);
        // The whole written text is compared, so besides the depth and the databases nothing else
        // may be written.
        EXPECT_EQ(Written(*request), std::string("<e><brow:Depth>") + s.written +
                                         "</brow:Depth><brow:Databases><brow:dbKey>Sample_Alloys</brow:dbKey>"
                                         "</brow:Databases></e>")
            << s.depth;
    }
    GetIntegrationProfiles_Destroy(&request);
}

}  // namespace
