// Integration profiles: the GetIntegrationProfiles request with its depth
// texts, and the profile, database and table tree of the answer.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BrowseIntegrationProfiles.h"
#include "MessageTestSupport.h"

namespace {

// The key list defaults to empty, which leaves out the Databases element.
std::function<void(XmlNode<char>*)> Request(GetIntegrationProfiles::Depth::eDepth depth,
                                            std::vector<std::string> databases = {})
{
    // The lambda captures depth and keys by value, so the list outlives this call. Keys are added
    // in order, and an empty key is kept.
    return [=](XmlNode<char>* e) {
        GetIntegrationProfiles request;
        request.SetDepth(depth);
        for (const std::string& key : databases)
            request.AddDatabase(key);
        request.CreateXMLNode(e);
    };
}

// The depth is always written, and Databases only when keys were added. A depth with no text,
// whether above or below the known values, is written as an empty element.
TEST(BrowseIntegrationProfiles, Writer)
{
    // This fills the depth text table that the writer turns the enum into text through.
    GetIntegrationProfiles::StaticInit();
    RunWriterTable({
        {"default: only the depth", [](XmlNode<char>* e) { GetIntegrationProfiles().CreateXMLNode(e); },
         "<e><brow:Depth>Profiles</brow:Depth></e>"},
        {"tables with two keys in the order added",
         Request(GetIntegrationProfiles::Depth::Tables, {"Sample_Coatings", "Sample_Alloys"}),
         "<e><brow:Depth>Tables</brow:Depth><brow:Databases><brow:dbKey>Sample_Coatings</brow:dbKey><brow:dbKey>"
         "Sample_Alloys</brow:dbKey></brow:Databases></e>"},
        {"databases, an empty key kept", Request(GetIntegrationProfiles::Depth::Databases, {""}),
         "<e><brow:Depth>Databases</brow:Depth><brow:Databases><brow:dbKey/></brow:Databases></e>"},
        {"a depth outside the three is written empty",
         Request(static_cast<GetIntegrationProfiles::Depth::eDepth>(3)), "<e><brow:Depth/></e>"},
        {"so is a negative one", Request(static_cast<GetIntegrationProfiles::Depth::eDepth>(-1)),
         "<e><brow:Depth/></e>"},
    });

    // The loose element has no parent, so even a full request writes nothing into it.
    XmlDocument<char> document;
    XmlNode<char>* loose = XMLUtilites::CreateNode("e", std::string(), &document);
    Request(GetIntegrationProfiles::Depth::Tables, {"K"})(loose);
    EXPECT_EQ(PrintCompact(loose), "<e/>");

    GetIntegrationProfiles source;
    source.SetDepth(GetIntegrationProfiles::Depth::Databases);
    // AccessDatabases hands out the request's own list, so a push_back here reaches the written
    // output.
    source.AccessDatabases().push_back("Sample_Alloys");
    GetIntegrationProfiles copy;
    // Assignment carries both the depth and the keys, so the two requests write identical text.
    copy = source;
    EXPECT_EQ(copy.GetDepth(), GetIntegrationProfiles::Depth::Databases);
    EXPECT_EQ(WrittenXml(copy), WrittenXml(source));
}

TEST(BrowseIntegrationProfiles, DepthTexts)
{
    GetIntegrationProfiles::StaticInit();
    GetIntegrationProfiles::StaticInit();  // a second fill changes nothing
    // FromString matches case exactly, and any text it does not know, including an empty one,
    // falls back to Profiles.
    EXPECT_EQ(GetIntegrationProfiles::Depth::FromString("Databases"), GetIntegrationProfiles::Depth::Databases);
    EXPECT_EQ(GetIntegrationProfiles::Depth::FromString("Tables"), GetIntegrationProfiles::Depth::Tables);
    EXPECT_EQ(GetIntegrationProfiles::Depth::FromString("databases"), GetIntegrationProfiles::Depth::Profiles);
    EXPECT_EQ(GetIntegrationProfiles::Depth::FromString(""), GetIntegrationProfiles::Depth::Profiles);
    EXPECT_EQ(GetIntegrationProfiles::Depth::ToString(GetIntegrationProfiles::Depth::Profiles), "Profiles");
    // An unknown value gives empty text, which is why the writer emits an empty Depth for 3 or -1.
    EXPECT_EQ(GetIntegrationProfiles::Depth::ToString(static_cast<GetIntegrationProfiles::Depth::eDepth>(7)), "");
}

// The whole tree of an answer as one text: profile(key,name,group,description)
// {database(key,volume,company,author){table:filters:subset:layout}}.
std::string Tree(const XmlNode<char>* node)
{
    // Filter names in tables are mapped through this table. Without it, the filter digits in the
    // expected tree would not come out.
    TableFilters::StaticInit();
    SmartPtr<GetIntegrationProfilesResponse> response = GetIntegrationProfilesResponse::CreateOne(node);
    std::string out;
    for (const auto& profile : response->AccessProfileDetails()) {
        // A missing profile reference or description prints as "null". A description prints as its
        // text, then "/", then its type as a number.
        out += (profile->GetProfile() ? profile->GetProfile()->GetKey() : "null") + "," + profile->GetName() + "," +
               profile->GetGroupName() + "," +
               (profile->GetDescription()
                    ? profile->GetDescription()->GetValue() + "/" + std::to_string(profile->GetDescription()->GetType())
                    : "null") +
               "{";
        // Each database prints its key, volume, company and author, then its tables in braces.
        // Missing fields are empty, not "null".
        for (const auto& database : profile->AccessIntegrationDatabases()) {
            out += database->GetDBKey() + "," + database->GetVolumeName() + "," + database->GetCompany() + "," +
                   database->GetAuthor() + "{";
            // A table prints as name:filters:attribute count:default subset:default layout. A
            // missing reference prints as "-".
            for (const auto& table : database->AccessIntegrationTables()) {
                out += (table->GetTableReference() ? table->GetTableReference()->GetTableName() : "-") + ":";
                for (TableFilters::eTablesFilter filter : table->AccessTableFilters())
                    out += std::to_string(filter);
                out += ":" + std::to_string(table->AccessAttributeReferences().size()) + ":" +
                       table->GetDefaultSubset() + ":" + table->GetDefaultLayout() + ";";
            }
            out += "}";
        }
        out += "}";
    }
    return out;
}

// In the first row, the filter MaterialsTablesOnly prints as 1, and the two empty attribute
// entries count as 2. "Cast irons" has nothing else, so it gives "::0::". The second database has
// only a key, and the second profile has no Profile or Description, so both print as "null".
TEST(BrowseIntegrationProfiles, ThreeLevelTree)
{
    // The fourth row mixes cases. The lower-case name, databases, database, tables and
    // defaultSubset are all skipped. A wrongly cased DBKey leaves the key empty. A TableName not
    // wrapped in a table reference leaves "-". That leaves one empty database holding one empty
    // table.
    RunReaderTable({
        {"<r><IntegrationProfileDetails><IntegrationProfile><Profile><Key>MAT-ALL</Key></Profile><Name>All materials"
         "</Name><GroupName>Engineering</GroupName><Description type=\"Markdown\">**approved**</Description>"
         "<Databases><Database><dbKey>Sample_Alloys</dbKey><volumeName>Sample alloys</volumeName><company>Example"
         "</company><author>Team</author><Tables><Table><table><tableName>Wrought steels</tableName></table>"
         "<attributeReferences><attribute/><attribute/></attributeReferences><tableFilters><tableFilter>"
         "MaterialsTablesOnly</tableFilter></tableFilters><DefaultSubset>All wrought steels</DefaultSubset>"
         "<DefaultLayout>Default</DefaultLayout></Table><Table><table><tableName>Cast irons</tableName></table>"
         "</Table></Tables></Database><Database><dbKey>Sample_Coatings</dbKey></Database></Databases>"
         "</IntegrationProfile><IntegrationProfile><Name>Coatings only</Name></IntegrationProfile>"
         "</IntegrationProfileDetails></r>",
         Tree,
         "MAT-ALL,All materials,Engineering,**approved**/1{Sample_Alloys,Sample alloys,Example,Team{Wrought steels:"
         "1:2:All wrought steels:Default;Cast irons::0::;}Sample_Coatings,,,{}}null,Coatings only,,null{}"},
        // Names are matched in their case: capitalised for the profile tree,
        // lower case for the database and table details.
        {"<r><integrationProfileDetails><IntegrationProfile/></integrationProfileDetails></r>", Tree, ""},
        {"<r><IntegrationProfileDetails><integrationProfile/></IntegrationProfileDetails></r>", Tree, ""},
        {"<r><IntegrationProfileDetails><IntegrationProfile><name>x</name><databases><Database/></databases>"
         "<Databases><database/><Database><DBKey>x</DBKey><tables><Table/></tables><Tables><table/><Table>"
         "<TableName>x</TableName><defaultSubset>x</defaultSubset></Table></Tables></Database></Databases>"
         "</IntegrationProfile></IntegrationProfileDetails></r>",
         Tree, "null,,,null{,,,{-::0::;}}"},
        {"<r/>", Tree, ""},
    });
    // A non-numeric tableIdentity four levels down fails the whole read of the response. No
    // partial tree comes back.
    RunReadErrorTable({
        {"<r><IntegrationProfileDetails><IntegrationProfile><Databases><Database><Tables><Table><table>"
         "<tableIdentity>one</tableIdentity></table></Table></Tables></Database></Databases></IntegrationProfile>"
         "</IntegrationProfileDetails></r>",
         Tree, ReadError::InvalidArgument},
    });
    // Each level of the tree returns null for a null node, the same as the top response.
    EXPECT_FALSE(GetIntegrationProfilesResponse::CreateOne(nullptr));
    EXPECT_FALSE(IntegrationProfileDetail::CreateOne(nullptr));
    EXPECT_FALSE(IntegrationDatabase::CreateOne(nullptr));
    EXPECT_FALSE(IntegrationTable::CreateOne(nullptr));
}

// A deep answer: many profiles, each with many databases and tables.
TEST(BrowseIntegrationProfiles, WideTreeIsReadCompletely)
{
    std::string xml = "<r><IntegrationProfileDetails>";
    // The loop builds 20 profiles, each with 10 databases of 10 tables, 2000 tables in all. The
    // check then looks at the very last items, so a dropped or cut-off list would show.
    for (int p = 0; p < 20; ++p) {
        xml += "<IntegrationProfile><Name>P" + std::to_string(p) + "</Name><Databases>";
        for (int d = 0; d < 10; ++d) {
            xml += "<Database><dbKey>D" + std::to_string(d) + "</dbKey><Tables>";
            for (int t = 0; t < 10; ++t)
                xml += "<Table><DefaultLayout>L" + std::to_string(t) + "</DefaultLayout></Table>";
            xml += "</Tables></Database>";
        }
        xml += "</Databases></IntegrationProfile>";
    }
    xml += "</IntegrationProfileDetails></r>";
    ParsedXml parsed(xml);
    SmartPtr<GetIntegrationProfilesResponse> response = GetIntegrationProfilesResponse::CreateOne(parsed.Root());
    ASSERT_EQ(response->AccessProfileDetails().size(), 20u);
    const auto& last = response->AccessProfileDetails().back();
    EXPECT_EQ(last->GetName(), "P19");
    ASSERT_EQ(last->AccessIntegrationDatabases().size(), 10u);
    ASSERT_EQ(last->AccessIntegrationDatabases()[9]->AccessIntegrationTables().size(), 10u);
    // The last table of the last database has t = 9, so its layout is "L9".
    EXPECT_EQ(last->AccessIntegrationDatabases()[9]->AccessIntegrationTables()[9]->GetDefaultLayout(), "L9");
}

TEST(BrowseIntegrationProfiles, CopiesAndWriters)
{
    ParsedXml xml("<r><IntegrationProfileDetails><IntegrationProfile><Profile><Key>COAT</Key></Profile><Databases>"
                  "<Database><dbKey>Sample_Coatings</dbKey><Tables><Table><table><tableName>Coatings</tableName>"
                  "</table><DefaultSubset>All</DefaultSubset></Table></Tables></Database></Databases>"
                  "</IntegrationProfile></IntegrationProfileDetails></r>");
    SmartPtr<GetIntegrationProfilesResponse> source = GetIntegrationProfilesResponse::CreateOne(xml.Root());
    SmartPtr<ServiceLayerResponse> outcome(new ServiceLayerResponse());
    source->SetServiceLayerResponse(outcome);
    GetIntegrationProfilesResponse response;
    // The extra detail added before the assignment must be gone afterwards. A size of 1 shows that
    // assignment replaces the list instead of appending to it.
    response.AddProfileDetail(SmartPtr<IntegrationProfileDetail>(new IntegrationProfileDetail()));
    response = *source;
    // The outcome set on the source is carried over as the same object.
    EXPECT_TRUE(response.GetServiceLayerResponse() == outcome);
    ASSERT_EQ(response.AccessProfileDetails().size(), 1u);

    const SmartPtr<IntegrationProfileDetail>& profile = source->AccessProfileDetails()[0];
    IntegrationProfileDetail profileCopy;
    // At each level, assignment shares the child objects with the source. The pointer comparisons
    // that follow check this for profile, database and table.
    profileCopy = *profile;
    EXPECT_TRUE(profileCopy.GetProfile() == profile->GetProfile());
    EXPECT_TRUE(profileCopy.AccessIntegrationDatabases()[0] == profile->AccessIntegrationDatabases()[0]);

    const SmartPtr<IntegrationDatabase>& database = profile->AccessIntegrationDatabases()[0];
    IntegrationDatabase databaseCopy;
    databaseCopy = *database;
    EXPECT_EQ(databaseCopy.GetDBKey(), "Sample_Coatings");
    EXPECT_TRUE(databaseCopy.AccessIntegrationTables()[0] == database->AccessIntegrationTables()[0]);

    const SmartPtr<IntegrationTable>& table = database->AccessIntegrationTables()[0];
    IntegrationTable tableCopy;
    tableCopy = *table;
    EXPECT_EQ(tableCopy.GetDefaultSubset(), "All");
    EXPECT_TRUE(tableCopy.GetTableReference() == table->GetTableReference());

    // None of the answer classes writes anything, through the base or not.
    EXPECT_EQ(WrittenXml(*profile), "<e/>");
    // The cast writes the database through its DatabaseDetail base, which also writes nothing.
    EXPECT_EQ(WrittenXml(static_cast<const DatabaseDetail&>(*database)), "<e/>");
    EXPECT_EQ(WrittenXml(*table), "<e/>");
}

}  // namespace
