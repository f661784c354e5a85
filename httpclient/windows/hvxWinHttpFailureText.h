#pragma once

// Texts of the Windows transport's failure reasons: system error texts and
// the certificate failures the status callback reports (sizes are the shared
// FormatByteCount and FormatByteSize).

#include <windows.h>

#include <cstdint>
#include <string>

namespace hvx::internal {

// The system's text for a WinHTTP or Winsock error, as one lower-case line
// with the number: "the operation timed out (error 12002)".
std::string SystemErrorText(DWORD error);

// The checks a server certificate failed, from the flags of a secure-failure
// notification, e.g. "certificate has expired or is not yet valid, hostname
// mismatch"; empty when no certificate flag is set. kinds receives the bits
// of HttpClientSSLPolicy that relax those checks.
std::string CertificateFailureText(DWORD flags, unsigned int& kinds);

// The same for a WinHTTP error that names one failed check, or empty.
std::string CertificateErrorText(DWORD error, unsigned int& kinds);

}  // namespace hvx::internal
