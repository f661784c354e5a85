/*
 * Tests GZip and Deflate from hvxCryptoCompress.h. With HVX_CRYPTO_PEERS set, four sample texts go
 * both ways between this code and the gzip program and Python's zlib module, with files kept in a
 * PeerFolder and each tool started through PeerFolder::Run. The other tests need no tools. A
 * stream with the other wrapper, a damaged or cut stream and empty input must fail, and levels
 * outside 1 to 9 or a null output must fail without touching the output. Encode and Decode append
 * to what the output string already holds, only the first of two gzip members is expanded, and
 * wide strings pass through as their raw memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hvxCryptoCompress.h"
#include "hvxCryptoTestPeers.h"

using hvx::test::RandomBytes;

#if HVX_CRYPTO_PEERS
using hvx::test::PeerFolder;

namespace {

struct Text {
    // Printed with each failure to tell which sample failed.
    const char* name;
    std::string bytes;
};

std::vector<Text> PeerTexts()
{
    std::string words;
    // The phrase is 45 characters long, so 6667 copies are added, 300015 bytes in all, which
    // compresses well. The 1 MiB of random bytes barely compresses.
    while (words.size() < 300000)
        words += "the quick brown fox jumps over the lazy dog; ";
    return {
        {"empty", ""},
        {"one byte", "x"},
        {"repetitive 300 KB", words},
        {"random 1 MiB", RandomBytes(1 << 20, 11)},
    };
}

// The peer tests need python3 at this fixed path.
const char* const kPython = "/usr/bin/python3";

// Python's zlib: wbits 31 for gzip, 15 for the zlib wrapper.
std::string PythonZlib(const char* action, int wbits)
{
    // Decompression passes wbits straight to zlib.decompress. Compression uses compressobj at
    // level 6, because only that call takes wbits. The caller appends the input and output paths,
    // which the script reads as argv[1] and argv[2].
    const std::string body = std::string(action) == "decompress"
                                 ? "o.write(zlib.decompress(d, " + std::to_string(wbits) + "))"
                                 : "c = zlib.compressobj(6, zlib.DEFLATED, " + std::to_string(wbits) +
                                       "); o.write(c.compress(d) + c.flush())";
    // The script sits in double quotes with single quotes inside, so the shell hands it over as
    // one argument.
    return std::string(kPython) + " -c \"import sys, zlib; d = open(sys.argv[1], 'rb').read(); o = open(sys.argv[2], "
                                  "'wb'); " +
           body + "\"";
}

}  // namespace

TEST(GZip, OutputExpandsWithGzipAndPython)
{
    PeerFolder dir;
    ASSERT_TRUE(dir.ok());
    for (const auto& t : PeerTexts()) {
        std::string packed;
        ASSERT_TRUE(GZip::Encode(t.bytes, &packed, 6)) << t.name;
        dir.Write("in.gz", packed);

        ASSERT_EQ(PeerFolder::Run("gzip -dc < " + dir.File("in.gz") + " > " + dir.File("out")), 0) << t.name;
        // == inside EXPECT_TRUE, rather than EXPECT_EQ, keeps a mismatch from printing texts of up
        // to 1 MiB.
        EXPECT_TRUE(dir.Read("out") == t.bytes) << "gzip, " << t.name;

        ASSERT_EQ(PeerFolder::Run(PythonZlib("decompress", 31) + " " + dir.File("in.gz") + " " + dir.File("py")), 0);
        EXPECT_TRUE(dir.Read("py") == t.bytes) << "python, " << t.name;
    }
}

TEST(GZip, ExpandsWhatGzipAndPythonCompress)
{
    PeerFolder dir;
    ASSERT_TRUE(dir.ok());
    for (const auto& t : PeerTexts()) {
        dir.Write("plain", t.bytes);
        // gzip packs at level 9, which differs from the level 6 used here, so decoding must not
        // depend on the level.
        ASSERT_EQ(PeerFolder::Run("gzip -c -9 < " + dir.File("plain") + " > " + dir.File("plain.gz")), 0);
        std::string back;
        EXPECT_TRUE(GZip::Decode(dir.Read("plain.gz"), &back)) << "gzip, " << t.name;
        EXPECT_TRUE(back == t.bytes) << "gzip, " << t.name;

        ASSERT_EQ(PeerFolder::Run(PythonZlib("compress", 31) + " " + dir.File("plain") + " " + dir.File("py.gz")), 0);
        back.clear();
        EXPECT_TRUE(GZip::Decode(dir.Read("py.gz"), &back)) << "python, " << t.name;
        EXPECT_TRUE(back == t.bytes) << "python, " << t.name;
    }
}

TEST(Deflate, InteroperatesWithPythonZlib)
{
    PeerFolder dir;
    ASSERT_TRUE(dir.ok());
    for (const auto& t : PeerTexts()) {
        std::string packed;
        ASSERT_TRUE(Deflate::Encode(t.bytes, &packed, 6)) << t.name;
        dir.Write("ours.z", packed);
        // wbits 15 makes Python expect the zlib wrapper, which Deflate must write.
        ASSERT_EQ(PeerFolder::Run(PythonZlib("decompress", 15) + " " + dir.File("ours.z") + " " + dir.File("out")), 0);
        EXPECT_TRUE(dir.Read("out") == t.bytes) << t.name;

        dir.Write("plain", t.bytes);
        ASSERT_EQ(PeerFolder::Run(PythonZlib("compress", 15) + " " + dir.File("plain") + " " + dir.File("py.z")), 0);
        std::string back;
        EXPECT_TRUE(Deflate::Decode(dir.Read("py.z"), &back)) << t.name;
        EXPECT_TRUE(back == t.bytes) << t.name;
    }
}

#endif  // HVX_CRYPTO_PEERS

TEST(Compression, WrongWrapperDamageAndTruncationFail)
{
    const std::string text = RandomBytes(100000, 12);
    std::string gz, z;
    ASSERT_TRUE(GZip::Encode(text, &gz, 6));
    ASSERT_TRUE(Deflate::Encode(text, &z, 6));

    std::string out;
    // Each decoder must reject a stream that has the other format's wrapper.
    EXPECT_FALSE(Deflate::Decode(gz, &out));
    out.clear();
    EXPECT_FALSE(GZip::Decode(z, &out));

    struct Cut {
        const char* name;
        const std::string* stream;
        bool (*decode)(const std::string&, std::string*);
    };
    const std::vector<Cut> cuts = {{"gzip", &gz, &GZip::Decode}, {"zlib", &z, &Deflate::Decode}};
    for (const auto& c : cuts) {
        std::string partial;
        // Dropping the last byte cuts into the trailer that ends both formats. Decoding must then
        // fail, yet the bytes already expanded stay in the output and must be a prefix of the
        // text.
        EXPECT_FALSE(c.decode(c.stream->substr(0, c.stream->size() - 1), &partial)) << c.name;
        EXPECT_GT(partial.size(), 0u) << c.name << ": what was expanded stays";
        EXPECT_EQ(partial, text.substr(0, partial.size())) << c.name;

        std::string damaged = *c.stream;
        // Flipping bits in the middle corrupts the compressed data itself, so decoding must fail
        // on the data or on the checksum.
        damaged[damaged.size() / 2] ^= 0x55;
        out.clear();
        EXPECT_FALSE(c.decode(damaged, &out)) << c.name;

        out.clear();
        EXPECT_FALSE(c.decode("", &out)) << c.name;
    }
}

TEST(Compression, LevelsOutsideOneToNineAndNullOutput)
{
    // Level 0 is rejected here just like -1 and 10, and the output keeps its old text each time.
    for (int level : {-1, 0, 10}) {
        std::string out = "kept";
        EXPECT_FALSE(GZip::Encode(std::string("abc"), &out, level));
        EXPECT_FALSE(Deflate::Encode(std::string("abc"), &out, level));
        EXPECT_FALSE(GZip::Encode(std::wstring(L"abc"), &out, level));
        EXPECT_EQ(out, "kept");
    }
    EXPECT_FALSE(GZip::Encode(std::string("abc"), nullptr, 6));
    EXPECT_FALSE(Deflate::Decode("abc", static_cast<std::string*>(nullptr)));
    EXPECT_FALSE(GZip::Decode("abc", static_cast<std::wstring*>(nullptr)));
}

TEST(Compression, AppendsAfterTextAlreadyInTheOutput)
{
    // Large enough for several output steps, so that each step's count matters.
    const std::string text = RandomBytes(200000, 13);
    const std::string prefix = "already here: ";

    std::string alone;
    ASSERT_TRUE(GZip::Encode(text, &alone, 6));
    std::string appended = prefix;
    ASSERT_TRUE(GZip::Encode(text, &appended, 6));
    // Encode appends, so the result is the prefix followed by exactly the stream made alone.
    EXPECT_TRUE(appended == prefix + alone);

    std::string expanded = prefix;
    ASSERT_TRUE(GZip::Decode(alone, &expanded));
    EXPECT_TRUE(expanded == prefix + text);

    std::string z = prefix;
    ASSERT_TRUE(Deflate::Encode(text, &z, 9));
    std::string zback = prefix;
    // Only the bytes after the prefix form the stream. Decode appends the text after the prefix
    // that zback already holds.
    ASSERT_TRUE(Deflate::Decode(z.substr(prefix.size()), &zback));
    EXPECT_TRUE(zback == prefix + text);
}

TEST(Compression, OnlyTheFirstStreamIsExpanded)
{
    std::string two;
    ASSERT_TRUE(GZip::Encode(std::string("first"), &two, 6));
    ASSERT_TRUE(GZip::Encode(std::string("second"), &two, 6));
    std::string out;
    EXPECT_TRUE(GZip::Decode(two, &out));
    // The second member is ignored: the output holds only the first text, and decoding still
    // succeeds.
    EXPECT_EQ(out, "first");
}

TEST(Compression, WideTextsGoAsTheirRawMemory)
{
    const std::wstring text = L"wide text \u00e9\u4e2d\U0001F600 " + std::wstring(50000, L'w');
    // The size depends on the width of wchar_t, so the raw form has 2 or 4 bytes per character
    // depending on the platform.
    const std::string raw(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));

    std::string wideGz, rawGz;
    ASSERT_TRUE(GZip::Encode(text, &wideGz, 6));
    ASSERT_TRUE(GZip::Encode(raw, &rawGz, 6));
    EXPECT_EQ(wideGz, rawGz);

    std::wstring back = L"replaced";
    // A wide output is replaced rather than appended to, since "replaced" does not remain in front
    // of the text.
    ASSERT_TRUE(GZip::Decode(wideGz, &back));
    EXPECT_EQ(back, text);

    std::string z;
    ASSERT_TRUE(Deflate::Encode(text, &z, 6));
    back.clear();
    ASSERT_TRUE(Deflate::Decode(z, &back));
    EXPECT_EQ(back, text);

    // A failed wide expansion leaves the output as it was.
    back = L"unchanged";
    EXPECT_FALSE(GZip::Decode(z, &back));
    EXPECT_EQ(back, L"unchanged");

    // A byte count that is no multiple of the character width drops the rest.
    std::string odd;
    ASSERT_TRUE(GZip::Encode(std::string("abcdefg"), &odd, 6));
    ASSERT_TRUE(GZip::Decode(odd, &back));
    // Seven bytes make 3 characters when wchar_t is 2 bytes and 1 character when it is 4 bytes,
    // and the remaining byte is dropped.
    EXPECT_EQ(back.size(), 7 / sizeof(wchar_t));

    std::string empty;
    ASSERT_TRUE(GZip::Encode(std::wstring(), &empty, 6));
    back = L"x";
    ASSERT_TRUE(GZip::Decode(empty, &back));
    EXPECT_EQ(back, L"");
}
