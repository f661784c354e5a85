// What the flat C interface leaves inside objects that no export reads back:
// the record filter (only ever sent), the unit choices' is-set mark, and the
// linked-records value, whose groups only an answer fills. The handles are
// the service-layer objects themselves, so a C++ caller of both libraries
// looks at them directly.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CAPITestXml.h"
#include "KXFilters.h"
#include "KXListValues.h"
#include "KXParameters.h"
#include "KXRecordLinkGroup.h"
#include "KXUnits.h"
#include "XMLUtilites.h"
#include "hvxXmlDocument.h"
#include "hvxXmlPrinter.h"
#include "hvxtkKXServiceLayerCAPI.h"

namespace {

// Test fixture that runs the C interface's static initialisation once, before the first test of
// the suite.
class CAPIValueContents : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KXServiceLayerCAPI_StaticInit(); }
};

// Makes a named subset through the C calls only; the caller owns the handle and frees it with
// SubsetReference_Destroy.
SubsetReference* NewSubset(const char* name)
{
    SubsetReference* subset = SubsetReference_Create();
    SubsetReference_SetName(subset, name);
    return subset;
}

TEST_F(CAPIValueContents, RecordFilterStoresCopiesOfItsSubsets)
{
    // A new filter holds no subsets and writes out as an empty element.
    RecordFilter* filter = RecordFilter_Create();
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->AccessSubsets().empty());
    EXPECT_EQ(Written(*filter), "<e/>");

    SubsetReference* subset = NewSubset("All");
    // Adding the same handle twice gives two entries, and the null add is ignored, which is why
    // the count below is 2.
    RecordFilter_AddSubset(filter, subset);
    RecordFilter_AddSubset(filter, subset);
    RecordFilter_AddSubset(filter, nullptr);
    // The rename comes after both adds, so the stored entries still reading "All" shows that each
    // add stored a copy and not the caller's object.
    SubsetReference_SetName(subset, "changed after adding");
    ASSERT_EQ(filter->AccessSubsets().size(), 2u);
    for (const SmartPtr<SubsetReference>& stored : filter->AccessSubsets()) {
        EXPECT_NE(stored.Get(), subset);
        EXPECT_EQ(stored->GetName(), "All");
    }
    // Each add makes its own copy, so even two adds of one handle give two distinct stored
    // objects.
    EXPECT_NE(filter->AccessSubsets()[0].Get(), filter->AccessSubsets()[1].Get());
    // The caller frees its handle at once; the filter's copies live on.
    SubsetReference_Destroy(&subset);
    // The destroy calls take the handle's address and set it to null after freeing.
    EXPECT_EQ(subset, nullptr);
    EXPECT_EQ(filter->AccessSubsets()[1]->GetName(), "All");

    RecordFilter_ClearSubsets(filter);
    EXPECT_TRUE(filter->AccessSubsets().empty());
    // Clearing a list that is already empty leaves it empty.
    RecordFilter_ClearSubsets(filter);
    EXPECT_TRUE(filter->AccessSubsets().empty());
    RecordFilter_Destroy(&filter);
    EXPECT_EQ(filter, nullptr);
}

TEST_F(CAPIValueContents, RecordFilterWritesTheProfileItWasGiven)
{
    RecordFilter* filter = RecordFilter_Create();
    // A null profile does not clear the key set by the call before it.
    RecordFilter_SetProfile(filter, "Sample_Profile");
    RecordFilter_SetProfile(filter, nullptr);  // keeps the key
    // The profile is written as a Profile element wrapping a Key element that holds the text.
    EXPECT_EQ(Written(*filter), "<e><hbt:Profile><hbt:Key>Sample_Profile</hbt:Key></hbt:Profile></e>");
    RecordFilter_Destroy(&filter);
}

TEST_F(CAPIValueContents, AbsoluteUnitsAreMarkedSetByTheSetterWhateverTheValue)
{
    UnitConversionContext* context = UnitConversionContext_Create();
    SpecificUnitConversionContext* specific = SpecificUnitConversionContext_Create();
    // Both context kinds start with the mark unset; the setter then marks it set even when the
    // value passed is false, so the mark follows calls to the setter and not the value.
    EXPECT_FALSE(context->IsAbsoluteUnitsSet());
    EXPECT_FALSE(specific->IsAbsoluteUnitsSet());
    UnitConversionContext_SetAbsoluteUnits(context, false);
    SpecificUnitConversionContext_SetAbsoluteUnits(specific, false);
    EXPECT_TRUE(context->IsAbsoluteUnitsSet());
    EXPECT_TRUE(specific->IsAbsoluteUnitsSet());
    EXPECT_FALSE(UnitConversionContext_GetAbsoluteUnits(context));
    EXPECT_FALSE(SpecificUnitConversionContext_GetAbsoluteUnits(specific));
    UnitConversionContext_Destroy(&context);
    SpecificUnitConversionContext_Destroy(&specific);
}

TEST_F(CAPIValueContents, ParameterValueTypeTextOutsideTheTwoDoesNotThrow)
{
    ParameterValue* value = ParameterValue_Create();
    ParameterValue_SetNumericValue(value, 4.0);
    // Neither type text throws; the lower-case "numeric" still leaves the type Numeric.
    EXPECT_NO_THROW(ParameterValue_SetType(value, "numeric"));
    EXPECT_EQ(value->eGetType(), ParameterValue::Numeric);
    EXPECT_NO_THROW(ParameterValue_SetType(value, "Discrete"));
    EXPECT_EQ(value->eGetType(), ParameterValue::Discrete);
    // Switching the type to Discrete keeps the numeric value already stored.
    EXPECT_EQ(value->GetValue_Numeric(), 4.0);
    ParameterValue_Destroy(&value);
}

TEST_F(CAPIValueContents, LinkedRecordGroupsAreReadAsCopiesSharingTheirRecords)
{
    // Two groups: Parts has two records (the second one empty) and one standard name, and Coatings
    // has only a name.
    std::string text =
        "<LinkedRecordsDataValue>"
        "<recordLinkGroup><name>Parts</name><linkedRecords><record><shortName>bolt</shortName></record>"
        "<record/></linkedRecords><standardNames><standardName>one</standardName></standardNames>"
        "</recordLinkGroup><recordLinkGroup><name>Coatings</name></recordLinkGroup>"
        "</LinkedRecordsDataValue>";
    XmlDocument<char> document;
    // Parse takes a writable char pointer, so it is given the string's own buffer.
    document.Parse(&text[0]);
    // The value is built from the root node, the way an answer fills it; the C interface has no
    // call that adds groups.
    SmartPtr<LinkedRecordsDataType> answer = LinkedRecordsDataType::CreateOne(document.FirstNode());
    ASSERT_TRUE(answer);

    // The C handle is the service-layer object, so the parsed answer is assigned straight into it
    // with C++ assignment.
    LinkedRecordsDataType* linked = LinkedRecordsDataType_Create();
    *linked = *answer;
    EXPECT_EQ(LinkedRecordsDataType_GetNumberOfRecordLinkGroups(linked), 2);

    struct Case {
        int index;
        std::string name;  // what `out` holds afterwards
        std::size_t records;
    };
    // Indices 0 and 1 read the stored groups; -1 and 2 are out of range and leave `out` as it was
    // created, with an empty name and no records.
    const Case cases[] = {{0, "Parts", 2}, {1, "Coatings", 0}, {-1, "", 0}, {2, "", 0}};
    for (const Case& c : cases) {
        RecordLinkGroup* out = RecordLinkGroup_Create();
        LinkedRecordsDataType_GetRecordLinkGroup(linked, out, c.index);
        EXPECT_EQ(out->GetName(), c.name) << c.index;
        EXPECT_EQ(out->GetLinkedRecords().size(), c.records) << c.index;
        if (c.records > 0) {
            // A copy of the group, sharing the records with the stored one.
            EXPECT_NE(out, linked->AccessRecordLinkGroups()[c.index].Get());
            // The group is a separate object, yet its first record pointer matches the stored
            // group's, so the records are shared, not copied.
            EXPECT_EQ(out->GetLinkedRecords()[0].Get(),
                      linked->AccessRecordLinkGroups()[c.index]->GetLinkedRecords()[0].Get());
        }
        RecordLinkGroup_Destroy(&out);
    }

    // The copy read out outlives the value's list.
    RecordLinkGroup* kept = RecordLinkGroup_Create();
    LinkedRecordsDataType_GetRecordLinkGroup(linked, kept, 0);
    LinkedRecordsDataType_ClearRecordLinkGroups(linked);
    EXPECT_EQ(LinkedRecordsDataType_GetNumberOfRecordLinkGroups(linked), 0);
    // Drops the test's own reference to the parsed answer, so that the records survive only
    // through `kept` once `linked` is destroyed.
    answer = SmartPtr<LinkedRecordsDataType>();
    LinkedRecordsDataType_Destroy(&linked);
    // Both records and the one standard name are still there after the list was cleared and both
    // values were released.
    ASSERT_EQ(kept->GetLinkedRecords().size(), 2u);
    EXPECT_EQ(kept->GetStandardNames(), std::vector<std::string>{"one"});
    RecordLinkGroup_Destroy(&kept);
}

}  // namespace
