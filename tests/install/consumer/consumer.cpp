// Uses the core and the service layer as a C++ program outside the build
// sees them: a reference with a database key, text conversion of the core and
// a session with its HTTP client (nothing is sent).

#include <cstdio>

#include "KXEntityReference.h"
#include "KXSLAuth.h"
#include "KXSession.h"
#include "SmartPtr.h"
#include "hvxString.h"
#include "hvxtkKXServiceLayer.h"

int main()
{
    hvxtkKXServiceLayer::Initialize();
    int status = 0;
    {
        SmartPtr<RecordReference> record(new RecordReference());
        record->SetDBKey("HVX_SAMPLE_ALLOYS");
        record->SetIdentity(42);
        const std::wstring micro = ConvertString_UTF8_to_Wide("\xC2\xB5m");
        SmartPtr<KXSession> session =
            KXSession::CreateOne("http://127.0.0.1:9/svc", KXSLAuth_Annonymous::CreateOne());
        std::printf("record %s:%d, %zu wide characters, session %s\n", record->GetDBKey().c_str(),
                    record->GetIdentity(), micro.size(), session->HttpClientPtr() ? "ready" : "without client");
        if (!session->HttpClientPtr())
            status = 1;
    }
    hvxtkKXServiceLayer::Shutdown();
    return status;
}
