#!/usr/bin/python3
"""A script's first steps with the flat C interface (libhvxtkKXServiceLayerCAPI.so)
through ctypes: open a session, list the databases and the tables of one,
search it for a text, and export the attribute values of the first hit.

    capi_sample.py URL [DATABASE [SEARCH_TEXT]] [--user USER [--domain DOMAIN]]
                   [--library PATH]

URL is the service base address (http://host:port/path). Without --user the
session is anonymous. With --user, the password is taken from
$HVX_PASSWORD, or, when that is not set, asked for at the terminal without
echo; --password PASSWORD also works, but shows the password to every user
of the machine in the process list. The library is looked for in --library,
then $HVX_CAPI_LIBRARY, then the build folder of this source tree. Every
handle and every returned string is freed by the script; the library never
frees what it handed out.

Ctrl-C ends the script at once, also while a call waits for the server."""

import argparse
import ctypes
import getpass
import os
import signal
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_LIBRARY = os.path.join(HERE, "..", "build", "lib", "libhvxtkKXServiceLayerCAPI.so")

H = ctypes.c_void_p  # every handle is an opaque address

# The exports this script calls: name -> (result, parameters). A script
# author adds a line here for each further export (see the generated header
# hvxtkKXServiceLayerCAPI.h for the full list).
PROTOTYPES = {
    "KXServiceLayerCAPI_StaticInit": (None, []),
    "KXSession_Create": (H, [ctypes.c_char_p, ctypes.c_int]),
    "KXSession_Destroy": (None, [H]),
    "KXSession_SetCredentials": (None, [H, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p]),
    "Char_Destroy": (None, [ctypes.POINTER(H)]),
    "ServiceLayerResponse_Create": (H, []),
    "ServiceLayerResponse_Destroy": (None, [ctypes.POINTER(H)]),
    "ServiceLayerResponse_GetResponseCode": (ctypes.c_int, [H]),
    "ServiceLayerResponse_GetErrorMessage": (H, [H]),
    "Browse_GetDatabases": (H, [H]),
    "GetDatabasesResponse_Destroy": (None, [ctypes.POINTER(H)]),
    "GetDatabasesResponse_GetServiceLayerResponse": (None, [H, H]),
    "GetDatabasesResponse_GetNumberOfDatabases": (ctypes.c_int, [H]),
    "GetDatabasesResponse_GetDatabase": (None, [H, H, ctypes.c_int]),
    "KXDatabase_Create": (H, []),
    "KXDatabase_Destroy": (None, [ctypes.POINTER(H)]),
    "KXDatabase_GetDBKey": (H, [H]),
    "KXDatabase_GetName": (H, [H]),
    "GetTables_Create": (H, []),
    "GetTables_Destroy": (None, [ctypes.POINTER(H)]),
    "GetTables_SetDBKey": (None, [H, ctypes.c_char_p]),
    "Browse_GetTables": (H, [H, H]),
    "GetTablesResponse_Destroy": (None, [ctypes.POINTER(H)]),
    "GetTablesResponse_GetServiceLayerResponse": (None, [H, H]),
    "GetTablesResponse_GetNumberOfTableDetails": (ctypes.c_int, [H]),
    "GetTablesResponse_GetTableDetails": (None, [H, H, ctypes.c_int]),
    "TableDetail_Create": (H, []),
    "TableDetail_Destroy": (None, [ctypes.POINTER(H)]),
    "TableDetail_GetTableReference": (None, [H, H]),
    "TableReference_Create": (H, []),
    "TableReference_Destroy": (None, [ctypes.POINTER(H)]),
    "TableReference_GetName": (H, [H]),
    "SimpleTextSearch_Create": (H, []),
    "SimpleTextSearch_Destroy": (None, [ctypes.POINTER(H)]),
    "SimpleTextSearch_SetDBKey": (None, [H, ctypes.c_char_p]),
    "SimpleTextSearch_SetSearchValue": (None, [H, ctypes.c_char_p]),
    "Search_SimpleTextSearch": (H, [H, H]),
    "SimpleTextSearchResponse_Destroy": (None, [ctypes.POINTER(H)]),
    "SimpleTextSearchResponse_GetServiceLayerResponse": (None, [H, H]),
    "SimpleTextSearchResponse_GetNumberOfSearchResults": (ctypes.c_int, [H]),
    "SimpleTextSearchResponse_GetSearchResults": (None, [H, H, ctypes.c_int]),
    "SearchResult_Create": (H, []),
    "SearchResult_Destroy": (None, [ctypes.POINTER(H)]),
    "SearchResult_GetShortName": (H, [H]),
    "SearchResult_GetLongName": (H, [H]),
    "SearchResult_GetRecordReference": (None, [H, H]),
    "RecordReference_Create": (H, []),
    "RecordReference_Destroy": (None, [ctypes.POINTER(H)]),
    "GetRecordAttributesByRefRequest_Create": (H, []),
    "GetRecordAttributesByRefRequest_Destroy": (None, [ctypes.POINTER(H)]),
    "GetRecordAttributesByRefRequest_AddRecordReference": (None, [H, H]),
    "DataExport_GetRecordAttributesByRef": (H, [H, H]),
    "GetRecordAttributesByRefResponse_Destroy": (None, [ctypes.POINTER(H)]),
    "GetRecordAttributesByRefResponse_GetServiceLayerResponse": (None, [H, H]),
    "GetRecordAttributesByRefResponse_GetNumberOfRecordData": (ctypes.c_int, [H]),
    "GetRecordAttributesByRefResponse_GetRecordData": (None, [H, H, ctypes.c_int]),
    "RecordData_Create": (H, []),
    "RecordData_Destroy": (None, [ctypes.POINTER(H)]),
    "RecordData_GetNumberOfAttributeValues": (ctypes.c_int, [H]),
    "RecordData_GetAttributeValues": (None, [H, H, ctypes.c_int]),
    "AttributeValue_Create": (H, []),
    "AttributeValue_Destroy": (None, [ctypes.POINTER(H)]),
    "AttributeValue_GetAttributeName": (H, [H]),
    "AttributeValue_GetDataType": (H, [H]),
    "AttributeValue_GetShortTextDataType": (None, [H, H]),
    "AttributeValue_GetLongTextDataType": (None, [H, H]),
    "AttributeValue_GetIntegerDataValue": (None, [H, H]),
    "AttributeValue_GetLogicalDataValue": (None, [H, H]),
    "AttributeValue_GetPointDataType": (None, [H, H]),
    "AttributeValue_GetRangeDataType": (None, [H, H]),
    "AttributeValue_GetDiscreteDataValue": (None, [H, H]),
    "AttributeValue_GetDateDataType": (None, [H, H]),
    "AttributeValue_GetHyperlinkDataValue": (None, [H, H]),
    "ShortTextDataType_Create": (H, []),
    "ShortTextDataType_Destroy": (None, [ctypes.POINTER(H)]),
    "ShortTextDataType_GetValue": (H, [H]),
    "LongTextDataType_Create": (H, []),
    "LongTextDataType_Destroy": (None, [ctypes.POINTER(H)]),
    "LongTextDataType_GetValue": (H, [H]),
    "IntegerDataType_Create": (H, []),
    "IntegerDataType_Destroy": (None, [ctypes.POINTER(H)]),
    "IntegerDataType_GetValue": (ctypes.c_int, [H]),
    "LogicalDataType_Create": (H, []),
    "LogicalDataType_Destroy": (None, [ctypes.POINTER(H)]),
    "LogicalDataType_GetValue": (ctypes.c_bool, [H]),
    "PointDataType_Create": (H, []),
    "PointDataType_Destroy": (None, [ctypes.POINTER(H)]),
    "PointDataType_GetNumberOfPoints": (ctypes.c_int, [H]),
    "PointDataType_GetPoints": (None, [H, H, ctypes.c_int]),
    "PointDataType_GetUnitSymbol": (H, [H]),
    "PointValueWithParameters_Create": (H, []),
    "PointValueWithParameters_Destroy": (None, [ctypes.POINTER(H)]),
    "PointValueWithParameters_GetValue": (ctypes.c_double, [H]),
    "RangeDataType_Create": (H, []),
    "RangeDataType_Destroy": (None, [ctypes.POINTER(H)]),
    "RangeDataType_GetHasLow": (ctypes.c_bool, [H]),
    "RangeDataType_GetLow": (ctypes.c_double, [H]),
    "RangeDataType_GetHasHigh": (ctypes.c_bool, [H]),
    "RangeDataType_GetHigh": (ctypes.c_double, [H]),
    "RangeDataType_GetUnitSymbol": (H, [H]),
    "DiscreteDataType_Create": (H, []),
    "DiscreteDataType_Destroy": (None, [ctypes.POINTER(H)]),
    "DiscreteDataType_GetNumberOfDiscreteValues": (ctypes.c_int, [H]),
    "DiscreteDataType_GetDiscreteValue": (None, [H, H, ctypes.c_int]),
    "DiscreteValue_Create": (H, []),
    "DiscreteValue_Destroy": (None, [ctypes.POINTER(H)]),
    "DiscreteValue_GetValue": (H, [H]),
    "DateDataType_Create": (H, []),
    "DateDataType_Destroy": (None, [ctypes.POINTER(H)]),
    "DateDataType_GetValue": (H, [H]),
    "HyperlinkDataType_Create": (H, []),
    "HyperlinkDataType_Destroy": (None, [ctypes.POINTER(H)]),
    "HyperlinkDataType_GetValue": (H, [H]),
}


class SampleError(Exception):
    pass


class Library:
    """The loaded library with the prototypes above, and the frees a script needs."""

    def __init__(self, path):
        try:
            self.lib = ctypes.CDLL(path)
        except OSError as e:
            raise SampleError("cannot load the C interface library %s: %s" % (path, e))
        for name, (result, parameters) in PROTOTYPES.items():
            try:
                function = getattr(self.lib, name)
            except AttributeError:
                raise SampleError("the library %s has no export %s" % (path, name))
            function.restype = result
            function.argtypes = parameters

    def __getattr__(self, name):
        return getattr(self.lib, name)

    def text(self, address):
        """The UTF-8 text of a string result, freed with Char_Destroy."""
        if not address:
            return ""
        value = ctypes.string_at(address).decode("utf-8", "replace")
        self.lib.Char_Destroy(ctypes.byref(H(address)))
        return value


class Handles:
    """Every handle the script makes, freed in reverse order by close()."""

    def __init__(self, lib):
        self.lib = lib
        self.owned = []

    def new(self, prefix):
        return self.own(prefix, getattr(self.lib, prefix + "_Create")())

    def own(self, prefix, handle):
        if handle:
            self.owned.append((prefix, handle))
        return handle

    def close(self):
        while self.owned:
            prefix, handle = self.owned.pop()
            getattr(self.lib, prefix + "_Destroy")(ctypes.byref(H(handle)))


def check(lib, handles, response_prefix, response, what):
    """Raises SampleError unless the call answered with status 200 and no
    error; the outcome's error text says why a call failed (the connection
    refused, a time-out, an error page, a SOAP fault...)."""
    if not response:
        raise SampleError("%s: no response (session or request missing)" % what)
    outcome = handles.new("ServiceLayerResponse")
    getattr(lib, response_prefix + "_GetServiceLayerResponse")(response, outcome)
    code = lib.ServiceLayerResponse_GetResponseCode(outcome)
    error = lib.text(lib.ServiceLayerResponse_GetErrorMessage(outcome))
    if code != 200 or error:
        # Code 0 is no status: the server was never reached, never answered,
        # or its answer did not arrive whole (a stall, a cut or chunked body).
        answer = "with status %d" % code if code else "(no complete HTTP answer)"
        raise SampleError("%s failed %s: %s" % (what, answer, error or "no error text"))


def number(value):
    return "%g" % value


def value_text(lib, handles, value):
    """A printable form of an attribute value for the kinds a reader most
    often wants; the type code for the others."""
    kind = lib.text(lib.AttributeValue_GetDataType(value))
    # type code -> (wrapper prefix, getter of the AttributeValue)
    getters = {"STXT": ("ShortTextDataType", "GetShortTextDataType"),
               "LTXT": ("LongTextDataType", "GetLongTextDataType"),
               "INPT": ("IntegerDataType", "GetIntegerDataValue"),
               "LOGI": ("LogicalDataType", "GetLogicalDataValue"),
               "POIN": ("PointDataType", "GetPointDataType"),
               "RNGE": ("RangeDataType", "GetRangeDataType"),
               "DISC": ("DiscreteDataType", "GetDiscreteDataValue"),
               "DTTM": ("DateDataType", "GetDateDataType"),
               "HLNK": ("HyperlinkDataType", "GetHyperlinkDataValue")}
    if kind not in getters:
        return "(%s value)" % (kind or "no")
    prefix, getter = getters[kind]
    typed = handles.new(prefix)
    getattr(lib, "AttributeValue_" + getter)(value, typed)
    if kind in ("STXT", "LTXT", "DTTM", "HLNK"):
        return lib.text(getattr(lib, prefix + "_GetValue")(typed))
    if kind == "INPT":
        return str(lib.IntegerDataType_GetValue(typed))
    if kind == "LOGI":
        return "yes" if lib.LogicalDataType_GetValue(typed) else "no"
    if kind == "POIN":
        points = []
        for i in range(lib.PointDataType_GetNumberOfPoints(typed)):
            point = handles.new("PointValueWithParameters")
            lib.PointDataType_GetPoints(typed, point, i)
            points.append(number(lib.PointValueWithParameters_GetValue(point)))
        return ("%s %s" % (", ".join(points), lib.text(lib.PointDataType_GetUnitSymbol(typed)))).strip()
    if kind == "RNGE":
        low = number(lib.RangeDataType_GetLow(typed)) if lib.RangeDataType_GetHasLow(typed) else ""
        high = number(lib.RangeDataType_GetHigh(typed)) if lib.RangeDataType_GetHasHigh(typed) else ""
        return ("%s to %s %s" % (low, high, lib.text(lib.RangeDataType_GetUnitSymbol(typed)))).strip()
    texts = []
    for i in range(lib.DiscreteDataType_GetNumberOfDiscreteValues(typed)):
        item = handles.new("DiscreteValue")
        lib.DiscreteDataType_GetDiscreteValue(typed, item, i)
        texts.append(lib.text(lib.DiscreteValue_GetValue(item)))
    return ", ".join(texts)


def run(lib, url, database, search_text, credentials=None):
    """credentials: (domain, user, password), or None for anonymous access."""
    lib.KXServiceLayerCAPI_StaticInit()
    session = lib.KXSession_Create(url.encode(), 0)
    if not session:
        # The URL is not quoted: it may carry a password or a key.
        raise SampleError("cannot open a session for the URL given")
    if credentials:
        lib.KXSession_SetCredentials(session, *(part.encode() for part in credentials))
    handles = Handles(lib)
    try:
        databases = handles.own("GetDatabasesResponse", lib.Browse_GetDatabases(session))
        check(lib, handles, "GetDatabasesResponse", databases, "listing the databases")
        keys = []
        print("Databases:")
        for i in range(lib.GetDatabasesResponse_GetNumberOfDatabases(databases)):
            db = handles.new("KXDatabase")
            lib.GetDatabasesResponse_GetDatabase(databases, db, i)
            keys.append(lib.text(lib.KXDatabase_GetDBKey(db)))
            print("  %s  %s" % (keys[-1], lib.text(lib.KXDatabase_GetName(db))))
        if not keys:
            raise SampleError("the server lists no database")
        database = database or keys[0]

        request = handles.new("GetTables")
        lib.GetTables_SetDBKey(request, database.encode())
        tables = handles.own("GetTablesResponse", lib.Browse_GetTables(session, request))
        check(lib, handles, "GetTablesResponse", tables, "listing the tables of %s" % database)
        print("Tables of %s:" % database)
        for i in range(lib.GetTablesResponse_GetNumberOfTableDetails(tables)):
            detail = handles.new("TableDetail")
            lib.GetTablesResponse_GetTableDetails(tables, detail, i)
            table = handles.new("TableReference")
            lib.TableDetail_GetTableReference(detail, table)
            print("  %s" % lib.text(lib.TableReference_GetName(table)))

        search = handles.new("SimpleTextSearch")
        lib.SimpleTextSearch_SetDBKey(search, database.encode())
        lib.SimpleTextSearch_SetSearchValue(search, search_text.encode())
        hits = handles.own("SimpleTextSearchResponse", lib.Search_SimpleTextSearch(session, search))
        check(lib, handles, "SimpleTextSearchResponse", hits, "searching %s for '%s'" % (database, search_text))
        count = lib.SimpleTextSearchResponse_GetNumberOfSearchResults(hits)
        print("Search for '%s': %d hit(s)" % (search_text, count))
        if count == 0:
            return
        first = handles.new("SearchResult")
        lib.SimpleTextSearchResponse_GetSearchResults(hits, first, 0)
        print("  first: %s (%s)" % (lib.text(lib.SearchResult_GetShortName(first)),
                                    lib.text(lib.SearchResult_GetLongName(first))))

        record = handles.new("RecordReference")
        lib.SearchResult_GetRecordReference(first, record)
        export = handles.new("GetRecordAttributesByRefRequest")
        lib.GetRecordAttributesByRefRequest_AddRecordReference(export, record)
        data = handles.own("GetRecordAttributesByRefResponse", lib.DataExport_GetRecordAttributesByRef(session, export))
        check(lib, handles, "GetRecordAttributesByRefResponse", data, "exporting the first hit's attributes")
        for i in range(lib.GetRecordAttributesByRefResponse_GetNumberOfRecordData(data)):
            item = handles.new("RecordData")
            lib.GetRecordAttributesByRefResponse_GetRecordData(data, item, i)
            print("Attributes:")
            for j in range(lib.RecordData_GetNumberOfAttributeValues(item)):
                value = handles.new("AttributeValue")
                lib.RecordData_GetAttributeValues(item, value, j)
                print("  %s: %s" % (lib.text(lib.AttributeValue_GetAttributeName(value)),
                                    value_text(lib, handles, value)))
    finally:
        handles.close()
        lib.KXSession_Destroy(session)


PASSWORD_VARIABLE = "HVX_PASSWORD"


def password_for(arguments):
    """--password, else $HVX_PASSWORD, else a prompt without echo."""
    if arguments.password is not None:
        return arguments.password
    if PASSWORD_VARIABLE in os.environ:
        return os.environ[PASSWORD_VARIABLE]
    try:
        return getpass.getpass("Password for %s: " % arguments.user)
    except EOFError:
        raise SampleError("no password: set %s or type it at the prompt" % PASSWORD_VARIABLE)


def main():
    paragraphs = __doc__.split("\n\n")
    parser = argparse.ArgumentParser(description=paragraphs[0], epilog="\n\n".join(paragraphs[2:]),
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("url", help="service base address, for example http://127.0.0.1:8080/svc")
    parser.add_argument("database", nargs="?", default="", help="database key (default: the first listed)")
    parser.add_argument("search", nargs="?", default="steel", help="text to search for")
    parser.add_argument("--user", help="user name (default: anonymous access)")
    parser.add_argument("--domain", default="", help="domain of the user, sent as DOMAIN\\USER")
    parser.add_argument("--password", help="the user's password; visible in the process list, prefer $%s "
                                           "or the prompt" % PASSWORD_VARIABLE)
    parser.add_argument("--library", default=os.environ.get("HVX_CAPI_LIBRARY") or DEFAULT_LIBRARY)
    arguments = parser.parse_args()
    if arguments.user is None and (arguments.domain or arguments.password is not None):
        parser.error("--domain and --password need --user")
    try:
        credentials = None
        if arguments.user is not None:
            credentials = (arguments.domain, arguments.user, password_for(arguments))
        # A ctypes call holds Python's own Ctrl-C handling until it returns,
        # and a call can wait minutes for a stalled server: from here on,
        # Ctrl-C ends the process at once, as it ends the C++ examples (the
        # system frees what the library held). Set only after the prompt,
        # which must get the chance to turn echo back on. A SIGINT that was
        # ignored when the script started stays ignored.
        if signal.getsignal(signal.SIGINT) is signal.default_int_handler:
            signal.signal(signal.SIGINT, signal.SIG_DFL)
        run(Library(os.path.abspath(arguments.library)), arguments.url, arguments.database, arguments.search,
            credentials)
    except SampleError as e:
        print("capi_sample: %s" % e, file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print(file=sys.stderr)    # Ctrl-C at the prompt
        return 130
    return 0


if __name__ == "__main__":
    sys.exit(main())
