/*
 * Holds the ini-file objects' lookups, the stored process arguments, the process-wide command-line
 * switch table and the splitter for command templates. In this build the ini constructors only
 * keep the path and the section name, so every file has no sections, and lookups give empty text
 * or null. A file owns its sections and deletes them. CaptureProcessArguments has to run before
 * the first CommandLine::StaticInit, because the constructor reads the stored argc/argv only then.
 * StaticInit and StaticShutdown count the users of one shared object. One template splits both
 * narrow and wide command templates.
 */
#include "hvxIniFile.h"

#include "hvxCoreInternal.h"
#include "hvxPath.h"

// The Windows build reads the file through the system's profile API
// (windows/hvxIniFileWin.cpp); this one keeps the path and reads nothing.
#if !defined(_WIN32)
IniSectionA::IniSectionA(const char*, const std::string& name) : m_name(name) {}
IniSectionW::IniSectionW(const wchar_t*, const std::wstring& name) : m_name(name) {}
// Only the path is stored, so m_sections stays empty and Size() is 0.
IniFileA::IniFileA(const std::string& path) : m_filePath(path) {}
IniFileW::IniFileW(const std::wstring& path) : m_filePath(path) {}
#endif

// --- sections ---

IniSectionA::~IniSectionA() = default;

// An absent key and a key with an empty value both give empty text; ContainsKey tells them apart.
std::string IniSectionA::GetValue(const std::string& key) const
{
    const auto it = m_values.find(key);
    return it == m_values.end() ? std::string() : it->second;
}

bool IniSectionA::ContainsKey(const std::string& key) const
{
    return m_values.find(key) != m_values.end();
}

IniSectionW::~IniSectionW() = default;

std::wstring IniSectionW::GetValue(const std::wstring& key) const
{
    const auto it = m_values.find(key);
    return it == m_values.end() ? std::wstring() : it->second;
}

bool IniSectionW::ContainsKey(const std::wstring& key) const
{
    return m_values.find(key) != m_values.end();
}

// --- files ---

IniFileA::~IniFileA()
{
    // Sections are raw pointers owned by the file. Their destructor is private, and only this
    // friend class can delete them.
    for (auto& entry : m_sections)
        delete entry.second;
}

// Never null. In this build the object has the path and no sections, whether or not the file
// exists.
SmartPtr<IniFileA> IniFileA::LoadFile(const std::string& path)
{
    return SmartPtr<IniFileA>(new IniFileA(path));
}

// The pointer belongs to the file and is valid only while the file object lives.
IniSectionA* IniFileA::GetSection(const std::string& name) const
{
    const auto it = m_sections.find(name);
    return it == m_sections.end() ? nullptr : it->second;
}

bool IniFileA::HasSection(const std::string& name) const
{
    return m_sections.find(name) != m_sections.end();
}

IniFileW::~IniFileW()
{
    for (auto& entry : m_sections)
        delete entry.second;
}

SmartPtr<IniFileW> IniFileW::LoadFile(const std::wstring& path)
{
    return SmartPtr<IniFileW>(new IniFileW(path));
}

IniSectionW* IniFileW::GetSection(const std::wstring& name) const
{
    const auto it = m_sections.find(name);
    return it == m_sections.end() ? nullptr : it->second;
}

bool IniFileW::HasSection(const std::wstring& name) const
{
    return m_sections.find(name) != m_sections.end();
}

// --- command line ---

namespace hvx::internal {
// Only the pointers are stored, not copies. The argv and envp arrays passed in have to outlive
// every CommandLine built from them.
int g_argc = 0;
char** g_argv = nullptr;
char** g_envp = nullptr;
}  // namespace hvx::internal

// Call from main before CommandLine::StaticInit, which reads these values once.
void CaptureProcessArguments(int argc, char** argv, char** envp)
{
    hvx::internal::g_argc = argc;
    hvx::internal::g_argv = argv;
    hvx::internal::g_envp = envp;
}

CommandLine* CommandLine::s_this = nullptr;
long CommandLine::s_refCount = 0;

// The Windows build reads the process's own command line
// (windows/hvxEnvironmentWin.cpp).
#if !defined(_WIN32)
CommandLine::CommandLine()
{
    const int argc = hvx::internal::g_argc;
    char** const argv = hvx::internal::g_argv;
    // With only the program name there are no switches, and the table stays empty.
    if (argc < 2 || argv == nullptr)
        return;
    std::string name;
    // argv[0] is the program and is skipped.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr || arg[0] == '\0')
            continue;
        // "-name" only sets the pending name. Two switches in a row keep the second, and "-" alone
        // gives the empty name.
        if (arg[0] == '-') {
            name = arg + 1;
            continue;
        }
        // A switch without a value is dropped when the next switch comes.
        m_switches[name] = arg;
        // A value with no switch before it goes under the empty name. For "prog -out a.txt b" the
        // table is {"out": "a.txt", "": "b"}. A repeated switch keeps its last value.
        name.clear();
    }
}
#endif

CommandLine::~CommandLine() = default;

void CommandLine::StaticInit()
{
    // fetch_add returns the count before the increment, so only the call that takes it from 0 to 1
    // creates the object.
    if (__atomic_fetch_add(&s_refCount, 1, __ATOMIC_SEQ_CST) == 0)
        s_this = new CommandLine();
}

void CommandLine::StaticShutdown()
{
    // A previous count of 1 means this was the last user. s_this is cleared before the delete, so
    // Get() returns null from then on.
    if (__atomic_fetch_sub(&s_refCount, 1, __ATOMIC_SEQ_CST) == 1) {
        CommandLine* const object = s_this;
        s_this = nullptr;
        delete object;
    }
}

// --- command templates ---

namespace {

template <class String>
bool ParseCommandTemplate(const String& commandTemplate, String* program, String* arguments)
{
    // A null program fails before anything is written, while null arguments are allowed.
    if (program == nullptr)
        return false;
    size_t programEnd;
    if (commandTemplate.empty() || commandTemplate[0] != '"') {
        // The search starts at index 1. With no space the whole template is the program, and an
        // empty template gives an empty program and true.
        const size_t space = commandTemplate.find(' ', 1);
        if (space == String::npos) {
            *program = commandTemplate;
            return true;
        }
        programEnd = space;
    } else {
        // For `"a b" -v` the closing quote is at 4, so programEnd is 5 and the program is `"a b"`
        // with its quotes.
        const size_t quote = commandTemplate.find('"', 1);
        if (quote == String::npos)
            return false;
        programEnd = quote + 1;
    }
    *program = commandTemplate.substr(0, programEnd);
    // Exactly one character after the program is skipped: "run  x" gives the arguments " x". "run
    // " writes no arguments at all.
    const size_t argumentsStart = programEnd + 1;
    if (argumentsStart < commandTemplate.size() && arguments != nullptr)
        *arguments = commandTemplate.substr(argumentsStart);
    return true;
}

}  // namespace

bool hvxParseCommandTemplateA(const std::string& commandTemplate, std::string* program, std::string* arguments)
{
    return ParseCommandTemplate(commandTemplate, program, arguments);
}

bool hvxParseCommandTemplateW(const std::wstring& commandTemplate, std::wstring* program, std::wstring* arguments)
{
    return ParseCommandTemplate(commandTemplate, program, arguments);
}
