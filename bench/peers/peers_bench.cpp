// The rows of the peer benchmark beside their peers: every row through the
// toolkit's typed call, the gSOAP client and libcurl with pugixml, over
// HTTP keep-alive against the nginx that run_peers.py starts.
//
//     hvxPeersBench --url=http://127.0.0.1:<port> [benchmark flags]
//         one benchmark "<row>/<client>" per row and client: real time per
//         call, and "faults", the minor page faults per call after warm-up;
//         for a row of the breakdown, "kind_ms" and "records_ms", the time
//         per call of its answer and of the records alone, timed in turns
//     hvxPeersBench --url=... --check
//         one call per row and client; prints what each read and fails when
//         the clients of a row disagree
//     hvxPeersBench --url=... --peak=<row>/<client> [--calls=N]
//         N calls (10) of one client; prints "base <KiB> peak <KiB> hwm
//         <KiB>": the maximum resident size (ru_maxrss) before the first call
//         and after the last, and the high-water mark of this process image
//         alone (VmHWM). ru_maxrss starts at the size of the process that ran
//         exec, so the two agree only when a small process started this one.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hvxtkKXServiceLayer.h"
#include "peers.h"

namespace peers {

bool Summary::SameAs(const Summary& other) const
{
    // The clients' number parsers may differ in the last bit.
    const double scale = std::max(1.0, std::fabs(numbers));
    return items == other.items && values == other.values && kinds == other.kinds && fields == other.fields &&
           trues == other.trues && texts == other.texts && std::fabs(numbers - other.numbers) <= 1e-9 * scale;
}

std::string Summary::Text() const
{
    std::string kindCounts;
    for (std::size_t count : kinds)
        kindCounts += (kindCounts.empty() ? "" : ",") + std::to_string(count);
    char text[256];
    std::snprintf(text, sizeof text, "items %zu values %zu kinds [%s] fields %zu trues %zu numbers %.6f texts %zu",
                  items, values, kindCounts.c_str(), fields, trues, numbers, texts);
    return text;
}

double DateSeconds(const std::string& text)
{
    std::tm time{};
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &time.tm_year, &time.tm_mon, &time.tm_mday, &time.tm_hour,
                    &time.tm_min, &time.tm_sec) != 6)
        return -1;
    time.tm_year -= 1900;
    time.tm_mon -= 1;
    return static_cast<double>(timegm(&time));
}

namespace {

// The position of `text` among `names`, or `otherwise`.
template <std::size_t N>
int Position(const char* const (&names)[N], const char* text, int otherwise)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (!std::strcmp(names[i], text))
            return static_cast<int>(i);
    }
    return otherwise;
}

const char* const kDisplays[] = {"New", "Top", "Content"};
const char* const kDecorations[] = {"Lines", "Markers", "LinesAndMarkers"};
const char* const kColumnTypes[] = {"Local", "TargetAttribute", "TargetRecord", "TargetTabularColumn"};

}  // namespace

int DisplayNumber(const char* text)
{
    return text ? Position(kDisplays, text, 0) : 0;
}

int DecorationNumber(const char* text, int missing)
{
    return text ? Position(kDecorations, text, 3) : missing;
}

int ColumnTypeNumber(const char* text)
{
    return text ? Position(kColumnTypes, text, 4) : 0;
}

std::string SoapAction(Operation operation)
{
    return kBase + (operation == Operation::GetTables ? "16/01/Browse/GetTablesRequest"
                                                      : "16/01/DataExport/GetRecordAttributesByRefRequest");
}

const char* ServicePath(Operation operation)
{
    return operation == Operation::GetTables ? "/Browse.svc" : "/DataExport.svc";
}

}  // namespace peers

namespace {

using peers::Client;
using peers::Row;

using Factory = std::unique_ptr<Client> (*)(const std::string&, const Row&);

const struct {
    const char* name;
    Factory make;
} kClients[] = {
    {"toolkit", peers::MakeToolkitClient},
    {"gsoap", peers::MakeGsoapClient},
    {"curl", peers::MakeCurlClient},
};

// Calls before the measured ones: the connection is open, and the heap and
// the caches have seen the answer.
constexpr int kWarmUpCalls = 2;

std::string g_url;

std::string Base(const Row& row)
{
    return g_url + "/" + row.name;
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

long MaxResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long HighWaterMarkKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

// Every row: the main ones, then the breakdown's.
std::vector<const Row*> AllRows()
{
    std::vector<const Row*> rows;
    for (const Row& row : peers::kRows)
        rows.push_back(&row);
    rows.push_back(&peers::kRecordsRow);
    for (const Row& row : peers::kKindRows)
        rows.push_back(&row);
    return rows;
}

// The clients of one benchmark live as long as the process, as a program's
// session would: every repetition measures them past the warm-up calls, on
// the same connection. Null when a warm-up call failed.
Client* WarmClient(benchmark::State& state, const Row* row, Factory make)
{
    static std::map<std::pair<const Row*, Factory>, std::unique_ptr<Client>> clients;
    std::unique_ptr<Client>& client = clients[{row, make}];
    if (!client) {
        client = make(Base(*row), *row);
        for (int i = 0; i < kWarmUpCalls; ++i) {
            if (!client->Call(nullptr)) {
                state.SkipWithError("the warm-up call failed");
                client.reset();
                return nullptr;
            }
        }
    }
    return client.get();
}

void Measure(benchmark::State& state, const Row* row, Factory make)
{
    Client* client = WarmClient(state, row, make);
    if (!client)
        return;
    const long faultsBefore = MinorFaults();
    for (auto _ : state) {
        if (!client->Call(nullptr)) {
            state.SkipWithError("the call failed");
            break;
        }
    }
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(MinorFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
}

// Timed calls per turn. Each turn starts with one call that is not timed:
// it pays for what the other client's calls left for the heap to free.
constexpr int kTurnCalls = 4;

// A row of the breakdown and the records alone, in turns: a load that
// comes and goes weighs on both alike, so their difference holds where two
// runs apart would drown it.
void MeasureBeside(benchmark::State& state, const Row* row, Factory make)
{
    Client* const clients[] = {WarmClient(state, row, make), WarmClient(state, &peers::kRecordsRow, make)};
    if (!clients[0] || !clients[1])
        return;
    std::chrono::steady_clock::duration spent[2] = {};
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            bool ok = clients[i]->Call(nullptr);
            const auto start = std::chrono::steady_clock::now();
            for (int call = 0; call < kTurnCalls; ++call)
                ok = clients[i]->Call(nullptr) && ok;
            spent[i] += std::chrono::steady_clock::now() - start;
            if (!ok) {
                state.SkipWithError("the call failed");
                return;
            }
        }
    }
    const char* const names[] = {"kind_ms", "records_ms"};
    for (int i = 0; i < 2; ++i) {
        state.counters[names[i]] =
            benchmark::Counter(std::chrono::duration<double, std::milli>(spent[i]).count() / kTurnCalls,
                               benchmark::Counter::kAvgIterations);
    }
}

int Check()
{
    int status = 0;
    for (const Row* row : AllRows()) {
        peers::Summary first;
        for (const auto& client : kClients) {
            peers::Summary summary;
            const bool ok = client.make(Base(*row), *row)->Call(&summary);
            std::printf("%-16s %-8s %s %s\n", row->name, client.name, ok ? "ok  " : "FAIL", summary.Text().c_str());
            if (&client == &kClients[0])
                first = summary;
            if (!ok || !summary.SameAs(first))
                status = 1;
        }
    }
    std::printf(status ? "the clients disagree\n" : "every client read the same\n");
    return status;
}

int Peak(const std::string& which, int calls)
{
    for (const Row* row : AllRows()) {
        for (const auto& client : kClients) {
            if (which != std::string(row->name) + "/" + client.name)
                continue;
            std::unique_ptr<Client> instance = client.make(Base(*row), *row);
            const long base = MaxResidentKiB();
            for (int i = 0; i < calls; ++i) {
                if (!instance->Call(nullptr)) {
                    std::fprintf(stderr, "%s: call %d failed\n", which.c_str(), i + 1);
                    return 1;
                }
            }
            std::printf("base %ld peak %ld hwm %ld\n", base, MaxResidentKiB(), HighWaterMarkKiB());
            return 0;
        }
    }
    std::fprintf(stderr, "no row/client %s\n", which.c_str());
    return 2;
}

bool Option(const char* argument, const char* name, std::string* value)
{
    const std::size_t length = std::strlen(name);
    if (std::strncmp(argument, name, length) != 0 || argument[length] != '=')
        return false;
    *value = argument + length + 1;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::string peak, calls = "10";
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--check")) {
            check = true;
        } else if (!Option(argv[i], "--url", &g_url) && !Option(argv[i], "--peak", &peak) &&
                   !Option(argv[i], "--calls", &calls)) {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (g_url.empty()) {
        std::fprintf(stderr, "usage: %s --url=http://127.0.0.1:<port> [--check | --peak=<row>/<client> "
                             "[--calls=N] | benchmark flags]\n(bench/peers/run_peers.py starts the server)\n",
                     argv[0]);
        return 2;
    }

    curl_global_init(CURL_GLOBAL_DEFAULT);
    hvxtkKXServiceLayer::Initialize();
    int status = 0;
    if (check) {
        status = Check();
    } else if (!peak.empty()) {
        status = Peak(peak, std::atoi(calls.c_str()));
    } else {
        const auto add = [](const Row& row, void (*measure)(benchmark::State&, const Row*, Factory)) {
            for (const auto& client : kClients) {
                benchmark::RegisterBenchmark((std::string(row.name) + "/" + client.name).c_str(), measure, &row,
                                             client.make)
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
            }
        };
        for (const Row& row : peers::kRows)
            add(row, Measure);
        for (const Row& row : peers::kKindRows)
            add(row, MeasureBeside);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    hvxtkKXServiceLayer::Shutdown();
    curl_global_cleanup();
    return status;
}
