// The exporter listing messages: GetAvailableExporters and ExportersForRecords.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EngineeringExporters.h"
#include "MessageTestSupport.h"

namespace {

// This is the same per-call writer builder, templated so that both request types can use it.
template <class T>
std::function<void(XmlNode<char>*)> Request(std::function<void(T&)> setUp)
{
    return [setUp](XmlNode<char>* e) {
        T request;
        setUp(request);
        request.CreateXMLNode(e);
    };
}

// Makes a record reference with the given database key and record history identity, as the writers
// expect it.
SmartPtr<RecordReference> Record(const std::string& dbKey, int identity)
{
    SmartPtr<RecordReference> record(new RecordReference());
    record->SetDBKey(dbKey);
    record->SetIdentity(identity);
    return record;
}

TEST(ServicesGetAvailableExporters, Writer)
{
    using R = GetAvailableExportersRequest;
    // A default GetAvailableExporters request writes nothing at all. Set members are written in
    // the fixed order package, model, dbKey, table, versionPolicy, applicabilityTag, whatever
    // order the setters ran in.
    RunWriterTable({
        {"default writes nothing", Request<R>([](R&) {}), "<e/>"},
        {"texts in order, table with the flag",
         Request<R>([](R& r) {
             r.SetApplicabilityTag("crash");
             r.SetVersionPolicy(VersionPolicy::LatestVersionPerName);
             r.SetTable(PartialTableReference::CreateOneFromTableName("Wrought steels"));
             r.SetMatchDb(true);
             r.SetDbKey("Sample_Alloys");
             r.SetModel("Elastic-plastic");
             r.SetPackage("StructSolve");
         }),
         "<e><eng:package>StructSolve</eng:package><eng:model>Elastic-plastic</eng:model>"
         "<eng:dbKey>Sample_Alloys</eng:dbKey><eng:table eng:matchDatabase=\"true\"><hbt:tableName>Wrought steels"
         "</hbt:tableName></eng:table><eng:versionPolicy>LatestVersionPerName</eng:versionPolicy>"
         "<eng:applicabilityTag>crash</eng:applicabilityTag></e>"},
        {"match flag without a table writes nothing",
         Request<R>([](R& r) {
             // The matchDatabase flag is written only as an attribute of the table element, so
             // without a table it disappears and only the policy is written.
             r.SetMatchDb(true);
             r.SetVersionPolicy(VersionPolicy::IncludeAll);
         }),
         "<e><eng:versionPolicy>IncludeAll</eng:versionPolicy></e>"},
        {"table without the flag carries no attribute",
         Request<R>([](R& r) { r.SetTable(PartialTableReference::CreateOneFromTableID(3)); }),
         "<e><eng:table><hbt:tableIdentity>3</hbt:tableIdentity></eng:table></e>"},
        {"policy outside the table is written empty",
         Request<R>([](R& r) { r.SetVersionPolicy(static_cast<VersionPolicy::ePolicy>(7)); }),
         "<e><eng:versionPolicy/></e>"},
    });
}

TEST(ServicesExportersForRecords, Writer)
{
    using R = ExportersForRecordsRequest;
    // Unlike the request above, ExportersForRecords always writes both flags as 0 or 1 and an
    // empty record list. The flags come first and the records come last.
    RunWriterTable({
        {"default: both flags and the empty record list", Request<R>([](R&) {}),
         "<e><eng:packageAndModelRequired>0</eng:packageAndModelRequired><eng:specificAttributeExportersOnly>0"
         "</eng:specificAttributeExportersOnly><hbt:recordReferences/></e>"},
        {"every member, null record skipped",
         Request<R>([](R& r) {
             r.AddRecord(Record("Sample_Alloys", 1001));
             // The null record between 1001 and 1002 is skipped, so the expected list holds two
             // records.
             r.AddRecord(SmartPtr<RecordReference>());
             r.AddRecord(Record("Sample_Alloys", 1002));
             r.SetApplicabilityTag("fatigue");
             r.SetVersionPolicy(VersionPolicy::IncludeAll);
             r.SetModel("Isotropic elastic");
             r.SetPackage("StructSolve");
             r.SetSpecificAttributeExportersOnly(true);
             r.SetPackageAndModelRequired(true);
         }),
         "<e><eng:packageAndModelRequired>1</eng:packageAndModelRequired><eng:specificAttributeExportersOnly>1"
         "</eng:specificAttributeExportersOnly><eng:package>StructSolve</eng:package><eng:model>Isotropic elastic"
         "</eng:model><eng:versionPolicy>IncludeAll</eng:versionPolicy><eng:applicabilityTag>fatigue"
         "</eng:applicabilityTag><hbt:recordReferences><hbt:record><hbt:dbKey>Sample_Alloys</hbt:dbKey>"
         "<hbt:identity><hbt:recordHistoryIdentity>1001</hbt:recordHistoryIdentity></hbt:identity></hbt:record>"
         "<hbt:record><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:identity><hbt:recordHistoryIdentity>1002"
         "</hbt:recordHistoryIdentity></hbt:identity></hbt:record></hbt:recordReferences></e>"},
    });

    // Not under a document: nothing is written.
    XmlDocument<char> document;
    // The node is detached from the document, so neither request type writes anything into it.
    // This holds even for a table with its flag set.
    XmlNode<char>* loose = XMLUtilites::CreateNode("e", std::string(), &document);
    Request<R>([](R& r) { r.SetPackage("P"); })(loose);
    Request<GetAvailableExportersRequest>([](GetAvailableExportersRequest& r) {
        r.SetTable(PartialTableReference::CreateOneFromTableID(1));
        r.SetMatchDb(true);
    })(loose);
    EXPECT_EQ(PrintCompact(loose), "<e/>");
}

TEST(ServicesExporterRequests, AssignmentCopiesEveryMember)
{
    GetAvailableExportersRequest available;
    available.SetPackage("P");
    available.SetModel("M");
    available.SetDbKey("K");
    available.SetMatchDb(true);
    available.SetTable(PartialTableReference::CreateOneFromTableID(4));
    available.SetVersionPolicy(VersionPolicy::IncludeAll);
    available.SetApplicabilityTag("A");
    GetAvailableExportersRequest availableCopy;
    availableCopy = available;
    // Assignment shares the table pointer rather than copying the table, and the written XML of
    // the copy matches the original.
    EXPECT_TRUE(availableCopy.GetTable() == available.GetTable());
    EXPECT_EQ(WrittenXml(availableCopy), WrittenXml(available));

    ExportersForRecordsRequest forRecords;
    forRecords.SetPackageAndModelRequired(true);
    forRecords.SetModel("M");
    forRecords.AddRecord(Record("K", 5));
    ExportersForRecordsRequest forRecordsCopy;
    forRecordsCopy = forRecords;
    EXPECT_TRUE(forRecordsCopy.AccessRecords()[0] == forRecords.AccessRecords()[0]);
    EXPECT_EQ(WrittenXml(forRecordsCopy), WrittenXml(forRecords));
}

// Every field of an exporter as one text: name|version|ok|key|package|model|description|transforms.
std::string ExporterFields(Exporter& exporter)
{
    // Records every exporter field in one string: "ok" for a validated exporter, otherwise "-".
    // Each transform is added as type:id followed by a comma, so there is always a trailing comma
    // after the last one.
    std::string fields = exporter.GetName() + "|" + std::to_string(exporter.GetVersion()) + "|" +
                         (exporter.GetValidatedOk() ? "ok" : "-") + "|" + exporter.GetKey() + "|" +
                         exporter.GetPackage() + "|" + exporter.GetModel() + "|" + exporter.GetDescription() + "|";
    for (const ExporterTransform& t : exporter.GetTransforms())
        fields += std::to_string(t.GetType()) + ":" + t.GetId() + ",";
    return fields;
}

// Each exporter's fields are followed by ";" to keep neighbouring exporters apart.
std::string Available(const XmlNode<char>* node)
{
    SmartPtr<GetAvailableExportersResponse> response = GetAvailableExportersResponse::CreateOne(node);
    std::string fields;
    for (const auto& exporter : response->GetExporters())
        fields += ExporterFields(*exporter) + ";";
    return fields;
}

TEST(ServicesGetAvailableExporters, ResponseReader)
{
    // Exporters are read only as direct children named exporter, with any namespace prefix, so
    // x:exporter counts. Those wrapped in <exporters> or spelled "Exporter" are not read.
    // Transforms are read only inside <transforms>, and <other> is skipped. Every read transform
    // reports type 1, even when type="7" is given. A bare <exporter/> gives version 0 and not
    // validated. " -3x" reads as -3, "YES" reads as validated and "n" does not.
    RunReaderTable({
        {"<r><x:exporter name=\"Elastic card\" version=\"2\" validatedOK=\"true\"><key>k1</key><package>P</package>"
         "<model>M</model><description>D &amp; more</description><transforms><transform id=\"select\"/>"
         "<transform type=\"7\" id=\"convert\"/><other id=\"x\"/></transforms></x:exporter>"
         "<exporter/></r>",
         Available, "Elastic card|2|ok|k1|P|M|D & more|1:select,1:convert,;|0|-|||||;"},
        {"<r><exporter version=\" -3x\" validatedOK=\"YES\"><transform id=\"outside\"/></exporter></r>", Available,
         "|-3|ok|||||;"},
        {"<r><exporters><exporter name=\"wrapped\"/></exporters><Exporter name=\"case\"/></r>", Available, ""},
        {"<r><exporter validatedOK=\"n\"><transforms/></exporter></r>", Available, "|0|-|||||;"},
    });
    // For both the response and a single exporter, a null element yields a null pointer.
    EXPECT_FALSE(GetAvailableExportersResponse::CreateOne(nullptr));
    EXPECT_FALSE(Exporter::CreateOne(nullptr));
}

// Lists each record's identity, or "-" when the entry has no record, followed by
// key=populationState for each of its exporters.
std::string ForRecords(const XmlNode<char>* node)
{
    SmartPtr<ExportersForRecordsResponse> response = ExportersForRecordsResponse::CreateOne(node);
    std::string fields;
    for (const auto& item : response->GetRecords()) {
        fields += item->GetRecord() ? std::to_string(item->GetRecord()->GetIdentity()) : "-";
        for (const auto& exporter : item->GetExporters())
            fields += "," + exporter->GetKey() + "=" + std::to_string(exporter->GetPopulationState());
        fields += ";";
    }
    return fields;
}

TEST(ServicesExportersForRecords, ResponseReader)
{
    // FullyPopulated reads as 1 and PartiallyPopulated as 2, while the lower-case spelling or a
    // missing state gives 0. Only record elements inside <records> are read, and only exporters
    // inside <exporters>. So "Records" or a stray record gives "", and an exporter outside
    // <exporters> leaves the record as "-;".
    RunReaderTable({
        {"<r><records><record><record><dbKey>K</dbKey><identity><recordHistoryIdentity>1001</recordHistoryIdentity>"
         "</identity></record><exporters><exporter><key>a</key><populationState>FullyPopulated</populationState>"
         "</exporter><exporter><key>b</key><populationState>PartiallyPopulated</populationState></exporter>"
         "<exporter><key>c</key><populationState>fullyPopulated</populationState></exporter>"
         "<exporter><key>d</key></exporter></exporters></record><record/></records></r>",
         ForRecords, "1001,a=1,b=2,c=0,d=0;-;"},
        {"<r><Records><record/></Records><record/></r>", ForRecords, ""},
        {"<r><records><record><exporter><key>outside</key></exporter></record></records></r>", ForRecords, "-;"},
    });
    EXPECT_FALSE(ExportersForRecordsResponse::CreateOne(nullptr));

    // The item classes made from a null element: an empty record entry, no exporter.
    SmartPtr<ExportersForRecord> empty = ExportersForRecord::CreateOne(nullptr);
    // Unlike the other readers, ExportersForRecord::CreateOne on null returns an object: it has no
    // record and an empty exporter list.
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->GetRecord());
    EXPECT_TRUE(empty->GetExporters().empty());
    EXPECT_FALSE(ExporterPopulation::CreateOne(nullptr));
}

TEST(ServicesExporterReaders, ConversionErrorsLeaveTheReader)
{
    // Bad numbers and booleans do not fall back to defaults; the reader stops with an error. A
    // version that is not a number or is empty is an invalid argument, and one too large for int
    // is out of range. The boolean attribute rejects an empty value, "validated" and "2",
    // including inside a records response.
    RunReadErrorTable({
        {"<r><exporter version=\"v2\"/></r>", Available, ReadError::InvalidArgument},
        {"<r><exporter version=\"\"/></r>", Available, ReadError::InvalidArgument},
        {"<r><exporter version=\"99999999999\"/></r>", Available, ReadError::OutOfRange},
        {"<r><exporter validatedOK=\"\"/></r>", Available, ReadError::Boolean},
        {"<r><exporter validatedOK=\"validated\"/></r>", Available, ReadError::Boolean},
        {"<r><records><record><exporters><exporter validatedOK=\"2\"/></exporters></record></records></r>",
         ForRecords, ReadError::Boolean},
    });
}

TEST(ServicesExporterReaders, AssignmentKeepsTheTargetsOutcome)
{
    ParsedXml xml("<r><exporter name=\"E\" version=\"4\"><transforms><transform id=\"t\"/></transforms>"
                  "</exporter></r>");
    SmartPtr<GetAvailableExportersResponse> read = GetAvailableExportersResponse::CreateOne(xml.Root());
    SmartPtr<ServiceLayerResponse> outcome(new ServiceLayerResponse("kept", 200));
    read->SetServiceLayerResponse(SmartPtr<ServiceLayerResponse>(new ServiceLayerResponse("other", 500)));
    GetAvailableExportersResponse target;
    target.SetServiceLayerResponse(outcome);
    // The target keeps its own outcome ("kept") instead of taking the source's ("other"), while
    // the exporter pointers themselves are shared.
    target = *read;
    EXPECT_TRUE(target.GetServiceLayerResponse() == outcome);
    ASSERT_EQ(target.GetExporters().size(), 1u);
    EXPECT_TRUE(target.GetExporters()[0] == read->GetExporters()[0]);

    ExportersForRecordsResponse records;
    records.SetServiceLayerResponse(outcome);
    // Assigning a freshly constructed response also leaves the existing outcome in place.
    records = ExportersForRecordsResponse();
    EXPECT_TRUE(records.GetServiceLayerResponse() == outcome);

    // Exporters copy their transforms by value.
    Exporter copy;
    // Exporter assignment copies the transform vector. Renaming the copy's transform leaves the
    // source's "t", and the copy's fields show "-" because the XML had no validatedOK attribute.
    copy = *read->GetExporters()[0];
    copy.GetTransforms()[0].SetId("changed");
    EXPECT_EQ(ExporterFields(copy), "E|4|-|||||1:changed,");
    EXPECT_EQ(read->GetExporters()[0]->GetTransforms()[0].GetId(), "t");

    ExporterPopulation population;
    population.SetPopulationState(ExporterPopulation::PartiallyPopulated);
    ExporterPopulation populationCopy;
    populationCopy = population;
    EXPECT_EQ(populationCopy.GetPopulationState(), ExporterPopulation::PartiallyPopulated);

    ExporterTransform transform;
    // A default-constructed transform has the Standard type, and the copy constructor carries the
    // id across.
    EXPECT_EQ(transform.GetType(), ExporterTransform::Standard);
    transform.SetId("x");
    ExporterTransform transformCopy(transform);
    EXPECT_EQ(transformCopy.GetId(), "x");
}

}  // namespace
