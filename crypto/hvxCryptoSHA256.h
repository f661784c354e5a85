#pragma once

// SHA-256 for the key chain of the string cipher's extra passes.

#include <string>

#include "hvxCryptoExport.h"

namespace Insecure {

class HVXCRYPTO_API Crypto_SHA256 {
public:
    // 64 lower-case hexadecimal digits.
    static std::string Hash(const std::string& data);
    // The 32 digest bytes.
    static std::string HashRaw(const std::string& data);
};

}  // namespace Insecure
