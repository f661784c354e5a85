#!/usr/bin/python3
"""Several Python threads calling through one session of the flat C interface
against the loopback fixture server: the calls take turns on the session, each
comes back with its own answer, and the session's daily log file holds whole
lines only.

Environment: HVX_CAPI_LIBRARY, HVX_CAPI_HEADER, HVX_SOURCE_DIR, as for
capi_ctypes_test.py."""

import ctypes
import datetime
import os
import re
import sys
import threading
import time
import unittest

SOURCE_DIR = os.environ.get("HVX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "fixture"))

from capi_binding import from_environment  # noqa: E402
from capi_ctypes_test import ServerAndHomeTest  # noqa: E402

capi = None

# Each thread asks for its own database: the sample databases list their
# tables, any other key draws a fault that names it.
KEYS = [  # (database key, status, table names)
    (b"Sample_Alloys", 200, ["Wrought steels", "Cast irons", "Joints & Fasteners"]),
    (b"Sample_Coatings", 200, ["Coatings", "Substrates"]),
    (b"Missing_3", 500, []),
    (b"Missing_4", 500, []),
]
CALLS_PER_THREAD = 30
JOIN_SECONDS = 60  # far above the run's need; a hung call fails the test instead of stalling it

STAMP = r"\d{4}\.\d{2}\.\d{2}\.\d{2}\.\d{2}\.\d{2}"
ENTRY = re.compile(r"^\[(ERROR|WARNING|DEBUG)\]: " + STAMP + ": ", re.M)
TIMING_LINE = re.compile(r"^\[DEBUG\]: " + STAMP + r": GetTables: Call took a total time \d+\.\d{6}s, "
                         r"with a \d+\.\d{6}s spent in KX:ServiceLayer\.$", re.M)


def setUpModule():
    global capi
    capi = from_environment()


class OneSessionManyThreadsTest(ServerAndHomeTest):
    def call(self, session, key, status, tables):
        """One GetTables call; what is wrong with its answer (None: its own
        answer), or "failed" for a call that ended with an exception's outcome."""
        request = capi.GetTables_Create()
        capi.GetTables_SetDBKey(request, key)
        response = capi.Browse_GetTables(session, request)
        record = capi.ServiceLayerResponse_Create()
        detail = capi.TableDetail_Create()
        table = capi.TableReference_Create()
        try:
            if not response:
                return "no response"
            capi.GetTablesResponse_GetServiceLayerResponse(response, record)
            code = capi.ServiceLayerResponse_GetResponseCode(record)
            error = capi.get("ServiceLayerResponse_GetErrorMessage", record)
            # An answer that cannot be read keeps its status and says why.
            if code == 200 and "cannot be read as XML" in error:
                return "failed"
            if code != status:
                return "status %d (%s)" % (code, error)
            if status != 200:
                return None if ("'%s'" % key.decode()) in error else "fault " + error
            names = []
            for i in range(capi.GetTablesResponse_GetNumberOfTableDetails(response)):
                capi.GetTablesResponse_GetTableDetails(response, detail, i)
                capi.TableDetail_GetTableReference(detail, table)
                if capi.get("TableReference_GetDBKey", table) != key.decode():
                    return "a table of another database"
                names.append(capi.get("TableReference_GetName", table))
            return None if names == tables else "tables %r" % names
        finally:
            for prefix, handle in (("TableReference", table), ("TableDetail", detail),
                                   ("ServiceLayerResponse", record), ("GetTables", request)):
                holder = ctypes.c_void_p(handle)
                getattr(capi, prefix + "_Destroy")(ctypes.byref(holder))
            if response:
                holder = ctypes.c_void_p(response)
                capi.GetTablesResponse_Destroy(ctypes.byref(holder))

    def run_threads(self, session):
        """Every thread's outcomes, keyed by its database key."""
        outcomes = {key: [] for key, _, _ in KEYS}

        def work(key, status, tables):
            try:
                for i in range(CALLS_PER_THREAD):
                    if i % 10 == 9:
                        # The connection test shares the session's client with the calls.
                        message = ctypes.c_void_p(None)
                        ok = capi.KXSession_TestConnection(session, ctypes.byref(message))
                        outcomes[key].append(None if ok else "connection test: " +
                                             ctypes.string_at(message.value).decode())
                    else:
                        outcomes[key].append(self.call(session, key, status, tables))
            except Exception as e:  # noqa: BLE001
                outcomes[key].append(repr(e))

        threads = [threading.Thread(target=work, args=case, daemon=True) for case in KEYS]
        for t in threads:
            t.start()
        deadline = time.monotonic() + JOIN_SECONDS
        for t in threads:
            t.join(max(0.0, deadline - time.monotonic()))
        self.assertEqual([t.is_alive() for t in threads], [False] * len(threads), "a call hung")
        return outcomes

    def test_each_thread_gets_its_own_answers(self):
        s = capi.KXSession_Create(self.server.url.encode(), 0)
        try:
            outcomes = self.run_threads(s)
        finally:
            capi.KXSession_Destroy(s)
        for key, results in outcomes.items():
            self.assertEqual([r for r in results if r is not None], [], key)
            self.assertEqual(len(results), CALLS_PER_THREAD, key)

    def test_log_file_holds_whole_lines(self):
        # A few answers that cannot be read: their calls end with an
        # exception, logged after the call has let go of the session, while
        # other threads' calls log their timing.
        broken = 5
        self.server.script([{"status": 200, "body": "<unclosed>"}] * broken)
        before = datetime.datetime.now(datetime.timezone.utc)
        s = capi.KXSession_Create(self.server.url.encode(), 3)
        try:
            outcomes = self.run_threads(s)
        finally:
            capi.KXSession_Destroy(s)
        after = datetime.datetime.now(datetime.timezone.utc)

        results = [r for rs in outcomes.values() for r in rs]
        self.assertEqual([r for r in results if r not in (None, "failed")], [])
        self.assertEqual(results.count("failed"), broken)
        calls = len(KEYS) * (CALLS_PER_THREAD - CALLS_PER_THREAD // 10)

        text = ""
        for day in sorted({before.date(), after.date()}):
            path = self.log_path(day)
            if os.path.exists(path):
                with open(path) as f:
                    text += f.read()
        self.assertTrue(text.endswith("\n"))
        # Every call that was read logs its timing on a line of its own, and
        # every call that ended with an exception one error entry.
        self.assertEqual(len(TIMING_LINE.findall(text)), calls - broken)
        self.assertEqual(len([m for m in ENTRY.finditer(text) if m.group(1) == "DEBUG"]), calls - broken)
        errors = [line for line in text.splitlines() if line.startswith("[ERROR]")]
        self.assertEqual(len([e for e in errors if "Browse_GetTables: " in e]), broken)


if __name__ == "__main__":
    unittest.main(verbosity=2)
