#pragma once

// Texts of the Windows transport's failure reasons: sizes, system error
// texts and the certificate failures the status callback reports.

#include <windows.h>

#include <cstdint>
#include <string>

namespace hvx::internal {

// 1073741824 -> "1,073,741,824".
std::string GroupedNumber(uint64_t value);

// A byte size in the largest binary unit it reaches, with one decimal when
// it is not whole: "300 KiB", "1.5 GiB". A size over the limit never reads
// as the limit itself: more decimals are shown then.
std::string SizeText(uint64_t size, uint64_t limit = 0);

// The system's text for a WinHTTP or Winsock error, as one lower-case line
// with the number: "the operation timed out (error 12002)".
std::string SystemErrorText(DWORD error);

// The checks a server certificate failed, from the flags of a secure-failure
// notification, e.g. "certificate has expired or is not yet valid, hostname
// mismatch"; empty when no certificate flag is set.
std::string CertificateFailureText(DWORD flags);

// The same for a WinHTTP error that names one failed check, or empty.
std::string CertificateErrorText(DWORD error);

// A header value for a reason: at most 60 characters, control characters as \xNN.
std::string QuotedValue(const std::string& value);

}  // namespace hvx::internal
