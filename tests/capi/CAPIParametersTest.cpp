// Parameter descriptions through the flat C interface, as a C++ host sees
// them: answers parsed with the service layer, then read only through the
// exports (no export fills a parameter's enumerations, values or help). The
// help getter is called by its C++ name, as the header declares it.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "../servicelayer/MessageTestSupport.h"
#include "BrowseAttributeDetails.h"
#include "BrowseGetDatabases.h"
#include "BrowseParameters.h"
#include "hvxtkKXServiceLayerCAPI.h"

namespace {

// Reads parameter details through the flat exports, starting from answers parsed with the service
// layer's CreateOne readers. kAnswer holds one detail with every optional member and one with only
// a name and enum texts. The first test copies both details out, drops the answer, and reads every
// member from the copies. The second test shows that absent optional members and null handles
// leave the caller's output objects unchanged. The third test checks that the attribute and
// database parameter answers give out their details, and that their outcome reaches the caller
// only once one is stored. TakeString returns "<null>" for a null pointer and frees every other
// string.
std::string TakeString(char* text)
{
    if (!text)
        return "<null>";
    std::string copy(text);
    Char_Destroy(&text);
    return copy;
}

// One detail with every member: parameter 7, two values (the first has no name, the second has a
// name and revision), and an appliesTo block with attribute 31, record 88 and order 3.
const std::string kFullDetail =
    "<parameterDetail><ParameterReference><dbKey>Sample_Plates</dbKey><parameterIdentity>7</parameterIdentity>"
    "</ParameterReference><Name>Strain rate</Name><Unit><UnitName>per second</UnitName><UnitSymbol>1/s"
    "</UnitSymbol></Unit><defaultValue><value>1e-3</value><valueName>Quasi-static</valueName></defaultValue>"
    "<scaleType>Log</scaleType><interpolationMethod>CubicSpline</interpolationMethod><parameterType>Discrete"
    "</parameterType><revisionInfo><createdUser>curator</createdUser><updateCount>4</updateCount></revisionInfo>"
    "<helpInfo><helpURI>help/strain.html</helpURI><isDatabaseHelp>true</isDatabaseHelp></helpInfo>"
    "<parameterValues><parameterValue><value>0.1</value></parameterValue><parameterValue><value>-10.5</value>"
    "<valueName>Dynamic</valueName><revisionInfo><createdUser>lab</createdUser></revisionInfo></parameterValue>"
    "</parameterValues><appliesTo><attributeReference><dbKey>Sample_Plates</dbKey><attributeIdentity>31"
    "</attributeIdentity></attributeReference><recordReference><dbKey>Sample_Plates</dbKey><identity>"
    "<recordHistoryIdentity>88</recordHistoryIdentity></identity></recordReference><order>3</order></appliesTo>"
    "</parameterDetail>";

// The second detail has only a name and three enum texts, so it shows where Linear and
// NumericRestricted land.
const std::string kAnswer = "<GetParameterDetailsResponse><parameterDetails>" + kFullDetail +
                            "<parameterDetail><Name>Temperature</Name><scaleType>Linear</scaleType>"
                            "<interpolationMethod>Linear</interpolationMethod><parameterType>NumericRestricted"
                            "</parameterType></parameterDetail></parameterDetails></GetParameterDetailsResponse>";

class CAPIParameters : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KXServiceLayerCAPI_StaticInit(); }
};

TEST_F(CAPIParameters, DetailsAreReadThroughCopiesThatOutliveTheAnswer)
{
    ParsedXml xml(kAnswer);
    SmartPtr<GetParameterDetailsResponse> answer = GetParameterDetailsResponse::CreateOne(xml.Root());
    ASSERT_TRUE(answer);
    ASSERT_EQ(GetParameterDetailsResponse_GetNumberOfAttributeParameters(answer.Get()), 2);
    ParameterDetail* full = ParameterDetail_Create();
    ParameterDetail* second = ParameterDetail_Create();
    GetParameterDetailsResponse_GetAttributeParameter(answer.Get(), full, 0);
    GetParameterDetailsResponse_GetAttributeParameter(answer.Get(), second, 1);
    // These indexes are out of range; the later expectations on second still find "Temperature",
    // so these calls left it as index 1 filled it.
    for (int index : {-1, 2, INT_MIN, INT_MAX})
        GetParameterDetailsResponse_GetAttributeParameter(answer.Get(), second, index);
    // Releasing the answer before any read means every later check depends on the copies owning
    // their data.
    answer = SmartPtr<GetParameterDetailsResponse>();

    EXPECT_EQ(TakeString(ParameterDetail_GetName(second)), "Temperature");
    // The test expects the text Linear to give 1 for both scale and interpolation, and
    // NumericRestricted to give 1 for the parameter type.
    EXPECT_EQ(ParameterDetail_GetScaleType(second), 1);
    EXPECT_EQ(ParameterDetail_GetInterpolationType(second), 1);
    EXPECT_EQ(ParameterDetail_GetParameterType(second), 1);

    EXPECT_EQ(TakeString(ParameterDetail_GetName(full)), "Strain rate");
    // The test expects Log, CubicSpline and Discrete each to give 2.
    EXPECT_EQ(ParameterDetail_GetScaleType(full), 2);
    EXPECT_EQ(ParameterDetail_GetInterpolationType(full), 2);
    EXPECT_EQ(ParameterDetail_GetParameterType(full), 2);
    EXPECT_EQ(ParameterDetail_GetOrder(full), 3);

    ParameterReference* reference = ParameterReference_Create();
    ParameterDetail_GetParameterReference(full, reference);
    EXPECT_EQ(ParameterReference_GetID(reference), 7);
    EXPECT_EQ(TakeString(ParameterReference_GetDBKey(reference)), "Sample_Plates");
    ParameterReference_Destroy(&reference);

    // A stack object is passed by address, which works because the handles are the service-layer
    // classes themselves.
    UnitInformation unit;
    ParameterDetail_GetUnit(full, &unit);
    EXPECT_EQ(unit.GetUnitSymbol(), "1/s");

    KXParameterValue* value = KXParameterValue_Create();
    ParameterDetail_GetDefaultValue(full, value);
    EXPECT_DOUBLE_EQ(KXParameterValue_GetValue(value), 1e-3);
    EXPECT_EQ(TakeString(KXParameterValue_GetValueName(value)), "Quasi-static");

    ASSERT_EQ(ParameterDetail_GetNumberOfParameterValues(full), 2);
    // Index 1 is the second parameterValue, the one with value -10.5, the name Dynamic and its own
    // revision.
    ParameterDetail_GetParameterValue(full, value, 1);
    EXPECT_DOUBLE_EQ(KXParameterValue_GetValue(value), -10.5);
    EXPECT_EQ(TakeString(KXParameterValue_GetValueName(value)), "Dynamic");
    RevisionInfo valueRevision;
    KXParameterValue_GetRevisionInfo(value, &valueRevision);
    EXPECT_EQ(valueRevision.GetCreatedUser(), "lab");
    // A bad index leaves the value read last.
    for (int index : {-1, 2, INT_MIN, INT_MAX}) {
        ParameterDetail_GetParameterValue(full, value, index);
        EXPECT_DOUBLE_EQ(KXParameterValue_GetValue(value), -10.5) << index;
    }
    ParameterDetail_GetParameterValue(full, value, 0);
    EXPECT_DOUBLE_EQ(KXParameterValue_GetValue(value), 0.1);
    // The first value has no valueName, so the getter returns an empty string, not null.
    EXPECT_EQ(TakeString(KXParameterValue_GetValueName(value)), "");
    KXParameterValue_Destroy(&value);

    RevisionInfo revision;
    ParameterDetail_GetRevisionInfo(full, &revision);
    EXPECT_EQ(revision.GetCreatedUser(), "curator");
    EXPECT_EQ(revision.GetUpdateCount(), 4);

    HelpInfo help;
    ParameterDetail_GetHelpInfo(full, &help);
    EXPECT_EQ(help.GetHelpURI(), "help/strain.html");
    EXPECT_TRUE(help.GetDatabaseHelp());

    AttributeReference* attribute = AttributeReference_Create();
    ParameterDetail_GetAppliesToAttribute(full, attribute);
    EXPECT_EQ(AttributeReference_GetAttributeID(attribute), 31);
    AttributeReference_Destroy(&attribute);
    RecordReference* record = RecordReference_Create();
    ParameterDetail_GetAppliesToRecord(full, record);
    EXPECT_EQ(RecordReference_GetIdentity(record), 88);
    RecordReference_Destroy(&record);

    ParameterDetail_Destroy(&full);
    ParameterDetail_Destroy(&second);
}

// What a parameter without the optional members leaves in the caller's
// objects: the help and revision objects hold "before" and keep it.
TEST_F(CAPIParameters, AbsentMembersLeaveTheOutputAsItWas)
{
    // The detail has only a name, so help, revision, default value and values are all absent.
    ParsedXml xml("<parameterDetail><Name>Temperature</Name></parameterDetail>");
    SmartPtr<ParameterDetail> parsed = ParameterDetail::CreateOne(xml.Root());
    ASSERT_TRUE(parsed);
    ParameterDetail* made = ParameterDetail_Create();
    // The loop checks a parsed detail and a freshly created one, so both must leave outputs alone
    // in the same way.
    for (ParameterDetail* detail : {parsed.Get(), made}) {
        ParsedXml helpXml("<h><helpURI>before</helpURI></h>");
        SmartPtr<HelpInfo> help = HelpInfo::CreateOne(helpXml.Root());
        ParameterDetail_GetHelpInfo(detail, help.Get());
        EXPECT_EQ(help->GetHelpURI(), "before");
        // A null output or a null detail is ignored, and the help object still holds "before".
        ParameterDetail_GetHelpInfo(detail, nullptr);
        ParameterDetail_GetHelpInfo(nullptr, help.Get());
        EXPECT_EQ(help->GetHelpURI(), "before");

        ParsedXml revisionXml("<r><createdUser>before</createdUser></r>");
        SmartPtr<RevisionInfo> revision = RevisionInfo::CreateOne(revisionXml.Root());
        ParameterDetail_GetRevisionInfo(detail, revision.Get());
        EXPECT_EQ(revision->GetCreatedUser(), "before");

        KXParameterValue* value = KXParameterValue_Create();
        // A value the default cannot hold shows whether GetDefaultValue wrote anything.
        KXParameterValue_SetValue(value, 2.5);
        ParameterDetail_GetDefaultValue(detail, value);
        EXPECT_DOUBLE_EQ(KXParameterValue_GetValue(value), 2.5);
        KXParameterValue_Destroy(&value);
        EXPECT_EQ(ParameterDetail_GetNumberOfParameterValues(detail), 0);
    }
    ParameterDetail_Destroy(&made);
}

// Each answer hands out the details it read, and its outcome only once one is stored.
TEST_F(CAPIParameters, AnswersHandOutTheirDetailsAndOutcome)
{
    // Both answer classes read the same parameterDetails list from one root, each through its own
    // reader.
    const std::string list = "<parameterDetails><parameterDetail><Name>Temperature</Name></parameterDetail>"
                             "<parameterDetail><Name>Time</Name></parameterDetail></parameterDetails>";
    ParsedXml xml("<r>" + list + "</r>");
    SmartPtr<GetAttributeParametersResponse> byAttribute = GetAttributeParametersResponse::CreateOne(xml.Root());
    SmartPtr<GetDatabaseParametersResponse> byDatabase = GetDatabaseParametersResponse::CreateOne(xml.Root());
    ASSERT_TRUE(byAttribute && byDatabase);
    ASSERT_EQ(GetAttributeParametersResponse_GetNumberOfAttributeParameters(byAttribute.Get()), 2);
    ASSERT_EQ(GetDatabaseParametersResponse_GetNumberOfParameterDetails(byDatabase.Get()), 2);
    ParameterDetail* detail = ParameterDetail_Create();
    GetAttributeParametersResponse_GetAttributeParameter(byAttribute.Get(), detail, 1);
    EXPECT_EQ(TakeString(ParameterDetail_GetName(detail)), "Time");
    GetDatabaseParametersResponse_GetParameterDetails(byDatabase.Get(), detail, 0);
    EXPECT_EQ(TakeString(ParameterDetail_GetName(detail)), "Temperature");
    ParameterDetail_Destroy(&detail);

    // The outcome is preloaded with "kept"/404; with nothing stored, the getter leaves it
    // untouched.
    ServiceLayerResponse outcome("kept", 404);
    GetDatabaseParametersResponse_GetServiceLayerResponse(byDatabase.Get(), &outcome);
    EXPECT_EQ(outcome.GetResponseMessage(), "kept");
    // Once a response is stored, the getter copies both its code and its message into the caller's
    // object.
    byDatabase->SetServiceLayerResponse(SmartPtr<ServiceLayerResponse>(new ServiceLayerResponse("<answer/>", 200)));
    GetDatabaseParametersResponse_GetServiceLayerResponse(byDatabase.Get(), &outcome);
    EXPECT_EQ(outcome.GetResponseCode(), 200);
    EXPECT_EQ(outcome.GetResponseMessage(), "<answer/>");
}

}  // namespace
