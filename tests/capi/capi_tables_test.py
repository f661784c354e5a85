#!/usr/bin/python3
"""The table, subset, unit-system and integration-profile wrappers of the flat
C interface driven through ctypes as a script does: requests and elements
filled and read back, what setters and adders copy, and enumeration values
outside their tables. Answers that only the service layer builds are read in
CAPIBrowseListingsTest.cpp.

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


class WrapperTest(unittest.TestCase):
    def setUp(self):
        self.h = Handles(capi)

    def tearDown(self):
        self.h.close()

    def call(self, prefix, operation, *args):
        return capi.get("%s_%s" % (prefix, operation), *args)

    def new_subset(self, name, identity, db_key=b"Sample_Alloys"):
        """A subset reference the caller owns (not freed by the test's Handles)."""
        subset = capi.create("SubsetReference")
        capi.SubsetReference_SetName(subset, name)
        capi.SubsetReference_SetSubsetIdentity(subset, identity)
        capi.SubsetReference_SetDBKey(subset, db_key)
        return subset

    def read_subset(self, subset):
        return (capi.get("SubsetReference_GetName", subset), capi.SubsetReference_GetSubsetIdentity(subset),
                capi.get("SubsetReference_GetDBKey", subset))

    def read_attribute(self, attribute):
        return capi.get("AttributeReference_GetName", attribute), capi.AttributeReference_GetAttributeID(attribute)


class RequestWrapperTest(WrapperTest):
    def test_unit_systems_request_round_trip(self):
        r = self.h.new("GetUnitSystems")
        self.assertEqual((capi.get("GetUnitSystems_GetDBKey", r), capi.GetUnitSystems_GetExcludeCurrencies(r)),
                         ("", False))
        steps = [  # (key or None, flag, (key, flag) afterwards)
            (b"Sample_Alloys", True, ("Sample_Alloys", True)),
            (None, False, ("Sample_Alloys", False)),  # a null key keeps the one held
            ("Pr\u00fcfdaten <&>".encode(), True, ("Pr\u00fcfdaten <&>", True)),
            (b"", False, ("", False)),
        ]
        for key, flag, expected in steps:
            with self.subTest(key=key, flag=flag):
                capi.GetUnitSystems_SetDBKey(r, key)
                capi.GetUnitSystems_SetExcludeCurrencies(r, flag)
                self.assertEqual((capi.get("GetUnitSystems_GetDBKey", r), capi.GetUnitSystems_GetExcludeCurrencies(r)),
                                 expected)

    def test_integration_profile_depth_outside_its_table_is_ignored(self):
        r = self.h.new("GetIntegrationProfiles")
        self.assertEqual(capi.GetIntegrationProfiles_GetDepth(r), 0)
        steps = [  # (value set, depth afterwards)
            (2, 2), (1, 1), (5, 1), (3, 1), (-1, 1), (INT_MAX, 1), (INT_MIN, 1), (0, 0), (2, 2)]
        for value, expected in steps:
            with self.subTest(value=value):
                capi.GetIntegrationProfiles_SetDepth(r, value)
                self.assertEqual(capi.GetIntegrationProfiles_GetDepth(r), expected)

    def test_integration_profile_database_keys(self):
        r = self.h.new("GetIntegrationProfiles")
        capi.GetIntegrationProfiles_SetDepth(r, 2)
        for key in (b"Sample_Alloys", None, b"", "Pol\u00ffmers".encode()):
            capi.GetIntegrationProfiles_AddDatabase(r, key)  # a null key adds nothing
        self.assertEqual(capi.GetIntegrationProfiles_GetNumberOfDatabases(r), 3)
        cases = [(0, "Sample_Alloys"), (1, ""), (2, "Pol\u00ffmers"), (3, None), (-1, None)]
        for index, expected in cases:
            with self.subTest(index=index):
                self.assertEqual(capi.get("GetIntegrationProfiles_GetDatabase", r, index), expected)
        capi.GetIntegrationProfiles_ClearDatabases(r)
        self.assertEqual(capi.GetIntegrationProfiles_GetNumberOfDatabases(r), 0)
        self.assertIsNone(capi.get("GetIntegrationProfiles_GetDatabase", r, 0))
        self.assertEqual(capi.GetIntegrationProfiles_GetDepth(r), 2)  # clearing leaves the depth


class SubsetWrapperTest(WrapperTest):
    def test_named_subset_members_round_trip_as_copies(self):
        for prefix in ("NamedSubset", "SubsetDetail"):
            with self.subTest(prefix=prefix):
                named = self.h.new(prefix)
                out = self.h.new("SubsetReference")
                capi.SubsetReference_SetName(out, b"sentinel")
                self.call(prefix, "GetSubset", named, out)  # none held: out keeps its value
                self.assertEqual(self.read_subset(out), ("sentinel", 0, ""))

                self.call(prefix, "SetName", named, b"Stainless grades")
                self.call(prefix, "SetName", named, None)
                self.assertEqual(self.call(prefix, "GetName", named), "Stainless grades")

                subset = self.new_subset(b"All", 4)
                self.call(prefix, "SetSubset", named, subset)
                # The caller changes, then frees, its handle: the stored copy stays.
                capi.SubsetReference_SetName(subset, b"changed")
                capi.destroy("SubsetReference", subset)
                self.call(prefix, "SetSubset", named, None)  # keeps the member
                self.call(prefix, "GetSubset", named, out)
                self.assertEqual(self.read_subset(out), ("All", 4, "Sample_Alloys"))
                # What the getter gave is the caller's own copy too.
                capi.SubsetReference_SetName(out, b"edited by the caller")
                again = self.h.new("SubsetReference")
                self.call(prefix, "GetSubset", named, again)
                self.assertEqual(self.read_subset(again), ("All", 4, "Sample_Alloys"))


class TableDetailWrapperTest(WrapperTest):
    """The table detail accessors, which the integration table carries under its own prefix."""

    PREFIXES = ("TableDetail", "IntegrationTable")

    def test_table_reference_is_stored_and_read_as_a_copy(self):
        for prefix in self.PREFIXES:
            with self.subTest(prefix=prefix):
                detail = self.h.new(prefix)
                out = self.h.new("TableReference")
                capi.TableReference_SetName(out, b"sentinel")
                self.call(prefix, "GetTableReference", detail, out)
                self.assertEqual(capi.get("TableReference_GetName", out), "sentinel")

                table = capi.create("TableReference")
                capi.TableReference_SetName(table, b"Coatings")
                capi.TableReference_SetID(table, 7)
                self.call(prefix, "SetTableReference", detail, table)
                capi.TableReference_SetName(table, b"changed")
                capi.destroy("TableReference", table)
                self.call(prefix, "SetTableReference", detail, None)
                self.call(prefix, "GetTableReference", detail, out)
                self.assertEqual((capi.get("TableReference_GetName", out), capi.TableReference_GetID(out)),
                                 ("Coatings", 7))

    def test_attribute_references(self):
        for prefix in self.PREFIXES:
            with self.subTest(prefix=prefix):
                detail = self.h.new(prefix)
                for name, identity in ((b"Density", 11), (b"Hardness", 12)):
                    attribute = capi.create("AttributeReference")
                    capi.AttributeReference_SetName(attribute, name)
                    capi.AttributeReference_SetAttributeID(attribute, identity)
                    self.call(prefix, "AddAttributeReferences", detail, attribute)
                    capi.destroy("AttributeReference", attribute)
                self.call(prefix, "AddAttributeReferences", detail, None)
                self.assertEqual(self.call(prefix, "GetNumberOfAttributeReferences", detail), 2)
                out = self.h.new("AttributeReference")
                cases = [  # (index, what out holds afterwards; each case starts from the last)
                    (1, ("Hardness", 12)), (2, ("Hardness", 12)), (-1, ("Hardness", 12)), (0, ("Density", 11))]
                for index, expected in cases:
                    self.call(prefix, "GetAttributeReference", detail, out, index)
                    self.assertEqual(self.read_attribute(out), expected, index)
                # Nothing added reaches the standard list or the filters.
                self.assertEqual(self.call(prefix, "GetNumberOfStandardAttributeReferences", detail), 0)
                self.assertEqual(self.call(prefix, "GetNumberOfTableFilters", detail), 0)
                self.assertEqual(self.call(prefix, "GetTableFilter", detail, 0), 0)
                self.call(prefix, "ClearAttributeReferences", detail)
                self.assertEqual(self.call(prefix, "GetNumberOfAttributeReferences", detail), 0)
                self.call(prefix, "GetAttributeReference", detail, out, 0)
                self.assertEqual(self.read_attribute(out), ("Density", 11))


if __name__ == "__main__":
    unittest.main(verbosity=2)
