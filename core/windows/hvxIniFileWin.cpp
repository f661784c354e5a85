// Windows build of the ini files: read once through the system's profile API,
// which decides the file's syntax. Narrow text is UTF-8 and goes to the wide
// calls.

#include "hvxIniFile.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "hvxCoreInternal.h"
#include "hvxString.h"

namespace {

const DWORD kSectionListChars = 4096;
const DWORD kKeyListChars = 16384;
const DWORD kValueChars = 1024;

// The section names of the file (null section) or the keys of a section: each
// name ends with a zero, the list with an empty name. A list longer than the
// buffer comes back cut short.
std::vector<std::wstring> ReadNameList(const wchar_t* section, const std::wstring& file, DWORD chars)
{
    std::vector<wchar_t> buffer(static_cast<size_t>(chars) + 1, L'\0');
    const DWORD length = GetPrivateProfileStringW(section, nullptr, L"", buffer.data(), chars, file.c_str());
    std::vector<std::wstring> names;
    const wchar_t* at = buffer.data();
    const wchar_t* const end = buffer.data() + std::min(length, chars);
    while (at < end && *at != L'\0') {
        const size_t nameLength = wcsnlen(at, static_cast<size_t>(end - at));
        names.emplace_back(at, nameLength);
        at += nameLength + 1;
    }
    return names;
}

// The keys of a section with their values, in the file's order.
std::vector<std::pair<std::wstring, std::wstring>> ReadValues(const std::wstring& file, const std::wstring& section)
{
    std::vector<std::pair<std::wstring, std::wstring>> values;
    if (file.empty())
        return values;
    std::vector<wchar_t> buffer(kValueChars, L'\0');
    for (const std::wstring& key : ReadNameList(section.c_str(), file, kKeyListChars)) {
        const DWORD length = GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buffer.data(), kValueChars,
                                                      file.c_str());
        values.emplace_back(key, std::wstring(buffer.data(), std::min(length, kValueChars - 1)));
    }
    return values;
}

}  // namespace

// A repeated key keeps its first value.
IniSectionA::IniSectionA(const char* filePath, const std::string& name) : m_name(name)
{
    const std::wstring file = ConvertString_UTF8_to_UTF16(filePath != nullptr ? filePath : "");
    for (const auto& value : ReadValues(file, ConvertString_UTF8_to_Wide(name)))
        m_values.emplace(ConvertString_Wide_to_UTF8(value.first), ConvertString_Wide_to_UTF8(value.second));
}

IniSectionW::IniSectionW(const wchar_t* filePath, const std::wstring& name) : m_name(name)
{
    for (const auto& value : ReadValues(filePath != nullptr ? filePath : L"", name))
        m_values.emplace(value.first, value.second);
}

// Every read names the file by its absolute path: the profile API looks for
// a bare name in the Windows folder. A repeated section name is read once.
IniFileA::IniFileA(const std::string& path) : m_filePath(path)
{
    const std::wstring absolute = hvx::internal::AbsolutePathW(ConvertString_UTF8_to_UTF16(path));
    if (absolute.empty())
        return;
    const std::string file = ConvertString_Wide_to_UTF8(absolute);
    try {
        for (const std::wstring& wideName : ReadNameList(nullptr, absolute, kSectionListChars)) {
            const std::string name = ConvertString_Wide_to_UTF8(wideName);
            if (m_sections.find(name) == m_sections.end())
                m_sections.emplace(name, nullptr).first->second = new IniSectionA(file.c_str(), name);
        }
    } catch (...) {
        // The destructor does not run for an object that was never made.
        for (auto& entry : m_sections)
            delete entry.second;
        throw;
    }
}

IniFileW::IniFileW(const std::wstring& path) : m_filePath(path)
{
    const std::wstring absolute = hvx::internal::AbsolutePathW(path);
    if (absolute.empty())
        return;
    try {
        for (const std::wstring& name : ReadNameList(nullptr, absolute, kSectionListChars)) {
            if (m_sections.find(name) == m_sections.end())
                m_sections.emplace(name, nullptr).first->second = new IniSectionW(absolute.c_str(), name);
        }
    } catch (...) {
        // The destructor does not run for an object that was never made.
        for (auto& entry : m_sections)
            delete entry.second;
        throw;
    }
}
