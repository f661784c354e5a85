// Parameters: the GetAttributeParameters, GetParameterDetails and
// GetDatabaseParameters messages, the parameter detail and its values.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "BrowseParameters.h"
#include "BrowseSampleReferences.h"
#include "MessageTestSupport.h"

namespace {

using namespace hvx::test;

// Default stream formatting gives 1e-3 as "0.001", 1e3 as "1000" and 2.5 as "2.5", so doubles
// print in their short form.
std::string Num(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

TEST(BrowseParameters, Writers)
{
    // Both reference containers are written even when empty. Null entries are skipped. Database
    // parameters always write the key and both flags, as 0 or 1.
    RunWriterTable({
        {"attribute parameters without references still write the container",
         [](XmlNode<char>* e) { GetAttributeParametersRequest().CreateXMLNode(e); },
         "<e><hbt:attributeReferences/></e>"},
        {"attribute parameters: one item per reference, in order, a null entry skipped",
         [](XmlNode<char>* e) {
             GetAttributeParametersRequest request;
             request.AddAttributeReference(SampleAttribute(10));
             request.AddAttributeReference(SmartPtr<AttributeReference>());
             // AccessAttributeReferences hands out the request's own list, so an item pushed here
             // is written after the ones that were added.
             request.AccessAttributeReferences().push_back(SampleAttribute(7));
             request.CreateXMLNode(e);
         },
         "<e><hbt:attributeReferences><hbt:attribute><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:attributeIdentity>10"
         "</hbt:attributeIdentity></hbt:attribute><hbt:attribute><hbt:dbKey>Sample_Alloys</hbt:dbKey>"
         "<hbt:attributeIdentity>7</hbt:attributeIdentity></hbt:attribute></hbt:attributeReferences></e>"},
        {"parameter details without anything write only the empty container",
         [](XmlNode<char>* e) { GetParameterDetailsRequest().CreateXMLNode(e); },
         "<e><hbt:parameterReferences/></e>"},
        {"parameter details: references, functional attribute, record, in that order",
         [](XmlNode<char>* e) {
             GetParameterDetailsRequest request;
             // The setters run in reverse order here, yet the output always puts references first,
             // then the functional attribute, then the record.
             request.SetRecordReference(SampleRecord(111));
             request.SetFunctionalAttribute(SampleAttribute(10));
             request.AddParameterReference(SampleParameter(1));
             // With identity 0 and a name, the reference writes the name and no parameterIdentity.
             request.AddParameterReference(SampleParameter(0, "Strain rate"));
             request.CreateXMLNode(e);
         },
         "<e><hbt:parameterReferences><hbt:parameter><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:parameterIdentity>1"
         "</hbt:parameterIdentity></hbt:parameter><hbt:parameter><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:name>"
         "Strain rate</hbt:name></hbt:parameter></hbt:parameterReferences><brow:functionalAttribute><hbt:dbKey>"
         "Sample_Alloys</hbt:dbKey><hbt:attributeIdentity>10</hbt:attributeIdentity></brow:functionalAttribute>"
         "<brow:recordReference><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:identity><hbt:recordHistoryIdentity>111"
         "</hbt:recordHistoryIdentity></hbt:identity></brow:recordReference></e>"},
        {"parameter details: the list replaced by SetParameterReferences",
         [](XmlNode<char>* e) {
             GetParameterDetailsRequest request;
             request.AddParameterReference(SampleParameter(1));
             // SetParameterReferences replaces the list, so only identity 3 is written and the
             // earlier 1 is gone.
             request.SetParameterReferences({SampleParameter(3)});
             request.CreateXMLNode(e);
         },
         "<e><hbt:parameterReferences><hbt:parameter><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:parameterIdentity>3"
         "</hbt:parameterIdentity></hbt:parameter></hbt:parameterReferences></e>"},
        {"database parameters default: empty key, both flags as 0",
         [](XmlNode<char>* e) { GetDatabaseParameters().CreateXMLNode(e); },
         "<e><brow:dbKey/><brow:requireStandardNames>0</brow:requireStandardNames>"
         "<brow:useStandardNamesWherePossible>0</brow:useStandardNamesWherePossible></e>"},
        {"database parameters with both flags: 1 and 1",
         [](XmlNode<char>* e) {
             GetDatabaseParameters request;
             request.SetDBKey("Sample_Coatings");
             request.SetRequireStandardNames(true);
             request.SetUseStandardNamesWherePossible(true);
             request.CreateXMLNode(e);
         },
         "<e><brow:dbKey>Sample_Coatings</brow:dbKey><brow:requireStandardNames>1</brow:requireStandardNames>"
         "<brow:useStandardNamesWherePossible>1</brow:useStandardNamesWherePossible></e>"},
        {"a parameter detail writes nothing, not even its parameter information",
         [](XmlNode<char>* e) {
             ParsedXml xml("<p><Name>Temperature</Name><ParameterReference><parameterIdentity>1</parameterIdentity>"
                           "</ParameterReference></p>");
             // A parameter detail read from an answer writes nothing into a request, even though
             // it holds a name and a reference.
             ParameterDetail::CreateOne(xml.Root())->CreateXMLNode(e);
         },
         "<e/>"},
    });

    XmlDocument<char> document;
    XmlNode<char>* loose = XMLUtilites::CreateNode("e", std::string(), &document);
    // All three requests run on the same unattached element, and none of them adds anything.
    GetAttributeParametersRequest().CreateXMLNode(loose);
    GetParameterDetailsRequest().CreateXMLNode(loose);
    GetDatabaseParameters().CreateXMLNode(loose);
    EXPECT_EQ(PrintCompact(loose), "<e/>");
}

TEST(BrowseParameters, RequestCopies)
{
    GetParameterDetailsRequest source;
    source.AddParameterReference(SampleParameter(2));
    source.SetFunctionalAttribute(SampleAttribute(10));
    source.SetRecordReference(SampleRecord(112));
    GetParameterDetailsRequest copy;
    // The copy shares the functional attribute and the reference objects, and both write the same
    // text.
    copy = source;
    EXPECT_EQ(WrittenXml(copy), WrittenXml(source));
    EXPECT_TRUE(copy.GetFunctionalAttribute() == source.GetFunctionalAttribute());
    EXPECT_TRUE(copy.AccessParameterReferences()[0] == source.AccessParameterReferences()[0]);

    GetDatabaseParameters database;
    database.SetDBKey("Sample_Alloys");
    database.SetUseStandardNamesWherePossible(true);
    GetDatabaseParameters databaseCopy;
    // The two flags differ on purpose, so a copy that swapped them would fail.
    databaseCopy = database;
    EXPECT_EQ(databaseCopy.GetDBKey(), "Sample_Alloys");
    EXPECT_FALSE(databaseCopy.GetRequireStandardNames());
    EXPECT_TRUE(databaseCopy.GetUseStandardNamesWherePossible());
}

// A null value prints as "-". Otherwise it prints value:name:created user, with "-" when there is
// no revision info.
std::string Value(const SmartPtr<KXParameterValue>& value)
{
    if (!value)
        return "-";
    return Num(value->GetValue()) + ":" + value->GetValueName() + ":" +
           (value->GetRevisionInfo() ? value->GetRevisionInfo()->GetCreatedUser() : "-");
}

// Every member of a parameter detail, as one text.
std::string Detail(const XmlNode<char>* node)
{
    // Fields are separated by "|". The scale, interpolation and parameter type numbers are joined
    // with no separator.
    SmartPtr<ParameterDetail> d = ParameterDetail::CreateOne(node);
    std::string fields = d->GetName() + "|" +
                         (d->GetParameterReference() ? std::to_string(d->GetParameterReference()->GetID()) : "-") +
                         "|" + (d->GetUnit() ? d->GetUnit()->GetUnitSymbol() : "-") + "|" + Value(d->GetDefaultValue()) +
                         "|" + std::to_string(d->GetScaleType()) + std::to_string(d->GetInterpolationType()) +
                         std::to_string(d->GetParameterType()) + "|" +
                         (d->GetRevisionInfo() ? std::to_string(d->GetRevisionInfo()->GetUpdateCount()) : "-") + "|" +
                         (d->GetHelpInfo() ? d->GetHelpInfo()->GetHelpURI() : "-") + "|";
    // GetParameterValues returns a copy of the list, and the loop goes over that copy.
    for (const auto& v : d->GetParameterValues())
        fields += "[" + Value(v) + "]";
    fields += "|" + (d->GetAppliesToAttribute() ? std::to_string(d->GetAppliesToAttribute()->GetAttributeID()) : "-");
    fields += "|" + (d->GetAppliesToRecord() ? std::to_string(d->GetAppliesToRecord()->GetIdentity()) : "-");
    return fields + "|" + std::to_string(d->GetOrder());
}

// In the first row, 1e-3 prints as 0.001. Log, CubicSpline and NumericRestricted read as 2, 2 and
// 1, giving "221". The first listed value has no name and no revision, so it prints "0.1::-". The
// attribute, record and order all come from inside appliesTo.
TEST(BrowseParameters, DetailReader)
{
    ParameterDetail::StaticInit();
    // Names are matched in case, and text is not trimmed, so "log", an empty scaleType, "Spline"
    // and "NumericRestricted " with a trailing space all read as 0. Discrete reads as 2, and
    // Linear reads as 1 for both scale and interpolation.
    RunReaderTable({
        {"<p><ParameterReference><dbKey>Sample_Alloys</dbKey><parameterIdentity>2</parameterIdentity>"
         "</ParameterReference><Name>Strain rate</Name><Unit><UnitName>per second</UnitName><UnitSymbol>1/s"
         "</UnitSymbol></Unit><defaultValue><value>1e-3</value><valueName>Quasi-static</valueName></defaultValue>"
         "<scaleType>Log</scaleType><interpolationMethod>CubicSpline</interpolationMethod><parameterType>"
         "NumericRestricted</parameterType><revisionInfo><createdUser>curator</createdUser><updateCount>4"
         "</updateCount></revisionInfo><helpInfo><helpURI>help/p2.html</helpURI></helpInfo><parameterValues>"
         "<parameterValue><value>0.1</value></parameterValue><parameterValue><value>10</value><valueName>Dynamic"
         "</valueName><revisionInfo><createdUser>lab</createdUser></revisionInfo></parameterValue></parameterValues>"
         "<appliesTo><attributeReference><attributeIdentity>10</attributeIdentity></attributeReference>"
         "<recordReference><identity><recordHistoryIdentity>111</recordHistoryIdentity></identity>"
         "</recordReference><order>2</order></appliesTo></p>",
         Detail, "Strain rate|2|1/s|0.001:Quasi-static:-|221|4|help/p2.html|[0.1::-][10:Dynamic:lab]|10|111|2"},
        // Parameter reference and unit are there even when the answer has none.
        {"<p/>", Detail, "|0||-|000|-|-||-|-|0"},
        {"<p><scaleType>log</scaleType><parameterType>Discrete</parameterType></p>", Detail, "|0||-|002|-|-||-|-|0"},
        {"<p><scaleType>Linear</scaleType><interpolationMethod>Linear</interpolationMethod></p>", Detail,
         "|0||-|110|-|-||-|-|0"},
        {"<p><scaleType/><interpolationMethod>Spline</interpolationMethod><parameterType>NumericRestricted "
         "</parameterType></p>",
         Detail, "|0||-|000|-|-||-|-|0"},
        // "order" counts only inside "appliesTo".
        {"<p><order>5</order><appliesTo/></p>", Detail, "|0||-|000|-|-||-|-|0"},
        {"<p><parameterValues><value>1</value></parameterValues><defaultValue><value>1e3</value></defaultValue>"
         "<x:appliesTo><x:order> 7th</x:order></x:appliesTo></p>",
         Detail, "|0||1000::-|000|-|-||-|-|7"},
    });
    // An order or a value without leading digits, or an empty value, fails as an invalid argument.
    // An order past the int range, or 1e999, which overflows a double, fails as out of range.
    RunReadErrorTable({
        {"<p><appliesTo><order>first</order></appliesTo></p>", Detail, ReadError::InvalidArgument},
        {"<p><appliesTo><order>99999999999</order></appliesTo></p>", Detail, ReadError::OutOfRange},
        {"<p><defaultValue><value>ten</value></defaultValue></p>", Detail, ReadError::InvalidArgument},
        {"<p><parameterValues><parameterValue><value>1e999</value></parameterValue></parameterValues></p>", Detail,
         ReadError::OutOfRange},
        {"<p><parameterValues><parameterValue><value/></parameterValue></parameterValues></p>", Detail,
         ReadError::InvalidArgument},
    });
    // Both the detail and the value reader give null for a null node.
    EXPECT_FALSE(ParameterDetail::CreateOne(nullptr));
    EXPECT_FALSE(KXParameterValue::CreateOne(nullptr));
}

TEST(BrowseParameters, EnumerationTexts)
{
    ParameterDetail::StaticInit();
    ParameterDetail::StaticInit();  // a second fill changes nothing
    // Lookups match case exactly. Unknown text falls back to NotSet for the scale, to None for
    // interpolation and to NumericUnrestricted for the parameter type. A text that is valid for
    // another enum, such as Log or Linear, is unknown here.
    EXPECT_EQ(ParameterDetail::ScaleType::FromString("NotSet"), ParameterDetail::ScaleType::NotSet);
    EXPECT_EQ(ParameterDetail::ScaleType::FromString("Log"), ParameterDetail::ScaleType::Log);
    EXPECT_EQ(ParameterDetail::ScaleType::FromString("LOG"), ParameterDetail::ScaleType::NotSet);
    EXPECT_EQ(ParameterDetail::Interpolation::FromString("CubicSpline"), ParameterDetail::Interpolation::CubicSpline);
    EXPECT_EQ(ParameterDetail::Interpolation::FromString("Log"), ParameterDetail::Interpolation::None);
    EXPECT_EQ(ParameterDetail::ParameterType::FromString("NumericRestricted"),
              ParameterDetail::ParameterType::NumericRestricted);
    EXPECT_EQ(ParameterDetail::ParameterType::FromString("Linear"),
              ParameterDetail::ParameterType::NumericUnrestricted);
}

TEST(BrowseParameters, DetailAndValueCopies)
{
    ParameterDetail::StaticInit();
    ParsedXml xml("<p><Name>Test direction</Name><defaultValue><value>1</value></defaultValue><parameterType>Discrete"
                  "</parameterType><parameterValues><parameterValue><value>1</value><valueName>Longitudinal"
                  "</valueName></parameterValue></parameterValues><appliesTo><order>3</order></appliesTo></p>");
    SmartPtr<ParameterDetail> source = ParameterDetail::CreateOne(xml.Root());

    // The list handed out is a copy.
    source->GetParameterValues().push_back(SmartPtr<KXParameterValue>(new KXParameterValue()));
    EXPECT_EQ(source->GetParameterValues().size(), 1u);

    ParameterDetail copy;
    // Assignment shares the reference, the default value and each value object, and carries the
    // name, type and order.
    copy = *source;
    EXPECT_EQ(copy.GetName(), "Test direction");
    EXPECT_TRUE(copy.GetParameterReference() == source->GetParameterReference());
    EXPECT_TRUE(copy.GetDefaultValue() == source->GetDefaultValue());
    EXPECT_EQ(copy.GetParameterType(), ParameterDetail::ParameterType::Discrete);
    EXPECT_EQ(copy.GetOrder(), 3);
    ASSERT_EQ(copy.GetParameterValues().size(), 1u);
    EXPECT_TRUE(copy.GetParameterValues()[0] == source->GetParameterValues()[0]);

    KXParameterValue value;
    value.SetValue(2.5);
    value.SetValueName("Transverse");
    value.SetRevisionInfo(SmartPtr<RevisionInfo>(new RevisionInfo()));
    KXParameterValue valueCopy;
    // A value copy carries the number and name, and shares the revision info object.
    valueCopy = value;
    EXPECT_EQ(valueCopy.GetValue(), 2.5);
    EXPECT_EQ(valueCopy.GetValueName(), "Transverse");
    EXPECT_TRUE(valueCopy.GetRevisionInfo() == value.GetRevisionInfo());

    // A default detail holds an empty parameter reference and unit.
    ParameterDetail fresh;
    EXPECT_TRUE(fresh.GetParameterReference());
    EXPECT_TRUE(fresh.GetUnit());
    EXPECT_FALSE(fresh.GetDefaultValue());
}

// The names of the details each answer class reads from one element.
template <class Response, class Access>
std::string Names(const XmlNode<char>* node, Access access)
{
    // The pointer to member lets one helper read the list of any answer class. Each detail name is
    // followed by ";".
    SmartPtr<Response> response = Response::CreateOne(node);
    std::string names;
    for (const auto& detail : ((*response).*access)())
        names += detail->GetName() + ";";
    return names;
}

std::string AttributeParameterNames(const XmlNode<char>* node)
{
    return Names<GetAttributeParametersResponse>(node, &GetAttributeParametersResponse::AccessAttributeParameters);
}
std::string ParameterDetailNames(const XmlNode<char>* node)
{
    // This answer's list accessor is also named AccessAttributeParameters.
    return Names<GetParameterDetailsResponse>(node, &GetParameterDetailsResponse::AccessAttributeParameters);
}
std::string DatabaseParameterNames(const XmlNode<char>* node)
{
    return Names<GetDatabaseParametersResponse>(node, &GetDatabaseParametersResponse::AccessParameterDetails);
}

TEST(BrowseParameters, AnswersReadTheSameList)
{
    // The other element between the two details is skipped.
    const std::string two = "<r><parameterDetails><parameterDetail><Name>Temperature</Name></parameterDetail>"
                            "<other/><parameterDetail><Name>Strain rate</Name></parameterDetail></parameterDetails></r>";
    for (auto read : {AttributeParameterNames, ParameterDetailNames, DatabaseParameterNames}) {
        // All three answers read the same element names. A capitalised container is ignored, and
        // so are details outside the container.
        RunReaderTable({
            {two, read, "Temperature;Strain rate;"},
            {"<r/>", read, ""},
            {"<r><ParameterDetails><parameterDetail/></ParameterDetails></r>", read, ""},
            {"<r><parameterDetail/><parameterDetails/></r>", read, ""},
        });
    }
    // Each answer gives null for a null node.
    EXPECT_FALSE(GetAttributeParametersResponse::CreateOne(nullptr));
    EXPECT_FALSE(GetParameterDetailsResponse::CreateOne(nullptr));
    EXPECT_FALSE(GetDatabaseParametersResponse::CreateOne(nullptr));
}

// Each answer copies its list and its outcome.
template <class Response, class Access>
void ExpectCopiesListAndOutcome(Access access)
{
    ParsedXml xml("<r><parameterDetails><parameterDetail><Name>Temperature</Name></parameterDetail>"
                  "</parameterDetails></r>");
    SmartPtr<Response> source = Response::CreateOne(xml.Root());
    SmartPtr<ServiceLayerResponse> outcome(new ServiceLayerResponse());
    // The outcome is set after reading, so the check is whether assignment carries it over as the
    // same object.
    source->SetServiceLayerResponse(outcome);
    Response target;
    target = *source;
    EXPECT_TRUE(target.GetServiceLayerResponse() == outcome);
    ASSERT_EQ((target.*access)().size(), 1u);
    // The copied list holds the same detail object as the source, not a duplicate.
    EXPECT_TRUE((target.*access)()[0] == ((*source).*access)()[0]);
}

TEST(BrowseParameters, AnswerCopies)
{
    ExpectCopiesListAndOutcome<GetAttributeParametersResponse>(
        &GetAttributeParametersResponse::AccessAttributeParameters);
    ExpectCopiesListAndOutcome<GetParameterDetailsResponse>(&GetParameterDetailsResponse::AccessAttributeParameters);
    ExpectCopiesListAndOutcome<GetDatabaseParametersResponse>(&GetDatabaseParametersResponse::AccessParameterDetails);

    GetDatabaseParametersResponse response;
    // AddParameterDetail appends to the list that AccessParameterDetails reads.
    response.AddParameterDetail(SmartPtr<ParameterDetail>(new ParameterDetail()));
    EXPECT_EQ(response.AccessParameterDetails().size(), 1u);
}

}  // namespace
