#!/usr/bin/python3
"""Canned answers of the peer benchmark, one file per row.

nginx serves each row's answer as <folder>/<row>/<service>.svc, so a client
whose service base address is http://127.0.0.1:<port>/<row> gets it. The
answers have the fixture server's formats and build on its code.

The export answer holds 10,000 values of the fourteen kinds an exported
attribute can hold, in turn, so that each kind has a fourteenth of them. The
breakdown rows answer the same request with the values of one kind alone,
and "export-none" with the records alone, whose time the breakdown takes off
every kind's.

    /usr/bin/python3 answers.py <folder>
"""

import functools
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "..", "..", "tests", "fixture")
sys.path[:0] = [FIXTURE, os.path.join(FIXTURE, "answers")]

from data_export import value  # noqa: E402
from fixture_server import SAMPLE_DATABASES, tables_answer  # noqa: E402
from fixture_xml import BASE_NAMESPACE, envelope, escape  # noqa: E402

# Must agree with peers.h.
BIG_TABLES = 102000  # an answer of 20 MiB
EXPORT_RECORDS = 500
VALUES_PER_RECORD = 20
FIRST_RECORD = 1001
DB_KEY = "Sample_Alloys"
XSI = "http://www.w3.org/2001/XMLSchema-instance"


def bench_tables(count):
    """The fixture server's "Bench_Data" database with `count` tables."""
    return {"dbKey": "Bench_Data", "tables": [
        ("Table %04d" % i, i, "3a2b3c4d-%04d-4000-8000-%012d" % (i % 10000, i)) for i in range(1, count + 1)]}


# ---- parts that several kinds share

PARAMETERS = {  # name: identity, unit name, unit symbol
    "Temperature": (3, "degree Celsius", "&#176;C"),
    "Strain": (4, "percent", "%"),
    "Cycles": (5, "cycles", "1"),
}


def parameter_reference(name, element):
    return "<%s><dbKey>%s</dbKey><parameterIdentity>%d</parameterIdentity></%s>" % (
        element, DB_KEY, PARAMETERS[name][0], element)


def parameter_information(name, element):
    _, unit_name, unit_symbol = PARAMETERS[name]
    return ("<%s>%s<Name>%s</Name><Unit><UnitName>%s</UnitName><UnitSymbol>%s</UnitSymbol></Unit></%s>"
            % (element, parameter_reference(name, "ParameterReference"), name, unit_name, unit_symbol, element))


def parameters(*names):
    return "<Parameters>%s</Parameters>" % "".join(parameter_information(name, "Parameter") for name in names)


def numeric(element, number):
    return '<%s xsi:type="NumericParameterValue"><Value>%s</Value></%s>' % (element, number, element)


def constraints(pairs, label=True):
    """Constraints fixing each named parameter to its number, with a label when asked."""
    return "<Constraints>%s</Constraints>" % "".join(
        "<Constraint>%s%s%s</Constraint>" % (
            parameter_reference(name, "Parameter"), numeric("ParameterValue", number),
            "<Label>%s %s</Label>" % (number, PARAMETERS[name][2]) if label else "")
        for name, number in pairs)


def unit(name, symbol):
    return "<Unit><UnitName>%s</UnitName><UnitSymbol>%s</UnitSymbol></Unit>" % (name, symbol)


def point(numbers, unit_symbol, estimated=False):
    return ("<PointDataValue><Estimated>%s</Estimated><UnitSymbol>%s</UnitSymbol>%s</PointDataValue>"
            % ("true" if estimated else "false", escape(unit_symbol),
               "".join("<Point><Value>%s</Value></Point>" % number for number in numbers)))


def range_(low, high, unit_symbol, estimated, element="RangeDataValue"):
    return ("<%s><LowValue>%s</LowValue><HighValue>%s</HighValue><UnitSymbol>%s</UnitSymbol>"
            "<Estimated>%s</Estimated></%s>" % (element, low, high, escape(unit_symbol),
                                                  "true" if estimated else "false", element))


# ---- one builder per kind: (n, record identity) -> (attribute, identity, value element), for the
# kind's n-th value, in the order of Kind in peers.h

def point_value(n, _):
    if n % 4 == 3:
        # At three temperatures, with the parameter described once.
        points = "".join(
            "<Point><Value>%d.%d</Value><ValueParameters><ParameterWithValue>%s%s</ParameterWithValue>"
            "</ValueParameters></Point>" % (52 - i * 4, n % 10, parameter_reference("Temperature", "Parameter"),
                                            numeric("ParameterValue", t))
            for i, t in enumerate((20, 100, 300)))
        return ("Thermal conductivity", 28, "<PointDataValue><Estimated>false</Estimated><UnitSymbol>W/m.K"
                "</UnitSymbol>%s%s</PointDataValue>" % (parameters("Temperature"), points))
    return [("Density", 11, point(["78%02d" % (n % 100)], "kg/m^3")),
            ("Young's modulus", 14, point(["2%02d.5" % (n % 20)], "GPa")),
            ("Hardness", 30, point([140 + n % 60], "HV", estimated=True))][n % 4]


def range_value(n, _):
    if n % 2:
        return "Tensile strength", 13, range_(360, "5%02d" % (n % 100), "MPa", False)
    return "Yield strength", 12, range_("2%02d" % (n % 100), "3%02d" % (n % 100), "MPa", True)


def integer_value(n, _):
    if n % 2:
        return "Heat number", 17, "<IntegerDataValue>%d</IntegerDataValue>" % (700000 + n)
    return "Batch count", 16, "<IntegerDataValue>%d</IntegerDataValue>" % (n % 97)


def logical_value(n, _):
    if n % 2:
        return "Magnetic", 19, "<LogicalDataValue>%s</LogicalDataValue>" % ("true" if n % 3 else "false")
    return "Weldable", 18, "<LogicalDataValue>true</LogicalDataValue>"


def discrete_value(n, _):
    if n % 2:
        return ("Forms", 21, '<DiscreteDataValue><Discrete order="1">Plate</Discrete><Discrete order="3">Sheet'
                "</Discrete></DiscreteDataValue>")
    return ("Corrosion class", 20, '<DiscreteDataValue><Discrete order="%d">C%d</Discrete></DiscreteDataValue>'
            % (n % 5, n % 5))


def short_text_value(n, _):
    if n % 2:
        return "Supplier", 23, "<ShortTextDataValue>Sample Mill %d</ShortTextDataValue>" % (n % 7)
    return "Grade", 22, "<ShortTextDataValue>HX%d-JR</ShortTextDataValue>" % (200 + n % 300)


NOTES = ("Hot rolled plate %d, normalised at 900 &#176;C and air cooled; tested at 20 &#176;C &amp; 50 %% RH "
         "in the longitudinal direction. Values are typical for sections up to 40 mm; thicker sections may show "
         "a lower yield strength. Supplied with a mill certificate on request.")


def long_text_value(n, _):
    return "Notes", 24, "<LongTextDataValue>%s</LongTextDataValue>" % (NOTES % n)


def date_value(n, _):
    if n % 2:
        return "Released on", 26, "<DateDataValue>2022-11-%02dT12:30:00Z</DateDataValue>" % (1 + n % 30)
    return "Tested on", 25, "<DateDataValue>2021-03-%02dT00:00:00Z</DateDataValue>" % (1 + n % 28)


def hyperlink_value(n, record):
    return ("Datasheet", 27, '<HyperlinkDataValue display="%s"><Value>http://127.0.0.1/sheets/hx-%04d.pdf</Value>'
            "<Description>Datasheet of HX-%04d</Description></HyperlinkDataValue>"
            % (("New", "Top", "Content")[n % 3], record, record))


def tabular_value(n, _):
    """A composition: four elements with their allowed and typical mass fractions."""
    elements = [("C", "0.12", "0.17"), ("Mn", "1.2", "1.6"), ("Si", "0.2", "0.5"), ("Cr", "0.%d" % (n % 9), "1.1")]
    rows = "".join(
        '<row identity="%d"><Cells><TabularDataCell><ShortText>%s</ShortText></TabularDataCell>'
        "<TabularDataCell>%s</TabularDataCell><TabularDataCell><Point><Estimated>false</Estimated>"
        "<UnitSymbol>%%</UnitSymbol><Point><Value>%s</Value></Point></Point></TabularDataCell></Cells></row>"
        % (i + 1, symbol, range_(low, high, "%", False, "Range"), high) for i, (symbol, low, high) in
        enumerate(elements))
    return ("Composition", 29, '<TabularDataValue><columns><column columnType="Local">Element</column>'
            '<column columnType="Local">Mass fraction</column><column columnType="Local">Typical</column>'
            "</columns><rows>%s</rows><summaryRow/></TabularDataValue>" % rows)


def binary_url(record, attribute):
    # The export gives binary data as addresses when the request asks for URLs, as the benchmark's does.
    return "http://127.0.0.1/svc/binary/%s/%d/%d?version=2" % (DB_KEY, record, attribute)


def picture_value(n, record):
    name, identity, content_type = [("Micrograph", 31, "image/png"), ("Fracture surface", 32, "image/jpeg")][n % 2]
    return (name, identity, "<PictureDataValue><contentType>%s</contentType><URL>%s</URL></PictureDataValue>"
            % (content_type, escape(binary_url(record, identity))))


def file_value(n, record):
    name, identity, content_type, file_name = [
        ("Mill certificate", 33, "application/pdf", "HX-%04d certificate.pdf"),
        ("Test report", 34, "text/csv", "HX-%04d tensile tests.csv")][n % 2]
    return (name, identity, "<FileDataValue><contentType>%s</contentType><URL>%s</URL><fileName>%s</fileName>"
            "<description>%s of HX-%04d</description></FileDataValue>"
            % (content_type, escape(binary_url(record, identity)), file_name % record, name, record))


STRAINS = ("0.1", "0.2", "0.5", "1", "2", "5", "10", "20")


def xy_point(x, y):
    return '<XYPoint xsi:type="XYPoint">%s<Estimated>false</Estimated><Y>%s</Y></XYPoint>' % (numeric("X", x), y)


def xy_range(x, low, high):
    return ('<XYPoint xsi:type="XYRange">%s<Estimated>true</Estimated><LowerY>%s</LowerY><UpperY>%s</UpperY>'
            "</XYPoint>" % (numeric("X", x), low, high))


def series_value(n, _):
    """Two curves over strain, at 20 and 300 degrees: stress-strain points or a creep scatter band."""
    series = ""
    for temperature, drop in ((20, 0), (300, 60)):
        if n % 2:
            data = "".join(xy_range(x, 180 - drop - 8 * i, 200 - drop - 8 * i) for i, x in enumerate(STRAINS))
        else:
            data = "".join(xy_point(x, 235 + n % 40 - drop + 14 * i) for i, x in enumerate(STRAINS))
        series += ('<Series decoration="%s">%s<XYPoints>%s</XYPoints></Series>'
                   % ("Markers" if n % 2 else "Lines", constraints([("Temperature", temperature)]), data))
    name, identity = [("Stress-strain curve", 35), ("Creep strength", 36)][n % 2]
    return (name, identity, '<FloatFunctionalSeriesDataValue>%s%s<Graph HideGraph="false" LogarithmicYAxis="%s">'
            "%s%s</Graph></FloatFunctionalSeriesDataValue>"
            % (parameters("Strain", "Temperature"), unit("megapascal", "MPa"), "true" if n % 2 else "false",
               series, parameter_information("Strain", "XAxisParameter")))


def gridded_value(n, _):
    """Fatigue strength at three cycle counts and two temperatures; the last one only as a band."""
    values = ""
    for temperature, drop in ((20, 0), (300, 40)):
        for i, cycles in enumerate(("100000", "1000000", "10000000")):
            grid = constraints([("Temperature", temperature), ("Cycles", cycles)], label=False)
            strength = 310 + n % 20 - drop - 45 * i
            if temperature == 300 and i == 2:
                values += ('<Value xsi:type="FloatFunctionalRangedValue">%s<Estimated>true</Estimated>'
                           "<Low>%d</Low><High>%d</High></Value>" % (grid, strength - 10, strength + 10))
            else:
                values += ('<Value xsi:type="FloatFunctionalPointValue">%s<Estimated>false</Estimated>'
                           "<Value>%d</Value></Value>" % (grid, strength))
    return ("Fatigue strength", 37, '<FloatFunctionalGriddedDataValue decoration="LinesAndMarkers">%s%s'
            "<Values>%s</Values>%s</FloatFunctionalGriddedDataValue>"
            % (parameters("Cycles", "Temperature"), unit("megapascal", "MPa"), values,
               parameter_information("Cycles", "DefaultXAxisParameter")))


# Row name and builder of each kind, in the order of Kind in peers.h.
KINDS = [
    ("point", point_value), ("range", range_value), ("integer", integer_value), ("logical", logical_value),
    ("discrete", discrete_value), ("shorttext", short_text_value), ("longtext", long_text_value),
    ("date", date_value), ("hyperlink", hyperlink_value), ("tabular", tabular_value),
    ("picture", picture_value), ("file", file_value), ("series", series_value), ("gridded", gridded_value),
]


@functools.lru_cache(maxsize=None)
def export_records():
    """[(record identity, [(kind index, attributeValue element)])]: the kinds in turn over all values;
    each record's first short text is its [name] pseudo-attribute."""
    records = []
    for r in range(EXPORT_RECORDS):
        identity, values, named = FIRST_RECORD + r, [], False
        for i in range(r * VALUES_PER_RECORD, (r + 1) * VALUES_PER_RECORD):
            kind, n = i % len(KINDS), i // len(KINDS)
            if KINDS[kind][0] == "shorttext" and not named:
                values.append((kind, value("[name]", 0, "<ShortTextDataValue>Alloy HX-%04d plate"
                                                        "</ShortTextDataValue>" % identity)))
                named = True
            else:
                values.append((kind, value(*KINDS[kind][1](n, identity))))
        records.append((identity, values))
    return records


def export_answer(kinds):
    """The answer holding the values of the given kinds (indexes) only."""
    items = "".join(
        "<recordData><record><dbKey>%s</dbKey><identity><recordHistoryIdentity>%d</recordHistoryIdentity>"
        "</identity></record><attributeValues>%s</attributeValues></recordData>"
        % (DB_KEY, identity, "".join(element for kind, element in values if kind in kinds))
        for identity, values in export_records())
    return envelope('<GetRecordAttributesByRefResponse xmlns="%s16/01/DataExport" xmlns:xsi="%s"><results>%s'
                    "</results></GetRecordAttributesByRefResponse>" % (BASE_NAMESPACE, XSI, items))


KIND_TITLES = ["point", "range", "integer", "logical", "discrete", "short text", "long text", "date", "hyperlink",
               "tabular", "picture (URL)", "file (URL)", "functional series", "functional gridded"]

# Row name (also the path of the service base address), service, title, answer builder. Must agree with
# kRows in peers.h.
ROWS = [
    ("tables3", "Browse", "GetTables, 3 tables", lambda: tables_answer(SAMPLE_DATABASES[0])),
    ("tables1k", "Browse", "GetTables, 1,000 tables", lambda: tables_answer(bench_tables(1000))),
    ("tables20m", "Browse", "GetTables, %s tables" % format(BIG_TABLES, ","),
     lambda: tables_answer(bench_tables(BIG_TABLES))),
    ("export10k", "DataExport", "GetRecordAttributesByRef, 10,000 values",
     lambda: export_answer(range(len(KINDS)))),
    ("export-none", "DataExport", "the 500 records without values", lambda: export_answer(())),
] + [("export-" + name, "DataExport", KIND_TITLES[kind], lambda kind=kind: export_answer((kind,)))
     for kind, (name, _) in enumerate(KINDS)]

# The rows of the breakdown of export10k, each timed in turns with export-none.
BREAKDOWN = ["export-" + name for name, _ in KINDS]


def breakdown_values():
    """{breakdown row: values in its answer}."""
    counts = {row: 0 for row in BREAKDOWN}
    for _, values in export_records():
        for kind, _ in values:
            counts["export-" + KINDS[kind][0]] += 1
    return counts


def write(folder):
    """Writes every row's answer below `folder`; returns {row: answer size in bytes}."""
    sizes = {}
    for row, service, _, build in ROWS:
        os.makedirs(os.path.join(folder, row), exist_ok=True)
        body = build().encode()
        with open(os.path.join(folder, row, service + ".svc"), "wb") as out:
            out.write(body)
        sizes[row] = len(body)
    return sizes


if __name__ == "__main__":
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    for row, size in write(sys.argv[1]).items():
        print("%-16s %10d bytes" % (row, size))
