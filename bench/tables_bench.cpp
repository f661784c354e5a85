// A GetTables answer of 130,000 tables (about 26 MiB in the shape the
// fixture server sends) read the way a call reads it: parse the body in place, build
// the GetTablesResponse with its TableDetail objects, assign it to the
// caller's response and release everything. Beside it pugixml parses the same
// bytes in place and copies each table's fields into plain structures.
//
// Counters per call: allocations (global operator new, pugixml's own pages
// included), minor page faults of the thread, and the process's peak resident
// size so far (run one benchmark per process, --benchmark_filter, to read the
// peak of that road alone). The body buffer is kept between calls, as the
// client keeps it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "BrowseGetDatabases.h"
#include "KXTableReference.h"
#include "alloc_counter.h"
#include "hvxXmlDocument.h"
#include "hvxtkKXServiceLayer.h"
#include "run_session.h"

namespace {

constexpr int kTables = 130000;

std::string MakeAnswer()
{
    std::string text;
    text.reserve(static_cast<std::size_t>(kTables) * 200);  // no growth copies in the peak
    text +=
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<s:Body><GetTablesResponse xmlns=\"http://schemas.holvex.example/KXServiceLayer/16/01/Browse\">"
        "<tableDetails>";
    char row[512];
    for (int i = 1; i <= kTables; ++i) {
        std::snprintf(row, sizeof(row),
                      "<table><table><tableIdentity>%d</tableIdentity>"
                      "<tableGUID>3a2b3c4d-%04d-4000-8000-%012d</tableGUID><tableName>Table %04d</tableName>"
                      "<dbKey>Bench_Data</dbKey></table><attributeReferences/></table>",
                      i, i % 10000, i, i);
        text += row;
    }
    text += "</tableDetails></GetTablesResponse></s:Body></s:Envelope>";
    return text;
}

const std::string& Answer()
{
    static const std::string answer = MakeAnswer();
    return answer;
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

long PeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// pugixml takes its pages from malloc; counted here too.
void* PugiAllocate(std::size_t size)
{
    ++hvx::bench::t_allocations;
    return std::malloc(size);
}

struct Counts {
    long faults = MinorFaults();
    unsigned long long allocations = hvx::bench::Allocations();

    void Report(benchmark::State& state) const
    {
        const double calls = static_cast<double>(state.iterations());
        state.counters["allocs"] = static_cast<double>(hvx::bench::Allocations() - allocations) / calls;
        state.counters["faults"] = static_cast<double>(MinorFaults() - faults) / calls;
        state.counters["peak_MiB"] = static_cast<double>(PeakKiB()) / 1024.0;
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Answer().size()));
    }
};

// One call of the typed road; returns the number of tables read.
std::size_t TypedCall(std::vector<char>& body)
{
    std::memcpy(body.data(), Answer().data(), Answer().size());
    GetTablesResponse response;
    {
        XmlDocument<char> document;
        document.Parse(body.data(), body.data() + Answer().size());
        const XmlNode<char>* element = document.FirstNode("s:Envelope")->FirstNode("s:Body")->FirstNode();
        SmartPtr<GetTablesResponse> read = GetTablesResponse::CreateOne(element);
        response = *read;
    }
    std::size_t named = 0;
    for (const SmartPtr<TableDetail>& table : response.AccessTableDetails())
        named += table->GetTableReference()->GetTableName().empty() ? 0 : 1;
    return named;
}

void TypedGetTables(benchmark::State& state)
{
    hvxtkKXServiceLayer::Initialize();
    std::vector<char> body(Answer().size());
    TypedCall(body);  // a process reads answers in a loop: the first call is not measured
    Counts counts;
    for (auto _ : state) {
        if (TypedCall(body) != kTables) {
            state.SkipWithError("typed road did not read every table");
            break;
        }
    }
    counts.Report(state);
    hvxtkKXServiceLayer::Shutdown();
}

struct PlainTable {
    int identity = 0;
    std::string guid;
    std::string name;
    std::string dbKey;
};

std::size_t PugixmlCall(std::vector<char>& body)
{
    std::memcpy(body.data(), Answer().data(), Answer().size());
    pugi::xml_document document;
    document.load_buffer_inplace(body.data(), Answer().size());
    std::vector<PlainTable> tables;
    pugi::xml_node details =
        document.child("s:Envelope").child("s:Body").child("GetTablesResponse").child("tableDetails");
    for (pugi::xml_node item : details.children("table")) {
        pugi::xml_node reference = item.child("table");
        tables.emplace_back();
        PlainTable& table = tables.back();
        table.identity = std::atoi(reference.child_value("tableIdentity"));
        table.guid = reference.child_value("tableGUID");
        table.name = reference.child_value("tableName");
        table.dbKey = reference.child_value("dbKey");
    }
    return tables.size();
}

void PugixmlGetTables(benchmark::State& state)
{
    pugi::set_memory_management_functions(&PugiAllocate, &std::free);
    std::vector<char> body(Answer().size());
    PugixmlCall(body);
    Counts counts;
    for (auto _ : state) {
        if (PugixmlCall(body) != kTables) {
            state.SkipWithError("pugixml did not read every table");
            break;
        }
    }
    counts.Report(state);
}

// The parse alone, to tell it from the objects.
void TypedParse(benchmark::State& state)
{
    std::vector<char> body(Answer().size());
    Counts counts;
    for (auto _ : state) {
        std::memcpy(body.data(), Answer().data(), Answer().size());
        XmlDocument<char> document;
        document.Parse(body.data(), body.data() + Answer().size());
        benchmark::DoNotOptimize(document.FirstNode());
    }
    counts.Report(state);
}

BENCHMARK(TypedGetTables)->Unit(benchmark::kMillisecond);
BENCHMARK(PugixmlGetTables)->Unit(benchmark::kMillisecond);
BENCHMARK(TypedParse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    Answer();  // built before any timing starts
    const SmartPtr<KXSession> session = hvx::bench::SessionForTheRun();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
