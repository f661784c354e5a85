/*
 * Tests the digests and encoders of hvxCryptoDigest.h and hvxCryptoSHA256.h: MD5, SHA-1, SHA-256,
 * Base64 and CRC-32. Each is checked on published vectors. With HVX_CRYPTO_PEERS set, each is also
 * checked against OpenSSL's EVP functions over lengths that straddle block and padding limits,
 * while CRC-32 is checked against zlib's crc32. The SHA-1 tests also drive the raw context in its
 * required order (SHA1_Reset, any number of SHA1_Input calls, then SHA1_Result). They check the
 * Corrupted flag when input follows a result or the bit count wraps. Base64 decoding must skip
 * every byte outside its alphabet.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "hvxCryptoDigest.h"
#include "hvxCryptoSHA256.h"
#include "hvxCryptoTestPeers.h"
#if HVX_CRYPTO_PEERS
#include <openssl/evp.h>
#endif

using namespace Insecure;
using hvx::test::FromHex;
using hvx::test::Hex;
using hvx::test::RandomBytes;

namespace {

struct DigestCase {
    std::string message;
    // The expected digest as lowercase hex text.
    std::string hex;
};

#if HVX_CRYPTO_PEERS
std::string OpenSslDigest(const EVP_MD* md, const std::string& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), out, &size, md, nullptr);
    // Raw digest bytes, 16 for MD5, 20 for SHA-1 and 32 for SHA-256, as EVP_Digest reports in
    // size.
    return std::string(reinterpret_cast<const char*>(out), size);
}
#endif

// Standard byte order from the little-endian words HashRaw gives.
std::string SwapWords(const std::string& raw)
{
    std::string s = raw;
    // Each 4-byte group is reversed; for "abc", the bytes 36 3e 99 a9 become a9 99 3e 36. A
    // shorter group at the end is left as it is.
    for (size_t i = 0; i + 4 <= s.size(); i += 4) {
        std::swap(s[i], s[i + 3]);
        std::swap(s[i + 1], s[i + 2]);
    }
    return s;
}

#if HVX_CRYPTO_PEERS
// Lengths around every block boundary and the padding limit, then some larger.
std::vector<size_t> BoundaryLengths()
{
    std::vector<size_t> lengths;
    // With 64-byte blocks and an 8-byte length field, 55 is the longest message that pads into one
    // block and 56 needs two. Every length up to 200 covers these limits for the first three
    // blocks.
    for (size_t n = 0; n <= 200; ++n)
        lengths.push_back(n);
    for (size_t n : {511, 512, 513, 4095, 4096, 4097, 65536 + 7})
        lengths.push_back(n);
    return lengths;
}
#endif

}  // namespace

TEST(MD5, PublishedVectors)
{
    const std::vector<DigestCase> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Crypto_MD5::Hash(c.message), c.hex) << c.message;
        // Unlike SHA-1 below, MD5's raw form is already in standard byte order, and the pointer
        // overload must match the string one.
        EXPECT_EQ(Crypto_MD5::HashRaw(c.message), FromHex(c.hex)) << c.message;
        std::string bytes = c.message;
        EXPECT_EQ(Crypto_MD5::HashRaw(reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size()), FromHex(c.hex));
    }
}

#if HVX_CRYPTO_PEERS
TEST(MD5, MatchesOpenSslAcrossBlockBoundaries)
{
    const std::string data = RandomBytes(70000, 1);
    for (size_t n : BoundaryLengths()) {
        const std::string part = data.substr(0, n);
        ASSERT_EQ(Crypto_MD5::HashRaw(part), OpenSslDigest(EVP_md5(), part)) << "length " << n;
    }
}
#endif

TEST(SHA1, PublishedVectors)
{
    const std::vector<DigestCase> cases = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& c : cases) {
        std::string raw;
        ASSERT_TRUE(Crypto_SHA1::HashRaw(c.message, &raw));
        // HashRaw returns false only on failure, and the swap restores standard byte order before
        // the hex comparison.
        EXPECT_EQ(Hex(SwapWords(raw)), c.hex) << c.message.substr(0, 60);
    }
}

TEST(SHA1, TextFormPrintsWordsWithoutLeadingZeros)
{
    const std::vector<DigestCase> cases = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        // First word 0x0fbda119.
        {"msg1", "fbda1197a621b7f14928774fa6f32977cb007fb"},
        // Words 0x09497065 ... 0x015d68bd 0x00a98cd6.
        {"msg54", "949706578f336e5605f62d215d68bda98cd6"},
    };
    for (const auto& c : cases) {
        std::string text = "left over";
        // The old contents are replaced. Each 32-bit word is printed in hex without zero padding,
        // so "msg1" gives 39 characters and "msg54" only 36.
        EXPECT_TRUE(Crypto_SHA1::Hash(c.message, &text));
        EXPECT_EQ(text, c.hex);
    }
}

#if HVX_CRYPTO_PEERS
TEST(SHA1, MatchesOpenSslAcrossBlockBoundaries)
{
    const std::string data = RandomBytes(70000, 2);
    for (size_t n : BoundaryLengths()) {
        const std::string part = data.substr(0, n);
        std::string raw;
        ASSERT_TRUE(Crypto_SHA1::HashRaw(part, &raw));
        ASSERT_EQ(SwapWords(raw), OpenSslDigest(EVP_sha1(), part)) << "length " << n;
    }
}

TEST(SHA1, InputInPiecesEqualsInputAtOnce)
{
    const std::string data = RandomBytes(1000, 3);
    const std::string expected = OpenSslDigest(EVP_sha1(), data);
    // Piece sizes below, at and above the 64-byte block make the context keep partial blocks
    // between calls.
    for (size_t piece : {1, 3, 63, 64, 65, 127, 500}) {
        SHA1_Context ctx;
        SHA1_Reset(&ctx);
        for (size_t at = 0; at < data.size(); at += piece) {
            const size_t n = std::min(piece, data.size() - at);
            SHA1_Input(&ctx, reinterpret_cast<const unsigned char*>(data.data()) + at, static_cast<unsigned>(n));
        }
        ASSERT_TRUE(SHA1_Result(&ctx));
        std::string digest;
        // Message_Digest holds 32-bit words. Shifting by 24, 16, 8 and 0 writes each one out most
        // significant byte first.
        for (uint32_t w : ctx.Message_Digest)
            for (int shift = 24; shift >= 0; shift -= 8)
                digest += static_cast<char>(w >> shift);
        EXPECT_EQ(digest, expected) << "piece " << piece;
    }
}
#endif

TEST(SHA1, InputAfterResultCorruptsTheContext)
{
    SHA1_Context ctx;
    SHA1_Reset(&ctx);
    const unsigned char abc[] = {'a', 'b', 'c'};
    SHA1_Input(&ctx, abc, 3);
    ASSERT_TRUE(SHA1_Result(&ctx));
    // A repeated SHA1_Result keeps the digest already computed.
    EXPECT_TRUE(SHA1_Result(&ctx)) << "a second result pads nothing more";
    EXPECT_EQ(ctx.Message_Digest[0], 0xa9993e36u);
    SHA1_Input(&ctx, abc, 0);
    EXPECT_FALSE(ctx.Corrupted) << "empty input does nothing";
    // Any nonempty input after a result sets Corrupted, and every later SHA1_Result then fails.
    SHA1_Input(&ctx, abc, 3);
    EXPECT_TRUE(ctx.Corrupted);
    EXPECT_FALSE(SHA1_Result(&ctx));
}

TEST(SHA1, LengthPastTwoToTheSixtyFourBitsStopsAtTheWrappingByte)
{
    SHA1_Context ctx;
    SHA1_Reset(&ctx);
    // 2 bytes short of 2^64 bits: the second byte wraps the count.
    ctx.Length_High = 0xFFFFFFFFu;
    // Each byte adds 8 to the bit count. After 0xFFFFFFF8, the second byte wraps Length_Low to 0
    // and carries Length_High past 0xFFFFFFFF to 0. Input stops there with 2 bytes in the block
    // and the other 3 never stored.
    ctx.Length_Low = 0xFFFFFFF0u;
    const unsigned char bytes[5] = {1, 2, 3, 4, 5};
    SHA1_Input(&ctx, bytes, 5);
    EXPECT_TRUE(ctx.Corrupted);
    EXPECT_EQ(ctx.Message_Block_Index, 2);
    EXPECT_EQ(ctx.Length_High, 0u);
    EXPECT_EQ(ctx.Length_Low, 0u);
    EXPECT_FALSE(SHA1_Result(&ctx));
}

TEST(SHA1, NullOutputIsRejected)
{
    EXPECT_FALSE(Crypto_SHA1::Hash("abc", nullptr));
    EXPECT_FALSE(Crypto_SHA1::HashRaw("abc", nullptr));
}

TEST(SHA256, PublishedVectors)
{
    const std::vector<DigestCase> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        // Hash gives lowercase hex and HashRaw the 32 bytes in standard order, so no swap is
        // needed here.
        EXPECT_EQ(Crypto_SHA256::Hash(c.message), c.hex) << c.message.substr(0, 60);
        EXPECT_EQ(Crypto_SHA256::HashRaw(c.message), FromHex(c.hex));
    }
}

#if HVX_CRYPTO_PEERS
TEST(SHA256, MatchesOpenSslAcrossBlockBoundaries)
{
    const std::string data = RandomBytes(70000, 4);
    for (size_t n : BoundaryLengths()) {
        const std::string part = data.substr(0, n);
        ASSERT_EQ(Crypto_SHA256::HashRaw(part), OpenSslDigest(EVP_sha256(), part)) << "length " << n;
    }
}
#endif

TEST(Base64, PublishedVectorsBothWays)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        std::string text = "stale";
        // Both calls return the length they wrote and overwrite "stale" instead of appending to
        // it.
        EXPECT_EQ(Crypto_Base64::Encode(c.first, &text), static_cast<int>(c.second.size()));
        EXPECT_EQ(text, c.second);
        std::string bytes = "stale";
        EXPECT_EQ(Crypto_Base64::Decode(c.second, &bytes), static_cast<int>(c.first.size()));
        EXPECT_EQ(bytes, c.first);
    }
}

TEST(Base64, DecodeSkipsEverythingOutsideTheAlphabet)
{
    // Skipped bytes include line ends, spaces, "=", the "-" and "_" of the URL-safe alphabet and
    // bytes above 127. A single leftover character carries only 6 bits and yields no byte, while
    // "Zm9" gives 18 bits and so 2 bytes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Zm9v\r\nYmFy", "foobar"},
        {" Z m 9 v Y m F y ", "foobar"},
        {"Zg==Zm8=", std::string("f\x06" "f")},  // "=" in the middle is skipped: "ZgZm" and a lone "8"
        {"Zm9-vY_mFy", "foobar"},
        {"Z", ""},
        {"Zm9", "fo"},
        {"====", ""},
        {"\x80\xff" "Zm9v", "foo"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(Crypto_Base64::Decode(c.first, &out), static_cast<int>(c.second.size())) << c.first;
        EXPECT_EQ(out, c.second) << c.first;
    }
}

#if HVX_CRYPTO_PEERS
TEST(Base64, MatchesOpenSslAndSurvivesNoise)
{
    for (size_t n : {1, 2, 3, 4, 5, 57, 58, 59, 1000, 4096, 100000}) {
        const std::string data = RandomBytes(n, static_cast<unsigned>(n));
        std::string text;
        // Four characters per started group of three bytes: n = 4 gives 8, and n = 57 gives 76,
        // one full line.
        ASSERT_EQ(Crypto_Base64::Encode(data, &text), static_cast<int>(4 * ((n + 2) / 3)));
        // EVP_EncodeBlock also writes a terminating zero, so one more byte is reserved and removed
        // again below.
        std::string reference(4 * ((n + 2) / 3) + 1, '\0');
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&reference[0]),
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(n));
        reference.pop_back();
        ASSERT_EQ(text, reference) << "length " << n;

        // Line breaks every 76 characters and stray bytes here and there.
        std::string noisy;
        // A line break goes before every 76th character, and "\x01 ." goes before positions 5, 42,
        // 79 and so on. The decoder must ignore all of these bytes.
        for (size_t i = 0; i < text.size(); ++i) {
            if (i % 76 == 0 && i)
                noisy += "\r\n";
            if (i % 37 == 5)
                noisy += "\x01 .";
            noisy += text[i];
        }
        std::string back;
        ASSERT_EQ(Crypto_Base64::Decode(noisy, &back), static_cast<int>(n));
        ASSERT_EQ(back, data) << "length " << n;
    }
}
#endif

TEST(Base64, NullOutputAndSameStringForBoth)
{
    // -1 signals a null output.
    EXPECT_EQ(Crypto_Base64::Encode("abc", nullptr), -1);
    EXPECT_EQ(Crypto_Base64::Decode("YWJj", nullptr), -1);

    std::string s = "foobar";
    // The same string may serve as input and output.
    EXPECT_EQ(Crypto_Base64::Encode(s, &s), 8);
    EXPECT_EQ(s, "Zm9vYmFy");
    EXPECT_EQ(Crypto_Base64::Decode(s, &s), 6);
    EXPECT_EQ(s, "foobar");
}

TEST(CRC32, CheckValueAndZlibAgreement)
{
    Crypto_CRC32 crc;
    const std::string check = "123456789";
    EXPECT_EQ(crc.FullCRC(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xCBF43926u);
    // Zero bytes give a CRC of 0, and a null pointer is accepted when the length is zero.
    EXPECT_EQ(crc.FullCRC(nullptr, 0), 0u);

    // One byte picks one table entry: entry 255 is reached by 0x00.
    const uint8_t zero = 0;
    // The all-ones start register XORed with the byte 0x00 picks index 255. The register shifted
    // right by eight leaves 0x00FFFFFF to XOR with that entry, and the final inversion supplies
    // the outer ~.
    EXPECT_EQ(crc.FullCRC(&zero, 1), ~(0x2D02EF8Du ^ 0x00FFFFFFu));

    // Every start offset, with lengths around the 8-byte steps and around the
    // 1 KiB rounds of the long-input road.
    const std::string data = RandomBytes(1 << 20, 5);
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    std::vector<size_t> lengths;
    for (size_t n = 0; n < 80; ++n)
        lengths.push_back(n);
    for (size_t n : {1016, 1023, 1024, 1025, 1032, 2047, 2048, 2049, 3072 + 13, 10000})
        lengths.push_back(n);
    // Offsets 0 to 7 put the data at every alignment the 8-byte steps can meet.
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t n : lengths) {
            ASSERT_EQ(crc.FullCRC(bytes + offset, n), crc32(0, bytes + offset, static_cast<uInt>(n)))
                << offset << "+" << n;
        }
    }
    // The whole 1 MiB runs the long-input road through many 1 KiB rounds.
    EXPECT_EQ(crc.FullCRC(bytes, data.size()), crc32(0, bytes, static_cast<uInt>(data.size())));
}
