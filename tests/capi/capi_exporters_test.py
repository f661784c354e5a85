#!/usr/bin/python3
"""The exporter wrappers of the flat C interface (listings, exporter
parameters, export runs) driven through ctypes as a script does: requests
filled and read back, enumerations outside their tables, the stop-before
point, and what setters and adders copy. The answers' classes are read in
CAPIExportersTest.cpp, which parses answers the exports cannot build.

Environment as capi_ctypes_test.py."""

import ctypes
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from capi_binding import Handles, INT_MAX, INT_MIN, from_environment  # noqa: E402

capi = None


def setUpModule():
    global capi
    capi = from_environment()


class ExporterWrapperTest(unittest.TestCase):
    def setUp(self):
        self.h = Handles(capi)

    def tearDown(self):
        self.h.close()

    def call(self, prefix, operation, *args):
        return capi.get("%s_%s" % (prefix, operation), *args)

    def test_new_objects_hold_their_defaults(self):
        cases = [  # (prefix, getter, value of a new object)
            ("GetAvailableExportersRequest", "GetVersionPolicy", 0),
            ("GetAvailableExportersRequest", "GetMatchDB", False),
            ("ExportersForRecordsRequest", "GetVersionPolicy", 0),
            ("ExportersForRecordsRequest", "GetPackageAndModelRequired", False),
            ("ExportersForRecordsRequest", "GetSpecificAttributeExportersOnly", False),
            ("Exporter", "GetVersion", 0),
            ("Exporter", "GetValidatedOk", False),
            ("ExporterPopulation", "GetPopulationState", 0),
            ("ExporterTransform", "GetType", 1),
            ("GetExporterParametersRequest", "GetPopulateGUIDs", False),
            ("AttributeExporterParameters", "GetDataPresence", 0),
            ("ExporterParameter", "GetUsage", 0),
            ("ParameterDomain", "GetInterpolable", False),
            ("ExportRecordDataRequest", "GetSigFigs", 0),
            ("ExportRecordDataRequest", "GetStopBeforeIndex", -1),
            ("ExportRecordDataRequest", "GetStopBeforeId", ""),
            ("ExportRecordDataResponse", "GetText", ""),
            ("RecordExporterParameters", "GetNumberOfAttributes", 0),
        ]
        for prefix, getter, value in cases:
            with self.subTest(prefix=prefix, getter=getter):
                self.assertEqual(self.call(prefix, getter, self.h.new(prefix)), value)

    def test_texts_round_trip(self):
        cases = [  # (prefix, member, text)
            ("GetAvailableExportersRequest", "Package", "StructSolve"),
            ("GetAvailableExportersRequest", "Model", "Elastic-plastic \u00e9"),
            ("GetAvailableExportersRequest", "DBKey", "Sample_Alloys"),
            ("GetAvailableExportersRequest", "ApplicabilityTag", "crash <&>"),
            ("ExportersForRecordsRequest", "Package", "StructSolve"),
            ("ExportersForRecordsRequest", "Model", "Isotropic elastic"),
            ("ExportersForRecordsRequest", "ApplicabilityTag", "fatigue"),
            ("GetExporterParametersRequest", "ExporterKey", "a1f0-exporter-7"),
            ("ExporterParameter", "Id", "T"),
            ("ExporterParameter", "Name", "Temperature"),
            ("ExportRecordDataRequest", "ExporterKey", "a1f0-exporter-7"),
            ("ExportRecordDataRequest", "StopBeforeId", "convert"),
        ]
        for prefix, member, text in cases:
            with self.subTest(prefix=prefix, member=member):
                o = self.h.new(prefix)
                self.call(prefix, "Set" + member, o, text.encode())
                self.assertEqual(self.call(prefix, "Get" + member, o), text)
                self.call(prefix, "Set" + member, o, None)  # a null text keeps the value
                self.assertEqual(self.call(prefix, "Get" + member, o), text)

    def test_scalars_round_trip(self):
        cases = [  # (prefix, member, values in the order set)
            ("GetAvailableExportersRequest", "MatchDB", [True, False]),
            ("GetAvailableExportersRequest", "VersionPolicy", [1, 2, 0]),
            ("ExportersForRecordsRequest", "VersionPolicy", [2, 1, 0]),
            ("ExportersForRecordsRequest", "PackageAndModelRequired", [True, False]),
            ("ExportersForRecordsRequest", "SpecificAttributeExportersOnly", [True, False]),
            ("ExporterPopulation", "PopulationState", [1, 2, 0]),
            ("GetExporterParametersRequest", "PopulateGUIDs", [True, False]),
            ("AttributeExporterParameters", "DataPresence", [1, 2, 3, 4, 0]),
            ("ExporterParameter", "Usage", [1, 2, 3, 0]),
            ("ExportRecordDataRequest", "SigFigs", [3, 0, -2, INT_MAX, INT_MIN]),
        ]
        for prefix, member, values in cases:
            o = self.h.new(prefix)
            for value in values:
                with self.subTest(prefix=prefix, member=member, value=value):
                    self.call(prefix, "Set" + member, o, value)
                    self.assertEqual(self.call(prefix, "Get" + member, o), value)

    def test_enumerations_outside_their_tables_are_ignored(self):
        cases = [  # (prefix, member, last value of the table)
            ("GetAvailableExportersRequest", "VersionPolicy", 2),
            ("ExportersForRecordsRequest", "VersionPolicy", 2),
            ("ExporterPopulation", "PopulationState", 2),
            ("AttributeExporterParameters", "DataPresence", 4),
            ("ExporterParameter", "Usage", 3),
        ]
        for prefix, member, last in cases:
            o = self.h.new(prefix)
            self.call(prefix, "Set" + member, o, last)
            for value in (last + 1, -1, INT_MIN, INT_MAX):
                with self.subTest(prefix=prefix, member=member, value=value):
                    self.call(prefix, "Set" + member, o, value)
                    self.assertEqual(self.call(prefix, "Get" + member, o), last)

    def test_stop_before_index_and_identifier_exclude_each_other(self):
        cases = [  # (calls in order, index and identifier read back)
            ([], (-1, "")),
            ([("Id", "convert"), ("Index", 2)], (2, "")),
            ([("Id", "convert"), ("Index", 0)], (0, "")),
            ([("Index", 3), ("Id", "select")], (-1, "select")),
            ([("Index", 3), ("Id", "")], (3, "")),
            ([("Id", "select"), ("Id", "")], (-1, "")),
            ([("Id", "select"), ("Index", -4)], (-4, "select")),
            ([("Index", 5), ("Index", -1)], (-1, "")),
        ]
        for calls, expected in cases:
            with self.subTest(calls=calls):
                r = self.h.new("ExportRecordDataRequest")
                for member, value in calls:
                    argument = value.encode() if isinstance(value, str) else value
                    capi.get("ExportRecordDataRequest_SetStopBefore" + member, r, argument)
                self.assertEqual((capi.ExportRecordDataRequest_GetStopBeforeIndex(r),
                                  capi.get("ExportRecordDataRequest_GetStopBeforeId", r)), expected)

    # Members with a getter, each a class with a text to tell copies apart:
    # (holder, member, member class, the text's setter and getter on it).
    OBJECT_MEMBERS = [
        ("GetAvailableExportersRequest", "PartialTableReference", "TableReference", "SetName", "GetName"),
        ("GetExporterParametersRequest", "UnitConversionContext", "UnitConversionContext",
         "SetUnitSystem", "GetUnitSystem"),
        ("ExportRecordDataRequest", "UnitConversionContext", "UnitConversionContext", "SetUnitSystem", "GetUnitSystem"),
        ("ExporterParameter", "Unit", "UnitInformation", "SetUnitSymbol", "GetUnitSymbol"),
        ("ExporterParameter", "ParameterReference", "ParameterReference", "SetName", "GetName"),
    ]

    def member_with(self, member_class, setter, text):
        value = self.h.new(member_class)
        getattr(capi, "%s_%s" % (member_class, setter))(value, text.encode())
        return value

    def test_object_setters_store_and_getters_hand_out_copies(self):
        for holder_class, member, member_class, setter, getter in self.OBJECT_MEMBERS:
            with self.subTest(holder=holder_class, member=member):
                holder = self.h.new(holder_class)
                # A TableReference handle is a PartialTableReference too; its
                # name is the partial reference's table name.
                value = capi.create(member_class)
                getattr(capi, "%s_%s" % (member_class, setter))(value, b"first")
                self.call(holder_class, "Set" + member, holder, value)
                getattr(capi, "%s_%s" % (member_class, setter))(value, b"changed by the caller")
                capi.destroy(member_class, value)  # the holder keeps its own copy

                out = self.member_with(member_class, setter, "sentinel")
                self.call(holder_class, "Get" + member, holder, out)
                self.assertEqual(capi.get("%s_%s" % (member_class, getter), out), "first")
                getattr(capi, "%s_%s" % (member_class, setter))(out, b"changed after reading")
                again = self.member_with(member_class, setter, "sentinel")
                self.call(holder_class, "Get" + member, holder, again)
                self.assertEqual(capi.get("%s_%s" % (member_class, getter), again), "first")

                self.call(holder_class, "Set" + member, holder, None)  # a null object keeps the member
                self.call(holder_class, "Get" + member, holder, again)
                self.assertEqual(capi.get("%s_%s" % (member_class, getter), again), "first")

    def test_object_getters_without_a_member_leave_out_alone(self):
        cases = [  # (holder, getter, class of out, its text setter and getter)
            ("GetAvailableExportersRequest", "GetPartialTableReference", "TableReference", "SetName", "GetName"),
            ("GetExporterParametersRequest", "GetUnitConversionContext", "UnitConversionContext",
             "SetUnitSystem", "GetUnitSystem"),
            ("ExportRecordDataRequest", "GetUnitConversionContext", "UnitConversionContext",
             "SetUnitSystem", "GetUnitSystem"),
            ("RecordExporterParameters", "GetRecord", "RecordReference", "SetDBKey", "GetDBKey"),
            ("ExportersForRecord", "GetRecord", "RecordReference", "SetDBKey", "GetDBKey"),
        ]
        for holder_class, getter, out_class, setter, out_getter in cases:
            with self.subTest(holder=holder_class, getter=getter):
                out = self.member_with(out_class, setter, "sentinel")
                self.call(holder_class, getter, self.h.new(holder_class), out)
                self.assertEqual(capi.get("%s_%s" % (out_class, out_getter), out), "sentinel")
        for prefix in ("GetAvailableExportersResponse", "ExportersForRecordsResponse",
                       "GetExporterParametersResponse", "ExportRecordDataResponse"):
            with self.subTest(response=prefix):
                outcome = self.h.new("ServiceLayerResponse")
                before = capi.snapshot("ServiceLayerResponse", outcome)
                self.call(prefix, "GetServiceLayerResponse", self.h.new(prefix), outcome)
                self.assertEqual(capi.snapshot("ServiceLayerResponse", outcome), before)

    # Lists a script fills: (holder, item noun, list noun, item class, the item's text setter and getter).
    ADDED_LISTS = [
        ("ExportersForRecordsRequest", "Record", "Records", "RecordReference", "SetDBKey", "GetDBKey"),
        ("GetExporterParametersRequest", "Record", "Records", "RecordReference", "SetDBKey", "GetDBKey"),
        ("ExportRecordDataRequest", "Record", "Records", "RecordReference", "SetDBKey", "GetDBKey"),
        ("ExportRecordDataRequest", "AttributeReference", "AttributeReferences", "AttributeReference",
         "SetName", "GetName"),
        ("AttributeExporterParameters", "Parameter", "Parameters", "ExporterParameter", "SetId", "GetId"),
    ]

    def test_adders_append_copies(self):
        for holder_class, noun, plural, item_class, setter, getter in self.ADDED_LISTS:
            with self.subTest(holder=holder_class, items=plural):
                holder = self.h.new(holder_class)
                item = capi.create(item_class)
                for text in (b"first", b"second"):
                    getattr(capi, "%s_%s" % (item_class, setter))(item, text)
                    self.call(holder_class, "Add" + noun, holder, item)
                self.call(holder_class, "Add" + noun, holder, None)
                getattr(capi, "%s_%s" % (item_class, setter))(item, b"changed by the caller")
                capi.destroy(item_class, item)
                self.assertEqual(self.call(holder_class, "GetNumberOf" + plural, holder), 2)

                out = self.member_with(item_class, setter, "sentinel")
                read = []
                for index in (0, 1, 2, -1):
                    self.call(holder_class, "Get" + noun, holder, out, index)
                    read.append(capi.get("%s_%s" % (item_class, getter), out))
                self.assertEqual(read, ["first", "second", "second", "second"])

                self.call(holder_class, "Clear" + plural, holder)
                self.assertEqual(self.call(holder_class, "GetNumberOf" + plural, holder), 0)

    def test_graph_domains_are_added_and_cleared(self):
        # A new graph domain has no getter that tells copies apart; count and clear.
        holder = self.h.new("AttributeExporterParameters")
        domain = capi.create("GraphDomain")
        capi.AttributeExporterParameters_AddGraphDomain(holder, domain)
        capi.AttributeExporterParameters_AddGraphDomain(holder, domain)
        capi.AttributeExporterParameters_AddGraphDomain(holder, None)
        capi.destroy("GraphDomain", domain)
        self.assertEqual(capi.AttributeExporterParameters_GetNumberOfGraphDomains(holder), 2)
        out = self.h.new("GraphDomain")
        capi.AttributeExporterParameters_GetGraphDomain(holder, out, 1)
        self.assertEqual(capi.GraphDomain_GetNumberOfParameterDomains(out), 0)
        capi.AttributeExporterParameters_ClearGraphDomains(holder)
        self.assertEqual(capi.AttributeExporterParameters_GetNumberOfGraphDomains(holder), 0)

    def test_parameter_values_are_added_as_values(self):
        request = self.h.new("ExportRecordDataRequest")
        value = self.h.new("UnittedParameterValue")
        parameter = self.h.new("ParameterReferenceAndValue")
        capi.UnittedParameterValue_SetParameterWithValues(value, parameter)
        capi.UnittedParameterValue_SetUnitSymbol(value, b"MPa")
        capi.ExportRecordDataRequest_AddParameterValues(request, value)
        capi.ExportRecordDataRequest_AddParameterValues(request, value)
        capi.ExportRecordDataRequest_AddParameterValues(request, None)
        capi.ExportRecordDataRequest_AddParameterValues(None, value)
        capi.UnittedParameterValue_SetUnitSymbol(value, b"GPa")
        self.assertEqual(capi.ExportRecordDataRequest_GetNumberOfParameterValues(request), 2)

        # A value copied out can be passed on: a second request gets it.
        out = self.h.new("UnittedParameterValue")
        capi.ExportRecordDataRequest_GetParameterValue(request, out, 1)
        other = self.h.new("ExportRecordDataRequest")
        capi.ExportRecordDataRequest_AddParameterValues(other, out)
        self.assertEqual(capi.ExportRecordDataRequest_GetNumberOfParameterValues(other), 1)

        capi.ExportRecordDataRequest_ClearParameterValues(request)
        self.assertEqual(capi.ExportRecordDataRequest_GetNumberOfParameterValues(request), 0)
        self.assertEqual(capi.ExportRecordDataRequest_GetNumberOfParameterValues(None), 0)

    def test_parameter_value_setters_take_null_handles_and_arguments(self):
        # Hand-written exports: the family sweep does not reach them.
        value = self.h.new("UnittedParameterValue")
        parameter = self.h.new("ParameterReferenceAndValue")
        capi.UnittedParameterValue_SetUnitSymbol(None, b"MPa")
        capi.UnittedParameterValue_SetUnitSymbol(value, None)
        capi.UnittedParameterValue_SetParameterWithValues(None, parameter)
        capi.UnittedParameterValue_SetParameterWithValues(value, None)

    def test_destroy_functions_leave_the_callers_variable_null(self):
        for prefix in ("ExporterTransform", "UnittedParameterValue", "RecordExporterParameters",
                       "ExporterPopulation", "ParameterDomain"):
            with self.subTest(prefix=prefix):
                capi.destroy(prefix, capi.create(prefix))  # asserts the variable is null afterwards


if __name__ == "__main__":
    unittest.main(verbosity=2)
