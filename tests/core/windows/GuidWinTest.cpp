// New identifiers of the Windows build for each status the system's UUID
// generator can give. Wine's generator always says RPC_S_OK, so the status
// is fed through the library's import of UuidCreate.

#include <gtest/gtest.h>

#include <windows.h>
#include <rpc.h>

#include <cstring>

#include "hvxGuid.h"
#include "windows/hvxImportPatchWin.h"

namespace {

using UuidCreateFunction = RPC_STATUS(RPC_ENTRY*)(UUID*);

UuidCreateFunction s_systemUuidCreate = nullptr;
RPC_STATUS s_status = RPC_S_OK;

// The system's identifier with the status of the case; a failing status
// leaves bytes that are not zero, as a failing generator may.
RPC_STATUS RPC_ENTRY UuidCreateWithStatus(UUID* uuid)
{
    s_systemUuidCreate(uuid);
    if (s_status != RPC_S_OK && s_status != RPC_S_UUID_LOCAL_ONLY)
        std::memset(uuid, 0xA5, sizeof *uuid);
    return s_status;
}

TEST(GUIDIdentifierWinTest, OnlyAFailureOfTheGeneratorGivesTheZeroUuid)
{
    hvx::test::ImportPatch patch(L"hvxCore.dll", "rpcrt4.dll", "UuidCreate",
                                 reinterpret_cast<void*>(&UuidCreateWithStatus));
    ASSERT_TRUE(patch.Active());
    s_systemUuidCreate = reinterpret_cast<UuidCreateFunction>(patch.Original());

    const struct {
        const char* what;
        RPC_STATUS status;
        bool zero;
    } cases[] = {
        {"ok", RPC_S_OK, false},
        // Unique on this machine only (no network address): still a new identifier.
        {"local only", RPC_S_UUID_LOCAL_ONLY, false},
        {"no address", RPC_S_UUID_NO_ADDRESS, true},
        {"out of memory", RPC_S_OUT_OF_MEMORY, true},
    };
    for (const auto& c : cases) {
        s_status = c.status;
        const GUIDIdentifier first;
        const GUIDIdentifier second;
        EXPECT_EQ(first.IsZero(), c.zero) << c.what << ": " << first.ToStringA(false);
        EXPECT_EQ(second.IsZero(), c.zero) << c.what;
        if (!c.zero) {
            EXPECT_TRUE(first != second) << c.what << ": every new identifier equal";
        }
    }
    s_status = RPC_S_OK;
}

}  // namespace
