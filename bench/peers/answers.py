#!/usr/bin/python3
"""Canned answers of the peer benchmark, one file per row.

nginx serves each row's answer as <folder>/<row>/<service>.svc, so a client
whose service base address is http://127.0.0.1:<port>/<row> gets it. The
answers have the fixture server's formats and build on its code.

    /usr/bin/python3 answers.py <folder>
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "..", "..", "tests", "fixture")
sys.path[:0] = [FIXTURE, os.path.join(FIXTURE, "answers")]

from data_export import value  # noqa: E402
from fixture_server import SAMPLE_DATABASES, tables_answer  # noqa: E402
from fixture_xml import escape, response  # noqa: E402

# Must agree with kRows in peers_bench.cpp.
BIG_TABLES = 102000  # an answer of 20 MiB
EXPORT_RECORDS = 500  # of 20 values each
FIRST_RECORD = 1001


def bench_tables(count):
    """The fixture server's "Bench_Data" database with `count` tables."""
    return {"dbKey": "Bench_Data", "tables": [
        ("Table %04d" % i, i, "3a2b3c4d-%04d-4000-8000-%012d" % (i % 10000, i)) for i in range(1, count + 1)]}


def point(number, unit):
    return ("<PointDataValue><Point><Value>%s</Value></Point><UnitSymbol>%s</UnitSymbol>"
            "<Estimated>false</Estimated></PointDataValue>" % (number, escape(unit)))


def tabular(n):
    rows = "".join(
        '<row identity="%d"><Cells><TabularDataCell><ShortText>%s</ShortText></TabularDataCell><TabularDataCell>'
        "<Point><Point><Value>%s</Value></Point><UnitSymbol>%%</UnitSymbol></Point></TabularDataCell></Cells>"
        "</row>" % (i + 1, element, fraction)
        for i, (element, fraction) in enumerate([("C", "0.1%d" % (n % 10)), ("Mn", "1.4"), ("Si", "0.35")]))
    return ("<TabularDataValue><columns><column>Element</column><column>Mass fraction</column></columns>"
            "<rows>%s</rows><summaryRow/></TabularDataValue>" % rows)


NOTES = ("Hot rolled plate %d, normalised at 900 &#176;C and air cooled; tested at 20 &#176;C &amp; 50 %% RH "
         "in the longitudinal direction. Values are typical for sections up to 40 mm; thicker sections may show "
         "a lower yield strength. Supplied with a mill certificate on request.")


def record_values(n):
    """The 20 values of the n-th record: every kind an export carries, a tabular one in every 20th record."""
    values = [
        ("[name]", 0, "<ShortTextDataValue>Alloy HX-%04d plate</ShortTextDataValue>" % n),
        ("Density", 11, point("78%02d" % (n % 100), "kg/m^3")),
        ("Yield strength", 12, "<RangeDataValue><LowValue>2%02d</LowValue><HighValue>3%02d</HighValue>"
         "<UnitSymbol>MPa</UnitSymbol><Estimated>true</Estimated></RangeDataValue>" % (n % 100, n % 100)),
        ("Tensile strength", 13, "<RangeDataValue><LowValue>360</LowValue><HighValue>5%02d</HighValue>"
         "<UnitSymbol>MPa</UnitSymbol><Estimated>false</Estimated></RangeDataValue>" % (n % 100)),
        ("Young's modulus", 14, point("2%02d.5" % (n % 20), "GPa")),
        ("Elongation", 15, point("2%d" % (n % 10), "%")),
        ("Batch count", 16, "<IntegerDataValue>%d</IntegerDataValue>" % (n % 97)),
        ("Heat number", 17, "<IntegerDataValue>%d</IntegerDataValue>" % (700000 + n)),
        ("Weldable", 18, "<LogicalDataValue>%s</LogicalDataValue>" % ("true" if n % 3 else "false")),
        ("Magnetic", 19, "<LogicalDataValue>true</LogicalDataValue>"),
        ("Corrosion class", 20, '<DiscreteDataValue><Discrete order="%d">C%d</Discrete></DiscreteDataValue>'
         % (n % 5, n % 5)),
        ("Forms", 21, '<DiscreteDataValue><Discrete order="1">Plate</Discrete><Discrete order="3">Sheet'
         "</Discrete></DiscreteDataValue>"),
        ("Grade", 22, "<ShortTextDataValue>HX%d-JR</ShortTextDataValue>" % (200 + n % 300)),
        ("Supplier", 23, "<ShortTextDataValue>Sample Mill %d</ShortTextDataValue>" % (n % 7)),
        ("Notes", 24, "<LongTextDataValue>%s</LongTextDataValue>" % (NOTES % n)),
        ("Tested on", 25, "<DateDataValue>2021-03-%02dT00:00:00Z</DateDataValue>" % (1 + n % 28)),
        ("Released on", 26, "<DateDataValue>2022-11-%02dT12:30:00Z</DateDataValue>" % (1 + n % 30)),
        ("Datasheet", 27, '<HyperlinkDataValue display="New"><Value>http://127.0.0.1/sheets/hx-%04d.pdf</Value>'
         "<Description>Datasheet of HX-%04d</Description></HyperlinkDataValue>" % (n, n)),
        ("Thermal conductivity", 28, point("4%d.%d" % (n % 10, n % 7), "W/m.K")),
    ]
    values.append(("Composition", 29, tabular(n)) if n % 20 == 0 else ("Hardness", 30, point(140 + n % 60, "HV")))
    return "".join(value(name, identity, element) for name, identity, element in values)


def export_answer():
    items = "".join(
        "<recordData><record><dbKey>Sample_Alloys</dbKey><identity><recordHistoryIdentity>%d"
        "</recordHistoryIdentity></identity></record><attributeValues>%s</attributeValues></recordData>"
        % (FIRST_RECORD + n, record_values(n)) for n in range(EXPORT_RECORDS))
    return response("DataExport", "GetRecordAttributesByRefResponse", "<results>%s</results>" % items)


# Row name (also the path of the service base address), service, title, answer builder.
ROWS = [
    ("tables3", "Browse", "GetTables, 3 tables", lambda: tables_answer(SAMPLE_DATABASES[0])),
    ("tables1k", "Browse", "GetTables, 1,000 tables", lambda: tables_answer(bench_tables(1000))),
    ("tables20m", "Browse", "GetTables, %s tables" % format(BIG_TABLES, ","),
     lambda: tables_answer(bench_tables(BIG_TABLES))),
    ("export10k", "DataExport", "GetRecordAttributesByRef, 10,000 values", export_answer),
]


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
        print("%-10s %10d bytes" % (row, size))
