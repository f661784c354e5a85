#pragma once

// State shared between the core library's own sources; not for users.

#include <string>

namespace hvx::internal {

// Process arguments stored by CaptureProcessArguments (0 and null until then).
extern int g_argc;
extern char** g_argv;
extern char** g_envp;

#if defined(_WIN32)
// The absolute form of a path as the system makes it (relative to the current
// folder); empty when it cannot, or for an empty path or one holding a zero.
std::wstring AbsolutePathW(const std::wstring& path);
#endif

}  // namespace hvx::internal
