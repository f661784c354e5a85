/*
 * Checks a request before anything is sent: a CR, LF or zero byte in the path, a header or an
 * argument is refused first, then a control character, DEL or space in the path, then encryption
 * without a key. It also decrypts an answer body with AES-256 when exactly one "KXCRT: aes256"
 * header marks it and its length is a whole number of 16-byte blocks.
 */
#include "hvxHttpClientRules.h"

#include <strings.h>

#include <iterator>

#include "hvxCryptoAES.h"
#include "hvxString.h"

namespace {

bool HasControlBytes(const std::string& text)
{
    // The explicit length keeps the zero byte, which a plain string literal would end at.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

bool EndsLine(wchar_t c)
{
    return c == L'\r' || c == L'\n' || c == L'\0';
}

// A space ends the request target on the request line; the other control
// characters and DEL have no place in it either.
bool SplitsRequestLine(wchar_t c)
{
    // c <= ' ' takes in zero, CR and LF as well as space and the other control characters.
    return c <= L' ' || c == 0x7F;
}

}  // namespace

bool HasRequestLineBreaker(const std::wstring& text)
{
    for (const wchar_t c : text)
        if (SplitsRequestLine(c))
            return true;
    return false;
}

std::string RequestRefusal(const std::wstring& path, HttpMessage& message, bool encrypt, const std::string& cipherKey)
{
    bool injected = false;
    bool splits = false;
    for (const wchar_t c : path) {
        injected = injected || EndsLine(c);
        splits = splits || SplitsRequestLine(c);
    }
    // Headers and arguments are checked only for CR, LF and zero, so a space in them passes.
    for (const auto& header : *message.AccessRequestHeaders())
        injected = injected || HasControlBytes(header.first) || HasControlBytes(header.second);
    for (const auto& argument : *message.AccessRequestArguments())
        injected = injected || HasControlBytes(argument.first) || HasControlBytes(argument.second);
    // A line-ending byte is reported before a split, so a path with both gets the first text.
    if (injected)
        return "request path or header contains a carriage return, line feed or zero byte";
    if (splits)
        return "request path contains a space or control character";
    if (encrypt && cipherKey.empty())
        return "internal encryption is on but no body-cipher key is set";
    return std::string();
}

void DecryptMarkedAnswer(HttpMessage& message, const std::string& cipherKey)
{
    SmartPtr<HttpMessageBuffer> body = message.AccessResponseBody();
    // An empty body, or one that is not a multiple of the 16-byte AES block, cannot be ciphertext.
    if (body->BufferSize() == 0 || body->BufferSize() % 16 != 0)
        return;
    const auto range = message.AccessResponseHeaders()->equal_range("KXCRT");
    if (range.first == range.second || std::next(range.first) != range.second ||
        strcasecmp(range.first->second.c_str(), "aes256") != 0)
        return;
    std::string text(reinterpret_cast<const char*>(body->BufferPtr()), body->BufferSize());
    Crypt_AES_256 cipher(cipherKey);
    // On failure the body stays as received.
    if (cipher.DecryptInPlace(text, 0)) {
        body->Reset();
        body->SetMessage(text.data(), text.size());
        body->Complete();
    }
}
