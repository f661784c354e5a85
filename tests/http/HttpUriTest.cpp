#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "hvxHttpUri.h"

namespace {

std::wstring Widen(const std::string& text)
{
    std::wstring result;
    for (char c : text)
        result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return result;
}

struct SplitCase {
    const char* url;
    const char* scheme;
    const char* host;
    uint16_t port;
    const char* path;
    bool secure;
};

const std::vector<SplitCase> kSplits = {
    {"http://example.com/svc", "http", "example.com", 80, "/svc", false},
    {"HTTPS://example.com:8443/", "HTTPS", "example.com", 8443, "", true},
    {"https://example.com/", "https", "example.com", 443, "", true},
    {"HttPs://example.com/a", "HttPs", "example.com", 443, "/a", true},
    {"HTTP://example.com:/svc", "HTTP", "example.com", 80, "/svc", false},
    {"https://example.com:/", "https", "example.com", 443, "", true},
    {"http://127.0.0.1:8080/SL/Browse.svc?x=1&y=2", "http", "127.0.0.1", 8080, "/SL/Browse.svc?x=1&y=2", false},
    {"http://h:1/", "http", "h", 1, "", false},
    {"http://h:65535//", "http", "h", 65535, "//", false},
    // An IPv6 address keeps its brackets; the port follows them.
    {"http://[::1]:8080/svc", "http", "[::1]", 8080, "/svc", false},
    {"http://[::1]/svc", "http", "[::1]", 80, "/svc", false},
    {"https://[2001:DB8::a:1]/", "https", "[2001:DB8::a:1]", 443, "", true},
    {"https://[::ffff:127.0.0.1]:8443/x:y", "https", "[::ffff:127.0.0.1]", 8443, "/x:y", true},
    {"http://[::1]:/svc", "http", "[::1]", 80, "/svc", false},
    // An '@' after the authority is part of the path.
    {"http://h:81/a@b", "http", "h", 81, "/a@b", false},
    // A ':' after the host's '/' belongs to the path, not to the port.
    {"http://h/a:b/c", "http", "h", 80, "/a:b/c", false},
    {"https://h/q?t=12:30", "https", "h", 443, "/q?t=12:30", true},
};

// URLs the split refuses, leaving the output alone.
const std::vector<const char*> kRejected = {
    "",
    "example.com",
    "http://example.com",            // no '/' after the host
    "http://example.com:8080",       // nor after the port
    "ftp://example.com/",            // not HTTP(S)
    "httpx://example.com/",
    "htt://example.com/",
    "://example.com/",               // empty scheme
    "/example.com/",
    "http:/example.com/x",           // "://" does not follow the scheme
    "http//example.com/x",
    "http:example.com/x",
    "http://h:70000/",               // ports outside 1-65535 are refused, not wrapped
    "http://h:65536/",
    "http://h:0/",
    "http://h:-1/",
    "http://h:-65535/",
    "http://h:2147483647/",
    "http://h:131152/",              // 0x20050: its low 16 bits would be 80
    // A port text is all digits: nothing a number conversion would skip.
    "http://h:81abc/x",
    "http://h: 82/x",
    "http://h:+83/x",
    "http://h:84 /x",
    // User information is refused, with or without a password.
    "http://user:12345@host/svc",
    "http://user@host/svc",
    "https://@host/",
    "http://host:80@evil/",
    // Brackets hold an IPv6 address and nothing else, and only a port follows them.
    "http://[::1/svc",
    "http://[]/svc",
    "http://[::1]x/svc",
    "http://[::1]]:80/svc",
    "http://[fe80::1%25eth0]/svc",
    "http://[host.example]/svc",
    "http://[::1]:8o/svc",
    "http://[::1]:70000/svc",
};

const hvxHttpCookedUriA kSentinel = {"keep-scheme", "keep-host", "keep-path", 1234, true};

void ExpectSentinel(const hvxHttpCookedUriA& out)
{
    EXPECT_EQ(out.scheme, kSentinel.scheme);
    EXPECT_EQ(out.host, kSentinel.host);
    EXPECT_EQ(out.path, kSentinel.path);
    EXPECT_EQ(out.port, kSentinel.port);
    EXPECT_EQ(out.secure, kSentinel.secure);
}

TEST(HttpUri, SplitsUrls)
{
    for (const SplitCase& c : kSplits) {
        SCOPED_TRACE(c.url);
        hvxHttpCookedUriA out;
        ASSERT_TRUE(CookQualifiedURI(std::string(c.url), &out));
        EXPECT_EQ(out.scheme, c.scheme);
        EXPECT_EQ(out.host, c.host);
        EXPECT_EQ(out.port, c.port);
        EXPECT_EQ(out.path, c.path);
        EXPECT_EQ(out.secure, c.secure);

        hvxHttpCookedUriW wide;
        ASSERT_TRUE(CookQualifiedURI(Widen(c.url), &wide));
        EXPECT_EQ(wide.scheme, Widen(c.scheme));
        EXPECT_EQ(wide.host, Widen(c.host));
        EXPECT_EQ(wide.port, c.port);
        EXPECT_EQ(wide.path, Widen(c.path));
        EXPECT_EQ(wide.secure, c.secure);

        // The loose split agrees on HTTP(S) URLs.
        hvxHttpCookedUriA loose;
        ASSERT_TRUE(CookQualifiedURI_Loose(std::string(c.url), &loose));
        EXPECT_EQ(loose.host, c.host);
        EXPECT_EQ(loose.port, c.port);
        EXPECT_EQ(loose.path, c.path);
        EXPECT_EQ(loose.secure, c.secure);
    }
}

TEST(HttpUri, RejectsMalformedUrlsWithoutTouchingOutput)
{
    for (const char* url : kRejected) {
        SCOPED_TRACE(url);
        hvxHttpCookedUriA out = kSentinel;
        EXPECT_FALSE(CookQualifiedURI(std::string(url), &out));
        ExpectSentinel(out);

        hvxHttpCookedUriW wide;
        wide.host = L"keep";
        EXPECT_FALSE(CookQualifiedURI(Widen(url), &wide));
        EXPECT_EQ(wide.host, L"keep");
    }
    EXPECT_FALSE(CookQualifiedURI(std::string("http://h/"), nullptr));
    EXPECT_FALSE(CookQualifiedURI(std::wstring(L"http://h/"), nullptr));
    EXPECT_FALSE(CookQualifiedURI_Loose(std::string("ftp://h/"), nullptr));
}

TEST(HttpUri, PortTextThatIsNoNumberThrows)
{
    struct ThrowCase {
        const char* url;
        bool outOfRange;
    };
    const ThrowCase cases[] = {
        {"http://h:abc/", false},
        {"http://h:-/", false},
        {"https://h: /x", false},
        {"http://h:99999999999/", true},
        {"http://h:-99999999999/", true},
        {"http://[::1]:abc/", false},
    };
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(c.url);
        hvxHttpCookedUriA out = kSentinel;
        hvxHttpCookedUriW wide;
        if (c.outOfRange) {
            EXPECT_THROW(CookQualifiedURI(std::string(c.url), &out), std::out_of_range);
            EXPECT_THROW(CookQualifiedURI(Widen(c.url), &wide), std::out_of_range);
        } else {
            EXPECT_THROW(CookQualifiedURI(std::string(c.url), &out), std::invalid_argument);
            EXPECT_THROW(CookQualifiedURI(Widen(c.url), &wide), std::invalid_argument);
        }
        ExpectSentinel(out);
    }
}

TEST(HttpUri, LooseSplitTakesAnyScheme)
{
    const SplitCase cases[] = {
        {"ftp://files.example.com/pub", "ftp", "files.example.com", 0, "/pub", false},
        {"ws://h:9000/", "ws", "h", 9000, "", false},
        {"Https://h/", "Https", "h", 443, "", true},
        {"hTTp://h/x", "hTTp", "h", 80, "/x", false},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.url);
        hvxHttpCookedUriA out;
        ASSERT_TRUE(CookQualifiedURI_Loose(std::string(c.url), &out));
        EXPECT_EQ(out.scheme, c.scheme);
        EXPECT_EQ(out.host, c.host);
        EXPECT_EQ(out.port, c.port);
        EXPECT_EQ(out.path, c.path);
        EXPECT_EQ(out.secure, c.secure);

        hvxHttpCookedUriW wide;
        ASSERT_TRUE(CookQualifiedURI_Loose(Widen(c.url), &wide));
        EXPECT_EQ(wide.scheme, Widen(c.scheme));
        EXPECT_EQ(wide.port, c.port);
    }
    hvxHttpCookedUriA out = kSentinel;
    for (const char* url : {"ftp://h:70000/", "ftp://h:0/", "ftp://h", "ftp:/h/"}) {
        EXPECT_FALSE(CookQualifiedURI_Loose(std::string(url), &out)) << url;
        ExpectSentinel(out);
    }
}

TEST(HttpUri, WideSplitKeepsNonAsciiText)
{
    hvxHttpCookedUriW out;
    ASSERT_TRUE(CookQualifiedURI(std::wstring(L"https://h\u00f4te.example:444/\u00e9t\u00e9"), &out));
    EXPECT_EQ(out.host, L"h\u00f4te.example");
    EXPECT_EQ(out.port, 444);
    EXPECT_EQ(out.path, L"/\u00e9t\u00e9");
    // A letter that only folds to 'S' outside ASCII makes no HTTPS scheme.
    EXPECT_FALSE(CookQualifiedURI(std::wstring(L"http\u017f://h/"), &out));
}

// The oracle is Debian's Python, on the Linux side of a Wine run: the
// comparison is Linux-only, the edge cases below run everywhere.
#if !defined(_WIN32)
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string result;
    for (unsigned char c : bytes) {
        result.push_back(digits[c >> 4]);
        result.push_back(digits[c & 15]);
    }
    return result;
}

std::string AllBytes()
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    return all;
}

// Texts for the encoder and the decoder: plain, reserved, UTF-8, broken escapes.
const std::vector<std::string> kPercentTexts = {
    "",
    "abcXYZ0189",
    "a b",
    "/",
    "\xC3\xA9",
    "-._~",
    "a+b",
    "key=value&x=1;y=2#frag",
    "\xE6\x97\xA5\xE6\x9C\xAC",
    std::string("nul\0inside", 10),
    AllBytes(),
    "%41",
    "%4a%4A",
    "%zz",
    "%",
    "%4",
    "abc%",
    "abc%4",
    "%%41",
    "%%%",
    "%g1%1g",
    "100%25",
    "%E6%97%a5",
    "%C3%A9+%20x",
    "%00%ff%FF",
};

struct OracleRow {
    std::string encoded;
    std::string decodedHex;
};

// Runs the Python oracle once over all texts.
std::vector<OracleRow> AskPython(const std::vector<std::string>& texts)
{
    char inputPath[] = "/tmp/hvxHttpUriOracleXXXXXX";
    const int fd = mkstemp(inputPath);
    if (fd < 0)
        return {};
    close(fd);
    {
        std::ofstream input(inputPath);
        for (const std::string& text : texts)
            input << Hex(text) << '\n';
    }
    const std::string command =
        std::string("/usr/bin/python3 " HVX_TEST_DATA_DIR "/uri_oracle.py < ") + inputPath;
    std::vector<OracleRow> rows;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::string output;
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
            output.append(chunk, n);
        pclose(pipe);
        std::istringstream lines(output);
        OracleRow row;
        while (lines >> row.encoded >> row.decodedHex) {
            if (row.encoded == "-")
                row.encoded.clear();
            if (row.decodedHex == "-")
                row.decodedHex.clear();
            rows.push_back(row);
        }
    }
    unlink(inputPath);
    return rows;
}

TEST(HttpUri, PercentCodingMatchesPython)
{
    std::vector<std::string> texts = kPercentTexts;
    // Encoded forms go through the decoder as well.
    for (const std::string& text : kPercentTexts)
        texts.push_back(UriEncode(text));

    const std::vector<OracleRow> oracle = AskPython(texts);
    ASSERT_EQ(oracle.size(), texts.size()) << "the Python oracle did not answer every text";
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(Hex(texts[i]));
        EXPECT_EQ(UriEncode(texts[i]), oracle[i].encoded);
        EXPECT_EQ(Hex(UriDecode(texts[i])), oracle[i].decodedHex);
        EXPECT_EQ(UriDecode(UriEncode(texts[i])), texts[i]);
    }
}

#endif

TEST(HttpUri, PercentCodingEdgeCases)
{
    const struct {
        const char* in;
        const char* encoded;
    } encodeCases[] = {
        {" ", "%20"}, {"/", "%2F"}, {"\xC3\xA9", "%C3%A9"}, {"Az09", "Az09"}, {"~", "%7E"},
    };
    for (const auto& c : encodeCases)
        EXPECT_EQ(UriEncode(c.in), c.encoded) << c.in;

    const struct {
        const char* in;
        const char* decoded;
    } decodeCases[] = {
        {"%41", "A"}, {"%4a", "J"}, {"%zz", "%zz"}, {"ab%4", "ab%4"}, {"a+b", "a+b"}, {"%", "%"}, {"x%", "x%"},
    };
    for (const auto& c : decodeCases)
        EXPECT_EQ(UriDecode(c.in), c.decoded) << c.in;
}

}  // namespace
