#!/usr/bin/python3
"""The parameter wrappers of the flat C interface driven from Python through
ctypes: the three parameter requests, the database answer's list, a new
parameter description and named values, and how the binding finds the help
getter, which has C++ linkage. Details read from answers are tested from C++
(CAPIParametersTest.cpp).

Environment: HVX_CAPI_LIBRARY, HVX_CAPI_HEADER, HVX_SOURCE_DIR, as for
capi_ctypes_test.py."""

import ctypes
import math
import os
import sys
import unittest

LIBRARY = os.environ.get("HVX_CAPI_LIBRARY", "")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from capi_binding import Handles, INT_MAX, INT_MIN, from_environment, mangled_name  # noqa: E402

capi = None


def setUpModule():
    global capi
    capi = from_environment()


class ParametersTest(unittest.TestCase):
    def setUp(self):
        self.h = Handles(capi)

    def tearDown(self):
        self.h.close()

    def call(self, prefix, operation, *args):
        return capi.get("%s_%s" % (prefix, operation), *args)


class ParameterListTest(ParametersTest):
    # (owner, list, item getter, adder, clearer, item class, text setter, text getter)
    LISTS = [
        ("GetAttributeParametersRequest", "AttributeReferences", "GetAttributeReference", "AddAttributeReference",
         "ClearAttributeReferences", "AttributeReference", "SetName", "GetName"),
        ("GetParameterDetailsRequest", "ParameterReferences", "GetParameterReference", "AddParameterReference",
         "ClearParameterReferences", "ParameterReference", "SetName", "GetName"),
        ("GetDatabaseParametersResponse", "ParameterDetails", "GetParameterDetails", "AddParameterDetail",
         "ClearParameterDetails", "ParameterDetail", "SetName", "GetName"),
    ]

    def test_lists_hold_copies_read_by_index(self):
        for owner_class, name, getter, adder, clearer, cls, set_text, get_text in self.LISTS:
            with self.subTest(list=name):
                owner = self.h.new(owner_class)
                for i in range(2):
                    item = capi.create(cls)
                    self.call(cls, set_text, item, ("%s %d" % (name, i)).encode())
                    self.call(owner_class, adder, owner, item)
                    self.call(cls, set_text, item, b"changed")
                    capi.destroy(cls, item)  # the owner keeps its own copy
                self.assertEqual(self.call(owner_class, "GetNumberOf" + name, owner), 2)
                for index, expected in [(1, name + " 1"), (0, name + " 0"), (-1, "sentinel"), (2, "sentinel"),
                                        (INT_MIN, "sentinel"), (INT_MAX, "sentinel")]:
                    out = self.h.new(cls)
                    self.call(cls, set_text, out, b"sentinel")
                    self.call(owner_class, getter, owner, out, index)
                    self.assertEqual(self.call(cls, get_text, out), expected, "index %d" % index)
                    self.call(cls, set_text, out, b"changed")  # the copy handed out is the caller's
                again = self.h.new(cls)
                self.call(owner_class, getter, owner, again, 0)
                self.assertEqual(self.call(cls, get_text, again), name + " 0")
                self.call(owner_class, clearer, owner)
                self.assertEqual(self.call(owner_class, "GetNumberOf" + name, owner), 0)

    def test_functional_attribute_and_record_leave_the_parameter_list(self):
        request = self.h.new("GetParameterDetailsRequest")
        parameter = self.h.new("ParameterReference")
        capi.ParameterReference_SetName(parameter, b"Temperature")
        capi.GetParameterDetailsRequest_AddParameterReference(request, parameter)
        cases = [  # (member, class, text setter, text getter, text)
            ("Attribute", "AttributeReference", "SetName", "GetName", "Creep strain"),
            ("RecordReference", "RecordReference", "SetDBKey", "GetDBKey", "Sample_Plates"),
        ]
        for member, cls, set_text, get_text, text in cases:
            with self.subTest(member=member):
                out = self.h.new(cls)
                self.call(cls, set_text, out, b"sentinel")
                self.call("GetParameterDetailsRequest", "Get" + member, request, out)  # none yet: left alone
                self.assertEqual(self.call(cls, get_text, out), "sentinel")
                value = capi.create(cls)
                self.call(cls, set_text, value, text.encode())
                self.call("GetParameterDetailsRequest", "Set" + member, request, value)
                capi.destroy(cls, value)
                self.call("GetParameterDetailsRequest", "Set" + member, request, None)  # keeps the member
                self.call("GetParameterDetailsRequest", "Get" + member, request, out)
                self.assertEqual(self.call(cls, get_text, out), text)
        self.assertEqual(capi.GetParameterDetailsRequest_GetNumberOfParameterReferences(request), 1)
        out = self.h.new("ParameterReference")
        capi.GetParameterDetailsRequest_GetParameterReference(request, out, 0)
        self.assertEqual(capi.get("ParameterReference_GetName", out), "Temperature")

    def test_database_parameters_key_and_flags(self):
        request = self.h.new("GetDatabaseParameters")
        self.assertEqual((capi.get("GetDatabaseParameters_GetDBKey", request),
                          capi.GetDatabaseParameters_GetRequireStandardNames(request),
                          capi.GetDatabaseParameters_GetUseStandardNamesWherePossible(request)), ("", False, False))
        capi.GetDatabaseParameters_SetDBKey(request, b"Sample_Plates")
        capi.GetDatabaseParameters_SetDBKey(request, None)
        capi.GetDatabaseParameters_SetUseStandardNamesWherePossible(request, True)
        self.assertEqual((capi.get("GetDatabaseParameters_GetDBKey", request),
                          capi.GetDatabaseParameters_GetRequireStandardNames(request),
                          capi.GetDatabaseParameters_GetUseStandardNamesWherePossible(request)),
                         ("Sample_Plates", False, True))
        capi.GetDatabaseParameters_SetRequireStandardNames(request, True)
        capi.GetDatabaseParameters_SetUseStandardNamesWherePossible(request, False)
        self.assertTrue(capi.GetDatabaseParameters_GetRequireStandardNames(request))
        self.assertFalse(capi.GetDatabaseParameters_GetUseStandardNamesWherePossible(request))


class ParameterDetailTest(ParametersTest):
    def test_new_detail_holds_an_empty_unit_and_reference_and_nothing_else(self):
        detail = self.h.new("ParameterDetail")
        self.assertEqual((capi.get("ParameterDetail_GetName", detail), capi.ParameterDetail_GetScaleType(detail),
                          capi.ParameterDetail_GetInterpolationType(detail),
                          capi.ParameterDetail_GetParameterType(detail), capi.ParameterDetail_GetOrder(detail),
                          capi.ParameterDetail_GetNumberOfParameterValues(detail)), ("", 0, 0, 0, 0, 0))
        # Unit and reference exist: an empty object is copied over the caller's.
        unit = self.h.new("UnitInformation")
        capi.UnitInformation_SetUnitSymbol(unit, b"sentinel")
        capi.ParameterDetail_GetUnit(detail, unit)
        self.assertEqual(capi.get("UnitInformation_GetUnitSymbol", unit), "")
        reference = self.h.new("ParameterReference")
        capi.ParameterReference_SetName(reference, b"sentinel")
        capi.ParameterReference_SetID(reference, 4)
        capi.ParameterDetail_GetParameterReference(detail, reference)
        self.assertEqual((capi.get("ParameterReference_GetName", reference),
                          capi.ParameterReference_GetID(reference)), ("", 0))
        # The optional members do not: the caller's objects keep their values.
        value = self.h.new("KXParameterValue")
        capi.KXParameterValue_SetValue(value, 2.5)
        capi.ParameterDetail_GetDefaultValue(detail, value)
        self.assertEqual(capi.KXParameterValue_GetValue(value), 2.5)
        for getter, cls, set_text, get_text in [
                ("GetAppliesToAttribute", "AttributeReference", "SetName", "GetName"),
                ("GetAppliesToRecord", "RecordReference", "SetDBKey", "GetDBKey")]:
            out = self.h.new(cls)
            self.call(cls, set_text, out, b"sentinel")
            self.call("ParameterDetail", getter, detail, out)
            self.assertEqual(self.call(cls, get_text, out), "sentinel", getter)
        for index in (-1, 0, 1):
            capi.ParameterDetail_GetParameterValue(detail, value, index)
            self.assertEqual(capi.KXParameterValue_GetValue(value), 2.5)

    def test_name_unit_and_reference_are_stored_as_copies(self):
        detail = self.h.new("ParameterDetail")
        capi.ParameterDetail_SetName(detail, "Temp\u00e9rature <&>".encode())
        capi.ParameterDetail_SetName(detail, None)
        self.assertEqual(capi.get("ParameterDetail_GetName", detail), "Temp\u00e9rature <&>")
        cases = [  # (member, class, text setter, text getter)
            ("Unit", "UnitInformation", "SetUnitSymbol", "GetUnitSymbol"),
            ("ParameterReference", "ParameterReference", "SetName", "GetName"),
        ]
        for member, cls, set_text, get_text in cases:
            with self.subTest(member=member):
                value = capi.create(cls)
                self.call(cls, set_text, value, b"first")
                self.call("ParameterDetail", "Set" + member, detail, value)
                self.call(cls, set_text, value, b"second")
                capi.destroy(cls, value)
                self.call("ParameterDetail", "Set" + member, detail, None)  # keeps the member
                out = self.h.new(cls)
                self.call("ParameterDetail", "Get" + member, detail, out)
                self.assertEqual(self.call(cls, get_text, out), "first")

    def test_help_getter_leaves_the_output_of_a_detail_without_help(self):
        detail = self.h.new("ParameterDetail")
        help_info = self.h.new("HelpInfo")
        capi.ParameterDetail_GetHelpInfo(detail, help_info)
        capi.ParameterDetail_GetHelpInfo(None, help_info)
        capi.ParameterDetail_GetHelpInfo(detail, None)
        self.assertEqual((capi.get("HelpInfo_GetHelpURI", help_info), capi.HelpInfo_GetDatabaseHelp(help_info)),
                         ("", False))


class ParameterValueTest(ParametersTest):
    def test_value_and_name_round_trip(self):
        value = self.h.new("KXParameterValue")
        self.assertEqual((capi.KXParameterValue_GetValue(value), capi.get("KXParameterValue_GetValueName", value)),
                         (0.0, ""))
        for number in (-1.5, 0.0, 1e-300, -1e300, math.inf):
            with self.subTest(number=number):
                capi.KXParameterValue_SetValue(value, number)
                self.assertEqual(capi.KXParameterValue_GetValue(value), number)
        capi.KXParameterValue_SetValue(value, math.nan)
        self.assertTrue(math.isnan(capi.KXParameterValue_GetValue(value)))
        self.assertEqual(capi.KXParameterValue_GetValue(None), 0.0)
        capi.KXParameterValue_SetValueName(value, b"Quasi-static")
        capi.KXParameterValue_SetValueName(value, None)
        self.assertEqual(capi.get("KXParameterValue_GetValueName", value), "Quasi-static")

    def test_revision_info_is_stored_as_a_copy(self):
        # Run under the leak checker: the value frees the copy it made.
        value = self.h.new("KXParameterValue")
        for _ in range(2):  # a second call replaces the first copy
            revision = capi.create("RevisionInfo")
            capi.KXParameterValue_SetRevisionInfo(value, revision)
            capi.destroy("RevisionInfo", revision)
        out = self.h.new("RevisionInfo")
        capi.KXParameterValue_GetRevisionInfo(value, out)


class CxxLinkageTest(unittest.TestCase):
    """The help getter is found only under the mangled name of its signature."""

    def test_the_binding_calls_it_by_its_mangled_name(self):
        declaration = capi.declarations["ParameterDetail_GetHelpInfo"]
        self.assertTrue(declaration.cxx_linkage)
        self.assertEqual(declaration.symbol({"ParameterDetail", "HelpInfo"}),
                         "_Z27ParameterDetail_GetHelpInfoP15ParameterDetailP8HelpInfo")
        with self.assertRaises(AttributeError):
            ctypes.CDLL(LIBRARY).ParameterDetail_GetHelpInfo  # noqa: B018 - no plain symbol

    def test_mangling(self):
        classes = {"ParameterDetail", "HelpInfo"}
        cases = [  # (parameter types, codes after the name)
            (["ParameterDetail*", "HelpInfo*"], "P15ParameterDetailP8HelpInfo"),
            (["HelpInfo*", "bool"], "P8HelpInfob"),
            (["const HelpInfo*", "int", "double"], "PK8HelpInfoid"),
            (["HelpInfo*", "HelpInfo*"], "P8HelpInfoS0_"),  # the pointer type is a substitution
            ([], "v"),
        ]
        for types, codes in cases:
            with self.subTest(types=types):
                self.assertEqual(mangled_name("F", types, classes), "_Z1F" + codes)

    def test_a_type_text_outside_the_table_is_refused(self):
        for type_text in ["long", "unsigned int", "float", "Unknown*", "const Unknown*", "HelpInfo&", "char[4]"]:
            with self.subTest(type_text=type_text):
                with self.assertRaises(ValueError):
                    mangled_name("F", ["HelpInfo*", type_text], {"HelpInfo"})


if __name__ == "__main__":
    unittest.main(verbosity=2)
