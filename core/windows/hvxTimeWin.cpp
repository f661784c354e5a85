// Windows counter of Time: the system's performance counter.

#include "hvxTime.h"

#include <windows.h>

// Reads the system's performance counter and converts its ticks to and from seconds and
// milliseconds using the counter's rate, which is cached in s_frequency. StaticInit counts its
// callers in s_initialised and only the first one stores the rate. StaticShutdown only lowers the
// count and leaves the cached rate in place, and GetFrequency fills the cache on demand, so
// conversions work even without either call.
long Time::s_initialised = 0;
unsigned long long Time::s_frequency = 0;

namespace {

unsigned long long QueryFrequency()
{
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency))
        return 0;
    return static_cast<unsigned long long>(frequency.QuadPart);
}

}  // namespace

void Time::StaticInit()
{
    // InterlockedIncrement returns the new count, so only the call that takes it from 0 to 1
    // queries the rate.
    if (InterlockedIncrement(&s_initialised) == 1)
        __atomic_store_n(&s_frequency, QueryFrequency(), __ATOMIC_SEQ_CST);
}

void Time::StaticShutdown()
{
    InterlockedDecrement(&s_initialised);
}

unsigned long long Time::GetPerformanceTime()
{
    LARGE_INTEGER now;
    if (!QueryPerformanceCounter(&now))
        return 0;
    return static_cast<unsigned long long>(now.QuadPart);
}

// The rate is fixed at boot, so a conversion made before any StaticInit reads
// it now rather than divide by zero.
unsigned long long Time::GetFrequency()
{
    unsigned long long frequency = __atomic_load_n(&s_frequency, __ATOMIC_SEQ_CST);
    if (frequency == 0) {
        frequency = QueryFrequency();
        __atomic_store_n(&s_frequency, frequency, __ATOMIC_SEQ_CST);
    }
    return frequency;
}

float Time::PerformanceTimeToSeconds(unsigned long long ticks)
{
    // At a rate of 10,000,000 ticks per second, 5,000,000 ticks give 0.5 seconds.
    return static_cast<float>(ticks) / static_cast<float>(GetFrequency());
}

float Time::PerformanceTimeToMilliSeconds(unsigned long long ticks)
{
    return (static_cast<float>(ticks) / static_cast<float>(GetFrequency())) * 1000.0f;
}

unsigned long long Time::SecondsToTicks(float seconds)
{
    // At a rate of 10,000,000, 0.25 seconds gives 2,500,000 ticks; the fraction is cut off, not
    // rounded.
    return static_cast<unsigned long long>(static_cast<float>(GetFrequency()) * seconds);
}

unsigned long long Time::MilliecondsToTicks(float milliseconds)
{
    return static_cast<unsigned long long>(static_cast<float>(GetFrequency()) * 0.001f * milliseconds);
}
