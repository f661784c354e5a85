// CRC-32 of a file, which only the Windows build carries.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "hvxCryptoDigest.h"
#include "hvxCryptoTestPeers.h"

namespace fs = std::filesystem;
using Insecure::Crypto_CRC32;

namespace {

// Each test gets its own folder under the system temp directory: SetUp creates it and TearDown
// deletes it with everything in it. The name includes the process id, so two test processes
// running at once don't share a folder. Tests in the same process reuse the name, which is safe
// because each TearDown removes the folder first.
class CrcFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("hvxCrcTest." + std::to_string(GetCurrentProcessId()));
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload reports failure instead of throwing, so a file still held open
        // cannot raise an exception out of TearDown.
        fs::remove_all(m_folder, ignored);
    }

    // Writes the bytes under the (UTF-8) name and returns the file's UTF-8 path.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        // u8path reads the name as UTF-8 rather than in the ANSI code page, and u8string hands
        // back UTF-8 as well. That is the form FileCRC receives.
        const fs::path path = m_folder / fs::u8path(name);
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path.u8string();
    }

    // This is the reference value: the CRC of the same bytes computed in memory in one call, which
    // every file result must equal.
    static uint32_t Full(const std::string& bytes)
    {
        return Crypto_CRC32().FullCRC(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }

    fs::path m_folder;
};

TEST_F(CrcFiles, EqualsTheCrcOfTheBytesWhateverTheChunkSize)
{
    const std::string random = hvx::test::RandomBytes(100000, 21);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"check value", "123456789"},
        {"random", random},
        // The name reaches the system as UTF-8, not in the ANSI code page.
        {"b\xC3\xA9ton \xE2\x82\xAC.bin", "non-ASCII name"},
    };
    // Chunks of 1 and 7 force many reads, most ending in a short final read. 65536 splits the
    // 100000 random bytes into two reads. 1 << 20 is larger than every file here, so each file is
    // read in one short read.
    const size_t chunks[] = {1, 7, 4096, 65536, 1 << 20};
    for (const Case& c : cases) {
        const std::string path = Write(c.name, c.bytes);
        for (size_t chunk : chunks)
            EXPECT_EQ(Crypto_CRC32().FileCRC(path.c_str(), chunk), Full(c.bytes)) << c.name << ", chunk " << chunk;
    }
    // These pin absolute values, not just agreement with Full. An empty file gives 0. With chunk
    // 4, "123456789" is read as 4, 4 and 1 bytes and still gives the standard CRC-32 check value.
    EXPECT_EQ(Crypto_CRC32().FileCRC(Write("empty", "").c_str(), 16), 0u);
    EXPECT_EQ(Crypto_CRC32().FileCRC(Write("check", "123456789").c_str(), 4), 0xCBF43926u);
}

TEST_F(CrcFiles, RefusesWhatItCannotRead)
{
    // This path inside the folder is never written, so opening it must fail.
    const std::string missing = (m_folder / "missing.bin").u8string();
    struct Case {
        const char* what;
        const char* name;
    } cases[] = {
        {"missing file", missing.c_str()},
        {"null name", nullptr},
        {"name that is no UTF-8", "\xFF\xFE.bin"},
    };
    // Each unreadable name must raise runtime_error with exactly this message. Returning normally
    // is recorded as a failure by ADD_FAILURE.
    for (const Case& c : cases) {
        try {
            Crypto_CRC32().FileCRC(c.name, 4096);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Can't open file for CRC32 content calculation") << c.what;
        }
    }

    // A chunk of no bytes would read nothing and call any file empty.
    const std::string path = Write("data", "some bytes");
    // A zero chunk is rejected as invalid_argument, a different exception from the open failures
    // above.
    EXPECT_THROW(Crypto_CRC32().FileCRC(path.c_str(), 0), std::invalid_argument);
}

}  // namespace
