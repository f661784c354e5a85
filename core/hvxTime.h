/*
 * Declares a tick counter (Time), a signed span of whole seconds (TimeInterval), a calendar
 * instant (TimePoint) and a map of named stopwatches (TimerSet). TimePoint stores whole seconds
 * and caches UTC and local tm forms; RefreshTimes recomputes them in each constructor taking
 * seconds and in each mutator, and every field accessor reads only these caches. As a friend,
 * TimePoint reads the raw seconds of TimeInterval and uses its private constructor, so point minus
 * point gives an interval and point plus interval gives a point. TimerSet reads
 * Time::GetPerformanceTime and keeps raw ticks, not seconds.
 */
#pragma once

// Performance counter, calendar instants, spans of whole seconds and named
// stopwatches.

#include <ctime>
#include <string>
#include <unordered_map>

#include "hvxCoreExport.h"
#include "hvxString.h"

// Static high-resolution monotonic counter. On Linux a tick is a nanosecond;
// on Windows it is a unit of the system's performance counter, whose rate
// varies between machines: convert with the members below.
class HVXCORE_API Time {
public:
    // Counted; every StaticInit is matched by one StaticShutdown.
    static void StaticInit();
    static void StaticShutdown();

    // The counter now, in ticks; 0 when the clock cannot be read.
    static unsigned long long GetPerformanceTime();
    // Divide a difference of two GetPerformanceTime readings by this to get seconds.
    static unsigned long long GetFrequency();

    // All conversions are single precision.
    static float PerformanceTimeToSeconds(unsigned long long ticks);
    static float PerformanceTimeToMilliSeconds(unsigned long long ticks);
    static unsigned long long SecondsToTicks(float seconds);
    static unsigned long long MilliecondsToTicks(float milliseconds);

private:
    // StaticInit calls minus StaticShutdown calls, changed atomically.
    static long s_initialised;
#if defined(_WIN32)
    // Ticks per second, read from the system once.
    static unsigned long long s_frequency;
#endif
};

// Signed span of whole seconds; a year is 365 days.
class HVXCORE_API TimeInterval {
public:
    // The seconds constructor is private, so these factories are the only way for outside code to
    // make an interval.
    static TimeInterval Zero();
    static TimeInterval FromSeconds(long long n);
    static TimeInterval FromMinutes(long long n);
    static TimeInterval FromHours(long long n);
    static TimeInterval FromDays(long long n);
    static TimeInterval FromWeeks(long long n);
    static TimeInterval FromYears(long long n);
    static TimeInterval CreateFrom(long long years, long long weeks, long long days, long long hours,
                                   long long minutes, long long seconds);

    // Each unit has a fixed length: AddYears(1) adds 31536000 s whatever the calendar, and
    // AddDays(1) adds 86400 s.
    void AddSeconds(long long n) { m_seconds += n; }
    void AddMinutes(long long n) { m_seconds += n * kMinute; }
    void AddHours(long long n) { m_seconds += n * kHour; }
    void AddDays(long long n) { m_seconds += n * kDay; }
    void AddWeeks(long long n) { m_seconds += n * kWeek; }
    void AddYears(long long n) { m_seconds += n * kYear; }
    void SubtractSeconds(long long n) { m_seconds -= n; }
    void SubtractMinutes(long long n) { m_seconds -= n * kMinute; }
    void SubtractHours(long long n) { m_seconds -= n * kHour; }
    void SubtractDays(long long n) { m_seconds -= n * kDay; }
    void SubtractWeeks(long long n) { m_seconds -= n * kWeek; }
    void SubtractYears(long long n) { m_seconds -= n * kYear; }

    TimeInterval operator+(const TimeInterval& o) const { return TimeInterval(m_seconds + o.m_seconds); }
    TimeInterval operator-(const TimeInterval& o) const { return TimeInterval(m_seconds - o.m_seconds); }
    TimeInterval& operator+=(const TimeInterval& o)
    {
        m_seconds += o.m_seconds;
        return *this;
    }
    TimeInterval& operator-=(const TimeInterval& o)
    {
        m_seconds -= o.m_seconds;
        return *this;
    }
    TimeInterval operator*(long long n) const { return TimeInterval(m_seconds * n); }
    // Integer division truncates toward zero: 7 s / 2 gives 3 s, and -7 s / 2 gives -3 s.
    TimeInterval operator/(long long n) const { return TimeInterval(m_seconds / n); }
    TimeInterval& operator*=(long long n)
    {
        m_seconds *= n;
        return *this;
    }
    TimeInterval& operator/=(long long n)
    {
        m_seconds /= n;
        return *this;
    }
    TimeInterval operator-() const { return TimeInterval(-m_seconds); }
    TimeInterval operator+() const { return *this; }
    TimeInterval(const TimeInterval&) = default;
    TimeInterval& operator=(const TimeInterval&) = default;

    bool operator==(const TimeInterval& o) const { return m_seconds == o.m_seconds; }
    bool operator!=(const TimeInterval& o) const { return m_seconds != o.m_seconds; }
    bool operator<(const TimeInterval& o) const { return m_seconds < o.m_seconds; }
    bool operator<=(const TimeInterval& o) const { return m_seconds <= o.m_seconds; }
    bool operator>(const TimeInterval& o) const { return m_seconds > o.m_seconds; }
    bool operator>=(const TimeInterval& o) const { return m_seconds >= o.m_seconds; }

    // "-5 s", "0 s", "42 s"
    std::string ToStringA() const
    {
        char buffer[256];
        const bool negative = m_seconds < 0;
        // The sign is printed apart from the magnitude, so -5 gives "-5 s".
        sprintf_s(buffer, sizeof(buffer), "%s%lld s", negative ? "-" : "", Magnitude());
        return buffer;
    }
    std::wstring ToStringW() const
    {
        wchar_t buffer[256];
        const bool negative = m_seconds < 0;
        swprintf_s(buffer, 256, L"%s%lld s", negative ? L"-" : L"", Magnitude());
        return buffer;
    }
    // "1y 1w 1d 1h 1m 1s", "-0y 0w 0d 0h 1m 30s"
    std::string ToPrettyStringA() const
    {
        long long y, w, d, h, m, s;
        // CalcComponents splits the magnitude and returns only the sign, so the sign appears once
        // in front and every component is non-negative: -90 s prints as "-0y 0w 0d 0h 1m 30s".
        const bool negative = CalcComponents(&y, &w, &d, &h, &m, &s);
        char buffer[256];
        sprintf_s(buffer, sizeof(buffer), "%s%lldy %lldw %lldd %lldh %lldm %llds", negative ? "-" : "", y, w,
                  d, h, m, s);
        return buffer;
    }
    std::wstring ToPrettyStringW() const
    {
        long long y, w, d, h, m, s;
        const bool negative = CalcComponents(&y, &w, &d, &h, &m, &s);
        wchar_t buffer[256];
        swprintf_s(buffer, 256, L"%s%lldy %lldw %lldd %lldh %lldm %llds", negative ? L"-" : L"", y, w, d, h,
                   m, s);
        return buffer;
    }

private:
    // Lets TimePoint arithmetic read m_seconds and build intervals with the private constructor.
    friend class TimePoint;

    static constexpr long long kMinute = 60;
    static constexpr long long kHour = 3600;
    static constexpr long long kDay = 86400;
    static constexpr long long kWeek = 604800;
    // 365 days of 86400 s; no leap days.
    static constexpr long long kYear = 31536000;

    explicit TimeInterval(long long seconds) : m_seconds(seconds) {}

    long long Magnitude() const { return m_seconds < 0 ? -m_seconds : m_seconds; }

    bool CalcComponents(long long* years, long long* weeks, long long* days, long long* hours,
                        long long* minutes, long long* seconds) const
    {
        *years = *weeks = *days = *hours = *minutes = 0;
        // Greedy split from the largest unit down: 694861 s gives 1w 1d 1h 1m 1s, since 604800 +
        // 86400 + 3600 + 60 + 1 = 694861.
        long long m = Magnitude();
        // Each guard only skips a quotient that would be zero; the result is the same without it.
        if (m >= kYear) {
            *years = m / kYear;
            m %= kYear;
        }
        if (m >= kWeek) {
            *weeks = m / kWeek;
            m %= kWeek;
        }
        if (m >= kDay) {
            *days = m / kDay;
            m %= kDay;
        }
        if (m >= kHour) {
            *hours = m / kHour;
            m %= kHour;
        }
        if (m >= kMinute) {
            *minutes = m / kMinute;
            m %= kMinute;
        }
        *seconds = m;
        // The sign comes from m_seconds, not from the magnitude that was split.
        return m_seconds < 0;
    }

    long long m_seconds;
};

// Calendar instant in whole seconds since 1970-01-01 00:00:00 UTC, with its
// UTC and local broken-down forms kept in step with the seconds.
class HVXCORE_API TimePoint {
public:
    static TimePoint Now();
    static TimePoint Epoch();
    // Parses "YYYY-MM-DD HH:MM:SS UTC" (date separators '-', '/' or '.');
    // throws std::runtime_error for any other text. Fields are normalised,
    // not range-checked.
    static TimePoint UTCString(const std::string& text);
    static TimePoint UTCString(const std::wstring& text);

    // A copy takes the cached tm forms as they are, while assignment recomputes them from the
    // seconds, so the local form follows the time zone in force at that moment.
    TimePoint(const TimePoint&) = default;
    TimePoint& operator=(const TimePoint& other)
    {
        m_seconds = other.m_seconds;
        RefreshTimes();
        return *this;
    }

    // These read m_utc: tm years count from 1900 and months from 0, and DayOfWeek 0 is Sunday.
    int Year() const { return m_utc.tm_year + 1900; }
    int Month() const { return m_utc.tm_mon + 1; }
    int Day() const { return m_utc.tm_mday; }
    int DayOfWeek() const { return m_utc.tm_wday; }
    int Hour() const { return m_utc.tm_hour; }
    int Minute() const { return m_utc.tm_min; }
    int Second() const { return m_utc.tm_sec; }
    // These read m_local, made by the last refresh; a later time zone change shows only after the
    // next refresh.
    int LocalYear() const { return m_local.tm_year + 1900; }
    int LocalMonth() const { return m_local.tm_mon + 1; }
    int LocalDay() const { return m_local.tm_mday; }
    int LocalDayOfWeek() const { return m_local.tm_wday; }
    int LocalHour() const { return m_local.tm_hour; }
    int LocalMinute() const { return m_local.tm_min; }
    int LocalSecond() const { return m_local.tm_sec; }

    std::string ToStringA(bool noZoneSuffix) const
    {
        char buffer[256];
        // Fixed-width, zero-padded fields; with the suffix, the text has the form UTCString
        // parses, with '-' separators.
        sprintf_s(buffer, sizeof(buffer), "%04d-%02d-%02d %02d:%02d:%02d%s", Year(), Month(), Day(), Hour(),
                  Minute(), Second(), noZoneSuffix ? "" : " UTC");
        return buffer;
    }
    std::wstring ToStringW(bool noZoneSuffix) const
    {
        wchar_t buffer[256];
        swprintf_s(buffer, 256, L"%04d-%02d-%02d %02d:%02d:%02d%s", Year(), Month(), Day(), Hour(), Minute(),
                   Second(), noZoneSuffix ? L"" : L" UTC");
        return buffer;
    }
    // No zone suffix, because the fields are local time.
    std::string ToLocalStringA() const
    {
        char buffer[256];
        sprintf_s(buffer, sizeof(buffer), "%04d-%02d-%02d %02d:%02d:%02d", LocalYear(), LocalMonth(),
                  LocalDay(), LocalHour(), LocalMinute(), LocalSecond());
        return buffer;
    }
    std::wstring ToLocalStringW() const
    {
        wchar_t buffer[256];
        swprintf_s(buffer, 256, L"%04d-%02d-%02d %02d:%02d:%02d", LocalYear(), LocalMonth(), LocalDay(),
                   LocalHour(), LocalMinute(), LocalSecond());
        return buffer;
    }

    TimeInterval operator-(const TimePoint& o) const { return TimeInterval(m_seconds - o.m_seconds); }
    // The result is built through the seconds constructor, so its tm forms are fresh.
    TimePoint operator+(const TimeInterval& i) const { return TimePoint(m_seconds + i.m_seconds); }
    TimePoint operator-(const TimeInterval& i) const { return TimePoint(m_seconds - i.m_seconds); }
    // Refreshes this object, then returns a copy of it.
    TimePoint operator+=(const TimeInterval& i)
    {
        m_seconds += i.m_seconds;
        RefreshTimes();
        return *this;
    }
    TimePoint operator-=(const TimeInterval& i)
    {
        m_seconds -= i.m_seconds;
        RefreshTimes();
        return *this;
    }

    bool operator==(const TimePoint& o) const { return m_seconds == o.m_seconds; }
    bool operator!=(const TimePoint& o) const { return m_seconds != o.m_seconds; }
    bool operator<(const TimePoint& o) const { return m_seconds < o.m_seconds; }
    bool operator<=(const TimePoint& o) const { return m_seconds <= o.m_seconds; }
    bool operator>(const TimePoint& o) const { return m_seconds > o.m_seconds; }
    bool operator>=(const TimePoint& o) const { return m_seconds >= o.m_seconds; }

private:
    // Reached only through Now.
    TimePoint();
    // Construction from seconds always refreshes, so the tm forms match m_seconds from the start.
    explicit TimePoint(long long seconds) : m_seconds(seconds) { RefreshTimes(); }

    // Uses the reentrant converters, which write into the members rather than into shared static
    // storage.
    void RefreshTimes()
    {
        const time_t t = static_cast<time_t>(m_seconds);
#if defined(_WIN32)
        _gmtime64_s(&m_utc, &t);
        _localtime64_s(&m_local, &t);
#else
        gmtime_r(&t, &m_utc);
        localtime_r(&t, &m_local);
#endif
    }

    // Seconds of a broken-down UTC time; normalises the fields in place.
    static long long MkGmTime(tm& fields);

    // Whole seconds since the epoch, signed; m_utc and m_local are derived from it.
    long long m_seconds;
    tm m_utc;
    tm m_local;
};

// Named accumulating stopwatches over the performance counter.
class HVXCORE_API TimerSet {
public:
    struct Timer {
        // The summed elapsed ticks of all stops of this name.
        unsigned long long ticks;
        // The number of StopTimer calls made for this name.
        unsigned int stops;
    };

    TimerSet() : m_start(0), m_total(0) {}

    // One start is shared by every name, so starting again moves the reference point for all later
    // stops.
    void StartTimer() { m_start = Time::GetPerformanceTime(); }
    // Adds the time since the last StartTimer to the named timer; the start
    // stays where it is.
    void StopTimer(const std::string& name);
    const std::unordered_map<std::string, Timer>& GetTimers() const { return m_timers; }
    // The sum of every elapsed value StopTimer has added, across all names.
    unsigned long long GetTotalTicks() const { return m_total; }

private:
    unsigned long long m_start;
    std::unordered_map<std::string, Timer> m_timers;
    unsigned long long m_total;
};
