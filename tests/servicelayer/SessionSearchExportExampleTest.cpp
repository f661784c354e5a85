// The search_export example run against the loopback fixture server: the
// hits of a text search and the exported values of the first of them, and
// the transport's reason when nobody listens.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SessionFixture.h"

namespace {

// The example's output (both streams) and exit code.
std::string RunExample(const std::string& arguments, int& exitCode)
{
    // The example's path comes from the HVX_SEARCH_EXPORT macro and is single-quoted for the
    // shell, as the URL arguments are. "2>&1" folds stderr into the captured text, so error output
    // can be compared whole.
    return hvx::test::RunCommand(std::string("'") + HVX_SEARCH_EXPORT + "' " + arguments + " 2>&1", exitCode);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs against the fixture's own answers for database Sample_Alloys and search text "HX". It
// expects three hits, records 101 to 103, and one line per value kind. Kinds without a text form
// print as a placeholder naming the type.
TEST(SessionSearchExportExample, PrintsTheHitsAndTheValuesOfTheFirstThree)
{
    hvx::test::FixtureServer server;
    int exitCode = -1;
    const std::string output = RunExample("'" + server.Url() + "' Sample_Alloys HX", exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_TRUE(Has(output, "3 hits for \"HX\" in Sample_Alloys")) << output;
    EXPECT_TRUE(Has(output, "    Alloy HX-42 plate, quenched (HX-42 Q), ranking 0.50")) << output;
    for (const char* record : {"record 101 of Sample_Alloys", "record 102 of Sample_Alloys",
                               "record 103 of Sample_Alloys"})
        EXPECT_TRUE(Has(output, record)) << record << "\n" << output;
    // Every kind of the sample records as the Python sample prints it.
    for (const char* line : {"    Density: 7850 kg/m^3\n", "    Yield strength: 235 to 275 MPa\n", "    Batch count: 42\n",
                             "    Weldable: yes\n", "    Corrosion class: C3 medium\n", "    Grade: S235JR\n",
                             "    Notes: Hot rolled; tested at 20 \u00b0C & 50 % RH.\n",
                             "    Tested on: 2021-03-04T00:00:00Z\n",
                             "    Datasheet: http://127.0.0.1/sheets/s235.pdf\n", "    Micrograph: (PICT value)\n",
                             "    Certificate: (FILE value)\n", "    Composition: (TABL value)\n",
                             "    Stress-strain curve: (FLOAT_FUNCTIONAL_SERIES value)\n",
                             "    Fatigue strength: (FLOAT_FUNCTIONAL_GRIDDED value)\n"})
        EXPECT_TRUE(Has(output, line)) << line << output;

    // The export asked for the three hits by reference, with the name pseudo-attribute.
    const std::vector<hvx::test::Request> requests = server.Requests();
    // Two requests in all: the search, then one export asking for every hit together. Only the
    // export is inspected, at DataExport.svc.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, "/svc/DataExport.svc");
    EXPECT_TRUE(Has(requests[1].body, "<hbt:pseudo>name</hbt:pseudo>")) << requests[1].body;
}

TEST(SessionSearchExportExample, SaysWhyASearchFailed)
{
    struct Case {
        std::string arguments;
        std::vector<hvx::test::Answer> answers;
        // Compared with EXPECT_EQ against the full captured output, so any extra line or missing
        // newline fails the case.
        std::string says;  // the whole output
    };
    hvx::test::FixtureServer server;
    hvx::test::Answer proxyText;
    proxyText.body = "Please log in to the proxy first.";
    proxyText.headers = {{"Content-Type", "text/plain"}};
    // UnusedPort binds a free port and releases it, so the connection there is refused and the
    // reason names that port.
    const std::string refusedPort = std::to_string(hvx::test::UnusedPort());
    const std::string refused = "http://127.0.0.1:" + refusedPort + "/svc";
    const std::string fixture = "'" + server.Url() + "' ";
    for (const Case& c :
         {Case{"'" + refused + "' Sample_Alloys HX", {},
               "SimpleTextSearch FAILED: connection refused by 127.0.0.1:" + refusedPort +
                   " (no complete HTTP answer)\n"},
          Case{fixture + "No_Such_Db HX", {},
               "SimpleTextSearch failed (HTTP status 500): Unknown database 'No_Such_Db'.\n"},
          // The outcome's reason, not the parser's bare words.
          Case{fixture + "Sample_Alloys HX", {proxyText},
               "SimpleTextSearch FAILED: the answer cannot be read as XML (expected <): HTTP 200 (OK) for POST "
               "/svc/Search.svc with text/plain: \"Please log in to the proxy first.\" (HTTP status 200)\n"},
          Case{"'ftp://127.0.0.1/svc' Sample_Alloys HX", {},
               "not a usable server URL: the session URL \"ftp://127.0.0.1/svc\" must start with http:// or "
               "https://\n"}}) {
        // Answers are scripted per case before the run. Cases with an empty list are answered by
        // the fixture's own behaviour, such as the unknown-database fault.
        server.Script(c.answers);
        int exitCode = -1;
        const std::string output = RunExample(c.arguments, exitCode);
        // Every failure, whether transport, server fault, unreadable answer or bad URL scheme,
        // must end with exit code 1.
        EXPECT_EQ(exitCode, 1) << output;
        EXPECT_EQ(output, c.says);
    }
}

}  // namespace
