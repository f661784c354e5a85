#pragma once

// Paths, files, environment variables and process helpers of the core library.
// Text functions come in pairs: A takes UTF-8 narrow text, W wide text.

#include <string>
#include <vector>

#include "hvxCoreExport.h"

// Expands every "$NAME" (letters, digits, underscores) from the environment,
// an unset or empty name giving nothing; an inserted value is never expanded
// again. Then makes every missing folder of the path's folder part. On success
// the argument holds the expanded path; on failure (expanded path of 4096 or
// more characters, a folder that cannot be made) it is left as it was.
//
// Windows build: "/" becomes "\", every "%NAME%" of a set variable is
// replaced by its value, also inside inserted values (an unset one stays as
// written); expansion that keeps going, as through a variable that refers to
// itself, fails. The path is then made absolute, and on success the argument
// holds the absolute path (a folder path ends with "\").
HVXCORE_API bool EnsureFilePath(std::string& path);
HVXCORE_API bool EnsureFilePath(std::wstring& path);

// The same for a path that is itself a folder: every folder of it is made.
HVXCORE_API bool EnsureFolderPath(std::string& path);
HVXCORE_API bool EnsureFolderPath(std::wstring& path);

// For paths that carry a name given by an outside caller (log files): the call
// fails, changing nothing, unless callerName is a plain file name (not empty,
// no '/', no "..", no '$', no zero byte; on Windows also no '\', ':' or '%');
// folders it makes are private (0700; on Windows they inherit the access
// rights of the folder above).
HVXCORE_API bool EnsureFilePath(std::string& path, const std::string& callerName);
HVXCORE_API bool EnsureFilePath(std::wstring& path, const std::wstring& callerName);
HVXCORE_API bool EnsureFolderPath(std::string& path, const std::string& callerName);
HVXCORE_API bool EnsureFolderPath(std::wstring& path, const std::wstring& callerName);

// prefix[.program][.YYYY-MM-DD hh-mm-ss (UTC)].extension
HVXCORE_API std::string GenerateFileNameA(const std::string& prefix, const std::string& extension,
                                          bool withProgramName, bool withTimestamp);
HVXCORE_API std::wstring GenerateFileNameW(const std::wstring& prefix, const std::wstring& extension,
                                           bool withProgramName, bool withTimestamp);

// True when the file was removed.
HVXCORE_API bool hvxDeleteFileA(const char* path);
HVXCORE_API bool hvxDeleteFileW(const wchar_t* path);

// Blocks the calling thread; a negative time returns at once, zero at once
// too (on Windows after giving up the rest of the time slice).
HVXCORE_API void hvxSleep(int milliseconds);

// The calling thread's id.
HVXCORE_API unsigned long hvxGetCurrentThreadId();

// Shell and MIME-type associations; the Linux build does nothing and returns
// false. Windows: the shell opens only an existing local file (not a folder, a
// share or a URL), failures come back as false without any dialog, and a
// fallback verb that would ask the user to pick a program ("openas") is not
// used. hvxOpenFileByMimeType* hands the file to the program registered for
// the MIME type's extension, quoted as one command-line argument; with the
// flag set, the shell's own "open" is the fallback.
HVXCORE_API bool hvxShellExecuteA(const char* verb, const char* file, const char* fallbackVerb);
HVXCORE_API bool hvxShellExecuteW(const wchar_t* verb, const wchar_t* file, const wchar_t* fallbackVerb);
HVXCORE_API bool hvxMimeTypeToExtensionA(const std::string& mimeType, std::string* extension);
HVXCORE_API bool hvxMimeTypeToExtensionW(const std::wstring& mimeType, std::wstring* extension);
HVXCORE_API bool hvxOpenVerbTemplateFromExtensionA(const std::string& extension, std::string* commandTemplate);
HVXCORE_API bool hvxOpenVerbTemplateFromExtensionW(const std::wstring& extension, std::wstring* commandTemplate);
HVXCORE_API bool hvxOpenFileByMimeTypeA(const std::string& mimeType, const char* path, bool flag);
HVXCORE_API bool hvxOpenFileByMimeTypeW(const std::wstring& mimeType, const wchar_t* path, bool flag);

// Stores the process arguments that CommandLine reads. It has the signature of
// a load-time initialiser; nothing calls it by itself, so a host that wants
// the command-line table hands its arguments over before CommandLine::StaticInit.
// The vectors are kept by pointer and must outlive their use. The Windows
// build keeps them too but reads the process's command line itself.
HVXCORE_API void CaptureProcessArguments(int argc, char** argv, char** envp);

// Typed access to the process environment. Not synchronised: nobody sets or
// deletes variables while other threads read them. List items are separated
// by ':' (Linux) or ';' (Windows). Windows values are limited to 32,767
// characters.
class HVXCORE_API EnvironmentVariable {
public:
    static bool ExistsA(const std::string& name);
    static bool GetStringA(const std::string& name, std::string* value);
    // Appends the non-empty ':'-separated items.
    static bool GetArrayA(const std::string& name, std::vector<std::string>* values);
    // Fails for an unset variable unless create is true.
    static bool SetStringA(const std::string& name, const std::string& value, bool create);
    static bool SetArrayA(const std::string& name, const std::vector<std::string>& values, bool create);
    static bool DeleteA(const std::string& name);

    static bool ExistsW(const std::wstring& name);
    static bool GetStringW(const std::wstring& name, std::wstring* value);
    // Replaces the content of *values with the non-empty items found; an
    // unset variable leaves it as it was.
    static bool GetArrayW(const std::wstring& name, std::vector<std::wstring>* values);
    static bool SetStringW(const std::wstring& name, const std::wstring& value, bool create);
    static bool SetArrayW(const std::wstring& name, const std::vector<std::wstring>& values, bool create);
    static bool DeleteW(const std::wstring& name);
};

// Called for each file found; path is folder + "/" + name (a backslash on
// Windows). Returning 1 ends the scan of the current folder.
class HVXCORE_API IFoundFileReceiverA {
public:
    IFoundFileReceiverA() = default;
    IFoundFileReceiverA(const IFoundFileReceiverA&) = default;
    IFoundFileReceiverA(IFoundFileReceiverA&&) = default;
    IFoundFileReceiverA& operator=(const IFoundFileReceiverA&) = default;
    IFoundFileReceiverA& operator=(IFoundFileReceiverA&&) = default;
    virtual ~IFoundFileReceiverA() = default;

    virtual int OnFileFound(const std::string& path, const std::string& name) = 0;
};

class HVXCORE_API IFoundFileReceiverW {
public:
    IFoundFileReceiverW() = default;
    IFoundFileReceiverW(const IFoundFileReceiverW&) = default;
    IFoundFileReceiverW(IFoundFileReceiverW&&) = default;
    IFoundFileReceiverW& operator=(const IFoundFileReceiverW&) = default;
    IFoundFileReceiverW& operator=(IFoundFileReceiverW&&) = default;
    virtual ~IFoundFileReceiverW() = default;

    virtual int OnFileFound(const std::wstring& path, const std::wstring& name) = 0;
};

// Depth-first search for files whose names match a shell wildcard pattern;
// a folder's files are reported before its sub-folders. maxDepth 0 has no
// limit; the root folder is depth 0. Links are reported, never followed.
// Windows: the system's wildcard matching (case-blind); folders whose names
// begin with "." and folder links and junctions are not entered; a pattern
// holding a path separator matches nothing.
class HVXCORE_API FileFindA {
public:
    FileFindA(IFoundFileReceiverA* receiver, const std::string& folder, const std::string& pattern,
              unsigned int maxDepth);
    FileFindA(IFoundFileReceiverA* receiver, const std::string& pattern, unsigned int maxDepth);
    virtual ~FileFindA() = default;

    void Search();
    const std::string& SearchRootDirectory() const { return m_folder; }
    // The process's current folder, empty when it cannot be read.
    static std::string WorkingDir();

protected:
    void FindFilesInFolder(const std::string& folder, const std::string& pattern, unsigned int depth,
                           bool descend);

private:
    IFoundFileReceiverA* m_receiver;
    std::string m_folder;
    std::string m_pattern;
    unsigned int m_maxDepth;
};

// The wide search exists only in the Windows build; on Linux it finds nothing.
class HVXCORE_API FileFindW {
public:
    FileFindW(IFoundFileReceiverW* receiver, const std::wstring& folder, const std::wstring& pattern,
              unsigned int maxDepth);
    FileFindW(IFoundFileReceiverW* receiver, const std::wstring& pattern, unsigned int maxDepth);
    virtual ~FileFindW() = default;

    void Search();
    const std::wstring& SearchRootDirectory() const { return m_folder; }
    static std::wstring WorkingDir();

protected:
    void FindFilesInFolder(const std::wstring& folder, const std::wstring& pattern, unsigned int depth,
                           bool descend);

private:
    // Unread on Linux, kept for the same layout as the narrow search.
    [[maybe_unused]] IFoundFileReceiverW* m_receiver;
    std::wstring m_folder;
    std::wstring m_pattern;
    [[maybe_unused]] unsigned int m_maxDepth;
};
