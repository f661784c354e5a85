#!/usr/bin/python3
"""The record attribute export wrappers of the flat C interface driven from
Python through ctypes: the request, its exported attributes and
functional-data settings, the answer and its records. What a request writes
and what an answer holds are tested from C++ (CAPIDataExportTest.cpp).

Environment: HVX_CAPI_LIBRARY, HVX_CAPI_HEADER, HVX_SOURCE_DIR, as for
capi_ctypes_test.py."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from capi_binding import Handles, INT_MAX, INT_MIN, from_environment  # noqa: E402

capi = None

REQUEST = "GetRecordAttributesByRefRequest"
RESPONSE = "GetRecordAttributesByRefResponse"


def setUpModule():
    global capi
    capi = from_environment()


class ExportTest(unittest.TestCase):
    def setUp(self):
        self.h = Handles(capi)

    def tearDown(self):
        self.h.close()

    def call(self, prefix, operation, *args):
        return capi.get("%s_%s" % (prefix, operation), *args)


class ExportScalarTest(ExportTest):
    def test_scalars_start_at_their_defaults_and_read_back(self):
        cases = [  # (class, member, default, values)
            (REQUEST, "PopulateGUIDs", False, [True, False]),
            (REQUEST, "UseFallback", False, [True, False]),
            ("FunctionalDataSettings", "ConvertGridToSeries", False, [True, False]),
            # A plain count, stored as given.
            ("FunctionalDataSettings", "MaxSeries", 10, [0, 1, -1, INT_MIN, INT_MAX]),
            ("ExportedAttribute", "AttributeID", 0, [17, -4, 0]),
            ("ExportedAttribute", "IsStandardName", False, [True, False]),
        ]
        for cls, member, default, values in cases:
            o = self.h.new(cls)
            self.assertEqual(self.call(cls, "Get" + member, o), default, "%s.%s when new" % (cls, member))
            for value in values:
                with self.subTest(cls=cls, member=member, value=value):
                    self.call(cls, "Set" + member, o, value)
                    self.assertEqual(self.call(cls, "Get" + member, o), value)

    def test_flags_are_independent(self):
        r = self.h.new(REQUEST)
        capi.GetRecordAttributesByRefRequest_SetUseFallback(r, True)
        self.assertFalse(capi.GetRecordAttributesByRefRequest_GetPopulateGUIDs(r))
        capi.GetRecordAttributesByRefRequest_SetPopulateGUIDs(r, True)
        capi.GetRecordAttributesByRefRequest_SetUseFallback(r, False)
        self.assertTrue(capi.GetRecordAttributesByRefRequest_GetPopulateGUIDs(r))

    def test_exported_attribute_texts_round_trip(self):
        for setter, getter, text in [("SetName", "GetName", "Thermal conductivity \u00e9 <&>"),
                                     ("SetDBKey", "GetDBKey", "Sample_Metals")]:
            with self.subTest(setter=setter):
                a = self.h.new("ExportedAttribute")
                self.call("ExportedAttribute", setter, a, text.encode())
                self.assertEqual(self.call("ExportedAttribute", getter, a), text)
                self.call("ExportedAttribute", setter, a, None)  # a null text keeps the value
                self.assertEqual(self.call("ExportedAttribute", getter, a), text)


class ExportedAttributeTest(ExportTest):
    def table_name(self, attribute):
        """The name of the attribute's table, read into a TableReference (a
        PartialTableReference too) that holds "sentinel" beforehand."""
        out = self.h.new("TableReference")
        capi.TableReference_SetName(out, b"sentinel")
        capi.ExportedAttribute_GetPartialTableReference(attribute, out)
        return capi.get("TableReference_GetName", out)

    def attribute(self):
        a = self.h.new("ExportedAttribute")
        capi.ExportedAttribute_SetName(a, b"Batch size")
        capi.ExportedAttribute_SetAttributeID(a, 42)
        capi.ExportedAttribute_SetDBKey(a, b"Sample_Metals")
        table = self.h.new("PartialTableReference")
        capi.PartialTableReference_SetTableName(table, b"Sample plates")
        capi.ExportedAttribute_SetPartialTableReference(a, table)
        return a

    def test_pseudo_attribute(self):
        cases = [  # (code, name afterwards, or None: the reference is left as it was)
            (1, "shortName"), (0, "name"), (5, "recordType"), (20, "parentRecordHistoryGUID"),
            (21, None), (-1, None), (INT_MIN, None), (INT_MAX, None)]
        for code, name in cases:
            with self.subTest(code=code):
                a = self.attribute()
                capi.ExportedAttribute_SetPseudoAttribute(a, code)
                if name is None:
                    expected = ("Batch size", 42, False, "Sample plates")
                else:
                    expected = (name, 0, True, "sentinel")  # the table reference is gone
                self.assertEqual((capi.get("ExportedAttribute_GetName", a), capi.ExportedAttribute_GetAttributeID(a),
                                  capi.ExportedAttribute_GetIsStandardName(a), self.table_name(a)), expected)
                self.assertEqual(capi.get("ExportedAttribute_GetDBKey", a), "Sample_Metals")

    def test_options_are_stored_as_copies(self):
        cases = [  # (member, class of the member, text setter, text getter)
            ("SpecificUnitConversionContext", "SpecificUnitConversionContext", "SetUnitSymbol", "GetUnitSymbol"),
            ("PreferredXAxisParameter", "ParameterReference", "SetName", "GetName"),
        ]
        for member, cls, set_text, get_text in cases:
            with self.subTest(member=member):
                a = self.h.new("ExportedAttribute")
                read = self.h.new(cls)
                self.call(cls, set_text, read, b"sentinel")
                self.call("ExportedAttribute", "Get" + member, a, read)  # none yet: left alone
                self.assertEqual(self.call(cls, get_text, read), "sentinel")

                value = capi.create(cls)
                self.call(cls, set_text, value, b"first")
                self.call("ExportedAttribute", "Set" + member, a, value)
                self.call(cls, set_text, value, b"second")
                capi.destroy(cls, value)  # the attribute keeps its own copy
                self.call("ExportedAttribute", "Set" + member, a, None)  # keeps the member
                self.call("ExportedAttribute", "Get" + member, a, read)
                self.assertEqual(self.call(cls, get_text, read), "first")
                # What the getter handed out is the caller's to change.
                self.call(cls, set_text, read, b"changed")
                again = self.h.new(cls)
                self.call("ExportedAttribute", "Get" + member, a, again)
                self.assertEqual(self.call(cls, get_text, again), "first")


class ExportRequestTest(ExportTest):
    # (list, item getter, adder, clearer, item class, text setter, text getter)
    LISTS = [
        ("RecordReferences", "GetRecordReferences", "AddRecordReference", "ClearRecordReferences",
         "RecordReference", "SetDBKey", "GetDBKey"),
        ("AttributeReferences", "GetAttributeReferences", "AddAttributeReference", "ClearAttributeReferences",
         "AttributeReference", "SetName", "GetName"),
        ("ExportedAttributes", "GetExportedAttribute", "AddExportedAttribute", "ClearExportedAttributes",
         "ExportedAttribute", "SetName", "GetName"),
    ]

    def count(self, r, name):
        return self.call(REQUEST, "GetNumberOf" + name, r)

    def fill(self, r):
        """Two items in each list, named "<list> 0" and "<list> 1"; every
        handle given is changed and freed right after the add."""
        for name, _, adder, _, cls, set_text, _ in self.LISTS:
            for i in range(2):
                item = capi.create(cls)
                self.call(cls, set_text, item, ("%s %d" % (name, i)).encode())
                self.call(REQUEST, adder, r, item)
                self.call(cls, set_text, item, b"changed")
                capi.destroy(cls, item)

    def test_lists_hold_copies_read_by_index(self):
        r = self.h.new(REQUEST)
        self.fill(r)
        for name, getter, _, _, cls, set_text, get_text in self.LISTS:
            self.assertEqual(self.count(r, name), 2, name)
            for index, expected in [(0, name + " 0"), (1, name + " 1"),
                                    (-1, "sentinel"), (2, "sentinel"), (INT_MIN, "sentinel"), (INT_MAX, "sentinel")]:
                with self.subTest(list=name, index=index):
                    out = self.h.new(cls)
                    self.call(cls, set_text, out, b"sentinel")
                    self.call(REQUEST, getter, r, out, index)
                    self.assertEqual(self.call(cls, get_text, out), expected)
                    # The copy handed out is the caller's to change.
                    self.call(cls, set_text, out, b"changed")
            again = self.h.new(cls)
            self.call(REQUEST, getter, r, again, 0)
            self.assertEqual(self.call(cls, get_text, again), name + " 0")

    def test_each_clearer_empties_only_its_list(self):
        for cleared, _, _, clearer, _, _, _ in self.LISTS:
            with self.subTest(list=cleared):
                r = self.h.new(REQUEST)
                self.fill(r)
                self.call(REQUEST, clearer, r)
                self.assertEqual({name: self.count(r, name) for name, *_ in self.LISTS},
                                 {name: 0 if name == cleared else 2 for name, *_ in self.LISTS})

    def test_exported_attribute_keeps_its_options_in_the_list(self):
        r = self.h.new(REQUEST)
        a = capi.create("ExportedAttribute")
        units = self.h.new("SpecificUnitConversionContext")
        capi.SpecificUnitConversionContext_SetUnitSymbol(units, b"W/m.K")
        capi.ExportedAttribute_SetSpecificUnitConversionContext(a, units)
        axis = self.h.new("ParameterReference")
        capi.ParameterReference_SetName(axis, b"Temperature")
        capi.ExportedAttribute_SetPreferredXAxisParameter(a, axis)
        capi.ExportedAttribute_SetPseudoAttribute(a, 1)
        capi.GetRecordAttributesByRefRequest_AddExportedAttribute(r, a)
        capi.destroy("ExportedAttribute", a)

        out = self.h.new("ExportedAttribute")
        capi.GetRecordAttributesByRefRequest_GetExportedAttribute(r, out, 0)
        self.assertEqual((capi.get("ExportedAttribute_GetName", out), capi.ExportedAttribute_GetIsStandardName(out)),
                         ("shortName", True))
        units_out = self.h.new("SpecificUnitConversionContext")
        capi.ExportedAttribute_GetSpecificUnitConversionContext(out, units_out)
        self.assertEqual(capi.get("SpecificUnitConversionContext_GetUnitSymbol", units_out), "W/m.K")
        axis_out = self.h.new("ParameterReference")
        capi.ExportedAttribute_GetPreferredXAxisParameter(out, axis_out)
        self.assertEqual(capi.get("ParameterReference_GetName", axis_out), "Temperature")

    def test_unit_conversion_context_is_stored_as_a_copy(self):
        r = self.h.new(REQUEST)
        out = self.h.new("UnitConversionContext")
        capi.UnitConversionContext_SetUnitSystem(out, b"sentinel")
        capi.GetRecordAttributesByRefRequest_GetUnitConversionContext(r, out)  # none yet: left alone
        self.assertEqual(capi.get("UnitConversionContext_GetUnitSystem", out), "sentinel")

        units = capi.create("UnitConversionContext")
        capi.UnitConversionContext_SetUnitSystem(units, b"Sample units")
        capi.UnitConversionContext_SetCurrency(units, b"XTS")
        capi.GetRecordAttributesByRefRequest_SetUnitConversionContext(r, units)
        capi.UnitConversionContext_SetUnitSystem(units, b"changed")
        capi.destroy("UnitConversionContext", units)
        capi.GetRecordAttributesByRefRequest_SetUnitConversionContext(r, None)  # keeps the member
        capi.GetRecordAttributesByRefRequest_GetUnitConversionContext(r, out)
        self.assertEqual((capi.get("UnitConversionContext_GetUnitSystem", out),
                          capi.get("UnitConversionContext_GetCurrency", out)), ("Sample units", "XTS"))

    def test_request_outlives_the_handles_it_was_given(self):
        # Run under the leak checker: the request frees what it copied.
        r = capi.create(REQUEST)
        self.fill(r)
        for setter, cls in [("SetUnitConversionContext", "UnitConversionContext"), ("SetRecordFilter", "RecordFilter"),
                            ("SetFunctionalDataSettings", "FunctionalDataSettings")]:
            for _ in range(2):  # a second setter call replaces the first copy
                value = capi.create(cls)
                self.call(REQUEST, setter, r, value)
                capi.destroy(cls, value)
        capi.destroy(REQUEST, r)


class ExportResponseTest(ExportTest):
    def record_reference(self, record_data):
        """What RecordData_GetRecordReference leaves in a reference set beforehand."""
        out = self.h.new("RecordReference")
        capi.RecordReference_SetDBKey(out, b"Sample_Metals")
        capi.RecordReference_SetIdentity(out, 5)
        capi.RecordData_GetRecordReference(record_data, out)
        return capi.get("RecordReference_GetDBKey", out), capi.RecordReference_GetIdentity(out)

    def test_new_record_data_copies_its_empty_record_reference(self):
        d = self.h.new("RecordData")
        self.assertEqual(self.record_reference(d), ("", 0))
        self.assertEqual(capi.RecordData_GetNumberOfAttributeValues(d), 0)

    def test_record_data_list_holds_copies(self):
        # Records are read from answers (CAPIDataExportTest.cpp); a script
        # can only add empty ones, and free its handle right after.
        response = self.h.new(RESPONSE)
        d = capi.create("RecordData")
        for _ in range(3):
            capi.GetRecordAttributesByRefResponse_AddRecordData(response, d)
        capi.destroy("RecordData", d)
        self.assertEqual(capi.GetRecordAttributesByRefResponse_GetNumberOfRecordData(response), 3)
        out = self.h.new("RecordData")
        capi.GetRecordAttributesByRefResponse_GetRecordData(response, out, 2)
        self.assertEqual(self.record_reference(out), ("", 0))
        capi.GetRecordAttributesByRefResponse_ClearRecordData(response)
        self.assertEqual(capi.GetRecordAttributesByRefResponse_GetNumberOfRecordData(response), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
