// Start-up, session exports and the live registries: the rows of
// hvxCAPIKXSessionRows.inc are all written out by hand below.

#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "FileLogger.h"
#include "KXSLAuth.h"
#include "KXSession.h"
#include "hvxHttpEnums.h"
#include "hvxtkKXServiceLayer.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXSessionRows.inc"

namespace {

const char kLoggerName[] = "KXVendrel";
const char kPythonApplicationName[] = "KX:Vendrel for Python";
const char kMatlabApplicationName[] = "KX:Vendrel for MATLAB";
const char kNoStatusText[] = "Unknown error (eg, no response from HOLVEX KX Service Layer at all)";

// A live session and the logger it was made with (null without one), kept
// here: asking the session would wait for a call running on it, with the
// registry lock held.
struct LiveEntry {
    SmartPtr<KXSession> session;
    const ILogger* logger;
};

// Scripts may make and drop sessions from several threads: one lock guards
// both registries. They are keyed by address so that an unknown handle is
// looked up without being touched. Sessions are built before loggers, so at
// unload the loggers go first.
std::mutex s_registryLock;
std::unordered_map<const KXSession*, LiveEntry> s_liveSessions(1);
std::unordered_map<const ILogger*, SmartPtr<FileLogger>> s_liveLoggers(1);

std::once_flag s_staticInitOnce;

// The connection test hands out texts the caller never frees and that stay
// valid while the library is loaded; failure texts with their reason are
// kept here for that. Bounded: past the limit the bare text is given.
const size_t kMaxKeptTexts = 256;
std::mutex s_keptTextsLock;
std::unordered_set<std::string> s_keptTexts;

const char* KeptText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(s_keptTextsLock);
    auto found = s_keptTexts.find(text);
    if (found == s_keptTexts.end()) {
        if (s_keptTexts.size() >= kMaxKeptTexts)
            return nullptr;
        found = s_keptTexts.insert(text).first;
    }
    return found->c_str();
}

}  // namespace

namespace hvx::internal {

LiveSession FindLiveSession(KXSession* handle)
{
    LiveSession live;
    if (!handle)
        return live;
    std::lock_guard<std::mutex> lock(s_registryLock);
    auto found = s_liveSessions.find(handle);
    if (found == s_liveSessions.end())
        return live;
    live.session = found->second.session;
    auto logger = s_liveLoggers.find(found->second.logger);
    if (logger != s_liveLoggers.end())
        live.logger = logger->second;
    return live;
}

void LiveSession::LogError(const std::string& text) const noexcept
{
    try {
        if (logger)
            logger->Log(1, text);
    } catch (...) {
    }
}

}  // namespace hvx::internal

using hvx::internal::FindLiveSession;
using hvx::internal::LiveSession;

extern "C" void KXServiceLayerCAPI_StaticInit(void)
{
    hvx::internal::GuardVoid([] { std::call_once(s_staticInitOnce, [] { hvxtkKXServiceLayer::Initialize(); }); });
}

extern "C" KXSession* KXSession_Create(const char* url, int logLevel)
{
    return hvx::internal::Guard<KXSession*>(nullptr, [&]() -> KXSession* {
        if (!url)
            return nullptr;
        SmartPtr<IKXSLAuthModule> module = KXSLAuth_Annonymous::CreateOne();
        SmartPtr<FileLogger> logger;
        SmartPtr<KXSession> session;
        if (logLevel < 1) {
            session = KXSession::CreateOne(url, module);
        } else {
            logger = FileLogger::CreateOne(kLoggerName);
            logger->SetLevel(logLevel == 2 ? 2 : logLevel > 2 ? 3 : 1);
            session = KXSession::CreateOneWithLogger(url, module, logger.Get());
        }
        std::lock_guard<std::mutex> lock(s_registryLock);
        if (logger)
            s_liveLoggers.emplace(logger.Get(), logger);
        s_liveSessions.emplace(session.Get(), LiveEntry{session, logger.Get()});
        return session.Get();
    });
}

extern "C" void KXSession_Destroy(KXSession* handle)
{
    hvx::internal::GuardVoid([handle] {
        if (!handle)
            return;
        SmartPtr<KXSession> session;
        SmartPtr<FileLogger> logger;
        {
            std::lock_guard<std::mutex> lock(s_registryLock);
            auto found = s_liveSessions.find(handle);
            if (found == s_liveSessions.end())
                return;
            session = found->second.session;
            auto foundLogger = s_liveLoggers.find(found->second.logger);
            if (foundLogger != s_liveLoggers.end()) {
                logger = foundLogger->second;
                s_liveLoggers.erase(foundLogger);
            }
            s_liveSessions.erase(found);
        }
        // The logger goes first, then the session (unless a call still runs on it).
        logger = SmartPtr<FileLogger>();
        session = SmartPtr<KXSession>();
    });
}

extern "C" void KXSession_UseAutoLogon(KXSession* handle)
{
    hvx::internal::GuardVoid([handle] {
        if (LiveSession live = FindLiveSession(handle))
            live.session->ApplyAuthenticationModule(KXSLAuth_AutoLoginAuth::CreateOne());
    });
}

extern "C" void KXSession_SetCredentials(KXSession* handle, const char* domain, const char* user, const char* password)
{
    hvx::internal::GuardVoid([&] {
        if (!domain || !user || !password)
            return;
        if (LiveSession live = FindLiveSession(handle))
            live.session->ApplyAuthenticationModule(KXSLAuth_Authenticated::CreateOne(domain, user, password));
    });
}

extern "C" void KXSession_SetActAsReadUser(KXSession* handle, bool actAsReadUser)
{
    hvx::internal::GuardVoid([&] {
        if (LiveSession live = FindLiveSession(handle))
            live.session->SetActAsReadUser(actAsReadUser ? HeaderVals::eTrue : HeaderVals::eFalse);
    });
}

extern "C" bool KXSession_GetActAsReadUser(KXSession* handle)
{
    return hvx::internal::Guard<bool>(false, [&] {
        LiveSession live = FindLiveSession(handle);
        return live && live.session->GetActAsReadUser() == HeaderVals::eTrue;
    });
}

extern "C" void KXSession_IdentifyAsPython(KXSession* handle)
{
    hvx::internal::GuardVoid([&] {
        if (LiveSession live = FindLiveSession(handle))
            live.session->SetApplicationName(kPythonApplicationName);
    });
}

extern "C" void KXSession_IdentifyAsMatlab(KXSession* handle)
{
    hvx::internal::GuardVoid([&] {
        if (LiveSession live = FindLiveSession(handle))
            live.session->SetApplicationName(kMatlabApplicationName);
    });
}

extern "C" bool KXSession_TestConnection(KXSession* handle, const char** message)
{
    LiveSession live;
    try {
        live = FindLiveSession(handle);
        if (!live)
            return false;
        eHttpStatusCode status = eHttpStatusCode_Unknown;
        std::string reason;
        const bool valid = live.session->ConnectionIsValid(&status, &reason);
        if (status != eHttpStatusCode_Unknown) {
            if (message)
                *message = eHttpStatusCode_ToString(status);
            return valid;
        }
        if (!reason.empty())
            live.LogError("KXSession_TestConnection: " + reason);
        if (message) {
            // The bare text first, so scripts that look for it still find it.
            const char* text = reason.empty() ? nullptr : KeptText(std::string(kNoStatusText) + ": " + reason);
            *message = text ? text : kNoStatusText;
        }
        return valid;
    } catch (const std::exception& e) {
        live.LogError(e.what());
    } catch (...) {
    }
    return false;
}
