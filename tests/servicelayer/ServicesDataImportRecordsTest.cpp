// The SetRecordAttributes messages: records to create, update or copy, the
// values written into them, and the imported records of the answer.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "DataImportRecords.h"
#include "KXBinaryValues.h"
#include "KXFunctionalTypes.h"
#include "KXListValues.h"
#include "KXTabularValue.h"
#include "MessageTestSupport.h"
#include "ServicesTestRecords.h"

namespace {

// Same helpers as for the link messages: a reference to the record with this identity in "MatDB",
// and the XML the shared helper gives for it.
SmartPtr<RecordReference> Record(int identity) { return hvx::test::TestRecord("MatDB", identity); }
std::string RecordXml(int identity) { return hvx::test::TestRecordXml("MatDB", identity); }

// Turns a setup callback into a writer for RunWriterTable. Each run builds a new default request,
// applies setUp to it, and writes it into e.
std::function<void(XmlNode<char>*)> Request(std::function<void(SetRecordAttributesRequest&)> setUp)
{
    return [setUp](XmlNode<char>* e) {
        SetRecordAttributesRequest request;
        setUp(request);
        request.CreateXMLNode(e);
    };
}

// Builds an import record with only its mode and name set. Every other part keeps ImportRecord's
// default, so a row can show just what the mode changes.
SmartPtr<ImportRecord> RecordInMode(ImportRecordModes::eImportRecordMode mode, const char* name = "")
{
    return Make<ImportRecord>([=](ImportRecord& r) {
        r.SetImportRecordMode(mode);
        r.SetRecordName(name);
    });
}

// The error mode a default SetRecordAttributesRequest writes, and what an assignment from a new
// request brings back. Here the default is the permissive mode, unlike the link request, which
// starts at FaultAndRollbackOnAnyError.
const std::string kPermissive = "<dat:importErrorMode>LogAndContinueWherePossible</dat:importErrorMode>";

TEST(ServicesDataImportRecords, RequestWriter)
{
    RunWriterTable({
        {"default request", Request([](SetRecordAttributesRequest&) {}),
         "<e><dat:importRecords/>" + kPermissive + "</e>"},
        {"default record is a create with release, folder flag and empty parent",
         Request([](SetRecordAttributesRequest& r) { r.AddImportRecord(SmartPtr<ImportRecord>(new ImportRecord())); }),
         "<e><dat:importRecords><hbt:create><hbt:importAttributeValues/><hbt:releaseRecord>1</hbt:releaseRecord>"
         "<hbt:isFolder>0</hbt:isFolder><hbt:parentRecord/></hbt:create></dat:importRecords>" +
             kPermissive + "</e>"},
        {"records in list order, each under its mode's element",
         Request([](SetRecordAttributesRequest& r) {
             // For the update, the name is written and the existing record appears as hbt:record,
             // with no parentRecord. The null entry after it is skipped. For the copy,
             // SetRelease(false) drops releaseRecord entirely instead of writing 0, and the fourth
             // constructor argument shows up as isFolder 1. Its record appears as
             // hbt:sourceRecord, followed by an empty parentRecord.
             r.AddImportRecord(SmartPtr<ImportRecord>(new ImportRecord(Record(5), "S355", ImportRecordModes::Update,
                                                                       false)));
             r.AddImportRecord(SmartPtr<ImportRecord>());
             SmartPtr<ImportRecord> copy(new ImportRecord(Record(6), "", ImportRecordModes::Copy, true));
             copy->SetRelease(false);
             r.AddImportRecord(copy);
         }),
         "<e><dat:importRecords><hbt:update><hbt:importAttributeValues/><hbt:releaseRecord>1</hbt:releaseRecord>"
         "<hbt:recordName>S355</hbt:recordName><hbt:isFolder>0</hbt:isFolder><hbt:record>" +
             RecordXml(5) +
             "</hbt:record></hbt:update><hbt:copy><hbt:importAttributeValues/><hbt:isFolder>1</hbt:isFolder>"
             "<hbt:sourceRecord>" +
             RecordXml(6) + "</hbt:sourceRecord><hbt:parentRecord/></hbt:copy></dat:importRecords>" + kPermissive +
             "</e>"},
        {"copy with destination, subsets replaced, a null subset left empty",
         Request([](SetRecordAttributesRequest& r) {
             // The copy writes UpdateSubsetsMode and subsetReferences after isFolder and before
             // sourceRecord, and its destination parent fills parentRecord. The null subset writes
             // an empty hbt:subset, whereas null records and values in other lists are skipped.
             SmartPtr<ImportRecord> copy(new ImportRecord(Record(6), "Copy of S355", ImportRecordModes::Copy, false));
             copy->SetCopyDestinationParent(Record(2));
             copy->SetUpdateSubsetsMode(ImportRecord::UpdateSubsets::Replace);
             copy->AddSubsetReference(Make<SubsetReference>([](SubsetReference& s) {
                 s.SetDBKey("MatDB");
                 s.SetSubsetIdentity(3);
             }));
             copy->AddSubsetReference(SmartPtr<SubsetReference>());
             r.AddImportRecord(copy);
         }),
         "<e><dat:importRecords><hbt:copy><hbt:importAttributeValues/><hbt:releaseRecord>1</hbt:releaseRecord>"
         "<hbt:recordName>Copy of S355</hbt:recordName><hbt:isFolder>0</hbt:isFolder>"
         "<hbt:UpdateSubsetsMode>Replace</hbt:UpdateSubsetsMode><hbt:subsetReferences><hbt:subset>"
         "<hbt:dbKey>MatDB</hbt:dbKey><hbt:subsetIdentity>3</hbt:subsetIdentity></hbt:subset><hbt:subset/>"
         "</hbt:subsetReferences><hbt:sourceRecord>" +
             RecordXml(6) + "</hbt:sourceRecord><hbt:parentRecord>" + RecordXml(2) +
             "</hbt:parentRecord></hbt:copy></dat:importRecords>" + kPermissive + "</e>"},
        {"subset modes: Append, and a value outside the table written empty",
         Request([](SetRecordAttributesRequest& r) {
             // On a create, the existing record is written as parentRecord. The same slot is
             // written as hbt:record on an update and as hbt:sourceRecord on a copy.
             r.AddImportRecord(Make<ImportRecord>([](ImportRecord& i) {
                 i.SetUpdateSubsetsMode(ImportRecord::UpdateSubsets::Append);
                 i.SetExistingRecord(Record(1));
             }));
             r.AddImportRecord(Make<ImportRecord>([](ImportRecord& i) {
                 // Mode 9 is outside the table. It still writes an UpdateSubsetsMode element, but
                 // an empty one, while a record that never set a subset mode writes none.
                 i.SetUpdateSubsetsMode(static_cast<ImportRecord::UpdateSubsets::eMode>(9));
             }));
         }),
         "<e><dat:importRecords><hbt:create><hbt:importAttributeValues/><hbt:releaseRecord>1</hbt:releaseRecord>"
         "<hbt:isFolder>0</hbt:isFolder><hbt:UpdateSubsetsMode>Append</hbt:UpdateSubsetsMode><hbt:parentRecord>" +
             RecordXml(1) +
             "</hbt:parentRecord></hbt:create><hbt:create><hbt:importAttributeValues/><hbt:releaseRecord>1"
             "</hbt:releaseRecord><hbt:isFolder>0</hbt:isFolder><hbt:UpdateSubsetsMode/><hbt:parentRecord/>"
             "</hbt:create></dat:importRecords>" +
             kPermissive + "</e>"},
    });
}

TEST(ServicesDataImportRecords, ErrorModeAndCommitThreshold)
{
    struct Case {
        int threshold;
        const char* tail;
    };
    // Thresholds -1 and 0 write no transactionControl element. Thresholds 1 and 250 write one,
    // with the number as its hbtCommitThreshold attribute. So only a positive threshold reaches
    // the XML.
    for (const Case& c : {Case{-1, ""}, Case{0, ""}, Case{1, "<dat:transactionControl hbtCommitThreshold=\"1\"/>"},
                          Case{250, "<dat:transactionControl hbtCommitThreshold=\"250\"/>"}}) {
        SetRecordAttributesRequest request;
        ImportErrorModes::eImportErrorMode strict = ImportErrorModes::FaultAndRollbackOnAnyError;
        // The enum setter replaces the permissive default, and the strict mode's text is what gets
        // written.
        request.SetImportErrorMode(strict);
        request.SetCommitThreshold(c.threshold);
        EXPECT_EQ(WrittenXml(request), std::string("<e><dat:importRecords/><dat:importErrorMode>"
                                                   "FaultAndRollbackOnAnyError</dat:importErrorMode>") +
                                           c.tail + "</e>")
            << c.threshold;
    }
    // The threshold is written only by a request with a default threshold of -1.
    SetRecordAttributesRequest fresh;
    // Assigning a new request over one with threshold 10 brings back both defaults. The result
    // writes no transactionControl and the permissive error mode.
    SetRecordAttributesRequest copy;
    copy.SetCommitThreshold(10);
    copy = fresh;
    EXPECT_EQ(WrittenXml(copy), "<e><dat:importRecords/>" + kPermissive + "</e>");
}

TEST(ServicesDataImportRecords, ImportAttributeValueWriter)
{
    // A default value holds an empty attribute reference, which writes a dbKey with no text, and
    // no data value. One built from two null pointers writes nothing. Each part appears only when
    // its pointer is set.
    RunWriterTable({
        {"default: an empty attribute reference and no value",
         [](XmlNode<char>* e) { ImportAttributeValue().CreateXMLNode(e); },
         "<e><hbt:attribute><hbt:dbKey/></hbt:attribute></e>"},
        {"neither set", [](XmlNode<char>* e) {
             ImportAttributeValue(SmartPtr<IDataValue>(), SmartPtr<AttributeReference>()).CreateXMLNode(e);
         },
         "<e/>"},
        {"a text value into an attribute by name",
         [](XmlNode<char>* e) {
             // A reference by name writes isStandard="false" on hbt:name, with the table's name
             // before the attribute name. The value is written under hbt:value, in an element
             // named after its type: ShortTextDataValue here.
             SmartPtr<AttributeReference> attribute(new AttributeReference());
             attribute->SetDBKey("MatDB");
             attribute->SetName("Grade");
             attribute->SetPartialTableReference(PartialTableReference::CreateOneFromTableName("Wrought steels"));
             SmartPtr<ShortTextDataType> text(new ShortTextDataType());
             text->SetValue("S235JR");
             ImportAttributeValue(SmartPtr<IDataValue>(text.Get()), attribute).CreateXMLNode(e);
         },
         "<e><hbt:attribute><hbt:dbKey>MatDB</hbt:dbKey><hbt:name hbt:isStandard=\"false\"><hbt:table>"
         "<hbt:tableName>Wrought steels</hbt:tableName></hbt:table><hbt:attributeName>Grade</hbt:attributeName>"
         "</hbt:name></hbt:attribute><hbt:value><hbt:ShortTextDataValue>S235JR</hbt:ShortTextDataValue>"
         "</hbt:value></e>"},
        {"a value without attribute",
         [](XmlNode<char>* e) {
             ImportAttributeValue value;
             // With the reference cleared, only hbt:value is written. The integer keeps its sign.
             value.SetAttributeReference(SmartPtr<AttributeReference>());
             value.SetDataValue(Make<IntegerDataType>([](IntegerDataType& i) { i.SetValue(-7); }));
             value.CreateXMLNode(e);
         },
         "<e><hbt:value><hbt:IntegerDataValue>-7</hbt:IntegerDataValue></hbt:value></e>"},
    });
}

// Every kind of value goes into "hbt:value" under its import element name,
// filled by the value's own writer.
class ServicesDataImportValues : public StartedLibrary {};

// Swaps the element name "e" in a writer's output for name. substr(2) drops "<e" and keeps any
// attributes and the rest. The closing tag is replaced only when the text ends in "</e>". For
// example, "<e>v</e>" becomes "<hbt:X>v</hbt:X>", and "<e a=\"1\"/>" becomes "<hbt:X a=\"1\"/>".
std::string Renamed(const std::string& written, const std::string& name)
{
    // "<e ...>...</e>" or "<e .../>" -> the same element named `name`.
    std::string xml = "<" + name + written.substr(2);
    const std::string close = "</e>";
    // The size check keeps compare within the string for short results such as "<hbt:X/>", which
    // have no closing tag.
    if (xml.size() > close.size() && xml.compare(xml.size() - close.size(), close.size(), close) == 0)
        xml.replace(xml.size() - close.size(), close.size(), "</" + name + ">");
    return xml;
}

TEST_F(ServicesDataImportValues, EveryKindUnderItsImportName)
{
    // A one-column table with a single row whose cell holds the text "C". Further down, the only
    // check on it is that "C" appears somewhere in the written output.
    SmartPtr<TabularDataType> table = TabularDataType::CreateOne();
    table->AddColumn(TabularColumn::CreateOne("Element"));
    SmartPtr<TabularDataRow> row = table->PushRow();
    row->At(0)->SetData(Make<ShortTextDataType>([](ShortTextDataType& t) { t.SetValue("C"); }));

    // A point value in MPa with one point, 235. It is written out in full below, where 235 appears
    // as 2.35000000000000000e+02.
    SmartPtr<PointDataType> point(new PointDataType());
    point->SetUnitSymbol("MPa");
    point->AddPoint(Make<PointValueWithParameters>([](PointValueWithParameters& p) { p.SetValue(235); }));

    struct Kind {
        SmartPtr<IDataValue> value;
        const char* name;
    };
    // Each value paired with the import element name it must get. The order matters: kinds[0] (the
    // point) and kinds[11] (the table) are indexed directly further down.
    const std::vector<Kind> kinds = {
        {SmartPtr<IDataValue>(point.Get()), "PointDataValue"},
        {Make<RangeDataType>([](RangeDataType& r) { r.SetLow(235); r.SetHigh(275); }), "RangeDataValue"},
        {Make<IntegerDataType>([](IntegerDataType& i) { i.SetValue(42); }), "IntegerDataValue"},
        {Make<LogicalDataType>([](LogicalDataType& l) { l.SetValue(true); }), "LogicalDataValue"},
        {Make<DiscreteDataType>([](DiscreteDataType& d) {
             d.AddDiscreteValue(Make<DiscreteValue>([](DiscreteValue& v) { v.SetValue("C3"); }));
         }),
         "DiscreteDataValue"},
        {Make<ShortTextDataType>([](ShortTextDataType& t) { t.SetValue("S235JR"); }), "ShortTextDataValue"},
        {Make<LongTextDataType>([](LongTextDataType& t) { t.SetValue("Hot rolled & tested"); }), "LongTextDataValue"},
        {Make<DateTimeDataType>([](DateTimeDataType& t) { t.SetValue("2021-03-04T00:00:00Z"); }), "DateDataValue"},
        {Make<HyperlinkDataType>([](HyperlinkDataType& h) { h.SetValue("http://127.0.0.1/s.pdf"); }),
         "HyperlinkDataValue"},
        {Make<PictureDataType>([](PictureDataType& p) { p.SetData("\x89PNG"); }), "PictureDataValue"},
        {Make<FileDataType>([](FileDataType& f) {
             f.SetData("cert");
             f.SetFileName("cert.txt");
         }),
         "FileDataValue"},
        {SmartPtr<IDataValue>(table.Get()), "TabularDataImportValue"},
        {SmartPtr<IDataValue>(new FloatFunctionalSeriesDataType()), "FloatFunctionalSeriesDataValue"},
        {SmartPtr<IDataValue>(new FloatFunctionalGriddedDataType()), "FloatFunctionalGriddedDataValue"},
        {SmartPtr<IDataValue>(new EmptyDataType()), "Empty"},
    };
    // The import output must equal the value's own written XML with "e" renamed to "hbt:" plus the
    // kind's name, wrapped in hbt:value. So for every kind, the import writer adds nothing but the
    // new name and the wrapper.
    for (const Kind& kind : kinds) {
        const ImportAttributeValue value(kind.value, SmartPtr<AttributeReference>());
        EXPECT_EQ(WrittenXml(value),
                  "<e><hbt:value>" + Renamed(WrittenXml(*kind.value), std::string("hbt:") + kind.name) +
                      "</hbt:value></e>")
            << kind.name;
    }

    // Two written out in full: the value's own attributes and children land on its import element.
    EXPECT_EQ(WrittenXml(ImportAttributeValue(kinds[0].value, SmartPtr<AttributeReference>())),
              "<e><hbt:value><hbt:PointDataValue hbt:isNotApplicable=\"false\"><hbt:Estimated>false</hbt:Estimated>"
              "<hbt:UnitSymbol>MPa</hbt:UnitSymbol><hbt:Parameters/><hbt:Point><hbt:Value>2.35000000000000000e+02"
              "</hbt:Value><hbt:ValueParameters/></hbt:Point></hbt:PointDataValue></hbt:value></e>");
    // The table's import element is TabularDataImportValue, and its content must start with Rows
    // and then a Row element.
    const std::string tabular = WrittenXml(ImportAttributeValue(kinds[11].value, SmartPtr<AttributeReference>()));
    EXPECT_EQ(tabular.rfind("<e><hbt:value><hbt:TabularDataImportValue><hbt:Rows><hbt:Row", 0), 0u) << tabular;
    EXPECT_NE(tabular.find("C"), std::string::npos) << tabular;

    // The values go into the record in list order.
    SmartPtr<ImportRecord> record(new ImportRecord(Record(9), "", ImportRecordModes::Update, false));
    // The values are added in the order of kinds, followed by a null. Each search below starts
    // from the previous match, so every kind must appear after the one before it.
    for (const Kind& kind : kinds) {
        record->AddImportAttributeValue(
            SmartPtr<ImportAttributeValue>(new ImportAttributeValue(kind.value, SmartPtr<AttributeReference>())));
    }
    record->AddImportAttributeValue(SmartPtr<ImportAttributeValue>());
    const std::string written = WrittenXml(*record);
    std::string::size_type at = 0;
    for (const Kind& kind : kinds) {
        at = written.find(std::string("<hbt:importAttributeValue><hbt:value><hbt:") + kind.name, at);
        ASSERT_NE(at, std::string::npos) << kind.name;
    }
    // The trailing null value is skipped, rather than written as an empty importAttributeValue.
    EXPECT_EQ(written.find("<hbt:importAttributeValue/>"), std::string::npos);
}

TEST(ServicesDataImportRecords, RecordModesSurviveTheirOwnText)
{
    using M = ImportRecordModes;
    struct Case {
        const char* text;
        M::eImportRecordMode mode;
    };
    // FromString accepts only the capitalised and the all-lower-case spellings. Upper case, empty
    // text, a leading space and an unknown word all give NoMode.
    for (const Case& c : {Case{"Update", M::Update}, Case{"update", M::Update}, Case{"Create", M::Create},
                          Case{"create", M::Create}, Case{"Copy", M::Copy}, Case{"copy", M::Copy},
                          Case{"COPY", M::NoMode}, Case{"", M::NoMode}, Case{" copy", M::NoMode},
                          Case{"delete", M::NoMode}})
        EXPECT_EQ(M::ImportRecordMode_FromString(c.text), c.mode) << c.text;
    // Each of the three real modes turns into text and back into the same mode.
    for (M::eImportRecordMode mode : {M::Update, M::Create, M::Copy})
        EXPECT_EQ(M::ImportRecordMode_FromString(M::ImportRecordMode_ToString(mode)), mode);
    // Any value outside the three modes, 3 included, turns into empty text. On a record, such a
    // mode names no element.
    for (int mode : {3, -1, 99})
        EXPECT_EQ(M::ImportRecordMode_ToString(static_cast<M::eImportRecordMode>(mode)), "") << mode;
}

// A record whose mode names no element would never reach the server while
// the call reports success: writing refuses the whole request instead.
TEST(ServicesDataImportRecords, RecordWithoutModeIsNeverDroppedSilently)
{
    // For each bad mode, writing throws std::invalid_argument. The message starts with the request
    // name, the record's zero-based position (1, after the good record) and its name in quotes,
    // and it contains the mode's number. The target stays "<e/>", so the good record before it is
    // not written either.
    for (int mode : {3, -1, 99}) {
        WriteTarget target;
        SetRecordAttributesRequest request;
        request.AddImportRecord(RecordInMode(ImportRecordModes::Create, "kept"));
        request.AddImportRecord(
            RecordInMode(static_cast<ImportRecordModes::eImportRecordMode>(mode), "Plate 12"));
        try {
            request.CreateXMLNode(target.Element());
            ADD_FAILURE() << "no exception for mode " << mode;
        } catch (const std::invalid_argument& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind("SetRecordAttributes: import record 1 (\"Plate 12\")", 0), 0u) << text;
            EXPECT_NE(text.find(std::to_string(mode)), std::string::npos) << text;
        }
        EXPECT_EQ(target.Xml(), "<e/>") << mode;
    }
    // A record whose mode came from the text "create" is imported.
    SetRecordAttributesRequest request;
    // The mode read from the text "create" is Create, so this record is written normally under
    // hbt:create.
    request.AddImportRecord(RecordInMode(ImportRecordModes::ImportRecordMode_FromString("create")));
    EXPECT_NE(WrittenXml(request).find("<hbt:create>"), std::string::npos);

    // Outside a document nothing is written, so nothing is refused.
    XmlDocument<char> document;
    XmlNode<char>* loose = XMLUtilites::CreateNode("e", std::string(), &document);
    SetRecordAttributesRequest bad;
    bad.AddImportRecord(RecordInMode(ImportRecordModes::NoMode));
    EXPECT_NO_THROW(bad.CreateXMLNode(loose));
    // A null target is also accepted without throwing, even though the record has NoMode.
    EXPECT_NO_THROW(bad.CreateXMLNode(nullptr));
}

TEST(ServicesDataImportRecords, ImportRecordAccessorsAndCopy)
{
    // The constructor's name and mode read back unchanged, and its record comes back as the
    // existing record.
    ImportRecord record(Record(4), "Plate", ImportRecordModes::Copy, true);
    EXPECT_EQ(record.GetRecordName(), "Plate");
    EXPECT_EQ(record.GetImportRecordMode(), ImportRecordModes::Copy);
    EXPECT_TRUE(record.GetRelease());
    EXPECT_EQ(record.GetExistingRecord()->GetIdentity(), 4);
    record.AddImportAttributeValue(SmartPtr<ImportAttributeValue>(new ImportAttributeValue()));
    record.AddSubsetReference(SmartPtr<SubsetReference>(new SubsetReference()));
    record.SetCopyDestinationParent(Record(8));
    record.SetUpdateSubsetsMode(ImportRecord::UpdateSubsets::Append);

    ImportRecord copy;
    // Assignment shares each element of both lists and the existing record rather than copying
    // them, and the copy writes the same XML.
    copy = record;
    EXPECT_EQ(WrittenXml(copy), WrittenXml(record));
    EXPECT_TRUE(copy.AccessImportAttributeValues()[0] == record.AccessImportAttributeValues()[0]);
    EXPECT_TRUE(copy.AccessSubsetReferences()[0] == record.AccessSubsetReferences()[0]);
    EXPECT_TRUE(copy.GetExistingRecord() == record.GetExistingRecord());

    ImportAttributeValue value;
    // Assigning a default value over one that holds an empty value makes the copy write the
    // default's XML: an empty attribute reference and no value.
    ImportAttributeValue valueCopy(SmartPtr<IDataValue>(new EmptyDataType()), SmartPtr<AttributeReference>());
    valueCopy = value;
    EXPECT_EQ(WrittenXml(valueCopy), WrittenXml(value));
}

std::string Imported(const XmlNode<char>* node)
{
    // The response read from node is assigned into a local copy, and the list is taken from that
    // copy, so every row also checks assignment. Each record prints as short name, long name and
    // identity, with fullName giving the long name.
    SmartPtr<SetRecordAttributesResponse> response = SetRecordAttributesResponse::CreateOne(node);
    SetRecordAttributesResponse copy;
    copy = *response;
    std::string text;
    for (const SmartPtr<NamedRecord>& record : copy.AccessRecordsImported())
        text += record->GetShortName() + "/" + record->GetLongName() + "/" +
                std::to_string(record->GetRecordReference()->GetIdentity()) + ";";
    return text;
}

TEST(ServicesDataImportRecords, ResponseReader)
{
    // Row one: an empty record reads as "//0;", and an unknown element inside recordsImported is
    // skipped. Row three: a record outside recordsImported is not read. Row four: prefixes on
    // element names are ignored.
    RunReaderTable({
        {"<r><recordsImported><record><shortName>S235</shortName><fullName>Steel S235</fullName><recordReference>"
         "<identity><recordHistoryIdentity>7001</recordHistoryIdentity></identity></recordReference></record>"
         "<record/><other/></recordsImported></r>",
         Imported, "S235/Steel S235/7001;//0;"},
        {"<r><recordsImported/></r>", Imported, ""},
        {"<r><record><shortName>x</shortName></record></r>", Imported, ""},
        {"<r><a:recordsImported><b:record><b:shortName>p</b:shortName></b:record></a:recordsImported></r>", Imported,
         "p//0;"},
    });
    // An empty recordHistoryIdentity makes reading fail with ReadError::InvalidArgument, rather
    // than being read as 0.
    RunReadErrorTable({
        {"<r><recordsImported><record><recordReference><identity><recordHistoryIdentity/></identity>"
         "</recordReference></record></recordsImported></r>",
         [](const XmlNode<char>* n) { Imported(n); }, ReadError::InvalidArgument},
    });
    // Given a null node, CreateOne returns a null response instead of failing.
    EXPECT_FALSE(SetRecordAttributesResponse::CreateOne(nullptr));
}

}  // namespace
