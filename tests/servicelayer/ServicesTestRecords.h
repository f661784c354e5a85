#pragma once

// Record references as the DataExport and DataImport tests build them, the
// XML a record reference writes, and a scripted SOAP answer.

#include <string>

#include "KXEntityReference.h"
#include "SessionFixture.h"

namespace hvx::test {

inline SmartPtr<RecordReference> TestRecord(const std::string& dbKey, int identity)
{
    SmartPtr<RecordReference> record(new RecordReference());
    record->SetDBKey(dbKey);
    record->SetIdentity(identity);
    return record;
}

inline std::string TestRecordXml(const std::string& dbKey, int identity)
{
    return "<hbt:dbKey>" + dbKey + "</hbt:dbKey><hbt:identity><hbt:recordHistoryIdentity>" +
           std::to_string(identity) + "</hbt:recordHistoryIdentity></hbt:identity>";
}

// The answer envelope around `inner`, with that status.
inline Answer SoapXml(int status, const std::string& inner)
{
    Answer a;
    a.status = status;
    a.body = SoapAnswer(inner);
    a.headers = {{"Content-Type", "text/xml"}};
    return a;
}

}  // namespace hvx::test
