#pragma once

// The live registries of the flat C interface: every session made by
// KXSession_Create and its file logger stay alive here until KXSession_Destroy
// (or the unload of the library). Internal header.

#include <string>

#include "FileLogger.h"
#include "KXSession.h"
#include "SmartPtr.h"

namespace hvx::internal {

// References to a live session and its logger, held for the length of one
// export, so a session destroyed meanwhile by another thread stays valid
// until the export returns.
struct LiveSession {
    SmartPtr<KXSession> session;
    SmartPtr<FileLogger> logger;

    explicit operator bool() const { return static_cast<bool>(session); }
    // Level-1 line through the session's logger, when it has one; never throws.
    void LogError(const std::string& text) const noexcept;
};

// The live session behind a handle; empty for null and for handles that are
// not (or no longer) live sessions. The handle is never dereferenced before
// it has been found in the registry.
LiveSession FindLiveSession(KXSession* handle);

}  // namespace hvx::internal
