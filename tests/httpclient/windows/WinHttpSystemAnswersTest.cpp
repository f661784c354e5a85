// What the client does with answers of the system that Wine never gives:
// certificate failures with their flags, a name that does not resolve, a
// connect time-out, and a system that refuses the TLS 1.3 flag. The
// client's own imports of WinHTTP are pointed at stand-ins that give them;
// everything else still goes to Wine's WinHTTP.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../hvxHttpClientTestSupport.h"
#include "windows/hvxImportPatchWin.h"

#include <winhttp.h>

using namespace hvx::test;

namespace {

const wchar_t kClientDll[] = L"hvxHttpClient.dll";

// ---------------------------------------------------------------- session options

using SetOptionFunction = BOOL(WINAPI*)(HINTERNET, DWORD, LPVOID, DWORD);
// The real WinHttpSetOption as the patch reports it; RecordingSetOption forwards through it
// unconditionally, so it must be set before any client is created.
SetOptionFunction s_systemSetOption = nullptr;
// When true, RecordingSetOption refuses any protocol word that contains the TLS 1.3 flag, whatever
// other flags it carries.
bool s_refuseTls13 = false;
std::vector<DWORD> s_protocolWords;  // every secure-protocol word asked for
DWORD s_protocolsSet = 0;            // the last one the system took

// Only the secure-protocols option with a DWORD-sized buffer is inspected; every other option goes
// straight to the system.
BOOL WINAPI RecordingSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length)
{
    if (option == WINHTTP_OPTION_SECURE_PROTOCOLS && buffer && length == sizeof(DWORD)) {
        const DWORD word = *static_cast<DWORD*>(buffer);
        // The word is recorded before any refusal, so a retry after a refused word shows up as a
        // second entry.
        s_protocolWords.push_back(word);
        // As a system without TLS 1.3 does: the whole word is refused.
        if (s_refuseTls13 && (word & WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // A word the system itself fails is neither refused here nor counted as taken, so
        // s_protocolsSet keeps the last word that succeeded.
        if (!s_systemSetOption(handle, option, buffer, length))
            return FALSE;
        s_protocolsSet = word;
        return TRUE;
    }
    return s_systemSetOption(handle, option, buffer, length);
}

// Each case builds a client for an https URL on a loopback port and sends one request. It then
// checks three things: the secure-protocol words the client asked for, in order; the word the
// system took; and whether the TLS 1.2-only warning was logged. For example, with no policy and a
// system that refuses TLS 1.3, the client first asks for tls12|tls13 and gets
// ERROR_INVALID_PARAMETER. It then asks for tls12 alone, which is taken, and it warns.
TEST(WinHttpSystemAnswers, SecureProtocolsOfTheSession)
{
    ImportPatch patch(kClientDll, "winhttp.dll", "WinHttpSetOption", reinterpret_cast<void*>(&RecordingSetOption));
    ASSERT_TRUE(patch.Active());
    // The original has to be known before the loop, because the first client's set-up already
    // calls RecordingSetOption.
    s_systemSetOption = reinterpret_cast<SetOptionFunction>(patch.Original());
    const DWORD tls11 = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_1;
    const DWORD tls12 = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
    const DWORD tls13 = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
    // The fields are: the policy text handed to the client, whether the system refuses 1.3, the
    // words expected in order, the word expected to be taken, and whether the warning is expected.
    const struct {
        const char* policy;
        bool systemRefusesTls13;
        std::vector<DWORD> asked;
        DWORD set;
        bool warned;
    } cases[] = {
        // No version named: 1.2 and anything newer, as on Linux.
        {"", false, {tls12 | tls13}, tls12 | tls13, false},
        {"", true, {tls12 | tls13, tls12}, tls12, true},
        {"tls1.2", false, {tls12}, tls12, false},
        // Named versions are taken as named.
        {"tls1.1,tls1.2", true, {tls11 | tls12}, tls11 | tls12, false},
    };
    for (const auto& c : cases) {
        // Per-case state is reset so that each case sees only the calls its own client made.
        s_refuseTls13 = c.systemRefusesTls13;
        s_protocolWords.clear();
        s_protocolsSet = 0;
        RecordingLogger log;
        // Nobody listens: the set-up is done, the request then fails.
        SmartPtr<HttpClient> client = HttpClient::CreateOneFromURL(
            &log, L"https://127.0.0.1:" + std::to_wstring(FreePort()) + L"/svc", L"", Wide(c.policy), false);
        ASSERT_TRUE(client);
        // Only the session set-up is under test, so any result other than a received response is
        // accepted.
        EXPECT_NE(client->SendRequest(L"/t", eHttpVerb_GET, HttpMessage::CreateOne()), HttpClient::eResponseReceived);
        EXPECT_EQ(s_protocolWords, c.asked) << "policy '" << c.policy << "'";
        EXPECT_EQ(s_protocolsSet, c.set) << "policy '" << c.policy << "'";
        // The named tls1.1,tls1.2 case never carries the 1.3 flag, so the refusal never triggers
        // and no warning is expected even though refusal is on.
        EXPECT_EQ(log.Has("warning", "secure connections use TLS 1.2 only"), c.warned) << log.All();
    }
    // Cleared so that no later client sees refusals.
    s_refuseTls13 = false;
}

// ---------------------------------------------------------------- send failures

using SetCallbackFunction = WINHTTP_STATUS_CALLBACK(WINAPI*)(HINTERNET, WINHTTP_STATUS_CALLBACK, DWORD, DWORD_PTR);
SetCallbackFunction s_systemSetCallback = nullptr;
// The callback the client registered last; FailingSendRequest calls it directly, which works only
// because registration happens before the send.
WINHTTP_STATUS_CALLBACK s_clientCallback = nullptr;

// Records the callback, then forwards the call unchanged, so the system still delivers its own
// notifications to the client.
WINHTTP_STATUS_CALLBACK WINAPI KeepingSetCallback(HINTERNET handle, WINHTTP_STATUS_CALLBACK callback, DWORD flags,
                                                 DWORD_PTR reserved)
{
    s_clientCallback = callback;
    return s_systemSetCallback(handle, callback, flags, reserved);
}

// One notification: a status code and the DWORD passed as its info buffer.
struct Notice {
    DWORD status;
    DWORD value;
};
std::vector<Notice> s_notices;
DWORD s_sendError = 0;

// Tells the client's callback what the case's system would, then fails.
BOOL WINAPI FailingSendRequest(HINTERNET request, LPCWSTR, DWORD, LPVOID, DWORD, DWORD, DWORD_PTR context)
{
    // Notices are delivered in order and synchronously inside the send call; each is copied, so
    // the callback gets a pointer to a local DWORD.
    for (Notice notice : s_notices)
        s_clientCallback(request, context, notice.status, &notice.value, sizeof notice.value);
    // The error is set after the callbacks, so nothing done inside them leaves a different last
    // error for the client to read.
    SetLastError(s_sendError);
    return FALSE;
}

// Each case replays its notices, then fails the send with its error. It checks the status, the
// one-line failure reason, an optional logged error, and the warning that names the error number.
TEST(WinHttpSystemAnswers, SendFailuresAndCertificateFlags)
{
    ImportPatch keep(kClientDll, "winhttp.dll", "WinHttpSetStatusCallback",
                     reinterpret_cast<void*>(&KeepingSetCallback));
    ImportPatch fail(kClientDll, "winhttp.dll", "WinHttpSendRequest", reinterpret_cast<void*>(&FailingSendRequest));
    // Both patches are needed: without the callback patch, FailingSendRequest would have no
    // callback to feed.
    ASSERT_TRUE(keep.Active() && fail.Active());
    // The real WinHttpSendRequest is never called, so only the callback's original is kept.
    s_systemSetCallback = reinterpret_cast<SetCallbackFunction>(keep.Original());

    const DWORD secureFailure = WINHTTP_CALLBACK_STATUS_SECURE_FAILURE;
    const Notice resolved{WINHTTP_CALLBACK_STATUS_NAME_RESOLVED, 0};
    const Notice connected{WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER, 0};
    // A '*' in reason marks a tail that depends on the system; an empty logged text means no
    // error-log check is made.
    const struct {
        const char* what;
        std::vector<Notice> notices;
        DWORD error;
        const char* reason;  // "HOST" stands for 127.0.0.1:port
        const char* logged;
    } cases[] = {
        {"expired, other name", {resolved, connected, {secureFailure, 0x20 | 0x10}}, ERROR_WINHTTP_SECURE_FAILURE,
         "TLS certificate verify failed for HOST: certificate has expired or is not yet valid, hostname mismatch"
         "; the server needs a certificate valid today (or this machine's clock is wrong)"
         "; connect by a name or address the certificate is issued for",
         "SSL failure: ' SSL certificate host name is incorrect; SSL certificate has expired'"},
        {"unknown issuer", {resolved, connected, {secureFailure, 0x8}}, ERROR_WINHTTP_SECURE_FAILURE,
         "TLS certificate verify failed for HOST: unable to get local issuer certificate"
         "; trust the server's certificate authority (the Windows certificate store)",
         "SSL failure: ' invalid Certificate Authority;'"},
        {"revoked", {resolved, connected, {secureFailure, 0x4}}, ERROR_WINHTTP_SECURE_FAILURE,
         "TLS certificate verify failed for HOST: certificate revoked", "SSL failure: ' SSL certificate was revoked;'"},
        {"channel only", {resolved, connected, {secureFailure, 0x80000000}}, ERROR_WINHTTP_SECURE_FAILURE,
         "TLS handshake with HOST failed: *", "error loading SSL libraries"},
        {"a check named by the error", {resolved, connected}, ERROR_WINHTTP_SECURE_CERT_CN_INVALID,
         "TLS certificate verify failed for HOST: hostname mismatch"
         "; connect by a name or address the certificate is issued for", ""},
        // What Wine reports for a certificate it refuses.
        {"channel error", {resolved, connected}, ERROR_WINHTTP_SECURE_CHANNEL_ERROR,
         "TLS handshake with HOST failed: *", ""},
        {"no such host", {}, ERROR_WINHTTP_NAME_NOT_RESOLVED, "host \"127.0.0.1\" not found (*)", ""},
        {"resolve time-out", {}, ERROR_WINHTTP_TIMEOUT, "no connection to HOST within 1000 ms", ""},
        {"connect time-out", {resolved}, ERROR_WINHTTP_TIMEOUT, "no connection to HOST within 2000 ms", ""},
        {"send time-out", {resolved, connected}, ERROR_WINHTTP_TIMEOUT,
         "sending the request to HOST failed: no progress within 3000 ms", ""},
        {"reset while sending", {resolved, connected}, ERROR_WINHTTP_CONNECTION_ERROR,
         "sending the request to HOST failed: *", ""},
        {"other connect error", {resolved}, ERROR_WINHTTP_CONNECTION_ERROR, "cannot connect to HOST: *", ""},
    };
    for (const auto& c : cases) {
        s_notices = c.notices;
        s_sendError = c.error;
        RecordingLogger log;
        // A fresh port per case; it is used only in the HOST text, since the send never reaches
        // the network.
        const unsigned short port = static_cast<unsigned short>(FreePort());
        SmartPtr<HttpClient> client = HttpClient::CreateOneSecure(&log, L"127.0.0.1", L"", port, false);
        // The time-out cases show how the timeout is chosen by the last notice seen. No notice
        // gives "within 1000 ms", name-resolved only gives 2000 ms, and connected gives 3000 ms.
        client->SetTimeouts(1000, 2000, 3000, 4000);
        EXPECT_EQ(client->SendRequest(L"/t", eHttpVerb_GET, HttpMessage::CreateOne()),
                  HttpClient::eFailedToSendRequest)
            << c.what;
        std::string expected = c.reason;
        const size_t host = expected.find("HOST");
        // Only the first "HOST" is replaced; each pattern holds at most one.
        if (host != std::string::npos)
            expected.replace(host, 4, "127.0.0.1:" + std::to_string(port));
        const std::string reason = client->GetFailureReason();
        const size_t star = expected.find('*');
        if (star == std::string::npos) {
            EXPECT_EQ(reason, expected) << c.what;
        } else {
            // The prefix before '*' must match exactly. Because the pattern still contains the
            // '*', the size check needs at least two characters of system text after the prefix.
            EXPECT_EQ(reason.substr(0, star), expected.substr(0, star)) << c.what << ": " << reason;
            EXPECT_GT(reason.size(), expected.size()) << c.what << ": " << reason;
        }
        EXPECT_EQ(reason.find('\n'), std::string::npos) << c.what;
        if (*c.logged) {
            EXPECT_TRUE(log.Has("error", c.logged)) << c.what << "\n" << log.All();
        }
        EXPECT_TRUE(log.Has("warning", "Attempt to send HTTP request failed with error " + std::to_string(c.error)))
            << c.what << "\n" << log.All();
    }
}

}  // namespace
