/*
 * Tests named attributes and records, attribute identifiers, record filters and the table-filter
 * text map. Writer tests go through RunWriterTable, which compares the XML written into an element
 * e with expected text. Reader tests go through RunReaderTable and RunReadErrorTable with a lambda
 * that turns the parsed object into a string. The table-filter map is filled by StaticInit.
 * EmptyBeforeStartUp can only check its case if it runs before any StaticInit call in the process;
 * otherwise it skips.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "KXFilters.h"
#include "KXNamedTypes.h"
#include "MessageTestSupport.h"

namespace {

// Returns a subset reference with the given database key and subset identity set.
SmartPtr<SubsetReference> Subset(const std::string& dbKey, int identity)
{
    return Make<SubsetReference>([&](SubsetReference& s) {
        s.SetDBKey(dbKey);
        s.SetSubsetIdentity(identity);
    });
}

TEST(TypesNamedWriter, NamedAttribute)
{
    RunWriterTable({
        {"default", [](XmlNode<char>* e) { NamedAttribute().CreateXMLNode(e); },
         "<e><hbt:attribute/><hbt:name/></e>"},
        {"attribute and name; meta fields are not written",
         [](XmlNode<char>* e) {
             // isMeta and about are read from this XML but are missing from the expected output,
             // so the writer emits only attribute and name.
             ParsedXml meta("<n><attribute><dbKey>D</dbKey></attribute><isMeta>true</isMeta>"
                            "<about><name>Base</name></about></n>");
             SmartPtr<NamedAttribute> read = NamedAttribute::CreateOne(meta.Root());
             // This replaces the attribute reference read from XML, which had dbKey D. The output
             // shows only the new key DB and identity 9.
             read->SetAttribute(Make<AttributeReference>([](AttributeReference& a) {
                 a.SetDBKey("DB");
                 a.SetAttributeID(9);
             }));
             // The angle brackets in the name must come out escaped as &lt; and &gt;.
             read->SetName("Density <g/cm3>");
             read->CreateXMLNode(e);
         },
         "<e><hbt:attribute><hbt:dbKey>DB</hbt:dbKey><hbt:attributeIdentity>9</hbt:attributeIdentity>"
         "</hbt:attribute><hbt:name>Density &lt;g/cm3&gt;</hbt:name></e>"},
    });
}

TEST(TypesNamedReader, NamedRecord)
{
    // Both a bare element and one without a recordReference still give a non-null record reference
    // with identity 0.
    for (const char* xml : {"<r/>", "<r><shortName>s</shortName></r>"}) {
        ParsedXml parsed(xml);
        SmartPtr<NamedRecord> record = NamedRecord::CreateOne(parsed.Root());
        ASSERT_TRUE(record->GetRecordReference()) << xml;
        EXPECT_EQ(record->GetRecordReference()->GetIdentity(), 0) << xml;
    }
    EXPECT_TRUE(NamedRecord().GetRecordReference());
    EXPECT_FALSE(NamedRecord::CreateOne(nullptr));

    // The prefixed x:fullName is still read as the long name, so the prefix is not part of the
    // name match on read.
    ParsedXml parsed("<r><x:fullName>Steel 1.4301</x:fullName><shortName>1.4301</shortName>"
                     "<recordReference><dbKey>DB</dbKey><identity><recordHistoryIdentity>12</recordHistoryIdentity>"
                     "</identity></recordReference></r>");
    SmartPtr<NamedRecord> record = NamedRecord::CreateOne(parsed.Root());
    EXPECT_EQ(record->GetShortName(), "1.4301");
    EXPECT_EQ(record->GetLongName(), "Steel 1.4301");
    EXPECT_EQ(record->GetRecordReference()->GetDBKey(), "DB");
}

TEST(TypesNamedReader, NamedAttributeMetaRule)
{
    // Whether it is a meta-attribute, and the name of the attribute it is about.
    auto meta = [](const XmlNode<char>* node) {
        SmartPtr<NamedAttribute> attribute = NamedAttribute::CreateOne(node);
        SmartPtr<NamedAttribute> about = attribute->GetMetaAboutAttribute();
        // Produces a two-part result such as "meta|about B", with a dash for each part that is
        // false or absent.
        return std::string(attribute->IsMeta() ? "meta" : "-") + "|" + (about ? "about " + about->GetName() : "-");
    };
    // isMeta is read without regard to case ("TRUE"), and "yes" also counts as true. An about
    // block is reported only when isMeta is true and is ignored otherwise.
    RunReaderTable({
        {"<n><name>A</name></n>", meta, "-|-"},
        {"<n><isMeta>false</isMeta><about><name>B</name></about></n>", meta, "-|-"},
        {"<n><isMeta>TRUE</isMeta><about><name>B</name></about></n>", meta, "meta|about B"},
        {"<n><about><name>B</name></about></n>", meta, "-|-"},
        {"<n><isMeta>yes</isMeta></n>", meta, "meta|-"},
    });
    // A boolean text that is neither a true nor a false form fails with ReadError::Boolean.
    RunReadErrorTable({{"<n><isMeta>maybe</isMeta></n>", meta, ReadError::Boolean}});
}

TEST(TypesNamedReader, AttributeIdentifierNamesAreCaseSensitive)
{
    // Only the capitalised element names are read, with or without the hbt prefix. " 42x" still
    // reads as 42, so leading spaces and trailing text around the number are accepted.
    ParsedXml upper("<a><hbt:AttributeName>Density</hbt:AttributeName><AttributeIdentity> 42x</AttributeIdentity>"
                    "<StandardAttributeName>rho</StandardAttributeName></a>");
    SmartPtr<AttributeIdentifier> id = AttributeIdentifier::CreateOne(upper.Root());
    EXPECT_EQ(id->GetAttributeName(), "Density");
    EXPECT_EQ(id->GetAttributeID(), 42);
    EXPECT_EQ(id->GetStandardAttributeName(), "rho");

    // Lower-case element names are not matched, so the name stays empty and the ID stays 0.
    ParsedXml lower("<a><attributeName>Density</attributeName><attributeIdentity>42</attributeIdentity></a>");
    id = AttributeIdentifier::CreateOne(lower.Root());
    EXPECT_EQ(id->GetAttributeName(), "");
    EXPECT_EQ(id->GetAttributeID(), 0);

    ParsedXml notNumber("<a><AttributeIdentity>x</AttributeIdentity></a>");
    EXPECT_THROW(AttributeIdentifier::CreateOne(notNumber.Root()), std::invalid_argument);
    // A number beyond the int range throws out_of_range, while a non-number throws
    // invalid_argument.
    ParsedXml tooBig("<a><AttributeIdentity>99999999999</AttributeIdentity></a>");
    EXPECT_THROW(AttributeIdentifier::CreateOne(tooBig.Root()), std::out_of_range);
}

TEST(TypesNamedAssign, SharesContainedObjects)
{
    NamedAttribute source;
    SmartPtr<AttributeReference> reference(new AttributeReference());
    source.SetAttribute(reference);
    source.SetName("A");
    NamedAttribute copy;
    // The name is copied, so the later rename does not reach the copy. The attribute reference is
    // shared, so changing its ID is visible through the copy.
    copy = source;
    source.SetName("changed");
    reference->SetAttributeID(5);
    EXPECT_EQ(copy.GetName(), "A");
    EXPECT_EQ(copy.GetAttribute()->GetAttributeID(), 5);
}

TEST(TypesFilterWriter, RecordFilterForms)
{
    // A filter writes either a profile or a subset list. With neither, or with both, the element
    // stays empty.
    RunWriterTable({
        {"empty filter writes nothing", [](XmlNode<char>* e) { RecordFilter().CreateXMLNode(e); }, "<e/>"},
        {"profile only",
         [](XmlNode<char>* e) {
             SmartPtr<RecordFilter> f = RecordFilter::CreateOne();
             f->SetProfile("P&1");
             f->CreateXMLNode(e);
         },
         "<e><hbt:Profile><hbt:Key>P&amp;1</hbt:Key></hbt:Profile></e>"},
        {"two subsets",
         [](XmlNode<char>* e) {
             RecordFilter f;
             f.AddSubset(Subset("DB", 1));
             f.AddSubset(Subset("DB", 2));
             f.CreateXMLNode(e);
         },
         "<e><hbt:subsetReferences>"
         "<hbt:subset><hbt:dbKey>DB</hbt:dbKey><hbt:subsetIdentity>1</hbt:subsetIdentity></hbt:subset>"
         "<hbt:subset><hbt:dbKey>DB</hbt:dbKey><hbt:subsetIdentity>2</hbt:subsetIdentity></hbt:subset>"
         "</hbt:subsetReferences></e>"},
        {"profile and subsets write nothing",
         [](XmlNode<char>* e) {
             RecordFilter f;
             f.SetProfile("P");
             f.AddSubset(Subset("DB", 1));
             f.CreateXMLNode(e);
         },
         "<e/>"},
        {"null subsets are not written",
         [](XmlNode<char>* e) {
             RecordFilter f;
             // AddSubset ignores a null pointer. Pushing nulls through AccessSubsets bypasses that
             // check, and the writer then skips the null entries.
             f.AddSubset(SmartPtr<SubsetReference>());
             f.AccessSubsets().push_back(SmartPtr<SubsetReference>());
             f.AccessSubsets().push_back(Subset("DB", 3));
             f.CreateXMLNode(e);
         },
         "<e><hbt:subsetReferences>"
         "<hbt:subset><hbt:dbKey>DB</hbt:dbKey><hbt:subsetIdentity>3</hbt:subsetIdentity></hbt:subset>"
         "</hbt:subsetReferences></e>"},
    });

    // AddSubset with a null pointer leaves the list empty.
    RecordFilter f;
    f.AddSubset(SmartPtr<SubsetReference>());
    EXPECT_TRUE(f.AccessSubsets().empty());
}

TEST(TypesFilterWriter, DetachedElementGetsNothing)
{
    XmlDocument<char> document;
    // The node is created for the document but not attached to it. Writing into it adds nothing,
    // and writing into nullptr must not fail.
    XmlNode<char>* detached = XMLUtilites::CreateNode("e", std::string(), &document);
    RecordFilter f;
    f.SetProfile("P");
    f.CreateXMLNode(detached);
    f.CreateXMLNode(nullptr);
    EXPECT_EQ(PrintCompact(detached), "<e/>");
}

// The texts are in enum order, so each array index equals its enum value; there are 19 entries,
// for values 0 to 18.
const char* const kTableFilterTexts[] = {
    "NoFilter",           "MaterialsTablesOnly", "ProcessesTablesOnly", "SubstancesTablesOnly",
    "LegislationsTablesOnly", "TransportTypesTablesOnly", "RegionsTablesOnly", "EndOfLifeOptionsTablesOnly",
    "EnergyConversionOptionsTablesOnly", "CoatingsTablesOnly", "PartsTablesOnly", "InHouseTablesOnly",
    "SequenceSpecificationsTablesOnly", "ElementsTablesOnly", "UniverseTablesOnly", "ProducersTablesOnly",
    "ShapeTablesOnly", "ReferenceTablesOnly", "MobileUseTypesTablesOnly",
};

TEST(TypesTableFilters, EmptyBeforeStartUp)
{
    // Before StaticInit, FromString returns NoFilter for every text, while ToString already works.
    if (TableFilters::FromString("MaterialsTablesOnly") != TableFilters::NoFilter)
        GTEST_SKIP() << "the map was filled earlier in this process";
    EXPECT_EQ(TableFilters::ToString(TableFilters::EnergyConversionOptionsTablesOnly),
              "EnergyConversionOptionsTablesOnly");
}

TEST(TypesTableFilters, TextsBothWays)
{
    // Calling StaticInit twice must leave the map usable.
    TableFilters::StaticInit();
    TableFilters::StaticInit();
    for (int value = 0; value < 19; ++value) {
        const auto filter = static_cast<TableFilters::eTablesFilter>(value);
        EXPECT_EQ(TableFilters::ToString(filter), kTableFilterTexts[value]);
        EXPECT_EQ(TableFilters::FromString(kTableFilterTexts[value]), filter) << kTableFilterTexts[value];
    }
    // Matching is exact: it is case-sensitive, does not trim spaces, and unmatched text gives
    // NoFilter. Values outside 0 to 18 give an empty text.
    EXPECT_EQ(TableFilters::FromString("materialsTablesOnly"), TableFilters::NoFilter);
    EXPECT_EQ(TableFilters::FromString(" MaterialsTablesOnly"), TableFilters::NoFilter);
    EXPECT_EQ(TableFilters::ToString(static_cast<TableFilters::eTablesFilter>(19)), "");
    EXPECT_EQ(TableFilters::ToString(static_cast<TableFilters::eTablesFilter>(-1)), "");
}

}  // namespace
