// The exporter parameter messages: GetExporterParameters and the per-record,
// per-attribute answer items.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EngineeringParameters.h"
#include "MessageTestSupport.h"

namespace {

// Request turns a setup lambda into a writer for the writer table. Each call builds a fresh
// default request, lets setUp fill it, then writes it into the element e. setUp is captured by
// value, so the returned function does not depend on the caller's temporary lambda.
std::function<void(XmlNode<char>*)> Request(std::function<void(GetExporterParametersRequest&)> setUp)
{
    return [setUp](XmlNode<char>* e) {
        GetExporterParametersRequest request;
        setUp(request);
        request.CreateXMLNode(e);
    };
}

// The default case shows that empty recordReferences and ExporterKey elements and a populateGUIDs
// of 0 are written even when nothing is set. In the full case the setters run as flag, context,
// key, record, but the output order is records, key, context, flag, so the writer fixes the
// element order.
TEST(ServicesGetExporterParameters, Writer)
{
    using R = GetExporterParametersRequest;
    RunWriterTable({
        {"default", Request([](R&) {}),
         "<e><hbt:recordReferences/><eng:ExporterKey/><eng:populateGUIDs>0</eng:populateGUIDs></e>"},
        {"every member, capitalised key and context",
         Request([](R& r) {
             r.SetPopulateGUIDs(true);
             SmartPtr<UnitConversionContext> context(new UnitConversionContext());
             context->SetUnitSystem("SI (Consistent)");
             r.SetUnitConversionContext(context);
             r.SetExporterKey("7c1e-3");
             SmartPtr<RecordReference> record(new RecordReference());
             record->SetDBKey("Sample_Alloys");
             record->SetRecordGUID("g-1001");
             r.AddRecord(record);
             // AddRecord accepts a null pointer, yet only one record element is expected, so null
             // entries are skipped when writing.
             r.AddRecord(SmartPtr<RecordReference>());
         }),
         "<e><hbt:recordReferences><hbt:record><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:recordGUID>g-1001"
         "</hbt:recordGUID></hbt:record></hbt:recordReferences><eng:ExporterKey>7c1e-3</eng:ExporterKey>"
         "<eng:UnitConversionContext><hbt:unitSystem>SI (Consistent)</hbt:unitSystem></eng:UnitConversionContext>"
         "<eng:populateGUIDs>1</eng:populateGUIDs></e>"},
    });

    // After copy = request, the context and the first record compare equal as pointers, so
    // assignment shares these objects instead of cloning them. The written XML must also match.
    GetExporterParametersRequest request;
    request.SetExporterKey("k");
    request.SetPopulateGUIDs(true);
    request.SetUnitConversionContext(SmartPtr<UnitConversionContext>(new UnitConversionContext()));
    request.SetRecords({SmartPtr<RecordReference>(new RecordReference())});
    GetExporterParametersRequest copy;
    copy = request;
    EXPECT_TRUE(copy.GetUnitConversionContext() == request.GetUnitConversionContext());
    EXPECT_TRUE(copy.AccessRecords()[0] == request.AccessRecords()[0]);
    EXPECT_EQ(WrittenXml(copy), WrittenXml(request));
}

// The parameter is flattened as id:usage:name:unit:reference, with "-" only when the unit or
// reference pointer is null. For example, the read parameter T (free, Temperature, unit C,
// reference 31) gives "T:1:Temperature:C:31".
std::string ParameterText(ExporterParameter& p)
{
    return p.GetId() + ":" + std::to_string(p.GetUsage()) + ":" + p.GetName() + ":" +
           (p.GetUnit() ? p.GetUnit()->GetUnitSymbol() : "-") + ":" +
           (p.GetParameterReference() ? std::to_string(p.GetParameterReference()->GetID()) : "-");
}

// The domain's id is followed by "~" when interpolable or "=" otherwise, then every value with no
// separator. Numeric values are truncated to int and discrete ones are appended as text. For
// example, interpolable T with 20 and 400 gives "T~20400".
std::string DomainText(ParameterDomain& d)
{
    std::string text = d.GetExporterParameterId() + (d.GetInterpolable() ? "~" : "=");
    for (const auto& value : d.GetValues())
        text += value->eGetType() == ParameterValue::Numeric ? std::to_string(static_cast<int>(value->GetValue_Numeric()))
                                                             : value->GetValue_Discrete();
    return text;
}

// Records, attributes, data presence, parameters and domains of an answer as one text.
std::string Answer(const XmlNode<char>* node)
{
    // The response is dereferenced without a check, so this helper needs a real element;
    // CreateOne(nullptr) yields null, as the reader test checks.
    SmartPtr<GetExporterParametersResponse> response = GetExporterParametersResponse::CreateOne(node);
    std::string fields;
    for (const auto& record : response->GetRecords()) {
        // A record whose reference is null prints "-". Every record ends with ";", so an empty
        // Record element still gives "-;".
        fields += record->GetRecord() ? record->GetRecord()->GetDBKey() : "-";
        for (const auto& attribute : record->AccessAttributes()) {
            // The data presence is printed as its number. For example, "[- 2]" is a NotApplicable
            // attribute with no named attribute.
            fields += "[" + (attribute->GetAttribute() ? attribute->GetAttribute()->GetName() : "-") + " " +
                      std::to_string(attribute->GetDataPresence());
            for (const auto& parameter : attribute->AccessParameters())
                fields += " P" + ParameterText(*parameter);
            // Each graph domain adds " G" and then its parameter domains in parentheses, so an
            // empty GraphDomain contributes only " G".
            for (const auto& graph : attribute->AccessGraphDomains()) {
                fields += " G";
                for (const auto& domain : graph->GetParameterDomains())
                    fields += "(" + DomainText(*domain) + ")";
            }
            fields += "]";
        }
        fields += ";";
    }
    return fields;
}

// Presence texts Present, NotApplicable, Missing and DataIncompatibleWithConfiguration read as 1
// to 4, and lower-case "present" reads as 0. Usage free gives 1, fixed gives 2 and Unused gives 0.
// interpolable="YeS" reads as true.
TEST(ServicesGetExporterParameters, ResponseReader)
{
    // Both xsi:type and type="Numeric" make a value numeric; a value without a type is discrete.
    // Lower-case "records" or "attributes" containers, and an Attribute placed directly under
    // Record, are ignored, which gives "" and "-;".
    RunReaderTable({
        {"<r><Records><Record><Record><dbKey>Sample_Alloys</dbKey></Record><Attributes>"
         "<Attribute data=\"Present\"><Attribute><name>Stress-strain curve</name></Attribute><Parameters>"
         "<Parameter id=\"T\" usage=\"free\"><ParameterReference><parameterIdentity>31</parameterIdentity>"
         "</ParameterReference><Name>Temperature</Name><Unit><UnitSymbol>C</UnitSymbol></Unit></Parameter>"
         "<Parameter usage=\"fixed\"/><Parameter id=\"u\" usage=\"Unused\"/></Parameters><GraphDomains><GraphDomain>"
         "<ParameterDomains><ParameterDomain interpolable=\"YeS\" exporterParameterId=\"T\"><Values>"
         "<Value xsi:type=\"hbt:NumericParameterValue\"><Value>20</Value></Value><Value type=\"Numeric\"><Value>400"
         "</Value></Value></Values></ParameterDomain><ParameterDomain><Values><Value><Value>quasi-static</Value>"
         "</Value></Values></ParameterDomain></ParameterDomains></GraphDomain><GraphDomain/></GraphDomains>"
         "</Attribute><Attribute data=\"NotApplicable\"/><Attribute data=\"Missing\"/>"
         "<Attribute data=\"DataIncompatibleWithConfiguration\"/><Attribute data=\"present\"/></Attributes>"
         "</Record><Record/></Records></r>",
         Answer,
         "Sample_Alloys[Stress-strain curve 1 PT:1:Temperature:C:31 P:2:::0 Pu:0:::0 G(T~20400)(=quasi-static) G]"
         "[- 2][- 3][- 4][- 0];-;"},
        {"<r><records><Record/></records></r>", Answer, ""},
        {"<r><Records><Record><attributes><Attribute/></attributes><Attribute data=\"Present\"/></Record></Records>"
         "</r>",
         Answer, "-;"},
    });
    // A null element gives a null response, not an empty one.
    EXPECT_FALSE(GetExporterParametersResponse::CreateOne(nullptr));
}

// The null-element factories differ. Record and graph domain factories return empty objects, while
// the attribute, parameter and domain factories return null, so callers must check those before
// use.
TEST(ServicesGetExporterParameters, ItemFactoriesForANullElement)
{
    SmartPtr<RecordExporterParameters> record = RecordExporterParameters::CreateOne(nullptr);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->GetRecord());
    EXPECT_TRUE(record->AccessAttributes().empty());
    SmartPtr<GraphDomain> graph = GraphDomain::CreateOne(nullptr);
    ASSERT_TRUE(graph);
    EXPECT_TRUE(graph->GetParameterDomains().empty());
    EXPECT_FALSE(AttributeExporterParameters::CreateOne(nullptr));
    EXPECT_FALSE(ExporterParameter::CreateOne(nullptr));
    EXPECT_FALSE(ParameterDomain::CreateOne(nullptr));

    // A parameter made from a null element keeps its eager reference and unit.
    ExporterParameter fromNull(nullptr);
    // Reading ":0:::0": the id is empty, usage is 0, the name is empty, the unit exists with an
    // empty symbol and the reference exists with ID 0. No "-" appears because neither pointer is
    // null.
    EXPECT_EQ(ParameterText(fromNull), ":0:::0");
}

// An empty or unknown interpolable text raises a Boolean read error. Non-numeric text in a value
// typed NumericParameterValue (no prefix needed) raises InvalidArgument. The table checks that
// each error propagates out of Answer.
TEST(ServicesGetExporterParameters, ConversionErrorsLeaveTheReader)
{
    // start and end wrap a single ParameterDomain in the full nesting, so the cases differ only in
    // that element.
    const std::string start = "<r><Records><Record><Attributes><Attribute><GraphDomains><GraphDomain><ParameterDomains>";
    const std::string end = "</ParameterDomains></GraphDomain></GraphDomains></Attribute></Attributes></Record></Records></r>";
    RunReadErrorTable({
        {start + "<ParameterDomain interpolable=\"\"/>" + end, Answer, ReadError::Boolean},
        {start + "<ParameterDomain interpolable=\"maybe\"/>" + end, Answer, ReadError::Boolean},
        {start + "<ParameterDomain><Values><Value type=\"NumericParameterValue\"><Value>hot</Value></Value></Values>"
                 "</ParameterDomain>" + end,
         Answer, ReadError::InvalidArgument},
    });
}

TEST(ServicesGetExporterParameters, AssignmentAndSetters)
{
    ParsedXml xml("<r><Records><Record><Attributes><Attribute data=\"Missing\"/></Attributes></Record></Records></r>");
    SmartPtr<GetExporterParametersResponse> read = GetExporterParametersResponse::CreateOne(xml.Root());
    SmartPtr<ServiceLayerResponse> outcome(new ServiceLayerResponse("kept", 200));
    GetExporterParametersResponse target;
    target.SetServiceLayerResponse(outcome);
    // The target's outcome was set before assigning a response read without one, and it is still
    // the same pointer afterwards.
    target = *read;
    EXPECT_TRUE(target.GetServiceLayerResponse() == outcome);
    ASSERT_EQ(target.GetRecords().size(), 1u);
    // Records are shared after assignment: the same pointer, not a copy.
    EXPECT_TRUE(target.GetRecords()[0] == read->GetRecords()[0]);

    RecordExporterParameters record;
    record = *read->GetRecords()[0];
    EXPECT_TRUE(record.AccessAttributes()[0] == read->GetRecords()[0]->AccessAttributes()[0]);

    AttributeExporterParameters attribute;
    SmartPtr<ExporterParameter> parameter(new ExporterParameter());
    parameter->SetId("T");
    parameter->SetUsage(ExporterParameter::Free);
    parameter->SetName("Temperature");
    SmartPtr<GraphDomain> graph(new GraphDomain());
    attribute.AddParameter(parameter);
    attribute.AddGraphDomain(graph);
    attribute.SetAttribute(SmartPtr<NamedAttribute>(new NamedAttribute()));
    attribute.SetDataPresence(AttributeExporterParameters::Present);
    AttributeExporterParameters attributeCopy;
    attributeCopy = attribute;
    EXPECT_TRUE(attributeCopy.GetAttribute() == attribute.GetAttribute());
    EXPECT_TRUE(attributeCopy.AccessParameters()[0] == parameter);
    EXPECT_TRUE(attributeCopy.AccessGraphDomains()[0] == graph);
    EXPECT_EQ(attributeCopy.GetDataPresence(), AttributeExporterParameters::Present);
    // Clearing the source's lists leaves the copy with its one parameter, so assignment copies the
    // vectors while sharing their elements.
    attribute.SetParameters({});
    attribute.SetGraphDomains({});
    EXPECT_TRUE(attribute.AccessParameters().empty());
    EXPECT_EQ(attributeCopy.AccessParameters().size(), 1u);

    ExporterParameter parameterCopy;
    parameterCopy = *parameter;
    // Free reads back as usage 1. A default parameter has a unit object with an empty symbol and a
    // reference with ID 0. The unit pointer itself is shared by the copy.
    EXPECT_EQ(ParameterText(parameterCopy), "T:1:Temperature::0");
    EXPECT_TRUE(parameterCopy.GetUnit() == parameter->GetUnit());

    // interpolable="1" reads as true and the untyped value "a" is discrete, which gives "T~a"
    // below.
    ParsedXml domainXml("<r><Records><Record><Attributes><Attribute><GraphDomains><GraphDomain><ParameterDomains>"
                        "<ParameterDomain interpolable=\"1\" exporterParameterId=\"T\"><Values><Value><Value>a</Value>"
                        "</Value></Values></ParameterDomain></ParameterDomains></GraphDomain></GraphDomains>"
                        "</Attribute></Attributes></Record></Records></r>");
    SmartPtr<GetExporterParametersResponse> domains = GetExporterParametersResponse::CreateOne(domainXml.Root());
    SmartPtr<GraphDomain> readGraph = domains->GetRecords()[0]->AccessAttributes()[0]->AccessGraphDomains()[0];
    GraphDomain graphCopy;
    graphCopy = *readGraph;
    ParameterDomain domainCopy;
    domainCopy = *graphCopy.GetParameterDomains()[0];
    EXPECT_EQ(DomainText(domainCopy), "T~a");
    // Copying a graph domain and then a domain still shares the value objects with the read
    // response.
    EXPECT_TRUE(domainCopy.GetValues()[0] == readGraph->GetParameterDomains()[0]->GetValues()[0]);
}

}  // namespace
