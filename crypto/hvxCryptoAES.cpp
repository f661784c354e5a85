/*
 * Implements AES with tables computed at compile time, a block cipher templated on key size and
 * direction, and a string cipher built on it. Crypt_AES_Base builds its round keys once in its
 * constructor, from the key text zero-filled to the key length, and then transforms buffers in
 * place, 16 bytes at a time. Crypt_AES_256 makes a fresh encryptor or decryptor for each pass: it
 * pads with zeros to a multiple of 16, encrypts under its key and then under each key of a SHA-256
 * chain, and decrypts in the reverse order. KeyBits keeps one process-wide key text behind a
 * mutex.
 */
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "hvxCryptoAES.h"
#include "hvxCryptoSHA256.h"
#include "hvxCryptoWords.h"

namespace {

using hvx::internal::LoadBE32;
using hvx::internal::Rotr32;
using hvx::internal::StoreBE32;

// The S-boxes and round tables are derived from GF(2^8) arithmetic at compile
// time rather than typed in.
constexpr uint8_t XTime(uint8_t a) { return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0)); }

// Shift-and-add multiplication in GF(2^8): a is added by XOR for each set bit of b, starting from
// the lowest, and a is doubled by XTime at each step, so GMul(s, 3) is s ^ XTime(s).
constexpr uint8_t GMul(uint8_t a, uint8_t b)
{
    uint8_t p = 0;
    for (int i = 0; i < 8; ++i) {
        if (b & 1)
            p ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return p;
}

constexpr uint8_t Rotl8(uint8_t v, int s) { return static_cast<uint8_t>((v << s) | (v >> (8 - s))); }

// sbox and inv are the forward and inverse S-boxes. Each te table joins SubBytes and MixColumns
// for one byte position, and each td table does the same for the inverse; every table is the one
// before it rotated right by 8 bits.
struct AesTables {
    std::array<uint8_t, 256> sbox{}, inv{};
    std::array<uint32_t, 256> te0{}, te1{}, te2{}, te3{};
    std::array<uint32_t, 256> td0{}, td1{}, td2{}, td3{};
};

constexpr AesTables MakeAesTables()
{
    AesTables t;
    // Powers of the generator 3 give every non-zero element and its log.
    std::array<uint8_t, 256> exp{}, log{};
    // x ^ XTime(x) is x times 3, so exp walks the 255 powers of 3 and log records each one's
    // exponent; log[0] is never set, and it is never read for a = 0.
    uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        exp[i] = x;
        log[x] = static_cast<uint8_t>(i);
        x = static_cast<uint8_t>(x ^ XTime(x));
    }
    for (int a = 0; a < 256; ++a) {
        // The inverse of a is 3^(255 - log a), and zero maps to 0. For a = 1 the inverse is 1, and
        // 1^2^4^8^0x10^0x63 gives sbox[1] = 0x7C; for a = 0 the rotations add nothing, so sbox[0]
        // = 0x63.
        const uint8_t invA = a ? exp[(255 - log[a]) % 255] : 0;
        const uint8_t s =
            static_cast<uint8_t>(invA ^ Rotl8(invA, 1) ^ Rotl8(invA, 2) ^ Rotl8(invA, 3) ^ Rotl8(invA, 4) ^ 0x63);
        t.sbox[a] = s;
        t.inv[s] = static_cast<uint8_t>(a);
    }
    for (int a = 0; a < 256; ++a) {
        const uint8_t s = t.sbox[a];
        // MixColumns column for byte s in row 0 is 2s, s, s, 3s, top byte first.
        const uint32_t e = (uint32_t(GMul(s, 2)) << 24) | (uint32_t(s) << 16) | (uint32_t(s) << 8) | GMul(s, 3);
        t.te0[a] = e;
        t.te1[a] = Rotr32(e, 8);
        t.te2[a] = Rotr32(e, 16);
        t.te3[a] = Rotr32(e, 24);
        const uint8_t i = t.inv[a];
        // The inverse MixColumns column 14, 9, 13, 11 is applied to the inverse S-box output, so
        // one lookup does InvSubBytes and InvMixColumns together.
        const uint32_t d =
            (uint32_t(GMul(i, 14)) << 24) | (uint32_t(GMul(i, 9)) << 16) | (uint32_t(GMul(i, 13)) << 8) | GMul(i, 11);
        t.td0[a] = d;
        t.td1[a] = Rotr32(d, 8);
        t.td2[a] = Rotr32(d, 16);
        t.td3[a] = Rotr32(d, 24);
    }
    return t;
}

constexpr AesTables kAes = MakeAesTables();

// Applies the S-box to each of the word's four bytes, keeping their positions.
inline uint32_t SubWord(uint32_t w)
{
    return (uint32_t(kAes.sbox[w >> 24]) << 24) | (uint32_t(kAes.sbox[(w >> 16) & 0xFF]) << 16) |
           (uint32_t(kAes.sbox[(w >> 8) & 0xFF]) << 8) | kAes.sbox[w & 0xFF];
}

// One block through all rounds. The two directions differ only in their
// tables and in the way the rows shift: output column c takes its bytes from
// columns c, c+1, c+2, c+3 when encrypting and c, c+3, c+2, c+1 when
// decrypting.
template <bool inverse>
void CryptBlock(const unsigned long* rk, int rounds, const unsigned char in[16], unsigned char out[16])
{
    const auto& T0 = inverse ? kAes.td0 : kAes.te0;
    const auto& T1 = inverse ? kAes.td1 : kAes.te1;
    const auto& T2 = inverse ? kAes.td2 : kAes.te2;
    const auto& T3 = inverse ? kAes.td3 : kAes.te3;
    const auto& S = inverse ? kAes.inv : kAes.sbox;
    // These are the ShiftRows offsets. When encrypting, output column 1 takes its bytes from
    // columns 1, 2, 3 and 0; when decrypting, from columns 1, 0, 3 and 2.
    constexpr int next = inverse ? 3 : 1;
    constexpr int prev = 4 - next;

    uint32_t s[4];
    uint32_t t[4];
#pragma GCC unroll 4
    // The first AddRoundKey uses round key 0. Only the low 32 bits of each unsigned long word are
    // used.
    for (int c = 0; c < 4; ++c)
        s[c] = LoadBE32(in + 4 * c) ^ static_cast<uint32_t>(rk[c]);
    // There are rounds - 1 full rounds, each 4 words further into the schedule. With 14 rounds the
    // block reads words 0 to 59, the 60 that the schedule fills.
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c)
            t[c] = T0[s[c] >> 24] ^ T1[(s[(c + next) & 3] >> 16) & 0xFF] ^ T2[(s[(c + 2) & 3] >> 8) & 0xFF] ^
                   T3[s[(c + prev) & 3] & 0xFF] ^ static_cast<uint32_t>(rk[c]);
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c)
            s[c] = t[c];
    }
    // The last round has no MixColumns, so it uses the bare S-box and the final round key.
    rk += 4;
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c)
        StoreBE32(out + 4 * c,
                  ((uint32_t(S[s[c] >> 24]) << 24) | (uint32_t(S[(s[(c + next) & 3] >> 16) & 0xFF]) << 16) |
                   (uint32_t(S[(s[(c + 2) & 3] >> 8) & 0xFF]) << 8) | S[s[(c + prev) & 3] & 0xFF]) ^
                      static_cast<uint32_t>(rk[c]));
}

// The blocks in place; a final partial block is filled up with spaces and
// written back whole.
template <bool inverse>
void CryptStream(const unsigned long* rk, int rounds, const unsigned char* data, long long length)
{
    // The bytes are overwritten in spite of the const pointer, so callers must pass writable
    // memory.
    unsigned char* p = const_cast<unsigned char*>(data);
    for (; length >= 16; length -= 16, p += 16)
        CryptBlock<inverse>(rk, rounds, p, p);
    // With 20 bytes, one full block is transformed, then the last 4 bytes plus 12 spaces.
    // Crypt_AES_256 pads to a multiple of 16 beforehand, so it never reaches this branch.
    if (length > 0) {
        unsigned char block[16];
        memset(block, ' ', sizeof(block));
        memcpy(block, p, static_cast<size_t>(length));
        CryptBlock<inverse>(rk, rounds, block, p);
    }
}

}  // namespace

template <int keyBits, bool forEncryption>
int Crypt_AES_Base<keyBits, forEncryption>::SetupRijndael_ForEncrypt(unsigned long* roundKeys, const unsigned char* key,
                                                                     int bits)
{
    int rounds;
    // An unsupported size returns 0 rounds and leaves roundKeys untouched.
    switch (bits) {
    case 128: rounds = 10; break;
    case 192: rounds = 12; break;
    case 256: rounds = 14; break;
    default: return 0;
    }
    const int nk = bits / 32;
    // This is 44 words for 128 bits and 60 for 256; it equals keyBits / 8 + 28, the size of
    // m_roundKeys.
    const int total = 4 * (rounds + 1);
    for (int i = 0; i < nk; ++i)
        roundKeys[i] = LoadBE32(key + 4 * i);
    uint32_t rcon = 0x01;
    for (int i = nk; i < total; ++i) {
        uint32_t temp = static_cast<uint32_t>(roundKeys[i - 1]);
        // At the start of each key-length group the word is rotated, substituted and given the
        // round constant, which doubles in GF(2^8) each time: 01, 02, 04 and so on up to 80, then
        // 1B.
        if (i % nk == 0) {
            temp = SubWord((temp << 8) | (temp >> 24)) ^ (rcon << 24);
            rcon = XTime(static_cast<uint8_t>(rcon));
        } else if (nk > 6 && i % nk == 4) {
            temp = SubWord(temp);
        }
        roundKeys[i] = static_cast<uint32_t>(roundKeys[i - nk]) ^ temp;
    }
    return rounds;
}

template <int keyBits, bool forEncryption>
int Crypt_AES_Base<keyBits, forEncryption>::SetupRijndael_ForDecrypt(unsigned long* roundKeys, const unsigned char* key,
                                                                     int bits)
{
    const int rounds = SetupRijndael_ForEncrypt(roundKeys, key, bits);
    if (!rounds)
        return 0;
    // Round keys in reverse round order.
    for (int i = 0, j = 4 * rounds; i < j; i += 4, j -= 4) {
        for (int k = 0; k < 4; ++k) {
            const unsigned long temp = roundKeys[i + k];
            roundKeys[i + k] = roundKeys[j + k];
            roundKeys[j + k] = temp;
        }
    }
    // InvMixColumns on every inner round key; Td(S[x]) is InvMixColumns of x.
    for (int i = 4; i < 4 * rounds; ++i) {
        const uint32_t w = static_cast<uint32_t>(roundKeys[i]);
        roundKeys[i] = kAes.td0[kAes.sbox[w >> 24]] ^ kAes.td1[kAes.sbox[(w >> 16) & 0xFF]] ^
                       kAes.td2[kAes.sbox[(w >> 8) & 0xFF]] ^ kAes.td3[kAes.sbox[w & 0xFF]];
    }
    return rounds;
}

template <int keyBits, bool forEncryption>
void Crypt_AES_Base<keyBits, forEncryption>::PerformEncryptBlock(const unsigned long* rk, int rounds,
                                                                 const unsigned char in[16], unsigned char out[16])
{
    CryptBlock<false>(rk, rounds, in, out);
}

template <int keyBits, bool forEncryption>
void Crypt_AES_Base<keyBits, forEncryption>::PerformDecryptBlock(const unsigned long* rk, int rounds,
                                                                 const unsigned char in[16], unsigned char out[16])
{
    CryptBlock<true>(rk, rounds, in, out);
}

template <int keyBits, bool forEncryption>
Crypt_AES_Base<keyBits, forEncryption>::Crypt_AES_Base(const char* key)
{
    // Reading stops at the first zero byte or after keyBits / 8 bytes. A null or short key leaves
    // the remaining bytes zero.
    bool ended = (key == nullptr);
    for (size_t i = 0; i < sizeof(m_key); ++i) {
        if (!ended && key[i] == '\0')
            ended = true;
        m_key[i] = ended ? 0 : static_cast<unsigned char>(key[i]);
    }
    // m_rounds is 0 if keyBits is not 128, 192 or 256.
    m_rounds = forEncryption ? SetupRijndael_ForEncrypt(m_roundKeys, m_key, keyBits)
                             : SetupRijndael_ForDecrypt(m_roundKeys, m_key, keyBits);
}

template <int keyBits, bool forEncryption>
Crypt_AES_Base<keyBits, forEncryption>::Crypt_AES_Base(const Crypt_AES_Base& other) : m_rounds(other.m_rounds)
{
    memcpy(m_roundKeys, other.m_roundKeys, sizeof(m_roundKeys));
    memcpy(m_key, other.m_key, sizeof(m_key));
}

template <int keyBits, bool forEncryption>
Crypt_AES_Base<keyBits, forEncryption>& Crypt_AES_Base<keyBits, forEncryption>::operator=(const Crypt_AES_Base& other)
{
    if (this != &other) {
        memcpy(m_roundKeys, other.m_roundKeys, sizeof(m_roundKeys));
        memcpy(m_key, other.m_key, sizeof(m_key));
        m_rounds = other.m_rounds;
    }
    return *this;
}

template <int keyBits, bool forEncryption>
Crypt_AES_Base<keyBits, forEncryption>::~Crypt_AES_Base()
{
}

template <int keyBits, bool forEncryption>
void Crypt_AES_Base<keyBits, forEncryption>::EncryptStream(const unsigned char* data, long long length)
{
    CryptStream<false>(m_roundKeys, m_rounds, data, length);
}

template <int keyBits, bool forEncryption>
void Crypt_AES_Base<keyBits, forEncryption>::DecryptStream(const unsigned char* data, long long length)
{
    CryptStream<true>(m_roundKeys, m_rounds, data, length);
}

// Only these two instantiations are compiled here, matching the extern declarations in the header.
template class Crypt_AES_Base<256, true>;
template class Crypt_AES_Base<256, false>;

namespace {

using Encryptor = Crypt_AES_Base<256, true>;
using Decryptor = Crypt_AES_Base<256, false>;

std::string MakePad(size_t n) { return std::string(n, '\0'); }

// Keys of the extra passes: each link is the SHA-256 hex text of the one
// before, starting from the whole key text.
std::vector<std::string> KeyChain(const std::string& key, int passes)
{
    std::vector<std::string> chain;
    std::string link = key;
    for (int i = 0; i < passes; ++i) {
        link = Insecure::Crypto_SHA256::Hash(link);
        // Only the first 32 characters of each link become a key, exactly the length of an AES-256
        // key, while the full link is hashed for the next one. If passes is 0 or below, the chain
        // is empty.
        chain.push_back(link.substr(0, 32));
    }
    return chain;
}

}  // namespace

const std::string Crypt_AES_256::s_padTable[17] = {
    MakePad(0),  MakePad(1),  MakePad(2),  MakePad(3),  MakePad(4),  MakePad(5),  MakePad(6),
    MakePad(7),  MakePad(8),  MakePad(9),  MakePad(10), MakePad(11), MakePad(12), MakePad(13),
    MakePad(14), MakePad(15), MakePad(16),
};

Crypt_AES_256::Crypt_AES_256() {}

Crypt_AES_256::Crypt_AES_256(const std::string& key) : m_key(key) {}

Crypt_AES_256::Crypt_AES_256(const Crypt_AES_256& other) : m_key(other.m_key) {}

Crypt_AES_256& Crypt_AES_256::operator=(const Crypt_AES_256& other)
{
    if (this != &other)
        m_key = other.m_key;
    return *this;
}

Crypt_AES_256::~Crypt_AES_256() {}

void Crypt_AES_256::InitializeKey(const std::string& key)
{
    if (&key != &m_key)
        m_key = key;
}

void Crypt_AES_256::EncryptInPlace(std::string& text, int extraPasses)
{
    // A 20-byte text has rest 4 and gains 12 zero bytes, becoming 32. A 32-byte text gains entry
    // 0, which adds nothing.
    const size_t rest = text.size() % 16;
    text += s_padTable[rest ? 16 - rest : 0];
    // Empty text stays empty and is never encrypted.
    if (text.empty())
        return;

    const unsigned char* data = reinterpret_cast<const unsigned char*>(&text[0]);
    const long long length = static_cast<long long>(text.size());
    // Each pass builds its own key schedule from the key text, cut at its first zero character.
    Encryptor(m_key.c_str()).EncryptStream(data, length);
    for (const std::string& passKey : KeyChain(m_key, extraPasses))
        Encryptor(passKey.c_str()).EncryptStream(data, length);
}

bool Crypt_AES_256::DecryptInPlace(std::string& text, int extraPasses)
{
    // A damaged body would make the last block run past the text.
    if (text.size() % 16 != 0)
        return false;
    if (text.empty())
        return true;

    const unsigned char* data = reinterpret_cast<const unsigned char*>(&text[0]);
    const long long length = static_cast<long long>(text.size());
    const std::vector<std::string> chain = KeyChain(m_key, extraPasses);
    // The chain is undone from its last key back to its first, and the base key goes last,
    // mirroring EncryptInPlace.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        Decryptor(it->c_str()).DecryptStream(data, length);
    Decryptor(m_key.c_str()).DecryptStream(data, length);

    // Every trailing zero byte is dropped, so a plaintext that itself ended in zero bytes comes
    // back without them, and an all-zero text comes back empty.
    const size_t kept = text.find_last_not_of('\0');
    text.resize(kept == std::string::npos ? 0 : kept + 1);
    return true;
}

namespace {

// One key text is shared by the whole process. Both Get and Set copy it while holding this lock,
// so a reader never sees a string that is only partly assigned.
std::mutex s_internalKeyLock;
std::string s_internalKey;

}  // namespace

void KeyBits::GetHolvexInternalKey(std::string& out)
{
    std::lock_guard<std::mutex> hold(s_internalKeyLock);
    out = s_internalKey;
}

void KeyBits::SetHolvexInternalKey(const std::string& key)
{
    std::lock_guard<std::mutex> hold(s_internalKeyLock);
    s_internalKey = key;
}
