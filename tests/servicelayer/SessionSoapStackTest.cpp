// All 34 operations end to end against a real SOAP 1.1 stack
// (tests/fixture/soap_stack_server.py): the server validates every request
// against its schema and answers from its own models, so a request element
// out of order or in the wrong namespace, or an answer the readers cannot
// take, fails here. Each operation sends a filled request and its answer
// is read back field by field. Calls go through KXServiceLayerServices
// wherever it hands the operation out, through the operation object otherwise.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "BrowseRecordsTestSupport.h"
#include "BrowseSampleReferences.h"
#include "KXServiceLayerServices.h"
#include "SessionServicesSupport.h"
#include "hvxFixtureProcess.h"
#include "hvxtkKXServiceLayer.h"

using hvx::test::Getter;
using hvx::test::Outcome;
using hvx::test::Services;

namespace {

// The operations no service hands out, made with the services' session.
template <class Impl, class Req, class Response>
Getter Direct(const char* name, void (Impl::*entry)(SmartPtr<Req>, Response*), const char* service)
{
    // Action stays empty because this suite never compares these entries' action with a sent
    // header. sameObjectTwice is set true since there is no getter to ask twice.
    return {name, service, "", [entry](Services& services) {
                // A new operation object on each call, built on services.session, which must be
                // non-null; Open sets it.
                Impl operation(services.session);
                Outcome outcome;
                outcome.sameObjectTwice = true;
                // The request fill and answer check for the operation's types run here just as for
                // the table's entries.
                hvx::test::Invoke(operation, entry, outcome);
                return outcome;
            }};
}

std::vector<Getter> AllOperations()
{
    // A copy, so appending here leaves the shared table used by other suites unchanged.
    std::vector<Getter> all = hvx::test::Getters();
    all.push_back(Direct("GetLayouts", &GetLayoutsImpl::RequestLayouts, "Browse"));
    all.push_back(Direct("GetTreeRecords", &GetTreeRecordsImpl::RequestTreeNodes, "Browse"));
    all.push_back(Direct("ModifyRecordLinks", &ModifyRecordLinksImpl::ModifyRecordLinks, "DataImport"));
    return all;
}

using hvx::test::Hook;
using hvx::test::SampleAttribute;
using hvx::test::SampleRecord;
using hvx::test::SampleTable;

// Undo for the hooks this suite sets, so other suites' calls stay default.
std::vector<std::function<void()>>& Forget(bool answers)
{
    // Two undo lists, one for request fills and one for answer checks. They are kept apart so the
    // checks can be dropped while the fills stay set.
    static std::vector<std::function<void()>> requestHooks, answerHooks;
    return answers ? answerHooks : requestHooks;
}

template <class T>
void SetHook(std::function<void(T&)> hook, bool answer)
{
    // Replaces any hook already set for T. The recorded undo clears the slot to empty rather than
    // restoring what was there before.
    Hook<T>() = std::move(hook);
    Forget(answer).push_back([] { Hook<T>() = nullptr; });
}

void ForgetHooks(bool answers)
{
    // Runs each undo and then empties the list, so a second call with the same flag does nothing.
    for (const auto& forget : Forget(answers))
        forget();
    Forget(answers).clear();
}

void ForgetAnswerChecks() { ForgetHooks(true); }

template <class T>
void Fill(std::function<void(T&)> fill)
{
    SetHook(std::move(fill), false);
}

// A context that names only a unit system, used for the requests that convert values.
SmartPtr<UnitConversionContext> System(const std::string& name)
{
    SmartPtr<UnitConversionContext> context(new UnitConversionContext());
    context->SetUnitSystem(name);
    return context;
}

// One exporter key shared by the export request and the exporter parameters request.
const char kPlastic[] = "7c1e0d52-aa10-4c57-9e61-000000000003";

// The database keys the filled requests name, in the order a fill asks for
// them: the sample database's, except the one at position wrongAt, which
// names no database. given counts the keys a fill asked for.
struct KeyPlan {
    // -1 matches no position, because given starts at 0 and only grows; with this default, every
    // key is the sample database's.
    int wrongAt = -1;
    // Counts the keys handed out since the plan was last set, including the one made unknown.
    int given = 0;
};

KeyPlan& Keys()
{
    // A single plan for the whole program: a test that changes it must reset it, or later calls
    // keep getting a wrong key.
    static KeyPlan plan;
    return plan;
}

const char kUnknownDB[] = "No_Such_DB";

std::string Key()
{
    // Compares the count before the increment. With wrongAt 1, three calls give the sample key,
    // then kUnknownDB, then the sample key, and leave given at 3.
    return Keys().given++ == Keys().wrongAt ? kUnknownDB : hvx::test::kSampleDB;
}

template <class Reference>
SmartPtr<Reference> Keyed(SmartPtr<Reference> reference)
{
    // Takes exactly one key position, so the order of Keyed calls inside a fill decides which
    // reference gets the unknown key.
    reference->SetDBKey(Key());
    return reference;
}

// A filled request per operation, of the shapes a caller sends: references,
// flags and lists, so the stack's schema checks real content and the
// fixture's sample data answers with entries. Every database key comes from
// Key().
void FillEveryRequest()
{
    // Each Fill type must be the exact request type the entry method takes (GetTables here, not a
    // Request-suffixed name); otherwise its slot is never read and a default request goes out.
    Fill<GetTables>([](GetTables& r) {
        r.SetDBKey(Key());
        r.SetTableFilter(TableFilters::NoFilter);
        r.AddAttributeSelector(GetTables::NonMetaAttributes);
    });
    Fill<GetAttributeDetailsRequest>([](GetAttributeDetailsRequest& r) {
        // The two references take key positions 0 and 1 of this request.
        r.AddAttributeReference(Keyed(SampleAttribute(7)));
        r.AddAttributeReference(Keyed(SampleAttribute(8)));
    });
    Fill<GetAttributeMinMaxRequest>([](GetAttributeMinMaxRequest& r) {
        r.AddAttributeReference(Keyed(SampleAttribute(7)));
        r.SetUnitConversionContext(System("SI"));
    });
    Fill<GetRecordAttributesRequest>([](GetRecordAttributesRequest& r) {
        r.AddRecordReference(Keyed(SampleRecord(111)));
        r.AddRecordReference(Keyed(SampleRecord(122)));
        r.SetIncludeMeta(true);
        r.SetIncludeParamDetails(true);
    });
    Fill<GetSubsets>([](GetSubsets& r) {
        r.SetTable(Keyed(SampleTable("Wrought steels")));
        r.AddSubsetRefernece(Keyed(hvx::test::SampleSubset(3)));
    });
    Fill<GetUnitSystems>([](GetUnitSystems& r) {
        r.SetDBKey(Key());
        r.SetExcludeCurrencies(true);
    });
    Fill<GetUnitConversions>([](GetUnitConversions& r) {
        r.SetDBKey(Key());
        r.SetUnitConversionContexts({System("SI"), System("US Customary")});
        r.SetUnitSymbols({"MPa", "K"});
    });
    // The key is set but, as the unknown-key test expects, this request goes out with an empty
    // body, so this position never reaches the peer.
    Fill<GetUnits>([](GetUnits& r) { r.SetDBKey(Key()); });
    Fill<GetRootNode>([](GetRootNode& r) { r.SetTable(Keyed(SampleTable("Wrought steels"))); });
    Fill<GetChildNodes>([](GetChildNodes& r) {
        r.SetParent(Keyed(SampleRecord(100)));
        r.SetRecurse(true);
        r.SetRecurseMaxDepth(1);
    });
    Fill<GetRecordLinkGroups>([](GetRecordLinkGroups& r) {
        r.SetDBKey(Key());
        r.SetStandardNamesOnly(true);
    });
    Fill<GetRecordVersionsRequest>([](GetRecordVersionsRequest& r) {
        r.SetVersions(GetRecordVersionsRequest::AllReleased);
        r.AddRecord(Keyed(SampleRecord(111)));
    });
    Fill<GetLinkedRecordsRequest>([](GetLinkedRecordsRequest& r) {
        // The link group's key is asked for first (position 0) and the record's second (position
        // 1).
        r.AddRecordLinkGroup(hvx::test::SampleLinkGroup(Key(), 4));
        r.AddRecordReference(Keyed(SampleRecord(111)));
        r.SetPopulateGUIDs(true);
    });
    Fill<GetAttributeParametersRequest>(
        [](GetAttributeParametersRequest& r) { r.AddAttributeReference(Keyed(SampleAttribute(10))); });
    Fill<GetParameterDetailsRequest>([](GetParameterDetailsRequest& r) {
        r.AddParameterReference(Keyed(hvx::test::SampleParameter(1)));
        r.AddParameterReference(Keyed(hvx::test::SampleParameter(0, "Test direction")));
        r.SetFunctionalAttribute(Keyed(SampleAttribute(10)));
        r.SetRecordReference(Keyed(SampleRecord(111)));
    });
    Fill<GetMetaAttributesRequest>([](GetMetaAttributesRequest& r) {
        r.AddAttributeReference(Keyed(SampleAttribute(7)));
        r.AddAttributeReference(Keyed(SampleAttribute("Hardness", "Wrought steels")));
    });
    Fill<GetDatabaseParameters>([](GetDatabaseParameters& r) {
        r.SetDBKey(Key());
        r.SetUseStandardNamesWherePossible(true);
    });
    Fill<GetIntegrationProfiles>([](GetIntegrationProfiles& r) {
        r.SetDepth(GetIntegrationProfiles::Depth::Tables);
        r.AddDatabase(Key());
    });
    Fill<GetLayouts>([](GetLayouts& r) {
        r.SetTable(Keyed(SampleTable("Wrought steels")));
        r.AddLayout(Keyed(hvx::test::SampleLayout(2)));
    });
    Fill<GetTreeRecordsRequest>([](GetTreeRecordsRequest& r) {
        r.AddRecord(Keyed(SampleRecord(112)));
        r.AddRecord(Keyed(SampleRecord(100)));
    });
    Fill<SimpleTextSearch>([](SimpleTextSearch& r) {
        r.SetDBKey(Key());
        r.SetSearchValue("HX");
        r.SetSearchMode(SearchModes::ReadOnly);
        r.SetPopulateGUIDs(true);
    });
    Fill<CriteriaSearch>([](CriteriaSearch& r) {
        r.SetDBKey(Key());
        SmartPtr<GreaterThanSearchValue> strength(new GreaterThanSearchValue());
        strength->SetValue(400);
        strength->SetUnit("MPa");
        SmartPtr<RecordSearchCriterion> criterion(new RecordSearchCriterion());
        // Position 1, after the search's own database key at position 0.
        criterion->SetSearchAttribute(Keyed(SampleAttribute(12)));
        criterion->SetSearchValue(strength);
        r.AddSearchCriterion(criterion);
    });
    Fill<RecordNameSearchRequest>([](RecordNameSearchRequest& r) {
        // Built by hand instead of with SampleTable; its key is position 0 of this request.
        SmartPtr<TableReference> table(new TableReference());
        table->SetDBKey(Key());
        table->SetTableName("Cast irons");
        r.SetTable(table);
        r.SetRecordName("G-30");
        r.SetSearchShortNames(true);
        r.SetPopulateGUIDs(true);
    });
    Fill<GetRecordAttributesByRefRequest>([](GetRecordAttributesByRefRequest& r) {
        r.AddRecordReference(Keyed(SampleRecord(1001)));
        r.AddRecordReference(Keyed(SampleRecord(1002)));
        SmartPtr<AttributeReference> name(new AttributeReference());
        // A pseudo attribute carries no database key, so it takes no key position.
        name->MakePseudoAttribute(AttributeReference::PseudoAttrs::name);
        r.AddAttributeReference(name);
        SmartPtr<ExportedAttribute> density(new ExportedAttribute());
        // Position 2, after the two record references.
        density->SetDBKey(Key());
        density->SetAttributeID(11);
        SmartPtr<SpecificUnitConversionContext> unit(new SpecificUnitConversionContext());
        unit->SetUnitSymbol("g/cm^3");
        density->SetSpecificUnitConversionContext(unit);
        r.AddExportedAttribute(density);
        r.SetPopulateGUIDs(true);
    });
    Fill<SetRecordAttributesRequest>([](SetRecordAttributesRequest& r) {
        // The record takes key position 0, the attribute value's reference below takes 1, and the
        // second record takes 2.
        SmartPtr<ImportRecord> update(
            new ImportRecord(Keyed(SampleRecord(1001)), "Steel S-235 plate", ImportRecordModes::Update, false));
        SmartPtr<ShortTextDataType> grade(new ShortTextDataType());
        grade->SetValue("S235J2");
        update->AddImportAttributeValue(SmartPtr<ImportAttributeValue>(
            new ImportAttributeValue(SmartPtr<IDataValue>(grade.Get()), Keyed(SampleAttribute(16)))));
        r.AddImportRecord(update);
        r.AddImportRecord(SmartPtr<ImportRecord>(
            new ImportRecord(Keyed(SampleRecord(100)), "Steel S-275 tube", ImportRecordModes::Create, false)));
        r.SetCommitThreshold(50);
    });
    Fill<GetUploadAddressesRequest>([](GetUploadAddressesRequest& r) {
        r.AddRecord(Keyed(SampleRecord(1001)));
        r.AddRecord(Keyed(SampleRecord(1002)));
        r.AddAttributeReference(Keyed(SampleAttribute(20)));
    });
    Fill<EnsureRecordFolderPathsRequest>([](EnsureRecordFolderPathsRequest& r) {
        SmartPtr<RecordFolderPath> path(new RecordFolderPath());
        path->SetRecordReference(Keyed(SampleRecord(100)));
        path->AddTreeName("Steels");
        path->AddTreeName("Plates");
        r.AddFolderPath(path);
    });
    Fill<ModifyRecordLinksRequest>([](ModifyRecordLinksRequest& r) {
        SmartPtr<RecordLinkGroupReference> group(new RecordLinkGroupReference());
        // Key positions: group 0, source record 1, the two targets 2 and 3, and the unlink-all
        // source 4.
        group->SetDBKey(Key());
        group->SetRecordLinkGroupIdentity(3);
        r.SetRecordLinkGroupReference(group);
        r.SetRecordLinkCheckMode("CheckForwardAndReverseLinks");
        SmartPtr<RecordLinkModifications> changes(new RecordLinkModifications());
        SmartPtr<LinkRecords> link(new LinkRecords());
        SmartPtr<NotatedTargettedSourceRecord> source(new NotatedTargettedSourceRecord());
        source->SetRecord(Keyed(SampleRecord(1001)));
        // Each target takes its own key position, in this loop order.
        for (int identity : {2002, 2003}) {
            SmartPtr<NotatedTargetRecord> target(new NotatedTargetRecord());
            target->SetRecord(Keyed(SampleRecord(identity)));
            target->SetNotes("fastened by");
            source->AddRecord(target);
        }
        link->AddSourceRecord(source);
        changes->AddLinkRecords(link);
        SmartPtr<UnlinkAllRecords> unlinkAll(new UnlinkAllRecords());
        unlinkAll->AddSourceRecord(Keyed(SampleRecord(1003)));
        changes->AddUnlinkAllRecords(unlinkAll);
        r.SetRecordLinkModifications(changes);
    });
    Fill<GetAvailableExportersRequest>([](GetAvailableExportersRequest& r) {
        r.SetDbKey(Key());
        // Named by table name only, with no key of its own; the request's single key is the one
        // set just above.
        r.SetTable(PartialTableReference::CreateOneFromTableName("Wrought steels"));
        r.SetMatchDb(true);
        r.SetVersionPolicy(VersionPolicy::LatestVersionPerName);
    });
    Fill<ExportRecordDataRequest>([](ExportRecordDataRequest& r) {
        r.AddRecord(Keyed(SampleRecord(1001)));
        r.AddAttribute(Keyed(SampleAttribute(205)));
        r.SetExporterKey(kPlastic);
        r.SetUnitConversionContext(System("SI"));
        r.SetSigFigs(3);
        r.SetStopBeforeId("tabulate");
    });
    Fill<GetExporterParametersRequest>([](GetExporterParametersRequest& r) {
        r.AddRecord(Keyed(SampleRecord(1002)));
        r.SetExporterKey(kPlastic);
        r.SetUnitConversionContext(System("SI"));
    });
    Fill<ExportersForRecordsRequest>([](ExportersForRecordsRequest& r) {
        r.SetPackage("StructSolve");
        r.AddRecord(Keyed(SampleRecord(1001)));
        r.AddRecord(Keyed(SampleRecord(1002)));
    });
}

// Short names of the last search answer read: three operations share its type.
std::vector<std::string>& LastHits()
{
    // A static list, filled by the search answer check and cleared by the test before each call,
    // so a non-search operation leaves it empty.
    static std::vector<std::string> hits;
    return hits;
}

template <class T>
void Check(std::function<void(T&)> check)
{
    // Registered on the answer list, so ForgetAnswerChecks drops it while request fills stay.
    SetHook(std::move(check), true);
}

// What the stack's answers to the filled requests hold, read back from the
// typed responses: counts, names, keys and a value or two per operation.
void CheckEveryAnswer()
{
    // An ASSERT failing inside one of these lambdas ends only that lambda; Read still marks the
    // outcome as checked, and the failure is recorded in the running test.
    Check<GetDatabasesResponse>([](GetDatabasesResponse& r) {
        ASSERT_EQ(r.AccessDatabases().size(), 2u);
        EXPECT_EQ(r.AccessDatabases()[0]->GetDBKey(), "Sample_Alloys");
        EXPECT_EQ(r.AccessDatabases()[1]->GetName(), "Coatings");
    });
    Check<GetTablesResponse>([](GetTablesResponse& r) {
        ASSERT_EQ(r.AccessTableDetails().size(), 3u);
        EXPECT_EQ(r.AccessTableDetails()[2]->GetTableReference()->GetTableName(), "Joints & Fasteners");
        EXPECT_EQ(r.AccessTableDetails()[2]->GetTableReference()->GetDBKey(), "Sample_Alloys");
    });
    Check<GetAttributeDetailsResponse>([](GetAttributeDetailsResponse& r) {
        ASSERT_EQ(r.AccessAttributeDetails().size(), 2u);
        EXPECT_EQ(r.AccessAttributeDetails()[0]->GetName(), "Density");
        EXPECT_EQ(r.AccessAttributeDetails()[0]->GetDatabaseUnit(), "kg/m^3");
        EXPECT_EQ(r.AccessAttributeDetails()[1]->AccessDiscreteValues().size(), 3u);
        EXPECT_TRUE(r.AccessAttributeDetails()[1]->GetIsMultiValued());
    });
    Check<GetAttributeMinMaxResponse>([](GetAttributeMinMaxResponse& r) {
        ASSERT_EQ(r.AccessAttributeMinMaxes().size(), 1u);
        EXPECT_EQ(r.AccessAttributeMinMaxes()[0]->GetUnits(), "kg/m^3");
        EXPECT_EQ(r.AccessAttributeMinMaxes()[0]->GetAttributeReference()->GetAttributeID(), 7);
    });
    Check<GetRecordAttributesResponse>([](GetRecordAttributesResponse& r) {
        ASSERT_GE(r.AccessRecordAttributes().size(), 3u);
        EXPECT_EQ(r.AccessRecordAttributes()[0]->GetRecordReference()->GetIdentity(), 111);
        EXPECT_EQ(r.AccessRecordAttributes()[0]->GetAttribute()->GetName(), "Density");
        EXPECT_TRUE(r.AccessRecordAttributes()[0]->GetHasData());
        EXPECT_EQ(r.AccessRecordAttributes()[0]->GetDataVersionNumber(), 2);
    });
    Check<GetSubsetsResponse>([](GetSubsetsResponse& r) {
        ASSERT_EQ(r.AccessSubsetDetails().size(), 3u);
        EXPECT_EQ(r.AccessSubsetDetails()[2]->GetName(), "All cast irons");
        EXPECT_EQ(r.AccessSubsetDetails()[2]->GetSubset()->GetSubsetIdentity(), 3);
    });
    Check<GetUnitSystemsResponse>([](GetUnitSystemsResponse& r) {
        EXPECT_EQ(r.GetDBKey(), "Sample_Alloys");
        EXPECT_EQ(r.AccessUnitSystems(), (std::vector<std::string>{"SI", "Metric", "US Customary"}));
        EXPECT_TRUE(r.AccessCurrencies().empty());
    });
    Check<GetCurrenciesResponse>([](GetCurrenciesResponse& r) {
        ASSERT_EQ(r.AccessCurrencies().size(), 3u);
        EXPECT_EQ(r.AccessCurrencies()[1]->GetCode(), "USD");
        EXPECT_EQ(r.AccessCurrencies()[2]->GetName(), "Pound sterling");
        EXPECT_DOUBLE_EQ(r.AccessCurrencies()[1]->GetFactor(), 1.08);
    });
    Check<GetUnitConversionsResponse>([](GetUnitConversionsResponse& r) {
        EXPECT_EQ(r.GetDBKey(), "Sample_Alloys");
        ASSERT_EQ(r.AccessConversions().size(), 2u);
        EXPECT_EQ(r.AccessConversions()[1]->GetUnitSystem()->GetUnitSystem(), "US Customary");
        EXPECT_EQ(r.AccessConversions()[1]->AccessConversions().size(), 2u);
        // Each source unit's conversions, the source symbol taken from their parent.
        ASSERT_EQ(r.AccessSourceUnits().size(), 4u);
        // Each source unit entry carries the source symbol taken from its parent conversion, so
        // the last entry reads K to degF.
        EXPECT_EQ(r.AccessSourceUnits()[3].sourceSymbol, "K");
        EXPECT_EQ(r.AccessSourceUnits()[3].targetSymbol, "degF");
        EXPECT_DOUBLE_EQ(r.AccessSourceUnits()[3].offset, -459.67);
    });
    Check<GetUnitsResponse>([](GetUnitsResponse& r) {
        ASSERT_EQ(r.AccessUnits().size(), 2u);
        // at throws when the answer has no entry for this database; the exception leaves the hook
        // and the getter and ends the test.
        const auto& alloys = r.AccessUnits().at("Sample_Alloys");
        ASSERT_EQ(alloys.size(), 4u);
        EXPECT_EQ(alloys[3].symbol, "EUR/kg");
        EXPECT_TRUE(alloys[3].hasCurrency);
        EXPECT_FALSE(alloys[0].hasCurrency);
    });
    Check<GetRootNodeResponse>([](GetRootNodeResponse& r) {
        ASSERT_TRUE(r.GetRootNode());
        EXPECT_EQ(r.GetRootNode()->GetShortName(), "Wrought steels");
        EXPECT_EQ(r.GetRootNode()->GetRecordReference()->GetIdentity(), 100);
    });
    Check<GetChildNodesResponse>([](GetChildNodesResponse& r) {
        ASSERT_EQ(r.AccessTreeRecords().size(), 2u);
        EXPECT_EQ(r.AccessTreeRecords()[1]->GetLongName(), "Stainless steels");
        EXPECT_EQ(r.AccessTreeRecords()[1]->GetParentRecordHistoryIdentity(), 100);
    });
    Check<GetRecordLinkGroupsResponse>([](GetRecordLinkGroupsResponse& r) {
        ASSERT_EQ(r.AccessRecordLinkGroups().size(), 1u);
        EXPECT_EQ(r.AccessRecordLinkGroups()[0]->GetName(), "Joined by");
        EXPECT_EQ(r.AccessRecordLinkGroups()[0]->GetReverseName(), "Joins");
        EXPECT_EQ(r.AccessRecordLinkGroups()[0]->AccessStandardNames(), std::vector<std::string>{"JOINING"});
    });
    Check<GetRecordVersionsResponse>([](GetRecordVersionsResponse& r) {
        ASSERT_EQ(r.AccessRecordStates().size(), 2u);
        EXPECT_EQ(r.AccessRecordStates()[1]->GetRecord()->GetRecordGUID(), "5e0c006f-0002-4000-8000-00000000006f");
    });
    Check<GetLinkedRecordsResponse>([](GetLinkedRecordsResponse& r) {
        ASSERT_EQ(r.GetSourceRecords().size(), 1u);
        ASSERT_TRUE(r.GetSourceRecords()[0]->GetRecordLinkGroups());
        const auto& groups = r.GetSourceRecords()[0]->GetRecordLinkGroups()->AccessRecordLinkGroups();
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0]->GetName(), "Joined by");
        ASSERT_EQ(groups[0]->GetLinkedRecords().size(), 1u);
        EXPECT_EQ(groups[0]->GetLinkedRecords()[0]->GetShortName(), "Bolt M8");
    });
    Check<GetAttributeParametersResponse>([](GetAttributeParametersResponse& r) {
        ASSERT_GE(r.AccessAttributeParameters().size(), 2u);
        EXPECT_EQ(r.AccessAttributeParameters()[0]->GetName(), "Temperature");
        EXPECT_EQ(r.AccessAttributeParameters()[1]->GetParameterReference()->GetID(), 2);
    });
    Check<GetParameterDetailsResponse>([](GetParameterDetailsResponse& r) {
        ASSERT_EQ(r.AccessAttributeParameters().size(), 2u);
        EXPECT_EQ(r.AccessAttributeParameters()[1]->GetName(), "Test direction");
        EXPECT_EQ(r.AccessAttributeParameters()[0]->GetOrder(), 1);
        ASSERT_TRUE(r.AccessAttributeParameters()[0]->GetAppliesToRecord());
        EXPECT_EQ(r.AccessAttributeParameters()[0]->GetAppliesToRecord()->GetIdentity(), 111);
    });
    Check<GetMetaAttributesResponse>([](GetMetaAttributesResponse& r) {
        ASSERT_EQ(r.GetAttributes().size(), 2u);
        EXPECT_EQ(r.GetAttributes()[0]->GetParentAttribute()->GetAttributeID(), 7);
        EXPECT_FALSE(r.GetAttributes()[0]->GetMetaAttributes().empty());
    });
    Check<GetDatabaseParametersResponse>([](GetDatabaseParametersResponse& r) {
        ASSERT_FALSE(r.AccessParameterDetails().empty());
        EXPECT_EQ(r.AccessParameterDetails()[0]->GetName(), "Temperature");
    });
    Check<GetIntegrationProfilesResponse>([](GetIntegrationProfilesResponse& r) {
        ASSERT_FALSE(r.AccessProfileDetails().empty());
        EXPECT_FALSE(r.AccessProfileDetails()[0]->GetName().empty());
        EXPECT_FALSE(r.AccessProfileDetails()[0]->AccessIntegrationDatabases().empty());
    });
    Check<GetLayoutsResponse>([](GetLayoutsResponse& r) {
        ASSERT_FALSE(r.AccessLayoutDetails().empty());
        EXPECT_FALSE(r.AccessLayoutDetails()[0]->GetName().empty());
        EXPECT_GE(r.AccessLayoutDetails()[0]->AccessAttributeCategories().size(), 2u);
    });
    Check<GetTreeRecordsResponse>([](GetTreeRecordsResponse& r) {
        ASSERT_EQ(r.AccessTreeRecords().size(), 2u);
        EXPECT_EQ(r.AccessTreeRecords()[0]->GetLongName(), "Grade WS-45, quenched & tempered");
        EXPECT_EQ(r.AccessTreeRecords()[1]->GetShortName(), "Wrought steels");
    });
    Check<SimpleTextSearchResponse>([](SimpleTextSearchResponse& r) {
        // Names are recorded before any assertion, so the test's comparison of hits still runs
        // when an assertion below stops this lambda.
        LastHits().clear();
        for (const auto& hit : r.AccessSearchResults())
            LastHits().push_back(hit->GetShortName());
        ASSERT_FALSE(r.AccessSearchResults().empty());
        EXPECT_EQ(r.AccessSearchResults()[0]->GetRecordType(), "Record");
    });
    Check<GetRecordAttributesByRefResponse>([](GetRecordAttributesByRefResponse& r) {
        ASSERT_EQ(r.AccessRecordData().size(), 2u);
        EXPECT_EQ(r.AccessRecordData()[1]->GetRecordReference()->GetIdentity(), 1002);
        const auto& values = r.AccessRecordData()[0]->AccessAttributeValues();
        ASSERT_GE(values.size(), 5u);
        // dynamic_cast gives null when the first value is of another data type; the ASSERT then
        // stops before the pointer is used.
        auto* name = dynamic_cast<ShortTextDataType*>(values[0]->GetDataValue().Get());
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->GetValue(), "Steel S-235 plate");
    });
    Check<SetRecordAttributesResponse>([](SetRecordAttributesResponse& r) {
        ASSERT_EQ(r.AccessRecordsImported().size(), 2u);
        EXPECT_EQ(r.AccessRecordsImported()[1]->GetShortName(), "Steel S-275 tube");
        EXPECT_EQ(r.AccessRecordsImported()[1]->GetRecordReference()->GetIdentity(), 7001);
    });
    Check<GetUploadAddressesResponse>([](GetUploadAddressesResponse& r) {
        ASSERT_EQ(r.AccessRecordsWithAttributeAddresses().size(), 2u);
        const auto& addresses = r.AccessRecordsWithAttributeAddresses()[1]->AccessAttributeAddresses();
        ASSERT_EQ(addresses.size(), 1u);
        EXPECT_EQ(addresses[0]->GetURL(), "http://127.0.0.1/upload/1002/20");
    });
    Check<EnsureRecordFolderPathsResponse>([](EnsureRecordFolderPathsResponse& r) {
        ASSERT_EQ(r.AccessPathLeaves().size(), 1u);
        EXPECT_EQ(r.AccessPathLeaves()[0]->GetLongName(), "Steels / Plates");
        EXPECT_EQ(r.AccessPathLeaves()[0]->GetRecordReference()->GetIdentity(), 5000);
    });
    Check<ModifyRecordLinksResponse>([](ModifyRecordLinksResponse& r) {
        ASSERT_TRUE(r.GetRecordLinkChanges());
        EXPECT_EQ(r.GetRecordLinkChanges()->AccessLinked().size(), 1u);
        EXPECT_EQ(r.GetRecordLinkChanges()->AccessUnlinked().size(), 1u);
    });
    Check<GetAvailableExportersResponse>([](GetAvailableExportersResponse& r) {
        ASSERT_EQ(r.GetExporters().size(), 3u);
        EXPECT_EQ(r.GetExporters()[1]->GetDescription(), "Stress-strain curves <true stress> & plastic strain");
        EXPECT_FALSE(r.GetExporters()[1]->GetValidatedOk());
        EXPECT_EQ(r.GetExporters()[2]->GetPackage(), "HeatFlow");
    });
    Check<ExportRecordDataResponse>([](ExportRecordDataResponse& r) {
        // rfind from position 0 matches only at the start, so this checks that the text begins
        // with the exporter line.
        EXPECT_EQ(r.GetText().rfind("# exporter: Elastic-plastic card v3", 0), 0u) << r.GetText();
        EXPECT_NE(r.GetText().find("HX-220,200,0.05,281.5"), std::string::npos) << r.GetText();
    });
    Check<GetExporterParametersResponse>([](GetExporterParametersResponse& r) {
        ASSERT_EQ(r.GetRecords().size(), 1u);
        const auto& attributes = r.GetRecords()[0]->AccessAttributes();
        ASSERT_EQ(attributes.size(), 3u);
        EXPECT_EQ(attributes[1]->AccessParameters().size(), 2u);
        ASSERT_EQ(attributes[1]->AccessGraphDomains().size(), 1u);
        // Values typed by xsi:type, one per kind.
        auto& domains = attributes[1]->AccessGraphDomains()[0]->GetParameterDomains();
        ASSERT_EQ(domains.size(), 2u);
        EXPECT_EQ(domains[0]->GetExporterParameterId(), "T");
        ASSERT_FALSE(domains[0]->GetValues().empty());
        // The value's kind comes from the xsi:type of the answer element, so the numeric and
        // discrete readers are both checked.
        EXPECT_EQ(domains[0]->GetValues()[0]->eGetType(), ParameterValue::Numeric);
        EXPECT_DOUBLE_EQ(domains[0]->GetValues()[0]->GetValue_Numeric(), 20);
        ASSERT_EQ(domains[1]->GetValues().size(), 1u);
        EXPECT_EQ(domains[1]->GetValues()[0]->eGetType(), ParameterValue::Discrete);
        EXPECT_EQ(domains[1]->GetValues()[0]->GetValue_Discrete(), "quasi-static");
    });
    Check<ExportersForRecordsResponse>([](ExportersForRecordsResponse& r) {
        ASSERT_EQ(r.GetRecords().size(), 2u);
        EXPECT_EQ(r.GetRecords()[0]->GetExporters().size(), 3u);
    });
}

class SessionSoapStack : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The toolkit is set up before any session or service is made, and the request fills are
        // set once and stay for every test of the suite.
        hvxtkKXServiceLayer::Initialize();
        FillEveryRequest();
        // Starts the fixture script as a separate process; teardown deletes it.
        s_server = new hvx::test::FixtureProcess({}, "soap_stack_server.py");
    }
    static void TearDownTestSuite()
    {
        // The server goes first, then both kinds of hook, so suites that run later in the same
        // binary send default requests and run no checks; Shutdown comes last.
        delete s_server;
        s_server = nullptr;
        ForgetHooks(true);
        ForgetHooks(false);
        hvxtkKXServiceLayer::Shutdown();
    }

    // Services over a session of their own, for the operation objects no service holds.
    Services Open(const std::string& basePath)
    {
        // The session and the services object are made separately over the same URL; only the
        // session feeds the operations built directly.
        m_session = KXSession::CreateOne(s_server->Url(basePath), KXSLAuth_Annonymous::CreateOne());
        m_all = KXServiceLayerServices::CreateOne(s_server->Url(basePath), KXSLAuth_Annonymous::CreateOne());
        Services services = hvx::test::From(*m_all);
        // Replaces the null left by From, so Direct entries can build their operation objects.
        services.session = m_session.Get();
        return services;
    }

    static hvx::test::FixtureProcess* s_server;
    // Holds the session alive: Services keeps only its raw pointer, so the returned bundle is
    // valid only while this fixture lives.
    SmartPtr<KXSession> m_session;
    SmartPtr<KXServiceLayerServices> m_all;
};

hvx::test::FixtureProcess* SessionSoapStack::s_server = nullptr;

TEST_F(SessionSoapStack, EveryOperationIsAcceptedAndItsAnswerRead)
{
    // Expected short names, in the order the answer lists them, for the three searches whose
    // answers share a type.
    const std::map<std::string, std::vector<std::string>> hits = {
        {"GetSimpleTextSearchImpl", {"HX-10", "HX-42 Q", "HX-30"}},
        {"GetCriteriaSearchImpl", {"HX-10", "HX-42 Q"}},
        {"GetRecordNameSearchImpl", {"G-30"}},
    };
    Services services = Open("/svc");
    // Set here and not in suite setup, so the fault and unknown-key tests run without these
    // checks.
    CheckEveryAnswer();
    // The destructor drops the answer checks however the test body ends, including when it ends at
    // a fatal assertion.
    struct Forgotten {
        ~Forgotten() { ForgetAnswerChecks(); }
    } forgotten;
    for (const Getter& operation : AllOperations()) {
        SCOPED_TRACE(operation.name);
        // Cleared before each call, so a search whose check did not run compares empty hits with
        // the expected names and fails.
        LastHits().clear();
        const Outcome outcome = operation.call(services);
        EXPECT_EQ(outcome.responseCode, 200) << outcome.errorMessage;
        EXPECT_EQ(outcome.errorMessage, "");
        // Fails for any operation whose response type has no check set.
        EXPECT_TRUE(outcome.checked);
        EXPECT_GT(outcome.itemsRead, 0u);
        // Only the three search entries have expected names; other operations skip this
        // comparison.
        if (hits.count(operation.name)) {
            EXPECT_EQ(LastHits(), hits.at(operation.name));
        }
    }
}

// Each database key a filled request names reaches the peer, which refuses
// it when it names no database: every key of every request is made unknown
// in turn. A GetUnits call sends an empty body, so the key set on its
// request object stays home and the call is answered.
TEST_F(SessionSoapStack, EachUnknownDatabaseKeyIsRefused)
{
    // The peer's own fault text for a key that names no database.
    const std::string fault = std::string("Unknown database '") + kUnknownDB + "'.";
    Services services = Open("/svc");
    // The answer checks expect sample data and would fail on refused answers.
    ForgetAnswerChecks();
    // Resets the plan to its default (no wrong position) when the test ends, so later tests send
    // only the sample key.
    struct Restored {
        ~Restored() { Keys() = KeyPlan(); }
    } restored;
    for (const Getter& operation : AllOperations()) {
        // Its request's key is set but never sent, so a wrong key there is still answered.
        const bool keyStaysHome = std::string(operation.name) == "GetGetUnitsImpl";
        // The last call of each operation has no key left to make unknown and is answered.
        for (int wrong = 0;; ++wrong) {
            SCOPED_TRACE(std::string(operation.name) + ", key " + std::to_string(wrong));
            // A new plan for each call, so given counts only this call's keys.
            Keys() = KeyPlan{wrong, 0};
            const Outcome outcome = operation.call(services);
            // given is read after the call, once the request fill has asked for all its keys.
            if (Keys().given <= wrong || keyStaysHome) {
                EXPECT_EQ(outcome.responseCode, 200) << outcome.errorMessage;
                EXPECT_EQ(outcome.errorMessage, "");
            } else {
                // The refused call must also leave nothing in the answer's main list.
                EXPECT_EQ(outcome.responseCode, 500);
                EXPECT_NE(outcome.errorMessage.find(fault), std::string::npos) << outcome.errorMessage;
                EXPECT_EQ(outcome.itemsRead, 0u);
            }
            if (Keys().given <= wrong)
                break;
        }
    }
}

TEST_F(SessionSoapStack, EveryOperationReadsTheStacksFault)
{
    // The stack answers with faults under this base path, which the test expects as code 500 with
    // the sample fault text.
    Services services = Open("/fault/svc");
    // The answer checks would fail on fault answers; the request fills stay, so each request still
    // passes the schema.
    ForgetAnswerChecks();
    for (const Getter& operation : AllOperations()) {
        SCOPED_TRACE(operation.name);
        const Outcome outcome = operation.call(services);
        EXPECT_EQ(outcome.responseCode, 500);
        EXPECT_NE(outcome.errorMessage.find("Sample fault"), std::string::npos) << outcome.errorMessage;
        EXPECT_EQ(outcome.itemsRead, 0u);
    }
}

// The peer really checks what it is sent: requests that differ from the
// toolkit's only in order, namespace, prefix binding or SOAPAction are refused.
TEST_F(SessionSoapStack, RefusesWhatTheSchemaOrTheActionDoesNotAllow)
{
    // A raw request with its SOAPAction, its body, and a piece of text the answer must contain.
    struct Case {
        const char* name;
        std::string action;
        std::string body;
        const char* says;
    };
    const std::string browse = "http://schemas.holvex.example/KXServiceLayer/16/01/Browse";
    const std::string base = "http://schemas.holvex.example/KXServiceLayer/16/01/HolvexBaseTypes";
    // Binds only the envelope, brow and hbt prefixes, so any other prefix in a body is unbound.
    const std::string open = "<?xml version=\"1.0\"?><soapenv:Envelope xmlns:soapenv="
                             "\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:brow=\"" +
                             browse + "\" xmlns:hbt=\"" + base + "\"><soapenv:Body>";
    const std::string end = "</soapenv:Body></soapenv:Envelope>";
    // A record reference fragment, reused by two cases.
    const std::string record = "<hbt:record><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:identity>"
                               "<hbt:recordHistoryIdentity>111</hbt:recordHistoryIdentity></hbt:identity></hbt:record>";
    const std::string tables = browse + "/GetTablesRequest";
    // A case's name also sets its expected status: only the cases named exactly "accepted as the
    // toolkit writes it" expect 200, so renaming one changes what is checked.
    const std::vector<Case> cases = {
        {"accepted as the toolkit writes it", tables,
         open + "<brow:GetTables><brow:dbKey>Sample_Alloys</brow:dbKey><brow:tableFilter>NoFilter</brow:tableFilter>"
                "</brow:GetTables>" + end,
         "GetTablesResponse"},
        {"order", tables,
         open + "<brow:GetTables><brow:tableFilter>NoFilter</brow:tableFilter><brow:dbKey>Sample_Alloys</brow:dbKey>"
                "</brow:GetTables>" + end,
         "SCHEMAV_ELEMENT_CONTENT"},
        {"namespace", tables,
         open + "<brow:GetTables><dbKey xmlns=\"urn:other\">Sample_Alloys</dbKey></brow:GetTables>" + end,
         "SCHEMAV_ELEMENT_CONTENT"},
        {"unbound prefix", tables, open + "<brow:GetTables><sear:dbKey>Sample_Alloys</sear:dbKey></brow:GetTables>" + end,
         "Fault"},
        // Bodies of base-type children, checked by the peer's second schema.
        {"accepted as the toolkit writes it", browse + "/GetRecordVersionsRequest",
         open + "<brow:GetRecordVersions><brow:versions>All</brow:versions><hbt:recordReferences>" + record +
             "</hbt:recordReferences></brow:GetRecordVersions>" + end,
         "GetRecordVersionsResponse"},
        {"base-type child out of order", browse + "/GetRecordVersionsRequest",
         open + "<brow:GetRecordVersions><hbt:recordReferences>" + record +
             "</hbt:recordReferences><brow:versions>All</brow:versions></brow:GetRecordVersions>" + end,
         "SCHEMAV_ELEMENT_CONTENT"},
        {"base-type child in the service namespace", browse + "/GetAttributeDetailsRequest",
         open + "<brow:GetAttributeDetails><brow:attributeReferences/></brow:GetAttributeDetails>" + end,
         "SCHEMAV_ELEMENT_CONTENT"},
        {"required base-type child missing", browse + "/GetLinkedRecordsRequest",
         open + "<brow:GetLinkedRecords><hbt:recordReferences/><brow:populateGUIDs>0</brow:populateGUIDs>"
                "</brow:GetLinkedRecords>" + end,
         "SCHEMAV_ELEMENT_CONTENT"},
        {"action of another operation", browse + "/GetSubsetsRequest",
         open + "<brow:GetTables><brow:dbKey>Sample_Alloys</brow:dbKey></brow:GetTables>" + end,
         "does not hold the element of GetSubsetsRequest"},
        // Valid, but about a database the sample does not hold: the stack's own fault, not a sample answer.
        {"a database the peer does not know", tables,
         open + "<brow:GetTables><brow:dbKey>No_Such_DB</brow:dbKey></brow:GetTables>" + end,
         "<faultstring>Unknown database 'No_Such_DB'.</faultstring>"},
        // Sent with an empty body, which carries nothing, a database key least of all.
        {"accepted as the toolkit writes it", browse + "/GetUnitsRequest", open + end, "GetUnitsResponse"},
        {"a GetUnits body that carries a key", browse + "/GetUnitsRequest",
         open + "<brow:GetUnitsRequest><brow:dbKey>Sample_Alloys</brow:dbKey></brow:GetUnitsRequest>" + end,
         "GetUnitsRequest is sent with an empty body."},
        {"a GetCurrencies body that carries an element", browse + "/GetCurrenciesRequest",
         open + "<brow:GetCurrenciesRequest/>" + end, "GetCurrenciesRequest is sent with an empty body."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain socket, so the request goes out exactly as written, with no toolkit code in
        // between; a negative result stops this case.
        const int fd = hvx::test::ConnectLoopback(s_server->Port());
        ASSERT_GE(fd, 0);
        // Sent as HTTP/1.0, with the length taken from the body size.
        hvx::test::SendAll(fd, "POST /svc/Browse.svc HTTP/1.0\r\nContent-Type: text/xml\r\nSOAPAction: " + c.action +
                                   "\r\nContent-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" + c.body);
        std::string answer;
        char chunk[4096];
        // Reads until recv returns 0 or an error, which relies on the peer closing the connection
        // after its answer.
        for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, 0)) > 0;)
            answer.append(chunk, static_cast<size_t>(n));
        close(fd);
        const bool accepted = std::string(c.name) == "accepted as the toolkit writes it";
        // Compares the first 12 characters, the version and status code of the status line.
        EXPECT_EQ(answer.compare(0, 12, accepted ? "HTTP/1.0 200" : "HTTP/1.0 500"), 0) << answer;
        EXPECT_NE(answer.find(c.says), std::string::npos) << answer;
        // The stack writes its own envelope prefix, which the toolkit must read.
        if (accepted) {
            // Checked only on accepted answers: their envelope must not use the s prefix, so the
            // toolkit's readers are shown to take a prefix of the stack's own choosing.
            EXPECT_EQ(answer.find("<s:Envelope"), std::string::npos) << answer;
        }
    }
}

}  // namespace
