/*
 * Tests the list, empty, linked-records, file and picture value types. Each test parses an XML
 * snippet with ParsedXml, builds a value through its CreateOne factory and checks the getters. It
 * then checks what assignment copies and what WrittenXml produces for the value. Assignment keeps
 * the same held value and group pointers rather than new ones, which the pointer-equality checks
 * depend on. For binary values, bytes given to SetData come back unchanged from GetData and are
 * written as base64.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KXBinaryValues.h"
#include "KXListValues.h"
#include "KXTextValues.h"
#include "MessageTestSupport.h"
#include "hvxtkKXServiceLayer.h"

namespace {

using TypesListValues = StartedLibrary;

// The root has four children but only three items result. An item with no value element gets a
// null data pointer, and an item with no id attribute reads its id as 0.
TEST_F(TypesListValues, ListItemsInDocumentOrder)
{
    ParsedXml xml(
        "<ListDataValue isNotApplicable='true'>"
        "<listItem sourceRecordHistoryId='17'><ShortText>first</ShortText></listItem>"
        "<listItem sourceRecordHistoryId='-2'><List/></listItem>"
        "<other/>"
        "<hbt:listItem/>"
        "</ListDataValue>");
    SmartPtr<ListDataType> list = ListDataType::CreateOne(xml.Root());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->IsApplicable());  // common attributes are not read for lists
    std::vector<ListItem>& items = list->GetItems();
    ASSERT_EQ(items.size(), 3u);
    ASSERT_TRUE(items[0].GetDataValue());
    EXPECT_EQ(items[0].GetDataValue()->GetTypeString(), AttributeTypes::SHORT_TEXT_TYPE_STRING);
    EXPECT_EQ(static_cast<ShortTextDataType&>(*items[0].GetDataValue()).GetValue(), "first");
    EXPECT_EQ(items[0].GetSourceRecordHistoryId(), 17);
    // An empty <List/> child does not become a value, so this item's data is null. Its negative id
    // -2 is still kept as read.
    EXPECT_FALSE(items[1].GetDataValue());
    EXPECT_EQ(items[1].GetSourceRecordHistoryId(), -2);
    EXPECT_FALSE(items[2].GetDataValue());
    EXPECT_EQ(items[2].GetSourceRecordHistoryId(), 0);

    ListDataType copy;
    // Assignment keeps the same data pointer, not a new object, as the pointer comparison below
    // shows.
    copy = *list;
    ASSERT_EQ(copy.GetItems().size(), 3u);
    EXPECT_EQ(copy.GetItems()[0].GetDataValue(), items[0].GetDataValue());
    // Pushing onto the copy leaves the source at 3 items, so the item vector is copied even though
    // the values inside it are shared.
    copy.PushItem(items[0]);
    EXPECT_EQ(list->GetItems().size(), 3u);

    // A null root gives a null result. A non-numeric sourceRecordHistoryId makes the factory throw
    // instead of reading 0.
    EXPECT_FALSE(ListDataType::CreateOne(nullptr));
    ParsedXml bad("<l><listItem sourceRecordHistoryId='x'/></l>");
    EXPECT_THROW(ListDataType::CreateOne(bad.Root()), std::invalid_argument);
}

TEST_F(TypesListValues, EmptyAndLinkedRecords)
{
    // Unlike the other factories here, this one still returns an object when given a null node.
    SmartPtr<EmptyDataType> empty = EmptyDataType::CreateOne(nullptr);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetNodeName(), "Empty");
    EXPECT_EQ(empty->GetTypeString(), "EMPT");

    ParsedXml xml(
        "<LinkedRecordsDataValue isNotApplicable='true' dataVersionNumber='3'>"
        "<recordLinkGroup><name>Parts</name><linkedRecords><record><shortName>s</shortName></record><record/>"
        "</linkedRecords><tableFilters><tableFilter>NoSuchFilter</tableFilter></tableFilters>"
        "<standardNames><standardName>one</standardName><standardName>two</standardName></standardNames>"
        "</recordLinkGroup><recordLinkGroup/></LinkedRecordsDataValue>");
    SmartPtr<LinkedRecordsDataType> linked = LinkedRecordsDataType::CreateOne(xml.Root());
    ASSERT_TRUE(linked);
    // Unlike lists, linked records do read isNotApplicable and dataVersionNumber.
    EXPECT_FALSE(linked->IsApplicable());
    EXPECT_EQ(linked->GetDataVersionNo(), 3);
    ASSERT_EQ(linked->AccessRecordLinkGroups().size(), 2u);
    SmartPtr<RecordLinkGroup> group = linked->AccessRecordLinkGroups()[0];
    EXPECT_EQ(group->GetName(), "Parts");
    EXPECT_EQ(group->GetLinkedRecords().size(), 2u);
    // A filter text that matches no known name is read as NoFilter rather than being dropped.
    EXPECT_EQ(group->GetTableFilters(), std::vector<TableFilters::eTablesFilter>{TableFilters::NoFilter});
    EXPECT_EQ(group->GetStandardNames(), (std::vector<std::string>{"one", "two"}));

    LinkedRecordsDataType copy;
    copy = *linked;
    // The copy holds the same group pointer as the source.
    EXPECT_EQ(copy.AccessRecordLinkGroups()[0], group);
    EXPECT_FALSE(copy.IsApplicable());

    ParsedXml none("<LinkedRecordsDataValue/>");
    // With no recordLinkGroup children the group list is empty rather than null.
    EXPECT_TRUE(LinkedRecordsDataType::CreateOne(none.Root())->AccessRecordLinkGroups().empty());
    EXPECT_FALSE(LinkedRecordsDataType::CreateOne(nullptr));

    // None of the three writes content into its element.
    EXPECT_EQ(WrittenXml(*linked), "<e/>");
    EXPECT_EQ(WrittenXml(*empty), "<e/>");
    ParsedXml listXml("<l><listItem><ShortText>a</ShortText></listItem></l>");
    EXPECT_EQ(WrittenXml(*ListDataType::CreateOne(listXml.Root())), "<e/>");
}

// Each case sets raw bytes and expects them back unchanged, with the base64 form in hbt:data. The
// fourth case is built with an explicit length of 4 so that its embedded NUL bytes are kept.
TEST(TypesBinaryValues, DataIsHeldAsBase64)
{
    struct Case {
        std::string bytes;
        const char* base64;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\x01\xff\0", 4), "AAH/AA=="},
    };
    for (const Case& c : cases) {
        FileDataType file;
        file.SetData(c.bytes);
        EXPECT_EQ(file.GetData(), c.bytes) << c.base64;
        // An empty base64 text means the data element is written self-closing.
        const std::string data = *c.base64 ? std::string("<hbt:data>") + c.base64 + "</hbt:data>" : "<hbt:data/>";
        EXPECT_EQ(WrittenXml(file), "<e>" + data + "<hbt:contentType/><hbt:fileName/><hbt:description/></e>")
            << c.base64;
    }
    EXPECT_EQ(WrittenXml(FileDataType()),
              "<e><hbt:data/><hbt:contentType/><hbt:fileName/><hbt:description/></e>");
    // A picture writes only data and contentType, while a file also writes fileName and
    // description.
    EXPECT_EQ(WrittenXml(PictureDataType()), "<e><hbt:data/><hbt:contentType/></e>");
}

TEST(TypesBinaryValues, ReadsInlineDataOrAnAddress)
{
    // The base64 text is split by \n and \r\n, yet it still decodes to "foobar", so line breaks
    // are skipped while decoding.
    ParsedXml inlineData(
        "<FileDataValue isNotApplicable='true'><data>Zm9v\nYmFy\r\n</data><contentType>text/plain</contentType>"
        "<fileName>../../etc/passwd</fileName><description>d</description></FileDataValue>");
    SmartPtr<FileDataType> file = FileDataType::CreateOne(inlineData.Root());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetData(), "foobar");
    EXPECT_EQ(file->GetContentType(), "text/plain");
    // A name from the server is only a text; nothing opens it.
    EXPECT_EQ(file->GetFileName(), "../../etc/passwd");
    EXPECT_EQ(file->GetDescription(), "d");
    // isNotApplicable='true' is not read for binary values either, so the value stays applicable.
    EXPECT_TRUE(file->IsApplicable());

    // When only a URL is given, the URL is stored as text and data and content type stay empty.
    ParsedXml address("<PictureDataValue isNotApplicable='true'><URL>http://127.0.0.1:1/p.png</URL></PictureDataValue>");
    SmartPtr<PictureDataType> picture = PictureDataType::CreateOne(address.Root());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetURL(), "http://127.0.0.1:1/p.png");
    EXPECT_EQ(picture->GetData(), "");
    EXPECT_EQ(picture->GetContentType(), "");
    EXPECT_TRUE(picture->IsApplicable());
    EXPECT_EQ(WrittenXml(*picture), "<e><hbt:data/><hbt:contentType/></e>");
    EXPECT_EQ(picture->GetNodeName(), "PictureDataValue");
    EXPECT_EQ(picture->GetTypeString(), "PICT");
    EXPECT_EQ(file->GetImportNodeName(), "FileDataValue");
    EXPECT_FALSE(FileDataType::CreateOne(nullptr));
    EXPECT_FALSE(PictureDataType::CreateOne(nullptr));

    FileDataType copy;
    // The URL is set before assignment so the copy can show that the URL is copied along with the
    // other fields.
    file->SetURL("u");
    copy = *file;
    EXPECT_EQ(copy.GetData(), "foobar");
    EXPECT_EQ(copy.GetURL(), "u");
    EXPECT_EQ(copy.GetFileName(), "../../etc/passwd");
    EXPECT_EQ(copy.GetDescription(), "d");
    EXPECT_EQ(copy.GetContentType(), "text/plain");
}

}  // namespace
