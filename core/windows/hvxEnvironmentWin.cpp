// Windows build of the environment variables and the command line. The wide
// forms call the system; the narrow forms convert their UTF-8 text and use
// the wide ones.

#include "hvxIniFile.h"
#include "hvxPath.h"

#include <windows.h>
#include <shellapi.h>

#include "hvxString.h"

namespace {

const size_t kMaxValueLength = 32767;
const wchar_t kSeparator = L';';

// Empty when the text is not valid UTF-8; `ok` tells that apart from empty text.
std::wstring Wide(const std::string& text, bool* ok)
{
    std::wstring wide = ConvertString_UTF8_to_UTF16(text);
    *ok = text.empty() || !wide.empty();
    return wide;
}

template <class String>
void AppendItems(const String& text, typename String::value_type separator, std::vector<String>* values)
{
    size_t start = 0;
    // Using <= lets the text after the last separator be read, and empty pieces are skipped:
    // "a;;b;" gives "a" (0..1), skips 2..2, gives "b" (3..4), skips 5..5, and stops at start 6.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == String::npos)
            end = text.size();
        if (end > start)
            values->push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

template <class String>
String Join(const std::vector<String>& values, typename String::value_type separator)
{
    String joined;
    // {"a","b"} joins to "a;b"; an empty element leaves two separators side by side, and
    // AppendItems drops that empty item when the text is read back.
    for (size_t i = 0; i < values.size(); ++i) {
        if (i != 0)
            joined += separator;
        joined += values[i];
    }
    return joined;
}

}  // namespace

// ---------------------------------------------------------------- wide forms

bool EnvironmentVariable::ExistsW(const std::wstring& name)
{
    // The sizing call returns nonzero for a set variable, and a zero return with any error other
    // than not-found is still taken as existing.
    return GetEnvironmentVariableW(name.c_str(), nullptr, 0) != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

bool EnvironmentVariable::GetStringW(const std::wstring& name, std::wstring* value)
{
    if (name.empty() || value == nullptr)
        return false;
    // The length counts the terminating zero, so an empty value gives 1.
    const DWORD length = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (length == 0)
        return false;
    std::wstring text(length, L'\0');
    // The second call returns the characters copied without the terminator, so success is length -
    // 1; a value that grew or shrank between the two calls fails here. For "abc", length is 4 and
    // the copy returns 3.
    if (GetEnvironmentVariableW(name.c_str(), &text[0], length) != length - 1)
        return false;
    text.resize(length - 1);
    // Swapping only after both calls succeed leaves *value unchanged on every failure.
    value->swap(text);
    return true;
}

bool EnvironmentVariable::GetArrayW(const std::wstring& name, std::vector<std::wstring>* values)
{
    std::wstring text;
    if (name.empty() || values == nullptr || !GetStringW(name, &text))
        return false;
    // Unlike GetArrayA, the wide form gives exactly the items found.
    values->clear();
    AppendItems(text, kSeparator, values);
    return true;
}

bool EnvironmentVariable::SetStringW(const std::wstring& name, const std::wstring& value, bool create)
{
    // An empty value is refused, so removal goes only through DeleteW, and the limit is counted in
    // UTF-16 units.
    if (name.empty() || value.empty() || value.size() > kMaxValueLength)
        return false;
    // With create false, only a variable that already exists is overwritten.
    if (!create && !ExistsW(name))
        return false;
    return SetEnvironmentVariableW(name.c_str(), value.c_str()) != FALSE;
}

bool EnvironmentVariable::SetArrayW(const std::wstring& name, const std::vector<std::wstring>& values, bool create)
{
    if (name.empty() || values.empty())
        return false;
    // The length limit in SetStringW applies to the joined text, separators included.
    return SetStringW(name, Join(values, kSeparator), create);
}

bool EnvironmentVariable::DeleteW(const std::wstring& name)
{
    // A null value removes the variable from this process's environment.
    return !name.empty() && SetEnvironmentVariableW(name.c_str(), nullptr) != FALSE;
}

// ---------------------------------------------------------------- narrow forms

bool EnvironmentVariable::ExistsA(const std::string& name)
{
    bool ok;
    const std::wstring wide = Wide(name, &ok);
    // A name that is not valid UTF-8 is reported as absent.
    return ok && ExistsW(wide);
}

bool EnvironmentVariable::GetStringA(const std::string& name, std::string* value)
{
    bool ok;
    const std::wstring wide = Wide(name, &ok);
    std::wstring text;
    if (!ok || value == nullptr || !GetStringW(wide, &text))
        return false;
    *value = ConvertString_Wide_to_UTF8(text);
    return true;
}

bool EnvironmentVariable::GetArrayA(const std::string& name, std::vector<std::string>* values)
{
    std::string text;
    if (name.empty() || values == nullptr || !GetStringA(name, &text))
        return false;
    AppendItems(text, static_cast<char>(kSeparator), values);
    return true;
}

bool EnvironmentVariable::SetStringA(const std::string& name, const std::string& value, bool create)
{
    bool nameOk;
    bool valueOk;
    const std::wstring wideName = Wide(name, &nameOk);
    const std::wstring wideValue = Wide(value, &valueOk);
    // Both names are converted before checking; an empty value converts as ok but SetStringW then
    // refuses it.
    return nameOk && valueOk && SetStringW(wideName, wideValue, create);
}

bool EnvironmentVariable::SetArrayA(const std::string& name, const std::vector<std::string>& values, bool create)
{
    if (name.empty() || values.empty())
        return false;
    return SetStringA(name, Join(values, static_cast<char>(kSeparator)), create);
}

bool EnvironmentVariable::DeleteA(const std::string& name)
{
    bool ok;
    const std::wstring wide = Wide(name, &ok);
    return ok && DeleteW(wide);
}

// ---------------------------------------------------------------- command line

// "/name value" pairs of the process's command line; a switch without a value
// is dropped, a value without a switch goes under the empty name.
CommandLine::CommandLine()
{
    int count = 0;
    // The argument array is allocated by the system and freed by LocalFree below; on null nothing
    // is recorded.
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr)
        return;
    std::string name;
    // Index 0 is the program path, so it is skipped.
    for (int i = 1; i < count; ++i) {
        const std::wstring argument = arguments[i];
        if (argument.empty())
            continue;
        // For "/out a.txt /v /q x y", out gets "a.txt", v is overwritten by q and so dropped, q
        // gets "x", and "y" goes under "".
        if (argument[0] == L'/') {
            name = ConvertString_Wide_to_UTF8(argument.substr(1));
            continue;
        }
        m_switches[name] = ConvertString_Wide_to_UTF8(argument);
        // Clearing the name makes a following bare value go under the empty name.
        name.clear();
    }
    LocalFree(arguments);
}
