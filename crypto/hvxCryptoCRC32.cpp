#include <mutex>

#include "hvxCryptoDigest.h"
#include "hvxCryptoWords.h"

namespace Insecure {

uint32_t Crypto_CRC32::s_crcReflectionTable[256];
bool Crypto_CRC32::s_crcReflectionTableInitialized = false;

namespace {

// slice[k][i]: CRC of byte i followed by k zero bytes, so eight bytes are
// folded per step with eight independent table loads.
uint32_t s_slice[8][256];

// Long inputs run in rounds of kLanes lanes of kLaneBytes each, all lanes
// advanced together so that their table loads overlap; s_shift[k][b] moves a
// lane's value past kLaneBytes zero bytes (byte k of the value being b), which
// joins the lanes afterwards.
constexpr size_t kLanes = 4;
constexpr size_t kLaneBytes = 256;
uint32_t s_shift[4][256];

std::once_flag s_tableOnce;

uint32_t Reflect(uint32_t value, int bits)
{
    uint32_t result = 0;
    for (int i = 0; i < bits; ++i) {
        if (value & (1u << i))
            result |= 1u << (bits - 1 - i);
    }
    return result;
}

using hvx::internal::LoadLE32;

inline uint32_t Step8(uint32_t c, const uint8_t* p)
{
    const uint32_t one = LoadLE32(p) ^ c;
    const uint32_t two = LoadLE32(p + 4);
    return s_slice[7][one & 0xFF] ^ s_slice[6][(one >> 8) & 0xFF] ^ s_slice[5][(one >> 16) & 0xFF] ^
           s_slice[4][one >> 24] ^ s_slice[3][two & 0xFF] ^ s_slice[2][(two >> 8) & 0xFF] ^
           s_slice[1][(two >> 16) & 0xFF] ^ s_slice[0][two >> 24];
}

inline uint32_t ShiftLane(uint32_t c)
{
    return s_shift[0][c & 0xFF] ^ s_shift[1][(c >> 8) & 0xFF] ^ s_shift[2][(c >> 16) & 0xFF] ^ s_shift[3][c >> 24];
}

}  // namespace

Crypto_CRC32::Crypto_CRC32()
{
    // Guarded so that two first constructions on two threads cannot meet
    // half a table.
    std::call_once(s_tableOnce, [] {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t reg = Reflect(i, 8) << 24;
            for (int step = 0; step < 8; ++step)
                reg = (reg & 0x80000000u) ? (reg << 1) ^ 0x04C11DB7u : (reg << 1);
            s_crcReflectionTable[i] = Reflect(reg, 32);
        }
        for (int i = 0; i < 256; ++i)
            s_slice[0][i] = s_crcReflectionTable[i];
        for (int k = 1; k < 8; ++k) {
            for (int i = 0; i < 256; ++i) {
                const uint32_t prev = s_slice[k - 1][i];
                s_slice[k][i] = (prev >> 8) ^ s_slice[0][prev & 0xFF];
            }
        }
        for (int k = 0; k < 4; ++k) {
            for (uint32_t b = 0; b < 256; ++b) {
                uint32_t c = b << (8 * k);
                for (size_t i = 0; i < kLaneBytes; ++i)
                    c = (c >> 8) ^ s_crcReflectionTable[c & 0xFF];
                s_shift[k][b] = c;
            }
        }
        s_crcReflectionTableInitialized = true;
    });
}

Crypto_CRC32::~Crypto_CRC32() {}

void Crypto_CRC32::PartialCRC(uint32_t* crc, const uint8_t* data, size_t length) const
{
    uint32_t c = *crc;
    static_assert(kLanes == 4, "the round below joins four lanes");
    while (length >= kLanes * kLaneBytes) {
        // The update is linear: lanes 1 to 3 start from 0 and are moved into
        // place by the shift afterwards.
        uint32_t c0 = c, c1 = 0, c2 = 0, c3 = 0;
        for (size_t i = 0; i < kLaneBytes; i += 8) {
            c0 = Step8(c0, data + i);
            c1 = Step8(c1, data + kLaneBytes + i);
            c2 = Step8(c2, data + 2 * kLaneBytes + i);
            c3 = Step8(c3, data + 3 * kLaneBytes + i);
        }
        c = ShiftLane(ShiftLane(ShiftLane(c0) ^ c1) ^ c2) ^ c3;
        data += kLanes * kLaneBytes;
        length -= kLanes * kLaneBytes;
    }
    while (length >= 8) {
        c = Step8(c, data);
        data += 8;
        length -= 8;
    }
    while (length--)
        c = (c >> 8) ^ s_crcReflectionTable[(c ^ *data++) & 0xFF];
    *crc = c;
}

uint32_t Crypto_CRC32::FullCRC(const uint8_t* data, size_t length) const
{
    uint32_t c = 0xFFFFFFFFu;
    PartialCRC(&c, data, length);
    return ~c;
}

}  // namespace Insecure
