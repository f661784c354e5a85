// Typed values read from answers, handed to the flat C interface as a C++
// host would: attribute values, tables and lists parsed with the service
// layer, then read only through the C exports. What a script cannot build
// through the interface (an attribute value holding a value, a list) is made
// here from answer fragments.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KXBinaryValues.h"
#include "KXDataValue.h"
#include "KXFunctionalTypes.h"
#include "KXListValues.h"
#include "KXLogicalValues.h"
#include "KXNumericValues.h"
#include "KXTabularValue.h"
#include "KXTextValues.h"
#include "XMLUtilites.h"
#include "hvxXmlDocument.h"
#include "hvxXmlPrinter.h"
#include "hvxtkKXServiceLayerCAPI.h"

namespace {

// An answer fragment parsed in place; the tree points into the text it owns.
class Fragment {
public:
    // The text is copied into `m_text` before parsing, because the parsed tree points into it. The
    // member order (text first, document second) keeps that buffer alive for the document's whole
    // life.
    explicit Fragment(const std::string& xml) : m_text(xml), m_document(new XmlDocument<char>())
    {
        m_document->Parse(&m_text[0]);
    }
    // Copying is deleted because a copy's text buffer would move, while its tree would still point
    // into the original text.
    Fragment(const Fragment&) = delete;
    Fragment& operator=(const Fragment&) = delete;

    const XmlNode<char>* Root() const { return m_document->FirstNode(); }

private:
    std::string m_text;
    std::unique_ptr<XmlDocument<char>> m_document;
};

// What a value writes into a request element: equal texts, equal contents.
std::string Written(const IDataValue& value)
{
    // This mirrors the template Written used by the search tests, but for a value reached through
    // IDataValue. Equal texts stand for equal contents.
    std::unique_ptr<XmlDocument<char>> document(new XmlDocument<char>());
    XmlNode<char>* element = XMLUtilites::CreateNode("e", std::string(), document.get());
    document->AppendNode(element);
    value.CreateXMLNode(element);
    std::string out;
    PrintXmlNode(out, element);
    return out;
}

// One value class as the typed getters see it: its code, and each kind of
// holder's getter run into a fresh destination made by the class's create
// function. A run gives the destination's written form afterwards.
struct Kind {
    // `code` and `fresh` come from a default-constructed object of the class, so `fresh` is what
    // any getter must leave when it copies nothing.
    std::string code;
    std::string fresh;  // written form of a new destination
    std::function<std::string(AttributeValue*)> fromAttribute;
    // `fromCell` and `fromItem` are empty for the two functional kinds, so callers substitute
    // `fresh` for them.
    std::function<std::string(TabularDataCell*)> fromCell;  // empty where cells have no getter
    std::function<std::string(ListItem*)> fromItem;
};

template <class U, class H>
std::function<std::string(H*)> Run(U* (*create)(), void (*destroy)(U**), void (*getter)(H*, U*))
{
    // A null getter gives an empty std::function. Callers test this as false and fall back to
    // `fresh`.
    if (!getter)
        return {};
    return [=](H* holder) {
        // Each run makes a new destination, so one run's result cannot leak into the next. The
        // written form is taken before the destination is freed.
        U* out = create();
        getter(holder, out);
        std::string written = Written(*out);
        U* freed = out;
        destroy(&freed);
        return written;
    };
}

template <class U>
Kind MakeKind(U* (*create)(), void (*destroy)(U**), void (*fromAttribute)(AttributeValue*, U*),
              void (*fromCell)(TabularDataCell*, U*), void (*fromItem)(ListItem*, U*))
{
    // A default-constructed value gives the class's type code and its untouched written form. Both
    // are compared with what the getters produce.
    U fresh;
    return {fresh.GetTypeString(), Written(fresh), Run(create, destroy, fromAttribute), Run(create, destroy, fromCell),
            Run(create, destroy, fromItem)};
}

const std::vector<Kind>& Kinds()
{
    // The static is built on the first call, which happens inside a test body. By then
    // SetUpTestSuite has run the static setup that the create functions rely on.
    static const std::vector<Kind> kinds = {
        MakeKind(RangeDataType_Create, RangeDataType_Destroy, AttributeValue_GetRangeDataType,
                 TabularDataCell_GetRangeDataValue, ListItem_GetRangeDataValue),
        MakeKind(PointDataType_Create, PointDataType_Destroy, AttributeValue_GetPointDataType,
                 TabularDataCell_GetPointDataValue, ListItem_GetPointDataValue),
        MakeKind(ShortTextDataType_Create, ShortTextDataType_Destroy, AttributeValue_GetShortTextDataType,
                 TabularDataCell_GetShortTextDataValue, ListItem_GetShortTextDataValue),
        MakeKind(LongTextDataType_Create, LongTextDataType_Destroy, AttributeValue_GetLongTextDataType,
                 TabularDataCell_GetLongTextDataValue, ListItem_GetLongTextDataValue),
        MakeKind(DiscreteDataType_Create, DiscreteDataType_Destroy, AttributeValue_GetDiscreteDataValue,
                 TabularDataCell_GetDiscreteDataValue, ListItem_GetDiscreteDataValue),
        MakeKind(IntegerDataType_Create, IntegerDataType_Destroy, AttributeValue_GetIntegerDataValue,
                 TabularDataCell_GetIntegerDataValue, ListItem_GetIntegerDataValue),
        MakeKind(LogicalDataType_Create, LogicalDataType_Destroy, AttributeValue_GetLogicalDataValue,
                 TabularDataCell_GetLogicalDataValue, ListItem_GetLogicalDataValue),
        MakeKind(HyperlinkDataType_Create, HyperlinkDataType_Destroy, AttributeValue_GetHyperlinkDataValue,
                 TabularDataCell_GetHyperlinkDataValue, ListItem_GetHyperlinkDataValue),
        MakeKind(FileDataType_Create, FileDataType_Destroy, AttributeValue_GetFileDataType,
                 TabularDataCell_GetFileDataValue, ListItem_GetFileDataValue),
        MakeKind(DateDataType_Create, DateDataType_Destroy, AttributeValue_GetDateDataType,
                 TabularDataCell_GetDateDataValue, ListItem_GetDateDataValue),
        MakeKind(PictureDataType_Create, PictureDataType_Destroy, AttributeValue_GetPictureDataType,
                 TabularDataCell_GetPictureDataValue, ListItem_GetPictureDataValue),
        MakeKind<FloatFunctionalSeriesDataType>(FloatFunctionalSeriesDataType_Create,
                                                FloatFunctionalSeriesDataType_Destroy,
                                                AttributeValue_GetFloatFunctionalSeriesDataType, nullptr, nullptr),
        MakeKind<FloatFunctionalGriddedDataType>(FloatFunctionalGriddedDataType_Create,
                                                 FloatFunctionalGriddedDataType_Destroy,
                                                 AttributeValue_GetFloatFunctionalGriddedDataType, nullptr, nullptr),
    };
    return kinds;
}

// A sample value of each kind: its code, the element names in an attribute
// value and in a cell or list item (null where it cannot stand), its content.
struct Sample {
    const char* code;
    const char* attributeElement;
    const char* cellElement;
    const char* content;
};

// Each sample's content must differ from a new value of its kind, which ExpectOnlyMatchingCopies
// checks. The two functional kinds have no cell element, so they are tested on attribute values
// only.
const Sample kSamples[] = {
    {"RNGE", "RangeDataValue", "Range", "<LowValue>1.5</LowValue><UnitSymbol>MPa</UnitSymbol>"},
    {"POIN", "PointDataValue", "Point", "<UnitSymbol>K</UnitSymbol>"},
    {"STXT", "ShortTextDataValue", "ShortText", "Grade 4 bar"},
    {"LTXT", "LongTextDataValue", "LongText", "Annealed after rolling."},
    {"DISC", "DiscreteDataValue", "Discrete", "<Discrete order='2'>Class B</Discrete>"},
    {"INPT", "IntegerDataValue", "Integer", "42"},
    {"LOGI", "LogicalDataValue", "Logical", "true"},
    {"HLNK", "HyperlinkDataValue", "Hyperlink", "<Value>https://example.invalid/sheet</Value>"},
    {"FILE", "FileDataValue", "File", "<fileName>sheet.pdf</fileName>"},
    {"DTTM", "DateDataValue", "Date", "2015-06-07T08:09:10Z"},
    {"PICT", "PictureDataValue", "Picture", "<contentType>image/png</contentType>"},
    {"FLOAT_FUNCTIONAL_SERIES", "FloatFunctionalSeriesDataValue", nullptr, "<Unit><UnitSymbol>K</UnitSymbol></Unit>"},
    {"FLOAT_FUNCTIONAL_GRIDDED", "FloatFunctionalGriddedDataValue", nullptr,
     "<Unit><UnitSymbol>K</UnitSymbol></Unit>"
     "<Values><Value xsi:type='FloatFunctionalPointValue'><Value>1</Value></Value></Values>"},
};

std::string Element(const char* name, const char* content)
{
    return std::string("<") + name + ">" + content + "</" + name + ">";
}

std::string TakeString(char* text)
{
    // A null result becomes "<null>", so a type code that is not set can be told apart from an
    // empty one.
    if (!text)
        return "<null>";
    std::string copy(text);
    Char_Destroy(&text);
    return copy;
}

// Expects each getter of `run` to copy the held value when its code is
// `code`, and to leave a new destination as it was otherwise.
void ExpectOnlyMatchingCopies(const std::string& code, const IDataValue* held,
                              const std::function<std::string(const Kind&)>& run, const std::string& where)
{
    for (const Kind& kind : Kinds()) {
        const std::string written = run(kind);
        // A null `held` means no kind is expected to match, so every getter must leave its
        // destination as new.
        if (held && kind.code == code) {
            // Without this check, a sample equal to a new value would make the equality below pass
            // even if the getter copied nothing.
            EXPECT_NE(Written(*held), kind.fresh) << where << ": the sample does not differ from a new value";
            EXPECT_EQ(written, Written(*held)) << where << " into " << kind.code;
        } else {
            EXPECT_EQ(written, kind.fresh) << where << " into " << kind.code;
        }
    }
}

class CAPITypedValues : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KXServiceLayerCAPI_StaticInit(); }
};

TEST_F(CAPITypedValues, AttributeValueCopiesOnlyIntoItsOwnClass)
{
    for (const Sample& sample : kSamples) {
        // The sample's element sits beside an AttributeName inside "a", which is the form an
        // attribute value takes in an answer.
        Fragment xml(std::string("<a><AttributeName>Hardness</AttributeName>") +
                     Element(sample.attributeElement, sample.content) + "</a>");
        SmartPtr<AttributeValue> value = AttributeValue::CreateOne(xml.Root());
        ASSERT_TRUE(value && value->GetDataValue()) << sample.code;
        // The C getter must report the sample's code. Only the getter of that class may then fill
        // its destination.
        EXPECT_EQ(TakeString(AttributeValue_GetDataType(value.Get())), sample.code);
        ExpectOnlyMatchingCopies(
            sample.code, value->GetDataValue().Get(),
            [&](const Kind& kind) { return kind.fromAttribute(value.Get()); }, sample.code);
    }
}

TEST_F(CAPITypedValues, AttributeValueWithoutAValueCopiesNothing)
{
    // Each of these parses into an attribute value with no held value: no value element, a name
    // differing only in case, and a list, which is not taken as an attribute's value.
    const std::vector<std::string> cases = {
        "<a><AttributeName>N</AttributeName></a>",          // "UNSUPPORTED DATA TYPE"
        "<a><integerDataValue>3</integerDataValue></a>",    // a name that differs in case only
        "<a><ListDataValue/></a>",                          // never an attribute's value
    };
    for (const std::string& text : cases) {
        Fragment xml(text);
        SmartPtr<AttributeValue> value = AttributeValue::CreateOne(xml.Root());
        EXPECT_EQ(TakeString(AttributeValue_GetDataType(value.Get())), "UNSUPPORTED DATA TYPE") << text;
        ExpectOnlyMatchingCopies(
            "", nullptr, [&](const Kind& kind) { return kind.fromAttribute(value.Get()); }, text);
    }
    AttributeValue* created = AttributeValue_Create();
    // A value made through the C create function reports an empty code, not the "UNSUPPORTED DATA
    // TYPE" that a parsed answer without a value gives.
    EXPECT_EQ(TakeString(AttributeValue_GetDataType(created)), "");
    ExpectOnlyMatchingCopies("", nullptr, [&](const Kind& kind) { return kind.fromAttribute(created); }, "new");
    AttributeValue_Destroy(&created);
}

TEST_F(CAPITypedValues, RecordedCodeThatDisagreesWithTheValueCopiesNothing)
{
    // A C++ caller may replace the held value and leave the recorded code.
    Fragment xml("<a><ShortTextDataValue>text</ShortTextDataValue></a>");
    SmartPtr<AttributeValue> value = AttributeValue::CreateOne(xml.Root());
    // The recorded code stays STXT while the held value becomes an integer. Neither the STXT
    // getter nor the INPT getter may copy, because the code and the value disagree.
    value->SetDataValue(new IntegerDataType());
    ExpectOnlyMatchingCopies("", nullptr, [&](const Kind& kind) { return kind.fromAttribute(value.Get()); },
                             "STXT code over an integer");
}

// A table with one column and one cell per sample kind that a cell can hold,
// then a list, an empty value and a cell without a value.
std::string SampleTable()
{
    std::string columns, cells;
    int n = 0;
    // Every cell gets its own column, named C0, C1, and so on, and all the cells share a single
    // row.
    auto add = [&](const std::string& cell) {
        columns += "<column>C" + std::to_string(n++) + "</column>";
        cells += "<TabularDataCell>" + cell + "</TabularDataCell>";
    };
    for (const Sample& sample : kSamples) {
        if (sample.cellElement)
            add(Element(sample.cellElement, sample.content));
    }
    // The three items carry source IDs 17, -2 and none. Their values are short text, empty and
    // integer, as the list test expects.
    add("<List><listItem sourceRecordHistoryId='17'><ShortText>first</ShortText></listItem>"
        "<listItem sourceRecordHistoryId='-2'><Empty/></listItem>"
        "<listItem><Integer>5</Integer></listItem></List>");
    add("<Empty/>");
    // An empty cell element is the cell without a value, whose type is expected to read as null.
    add("");
    return "<a><TabularDataValue><columns>" + columns + "</columns><rows><row identity='9'><Cells>" + cells +
           "</Cells></row></rows><summaryRow/></TabularDataValue></a>";
}

TabularDataType* TableOf(AttributeValue* value)
{
    TabularDataType* table = nullptr;
    // This returns the borrowed table, or stays null when the value holds none.
    AttributeValue_GetTabularDataTypeRef(value, &table);
    return table;
}

TabularDataCell* CellAt(TabularDataType* table, int index)
{
    TabularDataRow* row = nullptr;
    // The sample table has one row, so row 0 is always the one taken.
    TabularDataType_GetTabularDataRowRefs(table, &row, 0);
    TabularDataCell* cell = nullptr;
    TabularDataRow_GetCellRefs(row, &cell, index);
    return cell;
}

TEST_F(CAPITypedValues, TableCellsCopyOnlyIntoTheirOwnClass)
{
    Fragment xml(SampleTable());
    SmartPtr<AttributeValue> value = AttributeValue::CreateOne(xml.Root());
    TabularDataType* table = TableOf(value.Get());
    ASSERT_TRUE(table);
    int index = 0;
    for (const Sample& sample : kSamples) {
        if (!sample.cellElement)
            continue;
        // The cell index advances only for samples that have a cell element. This keeps it in step
        // with the columns that SampleTable added.
        TabularDataCell* cell = CellAt(table, index++);
        ASSERT_TRUE(cell);
        EXPECT_EQ(TakeString(TabularDataCell_GetDataType(cell)), sample.code);
        ExpectOnlyMatchingCopies(
            sample.code, cell->GetData().Get(),
            [&](const Kind& kind) { return kind.fromCell ? kind.fromCell(cell) : kind.fresh; }, sample.code);
    }
    struct Other {
        const char* type;
        bool list;
    };
    // These three cells come after the sample cells: a list with type "LIST", an empty value with
    // "EMPT", and a cell without a value, whose null type prints as "<null>".
    for (const Other& other : {Other{"LIST", true}, Other{"EMPT", false}, Other{"<null>", false}}) {
        TabularDataCell* cell = CellAt(table, index++);
        EXPECT_EQ(TakeString(TabularDataCell_GetDataType(cell)), other.type);
        ExpectOnlyMatchingCopies(
            "", nullptr, [&](const Kind& kind) { return kind.fromCell ? kind.fromCell(cell) : kind.fresh; },
            other.type);
        // The address of `index` is only a marker, compared and never followed. It shows whether
        // the list getter wrote anything.
        ListDataType* const before = reinterpret_cast<ListDataType*>(&index);
        ListDataType* list = before;
        TabularDataCell_GetListDataValueRef(cell, &list);
        // Only the list cell writes, and it writes a pointer to the list the cell itself holds,
        // not a copy.
        EXPECT_EQ(list, other.list ? cell->GetData().Get() : before) << other.type;
    }
}

TEST_F(CAPITypedValues, ListItemsAreBorrowedAndCopyOnlyIntoTheirOwnClass)
{
    Fragment xml(SampleTable());
    SmartPtr<AttributeValue> value = AttributeValue::CreateOne(xml.Root());
    TabularDataType* table = TableOf(value.Get());
    // The last three columns are the list, empty and valueless cells. There are 11 sample cells
    // plus 3, giving 14 columns, so the list is at column 11.
    const int listColumn = TabularDataType_GetNumberOfColumnRefs(table) - 3;
    ListDataType* list = nullptr;
    TabularDataCell_GetListDataValueRef(CellAt(table, listColumn), &list);
    ASSERT_TRUE(list);
    ASSERT_EQ(ListDataType_GetNumberOfItemRefs(list), 3);

    ListItem* items[3] = {};
    for (int i = 0; i < 3; ++i)
        ListDataType_GetItemRefs(list, &items[i], i);
    // The three references point into one array the list owns. Items 0 and 2 are therefore exactly
    // two elements apart.
    EXPECT_EQ(items[2] - items[0], 2);  // the list's own storage
    // Out-of-range indexes, including the extremes of int, must leave `out` holding item 1 as it
    // was.
    for (int index : {-1, 3, INT_MIN, INT_MAX}) {
        ListItem* out = items[1];
        ListDataType_GetItemRefs(list, &out, index);
        EXPECT_EQ(out, items[1]) << index;
    }
    // A null destination or a null list must be accepted without changing anything. The second
    // spacing check confirms that items[0] was not overwritten.
    ListDataType_GetItemRefs(list, nullptr, 0);
    ListDataType_GetItemRefs(nullptr, &items[0], 1);
    EXPECT_EQ(items[2] - items[0], 2);

    struct Expected {
        const char* type;
        int source;
    };
    // An empty value is no list item's kind: that item holds no value.
    const Expected expected[] = {{"STXT", 17}, {"<null>", -2}, {"INPT", 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(TakeString(ListItem_GetDataType(items[i])), expected[i].type);
        EXPECT_EQ(ListItem_GetSourceRecordHistoryId(items[i]), expected[i].source);
        // Each item's held value is kept alive through this SmartPtr while its getters run.
        SmartPtr<IDataValue> held = items[i]->GetDataValue();
        ExpectOnlyMatchingCopies(
            expected[i].type, held.Get(),
            [&](const Kind& kind) { return kind.fromItem ? kind.fromItem(items[i]) : kind.fresh; },
            expected[i].type);
    }
    // Null handles give 0 for the source ID and the count, and null for the type.
    EXPECT_EQ(ListItem_GetSourceRecordHistoryId(nullptr), 0);
    EXPECT_EQ(ListItem_GetDataType(nullptr), nullptr);
    EXPECT_EQ(ListDataType_GetNumberOfItemRefs(nullptr), 0);
}

TEST_F(CAPITypedValues, TabularReferenceOfAnAttributeValue)
{
    Fragment tabular(SampleTable());
    SmartPtr<AttributeValue> table = AttributeValue::CreateOne(tabular.Root());
    Fragment text("<a><ShortTextDataValue>x</ShortTextDataValue></a>");
    SmartPtr<AttributeValue> shortText = AttributeValue::CreateOne(text.Root());
    SmartPtr<AttributeValue> empty(new AttributeValue());

    // The address of `tabular` is used only as a marker, to see whether the getter writes. It is
    // never followed.
    TabularDataType* const before = reinterpret_cast<TabularDataType*>(&tabular);
    struct Case {
        const char* what;
        AttributeValue* value;
        TabularDataType* expected;
    };
    // The test expects a null handle and a value without a value to write null. A short-text value
    // leaves the marker, and a table value gives the very object it holds.
    const Case cases[] = {
        {"null handle", nullptr, nullptr},
        {"no value", empty.Get(), nullptr},
        {"short text", shortText.Get(), before},
        {"table", table.Get(), static_cast<TabularDataType*>(table->GetDataValue().Get())},
    };
    for (const Case& c : cases) {
        // The getter is called twice, so it must hand out the same held table both times rather
        // than a new copy.
        for (int call = 0; call < 2; ++call) {  // the same borrowed table each time
            TabularDataType* out = before;
            AttributeValue_GetTabularDataTypeRef(c.value, &out);
            EXPECT_EQ(out, c.expected) << c.what;
        }
        // A null destination must be accepted for every case.
        AttributeValue_GetTabularDataTypeRef(c.value, nullptr);
    }
    // A copy shares the table, so the borrowed reference reaches it too.
    AttributeValue copy;
    // Assigning one attribute value to another shares the held table. A borrowed reference taken
    // from either one therefore reaches the same object.
    copy = *table;
    EXPECT_EQ(TableOf(&copy), TableOf(table.Get()));
}

// Null destinations with values that match: nothing is written anywhere.
TEST_F(CAPITypedValues, NullDestinationsAndHoldersWithMatchingValues)
{
    Fragment xml(SampleTable());
    SmartPtr<AttributeValue> value = AttributeValue::CreateOne(xml.Root());
    TabularDataType* table = TableOf(value.Get());
    // Cell 2 is the short-text sample, because the cells follow the order of kSamples (RNGE, POIN,
    // STXT and so on).
    TabularDataCell* text = CellAt(table, 2);
    ASSERT_EQ(TakeString(TabularDataCell_GetDataType(text)), "STXT");
    // These getters are given values that match their class, but null destinations. They must
    // write nowhere.
    TabularDataCell_GetShortTextDataValue(text, nullptr);
    TabularDataCell_GetListDataValueRef(CellAt(table, TabularDataType_GetNumberOfColumnRefs(table) - 3), nullptr);
    ListDataType* list = nullptr;
    TabularDataCell_GetListDataValueRef(CellAt(table, TabularDataType_GetNumberOfColumnRefs(table) - 3), &list);
    ListItem* item = nullptr;
    ListDataType_GetItemRefs(list, &item, 0);
    ASSERT_EQ(TakeString(ListItem_GetDataType(item)), "STXT");
    ListItem_GetShortTextDataValue(item, nullptr);
    AttributeValue_GetTabularDataTypeRef(value.Get(), nullptr);

    Fragment integer("<a><IntegerDataValue>7</IntegerDataValue></a>");
    SmartPtr<AttributeValue> seven = AttributeValue::CreateOne(integer.Root());
    AttributeValue_GetIntegerDataValue(seven.Get(), nullptr);
    IntegerDataType* out = IntegerDataType_Create();
    // The null holder writes nothing, and the matching holder copies 7. The null holders that
    // follow must leave that 7 in place.
    for (auto* holder : {static_cast<AttributeValue*>(nullptr), seven.Get()})
        AttributeValue_GetIntegerDataValue(holder, out);
    ListItem_GetIntegerDataValue(nullptr, out);
    TabularDataCell_GetIntegerDataValue(nullptr, out);
    EXPECT_EQ(out->GetValue(), 7);
    IntegerDataType_Destroy(&out);
    // Destroy takes the handle's address and sets the handle to null.
    EXPECT_EQ(out, nullptr);
}

// Handles of value classes are passed where an IDataValue* is taken: the
// addresses must be the same object's.
TEST_F(CAPITypedValues, ValueHandlesHandedToACellComeBackThroughItsGetters)
{
    struct Maker {
        const char* code;
        std::function<IDataValue*()> create;  // as a C caller passes it: the same address
    };
    // The implicit upcast must give the same address as the handle. Only then does the
    // reinterpret_cast, which is what a C caller does in effect, point at the IDataValue part.
    auto raw = [](auto* handle) {
        IDataValue* converted = handle;
        EXPECT_EQ(static_cast<void*>(converted), static_cast<void*>(handle));
        return reinterpret_cast<IDataValue*>(handle);
    };
    const Maker makers[] = {
        {"RNGE", [&] { RangeDataType* v = RangeDataType_Create(); v->SetLow(2.5); return raw(v); }},
        {"POIN", [&] { PointDataType* v = PointDataType_Create(); v->SetUnitSymbol("K"); return raw(v); }},
        {"STXT", [&] { ShortTextDataType* v = ShortTextDataType_Create(); v->SetValue("s"); return raw(v); }},
        {"LTXT", [&] { LongTextDataType* v = LongTextDataType_Create(); v->SetValue("l"); return raw(v); }},
        {"DISC",
         [&] {
             DiscreteDataType* v = DiscreteDataType_Create();
             SmartPtr<DiscreteValue> choice(new DiscreteValue());
             choice->SetValue("Class A");
             v->AddDiscreteValue(choice);
             return raw(v);
         }},
        {"INPT", [&] { IntegerDataType* v = IntegerDataType_Create(); v->SetValue(-3); return raw(v); }},
        {"LOGI", [&] { LogicalDataType* v = LogicalDataType_Create(); v->SetValue(true); return raw(v); }},
        {"HLNK", [&] { HyperlinkDataType* v = HyperlinkDataType_Create(); v->SetValue("h"); return raw(v); }},
        {"FILE", [&] { FileDataType* v = FileDataType_Create(); v->SetFileName("f.txt"); return raw(v); }},
        {"DTTM", [&] { DateTimeDataType* v = DateDataType_Create(); v->SetValue("2020"); return raw(v); }},
        {"PICT", [&] { PictureDataType* v = PictureDataType_Create(); v->SetContentType("image/png"); return raw(v); }},
        {"TABL", [&] { return raw(TabularDataType_Create()); }},
    };
    // A table with one column and one created row gives a single cell, which is reused for every
    // maker.
    TabularDataType* table = TabularDataType_Create();
    TabularDataType_AddColumn(table, "Any");
    TabularDataRow* row = nullptr;
    TabularDataType_CreateRowRef(table, &row);
    TabularDataCell* cell = nullptr;
    TabularDataRow_GetCellRefs(row, &cell, 0);
    ASSERT_TRUE(cell);
    for (const Maker& maker : makers) {
        IDataValue* value = maker.create();
        const std::string written = Written(*value);
        // The cell keeps the pointer it is given, so the test frees none of the values. The last
        // one goes with the table.
        TabularDataCell_SetDataAndClaim(cell, value);  // frees the value handed over before
        EXPECT_EQ(TakeString(TabularDataCell_GetDataType(cell)), maker.code);
        // The cell holds the very object that was passed in, not a copy, so the getters below read
        // back the maker's value.
        EXPECT_EQ(cell->GetData().Get(), value);
        ExpectOnlyMatchingCopies(
            maker.code, value, [&](const Kind& kind) { return kind.fromCell ? kind.fromCell(cell) : kind.fresh; },
            maker.code);
    }
    TabularDataType_Destroy(&table);
}

}  // namespace
