#pragma once

// AES-256 string cipher (ECB, zero padding) behind the optional message-body
// cipher of the HTTP client, and the deployment's stored public-key text.

#include <string>

#include "hvxCryptoExport.h"

// Block cipher with a key schedule made once per object. keyBits is 128, 192
// or 256; forEncryption picks the encryption or the equivalent inverse
// schedule. The toolkit instantiates <256, true> and <256, false>.
template <int keyBits, bool forEncryption>
class HVXCRYPTO_API Crypt_AES_Base {
public:
    // Key bytes are the text's characters up to the first zero byte, at most
    // keyBits / 8 of them; the rest are zero.
    explicit Crypt_AES_Base(const char* key);
    Crypt_AES_Base(const Crypt_AES_Base& other);
    Crypt_AES_Base& operator=(const Crypt_AES_Base& other);
    virtual ~Crypt_AES_Base();

    // Transform the bytes in place, block by block (ECB); the first on an
    // encryptor, the second on a decryptor. A final partial block is filled up
    // with spaces and written back whole, so the caller must give room for 16
    // bytes from its start.
    void EncryptStream(const unsigned char* data, long long length);
    void DecryptStream(const unsigned char* data, long long length);

private:
    friend struct Crypt_AES_KnownAnswer;

    static int SetupRijndael_ForEncrypt(unsigned long* roundKeys, const unsigned char* key, int bits);
    static int SetupRijndael_ForDecrypt(unsigned long* roundKeys, const unsigned char* key, int bits);
    static void PerformEncryptBlock(const unsigned long* roundKeys, int rounds, const unsigned char in[16],
                                    unsigned char out[16]);
    static void PerformDecryptBlock(const unsigned long* roundKeys, int rounds, const unsigned char in[16],
                                    unsigned char out[16]);

    unsigned long m_roundKeys[keyBits / 8 + 28];
    unsigned char m_key[keyBits / 8];
    int m_rounds;
};

extern template class Crypt_AES_Base<256, true>;
extern template class Crypt_AES_Base<256, false>;

class HVXCRYPTO_API Crypt_AES_256 {
public:
    Crypt_AES_256();
    Crypt_AES_256(const std::string& key);
    Crypt_AES_256(const Crypt_AES_256& other);
    Crypt_AES_256& operator=(const Crypt_AES_256& other);
    virtual ~Crypt_AES_256();

    void InitializeKey(const std::string& key);

    // Pads with zero bytes to a multiple of 16 and encrypts; each extra pass
    // encrypts again under the next key of the SHA-256 chain of the key text.
    void EncryptInPlace(std::string& text, int extraPasses);

    // Undoes EncryptInPlace with the same extra passes and drops every zero
    // byte at the end. A text whose length is not a multiple of 16 cannot be
    // a ciphertext: it is left as it is and the result is false.
    bool DecryptInPlace(std::string& text, int extraPasses);

    // Entry i holds i zero bytes.
    static const std::string s_padTable[17];

private:
    std::string m_key;
};

class HVXCRYPTO_API KeyBits {
public:
    // The deployment's public-key text (Base64 of an OpenSSH public-key blob);
    // empty until the deployment has set it.
    static void GetHolvexInternalKey(std::string& out);
    static void SetHolvexInternalKey(const std::string& key);
};
