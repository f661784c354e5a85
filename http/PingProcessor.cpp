/*
 * Sends one ICMP echo request over a raw IPv4 socket and waits up to a second for the matching
 * reply, reporting the round-trip time or a failure to the receiver. The constructor looks up the
 * ICMP protocol number; Initialize resolves the host, opens the socket and fills the fixed packet
 * fields. Each ExecutePing then stamps a new sequence number and checksum into that packet, sends
 * it, and filters incoming ICMP traffic by type, identifier and sequence.
 */
#include "PingProcessor.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "hvxString.h"
#include "hvxTime.h"

namespace {

const size_t kPacketSize = 64;
const int kReplyWaitMs = 1000;
const uint8_t kEchoRequest = 8;
const uint8_t kEchoReply = 0;

// Shared by every processor of the process; the first request is number 1.
std::atomic<uint64_t> s_pingSequence{0};

// Sums the buffer as 16-bit words in memory order, folds carries back into the low 16 bits
// (0x1FFFE becomes 0xFFFE + 0x1 = 0xFFFF) and returns the complement; this sum does not depend on
// byte order, so storing the result raw gives the right bytes on the wire.
uint16_t InternetChecksum(const uint8_t* data, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2) {
        uint16_t word;
        memcpy(&word, data + i, 2);
        sum += word;
    }
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

}  // namespace

struct PingProcessor::Private {
    IPingReceiver* receiver = nullptr;
    std::string host;  // own copy: the caller's text may be gone by Initialize
    bool protocolKnown = false;
    int icmpProtocol = 0;
    sockaddr_in destination{};
    int socket = -1;
    uint8_t packet[kPacketSize] = {};
    uint16_t identifier = 0;
};

SmartPtr<PingProcessor> PingProcessor::CreateOne(IPingReceiver* receiver, const std::string& host)
{
    return SmartPtr<PingProcessor>(new PingProcessor(receiver, host));
}

PingProcessor::PingProcessor(IPingReceiver* receiver, const std::string& host) : m_private(new Private)
{
    m_private->receiver = receiver;
    m_private->host = host;
    protoent entry;
    protoent* found = nullptr;
    char buffer[1024];
    // Without a protocol number protocolKnown stays false and every Initialize fails.
    if (getprotobyname_r("ICMP", &entry, buffer, sizeof(buffer), &found) == 0 && found) {
        m_private->protocolKnown = true;
        m_private->icmpProtocol = found->p_proto;
    }
    Time::StaticInit();
}

PingProcessor::~PingProcessor()
{
    if (m_private->socket >= 0)
        close(m_private->socket);
    Time::StaticShutdown();
    delete m_private;
}

bool PingProcessor::Initialize()
{
    Private& p = *m_private;
    m_initialised = false;
    if (!p.protocolKnown || !p.receiver)
        return false;

    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(p.host.c_str(), nullptr, &hints, &result) != 0 || !result)
        return false;
    memset(&p.destination, 0, sizeof(p.destination));
    p.destination.sin_family = AF_INET;
    p.destination.sin_addr = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr;
    freeaddrinfo(result);

    if (p.socket >= 0) {
        close(p.socket);
        p.socket = -1;
    }
    p.socket = ::socket(AF_INET, SOCK_RAW, p.icmpProtocol);
    if (p.socket < 0)
        return false;
    timeval timeout{1, 0};
    if (setsockopt(p.socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
        return false;

    // Packet layout: type, code, checksum at bytes 2-3, identifier at 4-5, sequence at 6-7, then
    // 0xAA filler; identifier and sequence are copied in host order and replies are compared in
    // the same order.
    p.identifier = static_cast<uint16_t>(getpid() & 0xFFFF);
    memset(p.packet, 0xAA, sizeof(p.packet));
    p.packet[0] = kEchoRequest;
    p.packet[1] = 0;
    memset(p.packet + 2, 0, 2);
    memcpy(p.packet + 4, &p.identifier, 2);
    memset(p.packet + 6, 0, 2);
    m_initialised = true;
    return true;
}

bool PingProcessor::ExecutePing()
{
    if (!m_initialised)
        return false;
    Private& p = *m_private;

    // Pre-increment, so the first request carries 1; after 65535 the low 16 bits wrap to 0.
    const uint16_t sequence = static_cast<uint16_t>(++s_pingSequence & 0xFFFF);
    memcpy(p.packet + 6, &sequence, 2);
    // The checksum field must be zero while the sum is taken, or the previous request's checksum
    // would enter this one.
    memset(p.packet + 2, 0, 2);
    const uint16_t checksum = InternetChecksum(p.packet, sizeof(p.packet));
    memcpy(p.packet + 2, &checksum, 2);

    const unsigned long long start = Time::GetPerformanceTime();
    if (sendto(p.socket, p.packet, sizeof(p.packet), 0, reinterpret_cast<const sockaddr*>(&p.destination),
               sizeof(p.destination)) != static_cast<ssize_t>(sizeof(p.packet))) {
        p.receiver->OnPingFailed();
        return false;
    }

    // A raw socket sees every ICMP packet of the host, our own request on
    // loopback included: only the echo reply to this very request counts.
    const unsigned long long limit = start + Time::MilliecondsToTicks(static_cast<float>(kReplyWaitMs));
    uint8_t reply[1500];
    for (;;) {
        const unsigned long long now = Time::GetPerformanceTime();
        if (now >= limit)
            break;
        // The cast truncates to whole milliseconds, so one is added: with 0.4 ms left poll waits 1
        // ms instead of returning at once and spinning.
        int waitMs = static_cast<int>(Time::PerformanceTimeToMilliSeconds(limit - now)) + 1;
        pollfd pfd{p.socket, POLLIN, 0};
        int ready = poll(&pfd, 1, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;

        sockaddr_in from{};
        socklen_t fromLen = sizeof(from);
        ssize_t n = recvfrom(p.socket, reply, sizeof(reply), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            break;
        }
        // A raw IPv4 socket returns the IP header too, so anything shorter than a minimal 20-byte
        // header is skipped.
        if (n < 20)
            continue;
        // Header length is the low nibble of the first byte in 32-bit words: 0x45 gives 5 × 4 = 20
        // bytes, and 8 more are needed for the ICMP type, code, checksum, identifier and sequence.
        const size_t ipHeader = static_cast<size_t>(reply[0] & 0x0F) * 4;
        if (ipHeader < 20 || static_cast<size_t>(n) < ipHeader + 8)
            continue;
        const uint8_t* icmp = reply + ipHeader;
        uint16_t id, seq;
        memcpy(&id, icmp + 4, 2);
        memcpy(&seq, icmp + 6, 2);
        if (icmp[0] != kEchoReply || id != p.identifier || seq != sequence)
            continue;

        const unsigned long long end = Time::GetPerformanceTime();
        const uint8_t* a = reinterpret_cast<const uint8_t*>(&from.sin_addr.s_addr);
        char address[16];
        sprintf_s(address, sizeof(address), "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
        p.receiver->OnPingReply(address, Time::PerformanceTimeToMilliSeconds(end - start), 0.0f);
        return true;
    }
    p.receiver->OnPingFailed();
    return false;
}
