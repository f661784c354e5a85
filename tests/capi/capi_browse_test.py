#!/usr/bin/python3
"""The attribute-detail, record-tree, record-link, meta-attribute and layout
wrappers of the flat C
interface driven from Python through ctypes: what a script sets and reads
back, and what the objects copy. Members only answers fill are tested from C++
(CAPIBrowseDescriptionsTest.cpp).

Environment: HVX_CAPI_LIBRARY, HVX_CAPI_HEADER, HVX_SOURCE_DIR, as for
capi_ctypes_test.py."""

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


class BrowseWrapperTest(unittest.TestCase):
    def setUp(self):
        self.h = Handles(capi)

    def tearDown(self):
        self.h.close()

    def marked(self, prefix, setter, value):
        """A new handle of `prefix` with one member set, to tell copies apart."""
        handle = self.h.new(prefix)
        getattr(capi, "%s_%s" % (prefix, setter))(handle, value)
        return handle


class ScalarAndTextTest(BrowseWrapperTest):
    def test_scalars_start_at_their_defaults_and_read_back(self):
        cases = [  # (class, member, default, values set in turn)
            ("GetChildNodes", "PopulateGUIDs", False, [True, False]),
            ("GetChildNodes", "Recurse", False, [True, False]),
            ("GetChildNodes", "RecurseMaxDepth", 0, [3, 0, -1, INT_MIN, INT_MAX]),
            ("TreeRecord", "ParentRecordHistoryIdentity", 0, [17, -2, INT_MAX]),
            ("GetRecordLinkGroups", "StandardNamesOnly", False, [True, False]),
            ("GetLinkedRecordsRequest", "PopulateGUIDs", False, [True, False]),
            ("CategoryAttributeDetail", "IsReadOnly", False, [True, False]),
            ("CategoryAttributeDetail", "IsRequired", False, [True, False]),
            ("AttributeCategory", "Order", 0, [-5, 2, INT_MIN, INT_MAX, 0]),
        ]
        for prefix, member, default, values in cases:
            o = self.h.new(prefix)
            get, set_ = getattr(capi, "%s_Get%s" % (prefix, member)), getattr(capi, "%s_Set%s" % (prefix, member))
            self.assertEqual(get(o), default, prefix + member)
            for value in values:
                with self.subTest(prefix=prefix, member=member, value=value):
                    set_(o, value)
                    self.assertEqual(get(o), value)

    def test_category_flags_are_separate(self):
        cases = [  # (setter, value, (read-only, required) afterwards)
            ("SetIsRequired", True, (False, True)),
            ("SetIsReadOnly", True, (True, True)),
            ("SetIsRequired", False, (True, False)),
        ]
        c = self.h.new("CategoryAttributeDetail")
        for setter, value, expected in cases:
            with self.subTest(setter=setter, value=value):
                getattr(capi, "CategoryAttributeDetail_" + setter)(c, value)
                self.assertEqual((capi.CategoryAttributeDetail_GetIsReadOnly(c),
                                  capi.CategoryAttributeDetail_GetIsRequired(c)), expected)

    def test_texts_round_trip(self):
        cases = [  # (class, member, text)
            ("AttributeDetail", "Name", "Density \u00e9 <&>"),
            ("AttributeDetail", "Type", "POIN"),
            ("CategoryAttributeDetail", "Name", "Hardness"),
            ("CategoryAttributeDetail", "Type", "DISC"),
            ("GetRecordLinkGroups", "DBKey", "Sample_Alloys"),
            ("GetRecordLinkGroups", "DBKey", ""),
            ("LayoutDetail", "Name", "Design data"),
            ("AttributeCategory", "Name", "Mechanical \u00b5"),
        ]
        for prefix, member, text in cases:
            with self.subTest(prefix=prefix, member=member, text=text):
                o = self.h.new(prefix)
                getattr(capi, "%s_Set%s" % (prefix, member))(o, text.encode())
                self.assertEqual(capi.get("%s_Get%s" % (prefix, member), o), text)
                getattr(capi, "%s_Set%s" % (prefix, member))(o, None)  # a null text keeps the value
                self.assertEqual(capi.get("%s_Get%s" % (prefix, member), o), text)

    def test_new_objects_hold_their_defaults(self):
        cases = [  # (export, expected result on a new object)
            ("TreeRecord_GetColor", "Black"),
            ("TreeRecord_GetType", ""),
            ("TabularColumnDetail_GetType", 4),
            ("HelpInfo_GetHelpURI", ""),
            ("HelpInfo_GetDatabaseHelp", False),
            ("AttributeDetail_GetIsMeta", False),
            ("AttributeDetail_GetNumberOfColumns", 0),
            ("RecordLinkGroupDetail_GetLinkGroupType", ""),
            ("GetMetaAttributesResponse_GetNumberOfAttributes", 0),
            ("AttributeMetaAttributes_GetNumberOfMetaAttributes", 0),
            ("AttributeCategory_GetName", ""),
            ("LayoutDetail_GetNumberOfAttributeCategories", 0),
        ]
        for name, expected in cases:
            with self.subTest(export=name):
                prefix = name.split("_")[0]
                self.assertEqual(capi.get(name, self.h.new(prefix)), expected)
        # A null handle gives 0, not the new column's 4.
        self.assertEqual(capi.TabularColumnDetail_GetType(None), 0)


class ObjectMemberTest(BrowseWrapperTest):
    def test_object_setters_store_copies(self):
        cases = [  # (holder, member, member class, marking setter, its getter, first, second value)
            ("GetRootNode", "Table", "TableReference", "SetName", "GetName", b"Coatings", b"changed"),
            ("GetChildNodes", "Parent", "RecordReference", "SetIdentity", "GetIdentity", 17, 99),
            ("AttributeDetail", "Attribute", "AttributeReference", "SetName", "GetName", b"Density", b"changed"),
            ("CategoryAttributeDetail", "Attribute", "AttributeReference", "SetAttributeID", "GetAttributeID", 4, 5),
            ("GetRootNodeResponse", "RootNode", "TreeRecord", "SetParentRecordHistoryIdentity",
             "GetParentRecordHistoryIdentity", 7, 8),
            ("GetLayouts", "Table", "TableReference", "SetName", "GetName", b"Sample alloys", b"changed"),
            ("LayoutDetail", "Layout", "LayoutReference", "SetLayoutIdentity", "GetLayoutIdentity", 4, 5),
            ("LayoutDetail", "Table", "TableReference", "SetName", "GetName", b"Sample alloys", b"changed"),
        ]
        for holder_prefix, member, prefix, setter, getter, first, second in cases:
            with self.subTest(holder=holder_prefix, member=member):
                holder = self.h.new(holder_prefix)
                out = self.h.new(prefix)
                get_member = getattr(capi, "%s_Get%s" % (holder_prefix, member))
                # Nothing stored yet: the caller's object stays as it was.
                getattr(capi, "%s_%s" % (prefix, setter))(out, second)
                get_member(holder, out)
                self.assertEqual(self.read(prefix, getter, out), second)
                value = capi.create(prefix)
                getattr(capi, "%s_%s" % (prefix, setter))(value, first)
                getattr(capi, "%s_Set%s" % (holder_prefix, member))(holder, value)
                # Changing, then freeing, the caller's object leaves the stored copy alone.
                getattr(capi, "%s_%s" % (prefix, setter))(value, second)
                capi.destroy(prefix, value)
                get_member(holder, out)
                self.assertEqual(self.read(prefix, getter, out), first)
                getattr(capi, "%s_Set%s" % (holder_prefix, member))(holder, None)  # keeps the member
                getattr(capi, "%s_%s" % (prefix, setter))(out, second)
                get_member(holder, out)
                self.assertEqual(self.read(prefix, getter, out), first)

    @staticmethod
    def read(prefix, getter, handle):
        value = capi.get("%s_%s" % (prefix, getter), handle)
        return value.encode() if isinstance(value, str) else value

    def test_new_tree_node_copies_out_an_empty_record_reference(self):
        out = self.marked("RecordReference", "SetIdentity", 5)
        capi.RecordReference_SetDBKey(out, b"Sample_Alloys")
        capi.TreeRecord_GetRecordReference(self.h.new("TreeRecord"), out)
        self.assertEqual((capi.RecordReference_GetIdentity(out), capi.get("RecordReference_GetDBKey", out)), (0, ""))


class ListTest(BrowseWrapperTest):
    # (owner, adder, counter, item getter, clearer, item class, marking setter, its getter, values)
    LISTS = [
        ("GetAttributeDetailsRequest", "AddAttributeReference", "GetNumberOfAttributeReferences",
         "GetAttributeReferences", "ClearAttributeReferences", "AttributeReference", "SetName", "GetName"),
        ("GetAttributeDetailsResponse", "AddAttributeDetails", "GetNumberOfAttributeDetails",
         "GetAttributeDetails", "ClearAttributeDetails", "AttributeDetail", "SetName", "GetName"),
        ("GetChildNodesResponse", "AddTreeRecord", "GetNumberOfTreeRecords", "GetTreeRecord",
         "ClearTreeRecords", "TreeRecord", "SetParentRecordHistoryIdentity", "GetParentRecordHistoryIdentity"),
        ("GetTreeRecordsRequest", "AddRecord", "GetNumberOfRecords", "GetRecords", "ClearRecords",
         "RecordReference", "SetDBKey", "GetDBKey"),
        ("GetTreeRecordsResponse", "AddTreeRecord", "GetNumberOfTreeRecords", "GetTreeRecords",
         "ClearTreeRecords", "TreeRecord", "SetParentRecordHistoryIdentity", "GetParentRecordHistoryIdentity"),
        ("TreeRecord", "AddChildren", "GetNumberOfChildren", "GetChildren", "ClearChildren",
         "TreeRecord", "SetParentRecordHistoryIdentity", "GetParentRecordHistoryIdentity"),
        ("GetRecordLinkGroups", "AddRecordLinkGroup", "GetNumberOfRecordLinkGroups", "GetRecordLinkGroup",
         "ClearRecordLinkGroups", "RecordLinkGroupReference", "SetName", "GetName"),
        ("GetLinkedRecordsRequest", "AddRecordLinkGroup", "GetNumberOfRecordLinkGroups", "GetRecordLinkGroup",
         "ClearRecordLinkGroups", "RecordLinkGroupReference", "SetRecordLinkGroupIdentity",
         "GetRecordLinkGroupIdentity"),
        ("GetLinkedRecordsRequest", "AddRecordReference", "GetNumberOfRecordReferences", "GetRecordReference",
         "ClearRecordReferences", "RecordReference", "SetIdentity", "GetIdentity"),
        ("GetMetaAttributesRequest", "AddAttributeReference", "GetNumberOfAttributeReferences",
         "GetAttributeReference", "ClearAttributeReferences", "AttributeReference", "SetName", "GetName"),
        ("GetLayouts", "AddLayout", "GetNumberOfLayouts", "GetLayout", "ClearLayouts", "LayoutReference",
         "SetName", "GetName"),
        ("GetLayoutsResponse", "AddLayoutDetail", "GetNumberOfLayoutDetails", "GetLayoutDetail",
         "ClearLayoutDetails", "LayoutDetail", "SetName", "GetName"),
        ("LayoutDetail", "AddAttributeCategory", "GetNumberOfAttributeCategories", "GetAttributeCategory",
         "ClearAttributeCategories", "AttributeCategory", "SetOrder", "GetOrder"),
        ("AttributeCategory", "AddCategoryAttributeDetail", "GetNumberOfCategoryAttributeDetails",
         "GetCategoryAttributeDetail", "ClearCategoryAttributeDetails", "CategoryAttributeDetail", "SetName",
         "GetName"),
    ]

    def value(self, setter, n):
        return ("item %d" % n).encode() if setter in ("SetName", "SetDBKey") else n + 1

    def read(self, item_prefix, getter, handle):
        value = capi.get("%s_%s" % (item_prefix, getter), handle)
        return value.encode() if isinstance(value, str) else value

    def test_lists_append_copies_read_by_index_and_clear(self):
        for owner_prefix, adder, counter, item_getter, clearer, item_prefix, setter, getter in self.LISTS:
            with self.subTest(owner=owner_prefix, list=adder):
                call = lambda suffix, *args: getattr(capi, "%s_%s" % (owner_prefix, suffix))(*args)  # noqa: E731
                owner = self.h.new(owner_prefix)
                item = self.h.new(item_prefix)
                for n in range(3):
                    getattr(capi, "%s_%s" % (item_prefix, setter))(item, self.value(setter, n))
                    call(adder, owner, item)
                call(adder, owner, None)  # a null item adds nothing
                # The caller's item is its own: changing it changes no stored copy.
                getattr(capi, "%s_%s" % (item_prefix, setter))(item, self.value(setter, 9))
                self.assertEqual(call(counter, owner), 3)
                out = self.h.new(item_prefix)
                for index, n in [(2, 2), (0, 0), (1, 1), (-1, 1), (3, 1), (INT_MIN, 1)]:
                    call(item_getter, owner, out, index)
                    self.assertEqual(self.read(item_prefix, getter, out), self.value(setter, n), index)
                call(clearer, owner)
                self.assertEqual(call(counter, owner), 0)
                call(item_getter, owner, out, 0)
                self.assertEqual(self.read(item_prefix, getter, out), self.value(setter, 1))

    def test_clearing_the_record_references_keeps_the_rest_of_the_request(self):
        r = self.h.new("GetLinkedRecordsRequest")
        group = self.marked("RecordLinkGroupReference", "SetName", b"Suppliers")
        capi.GetLinkedRecordsRequest_AddRecordLinkGroup(r, group)
        capi.GetLinkedRecordsRequest_AddRecordReference(r, self.h.new("RecordReference"))
        capi.GetLinkedRecordsRequest_SetPopulateGUIDs(r, True)
        capi.GetLinkedRecordsRequest_SetRecordFilter(r, self.h.new("RecordFilter"))
        capi.GetLinkedRecordsRequest_ClearRecordReferences(r)
        self.assertEqual(capi.GetLinkedRecordsRequest_GetNumberOfRecordReferences(r), 0)
        self.assertEqual(capi.GetLinkedRecordsRequest_GetNumberOfRecordLinkGroups(r), 1)
        self.assertTrue(capi.GetLinkedRecordsRequest_GetPopulateGUIDs(r))
        out = self.h.new("RecordLinkGroupReference")
        capi.GetLinkedRecordsRequest_GetRecordLinkGroup(r, out, 0)
        self.assertEqual(capi.get("RecordLinkGroupReference_GetName", out), "Suppliers")

    def test_clearing_the_categories_keeps_the_rest_of_the_layout(self):
        layout = self.marked("LayoutDetail", "SetName", b"Design data")
        capi.LayoutDetail_SetLayout(layout, self.marked("LayoutReference", "SetLayoutIdentity", 4))
        capi.LayoutDetail_SetTable(layout, self.marked("TableReference", "SetName", b"Sample alloys"))
        capi.LayoutDetail_AddAttributeCategory(layout, self.h.new("AttributeCategory"))
        capi.LayoutDetail_ClearAttributeCategories(layout)
        self.assertEqual(capi.LayoutDetail_GetNumberOfAttributeCategories(layout), 0)
        self.assertEqual(capi.get("LayoutDetail_GetName", layout), "Design data")
        reference, table = self.h.new("LayoutReference"), self.h.new("TableReference")
        capi.LayoutDetail_GetLayout(layout, reference)
        capi.LayoutDetail_GetTable(layout, table)
        self.assertEqual(capi.LayoutReference_GetLayoutIdentity(reference), 4)
        self.assertEqual(capi.get("TableReference_GetName", table), "Sample alloys")

    def test_a_category_copied_out_of_a_layout_keeps_its_own_lists(self):
        category = self.marked("AttributeCategory", "SetName", b"Mechanical")
        capi.AttributeCategory_AddCategoryAttributeDetail(category, self.marked("CategoryAttributeDetail",
                                                                                "SetName", b"Hardness"))
        capi.AttributeCategory_AddRecordLinkGroupDetail(category, self.h.new("RecordLinkGroupDetail"))
        layout = self.h.new("LayoutDetail")
        capi.LayoutDetail_AddAttributeCategory(layout, category)
        capi.AttributeCategory_ClearCategoryAttributeDetails(category)  # the caller's, not the stored copy
        out = self.h.new("AttributeCategory")
        capi.LayoutDetail_GetAttributeCategory(layout, out, 0)
        capi.AttributeCategory_ClearCategoryAttributeDetails(out)
        capi.AttributeCategory_ClearRecordLinkGroupDetails(out)
        capi.LayoutDetail_GetAttributeCategory(layout, out, 0)
        self.assertEqual((capi.AttributeCategory_GetNumberOfCategoryAttributeDetails(out),
                          capi.AttributeCategory_GetNumberOfRecordLinkGroupDetails(out)), (1, 1))
        detail = self.h.new("CategoryAttributeDetail")
        capi.AttributeCategory_GetCategoryAttributeDetail(out, detail, 0)
        self.assertEqual(capi.get("CategoryAttributeDetail_GetName", detail), "Hardness")

    def test_an_appended_child_keeps_its_own_children(self):
        parent = self.h.new("TreeRecord")
        child = self.marked("TreeRecord", "SetParentRecordHistoryIdentity", 1)
        capi.TreeRecord_AddChildren(child, self.marked("TreeRecord", "SetParentRecordHistoryIdentity", 2))
        capi.TreeRecord_AddChildren(parent, child)
        capi.TreeRecord_ClearChildren(child)
        capi.TreeRecord_AddChildren(parent, parent)  # a copy of itself as it was: no cycle
        self.assertEqual(capi.TreeRecord_GetNumberOfChildren(parent), 2)
        out = self.h.new("TreeRecord")
        capi.TreeRecord_GetChildren(parent, out, 0)
        self.assertEqual(capi.TreeRecord_GetParentRecordHistoryIdentity(out), 1)
        self.assertEqual(capi.TreeRecord_GetNumberOfChildren(out), 1)
        capi.TreeRecord_GetChildren(parent, out, 1)
        self.assertEqual(capi.TreeRecord_GetNumberOfChildren(out), 1)
        grandchild = self.h.new("TreeRecord")
        capi.TreeRecord_GetChildren(out, grandchild, 0)
        self.assertEqual(capi.TreeRecord_GetParentRecordHistoryIdentity(grandchild), 1)


class LinkageTest(BrowseWrapperTest):
    def test_the_help_getter_of_an_attribute_detail_has_cxx_linkage(self):
        declaration = capi.declarations["AttributeDetail_GetHelpInfo"]
        self.assertTrue(declaration.cxx_linkage)
        self.assertEqual(declaration.symbol({"AttributeDetail", "HelpInfo"}),
                         "_Z27AttributeDetail_GetHelpInfoP15AttributeDetailP8HelpInfo")
        self.assertFalse(capi.declarations["CategoryAttributeDetail_GetHelpInfo"].cxx_linkage)
        with self.assertRaises(AttributeError):
            ctypes.CDLL(LIBRARY).AttributeDetail_GetHelpInfo  # noqa: B018
        # Reached by the mangled name, it follows its family's rules.
        help_info = self.h.new("HelpInfo")
        capi.AttributeDetail_GetHelpInfo(self.h.new("AttributeDetail"), help_info)
        capi.AttributeDetail_GetHelpInfo(None, help_info)
        capi.AttributeDetail_GetHelpInfo(self.h.new("AttributeDetail"), None)
        self.assertEqual(capi.get("HelpInfo_GetHelpURI", help_info), "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
