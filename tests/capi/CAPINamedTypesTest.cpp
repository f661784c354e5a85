// Named records and attributes come only from answers: parsed from fragments
// as an operation would, then read back through the exports.

#include <gtest/gtest.h>

#include <string>

#include "../servicelayer/MessageTestSupport.h"
#include "KXNamedTypes.h"
#include "hvxtkKXServiceLayerCAPI.h"

namespace {

// Checks that the flat exports read named records and named attributes built from answer
// fragments. Each test parses a fragment with the class's own CreateOne reader and then reads
// fields only through the C getters. Take turns each returned string into a std::string, giving
// "<null>" for a null pointer, and frees the original with Char_Destroy. Getters that take an
// output handle copy into an object the caller created and must destroy, and these copies do not
// change their source.
std::string Take(char* text)
{
    std::string copy = text ? text : "<null>";
    Char_Destroy(&text);
    return copy;
}

class CAPINamedTypes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KXServiceLayerCAPI_StaticInit(); }
};

TEST_F(CAPINamedTypes, NamedRecordReadThroughTheExports)
{
    // The identity sits under identity/recordHistoryIdentity, and the reference reads it back as
    // 12.
    ParsedXml xml("<r><shortName>Bar 12</shortName><fullName>Bar 12, annealed</fullName>"
                  "<recordReference><dbKey>Sample_Alloys</dbKey><identity><recordHistoryIdentity>12</recordHistoryIdentity>"
                  "</identity><recordGUID>g-12</recordGUID></recordReference></r>");
    SmartPtr<NamedRecord> named = NamedRecord::CreateOne(xml.Root());
    ASSERT_TRUE(named);
    EXPECT_EQ(Take(NamedRecord_GetShortName(named.Get())), "Bar 12");
    EXPECT_EQ(Take(NamedRecord_GetLongName(named.Get())), "Bar 12, annealed");

    RecordReference* record = RecordReference_Create();
    NamedRecord_GetRecordReference(named.Get(), record);
    EXPECT_EQ(Take(RecordReference_GetDBKey(record)), "Sample_Alloys");
    EXPECT_EQ(RecordReference_GetIdentity(record), 12);
    EXPECT_EQ(Take(RecordReference_GetRecordGUID(record)), "g-12");
    // The caller's copy is its own: changing it leaves the named record alone.
    RecordReference_SetIdentity(record, 99);
    // The check goes through the C++ accessor on the named record itself, which still reads 12
    // after the caller's copy was set to 99.
    EXPECT_EQ(named->GetRecordReference()->GetIdentity(), 12);
    RecordReference_Destroy(&record);
}

// Builds the sibling elements a NamedAttribute reads: an attribute reference holding the key, id
// and name, followed by a plain name element with the same text.
std::string AttributeXml(const std::string& name, int identity)
{
    return "<attribute><dbKey>Sample_Alloys</dbKey><attributeIdentity>" + std::to_string(identity) +
           "</attributeIdentity><name><attributeName>" + name + "</attributeName></name></attribute><name>" + name +
           "</name>";
}

TEST_F(CAPINamedTypes, MetaAttributeGivesWhatItIsAbout)
{
    // Outer attribute 31 is marked meta, and its about element holds attribute 7, "Tensile
    // strength".
    ParsedXml xml("<r>" + AttributeXml("Test notes", 31) + "<isMeta>true</isMeta><about>" +
                  AttributeXml("Tensile strength", 7) + "</about></r>");
    SmartPtr<NamedAttribute> meta = NamedAttribute::CreateOne(xml.Root());
    ASSERT_TRUE(meta);
    EXPECT_TRUE(NamedAttribute_GetIsMeta(meta.Get()));
    EXPECT_EQ(Take(NamedAttribute_GetName(meta.Get())), "Test notes");

    NamedAttribute* about = NamedAttribute_Create();
    NamedAttribute_GetAbout(meta.Get(), about);
    EXPECT_EQ(Take(NamedAttribute_GetName(about)), "Tensile strength");
    // The inner fragment has no isMeta element, so the flag reads false.
    EXPECT_FALSE(NamedAttribute_GetIsMeta(about));
    AttributeReference* attribute = AttributeReference_Create();
    NamedAttribute_GetAttribute(about, attribute);
    EXPECT_EQ(AttributeReference_GetAttributeID(attribute), 7);
    EXPECT_EQ(Take(AttributeReference_GetName(attribute)), "Tensile strength");

    // A plain attribute is about nothing: the caller's object keeps its name.
    NamedAttribute_GetAbout(about, about);
    EXPECT_EQ(Take(NamedAttribute_GetName(about)), "Tensile strength");
    // A meta-attribute copied into its own handle becomes what it is about.
    NamedAttribute* copy = NamedAttribute_Create();
    *copy = *meta;
    // Source and output are the same handle here, so the getter must read the about part before it
    // overwrites the object.
    NamedAttribute_GetAbout(copy, copy);
    EXPECT_EQ(Take(NamedAttribute_GetName(copy)), "Tensile strength");
    EXPECT_FALSE(NamedAttribute_GetIsMeta(copy));
    NamedAttribute_Destroy(&copy);

    AttributeReference_Destroy(&attribute);
    NamedAttribute_Destroy(&about);
}

}  // namespace
