#!/usr/bin/python3
"""The search wrappers of the flat C interface driven through ctypes: search
values, the criteria that hold them, the three search requests and their
answer. The family sweep of capi_ctypes_test.py covers null handles, null
arguments and bad indexes of these rows; this module covers what the classes
do beyond their families.

Environment: HVX_CAPI_LIBRARY, HVX_CAPI_HEADER, HVX_SOURCE_DIR (as for
capi_ctypes_test.py)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from capi_binding import Handles, INT_MAX, INT_MIN, from_environment  # noqa: E402

capi = None


def setUpModule():
    global capi
    capi = from_environment()


def call(prefix, member, *args):
    return capi.get("%s_%s" % (prefix, member), *args)


# ------------------------------------------------------------ search value kinds

UNITTED = ("LowEndSearchValue", "HighEndSearchValue", "GreaterThanSearchValue", "LessThanSearchValue")


def fill_unitted(prefix, h, value, unit):
    call(prefix, "SetValue", h, value)
    call(prefix, "SetUnit", h, unit.encode())


def read_unitted(prefix, h):
    return call(prefix, "GetValue", h), call(prefix, "GetUnit", h)


class Kind:
    """One kind of value a criterion can hold: how to fill a handle of it with
    variant n of its sample values, and what a handle holds (None where no
    export reads the value back)."""

    def __init__(self, name, fill, read):
        self.name = name
        self.fill = fill
        self.read = read


def fill_between(h, n, handles):
    low, high = handles.new("LowEndSearchValue"), handles.new("HighEndSearchValue")
    fill_unitted("LowEndSearchValue", low, 1.5 + n, "MPa")
    fill_unitted("HighEndSearchValue", high, 9.5 + n, "GPa%d" % n)
    capi.BetweenSearchValue_SetLowEnd(h, low)
    capi.BetweenSearchValue_SetHighEnd(h, high)


def read_between(h, handles):
    low, high = handles.new("LowEndSearchValue"), handles.new("HighEndSearchValue")
    capi.BetweenSearchValue_GetLowEnd(h, low)
    capi.BetweenSearchValue_GetHighEnd(h, high)
    return read_unitted("LowEndSearchValue", low) + read_unitted("HighEndSearchValue", high)


def texts_kind(name, *members):
    def fill(h, n, handles):
        for member in members:
            call(name, "Set" + member, h, ("%s %d \u00e9" % (member, n)).encode())

    def read(h, handles):
        return tuple(call(name, "Get" + member, h) for member in members)
    return Kind(name, fill, read)


def unitted_kind(name):
    return Kind(name, lambda h, n, handles: fill_unitted(name, h, 5.0 + n, "MPa%d" % n),
                lambda h, handles: read_unitted(name, h))


def list_kind(name):
    def fill(h, n, handles):
        for text in ("a%d" % n, "b%d" % n):
            call(name, "AddValue", h, text.encode())
    return Kind(name, fill, lambda h, handles: None)


KINDS = [
    Kind("BetweenSearchValue", fill_between, read_between),
    texts_kind("BetweenDateTimesSearchValue", "LowEnd", "HighEnd"),
    list_kind("ContainsAllSearchValue"),
    list_kind("ContainsAnySearchValue"),
    texts_kind("ContainsSearchValue", "Value"),
    texts_kind("DoesNotContainSearchValue", "Value"),
    Kind("DoesNotExistSearchValue", lambda h, n, handles: None, lambda h, handles: ()),
    Kind("ExistsSearchValue", lambda h, n, handles: None, lambda h, handles: ()),
    Kind("ExactlySearchValue", lambda h, n, handles: capi.ExactlySearchValue_SetValue(h, 42 + n),
         lambda h, handles: (capi.ExactlySearchValue_GetValue(h),)),
    unitted_kind("GreaterThanSearchValue"),
    unitted_kind("LessThanSearchValue"),
    texts_kind("TabularColumnContainsSearchValue", "Value", "ColName"),
]


class SearchCriterionTest(unittest.TestCase):
    def setUp(self):
        self.h = Handles(capi)

    def tearDown(self):
        self.h.close()

    def filled(self, kind, n):
        v = self.h.new(kind.name)
        kind.fill(v, n, self.h)
        return v

    def set_value(self, criterion, kind, v):
        getattr(capi, "RecordSearchCriterion_Set" + kind.name)(criterion, v)

    def get_value(self, criterion, kind, out):
        getattr(capi, "RecordSearchCriterion_Get" + kind.name)(criterion, out)

    def type_text(self, criterion):
        return capi.get("RecordSearchCriterion_GetType", criterion)

    def test_each_setter_records_its_kind_and_replaces_the_value(self):
        c = self.h.new("RecordSearchCriterion")
        self.assertEqual(self.type_text(c), "")
        for kind in KINDS + KINDS[:1]:
            with self.subTest(kind=kind.name):
                self.set_value(c, kind, self.filled(kind, 0))
                self.assertEqual(self.type_text(c), kind.name)

    def test_value_read_back_is_the_copy_made_when_it_was_set(self):
        for kind in KINDS:
            with self.subTest(kind=kind.name):
                c = self.h.new("RecordSearchCriterion")
                v = capi.create(kind.name)
                kind.fill(v, 0, self.h)
                expected = kind.read(v, self.h)
                self.set_value(c, kind, v)
                # The caller changes its handle, then frees it: the criterion keeps its own copy.
                kind.fill(v, 1, self.h)
                capi.destroy(kind.name, v)
                out = self.h.new(kind.name)
                self.get_value(c, kind, out)
                self.assertEqual(kind.read(out, self.h), expected)
                self.assertEqual(self.type_text(c), kind.name)

    def test_a_value_of_another_class_leaves_out_unchanged(self):
        # Siblings with the same fields (greater than, less than) included.
        for held in KINDS:
            c = self.h.new("RecordSearchCriterion")
            self.set_value(c, held, self.filled(held, 0))
            for asked in KINDS:
                if asked is held:
                    continue
                with self.subTest(held=held.name, asked=asked.name):
                    out = self.filled(asked, 1)
                    before = asked.read(out, self.h)
                    self.get_value(c, asked, out)
                    self.assertEqual(asked.read(out, self.h), before)

    def test_nothing_is_copied_from_a_criterion_without_value(self):
        c = self.h.new("RecordSearchCriterion")
        for kind in KINDS:
            with self.subTest(kind=kind.name):
                out = self.filled(kind, 1)
                before = kind.read(out, self.h)
                self.get_value(c, kind, out)
                self.assertEqual(kind.read(out, self.h), before)

    def test_exists_replaces_a_greater_than_value(self):
        c = self.h.new("RecordSearchCriterion")
        greater = self.h.new("GreaterThanSearchValue")
        fill_unitted("GreaterThanSearchValue", greater, 5.0, "MPa")
        capi.RecordSearchCriterion_SetGreaterThanSearchValue(c, greater)
        self.assertEqual(self.type_text(c), "GreaterThanSearchValue")
        capi.RecordSearchCriterion_SetExistsSearchValue(c, self.h.new("ExistsSearchValue"))
        self.assertEqual(self.type_text(c), "ExistsSearchValue")
        out = self.h.new("GreaterThanSearchValue")
        fill_unitted("GreaterThanSearchValue", out, -1.0, "sentinel")
        capi.RecordSearchCriterion_GetGreaterThanSearchValue(c, out)
        self.assertEqual(read_unitted("GreaterThanSearchValue", out), (-1.0, "sentinel"))

    def test_a_null_value_keeps_value_and_type(self):
        c = self.h.new("RecordSearchCriterion")
        less = self.h.new("LessThanSearchValue")
        fill_unitted("LessThanSearchValue", less, 5.0, "kg")
        capi.RecordSearchCriterion_SetLessThanSearchValue(c, less)
        for kind in KINDS:
            with self.subTest(kind=kind.name):
                self.set_value(c, kind, None)
                self.assertEqual(self.type_text(c), "LessThanSearchValue")
                out = self.h.new("LessThanSearchValue")
                capi.RecordSearchCriterion_GetLessThanSearchValue(c, out)
                self.assertEqual(read_unitted("LessThanSearchValue", out), (5.0, "kg"))

    def read_attribute(self, c):
        out = self.h.new("AttributeReference")
        capi.AttributeReference_SetName(out, b"sentinel")
        capi.RecordSearchCriterion_GetSearchAttribute(c, out)
        return capi.get("AttributeReference_GetName", out), capi.AttributeReference_GetAttributeID(out)

    def test_search_attribute_is_stored_as_a_copy(self):
        c = self.h.new("RecordSearchCriterion")
        self.assertEqual(self.read_attribute(c), ("sentinel", 0))  # none: out unchanged
        attribute = capi.create("AttributeReference")
        capi.AttributeReference_SetName(attribute, b"Density")
        capi.AttributeReference_SetAttributeID(attribute, 17)
        capi.RecordSearchCriterion_SetSearchAttribute(c, attribute)
        capi.AttributeReference_SetName(attribute, b"changed")
        capi.destroy("AttributeReference", attribute)
        self.assertEqual(self.read_attribute(c), ("Density", 17))
        capi.RecordSearchCriterion_SetSearchAttribute(c, None)  # keeps the attribute
        self.assertEqual(self.read_attribute(c), ("Density", 17))


class SearchValueTest(unittest.TestCase):
    def setUp(self):
        self.h = Handles(capi)

    def tearDown(self):
        self.h.close()

    def test_texts_round_trip(self):
        cases = [  # (prefix, member, text)
            ("BetweenDateTimesSearchValue", "LowEnd", "2021-03-01T00:00:00Z"),
            ("BetweenDateTimesSearchValue", "HighEnd", "not a date <&>"),
            ("ContainsSearchValue", "Value", "stainless \u00e9"),
            ("DoesNotContainSearchValue", "Value", "cast"),
            ("TabularColumnContainsSearchValue", "Value", "Grade B"),
            ("TabularColumnContainsSearchValue", "ColName", "Supplier"),
            ("GreaterThanSearchValue", "Unit", "MPa"),
            ("LessThanSearchValue", "Unit", "\u00b0C"),
            ("LowEndSearchValue", "Unit", "kg/m^3"),
            ("HighEndSearchValue", "Unit", ""),
        ]
        for prefix, member, text in cases:
            with self.subTest(prefix=prefix, member=member):
                o = self.h.new(prefix)
                call(prefix, "Set" + member, o, text.encode())
                self.assertEqual(call(prefix, "Get" + member, o), text)
                call(prefix, "Set" + member, o, None)  # a null text keeps the value
                self.assertEqual(call(prefix, "Get" + member, o), text)

    def test_numbers_round_trip(self):
        cases = [("ExactlySearchValue", [7, -3, INT_MAX, INT_MIN, 0])] + \
                [(prefix, [2.5, -1e300, 0.0, 1e-300]) for prefix in UNITTED]
        for prefix, values in cases:
            o = self.h.new(prefix)
            self.assertEqual(call(prefix, "GetValue", o), 0)
            for value in values:
                with self.subTest(prefix=prefix, value=value):
                    call(prefix, "SetValue", o, value)
                    self.assertEqual(call(prefix, "GetValue", o), value)

    def bounds(self, between, out_low="LowEndSearchValue", out_high="HighEndSearchValue"):
        low, high = self.h.new(out_low), self.h.new(out_high)
        fill_unitted(out_low, low, -1.0, "unset")
        fill_unitted(out_high, high, -1.0, "unset")
        capi.BetweenSearchValue_GetLowEnd(between, low)
        capi.BetweenSearchValue_GetHighEnd(between, high)
        return read_unitted(out_low, low), read_unitted(out_high, high)

    def test_bounds_take_value_and_unit_from_any_unitted_handle(self):
        unset = (-1.0, "unset")
        self.assertEqual(self.bounds(self.h.new("BetweenSearchValue")), (unset, unset))
        for source in UNITTED:
            with self.subTest(source=source):
                between = self.h.new("BetweenSearchValue")
                low = capi.create(source)
                fill_unitted(source, low, 2.0, "MPa")
                capi.BetweenSearchValue_SetLowEnd(between, low)
                self.assertEqual(self.bounds(between), ((2.0, "MPa"), unset))
                fill_unitted(source, low, 3.0, "GPa")
                capi.BetweenSearchValue_SetHighEnd(between, low)
                capi.destroy(source, low)
                self.assertEqual(self.bounds(between), ((2.0, "MPa"), (3.0, "GPa")))
                # Read out into handles of the sibling classes as well.
                self.assertEqual(self.bounds(between, "GreaterThanSearchValue", "LessThanSearchValue"),
                                 ((2.0, "MPa"), (3.0, "GPa")))

    def test_bounds_refuse_a_handle_without_value_and_unit(self):
        between = self.h.new("BetweenSearchValue")
        low = self.h.new("LowEndSearchValue")
        fill_unitted("LowEndSearchValue", low, 4.0, "N")
        capi.BetweenSearchValue_SetLowEnd(between, low)
        for other in ("ContainsSearchValue", "ExactlySearchValue", "ExistsSearchValue", "BetweenSearchValue"):
            with self.subTest(other=other):
                o = self.h.new(other)
                capi.BetweenSearchValue_SetLowEnd(between, o)
                capi.BetweenSearchValue_SetHighEnd(between, o)
                self.assertEqual(self.bounds(between), ((4.0, "N"), (-1.0, "unset")))
                # Nor are they written into.
                capi.BetweenSearchValue_GetLowEnd(between, o)
        contains = self.h.new("ContainsSearchValue")
        capi.ContainsSearchValue_SetValue(contains, b"kept")
        capi.BetweenSearchValue_GetLowEnd(between, contains)
        self.assertEqual(capi.get("ContainsSearchValue_GetValue", contains), "kept")

    def test_a_criterion_keeps_the_bounds_it_was_given(self):
        c = self.h.new("RecordSearchCriterion")
        between = capi.create("BetweenSearchValue")
        low = self.h.new("LowEndSearchValue")
        fill_unitted("LowEndSearchValue", low, 1.0, "MPa")
        capi.BetweenSearchValue_SetLowEnd(between, low)
        capi.RecordSearchCriterion_SetBetweenSearchValue(c, between)
        # Replacing the caller's bound, then freeing its handles, leaves the criterion's value.
        fill_unitted("LowEndSearchValue", low, 8.0, "GPa")
        capi.BetweenSearchValue_SetLowEnd(between, low)
        capi.destroy("BetweenSearchValue", between)
        out = self.h.new("BetweenSearchValue")
        capi.RecordSearchCriterion_GetBetweenSearchValue(c, out)
        self.assertEqual(self.bounds(out), ((1.0, "MPa"), (-1.0, "unset")))


# ------------------------------------------------------------ requests and answer

class SearchRequestTest(unittest.TestCase):
    def setUp(self):
        self.h = Handles(capi)

    def tearDown(self):
        self.h.close()

    def test_new_requests_hold_their_defaults(self):
        cases = [  # (prefix, getter, value)
            ("RecordNameSearchRequest", "GetSearchFullNames", True),
            ("RecordNameSearchRequest", "GetSearchShortNames", False),
            ("RecordNameSearchRequest", "GetCaseSensitiveNames", False),
            ("RecordNameSearchRequest", "GetPopulateGUIDs", False),
            ("CriteriaSearch", "GetSearchMode", 2),
            ("CriteriaSearch", "GetSearchFilter", 0),
            ("CriteriaSearch", "GetPopulateGUIDs", False),
            ("SimpleTextSearch", "GetPopulateGUIDs", False),
        ]
        for prefix, getter, value in cases:
            with self.subTest(prefix=prefix, getter=getter):
                self.assertIs(call(prefix, getter, self.h.new(prefix)), value)

    def test_texts_round_trip(self):
        cases = [  # (prefix, member, text)
            ("SimpleTextSearch", "DBKey", "Sample_Alloys"),
            ("SimpleTextSearch", "SearchValue", "stainless & <316>"),
            ("CriteriaSearch", "DBKey", "Sample_Coatings"),
            ("RecordNameSearchRequest", "RecordName", "Alloy HX-10 \u00e9"),
        ]
        for prefix, member, text in cases:
            with self.subTest(prefix=prefix, member=member):
                o = self.h.new(prefix)
                call(prefix, "Set" + member, o, text.encode())
                self.assertEqual(call(prefix, "Get" + member, o), text)
                call(prefix, "Set" + member, o, None)
                self.assertEqual(call(prefix, "Get" + member, o), text)

    def test_flags_round_trip_one_at_a_time(self):
        cases = [  # (prefix, flags)
            ("RecordNameSearchRequest", ["PopulateGUIDs", "SearchFullNames", "SearchShortNames", "CaseSensitiveNames"]),
            ("CriteriaSearch", ["PopulateGUIDs"]),
            ("SimpleTextSearch", ["PopulateGUIDs"]),
        ]
        for prefix, flags in cases:
            o = self.h.new(prefix)
            for flag in flags:
                for value in (True, False, True):
                    with self.subTest(prefix=prefix, flag=flag, value=value):
                        before = {f: call(prefix, "Get" + f, o) for f in flags if f != flag}
                        call(prefix, "Set" + flag, o, value)
                        self.assertIs(call(prefix, "Get" + flag, o), value)
                        self.assertEqual({f: call(prefix, "Get" + f, o) for f in flags if f != flag}, before)

    def test_search_mode_and_filter_outside_their_tables_are_ignored(self):
        cases = [  # (member, values stored, values ignored)
            ("SearchMode", [0, 1, 2], [3, -1, INT_MAX, INT_MIN, 256]),
            ("SearchFilter", [0, 3, 18], [19, -1, INT_MAX, INT_MIN, 256]),
        ]
        for member, stored, ignored in cases:
            o = self.h.new("CriteriaSearch")
            for value in stored:
                with self.subTest(member=member, value=value):
                    call("CriteriaSearch", "Set" + member, o, value)
                    self.assertEqual(call("CriteriaSearch", "Get" + member, o), value)
            for value in ignored:
                with self.subTest(member=member, value=value):
                    call("CriteriaSearch", "Set" + member, o, value)
                    self.assertEqual(call("CriteriaSearch", "Get" + member, o), stored[-1])

    def read_table(self, request):
        out = self.h.new("TableReference")
        capi.TableReference_SetName(out, b"sentinel")
        capi.RecordNameSearchRequest_GetTable(request, out)
        return capi.get("TableReference_GetName", out), capi.TableReference_GetID(out)

    def test_table_is_stored_as_a_copy_and_replaced_but_never_removed(self):
        r = self.h.new("RecordNameSearchRequest")
        self.assertEqual(self.read_table(r), ("sentinel", 0))
        for name, identity in (("Wrought steels", 1), ("Cast irons", 2)):
            with self.subTest(name=name):
                table = capi.create("TableReference")
                capi.TableReference_SetName(table, name.encode())
                capi.TableReference_SetID(table, identity)
                capi.RecordNameSearchRequest_SetTable(r, table)
                capi.TableReference_SetName(table, b"changed")
                capi.destroy("TableReference", table)
                self.assertEqual(self.read_table(r), (name, identity))
                capi.RecordNameSearchRequest_SetTable(r, None)
                self.assertEqual(self.read_table(r), (name, identity))

    def test_restrict_to_tables_are_copies(self):
        r = self.h.new("SimpleTextSearch")
        table = self.h.new("PartialTableReference")
        for name in ("Wrought steels", "Coatings"):
            capi.PartialTableReference_SetTableName(table, name.encode())
            capi.SimpleTextSearch_AddRestrictToTable(r, table)
        capi.PartialTableReference_SetTableName(table, b"changed")
        self.assertEqual(capi.SimpleTextSearch_GetNumberOfRestrictToTables(r), 2)
        # PartialTableReference has no getters: a TableReference is one and reads it.
        cases = [(0, "Wrought steels"), (1, "Coatings"), (2, "sentinel"), (-1, "sentinel")]
        for index, name in cases:
            with self.subTest(index=index):
                out = self.h.new("TableReference")
                capi.TableReference_SetName(out, b"sentinel")
                capi.SimpleTextSearch_GetRestrictToTable(r, out, index)
                self.assertEqual(capi.get("TableReference_GetName", out), name)
        capi.SimpleTextSearch_ClearRestrictToTables(r)
        self.assertEqual(capi.SimpleTextSearch_GetNumberOfRestrictToTables(r), 0)

    def criterion(self, value, unit):
        c = self.h.new("RecordSearchCriterion")
        v = self.h.new("GreaterThanSearchValue")
        fill_unitted("GreaterThanSearchValue", v, value, unit)
        capi.RecordSearchCriterion_SetGreaterThanSearchValue(c, v)
        return c

    def read_criterion(self, request, index):
        out = self.h.new("RecordSearchCriterion")
        capi.RecordSearchCriterion_SetExistsSearchValue(out, self.h.new("ExistsSearchValue"))
        capi.CriteriaSearch_GetSearchCriteria(request, out, index)
        value = self.h.new("GreaterThanSearchValue")
        capi.RecordSearchCriterion_GetGreaterThanSearchValue(out, value)
        return capi.get("RecordSearchCriterion_GetType", out), read_unitted("GreaterThanSearchValue", value)

    def test_criteria_are_added_as_copies(self):
        r = self.h.new("CriteriaSearch")
        first = self.criterion(5.0, "MPa")
        capi.CriteriaSearch_AddSearchCriteria(r, first)
        capi.CriteriaSearch_AddSearchCriteria(r, self.criterion(7.0, "GPa"))
        # Changing the caller's criterion after adding it leaves the request's copy.
        capi.RecordSearchCriterion_SetExistsSearchValue(first, self.h.new("ExistsSearchValue"))
        self.assertEqual(capi.CriteriaSearch_GetNumberOfSearchCriteria(r), 2)
        cases = [  # (index, what `out` holds afterwards)
            (0, ("GreaterThanSearchValue", (5.0, "MPa"))),
            (1, ("GreaterThanSearchValue", (7.0, "GPa"))),
            (2, ("ExistsSearchValue", (0.0, ""))),
            (-1, ("ExistsSearchValue", (0.0, ""))),
        ]
        for index, expected in cases:
            with self.subTest(index=index):
                self.assertEqual(self.read_criterion(r, index), expected)
        capi.CriteriaSearch_ClearSearchCriteria(r)
        self.assertEqual(capi.CriteriaSearch_GetNumberOfSearchCriteria(r), 0)

    def test_answer_lists_and_outcome_before_a_call(self):
        response = self.h.new("SimpleTextSearchResponse")
        hit = self.h.new("SearchResult")
        for _ in range(3):
            capi.SimpleTextSearchResponse_AddSearchResult(response, hit)
        self.assertEqual(capi.SimpleTextSearchResponse_GetNumberOfSearchResults(response), 3)
        out = self.h.new("SearchResult")
        capi.SimpleTextSearchResponse_GetSearchResults(response, out, 2)
        self.assertEqual(capi.get("SearchResult_GetShortName", out), "")
        capi.SimpleTextSearchResponse_ClearSearchResults(response)
        self.assertEqual(capi.SimpleTextSearchResponse_GetNumberOfSearchResults(response), 0)
        outcome = self.h.new("ServiceLayerResponse")
        capi.SimpleTextSearchResponse_GetServiceLayerResponse(response, outcome)
        self.assertEqual(capi.ServiceLayerResponse_GetResponseCode(outcome), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
