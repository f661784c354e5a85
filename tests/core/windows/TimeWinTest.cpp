// The Windows counter runs at the machine's rate; conversions follow it.

#include <gtest/gtest.h>

#include <cmath>

#include "hvxTime.h"

namespace {

// Runs in a process of its own under ctest, so nothing has called StaticInit:
// the conversions must still know the rate.
TEST(TimeWinTest, ConversionsFollowTheCounterRate)
{
    const unsigned long long frequency = Time::GetFrequency();
    ASSERT_GT(frequency, 0ull);
    EXPECT_EQ(1.0f, Time::PerformanceTimeToSeconds(frequency));
    EXPECT_EQ(1000.0f, Time::PerformanceTimeToMilliSeconds(frequency));
    EXPECT_EQ(0.5f, Time::PerformanceTimeToSeconds(frequency / 2));

    // Single precision: equal as far as a float carries the rate.
    const float asFloat = static_cast<float>(frequency);
    EXPECT_EQ(static_cast<unsigned long long>(asFloat), Time::SecondsToTicks(1.0f));
    EXPECT_EQ(static_cast<unsigned long long>(asFloat * 0.001f * 250.0f), Time::MilliecondsToTicks(250.0f));
    EXPECT_LE(std::fabs(static_cast<double>(Time::SecondsToTicks(2.0f)) - 2.0 * static_cast<double>(frequency)),
              2.0 * static_cast<double>(frequency) * 1e-6);

    Time::StaticInit();
    EXPECT_EQ(frequency, Time::GetFrequency());
    Time::StaticShutdown();
    EXPECT_EQ(frequency, Time::GetFrequency()) << "the rate stays after the last shutdown";
}

TEST(TimeWinTest, TimerSetMeasuresInCounterTicks)
{
    TimerSet timers;
    timers.StartTimer();
    const unsigned long long before = Time::GetPerformanceTime();
    while (Time::GetPerformanceTime() == before) {
    }
    timers.StopTimer("spin");
    const TimerSet::Timer spin = timers.GetTimers().at("spin");
    EXPECT_GT(spin.ticks, 0ull);
    EXPECT_EQ(1u, spin.stops);
    EXPECT_GT(Time::PerformanceTimeToSeconds(spin.ticks), 0.0f);
}

}  // namespace
