// POSIX build of the paths, environment and file search; the Windows build is
// in windows/.

#include "hvxPath.h"

#include <dirent.h>
#include <fnmatch.h>
#include <libgen.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "hvxString.h"

namespace {

// File paths whose expanded text has this many bytes or more are refused before any folder is
// made.
const size_t kMaxFilePathLength = 4096;
// mkdir applies the process umask to this mode, so the folders are usually not world-writable.
const mode_t kSharedFolderMode = 0777;
// Owner-only folders, used by the overloads that take a caller name.
const mode_t kPrivateFolderMode = 0700;

bool IsNameChar(char c)
{
    // The cast keeps bytes above 127 from reaching isalnum as negative values.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Values are copied as they are and the scan goes on after them, so a value
// holding '$' is never expanded a second time.
std::string ExpandPathVariables(const std::string& path)
{
    // With HOME=/home/u, "$HOME/logs" becomes "/home/u/logs". An unset variable expands to
    // nothing.
    std::string out;
    out.reserve(path.size());
    size_t i = 0;
    while (i < path.size()) {
        const char c = path[i];
        if (c != '$') {
            out += c;
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < path.size() && IsNameChar(path[end]))
            ++end;
        std::string value;
        // A '$' with no name characters after it is dropped, so "${HOME}" gives "{HOME}", and
        // "$/x" gives "/x".
        if (end > i + 1)
            EnvironmentVariable::GetStringA(path.substr(i + 1, end - i - 1), &value);
        out += value;
        i = end;
    }
    return out;
}

// An existing name counts only when it is a folder (followed through links):
// a file standing where a folder belongs makes the chain fail.
bool MakeFolder(const std::string& folder, mode_t mode)
{
    if (mkdir(folder.c_str(), mode) == 0)
        return true;
    // stat may overwrite errno, so mkdir's error is kept and restored for the caller.
    const int err = errno;
    struct stat st;
    if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    errno = err;
    return false;
}

bool CreateFolderChain(const std::string& path, mode_t mode)
{
    // Each prefix ending before a slash is made in turn: "/a/b/c" makes "/a", then "/a/b", then
    // "/a/b/c". Repeated slashes are skipped, and an empty path succeeds with nothing made.
    size_t pos = 0;
    while (pos < path.size()) {
        while (pos < path.size() && path[pos] == '/')
            ++pos;
        if (pos == path.size())
            break;
        size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        if (!MakeFolder(path.substr(0, end), mode))
            return false;
        pos = end;
    }
    return true;
}

std::string FolderPart(const std::string& path)
{
    // dirname may write into its argument, so it gets a zero-terminated copy. Its result is copied
    // into the returned string before the buffer goes away. Examples: "logs/a.txt" gives "logs",
    // "a.txt" gives ".", and "/a.txt" gives "/".
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    return dirname(buffer.data());
}

bool EnsureFilePathWithMode(std::string& path, mode_t mode)
{
    std::string expanded = ExpandPathVariables(path);
    if (expanded.size() >= kMaxFilePathLength)
        return false;
    const std::string folder = FolderPart(expanded);
    // A folder made only of slashes and dots, such as "." or "/", needs no folders made.
    if (folder.find_first_not_of("/.") != std::string::npos && !CreateFolderChain(folder, mode))
        return false;
    // The caller's path becomes the expanded text only on success. Folders made before a failing
    // step stay.
    path.swap(expanded);
    return true;
}

bool EnsureFolderPathWithMode(std::string& path, mode_t mode)
{
    std::string expanded = ExpandPathVariables(path);
    // Here the whole expanded path is made as folders, with no length check.
    if (!CreateFolderChain(expanded, mode))
        return false;
    path.swap(expanded);
    return true;
}

bool IsPlainName(const std::string& name)
{
    // The three-character string is needed so that the zero byte is part of the set; a plain
    // literal would end at it. A valid name is not empty and contains no '/', '$', zero byte or
    // "..".
    return !name.empty() && name.find_first_of(std::string("/$\0", 3)) == std::string::npos &&
           name.find("..") == std::string::npos;
}

template <class Fn>
bool EnsureWide(std::wstring& path, Fn ensureNarrow)
{
    // The narrow version runs on the UTF-8 text. Only on success is the expanded result converted
    // back into the caller's path.
    std::string narrow = ConvertString_Wide_to_UTF8(path);
    if (!ensureNarrow(narrow))
        return false;
    path = ConvertString_UTF8_to_Wide(narrow);
    return true;
}

}  // namespace

bool EnsureFilePath(std::string& path)
{
    return EnsureFilePathWithMode(path, kSharedFolderMode);
}

bool EnsureFolderPath(std::string& path)
{
    return EnsureFolderPathWithMode(path, kSharedFolderMode);
}

bool EnsureFilePath(std::wstring& path)
{
    return EnsureWide(path, [](std::string& p) { return EnsureFilePath(p); });
}

bool EnsureFolderPath(std::wstring& path)
{
    return EnsureWide(path, [](std::string& p) { return EnsureFolderPath(p); });
}

bool EnsureFilePath(std::string& path, const std::string& callerName)
{
    // The name has to pass IsPlainName; the folders are then made with mode 0700.
    return IsPlainName(callerName) && EnsureFilePathWithMode(path, kPrivateFolderMode);
}

bool EnsureFolderPath(std::string& path, const std::string& callerName)
{
    return IsPlainName(callerName) && EnsureFolderPathWithMode(path, kPrivateFolderMode);
}

bool EnsureFilePath(std::wstring& path, const std::wstring& callerName)
{
    const std::string name = ConvertString_Wide_to_UTF8(callerName);
    // A name that does not convert cleanly is not plain either.
    if (ConvertString_UTF8_to_Wide(name) != callerName)
        return false;
    // The lambda takes name by reference, which is valid because it runs inside this call.
    return EnsureWide(path, [&name](std::string& p) { return EnsureFilePath(p, name); });
}

bool EnsureFolderPath(std::wstring& path, const std::wstring& callerName)
{
    const std::string name = ConvertString_Wide_to_UTF8(callerName);
    if (ConvertString_UTF8_to_Wide(name) != callerName)
        return false;
    return EnsureWide(path, [&name](std::string& p) { return EnsureFolderPath(p, name); });
}

std::string GenerateFileNameA(const std::string& prefix, const std::string& extension, bool withProgramName,
                              bool withTimestamp)
{
    // Parts are joined by '.' as "prefix.program.YYYY-MM-DD hh-mm-ss.extension". Each part is left
    // out when its flag is off; the separating dot is added only when the name is already
    // non-empty.
    std::string name = prefix;
    if (withProgramName) {
        if (!name.empty())
            name += '.';
        char resolved[PATH_MAX];
        // /proc/self/exe resolves to the running executable, and only its last path component is
        // used.
        if (realpath("/proc/self/exe", resolved) != nullptr) {
            const std::string program(resolved);
            const size_t slash = program.rfind('/');
            name += slash == std::string::npos ? program : program.substr(slash + 1);
        }
    }
    if (withTimestamp) {
        if (!name.empty())
            name += '.';
        const time_t now = time(nullptr);
        struct tm utc;
        // The time is UTC, and its fields are joined with '-' instead of ':'.
        gmtime_r(&now, &utc);
        char stamp[64];
        snprintf(stamp, sizeof(stamp), "%04d-%02d-%02d %02d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                 utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
        name += stamp;
    }
    // The dot is always added, so an empty extension leaves a trailing dot, and an empty name
    // gives ".ext".
    name += '.';
    name += extension;
    return name;
}

std::wstring GenerateFileNameW(const std::wstring& prefix, const std::wstring& extension, bool withProgramName,
                               bool withTimestamp)
{
    return ConvertString_UTF8_to_Wide(GenerateFileNameA(ConvertString_Wide_to_UTF8(prefix),
                                                        ConvertString_Wide_to_UTF8(extension), withProgramName,
                                                        withTimestamp));
}

bool hvxDeleteFileA(const char* path)
{
    // unlink removes files but not folders, so a folder path gives false.
    return path != nullptr && unlink(path) == 0;
}

bool hvxDeleteFileW(const wchar_t* path)
{
    if (path == nullptr)
        return false;
    return hvxDeleteFileA(ConvertString_Wide_to_UTF8(path).c_str());
}

void hvxSleep(int milliseconds)
{
    // Zero or negative durations return at once.
    if (milliseconds <= 0)
        return;
    struct timespec left;
    left.tv_sec = milliseconds / 1000;
    // 2500 ms gives 2 s and 500000000 ns, keeping tv_nsec below one second.
    left.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    // A signal cuts the sleep short; sleep what is left of it.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

unsigned long hvxGetCurrentThreadId()
{
    // This is the kernel's thread id, not pthread_self(); it differs for each thread of the
    // process.
    return static_cast<unsigned long>(syscall(SYS_gettid));
}

// --- EnvironmentVariable ---

bool EnvironmentVariable::ExistsA(const std::string& name)
{
    // A variable set to empty text still exists.
    return !name.empty() && getenv(name.c_str()) != nullptr;
}

bool EnvironmentVariable::GetStringA(const std::string& name, std::string* value)
{
    // *value is left untouched when the variable is absent.
    if (value == nullptr || name.empty())
        return false;
    const char* text = getenv(name.c_str());
    if (text == nullptr)
        return false;
    *value = text;
    return true;
}

// Items are appended without clearing values; the wide version clears first.
bool EnvironmentVariable::GetArrayA(const std::string& name, std::vector<std::string>* values)
{
    std::string text;
    if (values == nullptr || !GetStringA(name, &text))
        return false;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(':', pos);
        if (end == std::string::npos)
            end = text.size();
        // Empty items are dropped: "a::b:" gives "a" and "b". An empty variable gives true with
        // nothing added.
        if (end > pos)
            values->push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return true;
}

bool EnvironmentVariable::SetStringA(const std::string& name, const std::string& value, bool create)
{
    // An empty value is refused, so this cannot set a variable to empty text; DeleteA removes it
    // instead.
    if (name.empty() || value.empty())
        return false;
    // With create false, only a variable that already exists is overwritten.
    if (!create && !ExistsA(name))
        return false;
    return setenv(name.c_str(), value.c_str(), 1) == 0;
}

bool EnvironmentVariable::SetArrayA(const std::string& name, const std::vector<std::string>& values, bool create)
{
    if (name.empty() || values.empty())
        return false;
    std::string joined;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i != 0)
            joined += ':';
        joined += values[i];
    }
    // Items that contain ':' come back split when read with GetArrayA.
    return SetStringA(name, joined, create);
}

bool EnvironmentVariable::DeleteA(const std::string& name)
{
    // unsetenv succeeds for an absent variable too, so a missing name still gives true.
    return !name.empty() && unsetenv(name.c_str()) == 0;
}

bool EnvironmentVariable::ExistsW(const std::wstring& name)
{
    return ExistsA(ConvertString_Wide_to_UTF8(name));
}

bool EnvironmentVariable::GetStringW(const std::wstring& name, std::wstring* value)
{
    std::string text;
    if (value == nullptr || !GetStringA(ConvertString_Wide_to_UTF8(name), &text))
        return false;
    *value = ConvertString_UTF8_to_Wide(text);
    return true;
}

bool EnvironmentVariable::GetArrayW(const std::wstring& name, std::vector<std::wstring>* values)
{
    std::vector<std::string> items;
    if (values == nullptr || !GetArrayA(ConvertString_Wide_to_UTF8(name), &items))
        return false;
    // Unlike GetArrayA, earlier contents of values are dropped.
    values->clear();
    for (const std::string& item : items)
        values->push_back(ConvertString_UTF8_to_Wide(item));
    return true;
}

bool EnvironmentVariable::SetStringW(const std::wstring& name, const std::wstring& value, bool create)
{
    return SetStringA(ConvertString_Wide_to_UTF8(name), ConvertString_Wide_to_UTF8(value), create);
}

bool EnvironmentVariable::SetArrayW(const std::wstring& name, const std::vector<std::wstring>& values, bool create)
{
    std::vector<std::string> items;
    for (const std::wstring& value : values)
        items.push_back(ConvertString_Wide_to_UTF8(value));
    return SetArrayA(ConvertString_Wide_to_UTF8(name), items, create);
}

bool EnvironmentVariable::DeleteW(const std::wstring& name)
{
    return DeleteA(ConvertString_Wide_to_UTF8(name));
}

// --- FileFindA ---

std::string FileFindA::WorkingDir()
{
    char buffer[2048];
    // A folder longer than the buffer, or a getcwd failure, gives empty text.
    if (getcwd(buffer, sizeof(buffer)) == nullptr)
        return std::string();
    return buffer;
}

void FileFindA::FindFilesInFolder(const std::string& folder, const std::string& pattern, unsigned int depth,
                                  bool descend)
{
    // A maxDepth of 0 means no limit. Otherwise depth may reach maxDepth: with 1, the root and its
    // direct subfolders are searched.
    if (m_maxDepth != 0 && m_maxDepth < depth)
        return;
    // The folder is listed twice: first for matching files, then in this pass for subfolders to
    // enter.
    if (descend)
        FindFilesInFolder(folder, pattern, depth, false);

    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    for (;;) {
        errno = 0;
        const struct dirent* entry = readdir(dir);
        if (entry == nullptr)
            break;
        const std::string name = entry->d_name;
        // Only DT_DIR counts as a folder. Entries reported as DT_UNKNOWN, or links to folders, are
        // treated as files and not entered.
        const bool isFolder = entry->d_type == DT_DIR;
        if (descend) {
            // "." and ".." are skipped so that the walk does not revisit the folder or climb to
            // its parent.
            if (isFolder && name != "." && name != "..")
                FindFilesInFolder(folder + "/" + name, pattern, depth + 1, true);
        } else if (!isFolder && fnmatch(pattern.c_str(), name.c_str(), 0) == 0) {
            // A result of 1 stops only this folder's files pass; the caller's pass still enters
            // the subfolders. With a null receiver, matches are found but not reported.
            if (m_receiver != nullptr && m_receiver->OnFileFound(folder + "/" + name, name) == 1)
                break;
        }
    }
    // Every directory opened here is closed, including when the receiver stops the loop early.
    closedir(dir);
}

// --- FileFindW ---

std::wstring FileFindW::WorkingDir()
{
    // In this build it always returns empty text.
    return std::wstring();
}

// Does nothing in this build, so a wide search reports no files.
void FileFindW::FindFilesInFolder(const std::wstring&, const std::wstring&, unsigned int, bool)
{
}
