// Parses generated service answers (a table listing with namespace prefixes,
// attributes, references and CDATA) of about 10 KiB, 1 MiB and 20 MiB in
// place, beside pugixml and RapidXML parsing the same bytes in place with
// their default options, and prints trees back compactly.
//
// Every parse iteration copies the answer into the buffer (the parsers write
// into it) and makes a fresh document, as callers do; BM_CopyOnly is that
// copy alone. One parse before the timed ones warms each parser up. The allocator keeps glibc's default settings, so memory a
// parser hands back between documents and takes again shows up in
// faults_per_parse (minor page faults of the thread per iteration).
// pool_bytes is the memory each parser held for one parse (static block
// included).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>
#include <rapidxml/rapidxml.hpp>

#include "hvxXmlDocument.h"
#include "hvxXmlPrinter.h"
#include "run_session.h"

namespace {

std::string MakeAnswer(std::size_t targetSize)
{
    std::string text;
    // One record is far below 4 KiB: the text never moves while it grows.
    text.reserve(targetSize + 4096);
    text +=
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<s:Body><GetTablesResponse xmlns=\"http://schemas.holvex.example/KXServiceLayer/16/01/Browse\" "
        "xmlns:hbt=\"http://schemas.holvex.example/KXServiceLayer/16/01/BaseTypes\">"
        "<tableDetails>";
    for (unsigned i = 0; text.size() < targetSize; ++i) {
        const std::string n = std::to_string(i);
        text += "\n  <hbt:tableDetail hbt:isHidden=\"false\" xsi:type='hbt:TableDetail' version=\"" + n + "\">"
                "<hbt:tableReference><hbt:dbKey>Sample_Alloys_" + n + "</hbt:dbKey>"
                "<hbt:identity>" + n + "</hbt:identity>"
                "<hbt:partialTableReference hbt:tableGUID=\"0f6c1d2e-" + n + "-4a3b-9c8d-00112233aabb\"/>"
                "</hbt:tableReference>"
                "<hbt:name>Metals &amp; Alloys &lt;" + n + "&gt; &quot;design&quot;</hbt:name>"
                "<hbt:description><![CDATA[Values < limits & \"tests\" for table " + n + "]]></hbt:description>"
                "<hbt:displayNames><hbt:displayName hbt:culture=\"en-GB\">Caf&#233; &#x2013; " + n +
                "</hbt:displayName></hbt:displayNames>"
                "<hbt:isHidden>false</hbt:isHidden><hbt:isVersioned>true</hbt:isVersioned>"
                "</hbt:tableDetail>";
    }
    text += "</tableDetails></GetTablesResponse></s:Body></s:Envelope>";
    return text;
}

// An answer and the writable buffer it is copied into before each parse.
// All are made before the first benchmark and never freed: glibc raises its
// trim and mmap thresholds when a large block goes back, and that would tune
// the allocator for whichever parser runs next.
struct Sample {
    std::string answer;
    std::vector<char> buffer;
    std::string printed;
};

const std::size_t kSizes[] = {10 << 10, 1 << 20, 20 << 20};

std::map<std::size_t, Sample>& Samples()
{
    static auto* samples = new std::map<std::size_t, Sample>();
    return *samples;
}

void MakeSamples()
{
    for (std::size_t size : kSizes) {
        Sample& sample = Samples()[size];
        sample.answer = MakeAnswer(size);
        sample.buffer.assign(sample.answer.size() + 1, 0);  // RapidXML wants a zero byte at the end
        sample.printed.reserve(2 * sample.answer.size());
    }
}

// The answer of the benchmark's size copied into its buffer.
Sample& Fresh(std::size_t size)
{
    Sample& sample = Samples().at(size);
    std::memcpy(sample.buffer.data(), sample.answer.data(), sample.answer.size());
    return sample;
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Bytes a parser's memory functions handed out during one parse.
std::size_t g_allocated = 0;

void* CountingAllocate(std::size_t size)
{
    g_allocated += size;
    return std::malloc(size);
}

void CountingRelease(void* block)
{
    std::free(block);
}

std::size_t HvxFootprint(std::size_t size)
{
    Sample& sample = Fresh(size);
    XmlDocument<char> doc;
    g_allocated = 0;
    doc.SetAllocator(&CountingAllocate, &CountingRelease);
    doc.Parse(sample.buffer.data(), sample.buffer.data() + sample.answer.size());
    return XmlMemoryPool::StaticBlockSize + g_allocated;
}

std::size_t PugiFootprint(std::size_t size)
{
    Sample& sample = Fresh(size);
    pugi::allocation_function oldAllocate = pugi::get_memory_allocation_function();
    pugi::deallocation_function oldRelease = pugi::get_memory_deallocation_function();
    pugi::set_memory_management_functions(&CountingAllocate, &CountingRelease);
    std::size_t total;
    {
        g_allocated = 0;
        pugi::xml_document doc;
        doc.load_buffer_inplace(sample.buffer.data(), sample.answer.size(), pugi::parse_default);
        total = sizeof(pugi::xml_document) + g_allocated;
    }
    pugi::set_memory_management_functions(oldAllocate, oldRelease);
    return total;
}

std::size_t RapidFootprint(std::size_t size)
{
    Sample& sample = Fresh(size);
    rapidxml::xml_document<char> doc;
    g_allocated = 0;
    doc.set_allocator(&CountingAllocate, &CountingRelease);
    doc.parse<0>(sample.buffer.data());
    return sizeof(doc) + g_allocated;
}

// Copies the answer into a writable buffer and runs `parse` on it, once per
// iteration; `footprint` fills the pool_bytes counter.
template <class Parse>
void RunParse(benchmark::State& state, Parse parse, std::size_t (*footprint)(std::size_t))
{
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    Sample& sample = Samples().at(size);
    const std::size_t length = sample.answer.size();
    // A process parses answers in a loop: the first parse, which finds no
    // memory of an earlier one, is not measured.
    std::memcpy(sample.buffer.data(), sample.answer.data(), length);
    parse(state, sample.buffer.data(), length);
    const long faultsBefore = MinorFaults();
    for (auto _ : state) {
        std::memcpy(sample.buffer.data(), sample.answer.data(), length);
        parse(state, sample.buffer.data(), length);
    }
    const long faults = MinorFaults() - faultsBefore;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
    state.counters["faults_per_parse"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
    if (footprint)
        state.counters["pool_bytes"] = static_cast<double>(footprint(size));
}

void BM_CopyOnly(benchmark::State& state)
{
    RunParse(
        state, [](benchmark::State&, char* text, std::size_t) { benchmark::DoNotOptimize(text); }, nullptr);
}

void BM_HvxParseInPlace(benchmark::State& state)
{
    RunParse(
        state,
        [](benchmark::State&, char* text, std::size_t size) {
            XmlDocument<char> doc;
            doc.Parse(text, text + size);
            benchmark::DoNotOptimize(doc.FirstNode());
        },
        HvxFootprint);
}

void BM_PugiParseInPlace(benchmark::State& state)
{
    RunParse(
        state,
        [](benchmark::State& s, char* text, std::size_t size) {
            pugi::xml_document doc;
            pugi::xml_parse_result result = doc.load_buffer_inplace(text, size, pugi::parse_default);
            if (!result)
                s.SkipWithError(result.description());
            benchmark::DoNotOptimize(doc.first_child().internal_object());
        },
        PugiFootprint);
}

void BM_RapidParseInPlace(benchmark::State& state)
{
    RunParse(
        state,
        [](benchmark::State&, char* text, std::size_t) {
            rapidxml::xml_document<char> doc;
            doc.parse<0>(text);
            benchmark::DoNotOptimize(doc.first_node());
        },
        RapidFootprint);
}

void BM_HvxParseNonDestructive(benchmark::State& state)
{
    const std::string& answer = Samples().at(static_cast<std::size_t>(state.range(0))).answer;
    for (auto _ : state) {
        XmlDocument<char> doc;
        doc.ParseNonDestructive(answer.data(), answer.data() + answer.size());
        benchmark::DoNotOptimize(doc.FirstNode());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}

// Compact printing of a parsed answer into a string; bytes are output bytes.
void BM_HvxPrint(benchmark::State& state)
{
    Sample& sample = Fresh(static_cast<std::size_t>(state.range(0)));
    auto doc = std::make_unique<XmlDocument<char>>();
    doc->Parse(sample.buffer.data(), sample.buffer.data() + sample.answer.size());
    std::string& out = sample.printed;
    for (auto _ : state) {
        out.clear();
        PrintXmlNode(out, doc.get(), 1);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

struct StringWriter : pugi::xml_writer {
    std::string* out;
    void write(const void* data, std::size_t size) override { out->append(static_cast<const char*>(data), size); }
};

void BM_PugiPrint(benchmark::State& state)
{
    Sample& sample = Fresh(static_cast<std::size_t>(state.range(0)));
    pugi::xml_document doc;
    doc.load_buffer_inplace(sample.buffer.data(), sample.answer.size(), pugi::parse_default);
    StringWriter writer;
    writer.out = &sample.printed;
    for (auto _ : state) {
        sample.printed.clear();
        doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
        benchmark::DoNotOptimize(sample.printed.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample.printed.size()));
}

#define HVX_XML_SIZES Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_CopyOnly)->HVX_XML_SIZES;
BENCHMARK(BM_HvxParseInPlace)->HVX_XML_SIZES;
BENCHMARK(BM_PugiParseInPlace)->HVX_XML_SIZES;
BENCHMARK(BM_RapidParseInPlace)->HVX_XML_SIZES;
BENCHMARK(BM_HvxParseNonDestructive)->HVX_XML_SIZES;
BENCHMARK(BM_HvxPrint)->HVX_XML_SIZES;
BENCHMARK(BM_PugiPrint)->HVX_XML_SIZES;

}  // namespace

int main(int argc, char** argv)
{
    MakeSamples();
    const SmartPtr<KXSession> session = hvx::bench::SessionForTheRun();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
