/*
 * Tests the reference types: record link group type texts, pseudo-attribute handling in
 * AttributeReference, assignment and copy behaviour, and the PartialTableReference factories.
 * Assignment copies plain values such as names, IDs and flags, but keeps the same contained
 * table-reference pointer.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "KXDatabase.h"
#include "KXEntityReference.h"
#include "KXTableReference.h"

namespace {

using Pseudo = AttributeReference::PseudoAttrs;

// Only values 1 to 3 have their own text; every other value, including INT_MAX and INT_MIN, gives
// "Unknown". Going back, only the exact texts match, and anything else, including "Unknown"
// itself, gives 0.
TEST(TypesReferenceAccessors, RecordLinkGroupTypeTexts)
{
    struct Case {
        int value;
        const char* text;
    } cases[] = {{0, "Unknown"}, {1, "static"}, {2, "dynamic"}, {3, "crossDatabase"},
                 {4, "Unknown"}, {-1, "Unknown"}, {INT_MAX, "Unknown"}, {INT_MIN, "Unknown"}};
    for (const Case& c : cases) {
        const auto type = static_cast<RecordLinkGroupTypes::eRecordLinkGroupType>(c.value);
        EXPECT_EQ(RecordLinkGroupTypes::RecordLinkGroupType_ToString(type), c.text) << c.value;
    }
    struct Back {
        const char* text;
        int value;
    } backs[] = {{"static", 1}, {"dynamic", 2}, {"crossDatabase", 3}, {"Unknown", 0},
                 {"Static", 0}, {"crossdatabase", 0}, {"", 0}, {" static", 0}};
    for (const Back& b : backs)
        EXPECT_EQ(RecordLinkGroupTypes::RecordLinkGroupType_FromString(b.text), b.value) << b.text;

    RecordLinkGroupReference group;
    group.SetRecordLinkGroupType("dynamic");
    EXPECT_EQ(group.GetRecordLinkGroupType(), "dynamic");
    // The setter stores only known texts, so "Static" comes back as "Unknown".
    group.SetRecordLinkGroupType("Static");
    EXPECT_EQ(group.GetRecordLinkGroupType(), "Unknown");
}

TEST(TypesReferenceAccessors, MakePseudoAttribute)
{
    struct Case {
        int value;
        const char* name;  // null: unchanged
    } cases[] = {{0, "name"}, {1, "shortName"}, {13, "tableName"}, {19, "parentRecordHistoryIdentity"},
                 {20, "parentRecordHistoryGUID"}, {21, nullptr}, {-1, nullptr}, {INT_MIN, nullptr}};
    for (const Case& c : cases) {
        AttributeReference a;
        a.SetDBKey("DB");
        a.SetName("Density");
        a.SetAttributeID(5);
        SmartPtr<PartialTableReference> table = PartialTableReference::CreateOneFromTableID(1);
        a.SetPartialTableReference(table);
        // An accepted value sets the pseudo name and the standard-name flag, clears the ID and
        // table, and keeps the database key.
        a.MakePseudoAttribute(static_cast<Pseudo::eKXPseudoAttributeReference>(c.value));
        if (!c.name) {
            EXPECT_EQ(a.GetName(), "Density") << c.value;
            EXPECT_EQ(a.GetAttributeID(), 5) << c.value;
            EXPECT_FALSE(a.GetIsStandardName()) << c.value;
            EXPECT_EQ(a.GetPartialTableReference(), table) << c.value;
            continue;
        }
        EXPECT_EQ(a.GetName(), c.name) << c.value;
        EXPECT_EQ(a.GetAttributeID(), 0) << c.value;
        EXPECT_TRUE(a.GetIsStandardName()) << c.value;
        EXPECT_FALSE(a.GetPartialTableReference()) << c.value;
        EXPECT_EQ(a.GetDBKey(), "DB") << c.value;
    }
}

TEST(TypesReferenceAccessors, IsPseudoAttributeName)
{
    struct Case {
        const char* text;
        bool found;
        int index;
    } cases[] = {
        {"[name]", true, 0},
        {"[shortName]", true, 1},
        {"[parentRecordHistoryIdentity]", true, 19},
        {"[parentRecordHistoryGUID]", false, -7},
        {"shortName", false, -7},
        {"[ShortName]", false, -7},
        {"[shortName] ", false, -7},
        {"", false, -7},
    };
    for (const Case& c : cases) {
        int index = -7;
        EXPECT_EQ(AttributeReference::IsPseudoAttributeName(c.text, &index), c.found) << c.text;
        EXPECT_EQ(index, c.index) << c.text;
    }
}

TEST(TypesReferenceAccessors, AssignmentSharesContainedObjectsAndCopiesValues)
{
    SmartPtr<AttributeReference> a(new AttributeReference());
    SmartPtr<AttributeReference> b(new AttributeReference());
    b->SetDBKey("DB");
    b->SetName("N");
    b->SetAttributeID(4);
    b->SetIsStandardName(true);
    b->SetPartialTableReference(PartialTableReference::CreateOneFromTableName("T"));
    *a = *b;
    EXPECT_EQ(a->GetDBKey(), "DB");
    EXPECT_EQ(a->GetName(), "N");
    EXPECT_EQ(a->GetAttributeID(), 4);
    EXPECT_TRUE(a->GetIsStandardName());
    // Both references now hold the same table object, so a change made through b is seen through
    // a.
    ASSERT_EQ(a->GetPartialTableReference(), b->GetPartialTableReference());
    b->GetPartialTableReference()->SetTableName("changed");
    EXPECT_EQ(a->GetPartialTableReference()->GetTableName(), "changed");
    // The name was copied by value, so a stays "N".
    b->SetName("later");
    EXPECT_EQ(a->GetName(), "N");

    // The pseudo flag travels with assignment: a copy of a pseudo-attribute writes as one.
    b->MakePseudoAttribute(Pseudo::recordGUID);
    *a = *b;
    EXPECT_EQ(a->GetName(), "recordGUID");

    SubsetReference s1, s2;
    s2.SetSubsetIdentity(3);
    s1 = s2;
    EXPECT_EQ(s1.GetSubsetIdentity(), 3);
    // Subset assignment also keeps the same table pointer.
    EXPECT_EQ(s1.GetPartialTableReference(), s2.GetPartialTableReference());

    RecordLinkGroupReference g1, g2;
    g2.SetRecordLinkGroupType("static");
    g2.SetStandard(true);
    g1 = g2;
    EXPECT_EQ(g1.GetRecordLinkGroupType(), "static");
    EXPECT_TRUE(g1.GetStandard());

    TableReference t1, t2;
    t2.SetDBKey("DB");
    t2.SetTableGUID("G");
    t1 = t2;
    EXPECT_EQ(t1.GetDBKey(), "DB");
    EXPECT_EQ(t1.GetTableGUID(), "G");
}

TEST(TypesReferenceAccessors, RecordCopyConstructorCopiesEveryField)
{
    RecordReference r;
    r.SetDBKey("DB");
    r.SetIdentity(9);
    r.SetRecordGUID("rg");
    r.SetHistoryGUID("hg");
    SmartPtr<RecordReference> copy(new RecordReference(r));
    EXPECT_EQ(copy->GetDBKey(), "DB");
    EXPECT_EQ(copy->GetIdentity(), 9);
    EXPECT_EQ(copy->GetRecordGUID(), "rg");
    EXPECT_EQ(copy->GetHistoryGUID(), "hg");
}

TEST(TypesReferenceAccessors, EagerTablesAreDistinctPerObject)
{
    // Subset, layout and link-group references each create their own table on construction, while
    // an attribute reference starts with none.
    SubsetReference a, b;
    LayoutReference l;
    RecordLinkGroupReference g;
    ASSERT_TRUE(a.GetPartialTableReference());
    ASSERT_TRUE(l.GetPartialTableReference());
    ASSERT_TRUE(g.GetPartialTableReference());
    EXPECT_NE(a.GetPartialTableReference(), b.GetPartialTableReference());
    AttributeReference attribute;
    EXPECT_FALSE(attribute.GetPartialTableReference());
}

TEST(TypesReferenceAccessors, TableFactoriesSetOneField)
{
    // Each factory sets only its own field; the others keep their defaults, 0 for the ID and empty
    // for the texts.
    SmartPtr<PartialTableReference> byID = PartialTableReference::CreateOneFromTableID(12);
    SmartPtr<PartialTableReference> byGUID = PartialTableReference::CreateOneFromTableGUID("g");
    SmartPtr<PartialTableReference> byName = PartialTableReference::CreateOneFromTableName("n");
    EXPECT_EQ(byID->GetTableID(), 12);
    EXPECT_EQ(byID->GetTableGUID(), "");
    EXPECT_EQ(byGUID->GetTableGUID(), "g");
    EXPECT_EQ(byGUID->GetTableID(), 0);
    EXPECT_EQ(byName->GetTableName(), "n");
    EXPECT_EQ(byName->GetTableGUID(), "");
}

}  // namespace
