#!/usr/bin/python3
"""The value wrappers of the flat C interface driven from Python through
ctypes: functional data, attribute values, tables built for an import. Values
read from answers are tested from C++ (CAPITypedValuesTest.cpp).

Environment: HVX_CAPI_LIBRARY, HVX_CAPI_HEADER, HVX_SOURCE_DIR, as for
capi_ctypes_test.py."""

import ctypes
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from capi_binding import Handles, from_environment  # noqa: E402

capi = None


def setUpModule():
    global capi
    capi = from_environment()


def ref(getter, owner, index=None, before=None):
    """The pointer a reference getter writes into a variable holding `before`."""
    out = ctypes.c_void_p(before)
    if index is None:
        getter(owner, ctypes.byref(out))
    else:
        getter(owner, ctypes.byref(out), index)
    return out.value


class ValueTest(unittest.TestCase):
    def setUp(self):
        self.h = Handles(capi)

    def tearDown(self):
        self.h.close()

    def new(self, prefix, **setters):
        """A new handle with members set: name=value calls <prefix>_Set<name>."""
        handle = self.h.new(prefix)
        for member, value in setters.items():
            getattr(capi, "%s_Set%s" % (prefix, member))(handle, value)
        return handle


# ------------------------------------------------------------ functional data

class FunctionalScalarTest(ValueTest):
    def test_scalars_start_at_their_defaults_and_read_back(self):
        cases = [  # (class, member, default, values)
            ("XYPoint", "Y", 0.0, [-1.5, 1e300, 0.0]),
            ("XYRange", "LowerY", 0.0, [2.25, -7.0]),
            ("XYRange", "UpperY", 0.0, [3.5]),
            ("FloatFunctionalPointValue", "Value", 0.0, [12.5, -0.0]),
            ("FloatFunctionalPointValue", "Estimated", False, [True, False]),
            ("FloatFunctionalRangeValue", "LowValue", 0.0, [1.0]),
            ("FloatFunctionalRangeValue", "HighValue", 0.0, [9.75]),
            ("FloatFunctionalRangeValue", "Estimated", False, [True]),
            ("PointValueWithParameters", "Value", 0.0, [293.15]),
            ("FloatFunctionalGraph", "HideGraph", False, [True, False]),
            ("FloatFunctionalGraph", "LogarithmicYAxis", False, [True]),
            ("FloatFunctionalSeriesGraph", "HideGraph", False, [True]),
            ("FloatFunctionalSeriesGraph", "LogarithmicYAxis", False, [True, False]),
            # Decorations are stored as given: nothing looks them up by position.
            ("FloatFunctionalGriddedDataType", "Decoration", 3, [0, 2, 7, -1]),
            ("Series", "Decoration", 1, [7, 0, 3]),
        ]
        for cls, member, default, values in cases:
            o = self.h.new(cls)
            getter = getattr(capi, "%s_Get%s" % (cls, member))
            self.assertEqual(getter(o), default, "%s.%s when new" % (cls, member))
            for value in values:
                with self.subTest(cls=cls, member=member, value=value):
                    getattr(capi, "%s_Set%s" % (cls, member))(o, value)
                    self.assertEqual(getter(o), value)

    def test_xy_data_are_not_estimated_when_new(self):
        for cls in ("XYPoint", "XYRange"):
            with self.subTest(cls=cls):
                self.assertFalse(getattr(capi, cls + "_GetIsEstimated")(self.h.new(cls)))

    def test_constraint_label(self):
        c = self.new("Constraint")
        self.assertEqual(capi.get("Constraint_GetLabel", c), "")
        capi.Constraint_SetLabel(c, "T \u2264 400 K".encode())
        self.assertEqual(capi.get("Constraint_GetLabel", c), "T \u2264 400 K")
        capi.Constraint_SetLabel(c, None)
        self.assertEqual(capi.get("Constraint_GetLabel", c), "T \u2264 400 K")


class XYDataTest(ValueTest):
    def kinds(self, data):
        return (capi.get("XYData_GetType", data), capi.XYData_GetNumberOfXYPoints(data),
                capi.XYData_GetNumberOfXYRanges(data))

    def read_range(self, data, index):
        out = self.new("XYRange", LowerY=-99.0, UpperY=-99.0)
        capi.XYData_GetXYRange(data, out, index)
        return capi.XYRange_GetLowerY(out), capi.XYRange_GetUpperY(out)

    def read_point(self, data, index):
        out = self.new("XYPoint", Y=-99.0)
        capi.XYData_GetXYPoint(data, out, index)
        return capi.XYPoint_GetY(out)

    def test_one_list_read_as_the_kind_of_its_first_element(self):
        data = self.h.new("XYData")
        self.assertEqual(self.kinds(data), ("Unknown", 0, 0))
        capi.XYData_AddXYRange(data, self.new("XYRange", LowerY=1.0, UpperY=2.0))
        self.assertEqual(self.kinds(data), ("XYRange", 0, 1))
        capi.XYData_AddXYPoint(data, self.new("XYPoint", Y=5.0))
        self.assertEqual(self.kinds(data), ("XYRange", 0, 2))
        cases = [  # (reader, index, what out holds afterwards)
            (self.read_range, 0, (1.0, 2.0)),
            (self.read_range, 1, (-99.0, -99.0)),  # the point is no range
            (self.read_range, 2, (-99.0, -99.0)),
            (self.read_point, 0, -99.0),  # a list of ranges gives no point
            (self.read_point, 1, -99.0),
        ]
        for reader, index, expected in cases:
            with self.subTest(reader=reader.__name__, index=index):
                self.assertEqual(reader(data, index), expected)

    def test_points_first(self):
        data = self.h.new("XYData")
        for y in (1.5, 2.5):
            capi.XYData_AddXYPoint(data, self.new("XYPoint", Y=y))
        capi.XYData_AddXYRange(data, self.new("XYRange", LowerY=1.0))
        self.assertEqual(self.kinds(data), ("XYPoint", 3, 0))
        self.assertEqual([self.read_point(data, i) for i in range(4)], [1.5, 2.5, -99.0, -99.0])
        self.assertEqual(self.read_range(data, 2), (-99.0, -99.0))

    def test_either_clearer_empties_the_whole_list(self):
        for clearer in ("XYData_ClearXYPoints", "XYData_ClearXYRanges"):
            with self.subTest(clearer=clearer):
                data = self.h.new("XYData")
                capi.XYData_AddXYRange(data, self.h.new("XYRange"))
                capi.XYData_AddXYPoint(data, self.h.new("XYPoint"))
                getattr(capi, clearer)(data)
                self.assertEqual(self.kinds(data), ("Unknown", 0, 0))

    def test_added_points_are_copies(self):
        data = self.h.new("XYData")
        point = capi.create("XYPoint")
        capi.XYPoint_SetY(point, 4.0)
        capi.XYData_AddXYPoint(data, point)
        capi.XYPoint_SetY(point, 8.0)
        capi.destroy("XYPoint", point)
        self.assertEqual(self.read_point(data, 0), 4.0)

    def test_type_of_a_null_handle(self):
        self.assertIsNone(capi.XYData_GetType(None))


class FloatFunctionalValuesTest(ValueTest):
    def kinds(self, values):
        return (capi.get("FloatFunctionalValues_GetValueType", values),
                capi.FloatFunctionalValues_GetNumberOfPointValues(values),
                capi.FloatFunctionalValues_GetNumberOfRangeValues(values))

    def read_point(self, values, index):
        out = self.new("FloatFunctionalPointValue", Value=-99.0)
        capi.FloatFunctionalValues_GetPointValue(values, out, index)
        return capi.FloatFunctionalPointValue_GetValue(out)

    def read_range(self, values, index):
        out = self.new("FloatFunctionalRangeValue", LowValue=-99.0, HighValue=-99.0)
        capi.FloatFunctionalValues_GetRangeValue(values, out, index)
        return (capi.FloatFunctionalRangeValue_GetLowValue(out), capi.FloatFunctionalRangeValue_GetHighValue(out))

    def test_kind_of_the_first_value(self):
        cases = [  # (values added, kinds afterwards)
            ([], (None, 0, 0)),
            (["range"], ("FloatFunctionalRangedValue", 0, 1)),
            (["point"], ("FloatFunctionalPointValue", 1, 0)),
            (["point", "range", "point"], ("FloatFunctionalPointValue", 3, 0)),
            (["range", "point"], ("FloatFunctionalRangedValue", 0, 2)),
        ]
        for added, expected in cases:
            with self.subTest(added=added):
                values = self.h.new("FloatFunctionalValues")
                for kind in added:
                    if kind == "point":
                        capi.FloatFunctionalValues_AddPointValue(values, self.h.new("FloatFunctionalPointValue"))
                    else:
                        capi.FloatFunctionalValues_AddRangeValue(values, self.h.new("FloatFunctionalRangeValue"))
                self.assertEqual(self.kinds(values), expected)

    def test_values_of_the_other_class_are_not_copied(self):
        values = self.h.new("FloatFunctionalValues")
        capi.FloatFunctionalValues_AddPointValue(values, self.new("FloatFunctionalPointValue", Value=3.0))
        capi.FloatFunctionalValues_AddRangeValue(values, self.new("FloatFunctionalRangeValue", LowValue=1.0,
                                                                  HighValue=2.0))
        self.assertEqual([self.read_point(values, i) for i in (0, 1, 2, -1)], [3.0, -99.0, -99.0, -99.0])
        self.assertEqual({self.read_range(values, i) for i in (0, 1, 2)}, {(-99.0, -99.0)})

    def test_ranges_first(self):
        values = self.h.new("FloatFunctionalValues")
        capi.FloatFunctionalValues_AddRangeValue(values, self.new("FloatFunctionalRangeValue", LowValue=1.0,
                                                                  HighValue=2.0))
        self.assertEqual(self.read_range(values, 0), (1.0, 2.0))
        self.assertEqual(self.read_point(values, 0), -99.0)

    def test_either_clearer_empties_the_whole_list(self):
        for clearer in ("FloatFunctionalValues_ClearPointValues", "FloatFunctionalValues_ClearRangeValues"):
            with self.subTest(clearer=clearer):
                values = self.h.new("FloatFunctionalValues")
                capi.FloatFunctionalValues_AddPointValue(values, self.h.new("FloatFunctionalPointValue"))
                capi.FloatFunctionalValues_AddRangeValue(values, self.h.new("FloatFunctionalRangeValue"))
                getattr(capi, clearer)(values)
                self.assertEqual(self.kinds(values), (None, 0, 0))

    def test_value_type_of_a_null_handle(self):
        self.assertIsNone(capi.FloatFunctionalValues_GetValueType(None))


class PlainListTest(ValueTest):
    """The lists of one class: counter, item getter, adder, clearer."""

    # (owner, element class, counter, item getter, adder, clearer); series are told apart by decoration
    LISTS = [
        ("FloatFunctionalGraph", "Series", "GetNumberOfSeries", "GetSeries", "AddSeries", "ClearSeries"),
        ("FloatFunctionalSeriesGraph", "Series", "GetNumberOfSeries", "GetSeries", "AddSeries", "ClearSeries"),
        ("Constraints", "Constraint", "GetNumberOfConstraints", "GetConstraint", "AddConstraint",
         "ClearConstraints"),
        ("ParameterReferencesAndValues", "ParameterReferenceAndValue", "GetNumberOfParameterWithValues",
         "GetParameterWithValues", "AddParameterWithValue", "ClearParameterWithValues"),
        ("Parameters", "ParameterInformation", "GetNumberOfParameters", "GetParameter", "AddParameter",
         "ClearParameters"),
    ]

    def test_add_count_get_clear(self):
        for owner_class, element_class, *names in self.LISTS:
            with self.subTest(owner=owner_class):
                count, get, add, clear = [getattr(capi, "%s_%s" % (owner_class, n)) for n in names]
                read = capi.Series_GetDecoration if element_class == "Series" else None
                owner = self.h.new(owner_class)
                for decoration in (0, 2):
                    element = capi.create(element_class)
                    if read:
                        capi.Series_SetDecoration(element, decoration)
                    add(owner, element)
                    capi.destroy(element_class, element)  # the list holds its own copy
                self.assertEqual(count(owner), 2)
                if read:
                    for index, expected in ((0, 0), (1, 2), (2, 5), (-1, 5)):
                        out = self.h.new(element_class)
                        capi.Series_SetDecoration(out, 5)
                        get(owner, out, index)
                        self.assertEqual(read(out), expected)
                clear(owner)
                self.assertEqual(count(owner), 0)

    def test_a_constraint_changed_after_adding_stays_as_added(self):
        constraints = self.h.new("Constraints")
        constraint = self.h.new("Constraint")
        capi.Constraint_SetLabel(constraint, b"at 20 C")
        parameter = self.h.new("ParameterReference")
        capi.ParameterReference_SetName(parameter, b"Temperature")
        capi.Constraint_SetParameter(constraint, parameter)
        capi.Constraints_AddConstraint(constraints, constraint)
        capi.Constraint_SetLabel(constraint, b"changed")
        capi.ParameterReference_SetName(parameter, b"changed")
        capi.Constraint_SetParameter(constraint, parameter)

        out = self.h.new("Constraint")
        capi.Constraints_GetConstraint(constraints, out, 0)
        self.assertEqual(capi.get("Constraint_GetLabel", out), "at 20 C")
        read = self.h.new("ParameterReference")
        capi.Constraint_GetParameter(out, read)
        self.assertEqual(capi.get("ParameterReference_GetName", read), "Temperature")


class FunctionalObjectTest(ValueTest):
    def parameters(self, count):
        p = self.h.new("Parameters")
        for _ in range(count):
            capi.Parameters_AddParameter(p, self.h.new("ParameterInformation"))
        return p

    def test_new_gridded_value_holds_no_values_and_no_default_x_axis(self):
        gridded = self.h.new("FloatFunctionalGriddedDataType")
        out = self.h.new("FloatFunctionalValues")
        capi.FloatFunctionalValues_AddPointValue(out, self.h.new("FloatFunctionalPointValue"))
        capi.FloatFunctionalGriddedDataType_GetValues(gridded, out)
        self.assertEqual(capi.FloatFunctionalValues_GetNumberOfPointValues(out), 1)  # unchanged
        x_axis = self.h.new("ParameterInformation")
        capi.FloatFunctionalGriddedDataType_GetDefaultXAxisParameter(gridded, x_axis)

        values = self.h.new("FloatFunctionalValues")
        capi.FloatFunctionalValues_AddRangeValue(values, self.h.new("FloatFunctionalRangeValue"))
        capi.FloatFunctionalGriddedDataType_SetValues(gridded, values)
        capi.FloatFunctionalValues_ClearRangeValues(values)  # the stored copy keeps its own list
        capi.FloatFunctionalGriddedDataType_GetValues(gridded, out)
        self.assertEqual(self.kinds(out), (0, 1))

    @staticmethod
    def kinds(values):
        return (capi.FloatFunctionalValues_GetNumberOfPointValues(values),
                capi.FloatFunctionalValues_GetNumberOfRangeValues(values))

    def test_new_series_copies_out_empty_members(self):
        series = self.h.new("Series")
        out = self.h.new("XYData")
        capi.XYData_AddXYPoint(out, self.h.new("XYPoint"))
        capi.Series_GetXYPoints(series, out)
        self.assertEqual(capi.get("XYData_GetType", out), "Unknown")
        constraints = self.h.new("Constraints")
        capi.Constraints_AddConstraint(constraints, self.h.new("Constraint"))
        capi.Series_GetConstraints(series, constraints)
        self.assertEqual(capi.Constraints_GetNumberOfConstraints(constraints), 0)

    def test_series_value_with_a_graph_of_one_series(self):
        graph = self.h.new("FloatFunctionalSeriesGraph")
        series = self.new("Series", Decoration=2)
        data = self.h.new("XYData")
        capi.XYData_AddXYPoint(data, self.new("XYPoint", Y=6.5))
        capi.Series_SetXYPoints(series, data)
        capi.FloatFunctionalSeriesGraph_AddSeries(graph, series)
        self.assertEqual(capi.FloatFunctionalSeriesGraph_GetNumberOfSeries(graph), 1)
        value = self.h.new("FloatFunctionalSeriesDataType")
        capi.FloatFunctionalSeriesDataType_SetGraph(value, graph)
        capi.FloatFunctionalSeriesGraph_ClearSeries(graph)

        copy = self.h.new("FloatFunctionalSeriesGraph")
        capi.FloatFunctionalSeriesDataType_GetGraph(value, copy)
        self.assertEqual(capi.FloatFunctionalSeriesGraph_GetNumberOfSeries(copy), 1)
        first = self.h.new("Series")
        capi.FloatFunctionalSeriesGraph_GetSeries(copy, first, 0)
        self.assertEqual(capi.Series_GetDecoration(first), 2)
        points = self.h.new("XYData")
        capi.Series_GetXYPoints(first, points)
        point = self.h.new("XYPoint")
        capi.XYData_GetXYPoint(points, point, 0)
        self.assertEqual(capi.XYPoint_GetY(point), 6.5)

    def test_parameter_lists_of_both_functional_values(self):
        for prefix in ("FloatFunctionalSeriesDataType", "FloatFunctionalGriddedDataType"):
            with self.subTest(prefix=prefix):
                value = self.h.new(prefix)
                out = self.parameters(1)
                getattr(capi, prefix + "_GetParameters")(value, out)  # a new value holds an empty list
                self.assertEqual(capi.Parameters_GetNumberOfParameters(out), 0)
                given = capi.create("Parameters")
                for _ in range(2):
                    capi.Parameters_AddParameter(given, self.h.new("ParameterInformation"))
                getattr(capi, prefix + "_SetParameters")(value, given)
                capi.destroy("Parameters", given)
                getattr(capi, prefix + "_SetParameters")(value, None)  # keeps the member
                getattr(capi, prefix + "_GetParameters")(value, out)
                self.assertEqual(capi.Parameters_GetNumberOfParameters(out), 2)

    def test_parameter_with_value_lists_of_a_point_value(self):
        point = self.new("PointValueWithParameters", Value=1.25)
        at = self.h.new("ParameterReferencesAndValues")
        pair = self.h.new("ParameterReferenceAndValue")
        parameter = self.h.new("ParameterReference")
        capi.ParameterReference_SetName(parameter, b"Strain rate")
        capi.ParameterReferenceAndValue_SetParameter(pair, parameter)
        capi.ParameterReferenceAndValue_SetParameterValue(pair, self.h.new("ParameterValue"))
        capi.ParameterReferencesAndValues_AddParameterWithValue(at, pair)
        capi.PointValueWithParameters_SetValueParameters(point, at)
        capi.ParameterReferencesAndValues_ClearParameterWithValues(at)

        capi.PointValueWithParameters_GetValueParameters(point, at)
        self.assertEqual(capi.ParameterReferencesAndValues_GetNumberOfParameterWithValues(at), 1)
        out = self.h.new("ParameterReferenceAndValue")
        capi.ParameterReferencesAndValues_GetParameterWithValues(at, out, 0)
        read = self.h.new("ParameterReference")
        capi.ParameterReferenceAndValue_GetParameter(out, read)
        self.assertEqual(capi.get("ParameterReference_GetName", read), "Strain rate")
        capi.ParameterReferenceAndValue_GetParameterValue(out, self.h.new("ParameterValue"))
        self.assertEqual(capi.PointValueWithParameters_GetValue(point), 1.25)

    def test_setters_store_copies(self):
        # Each setter given a handle the caller changes and frees at once.
        cases = [  # (holder, setter, member class, getter, how to change it, how to read it)
            ("Series", "SetConstraints", "Constraints", "GetConstraints",
             lambda c: capi.Constraints_AddConstraint(c, self.h.new("Constraint")),
             capi.Constraints_GetNumberOfConstraints),
            ("Series", "SetXYPoints", "XYData", "GetXYPoints",
             lambda d: capi.XYData_AddXYRange(d, self.h.new("XYRange")), capi.XYData_GetNumberOfXYRanges),
            ("FloatFunctionalPointValue", "SetConstraints", "Constraints", "GetConstraints",
             lambda c: capi.Constraints_AddConstraint(c, self.h.new("Constraint")),
             capi.Constraints_GetNumberOfConstraints),
            ("FloatFunctionalRangeValue", "SetConstraints", "Constraints", "GetConstraints",
             lambda c: capi.Constraints_AddConstraint(c, self.h.new("Constraint")),
             capi.Constraints_GetNumberOfConstraints),
            ("FloatFunctionalGriddedDataType", "SetValues", "FloatFunctionalValues", "GetValues",
             lambda v: capi.FloatFunctionalValues_AddPointValue(v, self.h.new("FloatFunctionalPointValue")),
             capi.FloatFunctionalValues_GetNumberOfPointValues),
            ("FloatFunctionalSeriesDataType", "SetGraph", "FloatFunctionalSeriesGraph", "GetGraph",
             lambda g: capi.FloatFunctionalSeriesGraph_AddSeries(g, self.h.new("Series")),
             capi.FloatFunctionalSeriesGraph_GetNumberOfSeries),
        ]
        for holder_class, setter, member_class, getter, change, read in cases:
            with self.subTest(holder=holder_class, setter=setter):
                holder = self.h.new(holder_class)
                member = capi.create(member_class)
                change(member)
                getattr(capi, "%s_%s" % (holder_class, setter))(holder, member)
                change(member)
                capi.destroy(member_class, member)
                out = self.h.new(member_class)
                getattr(capi, "%s_%s" % (holder_class, getter))(holder, out)
                self.assertEqual(read(out), 1)

    def test_object_members_without_readers_survive_copies(self):
        # Setters and getters of members whose classes have no readers here:
        # the copies must stay valid after the caller frees its handles.
        cases = [
            ("FloatFunctionalSeriesGraph", "XAxisParameter", "ParameterInformation"),
            ("FloatFunctionalGriddedDataType", "DefaultXAxisParameter", "ParameterInformation"),
            ("XYPoint", "ParameterValue", "ParameterValue"),
            ("XYRange", "ParameterValue", "ParameterValue"),
            ("Constraint", "ParameterValue", "ParameterValue"),
        ]
        for holder_class, member, member_class in cases:
            with self.subTest(holder=holder_class, member=member):
                holder = self.h.new(holder_class)
                given = capi.create(member_class)
                getattr(capi, "%s_Set%s" % (holder_class, member))(holder, given)
                capi.destroy(member_class, given)
                getattr(capi, "%s_Get%s" % (holder_class, member))(holder, self.h.new(member_class))


# ------------------------------------------------------------ attribute values

class AttributeValueTest(ValueTest):
    def test_identity_fields(self):
        a = self.h.new("AttributeValue")
        self.assertEqual((capi.get("AttributeValue_GetAttributeName", a),
                          capi.get("AttributeValue_GetAttributeStandardName", a),
                          capi.get("AttributeValue_GetDataType", a), capi.AttributeValue_GetAttributeID(a)),
                         ("", "", "", 0))
        capi.AttributeValue_SetAttributeName(a, b"Yield strength")
        capi.AttributeValue_SetAttributeName(a, None)
        capi.AttributeValue_SetAttributeID(a, 1204)
        self.assertEqual(capi.get("AttributeValue_GetAttributeName", a), "Yield strength")
        self.assertEqual(capi.AttributeValue_GetAttributeID(a), 1204)

    def test_tabular_reference_of_a_value_without_a_table(self):
        a = self.h.new("AttributeValue")
        cases = [("null handle", None), ("no value", a)]
        for name, handle in cases:
            with self.subTest(case=name):
                self.assertIsNone(ref(capi.AttributeValue_GetTabularDataTypeRef, handle, before=0x5EED))
        capi.AttributeValue_GetTabularDataTypeRef(a, None)


# ------------------------------------------------------------ tables

class TableTest(ValueTest):
    def table(self, *columns):
        t = self.h.new("TabularDataType")
        for name in columns:
            capi.TabularDataType_AddColumn(t, name.encode())
        return t

    @staticmethod
    def row(table, index):
        return ref(capi.TabularDataType_GetTabularDataRowRefs, table, index)

    @staticmethod
    def new_row(table):
        return ref(capi.TabularDataType_CreateRowRef, table)

    @staticmethod
    def cells(row):
        return capi.TabularDataRow_GetNumberOfCellRefs(row)

    def test_columns(self):
        t = self.table("Thickness", "", "Thickness")  # names are not checked
        self.assertEqual(capi.TabularDataType_GetNumberOfColumnRefs(t), 3)
        columns = [ref(capi.TabularDataType_GetColumnRefs, t, i) for i in range(3)]
        self.assertEqual([capi.get("TabularColumn_GetName", c) for c in columns], ["Thickness", "", "Thickness"])
        self.assertEqual([capi.TabularColumn_GetType(c) for c in columns], [0, 0, 0])
        for value in (3, 4, 9, -2):  # stored as given: nothing looks a column type up by position
            capi.TabularColumn_SetType(columns[0], value)
            self.assertEqual(capi.TabularColumn_GetType(columns[0]), value)
        capi.TabularDataType_AddColumn(t, None)
        self.assertEqual(capi.TabularDataType_GetNumberOfColumnRefs(t), 3)
        # Borrowed addresses do not move when the table grows.
        for i in range(20):
            capi.TabularDataType_AddColumn(t, b"more")
        self.assertEqual([ref(capi.TabularDataType_GetColumnRefs, t, i) for i in range(3)], columns)
        for index in (-1, 23, 2 ** 31 - 1):
            self.assertEqual(ref(capi.TabularDataType_GetColumnRefs, t, index, before=0x5EED), 0x5EED)

    def test_every_row_keeps_one_cell_per_column(self):
        t = self.table("A")
        rows = [self.new_row(t), self.new_row(t)]
        self.assertEqual([self.cells(r) for r in rows], [1, 1])
        capi.TabularDataType_AddColumn(t, b"B")
        self.assertEqual([self.cells(r) for r in rows], [2, 2])
        self.assertEqual(self.cells(self.new_row(t)), 2)
        self.assertEqual(capi.TabularDataType_GetNumberOfTabularDataRowRefs(t), 3)
        self.assertEqual([self.row(t, i) for i in range(2)], rows)
        cell = ref(capi.TabularDataRow_GetCellRefs, rows[0], 1)
        self.assertIsNone(capi.TabularDataCell_GetDataType(cell))  # new cells are empty
        for index in (-1, 2):
            self.assertEqual(ref(capi.TabularDataRow_GetCellRefs, rows[0], index, before=0x5EED), 0x5EED)

    def test_rows_made_without_an_out_variable_still_count(self):
        t = self.table("A")
        capi.TabularDataType_CreateRowRef(t, None)
        capi.TabularDataType_CreateUpdateRowRef(t, None, 1, 4)
        self.assertEqual(capi.TabularDataType_GetNumberOfTabularDataRowRefs(t), 2)
        self.assertEqual(capi.TabularDataRow_GetId(self.row(t, 1)), 4)
        capi.TabularDataType_CreateRowRef(None, None)
        self.assertEqual(ref(capi.TabularDataType_CreateRowRef, None, before=0x5EED), 0x5EED)

    def test_update_rows(self):
        cases = [  # (change type, identity, row identity, or None: no row is made)
            (2, 17, 17), (2, 0, 0), (2, -5, 0), (0, 3, 3), (1, 8, 8), (3, 2 ** 31 - 1, 2 ** 31 - 1),
            (4, 9, None), (-1, 9, None), (2 ** 31 - 1, 9, None), (-2 ** 31, 9, None),
        ]
        for change, identity, expected in cases:
            with self.subTest(change=change, identity=identity):
                t = self.table("A", "B")
                out = ctypes.c_void_p(0x5EED)
                capi.TabularDataType_CreateUpdateRowRef(t, ctypes.byref(out), change, identity)
                count = capi.TabularDataType_GetNumberOfTabularDataRowRefs(t)
                if expected is None:
                    self.assertEqual((out.value, count), (0x5EED, 0))
                else:
                    self.assertEqual((out.value, count), (self.row(t, 0), 1))
                    self.assertEqual(capi.TabularDataRow_GetId(out.value), expected)
                    self.assertEqual(self.cells(out.value), 2)
        out = ctypes.c_void_p(0x5EED)
        capi.TabularDataType_CreateUpdateRowRef(None, ctypes.byref(out), 2, 1)
        self.assertEqual(out.value, 0x5EED)

    def test_row_fields(self):
        t = self.table("A")
        r = self.new_row(t)
        self.assertEqual((capi.TabularDataRow_GetId(r), capi.get("TabularDataRow_GetLinkingValue", r),
                          capi.TabularDataRow_GetNumberOfLinkedRecords(r)), (0, "", 0))
        capi.TabularDataRow_SetLinkingValue(r, b"HT-1040")
        capi.TabularDataRow_SetLinkingValue(r, None)
        self.assertEqual(capi.get("TabularDataRow_GetLinkingValue", r), "HT-1040")
        self.assertEqual(capi.TabularDataRow_GetId(None), -1)

    def test_cells_claim_what_they_are_given(self):
        t = self.table("A")
        cell = ref(capi.TabularDataRow_GetCellRefs, self.new_row(t), 0)
        cases = [  # (value class, type code read back); each value replaces, and frees, the one before
            ("ShortTextDataType", "STXT"), ("IntegerDataType", "INPT"), ("DateDataType", "DTTM"),
            ("TabularDataType", "TABL"), (None, None), ("RangeDataType", "RNGE"),
        ]
        for prefix, code in cases:
            with self.subTest(value=prefix):
                value = capi.create(prefix) if prefix else None
                capi.TabularDataCell_SetDataAndClaim(cell, value)  # the cell owns it now
                self.assertEqual(capi.get("TabularDataCell_GetDataType", cell), code)
                self.assertEqual(ref(capi.TabularDataCell_GetListDataValueRef, cell, before=0x5EED), 0x5EED)
        # A null cell leaves the value with its caller.
        value = self.h.new("ShortTextDataType")
        capi.TabularDataCell_SetDataAndClaim(None, value)

    def test_the_same_value_given_twice_stays_alive(self):
        t = self.table("A")
        cell = ref(capi.TabularDataRow_GetCellRefs, self.new_row(t), 0)
        value = capi.create("LongTextDataType")
        capi.TabularDataCell_SetDataAndClaim(cell, value)
        capi.TabularDataCell_SetDataAndClaim(cell, value)
        self.assertEqual(capi.get("TabularDataCell_GetDataType", cell), "LTXT")

    def test_destroying_the_table_frees_what_its_cells_claimed(self):
        # Run under the leak checker: nothing handed to a cell may stay behind.
        t = capi.create("TabularDataType")
        capi.TabularDataType_AddColumn(t, b"A")
        capi.TabularDataType_AddColumn(t, b"B")
        for _ in range(3):
            row = self.new_row(t)
            for i in range(2):
                capi.TabularDataCell_SetDataAndClaim(ref(capi.TabularDataRow_GetCellRefs, row, i),
                                                     capi.create("ShortTextDataType"))
        capi.destroy("TabularDataType", t)


if __name__ == "__main__":
    unittest.main(verbosity=2)
