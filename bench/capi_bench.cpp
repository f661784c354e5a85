// One Browse_GetTables call (request copied, sent, answer read into a new
// response, response freed) made from C++ through the flat C interface.
// The server comes from HVX_CAPI_BENCH_URL (a service base address) and the
// database from HVX_CAPI_BENCH_DB; capi_ctypes_bench.py sets both.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "hvxtkKXServiceLayerCAPI.h"

namespace {

void CApiGetTables(benchmark::State& state)
{
    const char* url = std::getenv("HVX_CAPI_BENCH_URL");
    const char* db = std::getenv("HVX_CAPI_BENCH_DB");
    if (!url || !db) {
        state.SkipWithError("HVX_CAPI_BENCH_URL and HVX_CAPI_BENCH_DB are not set");
        return;
    }
    KXServiceLayerCAPI_StaticInit();
    KXSession* session = KXSession_Create(url, 0);
    GetTables* request = GetTables_Create();
    GetTables_SetDBKey(request, db);
    ServiceLayerResponse* outcome = ServiceLayerResponse_Create();
    for (auto _ : state) {
        GetTablesResponse* response = Browse_GetTables(session, request);
        GetTablesResponse_GetServiceLayerResponse(response, outcome);
        if (ServiceLayerResponse_GetResponseCode(outcome) != 200) {
            state.SkipWithError("the call failed");
            GetTablesResponse_Destroy(&response);
            break;
        }
        benchmark::DoNotOptimize(GetTablesResponse_GetNumberOfTableDetails(response));
        GetTablesResponse_Destroy(&response);
    }
    ServiceLayerResponse_Destroy(&outcome);
    GetTables_Destroy(&request);
    KXSession_Destroy(session);
}
BENCHMARK(CApiGetTables)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
