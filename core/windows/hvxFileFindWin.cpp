// Windows build of the file search: folders are listed by the system, which
// also matches the pattern. Narrow text is UTF-8 and goes to the wide calls.

#include "hvxPath.h"

#include <windows.h>

#include "hvxString.h"

namespace {

std::wstring CurrentFolder()
{
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0)
        return std::wstring();
    std::wstring folder(needed, L'\0');
    const DWORD length = GetCurrentDirectoryW(needed, &folder[0]);
    if (length == 0 || length >= needed)
        return std::wstring();
    folder.resize(length);
    return folder;
}

// A pattern names files of the folder being listed; with a separator or a
// drive in it the listing would read another folder.
bool IsFileNamePattern(const std::wstring& pattern)
{
    return pattern.find_first_of(std::wstring(L"\\/:\0", 4)) == std::wstring::npos;
}

bool IsFolder(const WIN32_FIND_DATAW& entry)
{
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Links and junctions may lead back up the tree or out of it.
bool IsLink(const WIN32_FIND_DATAW& entry)
{
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// One step of the search (see FileFindA::FindFilesInFolder); `report` is
// called with the path and the name of every matching file and returns the
// receiver's answer.
template <class Report>
void FindFiles(const std::wstring& folder, const std::wstring& pattern, unsigned int depth, bool withSubfolders,
               unsigned int maxDepth, const Report& report)
{
    if (maxDepth != 0 && depth > maxDepth)
        return;
    // An empty root names no folder (not the root of the current drive).
    if (folder.empty() || folder.find(L'\0') != std::wstring::npos || !IsFileNamePattern(pattern))
        return;
    if (withSubfolders)
        FindFiles(folder, pattern, depth, false, maxDepth, report);

    const std::wstring base = folder + L'\\';
    WIN32_FIND_DATAW entry;
    const HANDLE listing = FindFirstFileW((base + (withSubfolders ? L"*" : pattern)).c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = entry.cFileName;
        if (!withSubfolders) {
            if (IsFolder(entry))
                continue;
            if (report(base + name, name) == 1)
                break;
        } else if (IsFolder(entry) && !IsLink(entry) && !name.empty() && name[0] != L'.') {
            FindFiles(base + name, pattern, depth + 1, true, maxDepth, report);
        }
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
}

}  // namespace

std::string FileFindA::WorkingDir()
{
    return ConvertString_Wide_to_UTF8(CurrentFolder());
}

void FileFindA::FindFilesInFolder(const std::string& folder, const std::string& pattern, unsigned int depth,
                                  bool descend)
{
    const std::wstring wideFolder = ConvertString_UTF8_to_UTF16(folder);
    const std::wstring widePattern = ConvertString_UTF8_to_UTF16(pattern);
    if (m_receiver == nullptr || wideFolder.empty() || widePattern.empty())
        return;
    IFoundFileReceiverA* const receiver = m_receiver;
    FindFiles(wideFolder, widePattern, depth, descend, m_maxDepth,
              [receiver](const std::wstring& path, const std::wstring& name) {
                  return receiver->OnFileFound(ConvertString_Wide_to_UTF8(path), ConvertString_Wide_to_UTF8(name));
              });
}

std::wstring FileFindW::WorkingDir()
{
    return CurrentFolder();
}

void FileFindW::FindFilesInFolder(const std::wstring& folder, const std::wstring& pattern, unsigned int depth,
                                  bool descend)
{
    if (m_receiver == nullptr)
        return;
    IFoundFileReceiverW* const receiver = m_receiver;
    FindFiles(folder, pattern, depth, descend, m_maxDepth,
              [receiver](const std::wstring& path, const std::wstring& name) {
                  return receiver->OnFileFound(path, name);
              });
}
