#pragma once

// Starts hvxCoreProbe.exe (built beside the test program) as a second process
// with pipes for its input and output; the process is waited for, or ended by
// its own handle, when the object goes.

#include <windows.h>

#include <string>

namespace hvx::test {

class ProbeProcess {
public:
    // mode goes to the probe as HVX_PROBE, name as HVX_PROBE_NAME and find as
    // HVX_PROBE_FIND; arguments follow the program on its command line.
    ProbeProcess(const char* mode, const std::wstring& arguments, const std::string& name = std::string(),
                 const std::string& find = std::string())
    {
        SetEnvironmentVariableA("HVX_PROBE", mode);
        SetEnvironmentVariableA("HVX_PROBE_NAME", name.c_str());
        SetEnvironmentVariableA("HVX_PROBE_FIND", find.c_str());

        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE childOut = nullptr;
        HANDLE childIn = nullptr;
        CreatePipe(&m_out, &childOut, &inherit, 0);
        CreatePipe(&childIn, &m_in, &inherit, 0);
        SetHandleInformation(m_out, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(m_in, HANDLE_FLAG_INHERIT, 0);

        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childIn;
        startup.hStdOutput = childOut;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::wstring commandLine = L"\"" + ProbePath() + L"\" " + arguments;
        PROCESS_INFORMATION info{};
        if (CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                           &info)) {
            m_process = info.hProcess;
            CloseHandle(info.hThread);
        }
        CloseHandle(childOut);
        CloseHandle(childIn);
        SetEnvironmentVariableA("HVX_PROBE", nullptr);
        SetEnvironmentVariableA("HVX_PROBE_NAME", nullptr);
        SetEnvironmentVariableA("HVX_PROBE_FIND", nullptr);
    }
    ~ProbeProcess()
    {
        CloseInput();
        if (m_process) {
            if (WaitForSingleObject(m_process, 60000) != WAIT_OBJECT_0)
                TerminateProcess(m_process, 3);
            CloseHandle(m_process);
        }
        CloseHandle(m_out);
    }
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    bool Started() const { return m_process != nullptr; }

    // One line of output without its line end; empty at the end of output.
    std::string ReadLine()
    {
        std::string line;
        char c;
        DWORD read = 0;
        while (ReadFile(m_out, &c, 1, &read, nullptr) && read == 1) {
            if (c == '\n')
                break;
            if (c != '\r')
                line += c;
        }
        return line;
    }

    // All output up to the end.
    std::string ReadAll()
    {
        std::string text;
        char buffer[256];
        DWORD read = 0;
        while (ReadFile(m_out, buffer, sizeof(buffer), &read, nullptr) && read > 0)
            text.append(buffer, read);
        return text;
    }

    void CloseInput()
    {
        if (m_in) {
            CloseHandle(m_in);
            m_in = nullptr;
        }
    }

    // The exit code once the process has ended; 259 while it still runs after a minute.
    DWORD Wait()
    {
        CloseInput();
        DWORD code = STILL_ACTIVE;
        if (m_process && WaitForSingleObject(m_process, 60000) == WAIT_OBJECT_0)
            GetExitCodeProcess(m_process, &code);
        return code;
    }

private:
    static std::wstring ProbePath()
    {
        wchar_t self[MAX_PATH];
        const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring path(self, length);
        return path.substr(0, path.rfind(L'\\') + 1) + L"hvxCoreProbe.exe";
    }

    HANDLE m_process = nullptr;
    HANDLE m_in = nullptr;
    HANDLE m_out = nullptr;
};

}  // namespace hvx::test
