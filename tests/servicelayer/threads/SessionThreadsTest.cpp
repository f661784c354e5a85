// Several threads calling through one session against the loopback fixture
// server: the session serves one exchange at a time, so every call comes
// back whole with its own answer. A program of its own, so that the
// ThreadSanitizer step of scripts/test.d builds little besides the libraries.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../SessionFixture.h"
#include "BrowseGetDatabases.h"
#include "HttpMessage.h"
#include "KXBrowseOperations.h"
#include "KXSLAuth.h"
#include "KXSession.h"
#include "KXTableReference.h"
#include "ServiceLayerResponse.h"

using hvx::test::FixtureServer;
using hvx::test::Request;

namespace {

// The sample databases list their tables; for any other key the server
// answers with a fault that names the key. Every thread asks for its own key,
// so an answer that reached the wrong thread shows.
struct Case {
    std::string dbKey;
    int status;
    std::vector<std::string> tables;
};

const std::vector<Case> kCases = {
    {"Sample_Alloys", 200, {"Wrought steels", "Cast irons", "Joints & Fasteners"}},
    {"Sample_Coatings", 200, {"Coatings", "Substrates"}},
    {"Missing_3", 500, {}},
    {"Missing_4", 500, {}},
    {"Missing_5", 500, {}},
    {"Missing_6", 500, {}},
    {"Missing_7", 500, {}},
    {"Missing_8", 500, {}},
};

const int kCallsPerThread = 25;

// Bounds a call that waits for an answer another thread took. A loaded
// machine (the fixture server, the Windows build under Wine) can take more
// than two seconds over a call that is answered.
const int kTimeoutMs = 10000;

// What is wrong with one answer; empty when it is the answer to `c`.
std::string Mismatch(const Case& c, GetTablesResponse& response)
{
    const SmartPtr<ServiceLayerResponse> outcome = response.GetServiceLayerResponse();
    if (!outcome)
        return "no outcome";
    if (outcome->GetResponseCode() != c.status)
        return "status " + std::to_string(outcome->GetResponseCode()) + " " + outcome->GetErrorMessage();
    if (c.status != 200) {
        const std::string named = "'" + c.dbKey + "'";
        return outcome->GetErrorMessage().find(named) == std::string::npos ? "fault " + outcome->GetErrorMessage()
                                                                            : std::string();
    }
    std::vector<std::string> tables;
    for (const SmartPtr<TableDetail>& detail : response.AccessTableDetails()) {
        const SmartPtr<TableReference> table = detail ? detail->GetTableReference() : SmartPtr<TableReference>();
        if (!table || table->GetDBKey() != c.dbKey)
            return "a table of another database";
        tables.push_back(table->GetTableName());
    }
    return tables == c.tables ? std::string() : "other tables";
}

TEST(SessionThreads, EightThreadsThroughOneSessionEachGetTheirOwnAnswers)
{
    FixtureServer server;
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
    ASSERT_TRUE(session->HttpClientPtr());
    // Time-outs bound the test: a call that waits for an answer another
    // thread took ends after kTimeoutMs, as a failure.
    session->SetTimeouts(kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs);

    std::vector<std::vector<std::string>> failures(kCases.size());
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kCases.size(); ++t) {
        threads.emplace_back([&, t] {
            const Case& c = kCases[t];
            // The members that use the client take their turn as calls do.
            session->SetTimeouts(kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs);
            GetTablesImpl operation(session.Get());
            for (int i = 0; i < kCallsPerThread; ++i) {
                if (i % 5 == 4) {
                    eHttpStatusCode status = eHttpStatusCode_Unknown;
                    if (!session->ConnectionIsValid(&status))
                        failures[t].push_back(c.dbKey + ": connection test gave " + std::to_string(status));
                    continue;
                }
                SmartPtr<GetTables> request(new GetTables());
                request->SetDBKey(c.dbKey);
                GetTablesResponse response;
                operation.RequestTables(request, &response);
                const std::string wrong = Mismatch(c, response);
                if (!wrong.empty())
                    failures[t].push_back(c.dbKey + " call " + std::to_string(i) + ": " + wrong);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    for (size_t t = 0; t < kCases.size(); ++t)
        EXPECT_TRUE(failures[t].empty()) << failures[t].size() << " wrong, first: " << failures[t].front();
    // Every exchange reached the server as one whole request.
    const std::vector<hvx::test::Request> requests = server.Requests();
    EXPECT_EQ(requests.size(), kCases.size() * kCallsPerThread);
}


// A logger that counts the lines it gets after the session was given another
// one: once SetLogger returns, the caller may free the old logger.
class RetiringLogger : public ILogger {
public:
    void SetLevel(int) override {}
    void Log(int, const std::string&) override
    {
        if (retired)
            ++lateLines;
    }
    std::atomic<bool> retired{false};
    std::atomic<int> lateLines{0};
};

// Longer than any in-place string buffer: a copy read while another thread
// assigns would follow a freed pointer.
const std::vector<std::string> kApplicationNames = {"Setter thread's first application name",
                                                    "Setter thread's second application name, longer"};

// Calls through one session while another thread keeps changing what every
// call reads: its flag, its application name and its logger.
TEST(SessionThreads, SettersRunBesideCalls)
{
    FixtureServer server;
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
    ASSERT_TRUE(session->HttpClientPtr());
    session->SetTimeouts(kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs);

    const int kCallers = 4, kCalls = 20, kMaxLoggers = 2000;
    std::vector<std::unique_ptr<RetiringLogger>> loggers;
    for (int i = 0; i < kMaxLoggers; ++i)
        loggers.emplace_back(new RetiringLogger());
    std::atomic<int> callersLeft{kCallers};
    std::vector<std::vector<std::string>> failures(kCallers);
    std::vector<std::thread> threads;
    for (int t = 0; t < kCallers; ++t) {
        threads.emplace_back([&, t] {
            const Case& c = kCases[static_cast<size_t>(t) % 2];
            GetTablesImpl kept(session.Get());
            for (int i = 0; i < kCalls; ++i) {
                SmartPtr<GetTables> request(new GetTables());
                request->SetDBKey(c.dbKey);
                GetTablesResponse response;
                // A new operation copies the flag and the name; a kept one reads the name at send time.
                if (i % 2)
                    GetTablesImpl(session.Get()).RequestTables(request, &response);
                else
                    kept.RequestTables(request, &response);
                const std::string wrong = Mismatch(c, response);
                if (!wrong.empty())
                    failures[t].push_back(c.dbKey + " call " + std::to_string(i) + ": " + wrong);
            }
            --callersLeft;
        });
    }
    int swaps = 0;
    threads.emplace_back([&] {
        for (int i = 1; i < kMaxLoggers && (callersLeft > 0 || i < 4); ++i) {
            session->SetActAsReadUser(i % 2 ? HeaderVals::eTrue : HeaderVals::eFalse);
            session->SetApplicationName(kApplicationNames[static_cast<size_t>(i) % 2]);
            session->SetLogger(loggers[i].get());
            loggers[i - 1]->retired = true;
            swaps = i;
            // Paced, so the swaps spread over the calls rather than end before them.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < kCallers; ++t)
        EXPECT_TRUE(failures[t].empty()) << failures[t].size() << " wrong, first: " << failures[t].front();
    int lateLines = 0;
    for (const auto& logger : loggers)
        lateLines += logger->lateLines;
    EXPECT_EQ(lateLines, 0) << "lines reached a logger after SetLogger had replaced it (" << swaps << " swaps)";
    // Whatever a request carries is one of the names, whole.
    const std::vector<Request> requests = server.Requests();
    EXPECT_EQ(requests.size(), static_cast<size_t>(kCallers * kCalls));
    for (const Request& r : requests) {
        for (const std::string& name : r.Header("X-Holvex-ApplicationName"))
            EXPECT_TRUE(name == kApplicationNames[0] || name == kApplicationNames[1]) << name;
    }
}

// An answer handed to the operation by the caller is read beside calls and
// credential changes on other threads: its failure text reads what the
// session's client holds of the last exchange, which those change.
TEST(SessionThreads, AnswersHandedInRunBesideCallsAndCredentialChanges)
{
    FixtureServer server;
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
    ASSERT_TRUE(session->HttpClientPtr());
    session->SetTimeouts(kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs);

    const int kRounds = 40;
    std::atomic<bool> done{false};
    std::vector<std::string> failures;
    std::thread caller([&] {
        GetTablesImpl operation(session.Get());
        while (!done) {
            SmartPtr<GetTables> request(new GetTables());
            request->SetDBKey(kCases[0].dbKey);
            GetTablesResponse response;
            operation.RequestTables(request, &response);
        }
    });
    std::thread changer([&] {
        for (int i = 0; !done; ++i) {
            session->ApplyAuthenticationModule(i % 2 ? KXSLAuth_Authenticated::CreateOne("alice", "s3cret")
                                                     : KXSLAuth_Annonymous::CreateOne());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    GetTablesImpl operation(session.Get());
    for (int i = 0; i < kRounds; ++i) {
        SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
        message->SetRequestVerb(eHttpVerb_POST);
        message->Respond(eHttpStatusCode_FromValue(404));
        message->AddResponseHeader("Content-Type", "text/plain");
        const std::string page = "No such endpoint";
        message->AccessResponseBody()->SetMessage(page.data(), page.size());
        GetTablesResponse response;
        operation.ProcessResponseHandle(&response, message, nullptr);
        const std::string error = response.GetServiceLayerResponse()->GetErrorMessage();
        if (error != "GetTables FAILED: the server answered HTTP 404 (Not Found) for POST /svc/Browse.svc with "
                     "text/plain: \"No such endpoint\"")
            failures.push_back(error);
    }
    done = true;
    caller.join();
    changer.join();
    EXPECT_TRUE(failures.empty()) << failures.size() << " wrong, first: " << failures.front();
}

// An answer handed in reads nothing of a call in progress: it does not wait
// for one that another thread has going.
TEST(SessionThreads, AnswersHandedInDoNotWaitForACall)
{
    FixtureServer server;
    hvx::test::Answer slow;
    slow.delay = 3;
    server.Script({slow});
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
    // Made first: an operation copies the session's options when it is made.
    GetTablesImpl operation(session.Get());
    std::thread caller([&] {
        GetDatabasesResponse response;
        GetDatabaseImpl(session.Get()).GetDatabases(&response);
    });
    // The call holds the session once its request has arrived.
    for (int i = 0; i < 500 && server.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.Requests().size(), 1u);

    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    message->Respond(eHttpStatusCode_FromValue(404));
    const std::string page = "No such endpoint";
    message->AccessResponseBody()->SetMessage(page.data(), page.size());
    GetTablesResponse response;
    const auto start = std::chrono::steady_clock::now();
    operation.ProcessResponseHandle(&response, message, nullptr);
    const auto took = std::chrono::steady_clock::now() - start;
    caller.join();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 1000);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetErrorMessage(),
              "GetTables FAILED: the server answered HTTP 404 (Not Found) for /svc/Browse.svc with no content type: "
              "\"No such endpoint\"");
}

// Copies of an outcome are assigned on one thread while another reads its code.
TEST(SessionThreads, OutcomeCodeIsReadBesideAssignments)
{
    const SmartPtr<ServiceLayerResponse> failed(new ServiceLayerResponse("failed", 500));
    const SmartPtr<ServiceLayerResponse> fine(new ServiceLayerResponse("fine", 200));
    ServiceLayerResponse shared;
    std::atomic<bool> done{false};
    std::thread assigner([&] {
        for (int i = 0; i < 20000; ++i)
            shared = i % 2 ? *failed : *fine;
        done = true;
    });
    int wrong = 0;
    while (!done) {
        const int code = shared.GetResponseCode();
        if (code != 0 && code != 200 && code != 500)
            ++wrong;
    }
    assigner.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
