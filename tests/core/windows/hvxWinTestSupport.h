#pragma once

// Temporary folders and environment variables for the Windows core tests.

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "windows/hvxWineWin.h"

namespace hvx::test {

// A fresh folder under the system's temporary folder (no trailing
// backslash), removed with its content afterwards.
class TempFolderW {
public:
    TempFolderW()
    {
        static std::atomic<int> serial{0};
        wchar_t base[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, base);
        // Process ids come back soon, and a run that was stopped leaves its
        // folders: a name that is taken is passed over.
        for (int tries = 0; tries < 1000; ++tries) {
            const std::wstring folder = std::wstring(base, length) + L"hvxCoreWinTest." +
                                        std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(++serial);
            if (CreateDirectoryW(folder.c_str(), nullptr)) {
                m_path = folder;
                return;
            }
            if (GetLastError() != ERROR_ALREADY_EXISTS)
                return;
        }
    }
    ~TempFolderW()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    TempFolderW(const TempFolderW&) = delete;
    TempFolderW& operator=(const TempFolderW&) = delete;

    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

// Sets (or, with null, removes) a variable of the process environment and
// removes it afterwards.
class ScopedVariableW {
public:
    ScopedVariableW(const wchar_t* name, const wchar_t* value) : m_name(name)
    {
        SetEnvironmentVariableW(name, value);
    }
    ~ScopedVariableW() { SetEnvironmentVariableW(m_name.c_str(), nullptr); }
    ScopedVariableW(const ScopedVariableW&) = delete;
    ScopedVariableW& operator=(const ScopedVariableW&) = delete;

private:
    std::wstring m_name;
};

inline bool IsFolderW(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

inline bool IsFileW(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

inline void TouchW(const std::wstring& path)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

// Waits up to half a minute for a file that another process writes; its
// content, or nothing when it did not come.
inline bool WaitForFileW(const std::wstring& path, std::string* content)
{
    for (int i = 0; i < 600; ++i) {
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                        nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            content->clear();
            char buffer[4096];
            DWORD read = 0;
            while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
                content->append(buffer, read);
            CloseHandle(file);
            return true;
        }
        Sleep(50);
    }
    return false;
}

}  // namespace hvx::test
