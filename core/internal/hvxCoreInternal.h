#pragma once

// State shared between the core library's own sources; not for users.

namespace hvx::internal {

// Process arguments stored by CaptureProcessArguments (0 and null until then).
extern int g_argc;
extern char** g_argv;
extern char** g_envp;

}  // namespace hvx::internal
