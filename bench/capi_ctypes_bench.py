#!/usr/bin/python3
"""Time of one Browse_GetTables call through ctypes beside the same call from
C++ (bin/hvxCAPIBench), against one fixture server in one run.

    /usr/bin/python3 bench/capi_ctypes_bench.py <build dir>
"""

import ctypes
import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "capi"))
sys.path.insert(0, os.path.join(ROOT, "tests", "fixture"))

from capi_binding import CAPI  # noqa: E402
from fixture_process import FixtureProcess  # noqa: E402

CALLS = 2000
CASES = [("Sample_Alloys", 3), ("Bench_Data", 1000)]


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    capi = CAPI(os.path.join(build, "lib", "libhvxtkKXServiceLayerCAPI.so"), os.path.join(ROOT, "capi", "internal"))
    capi.KXServiceLayerCAPI_StaticInit()
    with FixtureProcess("--tables", "1000") as server:
        url = server.url
        session = capi.KXSession_Create(url.encode(), 0)
        outcome = capi.ServiceLayerResponse_Create()
        for db, tables in CASES:
            request = capi.GetTables_Create()
            capi.GetTables_SetDBKey(request, db.encode())
            calls = CALLS if tables < 100 else CALLS // 10
            for _ in range(20):  # warm the connection and the caches
                response = ctypes.c_void_p(capi.Browse_GetTables(session, request))
                capi.GetTablesResponse_Destroy(ctypes.byref(response))
            start = time.perf_counter()
            for _ in range(calls):
                response = ctypes.c_void_p(capi.Browse_GetTables(session, request))
                capi.GetTablesResponse_GetServiceLayerResponse(response, outcome)
                capi.GetTablesResponse_GetNumberOfTableDetails(response)
                capi.GetTablesResponse_Destroy(ctypes.byref(response))
            per_call = (time.perf_counter() - start) / calls * 1e6
            assert capi.ServiceLayerResponse_GetResponseCode(outcome) == 200
            holder = ctypes.c_void_p(request)
            capi.GetTables_Destroy(ctypes.byref(holder))

            env = dict(os.environ, HVX_CAPI_BENCH_URL=url, HVX_CAPI_BENCH_DB=db)
            out = subprocess.run([os.path.join(build, "bin", "hvxCAPIBench"), "--benchmark_format=csv"],
                                 env=env, check=True, capture_output=True, text=True).stdout
            row = [line for line in out.splitlines() if line.startswith('"CApiGetTables')][0].split(",")
            print("%-12s %4d tables: ctypes %8.1f us/call, C++ %8.1f us/call (%s calls)"
                  % (db, tables, per_call, float(row[2]), row[1]))
        holder = ctypes.c_void_p(outcome)
        capi.ServiceLayerResponse_Destroy(ctypes.byref(holder))
        capi.KXSession_Destroy(session)


if __name__ == "__main__":
    main()
