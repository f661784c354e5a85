// Windows build of GUIDIdentifier over the system's RPC UUID services.

#include "hvxGuid.h"

#include <windows.h>
#include <rpc.h>

#include <cctype>
#include <cstring>
#include <cwctype>

#include "hvxString.h"

namespace {

UUID* AsUuid(unsigned char* bytes)
{
    return reinterpret_cast<UUID*>(bytes);
}

// A text the system does not take leaves the zero UUID, never stale bytes,
// as the Linux build does.
void ParseInto(unsigned char* bytes, const char* text)
{
    if (text == nullptr ||
        UuidFromStringA(reinterpret_cast<RPC_CSTR>(const_cast<char*>(text)), AsUuid(bytes)) != RPC_S_OK)
        std::memset(bytes, 0, GUIDIdentifier::sc_size);
}

void ParseInto(unsigned char* bytes, const wchar_t* text)
{
    if (text == nullptr ||
        UuidFromStringW(reinterpret_cast<RPC_WSTR>(const_cast<wchar_t*>(text)), AsUuid(bytes)) != RPC_S_OK)
        std::memset(bytes, 0, GUIDIdentifier::sc_size);
}

}  // namespace

static_assert(sizeof(UUID) == GUIDIdentifier::sc_size, "UUID layout");

GUIDIdentifier::GUIDIdentifier() : m_bytes(new unsigned char[sc_size])
{
    // "Local only" still delivers an identifier, one unique on this machine;
    // only a real failure leaves the zero UUID.
    const RPC_STATUS status = UuidCreate(AsUuid(m_bytes));
    if (status != RPC_S_OK && status != RPC_S_UUID_LOCAL_ONLY)
        std::memset(m_bytes, 0, sc_size);
}

GUIDIdentifier::GUIDIdentifier(const char* text) : m_bytes(new unsigned char[sc_size])
{
    ParseInto(m_bytes, text);
}

// An embedded zero character would cut the text short and let it parse.
GUIDIdentifier::GUIDIdentifier(const std::string& text) : m_bytes(new unsigned char[sc_size])
{
    ParseInto(m_bytes, text.find('\0') == std::string::npos ? text.c_str() : nullptr);
}

GUIDIdentifier::GUIDIdentifier(const wchar_t* text) : m_bytes(new unsigned char[sc_size])
{
    ParseInto(m_bytes, text);
}

GUIDIdentifier::GUIDIdentifier(const std::wstring& text) : m_bytes(new unsigned char[sc_size])
{
    ParseInto(m_bytes, text.find(L'\0') == std::wstring::npos ? text.c_str() : nullptr);
}

std::string GUIDIdentifier::ToStringA(bool upperCase) const
{
    RPC_CSTR text = nullptr;
    if (UuidToStringA(AsUuid(m_bytes), &text) != RPC_S_OK || text == nullptr)
        return std::string();
    std::string out(reinterpret_cast<const char*>(text));
    RpcStringFreeA(&text);
    if (upperCase) {
        for (char& c : out)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::wstring GUIDIdentifier::ToStringW(bool upperCase) const
{
    RPC_WSTR text = nullptr;
    if (UuidToStringW(AsUuid(m_bytes), &text) != RPC_S_OK || text == nullptr)
        return std::wstring();
    std::wstring out(reinterpret_cast<const wchar_t*>(text));
    RpcStringFreeW(&text);
    if (upperCase) {
        for (wchar_t& c : out)
            c = static_cast<wchar_t>(std::towupper(c));
    }
    return out;
}

// The system compares the fields as numbers, which orders as the text does.
int GUIDIdentifier::Compare(const GUIDIdentifier& other) const
{
    RPC_STATUS status = RPC_S_OK;
    return UuidCompare(AsUuid(m_bytes), AsUuid(other.m_bytes), &status);
}

bool GUIDIdentifier::operator==(const GUIDIdentifier& other) const { return Compare(other) == 0; }
bool GUIDIdentifier::operator!=(const GUIDIdentifier& other) const { return Compare(other) != 0; }
bool GUIDIdentifier::operator<(const GUIDIdentifier& other) const { return Compare(other) == -1; }
bool GUIDIdentifier::operator<=(const GUIDIdentifier& other) const { return Compare(other) < 1; }
bool GUIDIdentifier::operator>(const GUIDIdentifier& other) const { return Compare(other) == 1; }
bool GUIDIdentifier::operator>=(const GUIDIdentifier& other) const { return Compare(other) > -1; }

bool GUIDIdentifier::IsZero() const
{
    return *this == Zero();
}
