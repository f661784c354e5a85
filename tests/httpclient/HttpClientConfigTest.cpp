// Factories, policies, proxy texts and configuration logging.

#include <gtest/gtest.h>

#include "hvxHttpClientTestSupport.h"

using namespace hvx::test;

namespace {

TEST(Factories, FromURLSplitsSchemeHostPortAndPath)
{
    struct Case {
        const wchar_t* url;
        bool made;
        const wchar_t* uri;
    };
    for (const Case& c : {Case{L"https://h.example/svc", true, L"https://h.example:443/svc"},
                          Case{L"http://h.example/", true, L"http://h.example:80"},
                          Case{L"HTTPS://h.example:8443/a/b", true, L"https://h.example:8443/a/b"},
                          Case{L"ftp://h.example/x", false, L""},
                          Case{L"http://h.example", false, L""},
                          Case{L"http://h.example:abc/x", false, L""},
                          // An IPv6 address keeps its brackets, and its port is the one after them.
                          Case{L"http://[::1]:8080/svc", true, L"http://[::1]:8080/svc"},
                          Case{L"https://[::1]/svc", true, L"https://[::1]:443/svc"},
                          // Credentials never come from the URL, and a port is digits only.
                          Case{L"http://user:12345@h.example/svc", false, L""},
                          Case{L"http://user@h.example/svc", false, L""},
                          Case{L"http://h.example:80x/svc", false, L""},
                          // Characters that would change the request line.
                          Case{L"http://h.example/svc\r\nX-Evil: 1", false, L""},
                          Case{L"http://h.example/svc\n", false, L""},
                          Case{L"http://h.example/a b", false, L""},
                          Case{L"http://h.example/a\tb", false, L""},
                          Case{L"http://h.example/a\x7f", false, L""},
                          Case{L"http://h.example/a\x01", false, L""},
                          Case{L" http://h.example/svc", false, L""},
                          Case{L"http://h.example/a%20b", true, L"http://h.example:80/a%20b"}}) {
        SmartPtr<HttpClient> client = HttpClient::CreateOneFromURL(nullptr, c.url);
        EXPECT_EQ(static_cast<bool>(client), c.made) << std::string(c.url, c.url + wcslen(c.url));
        if (client) {
            EXPECT_EQ(client->GetURI(), c.uri);
        }
    }
    const std::wstring withNul(L"http://h.example/a\0b", 20);
    EXPECT_FALSE(HttpClient::CreateOneFromURL(nullptr, withNul, L"", L"", false));
}

TEST(Policies, TextsGiveTheirBits)
{
    struct Case {
        const char* text;
        unsigned int ssl;
        unsigned int protocol;
    };
    for (const Case& c : {Case{"", 0, 0}, Case{"IgnoreCN,ignoredate", 6, 0}, Case{"tls1.1,tls1.2", 0, 24},
                          Case{" tls1.2", 0, 0}, Case{"tls1.2,", 0, 16}, Case{"IGNORECA,,ignoreusage,unknown", 9, 0},
                          Case{"ssl2.0,ssl3.0,tls1.0", 0, 7}}) {
        EXPECT_EQ(HttpClientSSLPolicy::FromString(c.text, ",").GetValue(), c.ssl) << c.text;
        EXPECT_EQ(HttpClientSSLProtocolPolicy::FromString(c.text, ",").GetValue(), c.protocol) << c.text;
    }
    EXPECT_EQ(HttpClientSSLPolicy::Default().GetValue(), 0u);
    EXPECT_EQ(HttpClientSSLProtocolPolicy::Default().GetValue(), 16u);
    HttpClientSSLPolicy policy;
    policy.EnableOption(HttpClientSSLPolicy::eIgnoreDate, true);
    policy.SetOption(HttpClientSSLPolicy::eIgnoreUsage);
    policy.ClearOption(HttpClientSSLPolicy::eIgnoreDate);
    EXPECT_EQ(policy.GetValue(), 8u);
}

TEST(Proxy, TextsJoinEntriesInOrder)
{
    HttpClientProxySpec spec;
    EXPECT_EQ(spec.ProxyServerString(), "");
    EXPECT_EQ(spec.ProxyBypassString(), "");
    HttpClientProxyServerSpec s1;
    s1.scheme = "s1";
    s1.host = "p1";
    s1.port = 8080;
    HttpClientProxyServerSpec s2 = s1;
    s2.scheme = "s2";
    s2.host = "p2";
    s2.port = 443;
    spec.AddProxyServer(s1);
    spec.AddProxyServer(s2);
    spec.AddProxyBypass("a");
    spec.AddProxyBypass("b");
    EXPECT_EQ(spec.ProxyServerString(), "s1://p1:8080;s2://p2:443");
    EXPECT_EQ(spec.ProxyBypassString(), "a;b");

    RecordingLogger log;
    SmartPtr<HttpClient> client = HttpClient::CreateOne(&log, L"h", L"", 80, false);
    client->ApplyProxySpecification(spec);
    EXPECT_TRUE(log.Has("event", "New proxy settings applied to HTTP Client - server 's1://p1:8080;s2://p2:443' "
                                 "bypass 'a;b'"))
        << log.All();
}

// The settings are kept, but this build connects straight to the server:
// a client with a logger says so, once.
TEST(Proxy, SettingsWithoutEffectAreLoggedOnce)
{
    HttpClientProxySpec spec;
    HttpClientProxyServerSpec server;
    server.scheme = "http";
    server.host = "proxy.example";
    server.port = 3128;
    spec.AddProxyServer(server);
    const char kNotice[] =
        "Proxy settings are stored but not used by this build: connections go straight to the server";

    RecordingLogger log;
    SmartPtr<HttpClient> client = HttpClient::CreateOne(&log, L"h", L"", 80, false);
    client->ApplyProxySpecification(HttpClientProxySpec());
    EXPECT_EQ(log.Count("warning", kNotice), 0) << log.All();
    client->ApplyProxySpecification(spec);
    client->ApplyProxySpecification(spec);
    EXPECT_EQ(log.Count("warning", kNotice), 1) << log.All();
    EXPECT_EQ(log.Count("event", "New proxy settings applied to HTTP Client - server 'http://proxy.example:3128'"),
              2);

    // Each client says it once.
    SmartPtr<HttpClient> other = HttpClient::CreateOne(&log, L"h", L"", 80, false);
    other->ApplyProxySpecification(spec);
    EXPECT_EQ(log.Count("warning", kNotice), 2) << log.All();

    // A client without a logger says nothing, and says it once a logger is set.
    const std::string before = log.All();
    SmartPtr<HttpClient> silent = HttpClient::CreateOne(nullptr, L"h", L"", 80, false);
    silent->ApplyProxySpecification(spec);
    EXPECT_EQ(log.All(), before);
    RecordingLogger later;
    silent->SetLogger(&later);
    silent->ApplyProxySpecification(spec);
    silent->ApplyProxySpecification(spec);
    EXPECT_EQ(later.Count("warning", kNotice), 1) << later.All();
}

TEST(Configuration, AutoLoginPolicyLogsAResetOnlyOnChange)
{
    RecordingLogger log;
    SmartPtr<HttpClient> client = HttpClient::CreateOne(&log, L"h", L"", 80, false);
    client->SetAutologonPolicy(true, false);
    client->SetAutologonPolicy(true, false);
    EXPECT_EQ(log.Count("event", "New 'use auto-login' policy requires connection reset operation"), 1);
    EXPECT_EQ(log.Count("event", "New 'use auto-login' policy applied to HTTP Client"), 2);
    client->ApplyCredentials(L"bob", L"pw");
    EXPECT_TRUE(log.Has("event", "New authentication credentials applied to HTTP Client"));
    client->ApplyProxyCredentials(L"", L"bob", L"pw");
    EXPECT_TRUE(log.Has("event", "New proxy authentication credentials applied to HTTP Client"));
}

TEST(Configuration, ResultNames)
{
    EXPECT_STREQ(HttpClient::SendRequestResultString(HttpClient::eErrorDuringReadback), "eErrorDuringReadback");
    EXPECT_STREQ(HttpClient::SendRequestResultString(HttpClient::eNoAttemptMade), "eNoAttemptMade");
    EXPECT_STREQ(HttpClient::SendRequestResultString(HttpClient::eResponseReceived), "eResponseReceived");
}

TEST(Configuration, NullMessageIsRefused)
{
    SmartPtr<HttpClient> client = HttpClient::CreateOne(nullptr, L"127.0.0.1", L"", 1, false);
    EXPECT_EQ(client->SendRequest(L"/", eHttpVerb_GET, SmartPtr<HttpMessage>()), HttpClient::eFailedToSendRequest);
}

}  // namespace
