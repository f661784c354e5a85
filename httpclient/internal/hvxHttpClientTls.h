#pragma once

// The TLS layer under the client's connections: the process-wide library
// state and shared context, certificate verification under the client's SSL
// policy, the protocol policy, and the TLS session over one socket.

#include <string>

struct ssl_st;

// Every client implementation record holds one use; the shared TLS context
// goes with the last one.
void TlsLibraryAcquire();
void TlsLibraryRelease();

// Makes the shared context unless there is one. A failure to load the
// certificate folder keeps the context made, so the next call goes on.
bool TlsEnsureContext(std::string& error);

// A client session over the connected socket fd for host: the certificate
// is verified (name or address included) unless sslPolicy relaxes a check,
// and the versions are those protocolPolicy allows (bits of
// HttpClientSSLPolicy and HttpClientSSLProtocolPolicy).
bool TlsCreateSession(int fd, const std::string& host, unsigned int sslPolicy, unsigned int protocolPolicy,
                      ssl_st*& ssl, std::string& error);

// One step of the handshake: waitFor is 0 once it is done, otherwise the
// poll events (POLLIN or POLLOUT) to wait for before the next step. A failure
// fills error (the log text) and reason (words for the user, naming peer,
// "host:port", or the certificate check that refused the server).
bool TlsHandshakeStep(ssl_st* ssl, const std::string& peer, short& waitFor, std::string& error, std::string& reason);

// Sends a close alert when the handshake had finished, and frees the session.
void TlsEndSession(ssl_st*& ssl);

// Reason text of the oldest queued OpenSSL error, "no message available"
// when there is none; the queue is emptied so that later texts do not pick
// up stale entries.
std::string TakeOpenSslError(unsigned long& code);
