/*
 * Tests the Time tick counter, the TimePoint and TimeInterval value types and the TimerSet
 * stopwatch set, using gtest. The tests cover tick conversions, parsing of strict "YYYY-MM-DD
 * HH:MM:SS UTC" text, UTC and local calendar fields, interval arithmetic with its text forms, and
 * timers accumulated by name. Tests that change TZ run under the TimeZoneTest fixture, which
 * restores the variable afterwards so later tests see the environment they started with. SecondsOf
 * turns a point into whole seconds since the epoch by formatting its distance from the epoch as
 * text. Expectations that depend on nanosecond ticks, POSIX zone rules or dates before 1970 are
 * compiled only outside Windows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "hvxTime.h"

namespace {

// Nanosecond ticks are the Linux counter's; the Windows counter's rate is
// the machine's (windows/).
#if !defined(_WIN32)
TEST(TimeTest, ConversionsInSinglePrecision)
{
    // The counter rate is 1e9 ticks per second here, so every conversion below has an exact
    // expected value.
    EXPECT_EQ(Time::GetFrequency(), 1000000000ull);
    // 1500000000 ticks / 1e9 gives 1.5, which a float holds exactly, so comparing floats with
    // EXPECT_EQ is sound.
    EXPECT_EQ(Time::PerformanceTimeToSeconds(1500000000ull), 1.5f);
    EXPECT_EQ(Time::PerformanceTimeToMilliSeconds(1000000ull), 1.0f);
    EXPECT_EQ(Time::PerformanceTimeToSeconds(0ull), 0.0f);
    EXPECT_EQ(Time::SecondsToTicks(2.0f), 2000000000ull);
    EXPECT_EQ(Time::SecondsToTicks(0.5f), 500000000ull);

    // Expected ticks include float rounding: 10 ms gives 10000000.625, and float spacing near 1e7
    // is 1, so the result rounds to 10000001; 1000 ms gives 1000000062.5, and spacing near 1e9 is
    // 64, so the result rounds to 1000000064.
    const struct {
        float milliseconds;
        unsigned long long ticks;
    } cases[] = {
        // The factor is the single-precision product 1000000.0625.
        {0.0f, 0ull},
        {1.0f, 1000000ull},
        {10.0f, 10000001ull},
        {1000.0f, 1000000064ull},
    };
    // Streaming the millisecond input into the assertion names the failing case in the output.
    for (const auto& c : cases)
        EXPECT_EQ(Time::MilliecondsToTicks(c.milliseconds), c.ticks) << c.milliseconds;
}

#endif  // !_WIN32

// The counter must work before StaticInit has ever run, and repeated init and shutdown calls must
// not make it go backwards.
TEST(TimeTest, CounterRunsForwardWithoutStaticInit)
{
    const unsigned long long first = Time::GetPerformanceTime();
    const unsigned long long second = Time::GetPerformanceTime();
    // A zero reading would suggest the counter was never read.
    EXPECT_NE(first, 0ull);
    EXPECT_GE(second, first);

    // Each call is made twice to check that repeated init and shutdown calls are accepted.
    Time::StaticInit();
    Time::StaticInit();
    Time::StaticShutdown();
    Time::StaticShutdown();
    EXPECT_GE(Time::GetPerformanceTime(), second);
}

// POSIX time-zone rules and localtime_r; the Windows C runtime reads TZ in a
// form of its own.
#if !defined(_WIN32)

// Sets TZ for one test and puts the old value back afterwards.
class TimeZoneTest : public ::testing::Test {
protected:
    // TZ is recorded only when it is set, so an empty m_saved means "unset", which is different
    // from "set to the empty string".
    void SetUp() override
    {
        if (const char* tz = getenv("TZ"))
            m_saved = tz;
    }
    void TearDown() override
    {
        if (m_saved)
            setenv("TZ", m_saved->c_str(), 1);
        else
            unsetenv("TZ");
        // tzset makes the C library reread TZ; localtime_r is not required to do that itself, so
        // it could keep using the old zone.
        tzset();
    }
    // A null zone unsets TZ, which lets tests compare the unset case with the empty-string case.
    static void UseZone(const char* tz)
    {
        if (tz)
            setenv("TZ", tz, 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_saved;
};

#endif  // !_WIN32

// An interval's plain text is "<n> s", so removing the last two characters leaves the signed
// count; for example, "-1 s" becomes "-1".
long long SecondsOf(const TimePoint& p)
{
    const std::string text = (p - TimePoint::Epoch()).ToStringA();
    return std::stoll(text.substr(0, text.size() - 2));
}

// Date separators may be '-', '/' or '.' in any mix, and the output always uses '-'; out-of-range
// fields roll forward, so month 13 becomes January of the next year and second 60 becomes the next
// minute.
TEST(UTCStringTest, AcceptedTexts)
{
    const struct {
        const char* text;
        const char* normalised;
        // The expected count of whole seconds since 1970-01-01 00:00:00 UTC; it is negative before
        // that date.
        long long seconds;
    } cases[] = {
        {"2015-06-07 08:09:10 UTC", "2015-06-07 08:09:10 UTC", 1433664550},
        {"2015/06/07 08:09:10 UTC", "2015-06-07 08:09:10 UTC", 1433664550},
        {"2015.06-07 08:09:10 UTC", "2015-06-07 08:09:10 UTC", 1433664550},
        {"2015-06/07 08:09:10 UTC", "2015-06-07 08:09:10 UTC", 1433664550},
        {"1970-01-01 00:00:00 UTC", "1970-01-01 00:00:00 UTC", 0},
        // Out-of-range fields are normalised, not refused.
        {"2015-13-01 00:00:00 UTC", "2016-01-01 00:00:00 UTC", 1451606400},
        {"2015-02-30 12:00:00 UTC", "2015-03-02 12:00:00 UTC", 1425297600},
        {"2000-02-29 23:59:60 UTC", "2000-03-01 00:00:00 UTC", 951868800},
#if !defined(_WIN32)
        // The Windows C runtime has no calendar before 1970.
        {"1969-12-31 23:59:59 UTC", "1969-12-31 23:59:59 UTC", -1},
#endif
    };
    for (const auto& c : cases) {
        const TimePoint p = TimePoint::UTCString(std::string(c.text));
        // With false, ToStringA keeps the " UTC" suffix, so the output has the same form as the
        // parser's input.
        EXPECT_EQ(p.ToStringA(false), c.normalised) << c.text;
        EXPECT_EQ(SecondsOf(p), c.seconds) << c.text;

        const std::string text(c.text);
        // Widening byte by byte works because every accepted text is ASCII; the wide overload must
        // give an equal point.
        const TimePoint w = TimePoint::UTCString(std::wstring(text.begin(), text.end()));
        EXPECT_TRUE(w == p) << c.text;
    }
}

TEST(UTCStringTest, RejectedTexts)
{
    // Each text breaks the format in exactly one way: suffix missing or different, wrong field
    // width, wrong separator, extra or leading spaces, trailing characters, lowercase "utc", or
    // non-ASCII bytes.
    const char* cases[] = {
        "",
        "2015-06-07 08:09:10",
        "2015-6-07 08:09:10 UTC",
        "2015-06-07T08:09:10 UTC",
        " 2015-06-07 08:09:10 UTC",
        "2015-06-07 08:09:10 UTC ",
        "x2015-06-07 08:09:10 UTC",
        "2015-06-07 08:09:10 UTCx",
        "2015-06-07  08:09:10 UTC",
        "2015_06_07 08:09:10 UTC",
        "2015-06-07 08.09.10 UTC",
        "2015-06-07 08:09:10 utc",
        "2015-06-07 08:09:10 GMT",
        "15-06-07 08:09:10 UTC",
        "2015-06-07 8:09:10 UTC",
        "\xef\xbc\x92\x30\x31\x35-06-07 08:09:10 UTC",
    };
    for (const char* text : cases) {
        try {
            TimePoint::UTCString(std::string(text));
            // This is reached only when parsing does not throw.
            ADD_FAILURE() << "accepted: '" << text << "'";
        } catch (const std::runtime_error& e) {
            // The message must match exactly; the same text is expected for every kind of
            // rejection.
            EXPECT_STREQ(e.what(), "time string expected in format: YYYY-MM-DD HH:MM:SS UTC") << text;
        }
    }
    // The wide overload applies the same rule, so a missing suffix throws there too.
    EXPECT_THROW(TimePoint::UTCString(std::wstring(L"2015-06-07 08:09:10")), std::runtime_error);
}

#if !defined(_WIN32)
TEST_F(TimeZoneTest, UTCStringIgnoresAndKeepsTheTimeZone)
{
    // The zones cover unset, empty, UTC, a zone with northern-hemisphere DST, a fixed half-hour
    // offset and a zone with southern-hemisphere DST; the parse result must not depend on any of
    // them.
    const char* zones[] = {nullptr, "", "UTC0", "EST5EDT,M3.2.0,M11.1.0", "IST-5:30", "NZST-12NZDT,M9.5.0,M4.1.0/3"};
    for (const char* zone : zones) {
        UseZone(zone);
        // Both a June date and a January date are parsed, so daylight saving in either hemisphere
        // would show up as a wrong count.
        const TimePoint summer = TimePoint::UTCString(std::string("2015-06-07 08:09:10 UTC"));
        const TimePoint winter = TimePoint::UTCString(std::string("2015-01-07 08:09:10 UTC"));
        EXPECT_EQ(SecondsOf(summer), 1433664550) << (zone ? zone : "(unset)");
        EXPECT_EQ(SecondsOf(winter), 1420618150) << (zone ? zone : "(unset)");

        // Parsing must leave TZ exactly as it was, including leaving it unset.
        const char* after = getenv("TZ");
        if (zone) {
            ASSERT_NE(after, nullptr);
            EXPECT_STREQ(after, zone);
        } else {
            EXPECT_EQ(after, nullptr);
        }
    }
}

// Parsing must not change the process-wide zone, even briefly; another thread keeps converting a
// fixed time to local time and counts every result that is not at the IST offset.
TEST_F(TimeZoneTest, ParsingDoesNotDisturbLocalTimeInOtherThreads)
{
    UseZone("IST-5:30");
    std::atomic<bool> done{false};
    std::atomic<int> wrongOffsets{0};
    std::thread observer([&] {
        // 43200 s is 12:00 UTC on 1970-01-01, which is 17:30 under IST-5:30.
        const time_t noon = 43200;
        while (!done.load()) {
            tm local;
            localtime_r(&noon, &local);
            if (local.tm_hour != 17 || local.tm_min != 30)
                ++wrongOffsets;
        }
    });
    // Many parses give the observer thread many chances to overlap one of them.
    for (int i = 0; i < 3000; ++i)
        TimePoint::UTCString(std::string("2015-06-07 08:09:10 UTC"));
    done = true;
    // The thread is joined before the count is read, so every check it made is counted.
    observer.join();
    EXPECT_EQ(wrongOffsets.load(), 0);
}

TEST_F(TimeZoneTest, LocalFormFollowsTheZone)
{
    UseZone("IST-5:30");
    const TimePoint epoch = TimePoint::Epoch();
    // Under IST-5:30 the epoch is 05:30 local time, while the UTC Hour stays 0.
    EXPECT_EQ(epoch.ToLocalStringA(), "1970-01-01 05:30:00");
    EXPECT_EQ(epoch.ToLocalStringW(), L"1970-01-01 05:30:00");
    EXPECT_EQ(epoch.LocalHour(), 5);
    EXPECT_EQ(epoch.LocalMinute(), 30);
    EXPECT_EQ(epoch.Hour(), 0);

    // EST5 is five hours west with no DST, so 2020-01-01 03:04:05 UTC is 2019-12-31 22:04:05 local
    // time, a Tuesday.
    UseZone("EST5");
    const TimePoint p = TimePoint::UTCString(std::string("2020-01-01 03:04:05 UTC"));
    EXPECT_EQ(p.LocalYear(), 2019);
    EXPECT_EQ(p.LocalMonth(), 12);
    EXPECT_EQ(p.LocalDay(), 31);
    EXPECT_EQ(p.LocalDayOfWeek(), 2);
    EXPECT_EQ(p.LocalHour(), 22);
    EXPECT_EQ(p.LocalSecond(), 5);
}

#endif  // !_WIN32

TEST(TimePointTest, TextFormsAndFields)
{
    const TimePoint epoch = TimePoint::Epoch();
    EXPECT_EQ(epoch.ToStringA(false), "1970-01-01 00:00:00 UTC");
    // With true, the " UTC" suffix is dropped.
    EXPECT_EQ(epoch.ToStringA(true), "1970-01-01 00:00:00");
    EXPECT_EQ(epoch.ToStringW(false), L"1970-01-01 00:00:00 UTC");
    EXPECT_EQ(epoch.ToStringW(true), L"1970-01-01 00:00:00");
    // 1970-01-01 was a Thursday, so 4 means days are counted from Sunday as 0.
    EXPECT_EQ(epoch.DayOfWeek(), 4);

    const TimePoint p = TimePoint::UTCString(std::string("2020-01-02 03:04:05 UTC"));
    EXPECT_EQ(p.Year(), 2020);
    EXPECT_EQ(p.Month(), 1);
    EXPECT_EQ(p.Day(), 2);
    EXPECT_EQ(p.DayOfWeek(), 4);
    EXPECT_EQ(p.Hour(), 3);
    EXPECT_EQ(p.Minute(), 4);
    EXPECT_EQ(p.Second(), 5);
}

TEST(TimePointTest, ArithmeticKeepsTheFieldsInStep)
{
    TimePoint p = TimePoint::UTCString(std::string("2015-12-31 23:00:00 UTC"));
    // Adding one day across the year boundary moves 2015-12-31 23:00 to 2016-01-01 23:00, and the
    // difference is exactly 86400 s.
    const TimePoint next = p + TimeInterval::FromDays(1);
    EXPECT_EQ(next - p, TimeInterval::FromSeconds(86400));
    EXPECT_EQ(next.ToStringA(false), "2016-01-01 23:00:00 UTC");
    EXPECT_EQ((next - TimeInterval::FromHours(24)).ToStringA(true), "2015-12-31 23:00:00");

    // += returns the updated point, so the copy and p must be equal afterwards.
    const TimePoint copy = (p += TimeInterval::FromHours(1));
    EXPECT_EQ(p.ToStringA(false), "2016-01-01 00:00:00 UTC");
    EXPECT_TRUE(copy == p);
    // Going one second back from 2016-01-01 00:00:00 crosses into 2015, so both Year and Second
    // change.
    p -= TimeInterval::FromSeconds(1);
    EXPECT_EQ(p.Year(), 2015);
    EXPECT_EQ(p.Second(), 59);

    TimePoint assigned = TimePoint::Epoch();
    assigned = next;
    EXPECT_EQ(assigned.ToStringA(false), next.ToStringA(false));

    EXPECT_TRUE(p < next);
    EXPECT_TRUE(p <= next);
    EXPECT_TRUE(next > p);
    EXPECT_TRUE(next >= next);
    EXPECT_TRUE(p != next);
    // This depends on the machine clock being later than 2020.
    EXPECT_TRUE(TimePoint::Now() > TimePoint::UTCString(std::string("2020-01-01 00:00:00 UTC")));
}

TEST(TimeIntervalTest, TextForms)
{
    // The plain form is the signed second count; the pretty form splits the magnitude into 365-day
    // years, weeks, days, hours, minutes and seconds, with a minus sign only at the front. For
    // example, -90 becomes "-0y 0w 0d 0h 1m 30s", and CreateFrom(1,1,1,1,1,1) is
    // 31536000+604800+86400+3600+60+1 = 32230861.
    const struct {
        TimeInterval interval;
        const char* plain;
        const char* pretty;
    } cases[] = {
        {TimeInterval::Zero(), "0 s", "0y 0w 0d 0h 0m 0s"},
        {TimeInterval::FromSeconds(42), "42 s", "0y 0w 0d 0h 0m 42s"},
        {TimeInterval::FromSeconds(-5), "-5 s", "-0y 0w 0d 0h 0m 5s"},
        {TimeInterval::FromSeconds(-90), "-90 s", "-0y 0w 0d 0h 1m 30s"},
        {TimeInterval::FromSeconds(-61), "-61 s", "-0y 0w 0d 0h 1m 1s"},
        {TimeInterval::FromSeconds(90061), "90061 s", "0y 0w 1d 1h 1m 1s"},
        {TimeInterval::FromSeconds(694861), "694861 s", "0y 1w 1d 1h 1m 1s"},
        {TimeInterval::CreateFrom(1, 1, 1, 1, 1, 1), "32230861 s", "1y 1w 1d 1h 1m 1s"},
        {TimeInterval::FromYears(2) + TimeInterval::FromSeconds(59), "63072059 s", "2y 0w 0d 0h 0m 59s"},
        {TimeInterval::FromDays(6) + TimeInterval::FromHours(23), "601200 s", "0y 0w 6d 23h 0m 0s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.interval.ToStringA(), c.plain);
        EXPECT_EQ(c.interval.ToPrettyStringA(), c.pretty);
        const std::string plain(c.plain), pretty(c.pretty);
        // The wide forms must match the narrow ones character for character.
        EXPECT_EQ(c.interval.ToStringW(), std::wstring(plain.begin(), plain.end()));
        EXPECT_EQ(c.interval.ToPrettyStringW(), std::wstring(pretty.begin(), pretty.end()));
    }
}

TEST(TimeIntervalTest, UnitsAndArithmetic)
{
    EXPECT_EQ(TimeInterval::FromWeeks(1), TimeInterval::FromDays(7));
    // A year is a fixed 365 days and takes no account of leap years.
    EXPECT_EQ(TimeInterval::FromYears(1), TimeInterval::FromDays(365));
    EXPECT_EQ(TimeInterval::FromDays(1), TimeInterval::FromHours(24));
    EXPECT_EQ(TimeInterval::FromHours(1), TimeInterval::FromMinutes(60));
    EXPECT_EQ(TimeInterval::FromMinutes(1), TimeInterval::FromSeconds(60));

    // Division truncates toward zero, so -7/2 gives -3, not -4.
    EXPECT_EQ(TimeInterval::FromSeconds(-7) / 2, TimeInterval::FromSeconds(-3));
    EXPECT_EQ(TimeInterval::FromSeconds(7) * -2, TimeInterval::FromSeconds(-14));
    EXPECT_EQ(-TimeInterval::FromSeconds(7), TimeInterval::FromSeconds(-7));
    EXPECT_EQ(+TimeInterval::FromSeconds(7), TimeInterval::FromSeconds(7));
    EXPECT_EQ(TimeInterval::FromSeconds(7) - TimeInterval::FromSeconds(9), TimeInterval::FromSeconds(-2));

    TimeInterval i = TimeInterval::Zero();
    i.AddYears(1);
    i.AddWeeks(1);
    i.AddDays(1);
    i.AddHours(1);
    i.AddMinutes(1);
    i.AddSeconds(1);
    // Adding one of each unit must equal CreateFrom with the same counts, whatever the order of
    // the calls.
    EXPECT_EQ(i, TimeInterval::CreateFrom(1, 1, 1, 1, 1, 1));
    i.SubtractYears(1);
    i.SubtractWeeks(1);
    i.SubtractDays(1);
    i.SubtractHours(1);
    i.SubtractMinutes(1);
    // Subtracting two seconds instead of one leaves -1 s, which checks that the subtract methods
    // can go below zero.
    i.SubtractSeconds(2);
    EXPECT_EQ(i, TimeInterval::FromSeconds(-1));

    i *= 10;
    EXPECT_EQ(i, TimeInterval::FromSeconds(-10));
    // -10/3 truncates toward zero and gives -3.
    i /= 3;
    EXPECT_EQ(i, TimeInterval::FromSeconds(-3));
    (i += TimeInterval::FromSeconds(5)) -= TimeInterval::FromSeconds(1);
    // The compound operators return the interval itself, so the chain gives -3+5-1 = 1.
    EXPECT_EQ(i, TimeInterval::FromSeconds(1));

    EXPECT_TRUE(TimeInterval::FromSeconds(-1) < TimeInterval::Zero());
    EXPECT_TRUE(TimeInterval::Zero() <= TimeInterval::Zero());
    EXPECT_TRUE(TimeInterval::FromSeconds(1) > TimeInterval::Zero());
    EXPECT_TRUE(TimeInterval::FromSeconds(1) >= TimeInterval::FromSeconds(1));
    EXPECT_TRUE(TimeInterval::FromSeconds(1) != TimeInterval::Zero());
}

// StartTimer marks one start; each StopTimer adds the ticks since that start to the named entry
// and counts one stop. Names are case-sensitive, so "a" and "A" are separate entries.
TEST(TimerSetTest, StopsAccumulateFromOneStart)
{
    TimerSet timers;
    EXPECT_TRUE(timers.GetTimers().empty());
    EXPECT_EQ(timers.GetTotalTicks(), 0ull);

    const unsigned long long before = Time::GetPerformanceTime();
    timers.StartTimer();
    timers.StopTimer("a");
    timers.StopTimer("a");
    timers.StopTimer("A");
    const unsigned long long span = Time::GetPerformanceTime() - before;

    const auto& map = timers.GetTimers();
    ASSERT_EQ(map.size(), 2u);
    const TimerSet::Timer a = map.at("a");
    const TimerSet::Timer upper = map.at("A");
    EXPECT_EQ(a.stops, 2u);
    EXPECT_EQ(upper.stops, 1u);
    // The total is the sum over every entry.
    EXPECT_EQ(timers.GetTotalTicks(), a.ticks + upper.ticks);
    // Each stop measures from the one start, so none exceeds the whole span.
    EXPECT_LE(upper.ticks, span);
    // "a" was stopped twice, and each stop is at most span ticks, so its total is at most twice
    // span.
    EXPECT_LE(a.ticks, 2 * span);

    // The copy must carry over the entries and the total.
    TimerSet copy(timers);
    EXPECT_EQ(copy.GetTotalTicks(), timers.GetTotalTicks());
    EXPECT_EQ(copy.GetTimers().size(), 2u);
}

}  // namespace
