#pragma once

// Small digests and Base64 used by the HTTP and WebSocket clients and by the
// binary attribute values. None of them is meant to protect anything.

#include <cstddef>
#include <cstdint>
#include <string>

#include "hvxCryptoExport.h"

namespace Insecure {

class HVXCRYPTO_API Crypto_MD5 {
public:
    // 32 lower-case hexadecimal digits.
    static std::string Hash(const std::string& data);
    // The 16 digest bytes.
    static std::string HashRaw(unsigned char* data, unsigned long length);
    static std::string HashRaw(const std::string& data);

private:
    struct Context {
        uint32_t lo, hi;  // message length in bytes, split in two words
        uint32_t a, b, c, d;
        unsigned char buffer[64];
        uint32_t block[16];
    };

    static void MD5_Init(Context* ctx);
    static void MD5_Update(Context* ctx, const void* data, unsigned long size);
    static void MD5_Final(unsigned char* result, Context* ctx);
    static const void* MD5_Body(Context* ctx, const void* data, unsigned long size);
};

struct SHA1_Context {
    uint32_t Message_Digest[5];
    uint32_t Length_Low;   // message length in bits
    uint32_t Length_High;
    unsigned char Message_Block[64];
    int Message_Block_Index;
    bool Computed;
    bool Corrupted;  // input after the result, or more than 2^64-1 bits
};

HVXCRYPTO_API void SHA1_Reset(SHA1_Context* context);
HVXCRYPTO_API void SHA1_Input(SHA1_Context* context, const unsigned char* data, unsigned int length);
HVXCRYPTO_API void SHA1_ProcessMessageBlock(SHA1_Context* context);
HVXCRYPTO_API void SHA1_PadMessage(SHA1_Context* context);
HVXCRYPTO_API bool SHA1_Result(SHA1_Context* context);

class HVXCRYPTO_API Crypto_SHA1 {
public:
    // Digest words printed with "%x" each: 5 to 40 digits, not the usual
    // 40-digit form. Callers that compare with other systems use HashRaw.
    static bool Hash(const std::string& data, std::string* out);
    // 20 bytes, each digest word little-endian; reverse every 4 bytes for the
    // standard byte order.
    static bool HashRaw(const std::string& data, std::string* out);
};

class HVXCRYPTO_API Crypto_Base64 {
public:
    // Standard alphabet with "=" padding and no line breaks; returns the
    // length of *out, or -1 for a null out.
    static int Encode(const std::string& data, std::string* out);
    // Skips every character outside the alphabet; returns the count of
    // bytes in *out, or -1 for a null out.
    static int Decode(const std::string& text, std::string* out);
};

// CRC-32 of zlib and IEEE 802.3 (reflected polynomial 0xEDB88320).
class HVXCRYPTO_API Crypto_CRC32 {
public:
    Crypto_CRC32();  // fills the shared table once per process
    ~Crypto_CRC32();

    uint32_t FullCRC(const uint8_t* data, size_t length) const;
#if defined(_WIN32)
    // CRC-32 of a whole file (name in UTF-8), read in chunks of chunkSize
    // bytes. Throws std::runtime_error when the file cannot be opened or the
    // chunk buffer cannot be had, std::invalid_argument for a chunk size of 0.
    // A read error ends the reading like the end of the file.
    uint32_t FileCRC(const char* fileName, size_t chunkSize) const;
#endif

private:
    // Running value without the initial and final inversion.
    void PartialCRC(uint32_t* crc, const uint8_t* data, size_t length) const;

    static uint32_t s_crcReflectionTable[256];
    static bool s_crcReflectionTableInitialized;
};

}  // namespace Insecure
