#pragma once

// ICMP echo client: one 64-byte echo request at a time, the outcome reported
// to a receiver. Linux sends over a raw socket (which needs the right to open
// one), Windows through the system's ICMP helper library.

#include <string>

#include "SmartPtr.h"
#include "hvxHttpExport.h"

class IPingReceiver {
public:
    // address in dotted decimal; ttl is the reply's on Windows, always 0 on Linux.
    virtual void OnPingReply(const std::string& address, float milliseconds, float ttl) = 0;
    // The request could not be sent, or no echo reply came within a second.
    virtual void OnPingFailed() = 0;

protected:
    ~IPingReceiver() = default;
};

class HVXHTTP_API PingProcessor : public SmartPtrTarget_ts {
public:
    // The host text is copied; it may be a name or a dotted IPv4 address.
    static SmartPtr<PingProcessor> CreateOne(IPingReceiver* receiver, const std::string& host);

    ~PingProcessor() override;

    // Resolves the host and opens the raw socket (Linux) or the ICMP helper
    // (Windows); the result is kept for IsOK.
    bool Initialize();
    // One echo exchange; false at once when not initialised. On Windows an
    // echo without answer still returns true (the receiver hears of it).
    bool ExecutePing();
    bool IsOK() const { return m_initialised; }

private:
    PingProcessor(IPingReceiver* receiver, const std::string& host);

    struct Private;
    Private* m_private;
    bool m_initialised = false;
};
