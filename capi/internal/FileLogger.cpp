/*
 * Writes each logger's messages to a file named from the logger's name and the current date, under
 * a folder below the home directory. Every Log call holds the mutex and reopens the file, so a
 * change of date moves writing to the new day's file. It then writes one timestamped line if the
 * level passes and closes the file again. Failures only set m_failed, and the message is dropped
 * silently.
 */
#include "FileLogger.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "hvxPath.h"
#include "hvxSLFormat.h"
#include "hvxTime.h"

namespace {

const char kLogFolderBase[] = "$HOME/.appdata";

// Levels 1 to 3 get a label. Any other level gets null, and Log writes nothing for it.
const char* LevelName(int level)
{
    switch (level) {
    case 1: return "ERROR";
    case 2: return "WARNING";
    case 3: return "DEBUG";
    default: return nullptr;
    }
}

// Only an absolute home folder is trusted: a relative one would scatter log
// folders below whatever the current directory happens to be.
bool HomeIsUsable()
{
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/';
}

}  // namespace

// The constructor is protected, so outside callers reach it only through here and get a counted
// pointer.
SmartPtr<FileLogger> FileLogger::CreateOne(const std::string& name) { return SmartPtr<FileLogger>(new FileLogger(name)); }

// The open at construction flags an unusable home folder or path in m_failed early. Log reopens
// the file anyway.
FileLogger::FileLogger(const std::string& name) : m_name(name) { OpenLogFile(); }

FileLogger::~FileLogger() { CloseLogFile(); }

void FileLogger::SetLevel(int level)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_level = level;
}

// A message passes when its level is at most m_level. For example, with m_level 2, levels 1 and 2
// are written and level 3 is dropped.
void FileLogger::Log(int level, const std::string& text)
{
    std::lock_guard<std::mutex> hold(m_lock);
    OpenLogFile();
    const char* levelName = LevelName(level);
    if (levelName != nullptr && m_level >= level)
        WriteLogLine(levelName, text);
    CloseLogFile();
}

void FileLogger::OpenLogFile()
{
    // Closing first keeps a descriptor from leaking when open is called while one is still held.
    CloseLogFile();
    if (!HomeIsUsable()) {
        m_failed = true;
        return;
    }
    const TimePoint now = TimePoint::Now();
    std::string path = FormatString("%s/Holvex Design/%s/%s_%04d.%02d.%02d.log", kLogFolderBase, m_name.c_str(),
                                    m_name.c_str(), now.Year(), now.Month(), now.Day());
    // Checks the name and makes the folders private.
    if (!EnsureFilePath(path, m_name)) {
        m_failed = true;
        return;
    }
    // O_NOFOLLOW refuses a symlink as the final path part. O_APPEND sends every write to the end
    // even when other processes append too. New files are readable by the owner only.
    m_fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    m_failed = m_fd < 0;
}

void FileLogger::WriteLogLine(const std::string& levelName, const std::string& text)
{
    if (m_fd < 0)
        return;
    const TimePoint now = TimePoint::Now();
    const std::string line = FormatString("[%s]: %04d.%02d.%02d.%02d.%02d.%02d: %s\n", levelName.c_str(), now.Year(),
                                          now.Month(), now.Day(), now.Hour(), now.Minute(), now.Second(),
                                          text.c_str());
    // One write per line keeps lines of several appenders whole.
    size_t done = 0;
    // A short write continues from where it stopped and EINTR is retried. Any other error, or a
    // zero result, drops the rest of the line.
    while (done < line.size()) {
        const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
}

void FileLogger::CloseLogFile()
{
    if (m_fd < 0)
        return;
    if (::close(m_fd) != 0)
        m_failed = true;
    // The descriptor is reset even when close fails, so a later close or write never reuses the
    // number.
    m_fd = -1;
}
