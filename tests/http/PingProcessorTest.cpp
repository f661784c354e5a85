// ICMP echo against the local host. Raw sockets need root (or CAP_NET_RAW);
// where they are not allowed the network cases skip.

#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "PingProcessor.h"
#include "hvxPingTestReceiver.h"

namespace {

using Receiver = hvx::test::PingRecorder;

bool RawSocketsAllowed()
{
    int fd = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

#define REQUIRE_RAW_SOCKETS()                                                           \
    do {                                                                                \
        if (!RawSocketsAllowed())                                                       \
            GTEST_SKIP() << "raw ICMP sockets are not allowed for this user (needs root)"; \
    } while (0)

struct EchoRequest {
    uint16_t identifier = 0;
    uint16_t sequence = 0;
    std::string icmp;  // the ICMP message as it travelled
};

uint16_t OnesComplementSum(const std::string& data)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        uint16_t w;
        memcpy(&w, data.data() + i, 2);
        sum += w;
    }
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(sum);
}

// Echo requests of this process seen by a second raw socket.
std::vector<EchoRequest> CaptureRequests(int capture, size_t wanted)
{
    std::vector<EchoRequest> seen;
    const uint16_t ourId = static_cast<uint16_t>(getpid() & 0xFFFF);
    unsigned char buf[1500];
    while (seen.size() < wanted) {
        pollfd p{capture, POLLIN, 0};
        if (poll(&p, 1, 3000) <= 0)
            break;
        ssize_t n = recv(capture, buf, sizeof(buf), 0);
        if (n < 20)
            continue;
        size_t ihl = static_cast<size_t>(buf[0] & 0x0F) * 4;
        if (static_cast<size_t>(n) < ihl + 8 || buf[ihl] != 8)
            continue;
        EchoRequest r;
        memcpy(&r.identifier, buf + ihl + 4, 2);
        memcpy(&r.sequence, buf + ihl + 6, 2);
        if (r.identifier != ourId)
            continue;
        r.icmp.assign(reinterpret_cast<char*>(buf) + ihl, static_cast<size_t>(n) - ihl);
        seen.push_back(r);
    }
    return seen;
}

}  // namespace

TEST(PingProcessorTest, LoopbackAnswersWithAddressAndRoundTrip)
{
    REQUIRE_RAW_SOCKETS();
    Receiver rx;
    SmartPtr<PingProcessor> ping = PingProcessor::CreateOne(&rx, "127.0.0.1");
    EXPECT_FALSE(ping->IsOK());
    ASSERT_TRUE(ping->Initialize());
    EXPECT_TRUE(ping->IsOK());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ping->ExecutePing());
    EXPECT_EQ(rx.failures, 0);
    ASSERT_EQ(rx.addresses.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rx.addresses[i], "127.0.0.1");
        EXPECT_GE(rx.milliseconds[i], 0.0f);
        EXPECT_EQ(rx.ttls[i], 0.0f);
    }
}

TEST(PingProcessorTest, RequestIsA64ByteEchoWithValidChecksumAndRisingSequence)
{
    REQUIRE_RAW_SOCKETS();
    int capture = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    ASSERT_GE(capture, 0);

    Receiver rx;
    SmartPtr<PingProcessor> first = PingProcessor::CreateOne(&rx, "127.0.0.1");
    SmartPtr<PingProcessor> second = PingProcessor::CreateOne(&rx, "localhost");
    ASSERT_TRUE(first->Initialize());
    ASSERT_TRUE(second->Initialize());
    EXPECT_TRUE(first->ExecutePing());
    EXPECT_TRUE(second->ExecutePing());
    EXPECT_TRUE(first->ExecutePing());

    std::vector<EchoRequest> requests = CaptureRequests(capture, 3);
    close(capture);
    ASSERT_EQ(requests.size(), 3u);
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string& icmp = requests[i].icmp;
        ASSERT_EQ(icmp.size(), 64u);
        EXPECT_EQ(static_cast<unsigned char>(icmp[1]), 0u);  // code
        EXPECT_EQ(OnesComplementSum(icmp), 0xFFFF);
        EXPECT_EQ(icmp.substr(8), std::string(56, '\xAA'));
        if (i > 0) {  // one counter for every processor of the process
            EXPECT_EQ(static_cast<uint16_t>(requests[i].sequence - requests[i - 1].sequence), 1);
        }
    }
    EXPECT_EQ(rx.addresses.size(), 3u);
}

TEST(PingProcessorTest, HostTextIsCopied)
{
    REQUIRE_RAW_SOCKETS();
    Receiver rx;
    auto host = std::make_unique<std::string>("127.0.0.1");
    SmartPtr<PingProcessor> ping = PingProcessor::CreateOne(&rx, *host);
    host->assign("not an address at all");
    host.reset();
    ASSERT_TRUE(ping->Initialize());
    EXPECT_TRUE(ping->ExecutePing());
    ASSERT_EQ(rx.addresses.size(), 1u);
    EXPECT_EQ(rx.addresses[0], "127.0.0.1");
}

TEST(PingProcessorTest, FailuresBeforeSendingDoNotCallTheReceiver)
{
    struct Case {
        const char* name;
        bool withReceiver;
        const char* host;
        bool initialize;
    };
    // "bad host!" is refused by the resolver without any query on the network.
    const Case cases[] = {
        {"unresolvable host", true, "bad host!", true},
        {"no receiver", false, "127.0.0.1", true},
        {"not initialised", true, "127.0.0.1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Receiver rx;
        SmartPtr<PingProcessor> ping = PingProcessor::CreateOne(c.withReceiver ? &rx : nullptr, c.host);
        if (c.initialize) {
            EXPECT_FALSE(ping->Initialize());
        }
        EXPECT_FALSE(ping->IsOK());
        EXPECT_FALSE(ping->ExecutePing());
        EXPECT_EQ(rx.Calls(), 0u);
    }
}

// In a private network namespace with echo answers switched off, the only
// ICMP packet on loopback is our own request: it must not pass as a reply.
TEST(PingProcessorTest, OwnRequestIsNotTakenForAReply)
{
    REQUIRE_RAW_SOCKETS();
    std::string skip;
    bool initialized = false, pinged = true;
    Receiver rx;
    // Namespaces belong to the thread, so the rest of the test process keeps its own.
    std::thread isolated([&] {
        if (unshare(CLONE_NEWNET) != 0) {
            skip = "cannot create a network namespace here";
            return;
        }
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        ifreq ifr{};
        strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
        bool up = s >= 0 && ioctl(s, SIOCGIFFLAGS, &ifr) == 0 && ((ifr.ifr_flags |= IFF_UP), true) &&
                  ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
        if (s >= 0)
            close(s);
        std::ofstream ignore("/proc/sys/net/ipv4/icmp_echo_ignore_all");
        ignore << "1";
        ignore.close();
        if (!up || !ignore) {
            skip = "cannot configure the private network namespace";
            return;
        }
        SmartPtr<PingProcessor> ping = PingProcessor::CreateOne(&rx, "127.0.0.1");
        initialized = ping->Initialize();
        pinged = ping->ExecutePing();
    });
    isolated.join();
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_TRUE(initialized);
    EXPECT_FALSE(pinged);
    EXPECT_EQ(rx.failures, 1);
    EXPECT_TRUE(rx.addresses.empty());
}
