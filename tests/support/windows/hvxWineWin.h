#pragma once

// Whether a Windows test program runs under Wine, for the cases where Wine
// is known to behave unlike Windows.

#include <windows.h>

namespace hvx::test {

// Wine says who it is through an export of its ntdll.
inline bool RunningUnderWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

}  // namespace hvx::test
