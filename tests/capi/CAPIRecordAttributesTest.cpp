// What the record attribute and record version wrappers do with objects that
// only a server fills (answers, revision information, version states) or
// that no export reads back (the request flags, a stored attribute's class).
// The handles are the service-layer objects themselves, so a C++ caller of
// both libraries looks at them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BrowseAttributeDetails.h"
#include "BrowseRecordAttributes.h"
#include "BrowseRecordVersions.h"
#include "CAPITestXml.h"
#include "hvxXmlDocument.h"
#include "hvxtkKXServiceLayerCAPI.h"

namespace {

// Exercises the record attribute and record version wrappers on objects that only a server or the
// C++ side fills. Answers are parsed by each class's CreateOne through Parsed, copied into handles
// made with the C _Create functions, and then the parsed originals are dropped, so every read
// depends on what the handles own. Items read from a record attribute answer are copies that
// outlive it. Version states, however, come back as pointers to the answer's own elements. Request
// flags and a stored attribute's class have no C reader, so the tests inspect the serialized
// request or the C++ objects directly. Taken returns "(null)" for a null string and frees the
// rest.
class CAPIRecordAttributes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KXServiceLayerCAPI_StaticInit(); }
};

std::string Taken(char* text)
{
    std::string copy = text ? text : "(null)";
    Char_Destroy(&text);
    return copy;
}

// The answer element `text` read by the class's own reader.
template <class Response>
SmartPtr<Response> Parsed(std::string text)
{
    // Parse takes a mutable char pointer; the by-value parameter gives it a buffer that belongs to
    // this call alone.
    XmlDocument<char> document;
    document.Parse(&text[0]);
    return Response::CreateOne(document.FirstNode());
}

TEST_F(CAPIRecordAttributes, IncludeFlagsAreSentAsSet)
{
    // One row per combination: the four flags to set, and the element names expected to be written
    // with the value 1.
    struct Case {
        bool meta, empty, params, full;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {false, false, false, false, {}},
        {true, false, false, false, {"includeMetaAttributes"}},
        {false, true, false, true, {"includeEmptyAttributes", "includeFullAttributeDetail"}},
        {false, false, true, false, {"includeParameterDetails"}},
        {true, true, true, true,
         {"includeMetaAttributes", "includeEmptyAttributes", "includeParameterDetails", "includeFullAttributeDetail"}},
    };
    const std::vector<std::string> all = {"includeMetaAttributes", "includeEmptyAttributes", "includeParameterDetails",
                                          "includeFullAttributeDetail"};
    for (const Case& c : cases) {
        GetRecordAttributesRequest* request = GetRecordAttributesRequest_Create();
        // Set every flag true first, so that a setter which ignored false would show.
        GetRecordAttributesRequest_SetIncludeMeta(request, true);
        GetRecordAttributesRequest_SetIncludeEmpty(request, true);
        GetRecordAttributesRequest_SetIncludeParamDetails(request, true);
        GetRecordAttributesRequest_SetIncludeFullAttributeDetail(request, true);
        GetRecordAttributesRequest_SetIncludeMeta(request, c.meta);
        GetRecordAttributesRequest_SetIncludeEmpty(request, c.empty);
        GetRecordAttributesRequest_SetIncludeParamDetails(request, c.params);
        GetRecordAttributesRequest_SetIncludeFullAttributeDetail(request, c.full);
        // Each flag is checked by searching for its name followed by ">1<", so a flag written as 0
        // or left out both count as not sent.
        const std::string sent = Written(*request);
        for (const std::string& flag : all) {
            const bool expected = std::find(c.sent.begin(), c.sent.end(), flag) != c.sent.end();
            EXPECT_EQ(sent.find(flag + ">1<") != std::string::npos, expected) << flag << " in " << sent;
        }
        GetRecordAttributesRequest_Destroy(&request);
    }
    // A null request must be ignored without a crash.
    GetRecordAttributesRequest_SetIncludeFullAttributeDetail(nullptr, true);
}

TEST_F(CAPIRecordAttributes, AnswerItemsAreReadAsCopies)
{
    SmartPtr<GetRecordAttributesResponse> parsed = Parsed<GetRecordAttributesResponse>(
        "<r><recordAttributes><recordAttribute><record><dbKey>Sample_Alloys</dbKey><identity>"
        "<recordHistoryIdentity>111</recordHistoryIdentity></identity></record><attribute><name>Yield strength"
        "</name></attribute><hasData>true</hasData><dataRevisionInfo><modified>2026-03-01</modified>"
        "<modifiedUser>lab2</modifiedUser><created>2025-11-20</created><createdUser>lab</createdUser>"
        "<updateCount>4</updateCount></dataRevisionInfo><dataCreatedRecordVersion>1</dataCreatedRecordVersion>"
        "<dataRetiredRecordVersion>3</dataRetiredRecordVersion><dataVersionNumber>2</dataVersionNumber>"
        "<parameterDetails><parameterDetail><Name>Temperature</Name></parameterDetail><parameterDetail>"
        "<Name>Strain rate</Name></parameterDetail></parameterDetails></recordAttribute>"
        "<recordAttribute><hasData>false</hasData></recordAttribute></recordAttributes></r>");
    ASSERT_TRUE(parsed);
    GetRecordAttributesResponse* response = GetRecordAttributesResponse_Create();
    *response = *parsed;
    parsed = SmartPtr<GetRecordAttributesResponse>();
    ASSERT_EQ(GetRecordAttributesResponse_GetNumberOfRecordAttributes(response), 2);

    RecordAttribute* first = RecordAttribute_Create();
    GetRecordAttributesResponse_GetRecordAttributes(response, first, 0);
    EXPECT_TRUE(RecordAttribute_GetHasData(first));
    EXPECT_EQ(RecordAttribute_GetDataCreatedRecordVersion(first), 1);
    EXPECT_EQ(RecordAttribute_GetDataRetiredRecordVersion(first), 3);
    EXPECT_EQ(RecordAttribute_GetDataVersionNumber(first), 2);

    RecordReference* record = RecordReference_Create();
    RecordAttribute_GetRecordReference(first, record);
    EXPECT_EQ(Taken(RecordReference_GetDBKey(record)), "Sample_Alloys");
    EXPECT_EQ(RecordReference_GetIdentity(record), 111);

    NamedAttribute* attribute = NamedAttribute_Create();
    RecordAttribute_GetAttribute(first, attribute);
    EXPECT_EQ(attribute->GetName(), "Yield strength");

    RevisionInfo* revision = RevisionInfo_Create();
    RecordAttribute_GetDataRevisionInfo(first, revision);
    EXPECT_EQ(Taken(RevisionInfo_GetModified(revision)) + "|" + Taken(RevisionInfo_GetModifiedUser(revision)) + "|" +
                  Taken(RevisionInfo_GetCreated(revision)) + "|" + Taken(RevisionInfo_GetCreatedUser(revision)),
              "2026-03-01|lab2|2025-11-20|lab");
    EXPECT_EQ(RevisionInfo_GetUpdateCount(revision), 4);

    ASSERT_EQ(RecordAttribute_GetNumberOfParameterDetails(first), 2);
    ParameterDetail* parameter = ParameterDetail_Create();
    // Both indexes are out of range, so the detail keeps the empty name it was created with.
    for (int index : {-1, 2})
        RecordAttribute_GetParameterDetail(first, parameter, index);
    EXPECT_EQ(parameter->GetName(), "");
    RecordAttribute_GetParameterDetail(first, parameter, 1);
    EXPECT_EQ(parameter->GetName(), "Strain rate");

    // An item without revision information leaves the caller's copy as it was.
    RecordAttribute* second = RecordAttribute_Create();
    GetRecordAttributesResponse_GetRecordAttributes(response, second, 1);
    EXPECT_FALSE(RecordAttribute_GetHasData(second));
    // The second item has no dataRevisionInfo, so revision still holds the first item's values,
    // such as createdUser "lab".
    RecordAttribute_GetDataRevisionInfo(second, revision);
    EXPECT_EQ(Taken(RevisionInfo_GetCreatedUser(revision)), "lab");
    EXPECT_EQ(RecordAttribute_GetNumberOfParameterDetails(second), 0);

    // Copies outlive the answer.
    GetRecordAttributesResponse_Destroy(&response);
    // The response is gone, yet the copy still holds its version number and its parameter details.
    EXPECT_EQ(RecordAttribute_GetDataVersionNumber(first), 2);
    RecordAttribute_GetParameterDetail(first, parameter, 0);
    EXPECT_EQ(parameter->GetName(), "Temperature");

    ParameterDetail_Destroy(&parameter);
    RevisionInfo_Destroy(&revision);
    NamedAttribute_Destroy(&attribute);
    RecordReference_Destroy(&record);
    RecordAttribute_Destroy(&second);
    RecordAttribute_Destroy(&first);
}

TEST_F(CAPIRecordAttributes, AttributeIsCopiedAsItsNamedPart)
{
    RecordAttribute* holder = RecordAttribute_Create();

    // Given a full detail, only the named part is stored, in a new object.
    AttributeDetail given;
    given.SetName("Density");
    given.SetType("POIN");
    // A full AttributeDetail is passed, but the holder keeps a new object with only the name,
    // which is why the rename below does not reach it.
    RecordAttribute_SetAttribute(holder, &given);
    given.SetName("changed");
    ASSERT_TRUE(holder->GetAttribute());
    EXPECT_EQ(holder->GetAttribute()->GetName(), "Density");
    // The stored attribute is not an AttributeDetail, so its type, POIN, was dropped.
    EXPECT_EQ(dynamic_cast<AttributeDetail*>(holder->GetAttribute().Get()), nullptr);

    // Read into a full detail, only the named part changes.
    AttributeDetail out;
    out.SetName("before");
    out.SetType("STXT");
    // Only the named part of out is written, so its own type, STXT, survives.
    RecordAttribute_GetAttribute(holder, &out);
    EXPECT_EQ(out.GetName(), "Density");
    EXPECT_EQ(out.GetType(), "STXT");

    // A handle of a class without a named part is neither read nor filled.
    RecordReference* stranger = RecordReference_Create();
    RecordReference_SetDBKey(stranger, "kept");
    // The wrapper tells from the object's real class that a RecordReference is no attribute, so
    // the stored "Density" stays.
    RecordAttribute_SetAttribute(holder, reinterpret_cast<NamedAttribute*>(stranger));
    EXPECT_EQ(holder->GetAttribute()->GetName(), "Density");
    RecordAttribute_GetAttribute(holder, reinterpret_cast<NamedAttribute*>(stranger));
    EXPECT_EQ(Taken(RecordReference_GetDBKey(stranger)), "kept");
    RecordReference_Destroy(&stranger);

    // A new record attribute holds an attribute, so a read copies its empty name.
    RecordAttribute* fresh = RecordAttribute_Create();
    // A new holder reads as an empty name, which shows it already holds an attribute.
    RecordAttribute_GetAttribute(fresh, &out);
    EXPECT_EQ(out.GetName(), "");
    RecordAttribute_Destroy(&fresh);
    RecordAttribute_Destroy(&holder);
}

TEST_F(CAPIRecordAttributes, VersionStatesAreBorrowedFromTheAnswer)
{
    std::string states;
    // Each text's position in this list is the state number the test expects the getter to return.
    const char* texts[] = {"Released", "Superseded", "Withdrawn", "Unreleased", "Unversioned", "Retired"};
    for (int i = 0; i < 6; ++i)
        states += "<recordVersionState><record><dbKey>Sample_Alloys</dbKey><identity><recordHistoryIdentity>" +
                  std::to_string(200 + i) + "</recordHistoryIdentity></identity></record><versionState>" + texts[i] +
                  "</versionState></recordVersionState>";
    // A seventh state without a record element, used below to show that the caller's reference is
    // left alone.
    states += "<recordVersionState><versionState>Released</versionState></recordVersionState>";
    SmartPtr<GetRecordVersionsResponse> parsed =
        Parsed<GetRecordVersionsResponse>("<r><recordVersionStates>" + states + "</recordVersionStates></r>");
    ASSERT_TRUE(parsed);
    GetRecordVersionsResponse* response = GetRecordVersionsResponse_Create();
    *response = *parsed;
    parsed = SmartPtr<GetRecordVersionsResponse>();
    ASSERT_EQ(GetRecordVersionsResponse_GetNumberOfRecordStateRefs(response), 7);

    RecordReference* record = RecordReference_Create();
    for (int i = 0; i < 6; ++i) {
        RecordVersionState* state = nullptr;
        GetRecordVersionsResponse_GetRecordStateRefs(response, &state, i);
        ASSERT_NE(state, nullptr) << i;
        // Pointer equality with the answer's own element shows the getter hands out the element
        // itself, so it lives only as long as the response.
        EXPECT_EQ(state, response->AccessRecordStates()[i].Get()) << "the element itself, not a copy";
        EXPECT_EQ(RecordVersionState_GetVersionState(state), i) << texts[i];
        RecordVersionState_GetRecordReference(state, record);
        EXPECT_EQ(RecordReference_GetIdentity(record), 200 + i);
    }

    // A state without record leaves the caller's reference as it was.
    RecordVersionState* last = nullptr;
    GetRecordVersionsResponse_GetRecordStateRefs(response, &last, 6);
    RecordVersionState_GetRecordReference(last, record);
    // 205 is the identity left by the last loop pass (i = 5), unchanged by the state that has no
    // record.
    EXPECT_EQ(RecordReference_GetIdentity(record), 205);

    // A non-null marker that is only compared, never dereferenced, to show an out-of-range index
    // leaves the output pointer alone.
    RecordVersionState* const before = reinterpret_cast<RecordVersionState*>(0x5EED);
    // The indexes cover a negative value, the count itself (7) and a large positive value.
    for (int index : {-1, 7, 1 << 30}) {
        RecordVersionState* state = before;
        GetRecordVersionsResponse_GetRecordStateRefs(response, &state, index);
        EXPECT_EQ(state, before) << index;
    }
    RecordReference_Destroy(&record);
    GetRecordVersionsResponse_Destroy(&response);
}

}  // namespace
