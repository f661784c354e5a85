#!/usr/bin/python3
"""The service calls of the flat C interface driven from Python through
ctypes against the loopback fixture server: each call with a filled request,
its answer read back through the wrapper getters, the outcome record, what a
null request does, and calls on sessions that are gone.

Environment: HVX_CAPI_LIBRARY, HVX_CAPI_HEADER, HVX_SOURCE_DIR, as for
capi_ctypes_test.py."""

import ctypes
import os
import signal
import subprocess
import sys
import time
import unittest
import xml.etree.ElementTree as ET

SOURCE_DIR = os.environ.get("HVX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
LIBRARY = os.environ.get("HVX_CAPI_LIBRARY", "")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "fixture"))

from capi_binding import Handles, from_environment  # noqa: E402
from capi_ctypes_test import FixtureServer, header, unused_port  # noqa: E402

capi = None

DB = b"Sample_Alloys"
PYTHON_NAME = "KX:Vendrel for Python"
ELASTIC_CARD = b"7c1e0d52-aa10-4c57-9e61-000000000001"

# Every service call with what a null request does and the service it is
# sent to. Written out here rather than read from the rows, so that a row with
# the wrong rule or the wrong operation fails.
NULL_REQUEST_RULES = [  # (export, sends a default request, service, request element)
    ("Browse_GetTables", True, "Browse", "GetTables"),
    ("Browse_GetRootNode", True, "Browse", "GetRootNode"),
    ("Browse_GetChildNodes", True, "Browse", "GetChildNodes"),
    ("Browse_GetSubsets", True, "Browse", "GetSubsets"),
    ("Browse_GetAttributeDetails", True, "Browse", "GetAttributeDetails"),
    ("Browse_GetTreeRecords", True, "Browse", "GetTreeRecords"),
    ("Browse_GetDatabaseParameters", True, "Browse", "GetDatabaseParameters"),
    ("Browse_GetIntegrationProfiles", True, "Browse", "GetIntegrationProfiles"),
    ("Browse_GetLayouts", True, "Browse", "GetLayouts"),
    ("Browse_GetUnitSystems", False, "Browse", None),
    ("Browse_GetRecordVersions", False, "Browse", None),
    ("Browse_GetRecordLinkGroups", False, "Browse", None),
    ("Browse_GetLinkedRecords", False, "Browse", None),
    ("Browse_GetAttributeParameters", False, "Browse", None),
    ("Browse_GetParameterDetails", False, "Browse", None),
    ("Browse_GetMetaAttributes", False, "Browse", None),
    ("Browse_GetRecordAttributes", False, "Browse", None),
    ("Search_SimpleTextSearch", True, "Search", "SimpleTextSearch"),
    ("Search_RecordNameSearch", True, "Search", "RecordNameSearch"),
    ("Search_CriteriaSearch", True, "Search", "CriteriaSearch"),
    ("DataExport_GetRecordAttributesByRef", False, "DataExport", None),
    ("DataImport_SetRecordAttributes", False, "DataImport", None),
    ("DataImport_ModifyRecordLinks", False, "DataImport", None),
    ("DataImport_GetUploadAddresses", False, "DataImport", None),
    ("DataImport_EnsureRecordFolderPaths", False, "DataImport", None),
    ("EngineeringData_GetAvailableExporters", False, "EngineeringData", None),
    ("EngineeringData_ExportRecordData", False, "EngineeringData", None),
    ("EngineeringData_ExportersForRecords", False, "EngineeringData", None),
    ("EngineeringData_GetExporterParameters", False, "EngineeringData", None),
]


def setUpModule():
    global capi
    capi = from_environment()


def local_name(tag):
    return tag.rsplit("}", 1)[-1]


def response_prefix(export):
    row = capi.by_name[export]
    return capi.prefix_of[row.columns[1] if row.family == "CALL" else row.columns[0]]


class CallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = FixtureServer()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.server.reset()
        self.h = Handles(capi)
        self.sessions = []

    def tearDown(self):
        self.h.close()
        for s in self.sessions:
            capi.KXSession_Destroy(s)

    def session(self):
        s = capi.KXSession_Create(self.server.url.encode(), 0)
        self.assertTrue(s)
        self.sessions.append(s)
        return s

    def outcome(self, prefix, response):
        record = self.h.new("ServiceLayerResponse")
        getattr(capi, prefix + "_GetServiceLayerResponse")(response, record)
        return (capi.ServiceLayerResponse_GetResponseCode(record),
                capi.get("ServiceLayerResponse_GetResponseMessage", record),
                capi.get("ServiceLayerResponse_GetRequestMessage", record),
                capi.get("ServiceLayerResponse_GetErrorMessage", record))

    # Small builders of the objects a request holds.
    def record(self, identity, db=DB):
        r = self.h.new("RecordReference")
        capi.RecordReference_SetDBKey(r, db)
        capi.RecordReference_SetIdentity(r, identity)
        return r

    def table(self, name, db=DB):
        t = self.h.new("TableReference")
        capi.TableReference_SetDBKey(t, db)
        capi.TableReference_SetName(t, name)
        return t

    def attribute(self, identity=0, name=None):
        a = self.h.new("AttributeReference")
        capi.AttributeReference_SetDBKey(a, DB)
        if name:
            capi.AttributeReference_SetName(a, name)
        else:
            capi.AttributeReference_SetAttributeID(a, identity)
        return a

    def items(self, response, count, getter, item_class, read):
        """read(item) of every item of a response list."""
        found = []
        for i in range(getattr(capi, count)(response)):
            item = self.h.new(item_class)
            getattr(capi, getter)(response, item, i)
            found.append(read(item))
        return found

    def text_of(self, getter, owner):
        return capi.get(getter, owner)

    def record_id(self, getter, owner):
        r = self.h.new("RecordReference")
        getattr(capi, getter)(owner, r)
        return capi.RecordReference_GetIdentity(r)

    def part(self, getter, owner, prefix):
        """A new handle of `prefix` that an object getter copied into."""
        item = self.h.new(prefix)
        getattr(capi, getter)(owner, item)
        return item

    def borrowed_items(self, response, count, getter):
        """The items of a list handed out by reference (never freed by the caller)."""
        found = []
        for i in range(getattr(capi, count)(response)):
            out = ctypes.c_void_p()
            getattr(capi, getter)(response, ctypes.byref(out), i)
            self.assertTrue(out.value)
            found.append(out.value)
        return found


class EveryCallTest(CallTest):
    def cases(self):
        """(export, request prefix, fill(request), read(response), expected read)."""
        tree_names = lambda r, count, getter: self.items(  # noqa: E731
            r, count, getter, "TreeRecord", lambda t: capi.get("TreeRecord_GetShortName", t))
        hits = lambda r: self.items(  # noqa: E731
            r, "SimpleTextSearchResponse_GetNumberOfSearchResults", "SimpleTextSearchResponse_GetSearchResults",
            "SearchResult", lambda x: capi.get("SearchResult_GetShortName", x))

        def root_node(r):
            node = self.h.new("TreeRecord")
            capi.GetRootNodeResponse_GetRootNode(r, node)
            return capi.get("TreeRecord_GetShortName", node), capi.TreeRecord_GetNumberOfChildren(node)

        def folder_path(q):
            path = self.h.new("RecordFolderPath")
            capi.RecordFolderPath_SetRecordReference(path, self.record(100))
            capi.RecordFolderPath_AddTreeName(path, b"Plates")
            capi.RecordFolderPath_AddTreeName(path, b"Thick")
            capi.EnsureRecordFolderPathsRequest_AddFolderPath(q, path)

        def import_record(q):
            record = self.h.new("ImportRecord")
            capi.ImportRecord_SetRecordName(record, b"Plate P-20")
            capi.ImportRecord_SetImportRecordMode(record, b"Create")
            capi.SetRecordAttributesRequest_AddImportRecord(q, record)

        def unlink_all(q):
            change = self.h.new("UnlinkAllRecords")
            capi.UnlinkAllRecords_AddSourceRecord(change, self.record(1001))
            changes = self.h.new("RecordLinkModifications")
            capi.RecordLinkModifications_AddUnlinkAllRecords(changes, change)
            capi.ModifyRecordLinksRequest_SetRecordLinkModifications(q, changes)

        def parameter(identity=0, name=None):
            p = self.h.new("ParameterReference")
            capi.ParameterReference_SetDBKey(p, DB)
            if name:
                capi.ParameterReference_SetName(p, name)
            else:
                capi.ParameterReference_SetID(p, identity)
            return p

        def subset(identity):
            ref = self.h.new("SubsetReference")
            capi.SubsetReference_SetDBKey(ref, DB)
            capi.SubsetReference_SetSubsetIdentity(ref, identity)
            return ref

        def parameter_id(d):
            return capi.ParameterReference_GetID(self.part("ParameterDetail_GetParameterReference", d,
                                                           "ParameterReference"))

        def integration_profiles(r):
            def databases(p):
                return self.items(p, "IntegrationProfileDetail_GetNumberOfIntegrationDatabases",
                                  "IntegrationProfileDetail_GetIntegrationDatabase", "IntegrationDatabase",
                                  lambda d: (capi.get("IntegrationDatabase_GetDBKey", d),
                                             capi.IntegrationDatabase_GetNumberOfIntegrationTables(d)))
            return self.items(r, "GetIntegrationProfilesResponse_GetNumberOfProfileDetails",
                              "GetIntegrationProfilesResponse_GetProfileDetail", "IntegrationProfileDetail",
                              lambda p: (capi.get("IntegrationProfileReference_GetKey",
                                                  self.part("IntegrationProfileDetail_GetProfile", p,
                                                            "IntegrationProfileReference")),
                                         capi.get("IntegrationProfileDetail_GetName", p), databases(p)))

        def unit_systems(r):
            return (capi.get("GetUnitSystemsResponse_GetDBKey", r),
                    [capi.get("GetUnitSystemsResponse_GetUnitSystem", r, i)
                     for i in range(capi.GetUnitSystemsResponse_GetNumberOfUnitSystems(r))])

        def record_versions(r):
            states = self.borrowed_items(r, "GetRecordVersionsResponse_GetNumberOfRecordStateRefs",
                                         "GetRecordVersionsResponse_GetRecordStateRefs")
            found = []
            for state in states:
                record = self.part("RecordVersionState_GetRecordReference", state, "RecordReference")
                found.append((capi.RecordReference_GetIdentity(record),
                              capi.get("RecordReference_GetRecordGUID", record),
                              capi.RecordVersionState_GetVersionState(state)))
            return found

        def meta_attributes(r):
            return self.items(r, "GetMetaAttributesResponse_GetNumberOfAttributes",
                              "GetMetaAttributesResponse_GetAttribute", "AttributeMetaAttributes",
                              lambda a: (capi.AttributeReference_GetAttributeID(
                                  self.part("AttributeMetaAttributes_GetParentAttribute", a, "AttributeReference")),
                                  self.items(a, "AttributeMetaAttributes_GetNumberOfMetaAttributes",
                                             "AttributeMetaAttributes_GetMetaAttribute", "NamedAttribute",
                                             lambda m: capi.get("NamedAttribute_GetName", m))))

        def record_attributes_request(q):
            for identity in (122, 112):
                capi.GetRecordAttributesRequest_AddRecordReference(q, self.record(identity))
            capi.GetRecordAttributesRequest_SetIncludeMeta(q, True)
            capi.GetRecordAttributesRequest_SetIncludeFullAttributeDetail(q, True)

        def link_changes(r):
            changes = self.h.new("RecordLinkChanges")
            capi.ModifyRecordLinksResponse_GetRecordLinkChanges(r, changes)
            return capi.RecordLinkChanges_GetNumberOfLinked(changes), capi.RecordLinkChanges_GetNumberOfUnlinked(changes)

        return [
            ("Browse_GetRootNode", "GetRootNode",
             lambda q: capi.GetRootNode_SetTable(q, self.table(b"Wrought steels")),
             root_node, ("Wrought steels", 0)),
            ("Browse_GetChildNodes", "GetChildNodes",
             lambda q: capi.GetChildNodes_SetParent(q, self.record(101)),
             lambda r: tree_names(r, "GetChildNodesResponse_GetNumberOfTreeRecords",
                                  "GetChildNodesResponse_GetTreeRecord"),
             ["WS-10", "WS-45"]),
            ("Browse_GetAttributeDetails", "GetAttributeDetailsRequest",
             lambda q: capi.GetAttributeDetailsRequest_AddAttributeReference(q, self.attribute(8)),
             lambda r: self.items(r, "GetAttributeDetailsResponse_GetNumberOfAttributeDetails",
                                  "GetAttributeDetailsResponse_GetAttributeDetails", "AttributeDetail",
                                  lambda d: (capi.get("AttributeDetail_GetName", d),
                                             capi.AttributeDetail_GetNumberOfDiscreteValues(d))),
             [("Grade class", 3)]),
            ("Browse_GetTreeRecords", "GetTreeRecordsRequest",
             lambda q: [capi.GetTreeRecordsRequest_AddRecord(q, self.record(i)) for i in (122, 999, 111)],
             lambda r: tree_names(r, "GetTreeRecordsResponse_GetNumberOfTreeRecords",
                                  "GetTreeRecordsResponse_GetTreeRecords"),
             ["SS-16L", "WS-10"]),
            ("Browse_GetRecordLinkGroups", "GetRecordLinkGroups",
             lambda q: (capi.GetRecordLinkGroups_SetDBKey(q, DB), capi.GetRecordLinkGroups_SetStandardNamesOnly(q, True)),
             lambda r: self.items(r, "GetRecordLinkGroupsResponse_GetNumberOfRecordLinkGroups",
                                  "GetRecordLinkGroupsResponse_GetRecordLinkGroup", "RecordLinkGroupDetail",
                                  lambda g: capi.get("RecordLinkGroupDetail_GetName", g)),
             ["Joined by"]),
            ("Browse_GetLinkedRecords", "GetLinkedRecordsRequest",
             lambda q: capi.GetLinkedRecordsRequest_AddRecordReference(q, self.record(111)),
             lambda r: self.items(r, "GetLinkedRecordsResponse_GetNumberOfSourceRecords",
                                  "GetLinkedRecordsResponse_GetSourceRecord", "SourceRecord",
                                  lambda x: self.record_id("SourceRecord_GetRecord", x)),
             [111]),
            ("Browse_GetSubsets", "GetSubsetsRequest",
             lambda q: (capi.GetSubsetsRequest_SetTable(q, self.table(b"Wrought steels")),
                        capi.GetSubsetsRequest_AddSubsetReference(q, subset(3))),
             lambda r: self.items(r, "GetSubsetsResponse_GetNumberOfSubsetDetails",
                                  "GetSubsetsResponse_GetSubsetDetail", "SubsetDetail",
                                  lambda d: (capi.get("SubsetDetail_GetName", d),
                                             capi.SubsetReference_GetSubsetIdentity(
                                                 self.part("SubsetDetail_GetSubset", d, "SubsetReference")))),
             [("All wrought steels", 1), ("Structural grades", 2), ("All cast irons", 3)]),
            ("Browse_GetDatabaseParameters", "GetDatabaseParameters",
             lambda q: capi.GetDatabaseParameters_SetDBKey(q, b"Sample_Coatings"),
             lambda r: self.items(r, "GetDatabaseParametersResponse_GetNumberOfParameterDetails",
                                  "GetDatabaseParametersResponse_GetParameterDetails", "ParameterDetail",
                                  lambda d: (capi.get("ParameterDetail_GetName", d),
                                             capi.get("UnitInformation_GetUnitSymbol",
                                                      self.part("ParameterDetail_GetUnit", d, "UnitInformation")))),
             [("Coating thickness", "um")]),
            ("Browse_GetIntegrationProfiles", "GetIntegrationProfiles",
             lambda q: (capi.GetIntegrationProfiles_SetDepth(q, 2),  # down to the tables
                        capi.GetIntegrationProfiles_AddDatabase(q, b"Sample_Coatings")),
             integration_profiles,
             [("MAT-ALL", "All materials", [("Sample_Coatings", 1)]),
              ("COAT", "Coatings only", [("Sample_Coatings", 2)])]),
            ("Browse_GetLayouts", "GetLayouts",
             lambda q: capi.GetLayouts_SetTable(q, self.table(b"Wrought steels")),
             lambda r: self.items(r, "GetLayoutsResponse_GetNumberOfLayoutDetails",
                                  "GetLayoutsResponse_GetLayoutDetail", "LayoutDetail",
                                  lambda d: (capi.get("LayoutDetail_GetName", d),
                                             self.items(d, "LayoutDetail_GetNumberOfAttributeCategories",
                                                        "LayoutDetail_GetAttributeCategory", "AttributeCategory",
                                                        lambda c: capi.get("AttributeCategory_GetName", c)))),
             [("Default", ["Physical", "Mechanical"]), ("Summary", ["Overview"])]),
            ("Browse_GetUnitSystems", "GetUnitSystems",
             lambda q: capi.GetUnitSystems_SetDBKey(q, b"Sample_Coatings"),
             unit_systems, ("Sample_Coatings", ["SI", "Metric"])),
            # Released and superseded versions only: the selector goes along.
            ("Browse_GetRecordVersions", "GetRecordVersionsRequest",
             lambda q: (capi.GetRecordVersionsRequest_SetVersions(q, 2),
                        [capi.GetRecordVersionsRequest_AddRecord(q, self.record(i)) for i in (122, 111)]),
             record_versions,
             [(122, "5e0c007a-0001-4000-8000-00000000007a", 0),
              (111, "5e0c006f-0001-4000-8000-00000000006f", 1),
              (111, "5e0c006f-0002-4000-8000-00000000006f", 0)]),
            ("Browse_GetAttributeParameters", "GetAttributeParametersRequest",
             lambda q: [capi.GetAttributeParametersRequest_AddAttributeReference(q, self.attribute(i))
                        for i in (7, 10)],
             lambda r: self.items(r, "GetAttributeParametersResponse_GetNumberOfAttributeParameters",
                                  "GetAttributeParametersResponse_GetAttributeParameter", "ParameterDetail",
                                  lambda d: (parameter_id(d), capi.get("ParameterDetail_GetName", d),
                                             capi.ParameterDetail_GetNumberOfParameterValues(d))),
             [(1, "Temperature", 0), (2, "Strain rate", 3), (3, "Test direction", 2)]),
            # Against a functional attribute of a record: where each parameter stands.
            ("Browse_GetParameterDetails", "GetParameterDetailsRequest",
             lambda q: (capi.GetParameterDetailsRequest_AddParameterReference(q, parameter(2)),
                        capi.GetParameterDetailsRequest_AddParameterReference(q, parameter(name=b"Temperature")),
                        capi.GetParameterDetailsRequest_SetAttribute(q, self.attribute(10)),
                        capi.GetParameterDetailsRequest_SetRecordReference(q, self.record(111))),
             lambda r: self.items(r, "GetParameterDetailsResponse_GetNumberOfAttributeParameters",
                                  "GetParameterDetailsResponse_GetAttributeParameter", "ParameterDetail",
                                  lambda d: (capi.get("ParameterDetail_GetName", d), capi.ParameterDetail_GetOrder(d),
                                             capi.AttributeReference_GetAttributeID(
                                                 self.part("ParameterDetail_GetAppliesToAttribute", d,
                                                           "AttributeReference")),
                                             self.record_id("ParameterDetail_GetAppliesToRecord", d))),
             [("Strain rate", 2, 10, 111), ("Temperature", 1, 10, 111)]),
            ("Browse_GetMetaAttributes", "GetMetaAttributesRequest",
             lambda q: [capi.GetMetaAttributesRequest_AddAttributeReference(q, self.attribute(i)) for i in (10, 7)],
             meta_attributes, [(10, ["Yield strength notes"]), (7, ["Density test method", "Density source"])]),
            ("Browse_GetRecordAttributes", "GetRecordAttributesRequest", record_attributes_request,
             lambda r: self.items(r, "GetRecordAttributesResponse_GetNumberOfRecordAttributes",
                                  "GetRecordAttributesResponse_GetRecordAttributes", "RecordAttribute",
                                  lambda a: (self.record_id("RecordAttribute_GetRecordReference", a),
                                             capi.get("NamedAttribute_GetName",
                                                      self.part("RecordAttribute_GetAttribute", a, "NamedAttribute")),
                                             capi.RecordAttribute_GetDataVersionNumber(a))),
             [(122, "Density", 2), (122, "Yield strength", 2), (122, "Density test method", 2),
              (112, "Density", 1), (112, "Yield strength", 1), (112, "Density test method", 1)]),
            ("Search_SimpleTextSearch", "SimpleTextSearch",
             lambda q: (capi.SimpleTextSearch_SetDBKey(q, DB), capi.SimpleTextSearch_SetSearchValue(q, b"hx")),
             hits, ["HX-10", "HX-42 Q", "HX-30"]),
            ("Search_RecordNameSearch", "RecordNameSearchRequest",
             lambda q: (capi.RecordNameSearchRequest_SetTable(q, self.table(b"Cast irons")),
                        capi.RecordNameSearchRequest_SetRecordName(q, b"grey iron g-30")),
             hits, ["G-30"]),
            ("Search_CriteriaSearch", "CriteriaSearch",
             lambda q: capi.CriteriaSearch_SetDBKey(q, b"Sample_Coatings"),
             hits, ["ZP-1", "EP-G"]),
            ("DataExport_GetRecordAttributesByRef", "GetRecordAttributesByRefRequest",
             lambda q: capi.GetRecordAttributesByRefRequest_AddRecordReference(q, self.record(1002)),
             lambda r: self.items(r, "GetRecordAttributesByRefResponse_GetNumberOfRecordData",
                                  "GetRecordAttributesByRefResponse_GetRecordData", "RecordData",
                                  lambda d: (self.record_id("RecordData_GetRecordReference", d),
                                             capi.RecordData_GetNumberOfAttributeValues(d) > 0)),
             [(1002, True)]),
            # The imported records are NamedRecord items, which have no getters
            # in this tree: the count and the outcome only.
            ("DataImport_SetRecordAttributes", "SetRecordAttributesRequest", import_record,
             lambda r: capi.SetRecordAttributesResponse_GetNumberOfRecordsImported(r), 1),
            ("DataImport_ModifyRecordLinks", "ModifyRecordLinksRequest", unlink_all, link_changes, (0, 1)),
            ("DataImport_GetUploadAddresses", "GetUploadAddressesRequest",
             lambda q: (capi.GetUploadAddressesRequest_AddRecordReference(q, self.record(1001)),
                        capi.GetUploadAddressesRequest_AddAttributeReference(q, self.attribute(name=b"Datasheet"))),
             lambda r: self.items(r, "GetUploadAddressesResponse_GetNumberOfRecordsWithAttributeAddresses",
                                  "GetUploadAddressesResponse_GetRecordsWithAttributeAddresses",
                                  "RecordWithAttributeAddresses",
                                  lambda x: (self.record_id("RecordWithAttributeAddresses_GetRecordReference", x),
                                             capi.RecordWithAttributeAddresses_GetNumberOfAttributeAddresses(x))),
             [(1001, 1)]),
            ("DataImport_EnsureRecordFolderPaths", "EnsureRecordFolderPathsRequest", folder_path,
             lambda r: self.items(r, "EnsureRecordFolderPathsResponse_GetNumberOfPathLeaves",
                                  "EnsureRecordFolderPathsResponse_GetPathLeave", "PathLeaf",
                                  lambda x: (capi.get("PathLeaf_GetShortName", x), capi.get("PathLeaf_GetLongName", x))),
             [("Thick", "Plates / Thick")]),
            ("EngineeringData_GetAvailableExporters", "GetAvailableExportersRequest",
             lambda q: capi.GetAvailableExportersRequest_SetPackage(q, b"HeatFlow"),
             lambda r: self.items(r, "GetAvailableExportersResponse_GetNumberOfExporters",
                                  "GetAvailableExportersResponse_GetExporter", "Exporter",
                                  lambda e: (capi.get("Exporter_GetName", e), capi.Exporter_GetVersion(e))),
             [("Thermal card", 1)]),
            ("EngineeringData_ExportRecordData", "ExportRecordDataRequest",
             lambda q: (capi.ExportRecordDataRequest_SetExporterKey(q, ELASTIC_CARD),
                        capi.ExportRecordDataRequest_AddRecord(q, self.record(1001))),
             lambda r: capi.get("ExportRecordDataResponse_GetText", r).splitlines(),
             ["# exporter: Elastic card v1", "record,E_GPa,nu", "HX-220,210,0.29"]),
            ("EngineeringData_ExportersForRecords", "ExportersForRecordsRequest",
             lambda q: capi.ExportersForRecordsRequest_AddRecord(q, self.record(1002)),
             lambda r: self.items(r, "ExportersForRecordsResponse_GetNumberOfRecords",
                                  "ExportersForRecordsResponse_GetRecord", "ExportersForRecord",
                                  lambda x: (self.record_id("ExportersForRecord_GetRecord", x),
                                             capi.ExportersForRecord_GetNumberOfExporters(x))),
             [(1002, 1)]),
            ("EngineeringData_GetExporterParameters", "GetExporterParametersRequest",
             lambda q: (capi.GetExporterParametersRequest_SetExporterKey(q, ELASTIC_CARD),
                        capi.GetExporterParametersRequest_AddRecord(q, self.record(1001))),
             lambda r: self.items(r, "GetExporterParametersResponse_GetNumberOfRecords",
                                  "GetExporterParametersResponse_GetRecord", "RecordExporterParameters",
                                  lambda x: (self.record_id("RecordExporterParameters_GetRecord", x),
                                             capi.RecordExporterParameters_GetNumberOfAttributes(x))),
             [(1001, 3)]),
        ]

    def test_each_call_sends_its_request_and_reads_the_answer(self):
        s = self.session()
        capi.KXSession_IdentifyAsPython(s)
        services = {export: service for export, _, service, _ in NULL_REQUEST_RULES}
        for export, request_prefix, fill, read, expected in self.cases():
            with self.subTest(call=export):
                self.server.reset()
                request = self.h.new(request_prefix)
                fill(request)
                prefix = response_prefix(export)
                response = self.h.adopt(prefix, getattr(capi, export)(s, request))
                self.assertTrue(response)
                code, text, sent_text, error = self.outcome(prefix, response)
                self.assertEqual((code, error), (200, ""))
                self.assertTrue(text, "no answer text")
                self.assertEqual(read(response), expected)
                sent = self.server.requests()
                self.assertEqual(len(sent), 1)
                self.assertEqual(sent[0]["path"].rsplit("/", 1)[-1], services[export] + ".svc")
                # The outcome's request text is the envelope that went out.
                self.assertTrue(sent_text.startswith("<soapenv:Envelope"))
                self.assertTrue(sent[0]["body"].endswith(sent_text))
                # Every route makes its objects afresh: the session's name goes along.
                self.assertEqual(header(sent[0], "X-Holvex-ApplicationName"), [PYTHON_NAME])

    def test_a_fault_leaves_the_answer_empty_and_tells_why(self):
        s = self.session()
        fault = ('<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><s:Fault>'
                 '<faultcode>s:Client</faultcode><faultstring>No such record</faultstring></s:Fault>'
                 '</s:Body></s:Envelope>')
        for export, request_prefix, fill, read, expected in self.cases():
            with self.subTest(call=export):
                self.server.script([{"status": 500, "body": fault}])
                request = self.h.new(request_prefix)
                fill(request)
                prefix = response_prefix(export)
                response = self.h.adopt(prefix, getattr(capi, export)(s, request))
                self.assertTrue(response)
                code, text, _, error = self.outcome(prefix, response)
                self.assertEqual((code, error), (500, "No such record"))
                self.assertIn("No such record", text)
                self.assertNotEqual(read(response), expected)

    def test_record_attributes_sends_the_whole_request(self):
        s = self.session()
        flags = ("IncludeMeta", "IncludeEmpty", "IncludeParamDetails", "IncludeFullAttributeDetail")
        elements = dict(zip(flags, ("includeMetaAttributes", "includeEmptyAttributes", "includeParameterDetails",
                                    "includeFullAttributeDetail")))
        cases = [  # (records, flags set)
            ((122, 112), ("IncludeFullAttributeDetail",)),
            ((111,), flags),
            ((121, 999, 111), ()),
            ((112,), ("IncludeMeta", "IncludeParamDetails")),
        ]
        for records, set_flags in cases:
            with self.subTest(records=records, flags=set_flags):
                self.server.reset()
                request = self.h.new("GetRecordAttributesRequest")
                for identity in records:
                    capi.GetRecordAttributesRequest_AddRecordReference(request, self.record(identity))
                for flag in set_flags:
                    getattr(capi, "GetRecordAttributesRequest_Set" + flag)(request, True)
                response = self.h.adopt("GetRecordAttributesResponse", capi.Browse_GetRecordAttributes(s, request))
                self.assertTrue(response)
                sent = self.server.requests()
                self.assertEqual(len(sent), 1)
                body = sent[0]["body"]
                envelope = ET.fromstring(body[body.index("<soapenv:Envelope"):])
                body_element = next(e for e in envelope if local_name(e.tag) == "Body")
                operation = body_element[0]
                sent_records = [int(e.text) for e in operation.iter() if local_name(e.tag) == "recordHistoryIdentity"]
                self.assertEqual(sent_records, list(records))
                sent_flags = {local_name(e.tag): e.text for e in operation if local_name(e.tag).startswith("include")}
                self.assertEqual(sent_flags, {elements[f]: "1" for f in set_flags})

    def test_the_three_searches_answer_with_one_response_class(self):
        for export in ("Search_SimpleTextSearch", "Search_RecordNameSearch", "Search_CriteriaSearch"):
            with self.subTest(call=export):
                self.assertEqual(response_prefix(export), "SimpleTextSearchResponse")


class NullRequestTest(CallTest):
    def test_a_null_request_is_sent_in_its_default_state_or_gives_null(self):
        s = self.session()
        for export, sends_default, service, element in NULL_REQUEST_RULES:
            with self.subTest(call=export):
                self.server.reset()
                response = getattr(capi, export)(s, None)
                sent = self.server.requests()
                if not sends_default:
                    self.assertIsNone(response)
                    self.assertEqual(sent, [])
                    continue
                self.assertTrue(response)
                self.h.adopt(response_prefix(export), response)
                self.assertEqual(len(sent), 1)
                self.assertEqual(sent[0]["path"].rsplit("/", 1)[-1], service + ".svc")
                self.assertRegex(sent[0]["body"], r"<(\w+:)?%s[\s>/]" % element)

    def test_every_call_is_in_the_table(self):
        calls = {row.name for row in capi.rows if row.family == "CALL"}
        self.assertLessEqual(calls, {export for export, _, _, _ in NULL_REQUEST_RULES})


class GoneSessionTest(CallTest):
    def test_calls_on_a_destroyed_or_unknown_session_give_null_and_send_nothing(self):
        dead = capi.KXSession_Create(self.server.url.encode(), 0)
        capi.KXSession_Destroy(dead)
        never_made = ctypes.create_string_buffer(64)  # an address no session ever had
        rows = [row for row in capi.rows if row.family in ("CALL", "CALL_WITHOUT_REQUEST")]
        for name, session in (("destroyed", dead), ("unknown", ctypes.addressof(never_made))):
            for row in rows:
                with self.subTest(session=name, call=row.name):
                    if row.family == "CALL_WITHOUT_REQUEST":
                        self.assertIsNone(getattr(capi, row.name)(session))
                        continue
                    request = self.h.new_of_class(row.columns[0])
                    self.assertIsNone(getattr(capi, row.name)(session, request))
        self.assertEqual(self.server.requests(), [])


class OutcomeRecordTest(CallTest):
    def test_a_new_record_holds_code_0_and_empty_texts(self):
        record = self.h.new("ServiceLayerResponse")
        self.assertEqual(capi.ServiceLayerResponse_GetResponseCode(record), 0)
        for getter in ("GetResponseMessage", "GetRequestMessage", "GetErrorMessage"):
            with self.subTest(getter=getter):
                address = getattr(capi, "ServiceLayerResponse_" + getter)(record)
                self.assertEqual(capi.string_result_size(address), 1)
                self.assertEqual(capi.take_string(address), "")

    def test_the_record_is_a_copy_of_the_call_outcome(self):
        s = self.session()
        request = self.h.new("SimpleTextSearch")
        capi.SimpleTextSearch_SetDBKey(request, DB)
        capi.SimpleTextSearch_SetSearchValue(request, b"G-30")
        response = self.h.adopt("SimpleTextSearchResponse", capi.Search_SimpleTextSearch(s, request))
        first = self.outcome("SimpleTextSearchResponse", response)
        # A second call must not touch the first response.
        self.h.adopt("SimpleTextSearchResponse", capi.Search_SimpleTextSearch(s, None))
        self.assertEqual(self.outcome("SimpleTextSearchResponse", response), first)
        self.assertEqual(first[0], 200)


class FailureReasonTest(CallTest):
    """A failed call says why through the outcome getters: a few hostile
    servers of the typed road's table, seen from a script."""

    def call(self, s):
        request = self.h.new("GetTables")
        capi.GetTables_SetDBKey(request, DB)
        response = self.h.adopt("GetTablesResponse", capi.Browse_GetTables(s, request))
        self.assertTrue(response)
        return self.outcome("GetTablesResponse", response)

    def test_each_failure_names_its_reason(self):
        tables = ("<s:Envelope xmlns:s=\"x\"><s:Body><GetTablesResponse><tableDetails><table><table>"
                  "<tableIdentity>abc</tableIdentity></table></table></tableDetails></GetTablesResponse>"
                  "</s:Body></s:Envelope>")
        cases = [  # (name, answers or None for a refused port, code, reason the error text starts with)
            ("connection refused", None, 0, "GetTables FAILED: connection refused by 127.0.0.1:"),
            ("closed mid-body", [{"raw": "HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\n<s:Envelope"}], 0,
             "GetTables FAILED: the answer ended after 11 of 50 bytes"),
            ("503 with plain text", [{"status": 503, "body": "Down for maintenance",
                                     "headers": [["Content-Type", "text/plain"]]}], 503,
             'GetTables FAILED: the server answered HTTP 503 (Service Unavailable) for POST /svc/Browse.svc '
             'with text/plain: "Down for maintenance"'),
            ("200 with an HTML page", [{"status": 200, "body": "<html><p>proxy</html>",
                                        "headers": [["Content-Type", "text/html"]]}], 200,
             "GetTables FAILED: the answer cannot be read as XML ("),
            ("a number that is no number", [{"status": 200, "body": tables}], 200,
             '"tableIdentity": "abc" is not an integer'),
        ]
        for name, answers, code, reason in cases:
            with self.subTest(case=name):
                if answers is None:
                    s = capi.KXSession_Create(("http://127.0.0.1:%d/svc" % unused_port()).encode(), 0)
                    self.sessions.append(s)
                else:
                    s = self.session()
                    self.server.script(answers)
                got_code, response_text, _, error = self.call(s)
                self.assertEqual(got_code, code)
                self.assertTrue(error.startswith(reason), error)
                if code == 0 or code == 503:
                    self.assertEqual(response_text, error)


class SampleTest(CallTest):
    """examples/capi_sample.py as a script author runs it."""

    def sample_command(self, url, *arguments):
        sample = os.path.join(SOURCE_DIR, "examples", "capi_sample.py")
        return [sys.executable, sample, url] + list(arguments) + ["--library", LIBRARY]

    def run_sample(self, url, *arguments, env=None, typed=""):
        """env: variables set for the sample (none of the caller's password);
        typed: its input. In a session of its own it has no terminal, and its
        password prompt reads the input."""
        environment = {k: v for k, v in os.environ.items() if k != "HVX_PASSWORD"}
        environment.update(env or {})
        return subprocess.run(self.sample_command(url, *arguments), capture_output=True, text=True,
                              timeout=120, env=environment, input=typed, start_new_session=True)

    def test_the_sample_lists_searches_and_exports(self):
        done = self.run_sample(self.server.url, "Sample_Alloys", "HX")
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.splitlines()
        for expected in ("  Sample_Coatings  Coatings", "  Joints & Fasteners", "Search for 'HX': 3 hit(s)",
                         "  first: HX-10 (Alloy HX-10 bar)", "  Grade: S235JR", "  Batch count: 42",
                         "  Density: 7850 kg/m^3", "  Yield strength: 235 to 275 MPa", "  Weldable: yes",
                         "  Corrosion class: C3 medium", "  Notes: Hot rolled; tested at 20 \u00b0C & 50 % RH.",
                         "  Tested on: 2021-03-04T00:00:00Z", "  Datasheet: http://127.0.0.1/sheets/s235.pdf",
                         "  Micrograph: (PICT value)"):
            self.assertIn(expected, lines)
        actions = [header(r, "SOAPAction")[0].strip('"').rsplit("/", 1)[-1] for r in self.server.requests()]
        self.assertEqual(actions, ["GetDatabasesRequest", "GetTablesRequest", "SimpleTextSearchRequest",
                                   "GetRecordAttributesByRefRequest"])

    def test_the_sample_says_what_failed(self):
        port = unused_port()
        cases = [  # (name, url, answers, what the sample prints on its error stream)
            ("nothing answers", "http://127.0.0.1:%d/svc" % port, None,
             "capi_sample: listing the databases failed (no complete HTTP answer): GetDatabases FAILED: connection "
             "refused by 127.0.0.1:%d\n" % port),
            ("unknown database", None, None,
             "capi_sample: listing the tables of Nowhere failed with status 500: Unknown database 'Nowhere'.\n"),
            ("fault", None, [{"status": 500, "body": "<s:Envelope xmlns:s=\"x\"><s:Body><s:Fault><faultstring>"
                                                     "Denied</faultstring></s:Fault></s:Body></s:Envelope>"}],
             "capi_sample: listing the databases failed with status 500: Denied\n"),
        ]
        for name, url, answers, message in cases:
            with self.subTest(case=name):
                self.server.reset()
                if answers:
                    self.server.script(answers)
                done = self.run_sample(url or self.server.url, "Nowhere", "HX")
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stderr, message)

    def test_the_sample_logs_on_with_the_credentials_it_is_given(self):
        password = {"HVX_PASSWORD": "s3cret"}
        refused = ("capi_sample: listing the databases failed with status 401: GetDatabases FAILED: the server "
                   "answered HTTP 401 (Unauthorized) for POST /svc/Browse.svc with an empty body; it asks for "
                   "credentials (Basic realm=\"fixture\") and %s\n")
        cases = [  # (name, user the server wants, arguments, environment, typed, error output or None for success)
            ("anonymous", "reader", [], {}, "", refused % "none were given"),
            ("password from the variable", "reader", ["--user", "reader"], password, "", None),
            ("password at the prompt", "reader", ["--user", "reader"], {}, "s3cret\n", None),
            ("password as an option", "reader", ["--user", "reader", "--password", "s3cret"], {}, "", None),
            ("domain", "LAB\\reader", ["--user", "reader", "--domain", "LAB"], password, "", None),
            ("wrong password", "reader", ["--user", "reader"], {"HVX_PASSWORD": "guess"}, "",
             refused % "refused the ones given"),
            ("nothing typed", "reader", ["--user", "reader"], {}, "",
             "capi_sample: no password: set HVX_PASSWORD or type it at the prompt\n"),
        ]
        for name, wanted, arguments, env, typed, message in cases:
            with self.subTest(case=name):
                self.server.reset()
                self.server.control("basic", {"user": wanted, "password": "s3cret"})
                done = self.run_sample(self.server.url, "Sample_Alloys", "HX", *arguments, env=env, typed=typed)
                self.assertNotIn("Traceback", done.stderr)
                self.assertNotIn("s3cret", done.stdout + done.stderr)
                if message is None:
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertIn("Search for 'HX': 3 hit(s)", done.stdout.splitlines())
                else:
                    self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
                    # The password prompt (and Python's warning without a
                    # terminal) comes first on the same stream.
                    self.assertEqual(done.stderr[done.stderr.find("capi_sample: "):], message)

    def test_ctrl_c_ends_the_sample_while_a_call_waits(self):
        # The server takes the request and never answers; the session's
        # time-outs would keep the call waiting for minutes.
        self.server.script([{"raw": "", "hold": 60}])
        sample = subprocess.Popen(self.sample_command(self.server.url, "Sample_Alloys", "HX"),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True)
        try:
            deadline = time.monotonic() + 30
            while not self.server.requests() and time.monotonic() < deadline and sample.poll() is None:
                time.sleep(0.05)
            self.assertTrue(self.server.requests(), "the sample sent nothing")
            sample.send_signal(signal.SIGINT)
            try:
                sample.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.fail("the sample still runs 5 s after Ctrl-C")
            # Ended by the signal, as a shell expects of Ctrl-C (status 130 there).
            self.assertEqual(sample.returncode, -signal.SIGINT, sample.stderr.read())
        finally:
            if sample.poll() is None:
                sample.kill()
                sample.wait()
            sample.stderr.close()


if __name__ == "__main__":
    unittest.main()
