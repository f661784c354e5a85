#include <array>
#include <cstring>

#include "hvxCryptoDigest.h"

namespace Insecure {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint32_t kBad = 0x01FFFFFF;  // ORs above every valid 24-bit group

constexpr int SextetOf(unsigned char c)
{
    for (int i = 0; i < 64; ++i)
        if (static_cast<unsigned char>(kAlphabet[i]) == c)
            return i;
    return -1;
}

// One table per position in a group of four characters: each entry holds the
// character's bits already moved to where they land in the three output bytes
// (first byte lowest), so a group decodes with four loads and three ORs, and
// one compare finds a character outside the alphabet.
struct DecodeTables {
    std::array<uint32_t, 256> d0{}, d1{}, d2{}, d3{};
    std::array<unsigned char, 256> sextet{};  // 0x80 outside the alphabet
};

constexpr DecodeTables MakeDecodeTables()
{
    DecodeTables t;
    for (int c = 0; c < 256; ++c) {
        const int v = SextetOf(static_cast<unsigned char>(c));
        if (v < 0) {
            t.d0[c] = t.d1[c] = t.d2[c] = t.d3[c] = kBad;
            t.sextet[c] = 0x80;
            continue;
        }
        const uint32_t u = static_cast<uint32_t>(v);
        t.d0[c] = u << 2;
        t.d1[c] = (u >> 4) | ((u & 0x0F) << 12);
        t.d2[c] = ((u >> 2) << 8) | ((u & 0x03) << 22);
        t.d3[c] = u << 16;
        t.sextet[c] = static_cast<unsigned char>(v);
    }
    return t;
}

constexpr DecodeTables kDecode = MakeDecodeTables();

// Two output characters per 12 input bits, so a group of three bytes takes
// two loads instead of four.
struct EncodePairs {
    std::array<char, 2 * 4096> chars{};
};

constexpr EncodePairs MakeEncodePairs()
{
    EncodePairs t;
    for (int i = 0; i < 4096; ++i) {
        t.chars[2 * i] = kAlphabet[i >> 6];
        t.chars[2 * i + 1] = kAlphabet[i & 0x3F];
    }
    return t;
}

constexpr EncodePairs kPairs = MakeEncodePairs();

inline void PutGroup(char* out, uint32_t group)
{
    out[0] = static_cast<char>(group);
    out[1] = static_cast<char>(group >> 8);
    out[2] = static_cast<char>(group >> 16);
}

void EncodeInto(const unsigned char* in, size_t n, char* out)
{
    size_t i = 0;
    for (; i + 3 <= n; i += 3, out += 4) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        memcpy(out, &kPairs.chars[2 * (v >> 12)], 2);
        memcpy(out + 2, &kPairs.chars[2 * (v & 0xFFF)], 2);
    }
    if (n - i == 1) {
        const uint32_t v = uint32_t(in[i]) << 16;
        out[0] = kAlphabet[v >> 18];
        out[1] = kAlphabet[(v >> 12) & 0x3F];
        out[2] = '=';
        out[3] = '=';
    } else if (n - i == 2) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8);
        out[0] = kAlphabet[v >> 18];
        out[1] = kAlphabet[(v >> 12) & 0x3F];
        out[2] = kAlphabet[(v >> 6) & 0x3F];
        out[3] = '=';
    }
}

// Returns the count of bytes written; out has room for 3 * ceil(n / 4) bytes.
size_t DecodeInto(const unsigned char* in, size_t n, char* out)
{
    char* const start = out;
    size_t i = 0;
    uint32_t pending = 0;  // sextets of an unfinished group
    int have = 0;

    while (i < n) {
        if (have == 0) {
            // Clean groups of four, the usual case, go at full speed.
            while (i + 4 <= n) {
                const uint32_t group = kDecode.d0[in[i]] | kDecode.d1[in[i + 1]] | kDecode.d2[in[i + 2]] |
                                       kDecode.d3[in[i + 3]];
                if (group >= 0x01000000)
                    break;
                PutGroup(out, group);
                out += 3;
                i += 4;
            }
            if (i >= n)
                break;
        }
        // Character by character past anything outside the alphabet.
        const unsigned char v = kDecode.sextet[in[i++]];
        if (v & 0x80)
            continue;
        pending = (pending << 6) | v;
        if (++have == 4) {
            out[0] = static_cast<char>(pending >> 16);
            out[1] = static_cast<char>(pending >> 8);
            out[2] = static_cast<char>(pending);
            out += 3;
            pending = 0;
            have = 0;
        }
    }

    // Two leftover characters carry one byte, three carry two; the spare low
    // bits are dropped.
    if (have == 2) {
        *out++ = static_cast<char>(pending >> 4);
    } else if (have == 3) {
        *out++ = static_cast<char>(pending >> 10);
        *out++ = static_cast<char>(pending >> 2);
    }
    return static_cast<size_t>(out - start);
}

}  // namespace

int Crypto_Base64::Encode(const std::string& data, std::string* out)
{
    if (!out)
        return -1;
    const size_t length = 4 * ((data.size() + 2) / 3);
    if (out == &data) {
        std::string copy(data);
        return Encode(copy, out);
    }
    out->resize(length);
    EncodeInto(reinterpret_cast<const unsigned char*>(data.data()), data.size(), &(*out)[0]);
    return static_cast<int>(length);
}

int Crypto_Base64::Decode(const std::string& text, std::string* out)
{
    if (!out)
        return -1;
    if (out == &text) {
        std::string copy(text);
        return Decode(copy, out);
    }
    out->resize(3 * ((text.size() + 3) / 4));
    const size_t length = DecodeInto(reinterpret_cast<const unsigned char*>(text.data()), text.size(), &(*out)[0]);
    out->resize(length);
    return static_cast<int>(length);
}

}  // namespace Insecure
