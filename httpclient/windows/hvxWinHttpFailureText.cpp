/*
 * Turns WinHTTP and Winsock error codes and certificate-failure flags into short English phrases
 * for failure reasons. SystemErrorText asks FormatMessageW for the message, converts it to UTF-8,
 * shapes it with AsPhrase, falls back to kErrorTexts when nothing is left, and always appends the
 * number. The two certificate functions walk the same kCertificateChecks table: one matches
 * notification flag bits and joins every match, the other matches one error code. Both also report
 * the HttpClientSSLPolicy bits that would relax the failed checks. No state is kept between calls.
 */
#include "hvxWinHttpFailureText.h"

#include <winhttp.h>

#include <cctype>

#include "hvxHttpClientFormat.h"

namespace hvx::internal {

namespace {

// Pairs a code with its fallback text; kErrorTexts compares flag by equality, as an error number,
// not as a bit.
struct FlagText {
    DWORD flag;
    const char* text;
};

// A certificate check: the notification flag and the error that report its
// failure, its text and the bit of HttpClientSSLPolicy that relaxes it (0:
// none does). In the order the texts are joined.
struct CertificateCheck {
    DWORD flag;
    DWORD error;
    const char* text;
    unsigned int kind;
};

// Example: flags holding CERT_DATE_INVALID and CERT_REVOKED give "certificate has expired or is
// not yet valid, certificate revoked" with kinds set to kIgnoreDate only, since the revoked row
// adds no bit.
const CertificateCheck kCertificateChecks[] = {
    {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA, ERROR_WINHTTP_SECURE_INVALID_CA,
     "unable to get local issuer certificate", kIgnoreCA},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID, ERROR_WINHTTP_SECURE_CERT_DATE_INVALID,
     "certificate has expired or is not yet valid", kIgnoreDate},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID, ERROR_WINHTTP_SECURE_CERT_CN_INVALID, "hostname mismatch", kIgnoreCN},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE, ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE,
     "certificate is not meant for server authentication", kIgnoreUsage},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED, ERROR_WINHTTP_SECURE_CERT_REVOKED, "certificate revoked", 0},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED, ERROR_WINHTTP_SECURE_CERT_REV_FAILED,
     "certificate revocation check failed", 0},
    {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT, ERROR_WINHTTP_SECURE_INVALID_CERT, "certificate is invalid", 0},
};

// Fallbacks where the system has no text (Wine's WinHTTP carries none).
const FlagText kErrorTexts[] = {
    {ERROR_WINHTTP_TIMEOUT, "the operation timed out"},
    {ERROR_WINHTTP_NAME_NOT_RESOLVED, "the server name could not be resolved"},
    {ERROR_WINHTTP_CANNOT_CONNECT, "the connection to the server could not be made"},
    {ERROR_WINHTTP_CONNECTION_ERROR, "the connection was reset or ended"},
    {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, "the server's answer is not valid"},
    {ERROR_WINHTTP_SECURE_FAILURE, "the server's certificate was refused"},
    {ERROR_WINHTTP_SECURE_CHANNEL_ERROR, "the secure channel failed"},
    {ERROR_WINHTTP_HEADER_SIZE_OVERFLOW, "the header block is too long"},
    {ERROR_WINHTTP_HEADER_COUNT_EXCEEDED, "there are too many header lines"},
    {WSAETIMEDOUT, "the operation timed out"},
    {WSAECONNRESET, "the connection was reset by the peer"},
    {WSAECONNABORTED, "the connection was aborted"},
    {WSAECONNREFUSED, "the connection was refused"},
    {ERROR_NOT_ENOUGH_MEMORY, "not enough memory"},
    {ERROR_OUTOFMEMORY, "not enough memory"},
};

// The first call measures the UTF-8 size and the second fills the string. With an explicit length
// no terminator is written, and a failed or empty conversion gives an empty string.
std::string Narrow(const wchar_t* text, int length)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, &narrow[0], size, nullptr, nullptr);
    return narrow;
}

// One line, without the trailing period; the first letter lower-cased
// unless the first word is written in capitals.
std::string AsPhrase(std::string text)
{
    // Line breaks and tabs become spaces so a multi-line message reads as one line. "The operation
    // timed out.\r\n" ends as "the operation timed out".
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    while (!text.empty() && (text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    size_t start = text.find_first_not_of(' ');
    text.erase(0, start == std::string::npos ? text.size() : start);
    // The search restarts at the same position, so a run of three spaces loses one per pass until
    // a single space remains.
    for (size_t at = text.find("  "); at != std::string::npos; at = text.find("  ", at))
        text.erase(at, 1);
    // Only a capital followed by a non-capital is lowered: "The" becomes "the", "TLS" stays, and a
    // one-letter text is left alone.
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        !std::isupper(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    if (text.size() > 200)
        text.resize(200);
    return text;
}

}  // namespace

std::string SystemErrorText(DWORD error)
{
    wchar_t* buffer = nullptr;
    // FROM_HMODULE with FROM_SYSTEM searches winhttp.dll's message table and then the system's, so
    // Winsock errors get text too. ALLOCATE_BUFFER makes buffer a LocalAlloc block, which is freed
    // below.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                            FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        GetModuleHandleW(L"winhttp.dll"), error, 0,
                                        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length && buffer)
        text = AsPhrase(Narrow(buffer, static_cast<int>(length)));
    if (buffer)
        LocalFree(buffer);
    // The fallback is used only when the system gave no text, or AsPhrase trimmed it to nothing.
    if (text.empty()) {
        for (const FlagText& row : kErrorTexts)
            if (row.flag == error) {
                text = row.text;
                break;
            }
    }
    // An unknown code with no text yields just "error N".
    const std::string number = "error " + std::to_string(error);
    return text.empty() ? number : text + " (" + number + ")";
}

// kinds is reset first, so no matching flag gives an empty text and zero kinds.
std::string CertificateFailureText(DWORD flags, unsigned int& kinds)
{
    std::string text;
    kinds = 0;
    for (const CertificateCheck& row : kCertificateChecks) {
        if (!(flags & row.flag))
            continue;
        if (!text.empty())
            text += ", ";
        text += row.text;
        kinds |= row.kind;
    }
    return text;
}

// Only codes listed in kCertificateChecks match; others, such as ERROR_WINHTTP_SECURE_FAILURE,
// give empty text and zero kinds.
std::string CertificateErrorText(DWORD error, unsigned int& kinds)
{
    kinds = 0;
    for (const CertificateCheck& row : kCertificateChecks)
        if (row.error == error) {
            kinds = row.kind;
            return row.text;
        }
    return std::string();
}

}  // namespace hvx::internal
