// Parses generated service answers (a table listing with namespace prefixes,
// attributes, references and CDATA) of about 10 KiB, 1 MiB and 20 MiB in
// place, beside pugixml parsing the same bytes in place with its default
// options, and prints trees back compactly. The memory counters give the
// pool bytes each parser held for one parse (static block included).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "hvxXmlDocument.h"
#include "hvxXmlPrinter.h"

namespace {

std::string MakeAnswer(std::size_t targetSize)
{
    std::string text =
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

const std::string& Answer(std::size_t size)
{
    static std::map<std::size_t, std::string> answers;
    auto it = answers.find(size);
    if (it == answers.end())
        it = answers.emplace(size, MakeAnswer(size)).first;
    return it->second;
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

std::size_t HvxFootprint(const std::string& answer)
{
    std::vector<char> buffer(answer.begin(), answer.end());
    auto doc = std::make_unique<XmlDocument<char>>();
    g_allocated = 0;
    doc->SetAllocator(&CountingAllocate, &CountingRelease);
    doc->Parse(buffer.data(), buffer.data() + buffer.size());
    return XmlMemoryPool::StaticBlockSize + g_allocated;
}

std::size_t PugiFootprint(const std::string& answer)
{
    std::vector<char> buffer(answer.begin(), answer.end());
    pugi::allocation_function oldAllocate = pugi::get_memory_allocation_function();
    pugi::deallocation_function oldRelease = pugi::get_memory_deallocation_function();
    pugi::set_memory_management_functions(&CountingAllocate, &CountingRelease);
    std::size_t total;
    {
        g_allocated = 0;
        pugi::xml_document doc;
        doc.load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_default);
        total = sizeof(pugi::xml_document) + g_allocated;
    }
    pugi::set_memory_management_functions(oldAllocate, oldRelease);
    return total;
}

void BM_HvxParseInPlace(benchmark::State& state)
{
    const std::string& answer = Answer(static_cast<std::size_t>(state.range(0)));
    std::vector<char> buffer(answer.size());
    for (auto _ : state) {
        std::memcpy(buffer.data(), answer.data(), answer.size());
        auto doc = std::make_unique<XmlDocument<char>>();
        doc->Parse(buffer.data(), buffer.data() + buffer.size());
        benchmark::DoNotOptimize(doc->FirstNode());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
    state.counters["pool_bytes"] = static_cast<double>(HvxFootprint(answer));
}

void BM_PugiParseInPlace(benchmark::State& state)
{
    const std::string& answer = Answer(static_cast<std::size_t>(state.range(0)));
    std::vector<char> buffer(answer.size());
    for (auto _ : state) {
        std::memcpy(buffer.data(), answer.data(), answer.size());
        pugi::xml_document doc;
        pugi::xml_parse_result result = doc.load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_default);
        if (!result)
            state.SkipWithError(result.description());
        benchmark::DoNotOptimize(doc.first_child().internal_object());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
    state.counters["pool_bytes"] = static_cast<double>(PugiFootprint(answer));
}

void BM_HvxParseNonDestructive(benchmark::State& state)
{
    const std::string& answer = Answer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto doc = std::make_unique<XmlDocument<char>>();
        doc->ParseNonDestructive(answer.data(), answer.data() + answer.size());
        benchmark::DoNotOptimize(doc->FirstNode());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}

// Compact printing of a parsed answer into a string; bytes are output bytes.
void BM_HvxPrint(benchmark::State& state)
{
    const std::string& answer = Answer(static_cast<std::size_t>(state.range(0)));
    std::vector<char> buffer(answer.begin(), answer.end());
    auto doc = std::make_unique<XmlDocument<char>>();
    doc->Parse(buffer.data(), buffer.data() + buffer.size());
    std::string out;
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
    const std::string& answer = Answer(static_cast<std::size_t>(state.range(0)));
    std::vector<char> buffer(answer.begin(), answer.end());
    pugi::xml_document doc;
    doc.load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_default);
    std::string out;
    StringWriter writer;
    writer.out = &out;
    for (auto _ : state) {
        out.clear();
        doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

#define HVX_XML_SIZES Arg(10 << 10)->Arg(1 << 20)->Arg(20 << 20)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_HvxParseInPlace)->HVX_XML_SIZES;
BENCHMARK(BM_PugiParseInPlace)->HVX_XML_SIZES;
BENCHMARK(BM_HvxParseNonDestructive)->HVX_XML_SIZES;
BENCHMARK(BM_HvxPrint)->HVX_XML_SIZES;
BENCHMARK(BM_PugiPrint)->HVX_XML_SIZES;

}  // namespace

int main(int argc, char** argv)
{
    // Keep freed blocks in the process: otherwise each iteration of the large
    // sizes measures the kernel handing the same pages back (for both parsers).
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
