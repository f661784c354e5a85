#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "hvxCryptoCompress.h"

namespace {

enum class Wrapper { Gzip, Zlib };

constexpr size_t kStepBytes = 0x8000;
// zlib counts input in 32-bit units; longer texts are handed over in pieces.
constexpr size_t kMaxPiece = UINT_MAX;

// Hands the bytes to the stream in pieces zlib can count and appends what
// each step gives; step(moreInput) runs deflate or inflate once. The result
// is that of the last step.
template <typename Step>
int RunStream(z_stream& strm, const void* data, size_t size, std::string* out, Step step)
{
    const Bytef* next = static_cast<const Bytef*>(data);
    size_t left = size;
    unsigned char buffer[kStepBytes];
    int rc;
    do {
        if (strm.avail_in == 0 && left) {
            const size_t piece = std::min(left, kMaxPiece);
            strm.next_in = const_cast<Bytef*>(next);
            strm.avail_in = static_cast<uInt>(piece);
            next += piece;
            left -= piece;
        }
        strm.next_out = buffer;
        strm.avail_out = sizeof(buffer);
        rc = step(left != 0);
        // The step's own count, so that text already in *out stays intact.
        out->append(reinterpret_cast<const char*>(buffer), sizeof(buffer) - strm.avail_out);
    } while (rc == Z_OK);
    return rc;
}

bool CompressBytes(const void* data, size_t size, std::string* out, int level, Wrapper wrapper)
{
    if (!out || level < 1 || level > 9)
        return false;

    z_stream strm;
    memset(&strm, 0, sizeof(strm));
    const int init = (wrapper == Wrapper::Gzip) ? deflateInit2(&strm, level, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY)
                                                : deflateInit(&strm, level);
    if (init != Z_OK)
        return false;
    const int rc =
        RunStream(strm, data, size, out, [&strm](bool more) { return deflate(&strm, more ? Z_NO_FLUSH : Z_FINISH); });
    deflateEnd(&strm);
    return rc == Z_STREAM_END;
}

bool CompressText(const std::string& in, std::string* out, int level, Wrapper wrapper)
{
    // Appending to the input itself would move the bytes being read.
    if (out == &in)
        return CompressText(std::string(in), out, level, wrapper);
    return CompressBytes(in.data(), in.size(), out, level, wrapper);
}

bool CompressText(const std::wstring& in, std::string* out, int level, Wrapper wrapper)
{
    return CompressBytes(in.data(), in.size() * sizeof(wchar_t), out, level, wrapper);
}

bool ExpandBytes(const std::string& in, std::string* out, Wrapper wrapper)
{
    if (!out)
        return false;
    // Appending to the input itself would move the bytes being read.
    if (out == &in)
        return ExpandBytes(std::string(in), out, wrapper);

    z_stream strm;
    memset(&strm, 0, sizeof(strm));
    // Window bits 31 accepts the gzip wrapper only; the plain form the zlib one.
    const int init = (wrapper == Wrapper::Gzip) ? inflateInit2(&strm, 31) : inflateInit(&strm);
    if (init != Z_OK)
        return false;
    const int rc = RunStream(strm, in.data(), in.size(), out, [&strm](bool) { return inflate(&strm, Z_NO_FLUSH); });
    inflateEnd(&strm);
    return rc == Z_STREAM_END;
}

bool ExpandWide(const std::string& in, std::wstring* out, Wrapper wrapper)
{
    if (!out)
        return false;
    std::string bytes;
    if (!ExpandBytes(in, &bytes, wrapper))
        return false;
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    if (!text.empty())
        memcpy(&text[0], bytes.data(), text.size() * sizeof(wchar_t));
    out->swap(text);
    return true;
}

}  // namespace

bool GZip::Encode(const std::string& in, std::string* out, int level)
{
    return CompressText(in, out, level, Wrapper::Gzip);
}

bool GZip::Encode(const std::wstring& in, std::string* out, int level)
{
    return CompressText(in, out, level, Wrapper::Gzip);
}

bool GZip::Decode(const std::string& in, std::string* out) { return ExpandBytes(in, out, Wrapper::Gzip); }

bool GZip::Decode(const std::string& in, std::wstring* out) { return ExpandWide(in, out, Wrapper::Gzip); }

bool Deflate::Encode(const std::string& in, std::string* out, int level)
{
    return CompressText(in, out, level, Wrapper::Zlib);
}

bool Deflate::Encode(const std::wstring& in, std::string* out, int level)
{
    return CompressText(in, out, level, Wrapper::Zlib);
}

bool Deflate::Decode(const std::string& in, std::string* out) { return ExpandBytes(in, out, Wrapper::Zlib); }

bool Deflate::Decode(const std::string& in, std::wstring* out) { return ExpandWide(in, out, Wrapper::Zlib); }
