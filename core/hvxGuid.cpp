#include "hvxGuid.h"

#if !defined(_WIN32)
#include <uuid/uuid.h>
#endif

#include <cstring>
#include <iostream>

#include "hvxString.h"

namespace {
const char kZeroText[] = "00000000-0000-0000-0000-000000000000";
}  // namespace

// The Windows build works through the system's RPC UUID services
// (windows/hvxGuidWin.cpp).
#if !defined(_WIN32)

namespace {

void ParseInto(unsigned char* bytes, const char* text)
{
    // A text that does not parse leaves the zero UUID, never stale bytes.
    if (text == nullptr || uuid_parse(text, bytes) != 0)
        uuid_clear(bytes);
}

}  // namespace

GUIDIdentifier::GUIDIdentifier() : m_bytes(new unsigned char[sc_size])
{
    uuid_generate(m_bytes);
}

GUIDIdentifier::GUIDIdentifier(const char* text) : m_bytes(new unsigned char[sc_size])
{
    ParseInto(m_bytes, text);
}

GUIDIdentifier::GUIDIdentifier(const std::string& text) : m_bytes(new unsigned char[sc_size])
{
    // An embedded zero byte would cut the text short and let it parse.
    ParseInto(m_bytes, text.find('\0') == std::string::npos ? text.c_str() : nullptr);
}

GUIDIdentifier::GUIDIdentifier(const wchar_t* text) : m_bytes(new unsigned char[sc_size])
{
    if (text == nullptr)
        uuid_clear(m_bytes);
    else
        ParseInto(m_bytes, ConvertString_Wide_to_UTF8(text).c_str());
}

GUIDIdentifier::GUIDIdentifier(const std::wstring& text) : m_bytes(new unsigned char[sc_size])
{
    const std::string narrow = ConvertString_Wide_to_UTF8(text);
    ParseInto(m_bytes, narrow.find('\0') == std::string::npos ? narrow.c_str() : nullptr);
}

std::string GUIDIdentifier::ToStringA(bool upperCase) const
{
    char text[37];
    if (upperCase)
        uuid_unparse_upper(m_bytes, text);
    else
        uuid_unparse_lower(m_bytes, text);
    return std::string(text, 36);
}

std::wstring GUIDIdentifier::ToStringW(bool upperCase) const
{
    return ConvertString_UTF8_to_Wide(ToStringA(upperCase));
}

int GUIDIdentifier::Compare(const GUIDIdentifier& other) const
{
    return uuid_compare(m_bytes, other.m_bytes);
}

bool GUIDIdentifier::operator==(const GUIDIdentifier& other) const { return Compare(other) == 0; }
bool GUIDIdentifier::operator!=(const GUIDIdentifier& other) const { return Compare(other) != 0; }
bool GUIDIdentifier::operator<(const GUIDIdentifier& other) const { return Compare(other) < 0; }
bool GUIDIdentifier::operator<=(const GUIDIdentifier& other) const { return Compare(other) <= 0; }
bool GUIDIdentifier::operator>(const GUIDIdentifier& other) const { return Compare(other) > 0; }
bool GUIDIdentifier::operator>=(const GUIDIdentifier& other) const { return Compare(other) >= 0; }

bool GUIDIdentifier::IsZero() const
{
    return uuid_is_null(m_bytes) != 0;
}

#endif  // !_WIN32

// Emitted here, so that users who take its address (the Windows DLL exports
// it) link.
constexpr size_t GUIDIdentifier::sc_size;

GUIDIdentifier::GUIDIdentifier(const GUIDIdentifier& other) : m_bytes(new unsigned char[sc_size])
{
    std::memcpy(m_bytes, other.m_bytes, sc_size);
}

GUIDIdentifier& GUIDIdentifier::operator=(const GUIDIdentifier& other)
{
    // Both buffers have the fixed size: copying in place is safe for self-assignment.
    if (this != &other)
        std::memcpy(m_bytes, other.m_bytes, sc_size);
    return *this;
}

GUIDIdentifier::~GUIDIdentifier()
{
    delete[] m_bytes;
}

// Built at load, in this order, and read-only afterwards.
namespace {
const GUIDIdentifier g_zeroGuid(kZeroText);
const std::string g_zeroTextA(kZeroText);
const std::wstring g_zeroTextW(L"00000000-0000-0000-0000-000000000000");
const char* const g_endianNamesA[] = {"UNDETERMINED", "LittleEndian", "BigEndian"};
const wchar_t* const g_endianNamesW[] = {L"UNDETERMINED", L"LittleEndian", L"BigEndian"};
}  // namespace

const GUIDIdentifier& GUIDIdentifier::Zero()
{
    return g_zeroGuid;
}

const std::string& GUIDIdentifier::ZeroStrA()
{
    return g_zeroTextA;
}

const std::wstring& GUIDIdentifier::ZeroStrW()
{
    return g_zeroTextW;
}

// --- endian names ---

const char* eEndianType_ToStringA(eEndianType type)
{
    const unsigned index = static_cast<unsigned>(type);
    return g_endianNamesA[index < 3 ? index : 0];
}

const wchar_t* eEndianType_ToStringW(eEndianType type)
{
    const unsigned index = static_cast<unsigned>(type);
    return g_endianNamesW[index < 3 ? index : 0];
}

// --- diagnostic hooks (Windows only) ---

void Assert::SetHandler(Handler) {}

Assert::Handler Assert::GetHandler()
{
    return nullptr;
}

// The Windows build writes crash dumps and lists modules
// (windows/hvxCrashDumpWin.cpp).
#if !defined(_WIN32)
void SystemUtils::CrashDump::InitializeSystem() {}

void SystemUtils::CrashDump::InitializeSystem(const char*) {}

void PopulateModuleInfo(std::vector<hvxModuleInfo>*) {}
#endif

long Console::s_refCount = 0;
bool Console::s_initialized = false;
AtomicLock Console::s_threadLock;
