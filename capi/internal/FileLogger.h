#pragma once

#include <mutex>
#include <string>

#include "KXSession.h"
#include "SmartPtr.h"

// The flat C interface's logger: one text file per UTC day,
// "$HOME/.appdata/Holvex Design/<name>/<name>_YYYY.MM.DD.log", opened and
// closed around every message so that loggers of one name (in this process
// or others) append to the same file. Internal to the library.
class FileLogger : public ILogger {
public:
    static SmartPtr<FileLogger> CreateOne(const std::string& name);
    ~FileLogger() override;

    void SetLevel(int level) override;
    void Log(int level, const std::string& text) override;

protected:
    explicit FileLogger(const std::string& name);

private:
    void OpenLogFile();
    void WriteLogLine(const std::string& levelName, const std::string& text);
    void CloseLogFile();

    // One message at a time: the file is opened, written and closed through
    // the one descriptor below, and a session's calls may run on any thread.
    std::mutex m_lock;
    std::string m_name;
    int m_level = 1;
    int m_fd = -1;
    // Set when the file could not be opened or closed; nothing reports it.
    bool m_failed = false;
};
