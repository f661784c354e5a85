// Windows build of the shell execution and MIME associations. Narrow text is
// UTF-8 and goes to the wide system calls.
//
// The shell is handed only an existing local file, by its absolute path, so a
// name cannot turn into a URL, a share, a program found on the search path or
// extra command-line arguments. No dialog is ever shown: failures come back as
// results, and the "open with" verb is never tried on the caller's behalf.

#include "hvxPath.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <cwchar>
#include <vector>

#include "hvxCoreInternal.h"
#include "hvxIniFile.h"
#include "hvxString.h"

namespace {

// Shell answers: above 32 is success; these two allow a second verb.
const INT_PTR kShellSuccessAbove = 32;
const INT_PTR kShellNoAssociation = SE_ERR_NOASSOC;
const INT_PTR kShellAccessDenied = SE_ERR_ACCESSDENIED;

const DWORD kExtensionValueBytes = 260;
const wchar_t kMimeDatabaseKey[] = L"MIME\\Database\\Content Type\\";

// Enclosed forms first, so that a quoted placeholder is replaced together
// with its quotes and the path is never quoted twice.
const wchar_t* const kPathPlaceholders[] = {L"\"%1\"", L"%1", L"\"%L\"", L"%L", L"\"%l\"", L"%l"};

// Verbs that ask the user to pick a program.
const wchar_t* const kOpenWithVerbs[] = {L"openas", L"openwith"};

bool HasZero(const std::wstring& text)
{
    return text.find(L'\0') != std::wstring::npos;
}

// Narrow text that is not valid UTF-8 is refused rather than guessed at.
bool ToWide(const std::string& text, std::wstring* wide)
{
    *wide = ConvertString_UTF8_to_UTF16(text);
    return !wide->empty() || text.empty();
}

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// The absolute path of the existing local file that `path` names, or empty.
// One pair of enclosing double quotes is taken off: a path that comes quoted
// names the same file.
std::wstring ExistingLocalFile(std::wstring path)
{
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"')
        path = path.substr(1, path.size() - 2);
    // Shares, devices and "\\?\" names are not plain local paths; a quote or a
    // zero cannot be part of a file name.
    if (path.empty() || HasZero(path) || path.find(L'"') != std::wstring::npos ||
        (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])))
        return std::wstring();

    const std::wstring absolute = hvx::internal::AbsolutePathW(path);
    // "C:\..." only: no share reached through a relative path, no stream name
    // after a second colon, no drive that maps a share.
    if (absolute.size() < 3 || absolute[1] != L':' || !IsSeparator(absolute[2]) ||
        absolute.find(L':', 2) != std::wstring::npos)
        return std::wstring();
    const UINT driveType = GetDriveTypeW(absolute.substr(0, 3).c_str());
    if (driveType == DRIVE_REMOTE || driveType == DRIVE_UNKNOWN || driveType == DRIVE_NO_ROOT_DIR)
        return std::wstring();

    const DWORD attributes = GetFileAttributesW(absolute.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::wstring();
    return absolute;
}

// One command-line argument as the system's argument splitter reads it back:
// in double quotes, a quote inside escaped, backslashes before a quote doubled.
std::wstring QuoteArgument(const std::wstring& text)
{
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : text) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        quoted += c;
        backslashes = 0;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

bool IsOpenWithVerb(const wchar_t* verb)
{
    for (const wchar_t* openWith : kOpenWithVerbs) {
        if (_wcsicmp(verb, openWith) == 0)
            return true;
    }
    return false;
}

// The shell's answer: greater than 32 for success, an error code otherwise.
INT_PTR ShellCall(const wchar_t* verb, const std::wstring& file, const wchar_t* parameters)
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // No error dialog, and no "open with" dialog for a file without a program.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = verb;
    info.lpFile = file.c_str();
    info.lpParameters = parameters;
    info.nShow = SW_SHOWDEFAULT;
    const BOOL started = ShellExecuteExW(&info);
    const INT_PTR answer = reinterpret_cast<INT_PTR>(info.hInstApp);
    return started || answer <= kShellSuccessAbove ? answer : 0;
}

bool ShellExecuteFile(const wchar_t* verb, const std::wstring& file, const wchar_t* fallbackVerb)
{
    INT_PTR answer = ShellCall(verb, file, nullptr);
    if ((answer == kShellNoAssociation || answer == kShellAccessDenied) && fallbackVerb != nullptr &&
        !IsOpenWithVerb(fallbackVerb))
        answer = ShellCall(fallbackVerb, file, nullptr);
    return answer > kShellSuccessAbove;
}

bool ShellFallback(const std::wstring& file)
{
    return ShellCall(L"open", file, nullptr) > kShellSuccessAbove;
}

// Reads a string value so that the text always ends, also when it was stored
// without its terminating zero. False when the value is missing, is not a
// string or does not fit `maxBytes` together with its end.
bool ReadRegistryText(HKEY key, const wchar_t* name, DWORD maxBytes, std::wstring* text)
{
    const size_t maxChars = maxBytes / sizeof(wchar_t);
    std::vector<wchar_t> buffer(maxChars + 1, L'\0');
    DWORD type = 0;
    DWORD size = maxBytes;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    const size_t length = wcsnlen(buffer.data(), size / sizeof(wchar_t));
    if (length >= maxChars)
        return false;
    text->assign(buffer.data(), length);
    return true;
}

bool MimeTypeToExtension(const std::wstring& mimeType, std::wstring* extension)
{
    if (extension == nullptr || HasZero(mimeType))
        return false;
    HKEY key = nullptr;
    const std::wstring keyName = kMimeDatabaseKey + mimeType;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    std::wstring value;
    const bool read = ReadRegistryText(key, L"Extension", kExtensionValueBytes, &value);
    RegCloseKey(key);
    if (read)
        *extension = value;
    return read;
}

bool OpenVerbTemplateFromExtension(const std::wstring& extension, std::wstring* commandTemplate)
{
    if (commandTemplate == nullptr)
        return false;
    DWORD length = 0;
    if (!HasZero(extension)) {
        const HRESULT sized =
            AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_COMMAND, extension.c_str(), L"open", nullptr, &length);
        if (FAILED(sized))
            length = 0;
    }
    if (length == 0) {
        commandTemplate->clear();
        return false;
    }
    // One more zeroed character than asked for: the text ends in any case.
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    DWORD size = length + 1;
    if (AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_COMMAND, extension.c_str(), L"open", buffer.data(), &size) !=
        S_OK) {
        commandTemplate->clear();
        return false;
    }
    commandTemplate->assign(buffer.data());
    return true;
}

// Replaces every placeholder by the path in one pass from the left, trying
// the placeholders in their order at each place; the scan goes on after the
// text put in, so a placeholder inside the path itself is never replaced.
bool InsertPath(std::wstring* arguments, const std::wstring& quotedPath)
{
    bool replaced = false;
    size_t at = 0;
    while (at < arguments->size()) {
        bool found = false;
        for (const wchar_t* placeholder : kPathPlaceholders) {
            const size_t placeholderLength = std::wcslen(placeholder);
            if (arguments->compare(at, placeholderLength, placeholder) == 0) {
                arguments->replace(at, placeholderLength, quotedPath);
                at += quotedPath.size();
                replaced = found = true;
                break;
            }
        }
        if (!found)
            ++at;
    }
    return replaced;
}

bool OpenFileByMimeType(const std::wstring& mimeType, const std::wstring& filePath, bool fallBackToShell)
{
    const std::wstring file = ExistingLocalFile(filePath);
    if (file.empty())
        return false;
    std::wstring extension;
    std::wstring commandTemplate;
    std::wstring program;
    std::wstring arguments;
    if (!MimeTypeToExtension(mimeType, &extension) || !OpenVerbTemplateFromExtension(extension, &commandTemplate) ||
        !hvxParseCommandTemplateW(commandTemplate, &program, &arguments))
        return fallBackToShell && ShellFallback(file);

    const std::wstring quotedPath = QuoteArgument(file);
    if (!InsertPath(&arguments, quotedPath))
        arguments += L" " + quotedPath;
    if (ShellCall(L"open", program, arguments.c_str()) > kShellSuccessAbove)
        return true;
    return fallBackToShell && ShellFallback(file);
}

}  // namespace

bool hvxShellExecuteW(const wchar_t* verb, const wchar_t* file, const wchar_t* fallbackVerb)
{
    if (file == nullptr)
        return false;
    const std::wstring absolute = ExistingLocalFile(file);
    return !absolute.empty() && ShellExecuteFile(verb, absolute, fallbackVerb);
}

bool hvxShellExecuteA(const char* verb, const char* file, const char* fallbackVerb)
{
    std::wstring wideVerb;
    std::wstring wideFile;
    std::wstring wideFallback;
    if (file == nullptr || !ToWide(file, &wideFile) || (verb != nullptr && !ToWide(verb, &wideVerb)) ||
        (fallbackVerb != nullptr && !ToWide(fallbackVerb, &wideFallback)))
        return false;
    return hvxShellExecuteW(verb != nullptr ? wideVerb.c_str() : nullptr, wideFile.c_str(),
                            fallbackVerb != nullptr ? wideFallback.c_str() : nullptr);
}

bool hvxMimeTypeToExtensionW(const std::wstring& mimeType, std::wstring* extension)
{
    return MimeTypeToExtension(mimeType, extension);
}

bool hvxMimeTypeToExtensionA(const std::string& mimeType, std::string* extension)
{
    std::wstring wideMimeType;
    std::wstring wideExtension;
    if (extension == nullptr || !ToWide(mimeType, &wideMimeType) ||
        !MimeTypeToExtension(wideMimeType, &wideExtension))
        return false;
    *extension = ConvertString_Wide_to_UTF8(wideExtension);
    return true;
}

bool hvxOpenVerbTemplateFromExtensionW(const std::wstring& extension, std::wstring* commandTemplate)
{
    return OpenVerbTemplateFromExtension(extension, commandTemplate);
}

bool hvxOpenVerbTemplateFromExtensionA(const std::string& extension, std::string* commandTemplate)
{
    if (commandTemplate == nullptr)
        return false;
    std::wstring wideExtension;
    std::wstring wideTemplate;
    if (!ToWide(extension, &wideExtension) || !OpenVerbTemplateFromExtension(wideExtension, &wideTemplate)) {
        commandTemplate->clear();
        return false;
    }
    *commandTemplate = ConvertString_Wide_to_UTF8(wideTemplate);
    return true;
}

bool hvxOpenFileByMimeTypeW(const std::wstring& mimeType, const wchar_t* filePath, bool fallBackToShell)
{
    return filePath != nullptr && OpenFileByMimeType(mimeType, filePath, fallBackToShell);
}

bool hvxOpenFileByMimeTypeA(const std::string& mimeType, const char* filePath, bool fallBackToShell)
{
    std::wstring wideMimeType;
    std::wstring wideFile;
    return filePath != nullptr && ToWide(mimeType, &wideMimeType) && ToWide(filePath, &wideFile) &&
           OpenFileByMimeType(wideMimeType, wideFile, fallBackToShell);
}
