// Windows build of the path completion, file names and small system calls.
// Narrow text is UTF-8: it is converted and handed to the wide system calls,
// never to the ANSI ones, which would read it in the local code page.

#include "hvxPath.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "hvxCoreInternal.h"
#include "hvxString.h"
#include "hvxTime.h"

namespace {

// Bounds for expansion through values that refer to themselves; a real path
// needs neither.
const unsigned int kMaxReplacements = 256;
const size_t kMaxExpandedLength = 32767;

// Replaces every "%NAME%" of a set variable by its value and starts over, so
// references inside values are expanded too; an unset (or empty) name is left
// as written. False when the bounds are passed.
bool ExpandReferences(std::wstring& text)
{
    size_t scan = 0;
    unsigned int replacements = 0;
    for (;;) {
        const size_t open = text.find(L'%', scan);
        if (open == std::wstring::npos)
            return true;
        const size_t close = text.find(L'%', open + 1);
        if (close == std::wstring::npos)
            return true;
        std::wstring value;
        const std::wstring name = text.substr(open + 1, close - open - 1);
        if (name.empty() || !EnvironmentVariable::GetStringW(name, &value)) {
            scan = close + 1;
            continue;
        }
        if (++replacements > kMaxReplacements)
            return false;
        text.replace(open, close - open + 1, value);
        if (text.size() > kMaxExpandedLength)
            return false;
        scan = 0;
    }
}

// Expands, makes absolute and creates the folder of `path`; on success
// `absolute` is the absolute path and `folder` its folder part (with the
// trailing backslash).
bool CompletePath(const std::wstring& path, bool isFolder, std::wstring* absolute, std::wstring* folder)
{
    std::wstring text = path;
    for (wchar_t& c : text) {
        if (c == L'/')
            c = L'\\';
    }
    if (!ExpandReferences(text))
        return false;
    if (isFolder)
        text += L"/fake.file";
    // The system calls read up to the first zero character.
    if (text.find(L'\0') != std::wstring::npos)
        return false;

    const DWORD needed = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return false;
    std::vector<wchar_t> buffer(static_cast<size_t>(needed) + 1, L'\0');
    wchar_t* filePart = nullptr;
    const DWORD length = GetFullPathNameW(text.c_str(), needed + 1, buffer.data(), &filePart);
    if (length == 0 || length > needed)
        return false;
    const std::wstring full(buffer.data(), length);
    const std::wstring folderPart = filePart ? std::wstring(buffer.data(), filePart - buffer.data()) : full;

    const int created = SHCreateDirectoryExW(nullptr, folderPart.c_str(), nullptr);
    if (created != ERROR_SUCCESS && created != ERROR_ALREADY_EXISTS)
        return false;
    // A file standing where the folder belongs is no success.
    const DWORD attributes = GetFileAttributesW(folderPart.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return false;

    *absolute = full;
    *folder = folderPart;
    return true;
}

bool EnsureWide(std::wstring& path, bool isFolder)
{
    std::wstring absolute;
    std::wstring folder;
    if (!CompletePath(path, isFolder, &absolute, &folder))
        return false;
    path = isFolder ? folder : absolute;
    return true;
}

// UTF-8 that does not convert is refused rather than guessed at.
bool EnsureNarrow(std::string& path, bool isFolder)
{
    std::wstring wide = ConvertString_UTF8_to_UTF16(path);
    if (wide.empty() && !path.empty())
        return false;
    if (!EnsureWide(wide, isFolder))
        return false;
    const std::string narrow = ConvertString_UTF16_to_UTF8(wide);
    if (narrow.empty())
        return false;
    path = narrow;
    return true;
}

bool IsPlainName(const std::wstring& name)
{
    return !name.empty() && name.find_first_of(std::wstring(L"/\\:%$\0", 6)) == std::wstring::npos &&
           name.find(L"..") == std::wstring::npos;
}

bool IsPlainName(const std::string& name)
{
    const std::wstring wide = ConvertString_UTF8_to_UTF16(name);
    return !wide.empty() && IsPlainName(wide);
}

// The running program's file name, extension included.
std::wstring ProgramFileName()
{
    std::vector<wchar_t> buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size())
        return std::wstring();
    const std::wstring path(buffer.data(), length);
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::wstring hvx::internal::AbsolutePathW(const std::wstring& path)
{
    if (path.empty() || path.find(L'\0') != std::wstring::npos)
        return std::wstring();
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return std::wstring();
    std::vector<wchar_t> buffer(static_cast<size_t>(needed) + 1, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed + 1, buffer.data(), nullptr);
    if (length == 0 || length > needed)
        return std::wstring();
    return std::wstring(buffer.data(), length);
}

bool EnsureFilePath(std::string& path)
{
    return EnsureNarrow(path, false);
}

bool EnsureFilePath(std::wstring& path)
{
    return EnsureWide(path, false);
}

bool EnsureFolderPath(std::string& path)
{
    return EnsureNarrow(path, true);
}

bool EnsureFolderPath(std::wstring& path)
{
    return EnsureWide(path, true);
}

bool EnsureFilePath(std::string& path, const std::string& callerName)
{
    return IsPlainName(callerName) && EnsureNarrow(path, false);
}

bool EnsureFilePath(std::wstring& path, const std::wstring& callerName)
{
    return IsPlainName(callerName) && EnsureWide(path, false);
}

bool EnsureFolderPath(std::string& path, const std::string& callerName)
{
    return IsPlainName(callerName) && EnsureNarrow(path, true);
}

bool EnsureFolderPath(std::wstring& path, const std::wstring& callerName)
{
    return IsPlainName(callerName) && EnsureWide(path, true);
}

std::wstring GenerateFileNameW(const std::wstring& prefix, const std::wstring& extension, bool withProgramName,
                               bool withTimestamp)
{
    std::wstring name = prefix;
    if (withProgramName) {
        if (!name.empty())
            name += L'.';
        name += ProgramFileName();
    }
    if (withTimestamp) {
        if (!name.empty())
            name += L'.';
        const TimePoint now = TimePoint::Now();
        wchar_t stamp[64];
        swprintf_s(stamp, 64, L"%04d-%02d-%02d %02d-%02d-%02d", now.Year(), now.Month(), now.Day(), now.Hour(),
                   now.Minute(), now.Second());
        name += stamp;
    }
    name += L'.';
    name += extension;
    return name;
}

std::string GenerateFileNameA(const std::string& prefix, const std::string& extension, bool withProgramName,
                              bool withTimestamp)
{
    return ConvertString_Wide_to_UTF8(GenerateFileNameW(ConvertString_UTF8_to_Wide(prefix),
                                                        ConvertString_UTF8_to_Wide(extension), withProgramName,
                                                        withTimestamp));
}

bool hvxDeleteFileA(const char* path)
{
    if (path == nullptr)
        return false;
    const std::wstring wide = ConvertString_UTF8_to_UTF16(path);
    return !wide.empty() && DeleteFileW(wide.c_str()) != FALSE;
}

bool hvxDeleteFileW(const wchar_t* path)
{
    return path != nullptr && DeleteFileW(path) != FALSE;
}

// Sleep would take a negative time as INFINITE.
void hvxSleep(int milliseconds)
{
    if (milliseconds < 0)
        return;
    Sleep(static_cast<DWORD>(milliseconds));
}

unsigned long hvxGetCurrentThreadId()
{
    return GetCurrentThreadId();
}
