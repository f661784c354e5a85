#pragma once

// Rules both transports (sockets on Linux, WinHTTP on Windows) apply to a
// request before it leaves and to an answer once it is in.

#include <cstddef>
#include <string>

#include "HttpMessage.h"

// Largest answer body the client accepts.
const size_t kMaxResponseBody = size_t(1) << 30;
// A refused log-on's page is read only this far, and for no longer than this:
// failure texts quote its start, and the rest is not waited for (a page may
// announce a huge length, or never end). A challenge's page, which nobody
// reads, is skipped within the same wait before the next pass.
const size_t kRefusedPageBytes = 4096;
const int kRefusedPageWaitMs = 1000;
// A request lost on a kept connection goes once more only when the server
// closed or reset the connection within this long of the request's last
// byte: the race with its idle time-out. Later, the server may have acted on
// the request (a worker recycled mid-request), and a second copy would act
// again.
const int kKeptLossWindowMs = 500;
// The pace a body must keep: this many bytes (or all that is left) within
// each receive time-out.
const size_t kBodyPaceBytes = 1024;

// Why the request must not be sent, or empty: a carriage return, line feed or
// zero byte in the path, a header or an argument (each would end a line
// early), any other control character, DEL or a space in the path (each would
// split or garble the request line), or the body cipher on without a key.
// path is the request path before its query: the client's base path followed
// by the relative URL of the call. A space in an argument is sent as it is.
std::string RequestRefusal(const std::wstring& path, HttpMessage& message, bool encrypt, const std::string& cipherKey);

// True when text holds a control character, DEL or a space: what the path
// of a request must not hold.
bool HasRequestLineBreaker(const std::wstring& text);

// Decrypts the answer body in place when the answer carries exactly one
// "KXCRT" header of value "aes256" (any case) and the body can be a
// ciphertext; anything else stays as received. The body is complete after.
void DecryptMarkedAnswer(HttpMessage& message, const std::string& cipherKey);
