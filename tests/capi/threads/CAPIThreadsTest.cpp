// Threads calling through one session of the flat C interface, which logs
// into its daily file: the calls take turns on the session, and answers that
// cannot be read end their calls with an exception that is logged after the
// call has let go of the session, while other threads' calls log their
// timing. A program of its own, so that the ThreadSanitizer step of
// scripts/test.d builds little besides the libraries.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "../../servicelayer/SessionFixture.h"
#include "hvxtkKXServiceLayerCAPI.h"

using hvx::test::Answer;
using hvx::test::FixtureServer;
using hvx::test::Request;

namespace {

// HOME pointed at a fresh folder for the test's lifetime.
class TemporaryHome {
public:
    TemporaryHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "hvx-capi-home-XXXXXX").string();
        if (!mkdtemp(&pattern[0]))
            throw std::runtime_error("no temporary folder");
        m_folder = pattern;
        if (const char* home = std::getenv("HOME"))
            m_saved = home;
        setenv("HOME", m_folder.c_str(), 1);
    }
    ~TemporaryHome()
    {
        setenv("HOME", m_saved.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Every day file of the logger, one after the other.
    std::string LogText() const
    {
        std::string text;
        const std::filesystem::path folder = std::filesystem::path(m_folder) / ".appdata/Holvex Design/KXVendrel";
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return text;
    }

private:
    std::string m_folder;
    std::string m_saved;
};

std::string Take(char* text)
{
    std::string copy = text ? text : "";
    Char_Destroy(&text);
    return copy;
}

struct Case {
    const char* dbKey;
    int status;
    int tables;
};

// The sample databases list their tables; any other key draws a fault that names it.
const Case kCases[] = {{"Sample_Alloys", 200, 3}, {"Sample_Coatings", 200, 2}, {"Missing_3", 500, 0},
                       {"Missing_4", 500, 0}};
const int kCallsPerThread = 20;
const int kBrokenAnswers = 6;

enum class Outcome { Own, Failed, Wrong };

Outcome CallOnce(KXSession* session, const Case& c)
{
    GetTables* request = GetTables_Create();
    GetTables_SetDBKey(request, c.dbKey);
    GetTablesResponse* response = Browse_GetTables(session, request);
    ServiceLayerResponse* record = ServiceLayerResponse_Create();
    GetTablesResponse_GetServiceLayerResponse(response, record);
    const int code = ServiceLayerResponse_GetResponseCode(record);
    const std::string error = Take(ServiceLayerResponse_GetErrorMessage(record));
    Outcome outcome = Outcome::Wrong;
    // An answer that cannot be read keeps its status and says why.
    if (code == 200 && error.find("cannot be read as XML") != std::string::npos)
        outcome = Outcome::Failed;
    else if (code == c.status && c.status == 200)
        outcome = GetTablesResponse_GetNumberOfTableDetails(response) == c.tables ? Outcome::Own : Outcome::Wrong;
    else if (code == c.status)
        outcome = error.find(std::string("'") + c.dbKey + "'") != std::string::npos ? Outcome::Own : Outcome::Wrong;
    ServiceLayerResponse_Destroy(&record);
    GetTablesResponse_Destroy(&response);
    GetTables_Destroy(&request);
    return outcome;
}

TEST(CAPIThreads, ThreadsShareOneSessionAndItsLogFile)
{
    TemporaryHome home;
    FixtureServer server;
    Answer broken;
    broken.body = "<unclosed>";
    server.Script(std::vector<Answer>(kBrokenAnswers, broken));
    KXServiceLayerCAPI_StaticInit();
    KXSession* session = KXSession_Create(server.Url().c_str(), 3);
    ASSERT_TRUE(session);

    const size_t threadCount = std::size(kCases);
    std::vector<std::vector<Outcome>> outcomes(threadCount);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCallsPerThread; ++i)
                outcomes[t].push_back(CallOnce(session, kCases[t]));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    KXSession_Destroy(session);

    int failed = 0;
    for (size_t t = 0; t < threadCount; ++t) {
        for (Outcome outcome : outcomes[t]) {
            EXPECT_NE(outcome, Outcome::Wrong) << kCases[t].dbKey;
            failed += outcome == Outcome::Failed;
        }
    }
    EXPECT_EQ(failed, kBrokenAnswers);

    // One whole timing line for every call that was read, one error entry for
    // every call that ended with an exception.
    const std::string text = home.LogText();
    const std::string stamp = "\\d{4}\\.\\d{2}\\.\\d{2}\\.\\d{2}\\.\\d{2}\\.\\d{2}";
    const std::regex timing("\\[DEBUG\\]: " + stamp +
                            ": GetTables: Call took a total time \\d+\\.\\d{6}s, with a \\d+\\.\\d{6}s spent in "
                            "KX:ServiceLayer\\.");
    const std::regex exception("\\[ERROR\\]: " + stamp + ": Browse_GetTables: .*");
    int timingLines = 0, debugEntries = 0, exceptionLines = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "the file ends within a line";
        const std::string line = text.substr(at, end - at);
        debugEntries += line.find("[DEBUG]") != std::string::npos;
        timingLines += std::regex_match(line, timing);
        exceptionLines += std::regex_match(line, exception);
        at = end + 1;
    }
    const int calls = static_cast<int>(threadCount) * kCallsPerThread;
    EXPECT_EQ(timingLines, calls - kBrokenAnswers);
    EXPECT_EQ(debugEntries, calls - kBrokenAnswers);
    EXPECT_EQ(exceptionLines, kBrokenAnswers);
}


const char kPythonName[] = "KX:Vendrel for Python";
const char kMatlabName[] = "KX:Vendrel for MATLAB";

// A script's second thread changes the session's name and flag while the
// first one calls: every request carries one of the names, whole.
TEST(CAPIThreads, SettersRunBesideCalls)
{
    FixtureServer server;
    KXServiceLayerCAPI_StaticInit();
    KXSession* session = KXSession_Create(server.Url().c_str(), 0);
    ASSERT_TRUE(session);

    const size_t callers = 2;
    std::atomic<size_t> callersLeft{callers};
    std::vector<std::vector<Outcome>> outcomes(callers);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < callers; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCallsPerThread; ++i)
                outcomes[t].push_back(CallOnce(session, kCases[t]));
            --callersLeft;
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; callersLeft > 0 || i < 4; ++i) {
            if (i % 2)
                KXSession_IdentifyAsPython(session);
            else
                KXSession_IdentifyAsMatlab(session);
            KXSession_SetActAsReadUser(session, i % 3 == 0);
            KXSession_GetActAsReadUser(session);
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    KXSession_Destroy(session);

    for (size_t t = 0; t < callers; ++t)
        for (Outcome outcome : outcomes[t])
            EXPECT_EQ(outcome, Outcome::Own) << kCases[t].dbKey;
    for (const Request& r : server.Requests()) {
        for (const std::string& name : r.Header("X-Holvex-ApplicationName"))
            EXPECT_TRUE(name == kPythonName || name == kMatlabName) << name;
    }
}

// The connection test's text is the reason its own exchange failed for,
// while other threads' calls through the session go well and leave none.
TEST(CAPIThreads, ConnectionTestKeepsItsOwnReason)
{
    FixtureServer server;
    Answer closes;
    closes.hasRaw = true;
    closes.method = "GET";
    closes.repeat = true;
    server.Script({closes});
    KXServiceLayerCAPI_StaticInit();
    KXSession* session = KXSession_Create(server.Url().c_str(), 0);
    ASSERT_TRUE(session);
    const std::string bare = "Unknown error (eg, no response from HOLVEX KX Service Layer at all)";
    const char* first = nullptr;
    ASSERT_FALSE(KXSession_TestConnection(session, &first));
    const std::string expected = first;
    ASSERT_EQ(expected.rfind(bare + ": ", 0), 0u) << expected;

    std::atomic<bool> testing{true};
    std::atomic<int> calls{0};
    std::vector<std::string> texts;
    std::vector<Outcome> outcomes;
    std::thread caller([&] {
        while (testing) {
            outcomes.push_back(CallOnce(session, kCases[0]));
            ++calls;
        }
    });
    while (calls == 0)
        std::this_thread::yield();
    for (int i = 0; i < 100; ++i) {
        const char* text = nullptr;
        if (KXSession_TestConnection(session, &text))
            texts.push_back("true");
        else if (text != expected)
            texts.push_back(text ? text : "null");
    }
    testing = false;
    caller.join();
    KXSession_Destroy(session);

    EXPECT_TRUE(texts.empty()) << texts.size() << " other texts, first: " << texts.front();
    for (Outcome outcome : outcomes)
        EXPECT_EQ(outcome, Outcome::Own);
}

}  // namespace
