// hvxCrypto's digests, CRC-32 and Base64 against the peers a user would
// otherwise pick (OpenSSL's EVP digests and Base64 blocks, zlib's crc32), on
// the same inputs in the same run.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <random>
#include <string>

#include "hvxCryptoDigest.h"
#include "hvxCryptoSHA256.h"

namespace {

// Returns a pseudo-random input of `size` bytes, cached in one of two buffers split at 4096 bytes.
// The generator is reseeded with the same seed on every rebuild, so a given size always yields the
// same bytes, and the hvx and peer benchmarks of that size work on identical data.
const std::string& Input(int64_t size)
{
    static std::string small, large;
    std::string& s = (size <= 4096) ? small : large;
    // The buffer is rebuilt only when the size changes, which keeps generation out of the timed
    // loops after the first run of each size.
    if (s.size() != static_cast<size_t>(size)) {
        std::mt19937 gen(42);
        s.resize(static_cast<size_t>(size));
        for (auto& c : s)
            c = static_cast<char>(gen() & 0xFF);
    }
    return s;
}

// Base64 text of the input in the same bucket. It is encoded once, with hvx's encoder, when the
// bucket's buffer is still empty, and both decode benchmarks read it.
const std::string& EncodedInput(int64_t size)
{
    static std::string small, large;
    std::string& s = (size <= 4096) ? small : large;
    if (s.empty())
        Insecure::Crypto_Base64::Encode(Input(size), &s);
    return s;
}

// Shared body of the OpenSSL digest benchmarks. `out` is sized EVP_MAX_MD_SIZE so it can hold any
// digest `md` yields, and the null engine argument lets OpenSSL pick its default implementation.
void OpenSslDigest(benchmark::State& state, const EVP_MD* md)
{
    const std::string& data = Input(state.range(0));
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    for (auto _ : state) {
        EVP_Digest(data.data(), data.size(), out, &size, md, nullptr);
        benchmark::DoNotOptimize(out);
    }
    // Bytes per second come from iterations times the input size: 1000 iterations of 4096 bytes
    // report 4,096,000 bytes.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_MD5_hvx(benchmark::State& state)
{
    const std::string& data = Input(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Insecure::Crypto_MD5::HashRaw(data));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
void BM_MD5_openssl(benchmark::State& state) { OpenSslDigest(state, EVP_md5()); }

void BM_SHA1_hvx(benchmark::State& state)
{
    const std::string& data = Input(state.range(0));
    // `out` lives outside the loop, so each hash after the first reuses its storage.
    std::string out;
    for (auto _ : state) {
        Insecure::Crypto_SHA1::HashRaw(data, &out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
void BM_SHA1_openssl(benchmark::State& state) { OpenSslDigest(state, EVP_sha1()); }

void BM_SHA256_hvx(benchmark::State& state)
{
    const std::string& data = Input(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Insecure::Crypto_SHA256::HashRaw(data));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
void BM_SHA256_openssl(benchmark::State& state) { OpenSslDigest(state, EVP_sha256()); }

void BM_CRC32_hvx(benchmark::State& state)
{
    const std::string& data = Input(state.range(0));
    // The CRC object is built once, so only FullCRC over the whole buffer is timed.
    Insecure::Crypto_CRC32 crc;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc.FullCRC(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
void BM_CRC32_zlib(benchmark::State& state)
{
    const std::string& data = Input(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Base64Encode_hvx(benchmark::State& state)
{
    const std::string& data = Input(state.range(0));
    std::string out;
    for (auto _ : state) {
        Insecure::Crypto_Base64::Encode(data, &out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
void BM_Base64Encode_openssl(benchmark::State& state)
{
    const std::string& data = Input(state.range(0));
    // EVP_EncodeBlock writes 4 characters per 3 input bytes plus a terminating NUL, so 4096 bytes
    // need 4 * 1366 + 1 = 5465 characters.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    for (auto _ : state) {
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Bytes processed count the decoded bytes, as for encoding.
void BM_Base64Decode_hvx(benchmark::State& state)
{
    const std::string& text = EncodedInput(state.range(0));
    std::string out;
    for (auto _ : state) {
        Insecure::Crypto_Base64::Decode(text, &out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
void BM_Base64Decode_openssl(benchmark::State& state)
{
    const std::string& text = EncodedInput(state.range(0));
    // EVP_DecodeBlock writes 3 bytes per 4 characters, and the 3 extra bytes are slack.
    std::string out(3 * (text.size() / 4) + 3, '\0');
    for (auto _ : state) {
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&out[0]), reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

// Each benchmark runs at 4 KiB (4096 bytes, the small buffer of Input) and at 1 MiB (the large
// one).
#define HVX_CRYPTO_BENCH(fn) BENCHMARK(fn)->Arg(4 << 10)->Arg(1 << 20)
HVX_CRYPTO_BENCH(BM_MD5_hvx);
HVX_CRYPTO_BENCH(BM_MD5_openssl);
HVX_CRYPTO_BENCH(BM_SHA1_hvx);
HVX_CRYPTO_BENCH(BM_SHA1_openssl);
HVX_CRYPTO_BENCH(BM_SHA256_hvx);
HVX_CRYPTO_BENCH(BM_SHA256_openssl);
HVX_CRYPTO_BENCH(BM_CRC32_hvx);
HVX_CRYPTO_BENCH(BM_CRC32_zlib);
HVX_CRYPTO_BENCH(BM_Base64Encode_hvx);
HVX_CRYPTO_BENCH(BM_Base64Encode_openssl);
HVX_CRYPTO_BENCH(BM_Base64Decode_hvx);
HVX_CRYPTO_BENCH(BM_Base64Decode_openssl);

BENCHMARK_MAIN();
