/*
 * Computes SHA-1 digests through a context that SHA1_Reset initialises, SHA1_Input feeds and
 * SHA1_Result finishes by padding once. CompressBlock folds 64-byte blocks either straight from
 * the input or from Message_Block once it fills, so Message_Block_Index stays below 64 between
 * calls. Input given after the result, or past 2^64 bits, sets Corrupted, and then SHA1_Result
 * returns false. Crypto_SHA1 makes one Reset, Input, Result pass per call and turns the five
 * digest words into text with FormatText or into raw bytes.
 */
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "hvxCryptoDigest.h"
#include "hvxCryptoWords.h"

namespace Insecure {

namespace {

using hvx::internal::LoadBE32;
using hvx::internal::Rotl32;

// Folds one 64-byte block, read big-endian, into the five chaining words in h, updating h in
// place.
void CompressBlock(uint32_t h[5], const unsigned char* block)
{
    uint32_t w[16];
    for (int t = 0; t < 16; ++t)
        w[t] = LoadBE32(block + 4 * t);

    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];

    // The schedule lives in a 16-word ring instead of 80 words.
#define SHA1_W(t) (w[(t) & 15] = Rotl32(w[((t) + 13) & 15] ^ w[((t) + 8) & 15] ^ w[((t) + 2) & 15] ^ w[(t) & 15], 1))
// SHA1_W(t) overwrites slot t & 15, which held w[t-16], with the rotated xor of w[t-3], w[t-8],
// w[t-14] and that old value; for t = 20 the slots read are 1, 12, 6 and 4. SHA1_ROUND shifts the
// values down one name per round, so a to e always denote the current working words.
#define SHA1_ROUND(f, k, wt) \
    { \
        const uint32_t temp = Rotl32(a, 5) + (f) + e + (wt) + (k); \
        e = d; \
        d = c; \
        c = Rotl32(b, 30); \
        b = a; \
        a = temp; \
    }
    int t = 0;
    // The first 16 rounds use the loaded words unchanged. From round 16 on, SHA1_W makes each word
    // just before it is used, so the ring never needs a word older than 16 rounds.
    for (; t < 16; ++t)
        SHA1_ROUND((d ^ (b & (c ^ d))), 0x5A827999u, w[t]);
    for (; t < 20; ++t)
        SHA1_ROUND((d ^ (b & (c ^ d))), 0x5A827999u, SHA1_W(t));
    for (; t < 40; ++t)
        SHA1_ROUND((b ^ c ^ d), 0x6ED9EBA1u, SHA1_W(t));
    // The majority of b, c and d, in four operations.
    for (; t < 60; ++t)
        SHA1_ROUND(((b & c) | (d & (b | c))), 0x8F1BBCDCu, SHA1_W(t));
    for (; t < 80; ++t)
        SHA1_ROUND((b ^ c ^ d), 0xCA62C1D6u, SHA1_W(t));
#undef SHA1_ROUND
#undef SHA1_W

    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

// printf into a string: start at twice the format's length and grow by the
// shortfall the formatter reports.
template <typename... Args>
std::string FormatText(const char* format, Args... args)
{
    // For "%x%x%x%x%x" the first buffer is 21 bytes. Five words of up to 8 digits can need 40, in
    // which case snprintf reports 40, the buffer grows to 41 and the second pass fits.
    std::vector<char> buffer(2 * strlen(format) + 1);
    for (;;) {
        const int needed = snprintf(buffer.data(), buffer.size(), format, args...);
        // A negative count means snprintf failed, and an empty string is returned.
        if (needed < 0)
            return std::string();
        if (static_cast<size_t>(needed) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(needed));
        buffer.resize(static_cast<size_t>(needed) + 1);
    }
}

}  // namespace

// Sets the standard initial chaining words and clears Computed and Corrupted so the context
// accepts input again.
void SHA1_Reset(SHA1_Context* context)
{
    context->Message_Digest[0] = 0x67452301;
    context->Message_Digest[1] = 0xEFCDAB89;
    context->Message_Digest[2] = 0x98BADCFE;
    context->Message_Digest[3] = 0x10325476;
    context->Message_Digest[4] = 0xC3D2E1F0;
    context->Length_Low = 0;
    context->Length_High = 0;
    context->Message_Block_Index = 0;
    context->Computed = false;
    context->Corrupted = false;
}

// Every caller here fills Message_Block to 64 bytes before calling, and the reset index lets the
// next bytes start a new block.
void SHA1_ProcessMessageBlock(SHA1_Context* context)
{
    CompressBlock(context->Message_Digest, context->Message_Block);
    context->Message_Block_Index = 0;
}

void SHA1_Input(SHA1_Context* context, const unsigned char* data, unsigned int length)
{
    // Zero-length input returns before the state checks, so it never marks a finished context
    // corrupted.
    if (length == 0)
        return;
    if (context->Computed || context->Corrupted) {
        context->Corrupted = true;
        return;
    }

    // Bytes that still fit below 2^64 bits; the byte that reaches it is taken
    // and marks the context corrupted.
    const uint64_t bits = (uint64_t(context->Length_High) << 32) | context->Length_Low;
    // Computes the bytes left before the bit count reaches 2^64. For an empty context, ~0 >> 3
    // plus one gives 2^61 bytes.
    const uint64_t room = ((~bits) >> 3) + 1;
    size_t count = length;
    if (room <= count) {
        count = static_cast<size_t>(room);
        context->Corrupted = true;
    }
    const uint64_t newBits = bits + uint64_t(count) * 8;
    context->Length_Low = static_cast<uint32_t>(newBits);
    context->Length_High = static_cast<uint32_t>(newBits >> 32);

    // Whole blocks go straight from the input; only the rest is copied.
    while (count) {
        // When the block buffer is empty and a whole block is available, the block is compressed
        // directly from data without being copied.
        if (context->Message_Block_Index == 0 && count >= 64) {
            CompressBlock(context->Message_Digest, data);
            data += 64;
            count -= 64;
            continue;
        }
        // Takes as many bytes as either fill the buffer or end the input. A full buffer is
        // compressed at once, and SHA1_ProcessMessageBlock resets its index to 0.
        const size_t take = std::min<size_t>(count, 64 - static_cast<size_t>(context->Message_Block_Index));
        memcpy(context->Message_Block + context->Message_Block_Index, data, take);
        context->Message_Block_Index += static_cast<int>(take);
        data += take;
        count -= take;
        if (context->Message_Block_Index == 64)
            SHA1_ProcessMessageBlock(context);
    }
}

void SHA1_PadMessage(SHA1_Context* context)
{
    // No room for the 8 length bytes: pad this block out and use another.
    if (context->Message_Block_Index > 55) {
        // Example with index 60: 0x80 goes at 60 and zeros at 61 to 63. The block is compressed,
        // which resets the index to 0, and then zeros fill bytes 0 to 55 of the next block.
        context->Message_Block[context->Message_Block_Index++] = 0x80;
        while (context->Message_Block_Index < 64)
            context->Message_Block[context->Message_Block_Index++] = 0;
        SHA1_ProcessMessageBlock(context);
        while (context->Message_Block_Index < 56)
            context->Message_Block[context->Message_Block_Index++] = 0;
    } else {
        // Example with index 10: 0x80 goes at 10 and zeros at 11 to 55.
        context->Message_Block[context->Message_Block_Index++] = 0x80;
        while (context->Message_Block_Index < 56)
            context->Message_Block[context->Message_Block_Index++] = 0;
    }

    // The 64-bit bit count goes big-endian into bytes 56 to 63, high word first.
    for (int i = 0; i < 4; ++i) {
        context->Message_Block[56 + i] = static_cast<unsigned char>(context->Length_High >> (24 - 8 * i));
        context->Message_Block[60 + i] = static_cast<unsigned char>(context->Length_Low >> (24 - 8 * i));
    }
    SHA1_ProcessMessageBlock(context);
}

bool SHA1_Result(SHA1_Context* context)
{
    // A corrupted context returns false without padding, which leaves Message_Digest holding only
    // the blocks folded so far.
    if (context->Corrupted)
        return false;
    if (!context->Computed) {
        SHA1_PadMessage(context);
        // The block and length are wiped once padded. Computed stops a second call from padding
        // again and makes later input mark the context corrupted.
        memset(context->Message_Block, 0, sizeof(context->Message_Block));
        context->Length_Low = 0;
        context->Length_High = 0;
        context->Computed = true;
    }
    return true;
}

// Texts of 4 GiB or more are fed in pieces so that none of them is cut short.
static bool DigestOf(const std::string& data, SHA1_Context* context)
{
    SHA1_Reset(context);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data());
    size_t left = data.size();
    while (left) {
        // Pieces of 0x40000000 bytes (1 GiB) keep each call's length within unsigned int.
        const unsigned int piece = static_cast<unsigned int>(std::min<size_t>(left, 0x40000000u));
        SHA1_Input(context, p, piece);
        p += piece;
        left -= piece;
    }
    return SHA1_Result(context);
}

bool Crypto_SHA1::Hash(const std::string& data, std::string* out)
{
    if (!out)
        return false;
    SHA1_Context context;
    const bool ok = DigestOf(data, &context);
    // *out is set from the digest words whether or not DigestOf succeeded; the return value tells
    // the caller which case it is.
    const uint32_t* h = context.Message_Digest;
    *out = FormatText("%x%x%x%x%x", h[0], h[1], h[2], h[3], h[4]);
    return ok;
}

bool Crypto_SHA1::HashRaw(const std::string& data, std::string* out)
{
    if (!out)
        return false;
    SHA1_Context context;
    const bool ok = DigestOf(data, &context);
    unsigned char raw[20];
    // The words go out in order h[0] to h[4], four bytes each.
    for (int i = 0; i < 5; ++i)
        hvx::internal::StoreLE32(raw + 4 * i, context.Message_Digest[i]);
    out->assign(reinterpret_cast<const char*>(raw), sizeof(raw));
    return ok;
}

}  // namespace Insecure
