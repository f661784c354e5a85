#!/usr/bin/python3
"""The record attribute and record version wrappers of the flat C interface
driven through ctypes: the two requests, the record-attributes answer and its
items. The family sweep of capi_ctypes_test.py covers null handles, null
arguments and bad indexes of these rows; answers that only a server fills are
read from C++ (CAPIRecordAttributesTest); this module covers what the classes
do beyond their families.

Environment: HVX_CAPI_LIBRARY, HVX_CAPI_HEADER, HVX_SOURCE_DIR (as for
capi_ctypes_test.py)."""

import ctypes
import os
import sys
import unittest

LIBRARY = os.environ.get("HVX_CAPI_LIBRARY", "")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from capi_binding import Handles, INT_MAX, INT_MIN, from_environment  # noqa: E402

capi = None


def setUpModule():
    global capi
    capi = from_environment()


class RecordRequestTest(unittest.TestCase):
    def setUp(self):
        self.h = Handles(capi)

    def tearDown(self):
        self.h.close()

    def record(self, key, identity):
        r = self.h.new("RecordReference")
        capi.RecordReference_SetDBKey(r, key.encode())
        capi.RecordReference_SetIdentity(r, identity)
        return r

    def read(self, getter, owner, index):
        out = self.record("untouched", -5)
        getter(owner, out, index)
        return capi.get("RecordReference_GetDBKey", out), capi.RecordReference_GetIdentity(out)

    # (request prefix, adder, counter, item getter, clearer)
    RECORD_LISTS = [
        ("GetRecordAttributesRequest", "AddRecordReference", "GetNumberOfRecordReferences", "GetRecordReference",
         "ClearRecordReferences"),
        ("GetRecordVersionsRequest", "AddRecord", "GetNumberOfRecords", "GetRecords", "ClearRecords"),
    ]

    def test_records_are_added_as_copies_in_order_and_cleared(self):
        for prefix, add, count, get, clear in self.RECORD_LISTS:
            with self.subTest(prefix=prefix):
                f = {n: getattr(capi, "%s_%s" % (prefix, n)) for n in (add, count, get, clear)}
                request = self.h.new(prefix)
                f[clear](request)  # an empty list stays empty
                self.assertEqual(f[count](request), 0)
                for key, identity in (("Sample_Alloys", 101), ("Sample_Coatings", 7)):
                    given = capi.create("RecordReference")
                    capi.RecordReference_SetDBKey(given, key.encode())
                    capi.RecordReference_SetIdentity(given, identity)
                    f[add](request, given)
                    capi.RecordReference_SetDBKey(given, b"changed")
                    capi.destroy("RecordReference", given)
                self.assertEqual(f[count](request), 2)
                self.assertEqual([self.read(f[get], request, i) for i in (0, 1, 2)],
                                 [("Sample_Alloys", 101), ("Sample_Coatings", 7), ("untouched", -5)])
                # What was read out is a copy too.
                out = self.record("x", 0)
                f[get](request, out, 0)
                capi.RecordReference_SetDBKey(out, b"changed")
                self.assertEqual(self.read(f[get], request, 0), ("Sample_Alloys", 101))
                f[clear](request)
                self.assertEqual(f[count](request), 0)

    def test_version_selector_outside_its_table_is_ignored(self):
        request = self.h.new("GetRecordVersionsRequest")
        self.assertEqual(capi.GetRecordVersionsRequest_GetVersions(request), 3)
        for value in (0, 1, 2, 3, 1):
            with self.subTest(value=value):
                capi.GetRecordVersionsRequest_SetVersions(request, value)
                self.assertEqual(capi.GetRecordVersionsRequest_GetVersions(request), value)
        for value in (4, -1, INT_MAX, INT_MIN, 256):
            with self.subTest(value=value):
                capi.GetRecordVersionsRequest_SetVersions(request, value)
                self.assertEqual(capi.GetRecordVersionsRequest_GetVersions(request), 1)

    def test_full_attribute_detail_setter_has_its_overloadable_symbol(self):
        symbol = "_Z56GetRecordAttributesRequest_SetIncludeFullAttributeDetailP26GetRecordAttributesRequestb"
        plain = ctypes.CDLL(LIBRARY)
        self.assertFalse(hasattr(plain, "GetRecordAttributesRequest_SetIncludeFullAttributeDetail"))
        self.assertEqual(ctypes.cast(plain[symbol], ctypes.c_void_p).value,
                         ctypes.cast(capi.GetRecordAttributesRequest_SetIncludeFullAttributeDetail,
                                     ctypes.c_void_p).value)
        # Called through the binding with a real request (what it sends is checked from C++).
        capi.GetRecordAttributesRequest_SetIncludeFullAttributeDetail(self.h.new("GetRecordAttributesRequest"), True)


class RecordAttributeTest(unittest.TestCase):
    def setUp(self):
        self.h = Handles(capi)

    def tearDown(self):
        self.h.close()

    def read_record(self, attribute):
        out = self.h.new("RecordReference")
        capi.RecordReference_SetDBKey(out, b"untouched")
        capi.RecordReference_SetIdentity(out, -5)
        capi.RecordAttribute_GetRecordReference(attribute, out)
        return capi.get("RecordReference_GetDBKey", out), capi.RecordReference_GetIdentity(out)

    def test_new_attribute_holds_an_empty_record_and_no_data(self):
        a = self.h.new("RecordAttribute")
        self.assertEqual(self.read_record(a), ("", 0))
        for getter in ("GetHasData", "GetDataCreatedRecordVersion", "GetDataRetiredRecordVersion",
                       "GetDataVersionNumber", "GetNumberOfParameterDetails"):
            with self.subTest(getter=getter):
                self.assertFalse(capi.get("RecordAttribute_" + getter, a))

    def test_record_and_has_data_are_stored(self):
        a = self.h.new("RecordAttribute")
        given = capi.create("RecordReference")
        capi.RecordReference_SetDBKey(given, b"Sample_Alloys")
        capi.RecordReference_SetIdentity(given, 111)
        capi.RecordAttribute_SetRecordReference(a, given)
        capi.destroy("RecordReference", given)
        self.assertEqual(self.read_record(a), ("Sample_Alloys", 111))
        for value in (True, False, True):
            with self.subTest(value=value):
                capi.RecordAttribute_SetHasData(a, value)
                self.assertIs(capi.RecordAttribute_GetHasData(a), value)

    def test_answer_items_are_copies(self):
        response = self.h.new("GetRecordAttributesResponse")
        given = capi.create("RecordAttribute")
        capi.RecordAttribute_SetHasData(given, True)
        capi.GetRecordAttributesResponse_AddRecordAttribute(response, given)
        capi.RecordAttribute_SetHasData(given, False)
        capi.GetRecordAttributesResponse_AddRecordAttribute(response, given)
        capi.destroy("RecordAttribute", given)
        self.assertEqual(capi.GetRecordAttributesResponse_GetNumberOfRecordAttributes(response), 2)
        out = self.h.new("RecordAttribute")
        flags = []
        for index in (0, 1):
            capi.GetRecordAttributesResponse_GetRecordAttributes(response, out, index)
            flags.append(capi.RecordAttribute_GetHasData(out))
        self.assertEqual(flags, [True, False])
        capi.RecordAttribute_SetHasData(out, True)
        capi.GetRecordAttributesResponse_GetRecordAttributes(response, out, 2)
        self.assertIs(capi.RecordAttribute_GetHasData(out), True)
        capi.GetRecordAttributesResponse_ClearRecordAttributes(response)
        self.assertEqual(capi.GetRecordAttributesResponse_GetNumberOfRecordAttributes(response), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
