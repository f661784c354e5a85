/*
 * Tests for GUIDIdentifier: parsing its text forms from narrow and wide strings and printing them
 * back in either case, the zero value that any malformed text gives, ordering and equality,
 * generated identifiers, copying, and the zero and identity statics. The raw 16 bytes behind the
 * identifier are read through Crc32HashPtr, and their layout differs between Windows and other
 * systems. The last tests cover the endian-name helpers and the assert and crash-dump hooks, which
 * on non-Windows builds do nothing visible.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "hvxGuid.h"

namespace fs = std::filesystem;

TEST(GUIDIdentifierTest, ParsePrintRoundTrips)
{
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000",
         "00000000-0000-0000-0000-000000000000"},
        {"0123abcd-ef01-4567-89ab-cdef01234567", "0123abcd-ef01-4567-89ab-cdef01234567",
         "0123ABCD-EF01-4567-89AB-CDEF01234567"},
        {"0123ABCD-EF01-4567-89AB-CDEF01234567", "0123abcd-ef01-4567-89ab-cdef01234567",
         "0123ABCD-EF01-4567-89AB-CDEF01234567"},
        {"fFfFfFfF-fFfF-fFfF-fFfF-fFfFfFfFfFfF", "ffffffff-ffff-ffff-ffff-ffffffffffff",
         "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"},
    };
    for (const Case& c : cases) {
        // Each text is parsed four ways: char pointer, std::string, std::wstring and wchar_t
        // pointer. The wide strings are widened character by character over the 36 characters of
        // the text.
        const GUIDIdentifier fromChars(c.text);
        const GUIDIdentifier fromString{std::string(c.text)};
        const GUIDIdentifier fromWide{std::wstring(c.text, c.text + 36)};
        const GUIDIdentifier fromWideChars(std::wstring(c.text, c.text + 36).c_str());
        // Printing ignores the case of the input. Mixed-case input such as "fFfF…" prints all
        // lower-case when the flag is false and all upper-case when it is true.
        EXPECT_EQ(c.lower, fromChars.ToStringA(false));
        EXPECT_EQ(c.upper, fromChars.ToStringA(true));
        EXPECT_EQ(std::wstring(c.upper, c.upper + 36), fromChars.ToStringW(true));
        EXPECT_EQ(std::wstring(c.lower, c.lower + 36), fromChars.ToStringW(false));
        EXPECT_TRUE(fromChars == fromString);
        EXPECT_TRUE(fromChars == fromWide);
        EXPECT_TRUE(fromChars == fromWideChars);
        // An upper-case printout parses back to an equal identifier, so the round trip holds in
        // both cases.
        EXPECT_TRUE(GUIDIdentifier(fromChars.ToStringA(true)) == fromChars);
    }
    const GUIDIdentifier id("0123abcd-ef01-4567-89ab-cdef01234567");
    // Crc32HashPtr exposes the identifier's raw 16 bytes, and Crc32HashSize gives their count.
    const unsigned char* bytes = GUIDIdentifier::Crc32HashPtr(id);
    EXPECT_EQ(16u, GUIDIdentifier::Crc32HashSize(id));
#if defined(_WIN32)
    // The system's layout: the first three fields little-endian.
    EXPECT_EQ(0xcd, bytes[0]);
    // For "0123abcd-ef01-4567-…", the first field is reversed (cd ab 23 01), so byte 3 is 0x01.
    // The second field starts at byte 4 with 0x01, the third ends at byte 7 with 0x45, and byte 8
    // is 0x89, taken as written.
    EXPECT_EQ(0x01, bytes[3]);
    EXPECT_EQ(0x01, bytes[4]);
    EXPECT_EQ(0x45, bytes[7]);
    EXPECT_EQ(0x89, bytes[8]);
#else
    // RFC 4122 byte order: time_low first, as the text reads.
    EXPECT_EQ(0x01, bytes[0]);
    // For the same text, bytes 0 and 1 are 0x01 and 0x23, and byte 4 is 0xef, the start of "ef01".
    EXPECT_EQ(0x23, bytes[1]);
    EXPECT_EQ(0xef, bytes[4]);
#endif
    // The last group is taken as written on both layouts, so byte 15 is 0x67 from the text's
    // closing "67".
    EXPECT_EQ(0x67, bytes[15]);
}

TEST(GUIDIdentifierTest, MalformedTextGivesZero)
{
    const std::vector<std::string> malformed = {
        "",
        "not-a-uuid",
        "0123abcd-ef01-4567-89ab-cdef0123456",    // 35 characters
        "0123abcd-ef01-4567-89ab-cdef012345678",  // 37 characters
        "0123abcd-ef01-4567-89ab-cdef0123456g",   // not hexadecimal
        "0123abcdef01456789abcdef0123456789ab",   // no hyphens
        "0123abc-def01-4567-89ab-cdef01234567",   // hyphen misplaced
        "{0123abcd-ef01-4567-89ab-cdef0123456}",
        " 0123abcd-ef01-4567-89ab-cdef01234567",
        std::string("0123abcd-ef01-4567-89ab-cdef01234567\0junk", 41),
    };
    for (const std::string& text : malformed) {
        // Freed UUID buffers are the likeliest memory for the next one.
        for (int i = 0; i < 4; ++i)
            GUIDIdentifier scratch;
        const GUIDIdentifier parsed(text);
        // Every malformed form parses to zero and prints as the zero text. This includes extra
        // text after an embedded null and a leading space.
        EXPECT_TRUE(parsed.IsZero()) << text;
        EXPECT_EQ(GUIDIdentifier::ZeroStrA(), parsed.ToStringA(false)) << text;
        // The wide parse of the same text must also give zero.
        const GUIDIdentifier wide{std::wstring(text.begin(), text.end())};
        EXPECT_TRUE(wide.IsZero()) << text;
    }
    // Null pointers of either character type give zero rather than failing.
    EXPECT_TRUE(GUIDIdentifier(static_cast<const char*>(nullptr)).IsZero());
    EXPECT_TRUE(GUIDIdentifier(static_cast<const wchar_t*>(nullptr)).IsZero());
    // A non-ASCII last wide character makes an otherwise well-formed wide text give zero.
    EXPECT_TRUE(GUIDIdentifier(L"0123abcd-ef01-4567-89ab-cdef0123456\u00E9").IsZero());
}

TEST(GUIDIdentifierTest, Ordering)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;  // of a compared with b
    };
    const Case cases[] = {
        {"00000000-0000-0000-0000-000000000001", "00000000-0000-0000-0000-000000000000", 1},
        {"00000000-0000-0000-0000-000000000001", "10000000-0000-0000-0000-000000000000", -1},
        // Bytes compare unsigned: 0x80 is above 0x7f.
        {"80000000-0000-0000-0000-000000000000", "7fffffff-ffff-ffff-ffff-ffffffffffff", 1},
        {"00000000-0000-0000-0000-0000000000ff", "00000000-0000-0000-0000-000000000100", -1},
        {"00000000-0000-8000-0000-000000000000", "00000000-0000-7fff-0000-000000000000", 1},
        {"ABCDEF01-2345-6789-abcd-ef0123456789", "abcdef01-2345-6789-ABCD-EF0123456789", 0},
    };
    for (const Case& c : cases) {
        const GUIDIdentifier a(c.a), b(c.b);
        // Every comparison operator is checked against the expected sign, and so is the reversed
        // `b < a`.
        EXPECT_EQ(c.sign == 0, a == b) << c.a << " " << c.b;
        EXPECT_EQ(c.sign != 0, a != b);
        EXPECT_EQ(c.sign < 0, a < b);
        EXPECT_EQ(c.sign <= 0, a <= b);
        EXPECT_EQ(c.sign > 0, a > b);
        EXPECT_EQ(c.sign >= 0, a >= b);
        EXPECT_EQ(c.sign > 0, b < a);
    }
    // Sorting follows the text order of lower-case texts.
    std::vector<GUIDIdentifier> ids(50);
    std::sort(ids.begin(), ids.end());
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_LT(ids[i - 1].ToStringA(false), ids[i].ToStringA(false));
}

TEST(GUIDIdentifierTest, GeneratedAreNewAndNotZero)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const GUIDIdentifier id;
        EXPECT_FALSE(id.IsZero());
        const std::string text = id.ToStringA(false);
        // Index 14 is the first digit of the third group, after the characters at indices 8 and 13
        // that are hyphens.
        EXPECT_TRUE(text[14] == '4' || text[14] == '1') << text;  // random- or time-based
        EXPECT_TRUE(seen.insert(text).second) << text;
    }
}

TEST(GUIDIdentifierTest, CopiesAreIndependent)
{
    GUIDIdentifier a("11111111-1111-1111-1111-111111111111");
    const GUIDIdentifier b("22222222-2222-2222-2222-222222222222");
    GUIDIdentifier copy(a);
    EXPECT_TRUE(copy == a);
    // The copy holds its own byte buffer: equal value, different address.
    EXPECT_NE(GUIDIdentifier::Crc32HashPtr(copy), GUIDIdentifier::Crc32HashPtr(a));
    a = b;
    EXPECT_TRUE(a == b);
    EXPECT_EQ("11111111-1111-1111-1111-111111111111", copy.ToStringA(false));
    GUIDIdentifier& self = a;
    // Self-assignment keeps the value.
    a = self;
    EXPECT_EQ("22222222-2222-2222-2222-222222222222", a.ToStringA(false));
    // Vector fill and push_back copy correctly, so the first and last elements compare equal to
    // their sources.
    std::vector<GUIDIdentifier> many(10, b);
    many.push_back(copy);
    EXPECT_TRUE(many.front() == b);
    EXPECT_TRUE(many.back() == copy);
}

TEST(GUIDIdentifierTest, ZeroStatics)
{
    const char* zero = "00000000-0000-0000-0000-000000000000";
    EXPECT_TRUE(GUIDIdentifier::Zero().IsZero());
    EXPECT_TRUE(GUIDIdentifier::Identity().IsIdentity());
    EXPECT_TRUE(GUIDIdentifier(zero).IsZero());
    EXPECT_EQ(zero, GUIDIdentifier::ZeroStrA());
    // The identity's text is the same all-zero text as Zero's, in both the narrow and the wide
    // form.
    EXPECT_EQ(zero, GUIDIdentifier::IdentityStrA());
    EXPECT_EQ(L"00000000-0000-0000-0000-000000000000", GUIDIdentifier::ZeroStrW());
    EXPECT_EQ(GUIDIdentifier::ZeroStrW(), GUIDIdentifier::IdentityStrW());
    EXPECT_FALSE(GUIDIdentifier("00000000-0000-0000-0000-000000000001").IsZero());
    EXPECT_EQ(16u, GUIDIdentifier::sc_size);
}

TEST(SmallFacilitiesTest, EndianNames)
{
    struct Case {
        int value;
        const char* text;
    };
    // Values outside 1 and 2, including 0, 3 and -1, name themselves "UNDETERMINED" in both forms.
    const Case cases[] = {{0, "UNDETERMINED"}, {1, "LittleEndian"}, {2, "BigEndian"},
                          {3, "UNDETERMINED"}, {-1, "UNDETERMINED"}};
    for (const Case& c : cases) {
        const eEndianType type = static_cast<eEndianType>(c.value);
        EXPECT_STREQ(c.text, eEndianType_ToStringA(type)) << c.value;
        EXPECT_EQ(std::wstring(c.text, c.text + std::char_traits<char>::length(c.text)),
                  eEndianType_ToStringW(type));
    }
}

namespace {
// Handler that always asks to continue, used only to check whether installing one has any effect.
Assert::FailBehavior TestHandler(Assert::FailureType, const char*, const char*, const char*, int)
{
    return Assert::Fail_Continue;
}
}  // namespace

TEST(SmallFacilitiesTest, DiagnosticHooksDoNothing)
{
    Assert::SetHandler(&TestHandler);
    // GetHandler gives null right after a handler was set, so the hook keeps nothing.
    EXPECT_EQ(nullptr, Assert::GetHandler());
    PopulateModuleInfo(nullptr);
    // The Windows build installs its crash filter and lists the modules
    // (windows/CrashDumpWinTest.cpp).
#if !defined(_WIN32)
    SystemUtils::CrashDump::InitializeSystem();
    // The process id in the folder name keeps runs that happen at the same time apart.
    const fs::path folder = fs::temp_directory_path() / ("hvx-no-dumps-" + std::to_string(getpid()));
    SystemUtils::CrashDump::InitializeSystem(folder.string().c_str());
    // Initialising with a folder does not create it.
    EXPECT_FALSE(fs::exists(folder));
    std::vector<hvxModuleInfo> modules;
    PopulateModuleInfo(&modules);
    // Module info is left empty.
    EXPECT_TRUE(modules.empty());
#endif
}
