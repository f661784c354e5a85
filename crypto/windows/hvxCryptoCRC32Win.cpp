#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "hvxCryptoDigest.h"

namespace Insecure {

namespace {

// Narrow names are UTF-8 here as everywhere in the toolkit; the system's
// code page would turn other characters into '?'.
std::wstring WideFileName(const char* name)
{
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, &wide[0], length);
    wide.resize(static_cast<size_t>(length) - 1);
    return wide;
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

struct BufferFree {
    void operator()(uint8_t* buffer) const { std::free(buffer); }
};

}  // namespace

uint32_t Crypto_CRC32::FileCRC(const char* fileName, size_t chunkSize) const
{
    // A zero chunk would read nothing and pass any file off as empty.
    if (chunkSize == 0)
        throw std::invalid_argument("The chunk size for CRC32 content calculation must not be 0");

    const std::wstring wide = fileName ? WideFileName(fileName) : std::wstring();
    FILE* opened = nullptr;
    if (wide.empty() || _wfopen_s(&opened, wide.c_str(), L"rb") != 0 || !opened)
        throw std::runtime_error("Can't open file for CRC32 content calculation");
    std::unique_ptr<FILE, FileCloser> file(opened);

    std::unique_ptr<uint8_t, BufferFree> chunk(static_cast<uint8_t*>(std::malloc(chunkSize)));
    if (!chunk)
        throw std::runtime_error("Insufficient memory to read file content buffer");

    uint32_t c = 0xFFFFFFFFu;
    for (;;) {
        const size_t got = std::fread(chunk.get(), 1, chunkSize, file.get());
        if (got == 0)
            break;
        PartialCRC(&c, chunk.get(), got);
    }
    return ~c;
}

}  // namespace Insecure
