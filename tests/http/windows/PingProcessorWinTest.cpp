// ICMP echo through the system's ICMP helper, against the local host.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PingProcessor.h"
#include "hvxPingTestReceiver.h"

namespace {

using Receiver = hvx::test::PingRecorder;

TEST(PingProcessorWin, LoopbackAnswersWithAddressTimeAndTtl)
{
    Receiver rx;
    SmartPtr<PingProcessor> ping = PingProcessor::CreateOne(&rx, "127.0.0.1");
    EXPECT_FALSE(ping->IsOK());
    ASSERT_TRUE(ping->Initialize());
    EXPECT_TRUE(ping->IsOK());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ping->ExecutePing());
    EXPECT_EQ(rx.failures, 0);
    ASSERT_EQ(rx.addresses.size(), 3u);
    for (size_t i = 0; i < rx.addresses.size(); ++i) {
        EXPECT_EQ(rx.addresses[i], "127.0.0.1");
        EXPECT_GE(rx.milliseconds[i], 0.0f);
        EXPECT_LT(rx.milliseconds[i], 1000.0f);
        EXPECT_GT(rx.ttls[i], 0.0f);
    }
}

TEST(PingProcessorWin, HostTextIsCopiedAndResolvedByName)
{
    Receiver rx;
    SmartPtr<PingProcessor> ping;
    {
        std::string host = "localhost";
        ping = PingProcessor::CreateOne(&rx, host);
        host.assign(64, 'x');
    }
    ASSERT_TRUE(ping->Initialize());
    EXPECT_TRUE(ping->ExecutePing());
    ASSERT_EQ(rx.addresses.size(), 1u);
    EXPECT_EQ(rx.addresses[0].compare(0, 4, "127."), 0) << rx.addresses[0];

    // A second set-up starts again and works as the first.
    ASSERT_TRUE(ping->Initialize());
    EXPECT_TRUE(ping->ExecutePing());
    EXPECT_EQ(rx.addresses.size(), 2u);
}

// A host that does not resolve is not provoked here: every such name goes to
// the name server, and the tests send nothing beyond the local host.
TEST(PingProcessorWin, NullReceiverFailsTheSetUp)
{
    SmartPtr<PingProcessor> ping = PingProcessor::CreateOne(nullptr, "127.0.0.1");
    EXPECT_FALSE(ping->Initialize());
    EXPECT_FALSE(ping->IsOK());
    EXPECT_FALSE(ping->ExecutePing());
}

}  // namespace
