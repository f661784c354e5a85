"""The flat C interface as a script binding sees it: the library loaded with
ctypes and every export's prototype read from the public C header. The export
rows (capi/internal/hvxCAPIRows.inc and the row files it includes) add what a
header cannot say: each export's family and the classes behind its handles.
String results are taken as c_void_p and freed with Char_Destroy."""

import ctypes
import os
import re

INT_MIN, INT_MAX = -2 ** 31, 2 ** 31 - 1

ZERO = object()  # the result type's zero: 0, False, 0.0 or null


class Family:
    """What a family gives back for a null handle and for an index outside the
    list, whether it only reads (its exports make an object's snapshot), and
    whether its rows name a handle class first after the export's name."""

    def __init__(self, null_result=ZERO, bad_index_result=ZERO, reads=False, handle_column=True):
        self.null_result = null_result
        self.bad_index_result = bad_index_result
        self.reads = reads
        self.handle_column = handle_column


# One entry per family of capi/internal/hvxCAPIShapes.h; a new family needs
# its line here before the sweep accepts its rows.
FAMILIES = {
    "CREATE": Family(),
    "DESTROY": Family(),
    "SCALAR_GET": Family(reads=True),
    "SCALAR_GET_OR": Family(reads=True),  # null results: the sweep's SENTINELS
    "SCALAR_SET": Family(),
    "STRING_GET": Family(reads=True),
    "STRING_SET": Family(),
    "OBJECT_GET": Family(),
    "OBJECT_SET": Family(),
    "COUNT": Family(reads=True),
    "ITEM_GET": Family(),
    "SCALAR_ITEM_GET": Family(),
    "STRING_ITEM_GET": Family(),
    "STRING_ITEM_GET_OR_EMPTY": Family(bad_index_result=""),
    "OBJECT_ADD": Family(),
    "STRING_ADD": Family(),
    "SCALAR_ADD": Family(),
    "CLEAR": Family(),
    "SCALAR_GET_WHEN": Family(reads=True),
    "SCALAR_SET_IN_RANGE": Family(),
    "BINARY_READ": Family(null_result=""),  # an empty string result; *length untouched
    "BINARY_MODIFY": Family(),
    "VALUE_ITEM_GET": Family(),
    "VALUE_ADD": Family(),
    "OBJECT_GET_IF_CLASS": Family(),
    "OBJECT_SET_NAMING_CLASS": Family(),
    "OBJECT_GET_AS_BASE": Family(),
    "OBJECT_SET_AS_BASE": Family(),
    "CALL": Family(handle_column=False),
    "CALL_WITHOUT_REQUEST": Family(handle_column=False),
    "PLAIN": Family(handle_column=False),
    "TYPED_VALUE_GET": Family(),
    "TYPED_VALUE_GET_BY_RECORDED_CODE": Family(),
    "TYPED_REF_GET": Family(),
    "REF_ITEM_GET": Family(),
    "VALUE_TYPE_GET": Family(reads=True),
    "KIND_COUNT": Family(reads=True),
    "KIND_ITEM_GET": Family(),
    "OBJECT_GET_CXX": Family(),  # C++ linkage: found by its mangled name
    "CXX_SCALAR_SET": Family(),  # C++ linkage: found by its mangled name
    "STRING_SET_AS_ENUM": Family(),
}

ROW = re.compile(r"^HVXCAPI_([A-Z_]+)\((.*)\)$")
INCLUDE = re.compile(r'^#include "([^"]+)"$')
DECLARATION = re.compile(r"^HVXCAPI_API (.+?)\b(\w+)\((.*)\);$")
CXX_DECLARATION = re.compile(r'^extern "C\+\+" HVXCAPI_API (.+?)\b(\w+)\((.*)\);$')


def split_columns(text):
    """Columns of a row, split at the commas outside parentheses."""
    columns, depth, current = [], 0, ""
    for c in text:
        if c == "," and depth == 0:
            columns.append(current.strip())
            current = ""
            continue
        depth += c == "("
        depth -= c == ")"
        current += c
    columns.append(current.strip())
    return columns


class Row:
    """One export row: its family, name, the columns after the name, and the
    row file it stands in."""

    def __init__(self, family, name, columns, file_name):
        self.family = family
        self.name = name
        self.columns = columns
        self.file_name = file_name

    @property
    def handle_class(self):
        family = FAMILIES.get(self.family)
        return self.columns[0] if family and family.handle_column else None

    def __repr__(self):
        return "%s(%s)" % (self.family, self.name)


def read_rows(folder):
    """(export rows, handle rows) of hvxCAPIRows.inc and its row files, in order."""
    rows, handles = [], []

    def read(file_name):
        with open(os.path.join(folder, file_name)) as f:
            text = re.sub(r"/\*.*?\*/", "", f.read(), flags=re.S)
        for line in text.splitlines():
            line = line.strip()
            include = INCLUDE.match(line)
            if include:
                read(include.group(1))
                continue
            match = ROW.match(line)
            if not match:
                continue
            family, body = match.groups()
            columns = split_columns(body)
            if family == "HANDLE":
                handles.append((columns[0], file_name))
            elif family == "PLAIN":
                rows.append(Row(family, columns[1], [columns[0], columns[2]], file_name))
            else:
                rows.append(Row(family, columns[0], columns[1:], file_name))

    read("hvxCAPIRows.inc")
    return rows, handles


def normal_type(text):
    """A C type as the header spells it, spaced one way: "const char*", "KXSession**"."""
    return re.sub(r"\s+", " ", re.sub(r"\s*\*", "*", text)).strip()


class Parameter:
    def __init__(self, text):
        match = re.match(r"^(.*?)(\w+)$", text.strip())
        self.type = normal_type(match.group(1))
        self.name = match.group(2)

    @property
    def pointee(self):
        """The class a handle parameter points to (None for texts and scalars)."""
        match = re.match(r"^(?:const )?(\w+)\*$", self.type)
        if not match or match.group(1) == "char":
            return None
        return match.group(1)


class Declaration:
    def __init__(self, result, name, parameters, cxx_linkage=False):
        self.result = normal_type(result)
        self.name = name
        self.parameters = [] if parameters.strip() == "void" else \
            [Parameter(p) for p in parameters.split(",")]
        self.cxx_linkage = cxx_linkage

    def symbol(self, classes):
        """The name the library exports it under; `classes` are the class
        names its parameters may point to."""
        return mangled_name(self.name, [p.type for p in self.parameters], classes) if self.cxx_linkage else self.name


_BUILTIN_CODES = {"void": "v", "bool": "b", "char": "c", "int": "i", "double": "d"}


def mangled_name(name, parameter_types, classes):
    """The Itanium C++ ABI symbol of a function of the global namespace whose
    parameters are the builtins of _BUILTIN_CODES, the classes named in
    `classes`, and (const) pointers to them. Any other type text is refused
    (ValueError): guessing its code would find another function or none."""
    seen = []  # substitution candidates, in the order the ABI numbers them

    def encode(type_text):
        type_text = type_text.strip()
        if type_text.endswith("*"):
            key, inner = type_text, lambda: "P" + encode(type_text[:-1])
        elif type_text.startswith("const "):
            key, inner = type_text, lambda: "K" + encode(type_text[len("const "):])
        elif type_text in _BUILTIN_CODES:
            return _BUILTIN_CODES[type_text]
        elif type_text in classes:
            key, inner = type_text, lambda: "%d%s" % (len(type_text), type_text)
        else:
            raise ValueError("no mangling known for the type %r" % type_text)
        if key in seen:
            index = seen.index(key)
            return "S_" if index == 0 else "S%s_" % _base36(index - 1)
        code = inner()
        seen.append(key)
        return code

    codes = "".join(encode(t) for t in parameter_types) or "v"
    return "_Z%d%s%s" % (len(name), name, codes)


def _base36(number):
    digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    text = ""
    while True:
        number, digit = divmod(number, 36)
        text = digits[digit] + text
        if number == 0:
            return text


def read_header(path):
    """Every export the public header declares, by name, in order."""
    declarations = {}
    with open(path) as f:
        for line in f:
            match = DECLARATION.match(line.strip())
            if match:
                declarations[match.group(2)] = Declaration(*match.groups())
            match = CXX_DECLARATION.match(line.strip())
            if match:
                declarations[match.group(2)] = Declaration(*match.groups(), cxx_linkage=True)
    return declarations


C_TYPES = {"void": None, "int": ctypes.c_int, "bool": ctypes.c_bool, "double": ctypes.c_double}


def _ctype(type_text, is_result):
    if type_text.endswith("**"):
        return ctypes.POINTER(ctypes.c_void_p)  # the caller's variable
    if type_text == "const char*" and not is_result:
        return ctypes.c_char_p
    if type_text.endswith("*"):
        # Handles and string results stay raw addresses.
        return ctypes.c_void_p
    return C_TYPES[type_text]


def default_header(library_path):
    """The generated header of the build that made the library (<build>/lib/*.so)."""
    build = os.path.dirname(os.path.dirname(os.path.abspath(library_path)))
    return os.path.join(build, "capi", "include", "hvxtkKXServiceLayerCAPI.h")


class CAPI:
    """The loaded library with every declared export's prototype set."""

    def __init__(self, library_path, rows_folder, header_path=None):
        self.lib = ctypes.CDLL(library_path)
        self.rows, self.handle_rows = read_rows(rows_folder)
        self.declarations = read_header(header_path or default_header(library_path))
        self.by_name = {row.name: row for row in self.rows}
        classes = {c for c, _ in self.handle_rows}
        for name, declaration in self.declarations.items():
            function = getattr(self.lib, name) if not declaration.cxx_linkage else \
                self.lib[declaration.symbol(classes)]
            setattr(self.lib, name, function)  # C++ linkage too is called by its plain name
            function.restype = _ctype(declaration.result, True)
            function.argtypes = [_ctype(p.type, False) for p in declaration.parameters]
        # The prefix whose create and destroy functions make and free a class.
        self.prefix_of = {row.columns[0]: row.name[:-len("_Create")]
                          for row in self.rows if row.family == "CREATE"}

    def __getattr__(self, name):
        return getattr(self.lib, name)

    def take_string(self, address):
        """Text of a string result (None for null), freed with Char_Destroy."""
        if address is None:
            return None
        text = ctypes.string_at(address)
        holder = ctypes.c_void_p(address)
        self.lib.Char_Destroy(ctypes.byref(holder))
        assert holder.value is None, "Char_Destroy left the caller's variable set"
        return text.decode("utf-8")

    def string_result_size(self, address):
        """Bytes up to and including the terminating zero (the array's length)."""
        return len(ctypes.string_at(address)) + 1

    def returns_string(self, name):
        return self.declarations[name].result == "char*"

    def create(self, prefix):
        handle = getattr(self.lib, prefix + "_Create")()
        assert handle, prefix + "_Create gave null"
        return handle

    def destroy(self, prefix, handle):
        holder = ctypes.c_void_p(handle)
        getattr(self.lib, prefix + "_Destroy")(ctypes.byref(holder))
        assert holder.value is None, prefix + "_Destroy left the caller's variable set"

    def get(self, name, *args):
        """Calls a getter; string results are copied and freed."""
        value = getattr(self.lib, name)(*args)
        return self.take_string(value) if self.returns_string(name) else value

    def snapshot(self, class_name, handle):
        """Every value the reading exports of a class give for a handle, for 'unchanged' checks."""
        return [(row.name, self.get(row.name, handle)) for row in self.rows
                if row.handle_class == class_name and FAMILIES[row.family].reads]


def from_environment():
    """The library a test run names (HVX_CAPI_LIBRARY, HVX_SOURCE_DIR,
    HVX_CAPI_HEADER), loaded and started up."""
    source = os.environ.get("HVX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
    capi = CAPI(os.environ.get("HVX_CAPI_LIBRARY", ""), os.path.join(source, "capi", "internal"),
                os.environ.get("HVX_CAPI_HEADER"))
    capi.KXServiceLayerCAPI_StaticInit()
    return capi


class Handles:
    """Handles made for one test, destroyed at its end in any order."""

    def __init__(self, capi):
        self.capi = capi
        self.made = []

    def new(self, prefix):
        handle = self.capi.create(prefix)
        self.made.append((prefix, handle))
        return handle

    def new_of_class(self, class_name):
        if class_name in BORROWED:
            return BORROWED[class_name](self)
        return self.new(self.capi.prefix_of[class_name])

    def adopt(self, prefix, handle):
        self.made.append((prefix, handle))
        return handle

    def close(self):
        for prefix, handle in reversed(self.made):
            self.capi.destroy(prefix, handle)
        self.made = []


# Classes without a create function: how a test reaches one, borrowed from an
# owner made in the same Handles (which frees the owner, and so the borrowed
# object, at its close). A class missing here and from the create functions
# is found only in answers.
def _table_column(handles):
    table = handles.new("TabularDataType")
    handles.capi.TabularDataType_AddColumn(table, b"")
    return _ref(handles.capi.TabularDataType_GetColumnRefs, table, 0)


def _table_row(handles):
    row = ctypes.c_void_p()
    handles.capi.TabularDataType_CreateRowRef(handles.new("TabularDataType"), ctypes.byref(row))
    return row.value


def _table_cell(handles):
    table = handles.new("TabularDataType")
    handles.capi.TabularDataType_AddColumn(table, b"")
    row = ctypes.c_void_p()
    handles.capi.TabularDataType_CreateRowRef(table, ctypes.byref(row))
    return _ref(handles.capi.TabularDataRow_GetCellRefs, row.value, 0)


def _ref(getter, owner, index):
    out = ctypes.c_void_p()
    getter(owner, ctypes.byref(out), index)
    assert out.value, "no borrowed reference"
    return out.value


BORROWED = {
    "TabularColumn": _table_column,
    "TabularDataRow": _table_row,
    "TabularDataCell": _table_cell,
    "IDataValue": lambda handles: handles.new("ShortTextDataType"),  # any value class will do
    "NamedRecord": lambda handles: handles.new("PathLeaf"),  # a NamedRecord with nothing of its own
}


def reachable(capi, class_name):
    """Whether a test can make or borrow an object of the class."""
    return class_name in BORROWED or class_name in capi.prefix_of
