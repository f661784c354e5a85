// Shell execution and MIME associations of the Linux build: there is no
// system shell to hand a file to, so they do nothing and return false. The
// Windows build is windows/hvxShellWin.cpp.

#include "hvxPath.h"

bool hvxShellExecuteA(const char*, const char*, const char*)
{
    return false;
}

bool hvxShellExecuteW(const wchar_t*, const wchar_t*, const wchar_t*)
{
    return false;
}

bool hvxMimeTypeToExtensionA(const std::string&, std::string*)
{
    return false;
}

bool hvxMimeTypeToExtensionW(const std::wstring&, std::wstring*)
{
    return false;
}

bool hvxOpenVerbTemplateFromExtensionA(const std::string&, std::string*)
{
    return false;
}

bool hvxOpenVerbTemplateFromExtensionW(const std::wstring&, std::wstring*)
{
    return false;
}

bool hvxOpenFileByMimeTypeA(const std::string&, const char*, bool)
{
    return false;
}

bool hvxOpenFileByMimeTypeW(const std::wstring&, const wchar_t*, bool)
{
    return false;
}
