// Stand-in for the Windows folder listing of the file search, which is not
// built yet: the searches report no file.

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

}  // namespace

std::string FileFindA::WorkingDir()
{
    return ConvertString_Wide_to_UTF8(CurrentFolder());
}

void FileFindA::FindFilesInFolder(const std::string&, const std::string&, unsigned int, bool) {}

std::wstring FileFindW::WorkingDir()
{
    return CurrentFolder();
}

void FileFindW::FindFilesInFolder(const std::wstring&, const std::wstring&, unsigned int, bool) {}
