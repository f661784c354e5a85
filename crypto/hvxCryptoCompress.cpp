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
        rc = deflate(&strm, left ? Z_NO_FLUSH : Z_FINISH);
        // The step's own count, so that text already in *out stays intact.
        out->append(reinterpret_cast<const char*>(buffer), sizeof(buffer) - strm.avail_out);
    } while (rc == Z_OK);

    deflateEnd(&strm);
    return rc == Z_STREAM_END;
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

    const Bytef* next = reinterpret_cast<const Bytef*>(in.data());
    size_t left = in.size();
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
        rc = inflate(&strm, Z_NO_FLUSH);
        out->append(reinterpret_cast<const char*>(buffer), sizeof(buffer) - strm.avail_out);
    } while (rc == Z_OK);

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
    if (out == &in)
        return GZip::Encode(std::string(in), out, level);
    return CompressBytes(in.data(), in.size(), out, level, Wrapper::Gzip);
}

bool GZip::Encode(const std::wstring& in, std::string* out, int level)
{
    return CompressBytes(in.data(), in.size() * sizeof(wchar_t), out, level, Wrapper::Gzip);
}

bool GZip::Decode(const std::string& in, std::string* out) { return ExpandBytes(in, out, Wrapper::Gzip); }

bool GZip::Decode(const std::string& in, std::wstring* out) { return ExpandWide(in, out, Wrapper::Gzip); }

bool Deflate::Encode(const std::string& in, std::string* out, int level)
{
    if (out == &in)
        return Deflate::Encode(std::string(in), out, level);
    return CompressBytes(in.data(), in.size(), out, level, Wrapper::Zlib);
}

bool Deflate::Encode(const std::wstring& in, std::string* out, int level)
{
    return CompressBytes(in.data(), in.size() * sizeof(wchar_t), out, level, Wrapper::Zlib);
}

bool Deflate::Decode(const std::string& in, std::string* out) { return ExpandBytes(in, out, Wrapper::Zlib); }

bool Deflate::Decode(const std::string& in, std::wstring* out) { return ExpandWide(in, out, Wrapper::Zlib); }
