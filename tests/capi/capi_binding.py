"""The flat C interface as a script binding sees it: the library loaded with
ctypes, every export's prototype taken from the rows of capi/hvxCAPIRows.inc,
string results taken as c_void_p and freed with Char_Destroy."""

import ctypes
import os
import re

ROW = re.compile(r"^HVXCAPI_([A-Z_]+)\((.*)\)\s*$")

C_TYPES = {
    "int": ctypes.c_int,
    "bool": ctypes.c_bool,
    "double": ctypes.c_double,
    "void": None,
}


class Export:
    """One row: its family, name and the columns after the name."""

    def __init__(self, family, name, columns, result=None, parameters=None):
        self.family = family
        self.name = name
        self.columns = columns
        self.result = result          # PLAIN rows only
        self.parameters = parameters  # PLAIN rows only

    @property
    def handle_class(self):
        return self.columns[0] if self.columns else None

    def __repr__(self):
        return "%s(%s)" % (self.family, self.name)


def read_rows(folder):
    """Every row of the row files reached from hvxCAPIRows.inc, in order."""
    rows = []

    def read(file_name):
        with open(os.path.join(folder, file_name)) as f:
            for line in f:
                line = line.strip()
                include = re.match(r'#include "([^"]+)"', line)
                if include:
                    read(include.group(1))
                    continue
                match = ROW.match(line)
                if not match:
                    continue
                family, body = match.groups()
                if family == "PLAIN":
                    plain = re.match(r"([^,]+),\s*(\w+),\s*\((.*)\)$", body)
                    result, name, parameters = plain.groups()
                    rows.append(Export(family, name, [], result.strip(), parameters.strip()))
                else:
                    columns = [c.strip() for c in body.split(",")]
                    rows.append(Export(family, columns[0], columns[1:]))

    read("hvxCAPIRows.inc")
    return rows


def _scalar(type_name):
    return C_TYPES[type_name]


def _plain_type(text):
    text = text.replace("const ", "").strip()
    if text == "char**":
        # Char_Destroy's variable, or the static text of a connection test.
        return ctypes.POINTER(ctypes.c_void_p)
    if text == "char*":
        return ctypes.c_char_p
    if text.endswith("*"):
        return ctypes.c_void_p
    return C_TYPES[text]


def _prototype(export):
    """(restype, argtypes) of a row."""
    f, c = export.family, export.columns
    handle = ctypes.c_void_p
    if f == "CREATE":
        return handle, []
    if f == "DESTROY":
        return None, [ctypes.POINTER(ctypes.c_void_p)]
    if f in ("SCALAR_GET", "SCALAR_GET_OR"):
        return _scalar(c[1]), [handle]
    if f == "SCALAR_SET" or f == "SCALAR_ADD":
        return None, [handle, _scalar(c[1])]
    if f == "STRING_GET":
        return ctypes.c_void_p, [handle]
    if f in ("STRING_SET", "STRING_ADD"):
        return None, [handle, ctypes.c_char_p]
    if f in ("OBJECT_GET", "OBJECT_SET", "OBJECT_ADD"):
        return None, [handle, handle]
    if f == "COUNT":
        return ctypes.c_int, [handle]
    if f == "ITEM_GET":
        return None, [handle, handle, ctypes.c_int]
    if f == "SCALAR_ITEM_GET":
        return _scalar(c[1]), [handle, ctypes.c_int]
    if f in ("STRING_ITEM_GET", "STRING_ITEM_GET_OR_EMPTY"):
        return ctypes.c_void_p, [handle, ctypes.c_int]
    if f == "CLEAR":
        return None, [handle]
    if f == "PLAIN":
        if export.parameters == "void":
            argtypes = []
        else:
            argtypes = []
            for parameter in export.parameters.split(","):
                type_text = re.sub(r"\s*\w+$", "", parameter.strip())
                type_text = type_text.replace(" *", "*")
                argtypes.append(_plain_type(type_text))
        result = export.result.replace(" *", "*")
        if result.endswith("*"):
            # Handles and string results stay raw addresses.
            return ctypes.c_void_p, argtypes
        return C_TYPES[result], argtypes
    raise ValueError("unknown family %s" % f)


class CAPI:
    """The loaded library with every export's prototype set."""

    def __init__(self, library_path, rows_folder):
        self.lib = ctypes.CDLL(library_path)
        self.rows = read_rows(rows_folder)
        self.by_name = {}
        for export in self.rows:
            function = getattr(self.lib, export.name)
            function.restype, function.argtypes = _prototype(export)
            self.by_name[export.name] = export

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

    def create(self, class_name):
        handle = getattr(self.lib, class_name + "_Create")()
        assert handle, class_name + "_Create gave null"
        return handle

    def destroy(self, class_name, handle):
        holder = ctypes.c_void_p(handle)
        getattr(self.lib, class_name + "_Destroy")(ctypes.byref(holder))
        assert holder.value is None, class_name + "_Destroy left the caller's variable set"

    def get(self, name, *args):
        """Calls a getter; string results are copied and freed."""
        export = self.by_name[name]
        value = getattr(self.lib, name)(*args)
        if export.family in ("STRING_GET", "STRING_ITEM_GET", "STRING_ITEM_GET_OR_EMPTY"):
            return self.take_string(value)
        return value

    def snapshot(self, class_name, handle):
        """Every value the getters of a class read from a handle, for 'unchanged' checks."""
        values = []
        for export in self.rows:
            if export.handle_class != class_name:
                continue
            if export.family in ("SCALAR_GET", "SCALAR_GET_OR", "STRING_GET", "COUNT"):
                values.append((export.name, self.get(export.name, handle)))
        return values


class Handles:
    """Handles made for one test, destroyed at its end in any order."""

    def __init__(self, capi):
        self.capi = capi
        self.made = []

    def new(self, class_name):
        handle = self.capi.create(class_name)
        self.made.append((class_name, handle))
        return handle

    def adopt(self, class_name, handle):
        self.made.append((class_name, handle))
        return handle

    def close(self):
        for class_name, handle in reversed(self.made):
            self.capi.destroy(class_name, handle)
        self.made = []
