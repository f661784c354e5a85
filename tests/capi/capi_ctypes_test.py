#!/usr/bin/python3
"""The flat C interface driven from Python through ctypes, as a script binding
uses it, against the loopback fixture server.

Environment: HVX_CAPI_LIBRARY (path of libhvxtkKXServiceLayerCAPI.so),
HVX_CAPI_HEADER (its generated public header), HVX_SOURCE_DIR (repository root)."""

import ctypes
import datetime
import functools
import json
import os
import re
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request

SOURCE_DIR = os.environ.get("HVX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
LIBRARY = os.environ.get("HVX_CAPI_LIBRARY", "")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "fixture"))

from capi_binding import FAMILIES, Handles, INT_MAX, INT_MIN, ZERO, from_environment  # noqa: E402
from capi_binding import reachable  # noqa: E402
from fixture_process import FixtureProcess  # noqa: E402
from fixture_xml import response  # noqa: E402

NO_STATUS_TEXT = "Unknown error (eg, no response from HOLVEX KX Service Layer at all)"
LOG_LINE = re.compile(r"^\[(ERROR|WARNING|DEBUG)\]: (\d{4})\.(\d{2})\.(\d{2})\.(\d{2})\.(\d{2})\.(\d{2}): (.*)$")

capi = None
LIBC = ctypes.CDLL(None)
LIBC.time.restype = ctypes.c_longlong
LIBC.time.argtypes = [ctypes.c_void_p]


def setUpModule():
    global capi
    capi = from_environment()


def plain_env():
    """The environment for helper programs: without the sanitizer preload of the ASan run."""
    return {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}


def unused_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class FixtureServer(FixtureProcess):
    """tests/fixture/fixture_server.py on a free loopback port, with its control paths."""

    def control(self, action, payload=None):
        data = None if payload is None else json.dumps(payload).encode()
        request = urllib.request.Request(self.address + "/_fixture/" + action, data=data,
                                         method="POST" if data is not None or action != "requests" else "GET")
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.read()

    def script(self, answers):
        self.control("script", answers)

    def requests(self):
        return json.loads(self.control("requests"))

    def reset(self):
        self.control("reset", [])


def header(request, name):
    return [v for n, v in request["headers"] if n.lower() == name.lower()]


# ------------------------------------------------------------------ exports

HERE = os.path.dirname(os.path.abspath(__file__))

# The exports that have C++ linkage, as their mangled names demangle.
CXX_LINKAGE = {
    "AttributeDetail_GetHelpInfo(AttributeDetail*, HelpInfo*)",
    "ParameterDetail_GetHelpInfo(ParameterDetail*, HelpInfo*)",
    "GetRecordAttributesRequest_SetIncludeFullAttributeDetail(GetRecordAttributesRequest*, bool)",
}


def named_exports():
    """Every export name the interface is to have (capi-exports.txt, one a line)."""
    with open(os.path.join(HERE, "capi-exports.txt")) as f:
        return {line.strip() for line in f if line.strip()}


@functools.lru_cache(maxsize=None)
def exported_symbols():
    out = subprocess.run(["nm", "-D", "--defined-only", LIBRARY], check=True,
                         capture_output=True, text=True, env=plain_env()).stdout
    return tuple(line.split()[-1] for line in out.splitlines() if line.strip())


def demangle(symbols):
    if not symbols:
        return []
    out = subprocess.run(["c++filt"], input="\n".join(symbols), check=True,
                         capture_output=True, text=True, env=plain_env()).stdout
    return out.splitlines()


class ExportListTest(unittest.TestCase):
    """The library exports only named exports, exactly those the header declares,
    and the header declares exactly what the rows list."""

    def exported_names(self):
        symbols = exported_symbols()
        mangled = [s for s in symbols if s.startswith("_Z")]
        demangled = demangle(mangled)
        self.assertEqual(sorted(set(demangled) - CXX_LINKAGE), [], "C++ linkage where C linkage is due")
        plain = {s for s in symbols if not s.startswith("_Z")}
        cxx_names = {d.split("(")[0] for d in CXX_LINKAGE}
        self.assertEqual(sorted(plain & cxx_names), [], "C linkage where C++ linkage is due")
        return plain | {d.split("(")[0] for d in demangled}

    def test_every_export_is_a_named_export(self):
        self.assertEqual(sorted(self.exported_names() - named_exports()), [], "exported but not named")

    def test_every_named_export_is_exported(self):
        self.assertEqual(sorted(named_exports() - self.exported_names()), [], "named but not exported")

    def test_exports_are_exactly_the_header_declarations(self):
        exported = self.exported_names()
        declared = set(capi.declarations)
        self.assertEqual(sorted(declared - exported), [], "declared but not exported")
        self.assertEqual(sorted(exported - declared), [], "exported but not declared")

    def test_header_declares_the_rows_in_their_order(self):
        names = [row.name for row in capi.rows]
        self.assertEqual(sorted({n for n in names if names.count(n) > 1}), [], "a row is repeated")
        self.assertEqual(list(capi.declarations), names)
        classes = [c for c, _ in capi.handle_rows]
        self.assertEqual(sorted({c for c in classes if classes.count(c) > 1}), [], "a handle row is repeated")

    def test_every_row_has_a_known_family_and_a_declared_handle_class(self):
        classes = {c for c, _ in capi.handle_rows}
        for row in capi.rows:
            with self.subTest(row=row.name):
                self.assertIn(row.family, FAMILIES)
                declaration = capi.declarations[row.name]
                types = [declaration.result] + [p.type for p in declaration.parameters]
                used = {c for t in types for c in re.findall(r"(\w+)\*", t)} - {"char", "void", "int"}
                self.assertEqual(sorted(used - classes), [], "classes without a handle row")

    def test_links_the_toolkit_libraries_it_builds_on(self):
        out = subprocess.run(["readelf", "-d", LIBRARY], check=True, capture_output=True, text=True,
                             env=plain_env()).stdout
        needed = set(re.findall(r"\(NEEDED\)\s+Shared library: \[lib(hvx\w*)\.so\]", out))
        self.assertEqual(needed, {"hvxtkKXServiceLayer", "hvxCore", "hvxXML", "hvxHttp", "hvxHttpClient"})


# ------------------------------------------------------------ answer-held objects

def borrowed(getter, owner, *index):
    """The object a reference getter hands out (never freed by the caller)."""
    out = ctypes.c_void_p()
    getter(owner, ctypes.byref(out), *index)
    assert out.value, getter.__name__ + " handed out nothing"
    return out.value


# One list item of each kind of value a list holds, in the order of the list.
LIST_ITEMS = [  # (value class, element of the list item)
    ("LogicalDataType", "<Logical>true</Logical>"),
    ("ShortTextDataType", "<ShortText>Grade 4 bar</ShortText>"),
    ("LongTextDataType", "<LongText>Annealed after rolling.</LongText>"),
    ("IntegerDataType", "<Integer>42</Integer>"),
    ("RangeDataType", "<Range><LowValue>1.5</LowValue><UnitSymbol>MPa</UnitSymbol></Range>"),
    ("PointDataType", "<Point><Point><Value>7.5</Value></Point><UnitSymbol>K</UnitSymbol></Point>"),
    ("HyperlinkDataType", "<Hyperlink><Value>http://127.0.0.1/sheet</Value></Hyperlink>"),
    ("DiscreteDataType", "<Discrete><Discrete order='2'>Class B</Discrete></Discrete>"),
    ("FileDataType", "<File><fileName>sheet.pdf</fileName></File>"),
    ("PictureDataType", "<Picture><contentType>image/png</contentType></Picture>"),
    ("DateTimeDataType", "<Date>2015-06-07T08:09:10Z</Date>"),
]


class AnswerHeld:
    """Objects of the classes that no create function makes, borrowed from
    answers of the fixture server. The responses belong to `handles`; the
    sessions go at close()."""

    def __init__(self, server, handles):
        self.server = server
        self.handles = handles
        self.sessions = []

    def close(self):
        for s in self.sessions:
            capi.KXSession_Destroy(s)
        self.sessions = []

    def call(self, export, response_prefix, request):
        s = capi.KXSession_Create(self.server.url.encode(), 0)
        assert s, "no session"
        self.sessions.append(s)
        answer = getattr(capi, export)(s, request)
        assert answer, export + " gave no response"
        return self.handles.adopt(response_prefix, answer)

    def record_version_state(self):
        record = self.handles.new("RecordReference")
        capi.RecordReference_SetDBKey(record, b"Sample_Alloys")
        capi.RecordReference_SetIdentity(record, 122)
        request = self.handles.new("GetRecordVersionsRequest")
        capi.GetRecordVersionsRequest_AddRecord(request, record)
        answer = self.call("Browse_GetRecordVersions", "GetRecordVersionsResponse", request)
        return borrowed(capi.GetRecordVersionsResponse_GetRecordStateRefs, answer, 0)

    def list_value(self):
        """The list of LIST_ITEMS, in the one cell of a table of an exported record."""
        items = "".join("<listItem sourceRecordHistoryId='%d'>%s</listItem>" % (i, element)
                        for i, (_, element) in enumerate(LIST_ITEMS))
        table = ("<TabularDataValue><columns><column>Grades</column></columns><rows><row identity='1'><Cells>"
                 "<TabularDataCell><List>%s</List></TabularDataCell></Cells></row></rows><summaryRow/>"
                 "</TabularDataValue>" % items)
        results = ("<results><recordData><record><dbKey>Sample_Alloys</dbKey><identity><recordHistoryIdentity>"
                   "1001</recordHistoryIdentity></identity></record><attributeValues><attributeValue>"
                   "<AttributeName>Grades</AttributeName><AttributeIdentity>30</AttributeIdentity>%s"
                   "</attributeValue></attributeValues></recordData></results>" % table)
        self.server.script([{"status": 200,
                             "body": response("DataExport", "GetRecordAttributesByRefResponse", results)}])
        answer = self.call("DataExport_GetRecordAttributesByRef", "GetRecordAttributesByRefResponse",
                           self.handles.new("GetRecordAttributesByRefRequest"))
        record = self.handles.new("RecordData")
        capi.GetRecordAttributesByRefResponse_GetRecordData(answer, record, 0)
        value = self.handles.new("AttributeValue")
        capi.RecordData_GetAttributeValues(record, value, 0)
        table = borrowed(capi.AttributeValue_GetTabularDataTypeRef, value)
        row = borrowed(capi.TabularDataType_GetTabularDataRowRefs, table, 0)
        cell = borrowed(capi.TabularDataRow_GetCellRefs, row, 0)
        return borrowed(capi.TabularDataCell_GetListDataValueRef, cell)

    def owner(self, row):
        """An object of the row's handle class; a list item holds the kind the row reads."""
        if row.handle_class == "ListItem":
            kind = row.columns[1] if row.family == "TYPED_VALUE_GET" else LIST_ITEMS[0][0]
            index = [value_class for value_class, _ in LIST_ITEMS].index(kind)
            return borrowed(capi.ListDataType_GetItemRefs, self.list_value(), index)
        if row.handle_class == "ListDataType":
            return self.list_value()
        if row.handle_class == "RecordVersionState":
            return self.record_version_state()
        raise AssertionError("no answer here holds a " + row.handle_class)


# ------------------------------------------------------------ family sweep

C_ZERO = {"void": None, "int": 0, "bool": False, "double": 0.0}


class NullSweepTest(unittest.TestCase):
    """Every export of a handle family, given a null handle, a null argument and
    indexes outside its list. Arguments come from the header's parameters (by
    role: index, text, a handle of the parameter's class, a scalar), expected
    results from the family table of capi_binding."""

    # The scalar getters whose null-handle result is not 0.
    SENTINELS = {"GetRecordVersionsRequest_GetVersions": -1, "TabularDataRow_GetId": -1,
                 "RecordVersionState_GetVersionState": 5}

    server = None  # started for the first object that only answers hold

    @classmethod
    def tearDownClass(cls):
        if cls.server:
            cls.server.stop()

    def setUp(self):
        self.handles = Handles(capi)
        self.answers = None
        self.out_holders = []  # the caller's pointer variables given to the last call's reference getter

    def tearDown(self):
        self.handles.close()
        if self.answers:
            self.answers.close()

    def owner(self, row):
        """An object of the row's handle class: a new one, or one from an answer."""
        if reachable(capi, row.handle_class):
            return self.handles.new_of_class(row.handle_class)
        if not NullSweepTest.server:
            NullSweepTest.server = FixtureServer()
        if not self.answers:
            self.answers = AnswerHeld(NullSweepTest.server, self.handles)
        return self.answers.owner(row)

    def count(self, row, owner):
        """The length of the list an index of the row picks from (0 without a count export)."""
        for other in capi.rows:
            if other.family == "COUNT" and other.handle_class == row.handle_class and \
                    other.columns[-1] == row.columns[-1]:
                return getattr(capi.lib, other.name)(owner)
        return 0

    # What a caller's pointer variable holds before a reference getter runs.
    OUT_BEFORE = 0x5EED

    @staticmethod
    def handle_rows(with_parameter=None):
        for row in capi.rows:
            if row.handle_class is None or row.family == "CREATE":
                continue
            if with_parameter and with_parameter not in [p.name for p in capi.declarations[row.name].parameters]:
                continue
            yield row

    def expected(self, row, bad_index=False):
        family = FAMILIES[row.family]
        value = family.bad_index_result if bad_index else family.null_result
        if not bad_index and row.name in self.SENTINELS:
            value = self.SENTINELS[row.name]
        if value is ZERO:
            result = capi.declarations[row.name].result
            value = None if result.endswith("*") else C_ZERO[result]
        return value

    def call(self, row, handle, null=None, index=0):
        """Calls a row's export on `handle`, with an argument of its role for each
        other parameter (None for the parameter named `null`). Returns the result
        (string results copied and freed) and the handles passed, each with the
        snapshot taken before the call."""
        args, passed = [], []
        self.out_holders = []
        for parameter in capi.declarations[row.name].parameters[1:]:
            if parameter.name == null:
                args.append(None)
            elif parameter.name == "index":
                args.append(index)
            elif parameter.type.endswith("**"):
                holder = ctypes.c_void_p(self.OUT_BEFORE)
                self.out_holders.append(holder)
                args.append(ctypes.byref(holder))
            elif parameter.type == "const char*":
                args.append(b"x")
            elif parameter.type == "int*":  # a length written back: it must stay untouched
                length = ctypes.c_int(-7)
                passed.append(("int", length, -7))
                args.append(ctypes.byref(length))
            elif parameter.pointee:
                other = self.handles.new_of_class(parameter.pointee)
                passed.append((parameter.pointee, other, capi.snapshot(parameter.pointee, other)))
                args.append(other)
            else:
                args.append(1)
        result = getattr(capi.lib, row.name)(handle, *args)
        return (capi.take_string(result) if capi.returns_string(row.name) else result), passed

    def assert_unchanged(self, passed):
        for holder in self.out_holders:
            self.assertEqual(holder.value, self.OUT_BEFORE, "the caller's pointer variable changed")
        for class_name, handle, before in passed:
            if class_name == "int":
                self.assertEqual(handle.value, before, "length changed")
                continue
            self.assertEqual(capi.snapshot(class_name, handle), before, class_name + " changed")

    def test_null_handle_gives_the_family_null_result(self):
        for row in self.handle_rows():
            with self.subTest(export=row.name):
                self.assertEqual(capi.declarations[row.name].parameters[0].name, "handle")
                self.assertEqual(row.family == "SCALAR_GET_OR", row.name in self.SENTINELS)
                if row.family == "DESTROY":
                    holder = ctypes.c_void_p(None)
                    getattr(capi.lib, row.name)(ctypes.byref(holder))
                    self.assertIsNone(holder.value)
                result, passed = self.call(row, None)
                self.assertEqual(result, self.expected(row))
                self.assert_unchanged(passed)

    def test_null_argument_changes_nothing(self):
        for row in self.handle_rows():
            if row.family == "DESTROY":
                continue
            for parameter in capi.declarations[row.name].parameters[1:]:
                if not parameter.type.endswith("*"):
                    continue
                with self.subTest(export=row.name, parameter=parameter.name):
                    owner = self.owner(row)
                    before = capi.snapshot(row.handle_class, owner)
                    _, passed = self.call(row, owner, null=parameter.name)
                    self.assertEqual(capi.snapshot(row.handle_class, owner), before)
                    self.assert_unchanged(passed)

    def test_index_outside_the_list_gives_the_family_result(self):
        for row in self.handle_rows(with_parameter="index"):
            owner = self.owner(row)
            count = self.count(row, owner)  # 0 for a new object
            for index in (-1, count, count + 1, INT_MIN, INT_MAX):
                with self.subTest(export=row.name, index=index):
                    result, passed = self.call(row, owner, index=index)
                    self.assertEqual(result, self.expected(row, bad_index=True))
                    self.assert_unchanged(passed)

    # Texts a new object does not hold empty.
    DEFAULT_TEXTS = {"RecordLinkGroupReference_GetRecordLinkGroupType": "Unknown"}
    # The DataImport requests start with their modes set; link changes answer their element names.
    DEFAULT_TEXTS.update({
        "EnsureRecordFolderPathsRequest_GetImportErrorMode": "FaultAndRollbackOnAnyError",
        "ModifyRecordLinksRequest_GetImportErrorMode": "FaultAndRollbackOnAnyError",
        "ModifyRecordLinksRequest_GetRecordLinkCheckMode": "CheckOnlyForwardLinks",
        "RecordFolderPath_GetColor": "red",
        "UnlinkAllRecords_GetNodeName": "unlinkAllRecords",
        "UnlinkRecords_GetNodeName": "unlinkRecords",
        "LinkRecords_GetNodeName": "linkRecords",
        "LinkAllCombinations_GetNodeName": "linkAllCombinations",
    })

    def test_new_objects_give_new_strings(self):
        for row in capi.rows:
            if row.family != "STRING_GET":
                continue
            with self.subTest(export=row.name):
                owner = self.handles.new_of_class(row.handle_class)
                address = getattr(capi.lib, row.name)(owner)
                self.assertIsNotNone(address)
                expected = self.DEFAULT_TEXTS.get(row.name, "")
                self.assertEqual(capi.string_result_size(address), len(expected) + 1)
                self.assertEqual(capi.take_string(address), expected)

    def test_char_destroy_of_null_and_of_a_null_string(self):
        capi.Char_Destroy(None)
        holder = ctypes.c_void_p(None)
        capi.Char_Destroy(ctypes.byref(holder))
        self.assertIsNone(holder.value)


# A new tree node's colour.
NullSweepTest.DEFAULT_TEXTS.update({"TreeRecord_GetColor": "Black"})


# ------------------------------------------------------------ reference classes

class ReferenceWrapperTest(unittest.TestCase):
    def setUp(self):
        self.h = Handles(capi)

    def tearDown(self):
        self.h.close()

    def test_string_setter_and_getter_round_trip(self):
        cases = [  # (class, setter, getter, text)
            ("RecordReference", "SetRecordGUID", "GetRecordGUID", "0b5e6c1e-4f0e-4c1b-9a53-000000000001"),
            ("RecordReference", "SetHistoryGUID", "GetHistoryGUID", "h-guid"),
            ("RecordReference", "SetDBKey", "GetDBKey", "Sample_Alloys"),
            ("AttributeReference", "SetName", "GetName", "Density \u00e9 <&>"),
            ("AttributeReference", "SetDBKey", "GetDBKey", "Sample_Alloys"),
            ("TableReference", "SetName", "GetName", "Wrought steels"),
            ("TableReference", "SetGUID", "GetGUID", "1a2b"),
            ("TableReference", "SetDBKey", "GetDBKey", "Sample_Alloys"),
            ("SubsetReference", "SetName", "GetName", "All"),
            ("LayoutReference", "SetName", "GetName", "Default"),
            ("RecordLinkGroupReference", "SetName", "GetName", "links"),
            ("ParameterReference", "SetName", "GetName", "Temperature"),
            ("ParameterReference", "SetDBKey", "GetDBKey", "Sample_X"),
            ("NamedAttribute", "SetName", "GetName", "Tensile strength (MPa)"),
        ]
        for cls, setter, getter, text in cases:
            with self.subTest(cls=cls, setter=setter):
                o = self.h.new(cls)
                getattr(capi, "%s_%s" % (cls, setter))(o, text.encode())
                self.assertEqual(capi.get("%s_%s" % (cls, getter), o), text)
                getattr(capi, "%s_%s" % (cls, setter))(o, None)  # null text keeps the value
                self.assertEqual(capi.get("%s_%s" % (cls, getter), o), text)

    def test_scalar_setter_and_getter_round_trip(self):
        cases = [  # (class, member, values)
            ("RecordReference", "Identity", [0, 7, -3, 2 ** 31 - 1]),
            ("AttributeReference", "AttributeID", [12, -1]),
            ("AttributeReference", "IsStandardName", [True, False]),
            ("TableReference", "ID", [5, 0]),
            ("SubsetReference", "SubsetIdentity", [9]),
            ("LayoutReference", "LayoutIdentity", [4]),
            ("RecordLinkGroupReference", "RecordLinkGroupIdentity", [11]),
            ("RecordLinkGroupReference", "IsStandardName", [True, False]),
            ("ParameterReference", "ID", [3]),
        ]
        for cls, member, values in cases:
            o = self.h.new(cls)
            for value in values:
                with self.subTest(cls=cls, member=member, value=value):
                    getattr(capi, "%s_Set%s" % (cls, member))(o, value)
                    self.assertEqual(getattr(capi, "%s_Get%s" % (cls, member))(o), value)

    def test_pseudo_attribute(self):
        cases = [  # (value, name afterwards or None for unchanged)
            (5, "recordType"), (0, "name"), (20, "parentRecordHistoryGUID"), (21, None), (-1, None)]
        for value, name in cases:
            with self.subTest(value=value):
                a = self.h.new("AttributeReference")
                capi.AttributeReference_SetName(a, b"Density")
                capi.AttributeReference_SetAttributeID(a, 42)
                table = self.h.new("PartialTableReference")
                capi.PartialTableReference_SetTableName(table, b"Wrought steels")
                capi.AttributeReference_SetPartialTableReference(a, table)
                capi.AttributeReference_SetPseudoAttribute(a, value)
                if name is None:
                    self.assertEqual(capi.get("AttributeReference_GetName", a), "Density")
                    self.assertEqual(capi.AttributeReference_GetAttributeID(a), 42)
                    self.assertFalse(capi.AttributeReference_GetIsStandardName(a))
                else:
                    self.assertEqual(capi.get("AttributeReference_GetName", a), name)
                    self.assertEqual(capi.AttributeReference_GetAttributeID(a), 0)
                    self.assertTrue(capi.AttributeReference_GetIsStandardName(a))
                # The table reference is dropped by a pseudo attribute only.
                self.assertEqual(self.read_table("AttributeReference", a),
                                 ("Wrought steels", 0) if name is None else ("sentinel", 0))

    def test_record_link_group_type_texts(self):
        cases = [("static", "static"), ("dynamic", "dynamic"), ("crossDatabase", "crossDatabase"),
                 ("Dynamic", "Unknown"), ("", "Unknown"), ("Unknown", "Unknown")]
        self.assertEqual(capi.get("RecordLinkGroupReference_GetRecordLinkGroupType",
                                  self.h.new("RecordLinkGroupReference")), "Unknown")
        for text, read_back in cases:
            with self.subTest(text=text):
                g = self.h.new("RecordLinkGroupReference")
                capi.RecordLinkGroupReference_SetRecordLinkGroupType(g, text.encode())
                self.assertEqual(capi.get("RecordLinkGroupReference_GetRecordLinkGroupType", g), read_back)

    def test_table_reference_key_leaves_the_table_fields(self):
        t = self.h.new("TableReference")
        capi.TableReference_SetName(t, b"Coatings")
        capi.TableReference_SetGUID(t, b"2a2b")
        capi.TableReference_SetID(t, 3)
        capi.TableReference_SetDBKey(t, b"Sample_Coatings")
        self.assertEqual((capi.get("TableReference_GetName", t), capi.get("TableReference_GetGUID", t),
                          capi.TableReference_GetID(t), capi.get("TableReference_GetDBKey", t)),
                         ("Coatings", "2a2b", 3, "Sample_Coatings"))

    # PartialTableReference has no getters; a TableReference handle is one too
    # (its base part), so copies of a table reference are read through it.
    def read_table(self, holder_class, holder):
        out = self.h.new("TableReference")
        capi.TableReference_SetName(out, b"sentinel")
        getattr(capi, holder_class + "_GetPartialTableReference")(holder, out)
        return capi.get("TableReference_GetName", out), capi.TableReference_GetID(out)

    def test_object_setter_stores_a_copy(self):
        for holder_class in ("LayoutReference", "SubsetReference", "RecordLinkGroupReference", "AttributeReference"):
            with self.subTest(holder=holder_class):
                holder = self.h.new(holder_class)
                table = capi.create("PartialTableReference")
                capi.PartialTableReference_SetTableName(table, b"first")
                capi.PartialTableReference_SetTableID(table, 8)
                getattr(capi, holder_class + "_SetPartialTableReference")(holder, table)
                # Changing, then freeing, the caller's handle leaves the holder's copy alone.
                capi.PartialTableReference_SetTableName(table, b"second")
                capi.destroy("PartialTableReference", table)
                self.assertEqual(self.read_table(holder_class, holder), ("first", 8))
                getattr(capi, holder_class + "_SetPartialTableReference")(holder, None)  # keeps the member
                self.assertEqual(self.read_table(holder_class, holder), ("first", 8))

    def test_absent_and_empty_table_members(self):
        cases = [  # (holder, what the getter leaves in a TableReference named "sentinel")
            ("SubsetReference", ("", 0)),     # the default object holds an empty one
            ("AttributeReference", ("sentinel", 0)),  # none: out unchanged
        ]
        for holder_class, expected in cases:
            with self.subTest(holder=holder_class):
                self.assertEqual(self.read_table(holder_class, self.h.new(holder_class)), expected)

    def test_read_only_classes_start_empty(self):
        cases = [("KXDatabase", ["GetName", "GetDBKey"]), ("IntegrationProfileReference", ["GetKey"]),
                 ("NamedRecord", ["GetShortName", "GetLongName"])]
        for cls, getters in cases:
            o = self.h.new(cls)
            for getter in getters:
                with self.subTest(cls=cls, getter=getter):
                    self.assertEqual(capi.get("%s_%s" % (cls, getter), o), "")


    def test_named_attribute_members(self):
        named = self.h.new("NamedAttribute")
        self.assertFalse(capi.NamedAttribute_GetIsMeta(named))
        # A new named attribute holds no attribute and is about nothing: out stays as it was.
        out = self.h.new("AttributeReference")
        capi.AttributeReference_SetName(out, b"sentinel")
        capi.NamedAttribute_GetAttribute(named, out)
        self.assertEqual(capi.get("AttributeReference_GetName", out), "sentinel")
        about = self.h.new("NamedAttribute")
        capi.NamedAttribute_SetName(about, b"sentinel")
        capi.NamedAttribute_GetAbout(named, about)
        self.assertEqual(capi.get("NamedAttribute_GetName", about), "sentinel")

        # The setter keeps a copy: the caller changes, then frees, its handle.
        attribute = capi.create("AttributeReference")
        capi.AttributeReference_SetName(attribute, b"Hardness")
        capi.AttributeReference_SetAttributeID(attribute, 17)
        capi.NamedAttribute_SetAttribute(named, attribute)
        capi.AttributeReference_SetAttributeID(attribute, 18)
        capi.destroy("AttributeReference", attribute)
        capi.NamedAttribute_SetAttribute(named, None)  # keeps the member
        capi.NamedAttribute_GetAttribute(named, out)
        self.assertEqual((capi.get("AttributeReference_GetName", out), capi.AttributeReference_GetAttributeID(out)),
                         ("Hardness", 17))
        # ... and the getter hands out a copy too.
        capi.AttributeReference_SetAttributeID(out, 19)
        capi.NamedAttribute_GetAttribute(named, out)
        self.assertEqual(capi.AttributeReference_GetAttributeID(out), 17)

    def test_named_record_reference(self):
        # A new named record holds an empty record reference, which the getter copies out.
        record = self.h.new("RecordReference")
        capi.RecordReference_SetIdentity(record, 5)
        capi.RecordReference_SetDBKey(record, b"sentinel")
        capi.NamedRecord_GetRecordReference(self.h.new("NamedRecord"), record)
        self.assertEqual((capi.RecordReference_GetIdentity(record), capi.get("RecordReference_GetDBKey", record)),
                         (0, ""))


# ------------------------------------------------------------ table messages

class TableMessageTest(unittest.TestCase):
    def setUp(self):
        self.h = Handles(capi)

    def tearDown(self):
        self.h.close()

    def test_attribute_selectors(self):
        r = self.h.new("GetTables")
        capi.GetTables_SetDBKey(r, b"Sample_Alloys")
        capi.GetTables_SetTableFilter(r, 3)
        for selector in (2, 3):
            capi.GetTables_AddAttributeSelector(r, selector)
        self.assertEqual(capi.GetTables_GetNumberOfAttributeSelectors(r), 2)
        cases = [(0, 2), (1, 3), (-1, 0), (2, 0)]
        for index, value in cases:
            with self.subTest(index=index):
                self.assertEqual(capi.GetTables_GetAttributeSelector(r, index), value)
        capi.GetTables_ClearAttributeSelectors(r)
        self.assertEqual(capi.GetTables_GetNumberOfAttributeSelectors(r), 0)
        self.assertEqual(capi.get("GetTables_GetDBKey", r), "Sample_Alloys")
        self.assertEqual(capi.GetTables_GetTableFilter(r), 3)

    def test_response_lists_take_copies(self):
        response = self.h.new("GetTablesResponse")
        detail = self.h.new("TableDetail")
        table = self.h.new("TableReference")
        capi.TableReference_SetName(table, b"Coatings")
        capi.TableDetail_SetTableReference(detail, table)
        attribute = self.h.new("AttributeReference")
        capi.AttributeReference_SetName(attribute, b"Density")
        capi.TableDetail_AddAttributeReferences(detail, attribute)
        capi.GetTablesResponse_AddTableDetail(response, detail)
        capi.TableReference_SetName(table, b"changed")
        capi.TableDetail_ClearAttributeReferences(detail)  # the response's copy keeps its own list
        self.assertEqual(capi.GetTablesResponse_GetNumberOfTableDetails(response), 1)
        out = self.h.new("TableDetail")
        capi.GetTablesResponse_GetTableDetails(response, out, 0)
        self.assertEqual(capi.TableDetail_GetNumberOfAttributeReferences(out), 1)
        out_table = self.h.new("TableReference")
        capi.TableDetail_GetTableReference(out, out_table)
        self.assertEqual(capi.get("TableReference_GetName", out_table), "Coatings")
        capi.GetTablesResponse_ClearTableDetails(response)
        self.assertEqual(capi.GetTablesResponse_GetNumberOfTableDetails(response), 0)

    def test_outcome_getter_before_a_call_leaves_out_alone(self):
        for response_class in ("GetTablesResponse", "GetDatabasesResponse"):
            with self.subTest(response_class=response_class):
                response = self.h.new(response_class)
                outcome = self.h.new("ServiceLayerResponse")
                getattr(capi, response_class + "_GetServiceLayerResponse")(response, outcome)
                self.assertEqual(capi.ServiceLayerResponse_GetResponseCode(outcome), 0)
                self.assertEqual(capi.get("ServiceLayerResponse_GetResponseMessage", outcome), "")

    def test_database_list(self):
        response = self.h.new("GetDatabasesResponse")
        database = self.h.new("KXDatabase")
        for _ in range(3):
            capi.GetDatabasesResponse_AddDatabase(response, database)
        self.assertEqual(capi.GetDatabasesResponse_GetNumberOfDatabases(response), 3)
        capi.GetDatabasesResponse_ClearDatabases(response)
        self.assertEqual(capi.GetDatabasesResponse_GetNumberOfDatabases(response), 0)


# ------------------------------------------------------------ units, parameters, filters and simple values

# What a new value object holds in place of an empty text.
NullSweepTest.DEFAULT_TEXTS.update({
    "ParameterValue_GetType": "Discrete",
    "LinkedRecordsDataType_GetNodeName": "LinkedRecordsDataValue",
    "LinkedRecordsDataType_GetTypeString": "LINK",
    "LinkedRecordsDataType_GetImportNodeName": "LinkedRecordsDataValue",
})

BINARY_PREFIXES = ("FileDataType", "PictureDataType")


class ValueWrapperTest(unittest.TestCase):
    def setUp(self):
        self.h = Handles(capi)

    def tearDown(self):
        self.h.close()

    def raw_string(self, name, handle):
        """A string result as bytes (texts of binary data need not be UTF-8)."""
        address = getattr(capi.lib, name)(handle)
        self.assertIsNotNone(address)
        data = ctypes.string_at(address)
        holder = ctypes.c_void_p(address)
        capi.Char_Destroy(ctypes.byref(holder))
        return data

    def read_binary(self, prefix, handle):
        length = ctypes.c_int(-7)
        address = getattr(capi.lib, prefix + "_ReadBinaryData")(handle, ctypes.byref(length))
        self.assertIsNotNone(address, "a binary result is never null")
        data = ctypes.string_at(address, length.value)
        holder = ctypes.c_void_p(address)
        capi.Char_Destroy(ctypes.byref(holder))
        self.assertIsNone(holder.value)
        return data

    def modify_binary(self, prefix, handle, data, length=None):
        getattr(capi.lib, prefix + "_ModifyBinaryData")(handle, data, len(data) if length is None else length)

    def test_texts_round_trip(self):
        cases = [  # (prefix, member, text)
            ("UnitInformation", "UnitSymbol", "kg/m^3"),
            ("UnitInformation", "UnitName", "kilogram per cubic metre \u00b3"),
            ("UnitConversionContext", "UnitSystem", "Metric"),
            ("UnitConversionContext", "Currency", "EUR"),
            ("SpecificUnitConversionContext", "UnitSymbol", "MPa"),
            ("SpecificUnitConversionContext", "Currency", "GBP"),
            ("ParameterValue", "DiscreteValue", "Annealed"),
            ("ParameterInformation", "Name", "Temperature"),
            ("RangeDataType", "UnitSymbol", "\u00b0C"),
            ("PointDataType", "UnitSymbol", "GPa"),
            ("DiscreteValue", "Value", "Grade B"),
            ("HyperlinkDataType", "Value", "https://example.invalid/a?b=c&d=<e>"),
            ("HyperlinkDataType", "Description", "Data sheet"),
            ("ShortTextDataType", "Value", "short"),
            ("LongTextDataType", "Value", "long\ntext with\ttabs " * 50),
            ("DateDataType", "Value", "not a date at all"),
            ("DateDataType", "Value", "2021-02-30T25:61:00"),
            ("FileDataType", "URL", "file-store/17"),
            ("FileDataType", "ContentType", "application/pdf"),
            ("FileDataType", "FileName", "sheet.pdf"),
            ("FileDataType", "Description", "Sample data sheet"),
            ("FileDataType", "Data", "plain content"),
            ("PictureDataType", "URL", "picture-store/3"),
            ("PictureDataType", "ContentType", "image/png"),
            ("PictureDataType", "Data", "not really a picture"),
            ("ShortTextDataType", "Value", ""),
        ]
        for prefix, member, text in cases:
            with self.subTest(prefix=prefix, member=member, text=text[:20]):
                o = self.h.new(prefix)
                getattr(capi, "%s_Set%s" % (prefix, member))(o, text.encode())
                self.assertEqual(capi.get("%s_Get%s" % (prefix, member), o), text)
                getattr(capi, "%s_Set%s" % (prefix, member))(o, None)  # a null text keeps the value
                self.assertEqual(capi.get("%s_Get%s" % (prefix, member), o), text)

    def test_scalars_round_trip(self):
        cases = [  # (prefix, member, values set in turn)
            ("IntegerDataType", "Value", [7, -5, INT_MAX, INT_MIN, 0]),
            ("LogicalDataType", "Value", [True, False]),
            ("DiscreteValue", "Order", [3, -1, 0]),
            ("ParameterValue", "NumericValue", [2.5, -1e300, 0.0]),
            ("HyperlinkDataType", "HyperlinkDisplay", [2, 1, 0]),
        ]
        for prefix, member, values in cases:
            o = self.h.new(prefix)
            self.assertFalse(getattr(capi, "%s_Get%s" % (prefix, member))(o))  # new objects hold 0
            for value in values:
                with self.subTest(prefix=prefix, member=member, value=value):
                    getattr(capi, "%s_Set%s" % (prefix, member))(o, value)
                    self.assertEqual(getattr(capi, "%s_Get%s" % (prefix, member))(o), value)

    def range_state(self, r):
        return (capi.RangeDataType_GetHasLow(r), capi.RangeDataType_GetHasHigh(r),
                capi.RangeDataType_GetLow(r), capi.RangeDataType_GetHigh(r))

    def test_range_bounds_are_present_only_once_set(self):
        r = self.h.new("RangeDataType")
        # An absent bound reads 0.0, never the stored not-a-number.
        self.assertEqual(self.range_state(r), (False, False, 0.0, 0.0))
        steps = [  # (setter, value, (has low, has high, low, high) afterwards)
            ("SetHigh", 5.0, (False, True, 0.0, 5.0)),
            ("SetLow", 0.0, (True, True, 0.0, 5.0)),
            ("SetLow", -2.5, (True, True, -2.5, 5.0)),
            ("SetHigh", 1e308, (True, True, -2.5, 1e308)),
        ]
        for setter, value, expected in steps:
            with self.subTest(setter=setter, value=value):
                getattr(capi, "RangeDataType_" + setter)(r, value)
                self.assertEqual(self.range_state(r), expected)
        only_low = self.h.new("RangeDataType")
        capi.RangeDataType_SetLow(only_low, 3.0)
        self.assertEqual(self.range_state(only_low), (True, False, 3.0, 0.0))

    def test_absolute_units_read_false_until_set_true(self):
        for prefix in ("UnitConversionContext", "SpecificUnitConversionContext"):
            c = self.h.new(prefix)
            get, set_ = getattr(capi, prefix + "_GetAbsoluteUnits"), getattr(capi, prefix + "_SetAbsoluteUnits")
            self.assertIs(get(c), False)
            for value in (False, True, False, True):
                with self.subTest(prefix=prefix, value=value):
                    set_(c, value)
                    self.assertIs(get(c), value)

    def parameter_value(self, p):
        return (capi.get("ParameterValue_GetType", p), capi.get("ParameterValue_GetDiscreteValue", p),
                capi.ParameterValue_GetNumericValue(p))

    def test_parameter_value_setters_choose_the_type(self):
        p = self.h.new("ParameterValue")
        self.assertEqual(self.parameter_value(p), ("Discrete", "", 0.0))
        steps = [  # (setter, argument, (type, discrete text, number) afterwards)
            ("SetDiscreteValue", b"Annealed", ("Discrete", "Annealed", 0.0)),
            ("SetNumericValue", 2.5, ("Numeric", "Annealed", 2.5)),
            ("SetType", b"Discrete", ("Discrete", "Annealed", 2.5)),
            ("SetType", b"Numeric", ("Numeric", "Annealed", 2.5)),
            ("SetDiscreteValue", b"Tempered", ("Discrete", "Tempered", 2.5)),
        ]
        for setter, argument, expected in steps:
            with self.subTest(setter=setter, argument=argument):
                getattr(capi, "ParameterValue_" + setter)(p, argument)
                self.assertEqual(self.parameter_value(p), expected)

    def test_parameter_value_type_outside_the_two_is_refused(self):
        # The service layer throws for these; the export returns and changes nothing.
        for start in ("Numeric", "Discrete"):
            for text in ("numeric", "discrete", "", "Numeric ", "Unknown", "NUMERIC"):
                with self.subTest(start=start, text=text):
                    p = self.h.new("ParameterValue")
                    capi.ParameterValue_SetNumericValue(p, 1.5)
                    capi.ParameterValue_SetType(p, start.encode())
                    before = self.parameter_value(p)
                    capi.ParameterValue_SetType(p, text.encode())
                    self.assertEqual(self.parameter_value(p), before)

    def test_hyperlink_display_outside_its_table_is_ignored(self):
        link = self.h.new("HyperlinkDataType")
        capi.HyperlinkDataType_SetHyperlinkDisplay(link, 1)
        for value in (3, -1, INT_MAX, INT_MIN, 256 + 1):
            with self.subTest(value=value):
                capi.HyperlinkDataType_SetHyperlinkDisplay(link, value)
                self.assertEqual(capi.HyperlinkDataType_GetHyperlinkDisplay(link), 1)

    def test_binary_data_round_trips_with_zero_bytes(self):
        cases = [  # (bytes, what the text getter shows: up to the first zero byte)
            (b"A\x00B", b"A"),
            (b"", b""),
            (bytes(range(256)), b""),
            (b"\xff\xfe\x00\x00", b"\xff\xfe"),
            (b"plain", b"plain"),
            (b"x" * 100000 + b"\x00", b"x" * 100000),
        ]
        for prefix in BINARY_PREFIXES:
            for data, text in cases:
                with self.subTest(prefix=prefix, data=data[:8], size=len(data)):
                    o = self.h.new(prefix)
                    self.modify_binary(prefix, o, data)
                    self.assertEqual(self.read_binary(prefix, o), data)
                    self.assertEqual(self.raw_string(prefix + "_GetData", o), text)

    def test_binary_modifier_takes_exactly_length_bytes(self):
        cases = [  # (length given with b"abcdef", data afterwards)
            (3, b"abc"),
            (0, b""),
            (6, b"abcdef"),
            (-1, b"before"),  # refused: the data stays
            (INT_MIN, b"before"),
        ]
        for prefix in BINARY_PREFIXES:
            for length, expected in cases:
                with self.subTest(prefix=prefix, length=length):
                    o = self.h.new(prefix)
                    self.modify_binary(prefix, o, b"before")
                    self.modify_binary(prefix, o, b"abcdef", length)
                    self.assertEqual(self.read_binary(prefix, o), expected)

    def test_binary_reader_on_empty_data_and_without_a_length(self):
        for prefix in BINARY_PREFIXES:
            with self.subTest(prefix=prefix):
                o = self.h.new(prefix)
                self.assertEqual(self.read_binary(prefix, o), b"")
                getattr(capi.lib, prefix + "_SetData")(o, b"text")
                self.assertEqual(self.read_binary(prefix, o), b"text")
                address = getattr(capi.lib, prefix + "_ReadBinaryData")(o, None)
                self.assertIsNotNone(address)
                self.assertEqual(capi.string_result_size(address), 1)
                self.assertEqual(capi.take_string(address), "")

    def test_discrete_values_are_added_as_copies(self):
        d = self.h.new("DiscreteDataType")
        for text, order in (("Alpha", 1), ("Beta", 2)):
            value = capi.create("DiscreteValue")
            capi.DiscreteValue_SetValue(value, text.encode())
            capi.DiscreteValue_SetOrder(value, order)
            capi.DiscreteDataType_AddDiscreteValue(d, value)
            capi.DiscreteValue_SetValue(value, b"changed after adding")
            capi.destroy("DiscreteValue", value)
        self.assertEqual(capi.DiscreteDataType_GetNumberOfDiscreteValues(d), 2)
        cases = [(0, ("Alpha", 1)), (1, ("Beta", 2)), (-1, ("sentinel", 9)), (2, ("sentinel", 9)),
                 (INT_MIN, ("sentinel", 9))]
        for index, expected in cases:
            with self.subTest(index=index):
                out = self.h.new("DiscreteValue")
                capi.DiscreteValue_SetValue(out, b"sentinel")
                capi.DiscreteValue_SetOrder(out, 9)
                capi.DiscreteDataType_GetDiscreteValue(d, out, index)
                self.assertEqual((capi.get("DiscreteValue_GetValue", out), capi.DiscreteValue_GetOrder(out)), expected)
        # A copy read out is the caller's own: changing it leaves the list alone.
        out = self.h.new("DiscreteValue")
        capi.DiscreteDataType_GetDiscreteValue(d, out, 0)
        capi.DiscreteValue_SetValue(out, b"edited")
        again = self.h.new("DiscreteValue")
        capi.DiscreteDataType_GetDiscreteValue(d, again, 0)
        self.assertEqual(capi.get("DiscreteValue_GetValue", again), "Alpha")
        capi.DiscreteDataType_ClearDiscreteValues(d)
        self.assertEqual(capi.DiscreteDataType_GetNumberOfDiscreteValues(d), 0)

    def test_point_lists(self):
        p = self.h.new("PointDataType")
        point = capi.create("PointValueWithParameters")
        for _ in range(3):
            capi.PointDataType_AddPoint(p, point)
        capi.destroy("PointValueWithParameters", point)  # the list holds copies
        self.assertEqual(capi.PointDataType_GetNumberOfPoints(p), 3)
        out = self.h.new("PointValueWithParameters")
        capi.PointDataType_GetPoints(p, out, 2)
        parameters = capi.create("Parameters")
        capi.PointDataType_SetParameters(p, parameters)
        capi.destroy("Parameters", parameters)
        capi.PointDataType_GetParameters(p, self.h.new("Parameters"))
        capi.PointDataType_ClearPoints(p)
        self.assertEqual(capi.PointDataType_GetNumberOfPoints(p), 0)

    def unit_of(self, info):
        out = self.h.new("UnitInformation")
        capi.UnitInformation_SetUnitSymbol(out, b"sentinel")
        capi.ParameterInformation_GetUnit(info, out)
        return capi.get("UnitInformation_GetUnitSymbol", out), capi.get("UnitInformation_GetUnitName", out)

    def reference_of(self, info):
        out = self.h.new("ParameterReference")
        capi.ParameterReference_SetName(out, b"sentinel")
        capi.ParameterInformation_GetParameterReference(info, out)
        return capi.get("ParameterReference_GetName", out), capi.ParameterReference_GetID(out)

    def test_parameter_information_members_are_copies(self):
        info = self.h.new("ParameterInformation")
        # A new one holds an empty unit and an empty reference: both are copied out.
        self.assertEqual(self.unit_of(info), ("", ""))
        self.assertEqual(self.reference_of(info), ("", 0))

        unit = capi.create("UnitInformation")
        capi.UnitInformation_SetUnitSymbol(unit, b"MPa")
        capi.UnitInformation_SetUnitName(unit, b"megapascal")
        capi.ParameterInformation_SetUnit(info, unit)
        capi.UnitInformation_SetUnitSymbol(unit, b"changed")
        capi.destroy("UnitInformation", unit)
        reference = capi.create("ParameterReference")
        capi.ParameterReference_SetName(reference, b"Temperature")
        capi.ParameterReference_SetID(reference, 4)
        capi.ParameterInformation_SetParameterReference(info, reference)
        capi.destroy("ParameterReference", reference)

        for _ in range(2):  # the second time after null objects, which keep the members
            self.assertEqual(self.unit_of(info), ("MPa", "megapascal"))
            self.assertEqual(self.reference_of(info), ("Temperature", 4))
            capi.ParameterInformation_SetUnit(info, None)
            capi.ParameterInformation_SetParameterReference(info, None)

    def test_write_only_and_read_only_lists_accept_their_calls(self):
        # Their contents are checked from C++ (CAPIValueContentsTest); here the
        # calls a script makes on them, in any order, under the leak checker.
        f = self.h.new("RecordFilter")
        subset = self.h.new("SubsetReference")
        capi.SubsetReference_SetName(subset, b"All")
        capi.RecordFilter_SetProfile(f, b"Sample_Profile")
        capi.RecordFilter_AddSubset(f, subset)
        capi.RecordFilter_AddSubset(f, subset)
        capi.RecordFilter_ClearSubsets(f)
        capi.RecordFilter_ClearSubsets(f)
        capi.RecordFilter_AddSubset(f, subset)
        linked = self.h.new("LinkedRecordsDataType")
        self.assertEqual(capi.LinkedRecordsDataType_GetNumberOfRecordLinkGroups(linked), 0)
        capi.LinkedRecordsDataType_ClearRecordLinkGroups(linked)


# ------------------------------------------------------------ sessions and calls

class SessionCallTest(unittest.TestCase):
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

    def session(self, url=None, log_level=0):
        s = capi.KXSession_Create((url or self.server.url).encode(), log_level)
        self.assertTrue(s)
        self.sessions.append(s)
        return s

    def outcome(self, response_prefix, response):
        record = self.h.new("ServiceLayerResponse")
        getattr(capi, response_prefix + "_GetServiceLayerResponse")(response, record)
        return (capi.ServiceLayerResponse_GetResponseCode(record),
                capi.get("ServiceLayerResponse_GetResponseMessage", record),
                capi.get("ServiceLayerResponse_GetRequestMessage", record),
                capi.get("ServiceLayerResponse_GetErrorMessage", record))

    def test_databases_and_tables_end_to_end(self):
        s = self.session()
        capi.KXSession_SetCredentials(s, b"", b"reader", b"secret")
        capi.KXSession_IdentifyAsPython(s)

        databases = self.h.adopt("GetDatabasesResponse", capi.Browse_GetDatabases(s))
        self.assertTrue(databases)
        code, text, request_text, error = self.outcome("GetDatabasesResponse", databases)
        self.assertEqual((code, error), (200, ""))
        self.assertIn("Sample_Alloys", text)
        self.assertEqual(capi.GetDatabasesResponse_GetNumberOfDatabases(databases), 2)
        found = []
        for i in range(capi.GetDatabasesResponse_GetNumberOfDatabases(databases)):
            d = self.h.new("KXDatabase")
            capi.GetDatabasesResponse_GetDatabase(databases, d, i)
            found.append((capi.get("KXDatabase_GetDBKey", d), capi.get("KXDatabase_GetName", d)))
        self.assertEqual(found, [("Sample_Alloys", "Sample alloys"), ("Sample_Coatings", "Coatings")])

        request = self.h.new("GetTables")
        capi.GetTables_SetDBKey(request, b"Sample_Alloys")
        capi.GetTables_AddAttributeSelector(request, 1)
        tables = self.h.adopt("GetTablesResponse", capi.Browse_GetTables(s, request))
        self.assertTrue(tables)
        code, text, request_text, error = self.outcome("GetTablesResponse", tables)
        self.assertEqual(code, 200)
        self.assertIn("Sample_Alloys", request_text)
        rows = []
        for i in range(capi.GetTablesResponse_GetNumberOfTableDetails(tables)):
            detail = self.h.new("TableDetail")
            capi.GetTablesResponse_GetTableDetails(tables, detail, i)
            table = self.h.new("TableReference")
            capi.TableDetail_GetTableReference(detail, table)
            rows.append((capi.get("TableReference_GetName", table), capi.TableReference_GetID(table),
                         capi.get("TableReference_GetGUID", table), capi.get("TableReference_GetDBKey", table),
                         capi.TableDetail_GetNumberOfAttributeReferences(detail),
                         capi.TableDetail_GetNumberOfStandardAttributeReferences(detail),
                         capi.TableDetail_GetNumberOfTableFilters(detail)))
        self.assertEqual(rows, [
            ("Wrought steels", 1, "1a2b3c4d-0001-4000-8000-000000000001", "Sample_Alloys", 0, 0, 0),
            ("Cast irons", 2, "1a2b3c4d-0002-4000-8000-000000000002", "Sample_Alloys", 0, 0, 0),
            ("Joints & Fasteners", 3, "1a2b3c4d-0003-4000-8000-000000000003", "Sample_Alloys", 0, 0, 0)])
        # The caller's request is untouched.
        self.assertEqual(capi.GetTables_GetNumberOfAttributeSelectors(request), 1)

        sent = self.server.requests()
        self.assertEqual([r["path"].rsplit("/", 1)[-1] for r in sent], ["Browse.svc", "Browse.svc"])
        for r in sent:
            self.assertEqual(header(r, "X-Holvex-ApplicationName"), ["KX:Vendrel for Python"])

    def test_null_request_sends_the_default_request(self):
        s = self.session()
        tables = self.h.adopt("GetTablesResponse", capi.Browse_GetTables(s, None))
        self.assertTrue(tables)
        sent = self.server.requests()
        self.assertEqual(len(sent), 1)
        self.assertIn("GetTables", sent[0]["body"])
        # No database "" in the sample: the fixture answers with a fault.
        code, _, _, error = self.outcome("GetTablesResponse", tables)
        self.assertEqual((code, error), (500, "Unknown database ''."))
        self.assertEqual(capi.GetTablesResponse_GetNumberOfTableDetails(tables), 0)

    def test_failed_calls_still_return_a_response(self):
        broken = '<?xml version="1.0"?><s:Envelope><s:Body><unclosed></s:Body>'
        cases = [  # (name, answers, expected code, check)
            ("fault", [{"status": 500, "body": "<s:Envelope xmlns:s=\"x\"><s:Body><s:Fault><faultstring>"
                        "Denied</faultstring></s:Fault></s:Body></s:Envelope>"}], 500,
             lambda text, error: self.assertEqual(error, "Denied")),
            ("not found", [{"status": 404, "body": "<gone/>"}], 404,
             lambda text, error: self.assertEqual(error, "GetTables FAILED: the server answered HTTP 404 (Not Found) "
                                                         "for POST /svc/Browse.svc with no content type: \"<gone/>\"")),
            ("malformed answer", [{"status": 200, "body": broken}], 200,
             lambda text, error: (self.assertIn("the answer cannot be read as XML (", error),
                                  self.assertEqual(text, error))),
        ]
        for name, answers, expected_code, check in cases:
            with self.subTest(case=name):
                s = self.session()
                self.server.script(answers)
                request = self.h.new("GetTables")
                capi.GetTables_SetDBKey(request, b"Sample_Alloys")
                tables = self.h.adopt("GetTablesResponse", capi.Browse_GetTables(s, request))
                self.assertTrue(tables)
                code, text, _, error = self.outcome("GetTablesResponse", tables)
                self.assertEqual(code, expected_code)
                self.assertEqual(capi.GetTablesResponse_GetNumberOfTableDetails(tables), 0)
                if check:
                    check(text, error)

    def test_a_session_url_ending_with_a_slash_reaches_the_endpoints_below_it(self):
        for path, posted in (("/svc/", "/svc/Browse.svc"), ("/", "/Browse.svc")):
            with self.subTest(path=path):
                self.server.reset()
                s = self.session(url=self.server.address + path)
                databases = self.h.adopt("GetDatabasesResponse", capi.Browse_GetDatabases(s))
                self.assertTrue(databases)
                self.assertEqual([r["path"] for r in self.server.requests()], [posted])

    def test_nothing_answering_gives_code_0_and_the_reason(self):
        s = self.session(url="http://127.0.0.1:%d/svc" % unused_port())
        databases = self.h.adopt("GetDatabasesResponse", capi.Browse_GetDatabases(s))
        self.assertTrue(databases)
        code, text, _, error = self.outcome("GetDatabasesResponse", databases)
        self.assertEqual(code, 0)
        self.assertTrue(text.startswith("GetDatabases FAILED: connection refused by 127.0.0.1:"), text)
        self.assertEqual(error, text)

    # The sweep over every service-call row: a null session, a null request as
    # the row's rule says, the caller's request left as it was, and a call that
    # throws inside still answering with its response.

    @staticmethod
    def call_rows(with_request=False):
        families = ("CALL",) if with_request else ("CALL", "CALL_WITHOUT_REQUEST")
        return [row for row in capi.rows if row.family in families]

    @staticmethod
    def call_classes(row):
        """(request class or None, response prefix) of a call row."""
        if row.family == "CALL":
            return row.columns[0], capi.prefix_of[row.columns[1]]
        return None, capi.prefix_of[row.columns[0]]

    @staticmethod
    def call(row, session, request):
        f = getattr(capi.lib, row.name)
        return f(session) if row.family == "CALL_WITHOUT_REQUEST" else f(session, request)

    def test_every_call_gives_null_for_a_null_session_and_sends_nothing(self):
        for row in self.call_rows():
            request_class, _ = self.call_classes(row)
            with self.subTest(call=row.name):
                request = self.h.new_of_class(request_class) if request_class else None
                self.assertIsNone(self.call(row, None, request))
        self.assertEqual(self.server.requests(), [])

    def test_every_call_treats_a_null_request_as_its_row_says(self):
        s = self.session()
        for row in self.call_rows(with_request=True):
            rule = row.columns[2]
            with self.subTest(call=row.name, rule=rule):
                self.server.reset()
                response = self.call(row, s, None)
                if rule == "ReturnsNull":
                    self.assertIsNone(response)
                    self.assertEqual(self.server.requests(), [])
                else:
                    self.assertEqual(rule, "SendsDefault")
                    self.assertTrue(response)
                    self.h.adopt(self.call_classes(row)[1], response)
                    self.assertEqual(len(self.server.requests()), 1)

    def test_every_call_leaves_the_callers_request_as_it_was(self):
        s = self.session()
        for row in self.call_rows(with_request=True):
            request_class, response_prefix = self.call_classes(row)
            with self.subTest(call=row.name):
                request = capi.create(capi.prefix_of[request_class])
                before = capi.snapshot(request_class, request)
                response = self.h.adopt(response_prefix, self.call(row, s, request))
                self.assertTrue(response)
                self.assertEqual(capi.snapshot(request_class, request), before)
                # Freed before the response: nothing in it may still point at the request.
                capi.destroy(capi.prefix_of[request_class], request)
                self.outcome(response_prefix, response)

    def test_every_call_that_throws_answers_with_the_exception_text(self):
        s = self.session()
        broken = '<?xml version="1.0"?><s:Envelope><s:Body><unclosed></s:Body>'
        for row in self.call_rows():
            request_class, response_prefix = self.call_classes(row)
            with self.subTest(call=row.name):
                self.server.script([{"status": 200, "body": broken}])
                request = self.h.new_of_class(request_class) if request_class else None
                response = self.call(row, s, request)
                self.assertTrue(response)
                self.h.adopt(response_prefix, response)
                # The status that arrived, and why the answer could not be read.
                code, text, _, error = self.outcome(response_prefix, response)
                self.assertEqual(code, 200)
                self.assertIn(" FAILED: the answer cannot be read as XML (", error)
                self.assertEqual(text, error)

    def test_null_and_dead_sessions_give_null(self):
        dead = capi.KXSession_Create(self.server.url.encode(), 0)
        capi.KXSession_Destroy(dead)
        capi.KXSession_Destroy(dead)  # a second destroy does nothing
        request = self.h.new("GetTables")
        for name, s in (("null", None), ("destroyed", dead)):
            with self.subTest(session=name):
                self.assertIsNone(capi.Browse_GetDatabases(s))
                self.assertIsNone(capi.Browse_GetTables(s, request))
                self.assertFalse(capi.KXSession_GetActAsReadUser(s))
                self.assertFalse(capi.KXSession_TestConnection(s, None))
                capi.KXSession_SetActAsReadUser(s, True)
                capi.KXSession_UseAutoLogon(s)
                capi.KXSession_SetCredentials(s, b"d", b"u", b"p")
                capi.KXSession_IdentifyAsPython(s)
                capi.KXSession_IdentifyAsMatlab(s)
        self.assertEqual(self.server.requests(), [])
        self.assertIsNone(capi.KXSession_Create(None, 0))

    def test_act_as_read_user_and_application_names(self):
        s = self.session()
        self.assertFalse(capi.KXSession_GetActAsReadUser(s))
        first = self.h.adopt("GetDatabasesResponse", capi.Browse_GetDatabases(s))
        capi.KXSession_SetActAsReadUser(s, True)
        self.assertTrue(capi.KXSession_GetActAsReadUser(s))
        capi.KXSession_IdentifyAsMatlab(s)
        second = self.h.adopt("GetDatabasesResponse", capi.Browse_GetDatabases(s))
        capi.KXSession_SetActAsReadUser(s, False)
        self.assertFalse(capi.KXSession_GetActAsReadUser(s))
        self.assertTrue(first and second)
        sent = self.server.requests()
        self.assertEqual(header(sent[0], "X-Holvex-ApplicationName"), [])
        self.assertNotIn("actAsReadUser", sent[0]["body"])
        self.assertEqual(header(sent[1], "X-Holvex-ApplicationName"), ["KX:Vendrel for MATLAB"])
        self.assertIn("actAsReadUser", sent[1]["body"])
        self.assertIn("KX:Vendrel for MATLAB", sent[1]["body"])

    def test_credentials_answer_a_challenge(self):
        import base64
        cases = [("", "reader", "reader"), ("LAB", "reader", "LAB\\reader")]
        for domain, user, sent_user in cases:
            with self.subTest(domain=domain):
                self.server.reset()
                s = self.session()
                capi.KXSession_SetCredentials(s, domain.encode(), user.encode(), b"pw")
                self.server.script([{"status": 401, "headers": [["WWW-Authenticate", 'Basic realm="kx"']]}])
                self.h.adopt("GetDatabasesResponse", capi.Browse_GetDatabases(s))
                sent = self.server.requests()
                auth = [a for r in sent for a in header(r, "Authorization")]
                self.assertTrue(auth, "no credentials were sent")
                self.assertEqual(base64.b64decode(auth[-1].split()[1]).decode(), sent_user + ":pw")

    def test_calls_after_a_refused_log_on_say_whether_credentials_were_given(self):
        prefix = "GetDatabases FAILED: not sent: the server "
        basic = 'Basic realm="kx"'
        cases = [  # (name, credentials or None, challenge, what later calls say)
            ("anonymous", None, basic,
             prefix + "asked for credentials on an earlier call, and none are set; set credentials"),
            ("refused", (b"", b"reader", b"wrong"), basic,
             prefix + "refused the credentials on an earlier call; set new credentials"),
            ("a scheme this client cannot answer", (b"", b"reader", b"wrong"), "Negotiate",
             prefix + "asked on an earlier call for Negotiate, which this client cannot answer; it answers Basic"),
        ]
        for name, credentials, challenge, later in cases:
            with self.subTest(case=name):
                self.server.reset()
                s = self.session()
                if credentials:
                    capi.KXSession_SetCredentials(s, *credentials)
                self.server.script([{"status": 401, "headers": [["WWW-Authenticate", challenge]],
                                     "repeat": True}])
                first = self.h.adopt("GetDatabasesResponse", capi.Browse_GetDatabases(s))
                self.assertEqual(self.outcome("GetDatabasesResponse", first)[0], 401)
                sent = len(self.server.requests())
                again = self.h.adopt("GetDatabasesResponse", capi.Browse_GetDatabases(s))
                self.assertEqual(self.outcome("GetDatabasesResponse", again)[3], later)
                self.assertEqual(len(self.server.requests()), sent)

    def test_connection_test(self):
        port = unused_port()
        cases = [  # (name, answers or None for no server, expected flag, expected text)
            ("ok", [], True, "OK"),
            ("not found", [{"status": 404}], False, "Not Found"),
            # The bare text, then the transport's reason.
            ("nothing answers", None, False, NO_STATUS_TEXT + ": connection refused by 127.0.0.1:%d" % port),
            # A status line, then no whole answer: every call fails the same way.
            ("a header line without a colon", [{"raw": "HTTP/1.0 200 OK\r\nNoColonHere\r\n\r\n"}], False,
             NO_STATUS_TEXT + ": the answer's header lines break the HTTP rules "
             "(encountered disallowed space, tab, carriage return or line feed)"),
        ]
        for name, answers, flag, text in cases:
            with self.subTest(case=name):
                if answers is None:
                    s = self.session(url="http://127.0.0.1:%d/svc" % port)
                else:
                    s = self.session()
                    self.server.script(answers)
                message = ctypes.c_void_p(None)
                self.assertEqual(capi.KXSession_TestConnection(s, ctypes.byref(message)), flag)
                self.assertEqual(ctypes.string_at(message.value).decode(), text)
                if answers is not None:
                    self.server.script(answers)
                self.assertEqual(capi.KXSession_TestConnection(s, None), flag)

    def test_destroy_during_a_call_waits_for_the_call(self):
        for log_level in (0, 3):
            with self.subTest(log_level=log_level):
                home = tempfile.mkdtemp(prefix="hvx-capi-home-")
                saved_home = os.environ.get("HOME")
                os.environ["HOME"] = home
                try:
                    s = capi.KXSession_Create(self.server.url.encode(), log_level)
                    self.server.script([{"status": 200, "delay": 0.5, "body": "<x/>"}])
                    result = []
                    call = threading.Thread(target=lambda: result.append(capi.Browse_GetDatabases(s)))
                    call.start()
                    while not self.server.requests():
                        time.sleep(0.01)
                    capi.KXSession_Destroy(s)  # the running call keeps session and logger alive
                    call.join()
                    self.assertTrue(result[0])
                    self.h.adopt("GetDatabasesResponse", result[0])
                    self.assertIsNone(capi.Browse_GetDatabases(s))
                finally:
                    os.environ["HOME"] = saved_home
                    shutil.rmtree(home, ignore_errors=True)
                    self.server.reset()

    def test_static_init_twice_and_sessions_from_threads(self):
        capi.KXServiceLayerCAPI_StaticInit()
        failures = []

        def worker():
            try:
                for _ in range(40):
                    s = capi.KXSession_Create(self.server.url.encode(), 0)
                    capi.KXSession_SetActAsReadUser(s, True)
                    if not capi.KXSession_GetActAsReadUser(s):
                        failures.append("flag lost")
                    capi.KXSession_Destroy(s)
                    capi.KXSession_Destroy(s)
            except Exception as e:  # noqa: BLE001
                failures.append(repr(e))

        threads = [threading.Thread(target=worker) for _ in range(6)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(failures, [])


# ------------------------------------------------------------ the daily log file

class ServerAndHomeTest(unittest.TestCase):
    """The fixture server for a class of tests, and a fresh HOME, where the
    daily log file goes, for each test."""

    @classmethod
    def setUpClass(cls):
        cls.server = FixtureServer()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.server.reset()
        self.home = tempfile.mkdtemp(prefix="hvx-capi-home-")
        self.saved_home = os.environ.get("HOME")
        os.environ["HOME"] = self.home

    def tearDown(self):
        if self.saved_home is None:
            del os.environ["HOME"]
        else:
            os.environ["HOME"] = self.saved_home
        shutil.rmtree(self.home, ignore_errors=True)

    def folder(self):
        return os.path.join(self.home, ".appdata", "Holvex Design", "KXVendrel")

    def log_path(self, day):
        return os.path.join(self.folder(), "KXVendrel_%04d.%02d.%02d.log" % (day.year, day.month, day.day))


class LogFileTest(ServerAndHomeTest):
    def setUp(self):
        super().setUp()
        self.h = Handles(capi)

    def tearDown(self):
        self.h.close()
        super().tearDown()

    def run_calls(self, log_level, answers):
        # The logger stamps its lines from the C library's time(), a coarse
        # clock that may still show the last second a few milliseconds into
        # the next: the run starts by that clock.
        before = datetime.datetime.fromtimestamp(LIBC.time(None), datetime.timezone.utc)
        s = capi.KXSession_Create(self.server.url.encode(), log_level)
        self.server.script(answers)
        request = self.h.new("GetTables")
        capi.GetTables_SetDBKey(request, b"Sample_Alloys")
        self.h.adopt("GetTablesResponse", capi.Browse_GetTables(s, request))
        capi.KXSession_Destroy(s)
        after = datetime.datetime.now(datetime.timezone.utc)
        return before, after

    def read_text(self, before, after):
        """The whole text of the day logs the run between before and after wrote into."""
        text = ""
        for day in sorted({before.date(), after.date()}):
            if os.path.exists(self.log_path(day)):
                with open(self.log_path(day)) as f:
                    text += f.read()
        return text

    def read_lines(self, before, after):
        """The entries' first lines; a message with line breaks continues on the lines after."""
        lines = []
        for day in sorted({before.date(), after.date()}):
            if os.path.exists(self.log_path(day)):
                with open(self.log_path(day)) as f:
                    text = f.read()
                if text:
                    self.assertTrue(text.endswith("\n"))
                    self.assertRegex(text, LOG_LINE.pattern.replace("$", ""))
                lines += [l for l in text.splitlines() if l.startswith("[")]
        return lines

    def test_levels_written_per_log_level(self):
        cases = [  # (log level given to the session, answer, levels expected in the file)
            (3, [], {"DEBUG"}),
            (7, [], {"DEBUG"}),
            (1, [], set()),
            (1, [{"status": 404, "body": "<gone/>"}], {"ERROR"}),
            (2, [{"status": 404, "body": "<gone/>"}], {"ERROR"}),
            (3, [{"status": 404, "body": "<gone/>"}], {"ERROR", "DEBUG"}),
            (1, [{"status": 200, "body": "<unclosed>"}], {"ERROR"}),  # the exception's text
        ]
        for level, answers, expected in cases:
            with self.subTest(level=level, answers=answers):
                shutil.rmtree(os.path.join(self.home, ".appdata"), ignore_errors=True)
                before, after = self.run_calls(level, answers)
                # The day's file exists (the logger makes it), even when nothing passed the level.
                self.assertTrue(any(os.path.exists(self.log_path(d)) for d in (before.date(), after.date())))
                lines = self.read_lines(before, after)
                levels = set()
                for line in lines:
                    match = LOG_LINE.match(line)
                    self.assertIsNotNone(match, "bad line %r" % line)
                    levels.add(match.group(1))
                    stamp = datetime.datetime(*[int(g) for g in match.groups()[1:7]],
                                              tzinfo=datetime.timezone.utc)
                    self.assertLessEqual(before.replace(microsecond=0), stamp)
                    self.assertLessEqual(stamp, after)
                self.assertEqual(levels, expected)

    def test_file_and_folders_are_private(self):
        before, after = self.run_calls(3, [])
        path = [self.log_path(d) for d in (before.date(), after.date()) if os.path.exists(self.log_path(d))][0]
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)
        for folder in (os.path.join(self.home, ".appdata"), os.path.join(self.home, ".appdata", "Holvex Design"),
                       self.folder()):
            self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700, folder)

    def test_no_logger_below_level_1(self):
        for level in (0, -4):
            with self.subTest(level=level):
                self.run_calls(level, [])
                self.assertFalse(os.path.exists(os.path.join(self.home, ".appdata")))

    def test_relative_home_writes_no_file(self):
        work = tempfile.mkdtemp(prefix="hvx-capi-cwd-")
        old_cwd = os.getcwd()
        try:
            os.chdir(work)
            os.environ["HOME"] = "relative-home"
            self.run_calls(3, [])
            self.assertEqual(os.listdir(work), [])
        finally:
            os.chdir(old_cwd)
            shutil.rmtree(work, ignore_errors=True)

    def test_a_symlink_in_place_of_the_file_is_not_followed(self):
        os.makedirs(self.folder(), mode=0o700)
        target = os.path.join(self.home, "victim")
        with open(target, "w") as f:
            f.write("untouched\n")
        today = datetime.datetime.now(datetime.timezone.utc).date()
        tomorrow = today + datetime.timedelta(days=1)
        for day in (today, tomorrow):
            os.symlink(target, self.log_path(day))
        self.run_calls(3, [])
        with open(target) as f:
            self.assertEqual(f.read(), "untouched\n")

    def test_format_characters_in_a_message_are_written_as_they_are(self):
        # The failed call's line quotes the request, which carries the caller's key.
        before = datetime.datetime.now(datetime.timezone.utc)
        s = capi.KXSession_Create(self.server.url.encode(), 1)
        self.server.script([{"status": 404, "body": "<gone/>"}])
        request = self.h.new("GetTables")
        capi.GetTables_SetDBKey(request, b"%n%s%x%99999d")
        self.h.adopt("GetTablesResponse", capi.Browse_GetTables(s, request))
        capi.KXSession_Destroy(s)
        after = datetime.datetime.now(datetime.timezone.utc)
        lines = self.read_lines(before, after)
        self.assertTrue(lines and all(l.startswith("[ERROR]") for l in lines), lines)
        self.assertIn("%n%s%x%99999d", "\n".join(lines))

    def test_an_unusable_session_url_is_explained_without_its_password(self):
        credentials = (" must not carry a user name or password; credentials go through the session's "
                       "authentication (KXSession_SetCredentials, or an authentication module)")
        late_at = (" holds an \"@\" after the first \"/\", which reads as the end of a user name and password; "
                   "an \"@\" of the path or query is written %40, and credentials go through the session's "
                   "authentication (KXSession_SetCredentials, or an authentication module)")
        base = "http://127.0.0.1:%d/svc" % self.server.port
        cases = [  # (session URL, why the session has no HTTP client)
            ("http://reader:s3cret@127.0.0.1:%d/svc" % self.server.port,
             "the session URL \"http://***@127.0.0.1:%d/svc\"" % self.server.port + credentials),
            ("http://reader:p@ss@s3cret@127.0.0.1/svc", "the session URL \"http://***@127.0.0.1/svc\"" + credentials),
            ("reader:s3cret@127.0.0.1/svc",
             "the session URL \"***@127.0.0.1/svc\" must start with http:// or https://"),
            ("bob:Zx9://s3cret@127.0.0.1/kx/",
             "the session URL \"***@127.0.0.1/kx/\" must start with http:// or https://"),
            ("https://bob:Zx9/s3cret@127.0.0.1/kx/", "the session URL \"https://***@127.0.0.1/kx/\"" + late_at),
            # Read with the '?' or '#' as a query's or fragment's start, all after the '@' is hidden too.
            ("http://bob:Zx9/s3?cret@127.0.0.1/kx/", "the session URL \"http://***@***\"" + late_at),
            ("http://bob:Zx9/s3#cret@127.0.0.1/kx/", "the session URL \"http://***@***\"" + late_at),
            ("http://reader:s3cret?x/y@127.0.0.1/svc", "the session URL \"http://***@***\"" + late_at),
            (base + "#a@Zq8", "the session URL \"http://***@***\"" + late_at),
            ("http://127.0.0.1/kx@prod/svc", "the session URL \"http://***@prod/svc\"" + late_at),
            (base + "/Browse.svc?wsdl",
             "the session URL \"%s/Browse.svc?wsdl\" must not carry a query or fragment; use \"%s\"" % (base, base)),
            (base + "#Zx9/s3?cret",
             "the session URL \"%s#***\" must not carry a query or fragment; use \"%s\"" % (base, base)),
            # A token without "=" and a path parameter's value are not shown either.
            (base + "?Zq8Token&wsdl",
             "the session URL \"%s?***&wsdl\" must not carry a query or fragment; use \"%s\"" % (base, base)),
            (base + ";jsessionid=Zq8Sid?wsdl",
             "the session URL \"%s;jsessionid=***?wsdl\" must not carry a query or fragment; use "
             "\"%s;jsessionid=***\"" % (base, base)),
            # An endpoint pasted as the session URL: the session appends the endpoints itself.
            (base + "/Browse.svc",
             "the session URL \"%s/Browse.svc\" ends with the endpoint path \"/Browse.svc\", which the session "
             "appends itself; use \"%s/\"" % (base, base)),
            (self.server.address + "/DataExport.svc",
             "the session URL \"%s/DataExport.svc\" ends with the endpoint path \"/DataExport.svc\", which the "
             "session appends itself; use \"%s/\"" % (self.server.address, self.server.address)),
            (base + "/SEARCH.SVC",
             "the session URL \"%s/SEARCH.SVC\" ends with the endpoint path \"/Search.svc\", which the session "
             "appends itself; use \"%s/\"" % (base, base)),
        ]
        for url, reason in cases:
            with self.subTest(url=url):
                self.server.reset()
                shutil.rmtree(self.folder(), ignore_errors=True)
                before = datetime.datetime.now(datetime.timezone.utc)
                s = capi.KXSession_Create(url.encode(), 3)
                message = ctypes.c_void_p(None)
                self.assertFalse(capi.KXSession_TestConnection(s, ctypes.byref(message)))
                tested = ctypes.string_at(message.value).decode()
                response = self.h.adopt("GetDatabasesResponse", capi.Browse_GetDatabases(s))
                record = self.h.new("ServiceLayerResponse")
                capi.GetDatabasesResponse_GetServiceLayerResponse(response, record)
                capi.KXSession_Destroy(s)
                after = datetime.datetime.now(datetime.timezone.utc)
                self.assertEqual(tested, NO_STATUS_TEXT + ": " + reason)
                self.assertEqual(capi.get("ServiceLayerResponse_GetResponseMessage", record),
                                 "GetDatabases FAILED: " + reason)
                self.assertEqual(capi.get("ServiceLayerResponse_GetErrorMessage", record),
                                 "GetDatabases FAILED: " + reason)
                # The connection test's line, then the call's failure, whose
                # entry ends with the reason.
                lines = [m.group(8) for m in map(LOG_LINE.match, self.read_lines(before, after))
                         if m.group(1) == "ERROR"]
                self.assertEqual(len(lines), 2, lines)
                self.assertEqual(lines[0], "KXSession_TestConnection: " + reason)
                self.assertTrue(lines[1].startswith("GetDatabases: Request failed and returned code: 0, "), lines)
                text = self.read_text(before, after)
                self.assertIn(" \n Response: GetDatabases FAILED: %s\n" % reason, text)
                # No piece of a password or key: they are made of these.
                for piece in ("cret", "Zx9", "Zq8"):
                    self.assertNotIn(piece, text)
                    self.assertNotIn(piece, tested)
                self.assertEqual(self.server.requests(), [])

    def test_a_session_id_in_the_path_stays_out_of_texts_and_the_log(self):
        # Taken as it is; the path parameter's value is hidden where a failure names the path or a redirect.
        before = datetime.datetime.now(datetime.timezone.utc)
        s = capi.KXSession_Create((self.server.url + ";jsessionid=Zq8Sid").encode(), 1)
        self.server.script([{"status": 404, "body": "gone"},
                            {"status": 302, "body": "moved",
                             "headers": [["Location", "/login;jsessionid=Zq8Sid?Zq8Token"]]}])
        errors = []
        for _ in range(2):
            response = self.h.adopt("GetDatabasesResponse", capi.Browse_GetDatabases(s))
            record = self.h.new("ServiceLayerResponse")
            capi.GetDatabasesResponse_GetServiceLayerResponse(response, record)
            errors.append(capi.get("ServiceLayerResponse_GetErrorMessage", record))
            self.assertEqual(capi.get("ServiceLayerResponse_GetResponseMessage", record), errors[-1])
        capi.KXSession_Destroy(s)
        after = datetime.datetime.now(datetime.timezone.utc)
        self.assertEqual([r["path"] for r in self.server.requests()], ["/svc;jsessionid=Zq8Sid/Browse.svc"] * 2)
        self.assertEqual(errors, [
            "GetDatabases FAILED: the server answered HTTP 404 (Not Found) for POST /svc;jsessionid=***/Browse.svc "
            "with no content type: \"gone\"",
            "GetDatabases FAILED: the server answered HTTP 302 (Found) for POST /svc;jsessionid=***/Browse.svc and "
            "redirects to \"/login;jsessionid=***?***\" (redirects are not followed)"])
        lines = self.read_lines(before, after)
        self.assertEqual(len(lines), 2, lines)
        self.assertTrue(all(line.startswith("[ERROR]") for line in lines), lines)
        text = self.read_text(before, after)
        for error in errors:
            self.assertIn(" \n Response: %s\n" % error, text)
        self.assertNotIn("Zq8", text)

    def test_a_request_sent_twice_is_logged(self):
        # The session's HTTP client has no logger: the file is where a script sees it.
        before = datetime.datetime.now(datetime.timezone.utc)
        s = capi.KXSession_Create(self.server.url.encode(), 2)
        self.h.adopt("GetDatabasesResponse", capi.Browse_GetDatabases(s))
        self.server.script([{"raw": ""}])  # closes the kept connection as the next request arrives
        self.h.adopt("GetDatabasesResponse", capi.Browse_GetDatabases(s))
        capi.KXSession_Destroy(s)
        after = datetime.datetime.now(datetime.timezone.utc)
        lines = [m.group(1) + " " + m.group(8) for m in map(LOG_LINE.match, self.read_lines(before, after))]
        self.assertEqual(lines, ["WARNING GetDatabases: the kept-alive connection was closed by the server before any "
                                 "answer; the request was sent again on a new connection"])
        self.assertEqual(len(self.server.requests()), 3)

    def test_two_sessions_share_the_day_file(self):
        before = datetime.datetime.now(datetime.timezone.utc)
        first = capi.KXSession_Create(self.server.url.encode(), 3)
        second = capi.KXSession_Create(self.server.url.encode(), 3)
        for s in (first, second, first):
            self.h.adopt("GetDatabasesResponse", capi.Browse_GetDatabases(s))
        capi.KXSession_Destroy(first)
        capi.KXSession_Destroy(second)
        after = datetime.datetime.now(datetime.timezone.utc)
        lines = [l for l in self.read_lines(before, after) if l.startswith("[DEBUG]")]
        self.assertGreaterEqual(len(lines), 3)


if __name__ == "__main__":
    unittest.main(verbosity=2)
