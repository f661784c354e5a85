/*
 * Computes SHA-256 digests of whole strings in one pass. Digest feeds each full 64-byte block of
 * the input to CompressBlock. It then pads the remaining bytes into one or two final blocks and
 * writes the eight state words out big-endian. HashRaw and Hash share Digest and differ only in
 * output form: 32 raw bytes or 64 hex digits. No state outlives a call.
 */
#include <cstdint>
#include <cstring>

#include "hvxCryptoSHA256.h"
#include "hvxCryptoWords.h"

namespace Insecure {

namespace {

// One constant per round, added in round t of CompressBlock, so the order must follow the round
// index.
constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

using hvx::internal::LoadBE32;
using hvx::internal::Rotr32;

void CompressBlock(uint32_t h[8], const unsigned char* block)
{
    uint32_t w[64];
    for (int t = 0; t < 16; ++t)
        w[t] = LoadBE32(block + 4 * t);
    // Words 16 to 63 each mix four earlier words, so they must be filled in rising order after the
    // 16 loaded big-endian from the block.
    for (int t = 16; t < 64; ++t) {
        const uint32_t s0 = Rotr32(w[t - 15], 7) ^ Rotr32(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const uint32_t s1 = Rotr32(w[t - 2], 17) ^ Rotr32(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }

    // The eight working variables start from the running state; k holds the eighth word.
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int t = 0; t < 64; ++t) {
        // g ^ (e & (f ^ g)) takes f's bit where e has a 1 and g's bit elsewhere; the term on the
        // next line keeps each bit that at least two of a, b and c share.
        const uint32_t t1 = k + (Rotr32(e, 6) ^ Rotr32(e, 11) ^ Rotr32(e, 25)) + (g ^ (e & (f ^ g))) + kRoundConstants[t] + w[t];
        const uint32_t t2 = (Rotr32(a, 2) ^ Rotr32(a, 13) ^ Rotr32(a, 22)) + ((a & b) | (c & (a | b)));
        k = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding to the state instead of replacing it chains this block to all earlier ones; every
    // addition wraps modulo 2^32.
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += k;
}

void Digest(const unsigned char* data, size_t length, unsigned char out[32])
{
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // The length in bits is needed before the loop moves data; for 3 bytes it is 24.
    const uint64_t bits = uint64_t(length) * 8;

    size_t left = length;
    for (; left >= 64; left -= 64, data += 64)
        CompressBlock(h, data);

    // Final one or two blocks: the rest, 0x80, zeros, the big-endian bit count.
    unsigned char tail[128] = {};
    memcpy(tail, data, left);
    tail[left] = 0x80;
    // Eight length bytes must fit after the 0x80 marker. With "abc", 3 bytes are left, so the
    // marker goes at index 3 and the count 24 fills bytes 56 to 63 of one block. With 56 or more
    // bytes left, the count no longer fits and a second block is added.
    const size_t tailLength = (left < 56) ? 64 : 128;
    for (int i = 0; i < 8; ++i)
        tail[tailLength - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    CompressBlock(h, tail);
    if (tailLength == 128)
        CompressBlock(h, tail + 64);

    for (int i = 0; i < 8; ++i)
        hvx::internal::StoreBE32(out + 4 * i, h[i]);
}

}  // namespace

std::string Crypto_SHA256::HashRaw(const std::string& data)
{
    unsigned char digest[32];
    Digest(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof(digest));
}

std::string Crypto_SHA256::Hash(const std::string& data)
{
    unsigned char digest[32];
    Digest(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    return hvx::internal::LowerHex(digest, sizeof(digest));
}

}  // namespace Insecure
