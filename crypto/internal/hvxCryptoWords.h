/*
 * Inline helpers that read and write 32-bit words from bytes in either byte order, rotate words,
 * and turn bytes into hex text. None keeps state. Each load or store touches exactly four bytes,
 * so callers must supply four readable or writable bytes.
 */
#pragma once

// 32-bit word access, rotations and hexadecimal text shared by the digests
// and the cipher of the library.

#include <cstddef>
#include <cstdint>
#include <string>

namespace hvx::internal {

// The shift count must lie in 1 to 31, since shifting a 32-bit value by 32 is undefined in C++.
constexpr uint32_t Rotl32(uint32_t v, int s) { return (v << s) | (v >> (32 - s)); }
constexpr uint32_t Rotr32(uint32_t v, int s) { return (v >> s) | (v << (32 - s)); }

inline uint32_t LoadBE32(const unsigned char* p)
{
    // Bytes 01 02 03 04 give 0x01020304; LoadLE32 on the same bytes gives 0x04030201.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline uint32_t LoadLE32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void StoreBE32(unsigned char* p, uint32_t v)
{
    // The most significant byte goes first, so StoreBE32 undoes LoadBE32 byte for byte.
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

inline void StoreLE32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// Two lower-case hexadecimal digits per byte ("%02x" each).
inline std::string LowerHex(const unsigned char* bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string text(2 * count, '0');
    for (size_t i = 0; i < count; ++i) {
        // The high nibble comes first, so byte 0xA7 becomes "a7".
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace hvx::internal
