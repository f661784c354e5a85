// One GetTables call whose answer lists 1,000 tables, over loopback against
// the fixture server: the typed road (session, operation, envelope, answer
// checking, typed response) beside the same exchange written by hand with
// libcurl and pugixml (POST the same envelope, parse, collect the names).

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "KXBrowseOperations.h"
#include "KXSession.h"
#include "hvxFixtureProcess.h"

namespace {

// Sent to the fixture server as its --tables count; both benchmarks stop with an error unless
// exactly this many table names come back.
constexpr int kTables = 1000;
// Set in main from the fixture process before any benchmark runs; both benchmarks build their URL
// from it.
std::string g_url;

// Namespace root shared by the envelope's prefixes and the SOAPAction header, so the two stay in
// step.
const std::string kBase = "http://schemas.holvex.example/KXServiceLayer/";

// Builds the GetTables request by hand with the same dbKey as the typed road, so both roads ask
// the server for the same answer.
std::string Envelope()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:hbt=\"" + kBase +
           "16/01/HolvexBaseTypes\" xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:header=\"" +
           kBase + "headers\" xmlns:brow=\"" + kBase +
           "16/01/Browse\"><soapenv:Header/><soapenv:Body><brow:GetTables><brow:dbKey>Bench_Data</brow:dbKey>"
           "</brow:GetTables></soapenv:Body></soapenv:Envelope>";
}

void TypedGetTables(benchmark::State& state)
{
    // Session, operation and request are made once outside the timed loop, so each iteration
    // measures only the call and its response.
    SmartPtr<KXSession> session = KXSession::CreateOne(g_url, KXSLAuth_Annonymous::CreateOne());
    GetTablesImpl operation(session.Get());
    SmartPtr<GetTables> request(new GetTables());
    request->SetDBKey("Bench_Data");
    for (auto _ : state) {
        // A fresh response each iteration keeps tables from the previous call from adding to the
        // count checked below.
        GetTablesResponse response;
        operation.RequestTables(request, &response);
        std::vector<std::string> names;
        names.reserve(response.AccessTableDetails().size());
        for (const SmartPtr<TableDetail>& table : response.AccessTableDetails())
            names.push_back(table->GetTableReference()->GetTableName());
        // SkipWithError does not leave the loop by itself, hence the break; both the count and the
        // status must match.
        if (names.size() != kTables || response.GetServiceLayerResponse()->GetResponseCode() != 200) {
            state.SkipWithError("typed call did not list the tables");
            break;
        }
        benchmark::DoNotOptimize(names.data());
    }
}

// libcurl write callback: appends each chunk to the string passed as WRITEDATA. Returning size *
// count tells libcurl every byte was taken; any other value aborts the transfer with an error.
size_t Collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void HandWrittenGetTables(benchmark::State& state)
{
    // One easy handle for all iterations, so libcurl can keep the loopback connection open between
    // performs.
    CURL* curl = curl_easy_init();
    const std::string envelope = Envelope();
    const std::string url = g_url + "/Browse.svc";
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: text/xml");
    headers = curl_slist_append(headers, "Content-Type: text/xml;charset=UTF-8");
    // curl_slist_append copies the text, so the temporary string may end after this line.
    headers = curl_slist_append(headers, ("SOAPAction: " + kBase + "16/01/Browse/GetTablesRequest").c_str());
    std::string answer;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl does not copy POSTFIELDS; envelope must live until the last perform, which it does
    // as a local of this function.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, envelope.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(envelope.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    for (auto _ : state) {
        // Collect only appends, so the previous answer must be dropped first.
        answer.clear();
        long status = 0;
        if (curl_easy_perform(curl) != CURLE_OK) {
            state.SkipWithError("curl failed");
            break;
        }
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        pugi::xml_document document;
        // Parses in the answer's own bytes, which pugixml rewrites; the result is not checked, so
        // a bad answer shows up only as a wrong name count.
        document.load_buffer_inplace(&answer[0], answer.size());
        std::vector<std::string> names;
        names.reserve(kTables);
        // pugixml matches names literally, prefixes included: an answer using a prefix other than
        // s: yields no names and fails the check.
        for (pugi::xml_node table : document.child("s:Envelope")
                                        .child("s:Body")
                                        .child("GetTablesResponse")
                                        .child("tableDetails")
                                        .children("table"))
            names.emplace_back(table.child("table").child_value("tableName"));
        if (status != 200 || names.size() != kTables) {
            state.SkipWithError("hand-written call did not list the tables");
            break;
        }
        benchmark::DoNotOptimize(names.data());
    }
    // Reached after a break too, so the list and handle are always freed.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

BENCHMARK(TypedGetTables)->Unit(benchmark::kMicrosecond);
BENCHMARK(HandWrittenGetTables)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // The fixture server is started and its URL read before benchmarks run; curl_global_init comes
    // before the first curl_easy_init.
    hvx::test::FixtureProcess server({"--tables", std::to_string(kTables)});
    g_url = server.Url();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}
