/*
 * Tests the AES-256 cipher of hvxCryptoAES.h: a published block vector through the raw block
 * functions, then EncryptInPlace and DecryptInPlace for round trips, bad lengths, copies and key
 * sharing, and the internal key holder of KeyBits. When HVX_CRYPTO_PEERS is set, the peer tests
 * write already padded bytes into a PeerFolder, run the openssl program in AES-256-ECB mode with
 * no padding of its own, and compare its output file with the in-place result. The expected rules
 * are these. The key is the first 32 bytes of the key text, cut at a zero byte and filled with
 * zeros. Input is zero-padded to 16-byte blocks. Each extra pass encrypts again with a key from a
 * chain of SHA-256 hex digests that starts at the whole key text. Decryption strips trailing zero
 * bytes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hvxCryptoAES.h"
#include "hvxCryptoTestPeers.h"
#if HVX_CRYPTO_PEERS
#include <openssl/evp.h>
#endif

using hvx::test::FromHex;
using hvx::test::Hex;
using hvx::test::RandomBytes;
#if HVX_CRYPTO_PEERS
using hvx::test::PeerFolder;
#endif

// Reaches the block functions, whose key set-up takes raw key bytes (the
// published key starts with a zero byte, which a key text cannot carry).
struct Crypt_AES_KnownAnswer {
    static int Encrypt(const std::string& key, const std::string& in, std::string* out)
    {
        // For AES-256 the round-key schedule needs 4 words for each of the 14 rounds plus one
        // more, so 60 words.
        unsigned long rk[60];
        // The third argument is the key length in bits, and the return value is the round count
        // that the block call needs next. The test below expects 14 here and 0 for an unsupported
        // size.
        const int rounds = Crypt_AES_Base<256, true>::SetupRijndael_ForEncrypt(
            rk, reinterpret_cast<const unsigned char*>(key.data()), 256);
        unsigned char block[16];
        // Exactly one 16-byte block is read from in, so the caller must pass at least 16 bytes.
        Crypt_AES_Base<256, true>::PerformEncryptBlock(rk, rounds, reinterpret_cast<const unsigned char*>(in.data()),
                                                        block);
        out->assign(reinterpret_cast<const char*>(block), 16);
        return rounds;
    }
    static int Decrypt(const std::string& key, const std::string& in, std::string* out)
    {
        unsigned long rk[60];
        // Decryption uses the other template instance and its own schedule set-up. The round count
        // it returns is passed on in the same way.
        const int rounds = Crypt_AES_Base<256, false>::SetupRijndael_ForDecrypt(
            rk, reinterpret_cast<const unsigned char*>(key.data()), 256);
        unsigned char block[16];
        Crypt_AES_Base<256, false>::PerformDecryptBlock(rk, rounds, reinterpret_cast<const unsigned char*>(in.data()),
                                                         block);
        out->assign(reinterpret_cast<const char*>(block), 16);
        return rounds;
    }
    static int Rounds(int bits)
    {
        // Only the returned round count is checked, so the key bytes are never used for a block.
        unsigned long rk[60];
        const unsigned char key[32] = {};
        return Crypt_AES_Base<256, true>::SetupRijndael_ForEncrypt(rk, key, bits);
    }
};

namespace {

#if HVX_CRYPTO_PEERS
// The 32 key bytes a key text stands for: its characters up to the first zero
// byte, zero bytes after.
std::string KeyBytesOf(const std::string& keyText)
{
    // Example: "short key" gives its 9 bytes and then 23 zeros. The text with the embedded zero
    // gives "emb" and then 29 zeros.
    std::string key(32, '\0');
    for (size_t i = 0; i < 32 && i < keyText.size() && keyText[i] != '\0'; ++i)
        key[i] = keyText[i];
    return key;
}

std::string ZeroPadded(std::string text)
{
    // "hello" (5) grows to 16 and "seventeen bytes!!" (17) to 32. Text that is already a multiple
    // of 16, and the empty text, stay as they are.
    if (text.size() % 16)
        text.append(16 - text.size() % 16, '\0');
    return text;
}

std::string Sha256Hex(const std::string& text)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), out, &size, EVP_sha256(), nullptr);
    return Hex(std::string(reinterpret_cast<const char*>(out), size));
}

// AES-256-ECB of already padded bytes by the openssl program.
std::string OpenSslEcb(const PeerFolder& dir, const std::string& keyBytes, const std::string& padded)
{
    // The "plain" and "cipher" files are overwritten on every call, so each call's result must be
    // read before the next call.
    dir.Write("plain", padded);
    // -K takes the raw key in hex. -nopad stops openssl from adding a padding block of its own to
    // input that is already padded.
    const std::string command = "openssl enc -aes-256-ecb -nopad -K " + Hex(keyBytes) + " -in " + dir.File("plain") +
                                " -out " + dir.File("cipher");
    if (PeerFolder::Run(command) != 0)
        return "openssl failed";
    return dir.Read("cipher");
}
#endif

std::string LongKeyText()
{
    std::string key;
    // Cycles through the printable range '!'..'~' in steps of 7 ('!', '(', '/', ...). The result
    // has no zero byte and is far longer than 32, so truncation of the key is what gets tested.
    for (int i = 0; i < 258; ++i)
        key += static_cast<char>('!' + (i * 7) % 94);
    return key;
}

}  // namespace

TEST(AES256, PublishedBlockVector)
{
    const std::string key = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const std::string plain = FromHex("00112233445566778899aabbccddeeff");
    const std::string cipher = FromHex("8ea2b7ca516745bfeafc49904b496089");

    std::string out;
    // 14 is the AES round count for a 256-bit key.
    EXPECT_EQ(Crypt_AES_KnownAnswer::Encrypt(key, plain, &out), 14);
    EXPECT_EQ(out, cipher);
    EXPECT_EQ(Crypt_AES_KnownAnswer::Decrypt(key, cipher, &out), 14);
    EXPECT_EQ(out, plain);

    EXPECT_EQ(Crypt_AES_KnownAnswer::Rounds(128), 10);
    EXPECT_EQ(Crypt_AES_KnownAnswer::Rounds(192), 12);
    // A bit size that is none of 128, 192 or 256 is expected to yield 0 rounds.
    EXPECT_EQ(Crypt_AES_KnownAnswer::Rounds(100), 0);
}

#if HVX_CRYPTO_PEERS
TEST(AES256, EncryptInPlaceMatchesOpenSsl)
{
    PeerFolder dir;
    ASSERT_TRUE(dir.ok());
    const std::vector<std::string> keys = {
        "0123456789abcdef0123456789abcdef",  // exactly 32
        LongKeyText(),                       // only the first 32 count
        "short key",                         // completed with zero bytes
        std::string("emb\0edded zero byte in the key text", 36),
    };
    const std::vector<std::string> texts = {
        "hello", "exactly 16 bytes", "seventeen bytes!!", RandomBytes(1000, 7) + "end",
    };
    for (const auto& key : keys) {
        for (const auto& text : texts) {
            std::string data = text;
            // Zero passes means one plain ECB encryption with the truncated key.
            Crypt_AES_256(key).EncryptInPlace(data, 0);
            EXPECT_EQ(data.size(), ZeroPadded(text).size());
            EXPECT_EQ(data, OpenSslEcb(dir, KeyBytesOf(key), ZeroPadded(text)))
                << "key " << Hex(key.substr(0, 8)) << " text length " << text.size();
        }
    }
}

TEST(AES256, ExtraPassesFollowTheSha256HexChain)
{
    PeerFolder dir;
    ASSERT_TRUE(dir.ok());
    const std::string key = LongKeyText();
    const std::string text = "a body of some forty-odd bytes for three passes";
    for (int passes : {1, 3}) {
        // Pass zero is the plain encryption. Each further pass hashes the previous link, starting
        // from the whole key text, and uses the first 32 hex characters as the next key. The data
        // is already block-aligned, so no padding is added. With 3 passes there are three hashes
        // and four encryptions in all.
        std::string expected = OpenSslEcb(dir, KeyBytesOf(key), ZeroPadded(text));
        std::string link = key;
        for (int i = 0; i < passes; ++i) {
            link = Sha256Hex(link);
            expected = OpenSslEcb(dir, link.substr(0, 32), expected);
        }
        std::string data = text;
        Crypt_AES_256(key).EncryptInPlace(data, passes);
        EXPECT_EQ(data, expected) << passes << " passes";
    }
}
#endif

TEST(AES256, KeyTextsThatShareTheirFirst32Bytes)
{
    const std::string a = LongKeyText();
    const std::string b = a.substr(0, 32) + "something else entirely";
    const std::string text = "same text";

    std::string ea = text, eb = text;
    Crypt_AES_256(a).EncryptInPlace(ea, 0);
    Crypt_AES_256(b).EncryptInPlace(eb, 0);
    // The two texts share their first 32 bytes, so with no extra pass they encrypt the same way.
    EXPECT_EQ(ea, eb) << "only 32 bytes form the key";

    ea = eb = text;
    Crypt_AES_256(a).EncryptInPlace(ea, 1);
    Crypt_AES_256(b).EncryptInPlace(eb, 1);
    EXPECT_NE(ea, eb) << "the chain starts from the whole key text";
}

TEST(AES256, RoundTripsAndStripsTrailingZeros)
{
    struct Case {
        std::string text;
        std::string back;
    };
    // The final "!" makes the last byte nonzero, so the stripping of trailing zeros cannot shorten
    // the random case.
    const std::string random = RandomBytes(4097, 9) + "!";
    const std::vector<Case> cases = {
        {"", ""},
        {"x", "x"},
        {"exactly 16 bytes", "exactly 16 bytes"},
        {std::string("ends in zeros\0\0", 15), "ends in zeros"},
        {std::string(20, '\0'), ""},
        {std::string("in\0side", 7), std::string("in\0side", 7)},
        {random, random},
    };
    Crypt_AES_256 cipher(LongKeyText());
    for (int passes : {0, 1, 3}) {
        for (const auto& c : cases) {
            std::string data = c.text;
            cipher.EncryptInPlace(data, passes);
            // Even the empty text gives a multiple of 16, here zero bytes.
            EXPECT_EQ(data.size() % 16, 0u);
            EXPECT_TRUE(cipher.DecryptInPlace(data, passes));
            EXPECT_EQ(data, c.back) << passes << " passes, length " << c.text.size();
        }
    }
}

TEST(AES256, DecryptRefusesLengthsThatAreNoCiphertext)
{
    Crypt_AES_256 cipher("0123456789abcdef0123456789abcdef");
    // None of these lengths is a multiple of 16. Decryption must refuse them and leave the bytes
    // as they were, with and without extra passes.
    for (size_t n : {1, 15, 17, 31, 33}) {
        const std::string damaged = RandomBytes(n, static_cast<unsigned>(n));
        // Exact capacity, so that a write past the end is seen by the sanitizer.
        std::string data;
        data.reserve(n);
        data = damaged;
        EXPECT_FALSE(cipher.DecryptInPlace(data, 0)) << n;
        EXPECT_EQ(data, damaged) << n;
        EXPECT_FALSE(cipher.DecryptInPlace(data, 2)) << n;
        EXPECT_EQ(data, damaged) << n;
    }
}

TEST(AES256, CopiesAndNewKeysEncryptLikeFreshObjects)
{
    const std::string text = "copy me";
    auto encrypt = [&](Crypt_AES_256& c) {
        std::string d = text;
        c.EncryptInPlace(d, 1);
        return d;
    };
    Crypt_AES_256 original("first key");
    Crypt_AES_256 copy(original);
    Crypt_AES_256 assigned;
    // A copy and an assigned object must carry the same key state as the original.
    assigned = original;
    EXPECT_EQ(encrypt(copy), encrypt(original));
    EXPECT_EQ(encrypt(assigned), encrypt(original));

    Crypt_AES_256 fresh("second key");
    // InitializeKey replaces the key completely, so the copy then matches a fresh object made with
    // the new key.
    copy.InitializeKey("second key");
    EXPECT_EQ(encrypt(copy), encrypt(fresh));
    EXPECT_NE(encrypt(copy), encrypt(original));

    // s_padTable has 17 entries, and entry i holds i zero bytes.
    for (size_t i = 0; i < 17; ++i)
        EXPECT_EQ(Crypt_AES_256::s_padTable[i], std::string(i, '\0'));
}

TEST(KeyBits, InternalKeyComesFromTheDeploymentOnly)
{
    std::string key = "stale";
    // With nothing supplied, GetHolvexInternalKey overwrites the output with an empty text.
    KeyBits::GetHolvexInternalKey(key);
    EXPECT_EQ(key, "") << "nothing is built in";

    const std::string supplied = "AAAAB3NzaC1yc2EAAAADAQABAAABAQ";
    KeyBits::SetHolvexInternalKey(supplied);
    KeyBits::GetHolvexInternalKey(key);
    EXPECT_EQ(key, supplied);
    // The key is reset to empty so that later tests again see no key.
    KeyBits::SetHolvexInternalKey("");

    // No key blob sits in the library image: every OpenSSH RSA public-key
    // blob in Base64 starts with the encoded length-prefixed "ssh-rsa".
#if defined(_WIN32)
    std::ifstream f(std::string(HVX_BINARY_DIR) + "/bin/hvxCrypto.dll", std::ios::binary);
#else
    std::ifstream f(std::string(HVX_BINARY_DIR) + "/lib/libhvxCrypto.so", std::ios::binary);
#endif
    // The library must be found under HVX_BINARY_DIR, or the scan below would prove nothing.
    ASSERT_TRUE(f.good());
    const std::string image((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(image.find("AAAAB3NzaC1yc2E"), std::string::npos);
}
