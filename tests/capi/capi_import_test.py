#!/usr/bin/python3
"""The DataImport wrappers of the flat C interface driven from Python through
ctypes: the modes passed as texts, the lists and members of the import,
folder-path, upload-address and record-link messages, copies and borrowed
import values. What the requests write and what answers hold is tested from
C++ (CAPIDataImportTest.cpp).

Environment: HVX_CAPI_LIBRARY, HVX_CAPI_HEADER, HVX_SOURCE_DIR, as for
capi_ctypes_test.py."""

import ctypes
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from capi_binding import Handles, from_environment  # noqa: E402

capi = None

FAULT = "FaultAndRollbackOnAnyError"
LOG = "LogAndContinueWherePossible"
BOTH_WAYS = "CheckForwardAndReverseLinks"
FORWARD = "CheckOnlyForwardLinks"


def setUpModule():
    global capi
    capi = from_environment()


def call(prefix, operation, *args):
    return getattr(capi, "%s_%s" % (prefix, operation))(*args)


def get(prefix, operation, *args):
    return capi.get("%s_%s" % (prefix, operation), *args)


class ImportTest(unittest.TestCase):
    def setUp(self):
        self.h = Handles(capi)

    def tearDown(self):
        self.h.close()


# ------------------------------------------------------------ modes as texts

class ModeTextTest(ImportTest):
    # (text, mode read back); each case starts from the other mode, so that a
    # text the setter ignored shows.
    ERROR_MODES = [
        (LOG, LOG),
        (FAULT, FAULT),
        # Only the exact text selects the permissive mode.
        ("logandcontinuewherepossible", FAULT),
        ("LogAndContinueWherePossible ", FAULT),
        ("LogAndContinue", FAULT),
        ("", FAULT),
        ("Faultandrollbackonanyerror", FAULT),
    ]
    CHECK_MODES = [
        (BOTH_WAYS, BOTH_WAYS),
        (FORWARD, FORWARD),
        ("checkforwardandreverselinks", FORWARD),
        ("", FORWARD),
        ("CheckForwardAndReverse", FORWARD),
    ]

    def run_texts(self, prefix, member, new_value, cases):
        setter, getter = "Set" + member, "Get" + member
        self.assertEqual(get(prefix, getter, self.h.new(prefix)), new_value, "a new object's mode")
        modes = {read for _, read in cases}
        for text, read in cases:
            with self.subTest(cls=prefix, member=member, text=text):
                o = self.h.new(prefix)
                other = (modes - {read}).pop()
                call(prefix, setter, o, other.encode())
                call(prefix, setter, o, text.encode())
                self.assertEqual(get(prefix, getter, o), read)
                call(prefix, setter, o, None)
                self.assertEqual(get(prefix, getter, o), read, "a null text keeps the mode")

    def test_import_error_modes(self):
        for prefix in ("EnsureRecordFolderPathsRequest", "ModifyRecordLinksRequest"):
            self.run_texts(prefix, "ImportErrorMode", FAULT, self.ERROR_MODES)

    def test_record_link_check_modes(self):
        self.run_texts("ModifyRecordLinksRequest", "RecordLinkCheckMode", FORWARD, self.CHECK_MODES)

    def test_the_two_modes_of_a_link_request_are_separate(self):
        r = self.h.new("ModifyRecordLinksRequest")
        capi.ModifyRecordLinksRequest_SetImportErrorMode(r, LOG.encode())
        capi.ModifyRecordLinksRequest_SetRecordLinkCheckMode(r, BOTH_WAYS.encode())
        capi.ModifyRecordLinksRequest_SetRecordLinkCheckMode(r, FORWARD.encode())
        self.assertEqual(get("ModifyRecordLinksRequest", "GetImportErrorMode", r), LOG)
        capi.ModifyRecordLinksRequest_SetRecordLinkCheckMode(r, BOTH_WAYS.encode())
        capi.ModifyRecordLinksRequest_SetImportErrorMode(r, FAULT.encode())
        self.assertEqual(get("ModifyRecordLinksRequest", "GetRecordLinkCheckMode", r), BOTH_WAYS)


# ------------------------------------------------------------ lists

# How a test tells items apart: (mark the handle with number n, read n back).
def _numbered(setter, getter):
    return (lambda h, n: getattr(capi, setter)(h, n), lambda h: getattr(capi, getter)(h))


def _texted(setter, getter):
    return (lambda h, n: getattr(capi, setter)(h, b"#%d" % n),
            lambda h: int(capi.get(getter, h)[1:]))


def _counted(adder, counter, item="RecordReference"):
    """Marked by the number of items added to one of its lists (marks add up)."""
    def mark(handle, n):
        for _ in range(n):
            added = capi.create(item)
            getattr(capi, adder)(handle, added)
            capi.destroy(item, added)
    return (mark, lambda h: getattr(capi, counter)(h))


MARKS = {
    "RecordReference": _numbered("RecordReference_SetIdentity", "RecordReference_GetIdentity"),
    "AttributeReference": _numbered("AttributeReference_SetAttributeID", "AttributeReference_GetAttributeID"),
    "SubsetReference": _numbered("SubsetReference_SetSubsetIdentity", "SubsetReference_GetSubsetIdentity"),
    "AttributeAddress": _numbered("AttributeAddress_SetAttributeID", "AttributeAddress_GetAttributeID"),
    "RecordFolderPath": _texted("RecordFolderPath_SetColor", "RecordFolderPath_GetColor"),
    "NotatedTargetRecord": _texted("NotatedTargetRecord_SetNotes", "NotatedTargetRecord_GetNotes"),
    "UnlinkAllRecords": _counted("UnlinkAllRecords_AddSourceRecord", "UnlinkAllRecords_GetNumberOfSourceRecords"),
    "LinkAllCombinations": _counted("LinkAllCombinations_AddSourceRecord",
                                    "LinkAllCombinations_GetNumberOfSourceRecords"),
    "RecordLinkGroupReference": _numbered("RecordLinkGroupReference_SetRecordLinkGroupIdentity",
                                          "RecordLinkGroupReference_GetRecordLinkGroupIdentity"),
    "RecordLinkModifications": _counted("RecordLinkModifications_AddLinkRecords",
                                        "RecordLinkModifications_GetNumberOfLinkRecords", "LinkRecords"),
}

# (owner prefix, list name in the counter, item getter, adder, clearer, item prefix);
# the counter is <owner>_GetNumberOf<list>. Items without a mark (no member a
# script can set) are only counted.
LISTS = [
    ("ImportRecord", "SubsetReferences", "GetSubsetReferences", "AddSubsetReference", "ClearSubsetReferences",
     "SubsetReference"),
    ("EnsureRecordFolderPathsRequest", "FolderPaths", "GetFolderPath", "AddFolderPath", "ClearFolderPaths",
     "RecordFolderPath"),
    ("GetUploadAddressesRequest", "RecordReferences", "GetRecordReference", "AddRecordReference",
     "ClearRecordReferences", "RecordReference"),
    ("GetUploadAddressesRequest", "AttributeReferences", "GetAttributeReference", "AddAttributeReference",
     "ClearAttributeReferences", "AttributeReference"),
    ("RecordWithAttributeAddresses", "AttributeAddresses", "GetAttributeAddress", "AddAttributeAddress",
     "ClearAttributeAddresses", "AttributeAddress"),
    ("RecordLinkModifications", "UnlinkAllRecords", "GetUnlinkAllRecords", "AddUnlinkAllRecords",
     "ClearUnlinkAllRecords", "UnlinkAllRecords"),
    ("RecordLinkModifications", "UnlinkRecords", "GetUnlinkRecords", "AddUnlinkRecords", "ClearUnlinkRecords",
     "UnlinkRecords"),
    ("RecordLinkModifications", "LinkRecords", "GetLinkRecords", "AddLinkRecords", "ClearLinkRecords",
     "LinkRecords"),
    ("RecordLinkModifications", "LinkAllCombinations", "GetLinkAllCombinations", "AddLinkAllCombinations",
     "ClearLinkAllCombinations", "LinkAllCombinations"),
    ("UnlinkAllRecords", "SourceRecords", "GetSourceRecords", "AddSourceRecord", "ClearSourceRecords",
     "RecordReference"),
    ("LinkAllCombinations", "SourceRecords", "GetSourceRecords", "AddSourceRecord", "ClearSourceRecords",
     "RecordReference"),
    ("TargetedSourceRecord", "TargetRecords", "GetTargetRecords", "AddTargetRecord", "ClearTargetRecords",
     "RecordReference"),
    ("NotatedTargetedSourceRecord", "TargetRecords", "GetTargetRecords", "AddTargetRecord", "ClearTargetRecords",
     "NotatedTargetRecord"),
    # A PathLeaf is a NamedRecord with nothing of its own.
    ("NamedTargetedSourceRecord", "TargetRecords", "GetTargetRecords", "AddTargetRecords", "ClearTargetRecords",
     "PathLeaf"),
]


class ListTest(ImportTest):
    def test_add_count_get_clear(self):
        for owner_prefix, name, getter, adder, clearer, item in LISTS:
            with self.subTest(owner=owner_prefix, list=name):
                mark, read = MARKS.get(item, (None, None))
                owner = self.h.new(owner_prefix)
                count = lambda: call(owner_prefix, "GetNumberOf" + name, owner)  # noqa: E731
                self.assertEqual(count(), 0)
                for n in (1, 2):
                    added = capi.create(item)
                    if mark:
                        mark(added, n)
                    call(owner_prefix, adder, owner, added)
                    if mark:
                        mark(added, 5)  # too late: the owner holds a copy
                    capi.destroy(item, added)
                call(owner_prefix, adder, owner, None)
                self.assertEqual(count(), 2)
                if mark:
                    for index, n in ((0, 1), (1, 2)):
                        out = self.h.new(item)
                        call(owner_prefix, getter, owner, out, index)
                        self.assertEqual(read(out), n, "item %d" % index)
                        mark(out, 5)  # the copy handed out is the caller's own
                        again = self.h.new(item)
                        call(owner_prefix, getter, owner, again, index)
                        self.assertEqual(read(again), n, "item %d read again" % index)
                call(owner_prefix, clearer, owner)
                self.assertEqual(count(), 0)

    def test_the_lists_of_one_owner_are_separate(self):
        owners = {}
        for entry in LISTS:
            owners.setdefault(entry[0], []).append(entry)
        for owner_prefix, lists in owners.items():
            if len(lists) < 2:
                continue
            with self.subTest(owner=owner_prefix):
                owner = self.h.new(owner_prefix)
                for size, (_, name, _, adder, _, item) in enumerate(lists):
                    for _ in range(size):
                        call(owner_prefix, adder, owner, self.h.new(item))
                counts = lambda: [call(owner_prefix, "GetNumberOf" + l[1], owner) for l in lists]  # noqa: E731,E741
                self.assertEqual(counts(), list(range(len(lists))))
                for cleared, (_, _, _, _, clearer, _) in enumerate(lists):
                    call(owner_prefix, clearer, owner)
                    self.assertEqual(counts(), [0 if i <= cleared else i for i in range(len(lists))])

    def test_link_modification_counters_count_their_own_kind(self):
        m = self.h.new("RecordLinkModifications")
        capi.RecordLinkModifications_AddUnlinkRecords(m, self.h.new("UnlinkRecords"))
        for _ in range(2):
            capi.RecordLinkModifications_AddLinkRecords(m, self.h.new("LinkRecords"))
        self.assertEqual([call("RecordLinkModifications", "GetNumberOf" + kind, m) for kind in
                          ("UnlinkAllRecords", "UnlinkRecords", "LinkRecords", "LinkAllCombinations")],
                         [0, 1, 2, 0])

    def test_changes_read_back_answer_their_element_names(self):
        m = self.h.new("RecordLinkModifications")
        for kind, element in (("UnlinkAllRecords", "unlinkAllRecords"), ("UnlinkRecords", "unlinkRecords"),
                              ("LinkRecords", "linkRecords"), ("LinkAllCombinations", "linkAllCombinations")):
            with self.subTest(kind=kind):
                call("RecordLinkModifications", "Add" + kind, m, self.h.new(kind))
                out = self.h.new(kind)
                call("RecordLinkModifications", "Get" + kind, m, out, 0)
                self.assertEqual(get(kind, "GetNodeName", out), element)


# ------------------------------------------------------------ object members

# (owner, member, value prefix, whether a new owner holds one): the getter is
# <owner>_Get<member>, the setter <owner>_Set<member>.
OBJECTS = [
    ("RecordFolderPath", "RecordReference", "RecordReference", True),
    ("RecordWithAttributeAddresses", "RecordReference", "RecordReference", False),
    ("TargetedSourceRecord", "SourceRecord", "RecordReference", False),
    ("NotatedTargetedSourceRecord", "SourceRecord", "RecordReference", False),
    ("NotatedTargetRecord", "Record", "RecordReference", False),
    ("ModifyRecordLinksRequest", "RecordLinkGroupReference", "RecordLinkGroupReference", False),
    ("ModifyRecordLinksRequest", "RecordLinkModifications", "RecordLinkModifications", False),
]


class ObjectMemberTest(ImportTest):
    def test_getters_and_setters_copy(self):
        for owner_prefix, member, value_prefix, new_holds_one in OBJECTS:
            with self.subTest(owner=owner_prefix, member=member):
                mark, read = MARKS[value_prefix]
                owner = self.h.new(owner_prefix)
                out = self.h.new(value_prefix)
                mark(out, 3)
                call(owner_prefix, "Get" + member, owner, out)
                self.assertEqual(read(out), 0 if new_holds_one else 3, "what a new owner hands out")

                value = capi.create(value_prefix)
                mark(value, 1)
                call(owner_prefix, "Set" + member, owner, value)
                mark(value, 4)  # the owner stored a copy before this
                capi.destroy(value_prefix, value)
                call(owner_prefix, "Set" + member, owner, None)

                out = self.h.new(value_prefix)
                call(owner_prefix, "Get" + member, owner, out)
                self.assertEqual(read(out), 1)
                mark(out, 2)  # the copy handed out is the caller's own
                again = self.h.new(value_prefix)
                call(owner_prefix, "Get" + member, owner, again)
                self.assertEqual(read(again), 1)


# ------------------------------------------------------------ classes

class FolderPathTest(ImportTest):
    def test_new_path(self):
        p = self.h.new("RecordFolderPath")
        self.assertEqual(get("RecordFolderPath", "GetColor", p), "red")
        self.assertEqual(capi.RecordFolderPath_GetNumberOfTreeNames(p), 0)
        self.assertIsNone(get("RecordFolderPath", "GetTreeName", p, 0))

    def test_tree_names_in_order(self):
        names = ["Metals", "Steels", "Stainless \u00e9"]
        p = self.h.new("RecordFolderPath")
        for name in names:
            capi.RecordFolderPath_AddTreeName(p, name.encode())
        capi.RecordFolderPath_AddTreeName(p, None)
        self.assertEqual(capi.RecordFolderPath_GetNumberOfTreeNames(p), 3)
        self.assertEqual([get("RecordFolderPath", "GetTreeName", p, i) for i in range(-1, 4)],
                         [None] + names + [None])
        capi.RecordFolderPath_ClearTreeNames(p)
        self.assertEqual(capi.RecordFolderPath_GetNumberOfTreeNames(p), 0)

    def test_colour(self):
        p = self.h.new("RecordFolderPath")
        capi.RecordFolderPath_SetColor(p, b"blue")
        capi.RecordFolderPath_SetColor(p, None)
        self.assertEqual(get("RecordFolderPath", "GetColor", p), "blue")


class TextMemberTest(ImportTest):
    def test_round_trips(self):
        cases = [  # (class, member, text)
            ("ImportRecord", "RecordName", "Bar 12 \u00e9 <&>"),
            ("AttributeAddress", "AttributeName", "Micrograph"),
            ("NotatedTargetRecord", "Notes", "forward"),
            ("NotatedTargetRecord", "ReverseNotes", "reverse"),
        ]
        for cls, member, text in cases:
            with self.subTest(cls=cls, member=member):
                o = self.h.new(cls)
                call(cls, "Set" + member, o, text.encode())
                call(cls, "Set" + member, o, None)
                self.assertEqual(get(cls, "Get" + member, o), text)

    def test_notes_are_separate(self):
        t = self.h.new("NotatedTargetRecord")
        capi.NotatedTargetRecord_SetNotes(t, b"forward")
        self.assertEqual(get("NotatedTargetRecord", "GetReverseNotes", t), "")
        capi.NotatedTargetRecord_SetReverseNotes(t, b"reverse")
        self.assertEqual(get("NotatedTargetRecord", "GetNotes", t), "forward")

    def test_attribute_address_identity(self):
        a = self.h.new("AttributeAddress")
        for value in (7, -1, 2 ** 31 - 1):
            capi.AttributeAddress_SetAttributeID(a, value)
            self.assertEqual(capi.AttributeAddress_GetAttributeID(a), value)
        self.assertEqual(get("AttributeAddress", "GetURL", a), "")


class BorrowedImportValueTest(ImportTest):
    def ref(self, record, index, before=None):
        out = ctypes.c_void_p(before)
        capi.ImportRecord_GetImportAttributeValueRefs(record, ctypes.byref(out), index)
        return out.value

    def test_refs_reach_the_records_own_values(self):
        record = self.h.new("ImportRecord")
        added = []
        for _ in range(2):
            value = capi.create("ImportAttributeValue")
            capi.ImportRecord_AddImportAttributeValue(record, value)
            added.append(value)
        capi.ImportRecord_AddImportAttributeValue(record, None)
        self.assertEqual(capi.ImportRecord_GetNumberOfImportAttributeValueRefs(record), 2)
        refs = [self.ref(record, i) for i in range(2)]
        self.assertTrue(all(refs))
        self.assertEqual(len(set(refs + added)), 4, "each ref is the record's own copy")
        self.assertEqual(refs, [self.ref(record, i) for i in range(2)], "the same element each time")
        self.assertEqual(self.ref(record, 2, before=0x5EED), 0x5EED)
        for value in added:
            capi.destroy("ImportAttributeValue", value)
        # The record's values outlive the caller's handles; the setters work through a ref.
        text = self.h.new("ShortTextDataType")
        capi.ShortTextDataType_SetValue(text, b"Grade 4 bar")
        capi.ImportAttributeValue_SetShortTextDataValue(refs[1], text)
        capi.ImportAttributeValue_SetAttributeReference(refs[0], self.h.new("AttributeReference"))
        capi.ImportRecord_ClearImportAttributeValues(record)
        self.assertEqual(capi.ImportRecord_GetNumberOfImportAttributeValueRefs(record), 0)
        self.assertIsNone(self.ref(record, 0))


if __name__ == "__main__":
    unittest.main()
