#pragma once

// Ini files, the process command line and shell command templates.

#include <string>
#include <unordered_map>

#include "SmartPtr.h"
#include "hvxCoreExport.h"
#include "hvxString.h"

class IniFileA;
class IniFileW;

// One section of an ini file; made and deleted only by its file object.
class HVXCORE_API IniSectionA : public NoCopy {
public:
    typedef std::unordered_map<std::string, std::string> ValueMap;

    // A copy of the value; empty when the key is absent.
    std::string GetValue(const std::string& key) const;
    std::string operator[](const std::string& key) const { return GetValue(key); }
    bool ContainsKey(const std::string& key) const;

    ValueMap::iterator Begin() { return m_values.begin(); }
    ValueMap::iterator End() { return m_values.end(); }
    ValueMap::const_iterator Begin() const { return m_values.begin(); }
    ValueMap::const_iterator End() const { return m_values.end(); }
    size_t Size() const { return m_values.size(); }
    const std::string& GetName() const { return m_name; }

private:
    friend class IniFileA;

    // The file path is where the Windows build reads the keys from.
    IniSectionA(const char* filePath, const std::string& name);
    ~IniSectionA();

    std::string m_name;
    ValueMap m_values;
};

class HVXCORE_API IniSectionW : public NoCopy {
public:
    typedef std::unordered_map<std::wstring, std::wstring> ValueMap;

    std::wstring GetValue(const std::wstring& key) const;
    std::wstring operator[](const std::wstring& key) const { return GetValue(key); }
    bool ContainsKey(const std::wstring& key) const;

    ValueMap::iterator Begin() { return m_values.begin(); }
    ValueMap::iterator End() { return m_values.end(); }
    ValueMap::const_iterator Begin() const { return m_values.begin(); }
    ValueMap::const_iterator End() const { return m_values.end(); }
    size_t Size() const { return m_values.size(); }
    const std::wstring& GetName() const { return m_name; }

private:
    friend class IniFileW;

    IniSectionW(const wchar_t* filePath, const std::wstring& name);
    ~IniSectionW();

    std::wstring m_name;
    ValueMap m_values;
};

// An ini file's sections, read once by LoadFile, which never returns null: a
// file that cannot be read gives no sections. The Windows build reads the file
// through the system's profile API (relative paths from the current folder;
// a value is cut to 1023 characters, and the lists of sections and of a
// section's keys to 4095 and 16383 characters); the Linux build does not open
// it, so the object holds the path and no sections.
class HVXCORE_API IniFileA : public SmartPtrTarget {
public:
    typedef std::unordered_map<std::string, IniSectionA*> SectionMap;

    static SmartPtr<IniFileA> LoadFile(const std::string& path);
    ~IniFileA() override;

    // Null when absent.
    IniSectionA* GetSection(const std::string& name) const;
    IniSectionA* operator[](const std::string& name) const { return GetSection(name); }
    bool HasSection(const std::string& name) const;

    SectionMap::iterator BeginSections() { return m_sections.begin(); }
    SectionMap::iterator EndSections() { return m_sections.end(); }
    SectionMap::const_iterator BeginSections() const { return m_sections.begin(); }
    SectionMap::const_iterator EndSections() const { return m_sections.end(); }

    const std::string& GetFilePath() const { return m_filePath; }
    size_t Size() const { return m_sections.size(); }

private:
    explicit IniFileA(const std::string& path);

    std::string m_filePath;
    SectionMap m_sections;
};

class HVXCORE_API IniFileW : public SmartPtrTarget {
public:
    typedef std::unordered_map<std::wstring, IniSectionW*> SectionMap;

    static SmartPtr<IniFileW> LoadFile(const std::wstring& path);
    ~IniFileW() override;

    IniSectionW* GetSection(const std::wstring& name) const;
    IniSectionW* operator[](const std::wstring& name) const { return GetSection(name); }
    bool HasSection(const std::wstring& name) const;

    SectionMap::iterator BeginSections() { return m_sections.begin(); }
    SectionMap::iterator EndSections() { return m_sections.end(); }
    SectionMap::const_iterator BeginSections() const { return m_sections.begin(); }
    SectionMap::const_iterator EndSections() const { return m_sections.end(); }

    const std::wstring& GetFilePath() const { return m_filePath; }
    size_t Size() const { return m_sections.size(); }

private:
    explicit IniFileW(const std::wstring& path);

    std::wstring m_filePath;
    SectionMap m_sections;
};

// Process-wide table of command-line switches ("-name value"), names matched
// without regard to ASCII letter case. Filled once, from the arguments stored
// by CaptureProcessArguments, when the first StaticInit creates the object.
// The Windows build reads the process's own command line instead, with
// switches written "/name value"; a value without a switch goes under the
// empty name.
// StaticInit/StaticShutdown count atomically but do not guard the creation:
// call StaticInit once before starting threads.
class HVXCORE_API CommandLine {
public:
    typedef std::unordered_map<std::string, std::string, StringAHashI, StringACompareI> SwitchMap;

    static void StaticInit();
    static void StaticShutdown();
    // Null before the first StaticInit and after the last StaticShutdown.
    static CommandLine* Get() { return s_this; }

    CommandLine(const CommandLine&) = default;
    CommandLine& operator=(const CommandLine&) = default;
    virtual ~CommandLine();

    SwitchMap::iterator Begin() { return m_switches.begin(); }
    SwitchMap::iterator End() { return m_switches.end(); }
    SwitchMap::const_iterator Begin() const { return m_switches.begin(); }
    SwitchMap::const_iterator End() const { return m_switches.end(); }

private:
    CommandLine();

    SwitchMap m_switches;

    static CommandLine* s_this;
    static long s_refCount;
};

// Splits a command template into its program (quotes kept when it is quoted)
// and its arguments (after the one separating character). Returns false, with
// both outputs untouched, for an unclosed quote; arguments are written only
// when there are some.
HVXCORE_API bool hvxParseCommandTemplateA(const std::string& commandTemplate, std::string* program,
                                          std::string* arguments);
HVXCORE_API bool hvxParseCommandTemplateW(const std::wstring& commandTemplate, std::wstring* program,
                                          std::wstring* arguments);
