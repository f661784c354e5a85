/*
 * On builds other than Windows, implements the performance counter as CLOCK_MONOTONIC_RAW in
 * nanoseconds. On every platform, it implements the TimeInterval factories, the clock reading and
 * UTC-string parsing of TimePoint, and the tick accumulation of TimerSet. Parsing flows from regex
 * to tm fields to MkGmTime to the private seconds constructor of TimePoint, which refreshes the
 * broken-down forms.
 */
#include "hvxTime.h"

// g++ 12 reports a false "may be used uninitialized" inside <regex> when
// building with the sanitizers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <cstdlib>
#include <regex>
#include <stdexcept>

// The Windows counter is windows/hvxTimeWin.cpp.
#if !defined(_WIN32)

long Time::s_initialised = 0;

namespace {

// Ticks per second: one tick is a nanosecond, so tv_sec scaled by this plus tv_nsec is already a
// tick count.
const unsigned long long kFrequency = 1000000000ULL;

}  // namespace

void Time::StaticInit()
{
    // The counter needs no setup here; the call only keeps the atomic count that StaticShutdown
    // lowers again.
    __atomic_add_fetch(&s_initialised, 1L, __ATOMIC_SEQ_CST);
}

void Time::StaticShutdown()
{
    __atomic_sub_fetch(&s_initialised, 1L, __ATOMIC_SEQ_CST);
}

unsigned long long Time::GetPerformanceTime()
{
    timespec now;
    // A monotonic raw clock is not stepped by wall-clock changes, so the difference of two
    // readings is elapsed time.
    if (clock_gettime(CLOCK_MONOTONIC_RAW, &now) != 0)
        return 0;
    // Example: 2 s and 500 ns read as 2000000500 ticks.
    return static_cast<unsigned long long>(now.tv_sec) * kFrequency + static_cast<unsigned long long>(now.tv_nsec);
}

unsigned long long Time::GetFrequency()
{
    return kFrequency;
}

float Time::PerformanceTimeToSeconds(unsigned long long ticks)
{
    // Single precision keeps about 24 significant bits, so near 1e9 ticks neighbouring counts
    // within 64 give the same float.
    return static_cast<float>(ticks) / static_cast<float>(kFrequency);
}

float Time::PerformanceTimeToMilliSeconds(unsigned long long ticks)
{
    // Divides before scaling: 1500000 ticks become 0.0015 s, then 1.5 ms.
    return (static_cast<float>(ticks) / static_cast<float>(kFrequency)) * 1000.0f;
}

unsigned long long Time::SecondsToTicks(float seconds)
{
    // The cast truncates: 0.25 s gives 250000000 ticks.
    return static_cast<unsigned long long>(seconds * static_cast<float>(kFrequency));
}

unsigned long long Time::MilliecondsToTicks(float milliseconds)
{
    // 1e9 times 0.001 is 1e6 ticks per millisecond, so 2.5 ms gives 2500000 ticks.
    const float ticksPerMillisecond = static_cast<float>(kFrequency) * 0.001f;
    return static_cast<unsigned long long>(ticksPerMillisecond * milliseconds);
}

#endif  // !_WIN32

TimeInterval TimeInterval::Zero()
{
    return TimeInterval(0);
}

TimeInterval TimeInterval::FromSeconds(long long n)
{
    return TimeInterval(n);
}

TimeInterval TimeInterval::FromMinutes(long long n)
{
    return TimeInterval(n * kMinute);
}

TimeInterval TimeInterval::FromHours(long long n)
{
    return TimeInterval(n * kHour);
}

TimeInterval TimeInterval::FromDays(long long n)
{
    return TimeInterval(n * kDay);
}

TimeInterval TimeInterval::FromWeeks(long long n)
{
    return TimeInterval(n * kWeek);
}

TimeInterval TimeInterval::FromYears(long long n)
{
    return TimeInterval(n * kYear);
}

TimeInterval TimeInterval::CreateFrom(long long years, long long weeks, long long days, long long hours,
                                      long long minutes, long long seconds)
{
    // Parts are summed without normalising, so a negative part subtracts: CreateFrom(0, 0, 1, 2,
    // 0, 5) is 86400 + 7200 + 5 = 93605 s.
    return TimeInterval(years * kYear + weeks * kWeek + days * kDay + hours * kHour + minutes * kMinute + seconds);
}

#if defined(_WIN32)
// The wall clock is read once, truncated to whole seconds, and then expanded into the UTC and
// local forms.
TimePoint::TimePoint() : m_seconds(static_cast<long long>(_time64(nullptr)))
#else
TimePoint::TimePoint() : m_seconds(static_cast<long long>(time(nullptr)))
#endif
{
    RefreshTimes();
}

TimePoint TimePoint::Now()
{
    return TimePoint();
}

TimePoint TimePoint::Epoch()
{
    return TimePoint(0);
}

TimePoint TimePoint::UTCString(const std::string& text)
{
    // Static, so the pattern is compiled once; C++ makes the first-call initialisation of a local
    // static thread-safe. The whole text must match, including one space and the literal " UTC".
    static const std::regex pattern(
        "([0-9]{4})[-/\\.]([0-9]{2})[-/\\.]([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2}) UTC",
        std::regex::ECMAScript);
    std::smatch match;
    // Seven entries mean the whole match plus the six groups.
    if (!std::regex_match(text, match, pattern) || match.size() != 7)
        throw std::runtime_error("time string expected in format: YYYY-MM-DD HH:MM:SS UTC");

    // Every group holds only digits by the pattern, so strtol reads it whole.
    auto field = [&match](size_t i) { return static_cast<int>(std::strtol(match[i].str().c_str(), nullptr, 10)); };
    tm fields = {};
    // The tm fields count years from 1900 and months from 0.
    fields.tm_year = field(1) - 1900;
    fields.tm_mon = field(2) - 1;
    fields.tm_mday = field(3);
    fields.tm_hour = field(4);
    fields.tm_min = field(5);
    fields.tm_sec = field(6);
    fields.tm_isdst = -1;
    // Out-of-range fields are normalised, not rejected: day 30 in a 29-day month rolls into the
    // first day of the next month.
    return TimePoint(MkGmTime(fields));
}

TimePoint TimePoint::UTCString(const std::wstring& text)
{
    // The text is converted to UTF-8 and parsed by the narrow overload, so bad text throws the
    // same exception.
    return UTCString(ConvertString_Wide_to_UTF8(text));
}

// Both work in UTC directly, so the process-wide TZ setting is left alone.
long long TimePoint::MkGmTime(tm& fields)
{
#if defined(_WIN32)
    return static_cast<long long>(_mkgmtime64(&fields));
#else
    return static_cast<long long>(timegm(&fields));
#endif
}

void TimerSet::StopTimer(const std::string& name)
{
    // Elapsed time is measured from the last StartTimer, so two stops after one start both count
    // that time, and m_total adds it twice.
    const unsigned long long elapsed = Time::GetPerformanceTime() - m_start;
    auto found = m_timers.find(name);
    if (found != m_timers.end()) {
        found->second.ticks += elapsed;
        ++found->second.stops;
    } else {
        // The first stop of a name creates its entry with a stop count of one.
        m_timers.emplace(name, Timer{elapsed, 1});
    }
    m_total += elapsed;
}
