#pragma once

// printf-style formatting into strings for the log and error texts of the
// HTTP client.

#include <cstddef>
#include <string>

#include "hvxHttpClient.h"

// The client's own name for the core formatter (FormatStringV).
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Wide formatting with the Windows meaning of "%s" (a wide string).
std::wstring FormatWideString(const wchar_t* format, ...);

// A count of bytes with a comma every three digits: "1,073,741,824".
std::string FormatByteCount(unsigned long long bytes);

// A size in the largest binary unit it reaches, with at most one decimal,
// rounded up so that a size over a limit never reads as the limit: "300 KiB",
// "1.5 GiB"; under 1 KiB "N bytes".
std::string FormatByteSize(double bytes);

// Bytes shown to a user: what is not printable ASCII as \xNN.
std::string PrintableBytes(const std::string& bytes);

// How much of an answer that is not HTTP, or of a header value, a reason shows.
const size_t kShownStart = 40;

// A header value as a reason shows it: printable, and cut short when long.
std::string ShownValue(const std::string& value);

// A host given with or without the brackets of an IPv6 literal: BareHost
// without them ("::1"), as the resolver takes it; UrlHost with them
// ("[::1]"), as a URL or a Host header writes it; HostPort with the port
// ("[::1]:8080"), as a reason names a server.
std::string BareHost(const std::string& host);
std::string UrlHost(const std::string& host);
std::string HostPort(const std::string& host, unsigned int port);

// The sentences that name a limit of the client, built from its constants:
// the status line and header block caps, the body cap and the pace a body
// must keep. Both transports give these reasons.
std::string StatusLineTooLongReason();
std::string HeaderBlockTooLongReason();
// size: the announced body size; a negative one, or one past any 64-bit
// count, is not named.
std::string BodyOverLimitReason(double size);
// A body that stopped after got bytes of length, or of no known length.
std::string BodyStalledReason(unsigned long long got, bool known, unsigned long long length, int windowMs);
std::string BodyEndedReason(unsigned long long got, bool known, unsigned long long length);

// What happened to a kept connection the request is sent again for, after
// "was ": "reset by the server while the request was sent", say.
std::string KeptLossText(bool reset, bool writing);
// The reason a call keeps for its resend, once the resent copy went out or
// failed to.
std::string ResendReasonText(const std::string& loss, bool wentOut);
// What the "WWW-Authenticate" challenges of an answer ask for when this
// client answers none of the schemes they name: "NTLM or Negotiate, which
// this client cannot answer; it answers Basic" (schemes in the order of the
// headers, each once and cut short, at most a few named); empty when they
// name one it answers, or none.
std::string UnansweredSchemesText(const HttpHeaderMap& headers);

#if defined(_WIN32)
// Whether a 401 (field "WWW-Authenticate") or 407 ("Proxy-Authenticate")
// answering a request that carried credentials of the scheme sent is the
// next step of that scheme's own exchange, not a refusal: an NTLM or
// Negotiate challenge that carries data, or a Digest one marked stale=true
// (a new nonce for the same credentials).
bool ContinuesHandshake(const std::string& sent, const HttpHeaderMap& headers, const char* field);
#endif

// Why a call after a refused log-on is not sent, in step with what the
// refused call said: carried: the refused request carried credentials; set:
// some are set; unanswered: what UnansweredSchemesText said of the refusing
// answer (empty when the request carried credentials); proxyAsked: not the
// server but a proxy stopped the log-on, asking for credentials of its own
// (a 407), which the Linux client does not answer.
std::string LockedOutReason(bool carried, bool set, const std::string& unanswered, bool proxyAsked = false);

// Bits of HttpClientSSLPolicy, each relaxing one kind of certificate check.
const unsigned int kIgnoreCA = 1u << HttpClientSSLPolicy::eIgnoreCA;
const unsigned int kIgnoreDate = 1u << HttpClientSSLPolicy::eIgnoreDate;
const unsigned int kIgnoreCN = 1u << HttpClientSSLPolicy::eIgnoreCN;
const unsigned int kIgnoreUsage = 1u << HttpClientSSLPolicy::eIgnoreUsage;

// Why a server's certificate was refused: the failed checks, the server and
// what to do about each kind. kinds: the bits above that would relax the
// failed checks.
std::string TlsVerifyReason(const std::string& peer, const std::string& checks, unsigned int kinds);
// Why a TLS handshake failed; notTls: what the peer sent is no TLS record,
// so it may well speak plain HTTP on that port.
std::string TlsHandshakeReason(const std::string& peer, const std::string& text, bool notTls);

#if !defined(_WIN32)
// The C library's text for an errno value.
std::string ErrnoText(int err);
#endif
