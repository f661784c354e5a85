#pragma once

// Blocks of XML pools and body copies are kept for later calls only while a
// session lives, as in a program that talks to a server: a benchmark that
// parses or reads answers without one holds this session for its whole run.

#include "KXSession.h"

namespace hvx::bench {

inline SmartPtr<KXSession> SessionForTheRun()
{
    return KXSession::CreateOne("http://127.0.0.1:1/svc", SmartPtr<IKXSLAuthModule>());
}

}  // namespace hvx::bench
