/*
 * Computes MD5 digests with a streaming context. MD5_Init sets the four chaining words and a zero
 * length. MD5_Update keeps partial 64-byte blocks in ctx->buffer and passes whole blocks to
 * MD5_Body, which runs the 64 steps per block after loading the block's words little-endian into
 * ctx->block. MD5_Final pads the message, appends the bit length, writes the 16-byte result and
 * wipes the context. Calls must go MD5_Init, any number of MD5_Update calls, then MD5_Final once.
 * HashRaw runs that sequence over one buffer, and Hash renders the raw digest as hex.
 */
#include <cstdio>
#include <cstring>

#include "hvxCryptoDigest.h"
#include "hvxCryptoWords.h"

namespace Insecure {

using hvx::internal::LoadLE32;
using hvx::internal::StoreLE32;

// Round functions in the forms that need the fewest operations.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// MD5_STEP expands to two statements with no braces, so it may only stand where a plain statement
// sequence is allowed, as in MD5_Body's loop. Each step adds f, the message word and the constant
// to one word, rotates it by s and adds b.
#define MD5_STEP(f, a, b, c, d, x, t, s) \
    (a) += MD5_##f((b), (c), (d)) + (x) + (t); \
    (a) = hvx::internal::Rotl32((a), (s)) + (b)
#define X(i) ctx->block[i]

// Precondition: size is a nonzero multiple of 64, because the do-while runs at least once and
// subtracts 64 until it reaches zero. Returns the pointer just past the last block consumed, which
// MD5_Update uses to find the tail.
const void* Crypto_MD5::MD5_Body(Context* ctx, const void* data, unsigned long size)
{
    const unsigned char* ptr = static_cast<const unsigned char*>(data);
    uint32_t a = ctx->a, b = ctx->b, c = ctx->c, d = ctx->d;

    do {
        // The chaining values are saved before the block so they can be added back after the 64
        // steps.
        const uint32_t sa = a, sb = b, sc = c, sd = d;
        for (int i = 0; i < 16; ++i)
            ctx->block[i] = LoadLE32(ptr + 4 * i);

    // Each step passes the four words in rotated order (a,b,c,d, then d,a,b,c, and so on), so no
    // values have to be moved between steps.
    MD5_STEP(F, a, b, c, d, X(0), 0xd76aa478, 7);
    MD5_STEP(F, d, a, b, c, X(1), 0xe8c7b756, 12);
    MD5_STEP(F, c, d, a, b, X(2), 0x242070db, 17);
    MD5_STEP(F, b, c, d, a, X(3), 0xc1bdceee, 22);
    MD5_STEP(F, a, b, c, d, X(4), 0xf57c0faf, 7);
    MD5_STEP(F, d, a, b, c, X(5), 0x4787c62a, 12);
    MD5_STEP(F, c, d, a, b, X(6), 0xa8304613, 17);
    MD5_STEP(F, b, c, d, a, X(7), 0xfd469501, 22);
    MD5_STEP(F, a, b, c, d, X(8), 0x698098d8, 7);
    MD5_STEP(F, d, a, b, c, X(9), 0x8b44f7af, 12);
    MD5_STEP(F, c, d, a, b, X(10), 0xffff5bb1, 17);
    MD5_STEP(F, b, c, d, a, X(11), 0x895cd7be, 22);
    MD5_STEP(F, a, b, c, d, X(12), 0x6b901122, 7);
    MD5_STEP(F, d, a, b, c, X(13), 0xfd987193, 12);
    MD5_STEP(F, c, d, a, b, X(14), 0xa679438e, 17);
    MD5_STEP(F, b, c, d, a, X(15), 0x49b40821, 22);
    MD5_STEP(G, a, b, c, d, X(1), 0xf61e2562, 5);
    MD5_STEP(G, d, a, b, c, X(6), 0xc040b340, 9);
    MD5_STEP(G, c, d, a, b, X(11), 0x265e5a51, 14);
    MD5_STEP(G, b, c, d, a, X(0), 0xe9b6c7aa, 20);
    MD5_STEP(G, a, b, c, d, X(5), 0xd62f105d, 5);
    MD5_STEP(G, d, a, b, c, X(10), 0x02441453, 9);
    MD5_STEP(G, c, d, a, b, X(15), 0xd8a1e681, 14);
    MD5_STEP(G, b, c, d, a, X(4), 0xe7d3fbc8, 20);
    MD5_STEP(G, a, b, c, d, X(9), 0x21e1cde6, 5);
    MD5_STEP(G, d, a, b, c, X(14), 0xc33707d6, 9);
    MD5_STEP(G, c, d, a, b, X(3), 0xf4d50d87, 14);
    MD5_STEP(G, b, c, d, a, X(8), 0x455a14ed, 20);
    MD5_STEP(G, a, b, c, d, X(13), 0xa9e3e905, 5);
    MD5_STEP(G, d, a, b, c, X(2), 0xfcefa3f8, 9);
    MD5_STEP(G, c, d, a, b, X(7), 0x676f02d9, 14);
    MD5_STEP(G, b, c, d, a, X(12), 0x8d2a4c8a, 20);
    MD5_STEP(H, a, b, c, d, X(5), 0xfffa3942, 4);
    MD5_STEP(H, d, a, b, c, X(8), 0x8771f681, 11);
    MD5_STEP(H, c, d, a, b, X(11), 0x6d9d6122, 16);
    MD5_STEP(H, b, c, d, a, X(14), 0xfde5380c, 23);
    MD5_STEP(H, a, b, c, d, X(1), 0xa4beea44, 4);
    MD5_STEP(H, d, a, b, c, X(4), 0x4bdecfa9, 11);
    MD5_STEP(H, c, d, a, b, X(7), 0xf6bb4b60, 16);
    MD5_STEP(H, b, c, d, a, X(10), 0xbebfbc70, 23);
    MD5_STEP(H, a, b, c, d, X(13), 0x289b7ec6, 4);
    MD5_STEP(H, d, a, b, c, X(0), 0xeaa127fa, 11);
    MD5_STEP(H, c, d, a, b, X(3), 0xd4ef3085, 16);
    MD5_STEP(H, b, c, d, a, X(6), 0x04881d05, 23);
    MD5_STEP(H, a, b, c, d, X(9), 0xd9d4d039, 4);
    MD5_STEP(H, d, a, b, c, X(12), 0xe6db99e5, 11);
    MD5_STEP(H, c, d, a, b, X(15), 0x1fa27cf8, 16);
    MD5_STEP(H, b, c, d, a, X(2), 0xc4ac5665, 23);
    MD5_STEP(I, a, b, c, d, X(0), 0xf4292244, 6);
    MD5_STEP(I, d, a, b, c, X(7), 0x432aff97, 10);
    MD5_STEP(I, c, d, a, b, X(14), 0xab9423a7, 15);
    MD5_STEP(I, b, c, d, a, X(5), 0xfc93a039, 21);
    MD5_STEP(I, a, b, c, d, X(12), 0x655b59c3, 6);
    MD5_STEP(I, d, a, b, c, X(3), 0x8f0ccc92, 10);
    MD5_STEP(I, c, d, a, b, X(10), 0xffeff47d, 15);
    MD5_STEP(I, b, c, d, a, X(1), 0x85845dd1, 21);
    MD5_STEP(I, a, b, c, d, X(8), 0x6fa87e4f, 6);
    MD5_STEP(I, d, a, b, c, X(15), 0xfe2ce6e0, 10);
    MD5_STEP(I, c, d, a, b, X(6), 0xa3014314, 15);
    MD5_STEP(I, b, c, d, a, X(13), 0x4e0811a1, 21);
    MD5_STEP(I, a, b, c, d, X(4), 0xf7537e82, 6);
    MD5_STEP(I, d, a, b, c, X(11), 0xbd3af235, 10);
    MD5_STEP(I, c, d, a, b, X(2), 0x2ad7d2bb, 15);
    MD5_STEP(I, b, c, d, a, X(9), 0xeb86d391, 21);

        a += sa;
        b += sb;
        c += sc;
        d += sd;
        ptr += 64;
    } while (size -= 64);

    ctx->a = a;
    ctx->b = b;
    ctx->c = c;
    ctx->d = d;
    return ptr;
}

#undef X
#undef MD5_STEP
#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

void Crypto_MD5::MD5_Init(Context* ctx)
{
    ctx->a = 0x67452301;
    ctx->b = 0xefcdab89;
    ctx->c = 0x98badcfe;
    ctx->d = 0x10325476;
    ctx->lo = 0;
    ctx->hi = 0;
}

void Crypto_MD5::MD5_Update(Context* ctx, const void* data, unsigned long size)
{
    const unsigned char* ptr = static_cast<const unsigned char*>(data);
    const uint32_t savedLo = ctx->lo;
    // lo keeps the byte count modulo 2^29. A result smaller than the old value means the sum
    // wrapped past 2^29, which is one carry into hi.
    if ((ctx->lo = (savedLo + size) & 0x1fffffff) < savedLo)
        ctx->hi++;
    // Sizes of 2^29 bytes or more add their whole multiples to hi directly. The shift is done in
    // 64 bits so it is defined whatever the width of unsigned long.
    ctx->hi += static_cast<uint32_t>(static_cast<uint64_t>(size) >> 29);

    // Counts the bytes already waiting in buffer, taken from the old length. Example: lo was 60
    // and size is 10. Then used is 60 and available is 4, so four bytes complete the block and the
    // other 6 go to buffer[0..5]. This matches the new lo of 70, whose low six bits are 6.
    const unsigned long used = savedLo & 0x3f;
    if (used) {
        const unsigned long available = 64 - used;
        if (size < available) {
            memcpy(&ctx->buffer[used], ptr, size);
            return;
        }
        memcpy(&ctx->buffer[used], ptr, available);
        ptr += available;
        size -= available;
        MD5_Body(ctx, ctx->buffer, 64);
    }

    if (size >= 64) {
        // Only the whole-block part goes to MD5_Body, which keeps its multiple-of-64 precondition.
        // The returned pointer marks the start of the tail, which is under 64 bytes.
        ptr = static_cast<const unsigned char*>(MD5_Body(ctx, ptr, size & ~0x3fUL));
        size &= 0x3f;
    }
    if (size)
        memcpy(ctx->buffer, ptr, size);
}

void Crypto_MD5::MD5_Final(unsigned char* result, Context* ctx)
{
    unsigned long used = ctx->lo & 0x3f;
    // There is always room for the 0x80 marker, since used is below 64.
    ctx->buffer[used++] = 0x80;
    unsigned long available = 64 - used;

    // The 8 length bytes need offsets 56 to 63. With 60 bytes used, the marker takes byte 60 and
    // only 3 bytes remain, so this block is zero-filled and hashed, and a fresh block of 56 zeros
    // follows.
    if (available < 8) {
        memset(&ctx->buffer[used], 0, available);
        MD5_Body(ctx, ctx->buffer, 64);
        used = 0;
        available = 64;
    }
    memset(&ctx->buffer[used], 0, available - 8);

    // Length in bits: lo counts bytes modulo 2^29, hi the 2^29 multiples.
    StoreLE32(&ctx->buffer[56], ctx->lo << 3);
    // One 2^29-byte unit in hi is 2^32 bits, so hi is already the high word of the bit count.
    // Because lo is below 2^29, lo << 3 stays within 32 bits.
    StoreLE32(&ctx->buffer[60], ctx->hi);
    MD5_Body(ctx, ctx->buffer, 64);

    StoreLE32(result, ctx->a);
    StoreLE32(result + 4, ctx->b);
    StoreLE32(result + 8, ctx->c);
    StoreLE32(result + 12, ctx->d);
    // The whole context is zeroed after the digest is written, including the chaining words and
    // buffered bytes, so it must go through MD5_Init again before reuse.
    memset(ctx, 0, sizeof(*ctx));
}

// A zero length works: MD5_Update copies nothing and MD5_Final hashes a single padding block.
std::string Crypto_MD5::HashRaw(unsigned char* data, unsigned long length)
{
    Context ctx;
    MD5_Init(&ctx);
    MD5_Update(&ctx, data, length);
    unsigned char digest[16];
    MD5_Final(digest, &ctx);
    return std::string(reinterpret_cast<const char*>(digest), sizeof(digest));
}

std::string Crypto_MD5::HashRaw(const std::string& data)
{
    // The pointer form only reads the bytes.
    return HashRaw(reinterpret_cast<unsigned char*>(const_cast<char*>(data.data())), data.size());
}

std::string Crypto_MD5::Hash(const std::string& data)
{
    // Formats the 16 raw digest bytes with LowerHex into the 32-digit form the header describes.
    const std::string raw = HashRaw(data);
    return hvx::internal::LowerHex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

}  // namespace Insecure
