// Shell execution and MIME associations of the Windows build. The programs
// that get started are hvxCoreProbe.exe in its "argv" mode, registered for
// extensions and MIME types of the test's own.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "hvxPath.h"
#include "hvxString.h"
#include "hvxWinTestSupport.h"

namespace {

using hvx::test::ScopedVariableW;
using hvx::test::TempFolderW;
using hvx::test::TouchW;
using hvx::test::WaitForFileW;

// A key below the classes root, made for the test and removed after it. The
// user's own classes are used where the classes root shows them (Windows);
// otherwise the key is made in the classes root itself.
class ScopedClassKey {
public:
    explicit ScopedClassKey(const std::wstring& name) : m_name(name)
    {
        const std::wstring userKey = L"Software\\Classes\\" + name;
        HKEY probe = nullptr;
        if (Create(HKEY_CURRENT_USER, userKey, &probe)) {
            RegCloseKey(probe);
            if (RegOpenKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, KEY_READ, &probe) == ERROR_SUCCESS) {
                RegCloseKey(probe);
                m_root = HKEY_CURRENT_USER;
                m_path = userKey;
                return;
            }
            RegDeleteTreeW(HKEY_CURRENT_USER, userKey.c_str());
        }
        if (Create(HKEY_CLASSES_ROOT, name, &probe)) {
            RegCloseKey(probe);
            m_root = HKEY_CLASSES_ROOT;
            m_path = name;
        }
    }
    ~ScopedClassKey()
    {
        if (m_root != nullptr)
            RegDeleteTreeW(m_root, m_path.c_str());
    }
    ScopedClassKey(const ScopedClassKey&) = delete;
    ScopedClassKey& operator=(const ScopedClassKey&) = delete;

    bool Made() const { return m_root != nullptr; }

    // A value of the key or of a key below it (subKey not empty).
    bool SetRaw(const std::wstring& subKey, const wchar_t* name, DWORD type, const void* data, DWORD bytes)
    {
        HKEY key = nullptr;
        if (m_root == nullptr || !Create(m_root, subKey.empty() ? m_path : m_path + L"\\" + subKey, &key))
            return false;
        const bool set = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes) == ERROR_SUCCESS;
        RegCloseKey(key);
        return set;
    }
    bool SetText(const std::wstring& subKey, const wchar_t* name, const std::wstring& text, bool withEnd = true)
    {
        const DWORD bytes = static_cast<DWORD>((text.size() + (withEnd ? 1 : 0)) * sizeof(wchar_t));
        return SetRaw(subKey, name, REG_SZ, text.c_str(), bytes);
    }

private:
    static bool Create(HKEY root, const std::wstring& path, HKEY* key)
    {
        return RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key, nullptr) ==
               ERROR_SUCCESS;
    }

    std::wstring m_name;
    HKEY m_root = nullptr;
    std::wstring m_path;
};

std::wstring ProbePath()
{
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring path(self, length);
    return path.substr(0, path.rfind(L'\\') + 1) + L"hvxCoreProbe.exe";
}

std::string Lines(const std::vector<std::wstring>& lines)
{
    std::string text;
    for (const std::wstring& line : lines)
        text += ConvertString_Wide_to_UTF8(line) + "\n";
    return text;
}

// An extension whose "open" program (or another verb's) is the given command
// template, and a MIME type that names the extension. Every fixture draws
// names of its own, so no association the system may have kept is reused.
class Association {
public:
    Association(const wchar_t* verb, const std::wstring& commandTemplate, bool withMimeType = true)
        : m_serial(std::to_wstring(GetCurrentProcessId()) + L"x" + std::to_wstring(++s_count)),
          extension(L".hvxw" + m_serial),
          mimeType(L"application/x-hvxw-" + m_serial),
          m_extensionKey(extension),
          m_classKey(L"hvxw" + m_serial + L".file"),
          m_mimeKey(L"MIME\\Database\\Content Type\\" + mimeType)
    {
        m_made = m_extensionKey.SetText(L"", nullptr, L"hvxw" + m_serial + L".file") &&
                 m_classKey.SetText(std::wstring(L"shell\\") + verb + L"\\command", nullptr, commandTemplate) &&
                 (!withMimeType || m_mimeKey.SetText(L"", L"Extension", extension));
    }
    bool Made() const { return m_made; }

private:
    static inline int s_count = 0;
    std::wstring m_serial;

public:
    const std::wstring extension;
    const std::wstring mimeType;

private:
    ScopedClassKey m_extensionKey;
    ScopedClassKey m_classKey;
    ScopedClassKey m_mimeKey;
    bool m_made = false;
};

// A temporary folder, and the probe told where to write what it is started with.
class ShellWinTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_tmp.Path().empty()); }

    std::wstring File(const std::wstring& name)
    {
        const std::wstring path = m_tmp.Path() + L"\\" + name;
        TouchW(path);
        return path;
    }

    // The probe's arguments, one line each, once it has run; "(not started)"
    // when it did not come within the wait.
    std::string Started(const std::wstring& output)
    {
        std::string content;
        return WaitForFileW(output, &content) ? content : "(not started)";
    }

    // Started within a short wait: for calls that must not start anything.
    bool StartedSoon(const std::wstring& output)
    {
        Sleep(1000);
        return GetFileAttributesW(output.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::wstring Output()
    {
        static int serial = 0;
        return m_tmp.Path() + L"\\started" + std::to_wstring(++serial) + L".txt";
    }

    TempFolderW m_tmp;
    ScopedVariableW m_mode{L"HVX_PROBE", L"argv"};
};

TEST_F(ShellWinTest, MimeTypeToExtensionReadsTheTextWhateverItsEnd)
{
    const std::wstring mimeType = L"application/x-hvxw-ext" + std::to_wstring(GetCurrentProcessId());
    ScopedClassKey key(L"MIME\\Database\\Content Type\\" + mimeType);
    ASSERT_TRUE(key.Made());

    const DWORD number = 7;
    struct Case {
        const char* what;
        std::wstring text;  // stored with or without its end; empty: a number
        bool withEnd;
        bool found;
    } cases[] = {
        {"terminated", L".hvx", true, true},
        // A value stored without its zero must not run past its buffer.
        {"unterminated", L".hvx", false, true},
        {"empty", L"", true, true},
        // 260 bytes hold 129 characters and their end.
        {"longest", std::wstring(129, L'e'), true, true},
        {"longest unterminated", std::wstring(129, L'e'), false, true},
        {"too long", std::wstring(130, L'e'), true, false},
        {"too long unterminated", std::wstring(130, L'e'), false, false},
        {"not text", L"", false, false},
    };
    for (const Case& c : cases) {
        if (c.text.empty() && !c.withEnd)
            ASSERT_TRUE(key.SetRaw(L"", L"Extension", REG_DWORD, &number, sizeof(number)));
        else
            ASSERT_TRUE(key.SetText(L"", L"Extension", c.text, c.withEnd));
        std::wstring wide = L"kept";
        std::string narrow = "kept";
        EXPECT_EQ(c.found, hvxMimeTypeToExtensionW(mimeType, &wide)) << c.what;
        EXPECT_EQ(c.found, hvxMimeTypeToExtensionA(ConvertString_Wide_to_UTF8(mimeType), &narrow)) << c.what;
        EXPECT_EQ(c.found ? c.text : L"kept", wide) << c.what;
        EXPECT_EQ(c.found ? ConvertString_Wide_to_UTF8(c.text) : "kept", narrow) << c.what;
    }

    std::wstring untouched = L"kept";
    EXPECT_FALSE(hvxMimeTypeToExtensionW(mimeType + L"-unknown", &untouched));
    EXPECT_FALSE(hvxMimeTypeToExtensionW(mimeType, nullptr));
    EXPECT_EQ(L"kept", untouched);
}

TEST_F(ShellWinTest, OpenVerbTemplateOfAnExtension)
{
    const std::wstring commandTemplate = L"\"C:\\Program Files\\HVX Viewer\\view.exe\" /r \"%1\" \u00e9";
    Association association(L"open", commandTemplate);
    ASSERT_TRUE(association.Made());

    std::wstring wide;
    EXPECT_TRUE(hvxOpenVerbTemplateFromExtensionW(association.extension, &wide));
    EXPECT_EQ(commandTemplate, wide);
    std::string narrow;
    EXPECT_TRUE(hvxOpenVerbTemplateFromExtensionA(ConvertString_Wide_to_UTF8(association.extension), &narrow));
    EXPECT_EQ(ConvertString_Wide_to_UTF8(commandTemplate), narrow);

    // Failures empty the output.
    wide = L"old";
    narrow = "old";
    EXPECT_FALSE(hvxOpenVerbTemplateFromExtensionW(association.extension + L"none", &wide));
    EXPECT_FALSE(hvxOpenVerbTemplateFromExtensionA(".hvxw-none", &narrow));
    EXPECT_EQ(L"", wide);
    EXPECT_EQ("", narrow);
    EXPECT_FALSE(hvxOpenVerbTemplateFromExtensionW(association.extension, nullptr));
}

// The registered program gets the file as one argument, wherever the template
// asks for it; the program the probe, the arguments what it received.
TEST_F(ShellWinTest, OpenFileByMimeTypeHandsThePathToTheProgram)
{
    const std::wstring probe = L"\"" + ProbePath() + L"\"";
    struct Case {
        const char* what;
        std::wstring templateArguments;  // after the quoted program; empty: none
        std::wstring fileName;
        bool quoteThePath;  // the caller hands the path in double quotes
        bool narrow;
        std::vector<std::wstring> expected;  // "@" stands for the file's path
    } cases[] = {
        {"quoted placeholder", L" \"%1\"", L"a b.pdf", false, false, {L"@"}},
        {"no placeholder", L"", L"c d.pdf", false, false, {L"@"}},
        {"no placeholder after arguments", L" /view", L"e.pdf", false, true, {L"/view", L"@"}},
        {"bare placeholders", L" %1 --also %L", L"f g.pdf", false, false, {L"@", L"--also", L"@"}},
        {"lower-case placeholder", L" \"%l\"", L"h.pdf", false, true, {L"@"}},
        // The path's own "%1" is not replaced again.
        {"placeholder in the name", L" \"%1\" %L", L"x%1y %L.pdf", false, false, {L"@", L"@"}},
        {"quoted by the caller", L" \"%1\"", L"q r.pdf", true, false, {L"@"}},
        {"narrow UTF-8 name", L" \"%1\"", L"\u00fcber \u65e5.pdf", false, true, {L"@"}},
    };
    for (const Case& c : cases) {
        Association association(L"open", probe + c.templateArguments);
        ASSERT_TRUE(association.Made()) << c.what;
        const std::wstring file = File(c.fileName);
        const std::wstring output = Output();
        ScopedVariableW target(L"HVX_PROBE_NAME", output.c_str());
        const std::wstring given = c.quoteThePath ? L"\"" + file + L"\"" : file;
        const bool opened =
            c.narrow ? hvxOpenFileByMimeTypeA(ConvertString_Wide_to_UTF8(association.mimeType),
                                              ConvertString_Wide_to_UTF8(given).c_str(), false)
                     : hvxOpenFileByMimeTypeW(association.mimeType, given.c_str(), false);
        EXPECT_TRUE(opened) << c.what;
        std::vector<std::wstring> expected = c.expected;
        for (std::wstring& argument : expected) {
            if (argument == L"@")
                argument = file;
        }
        EXPECT_EQ(Lines(expected), Started(output)) << c.what;
    }
}

// Only an existing local file is opened, and a name cannot smuggle in
// arguments of its own.
TEST_F(ShellWinTest, OnlyAnExistingLocalFileIsOpened)
{
    Association association(L"open", L"\"" + ProbePath() + L"\" \"%1\"");
    ASSERT_TRUE(association.Made());
    const std::wstring file = File(L"real" + association.extension);
    const std::wstring refused[] = {
        m_tmp.Path() + L"\\missing" + association.extension,
        m_tmp.Path(),
        L"\"" + file + L"\" --injected",
        file + L"\" --injected \"",
        L"\"" + file,
        L"\\\\127.0.0.1\\share\\x" + association.extension,
        L"//127.0.0.1/share/x" + association.extension,
        L"http://127.0.0.1/x" + association.extension,
        file + L":stream",
        L"",
    };
    for (const std::wstring& path : refused) {
        const std::wstring output = Output();
        ScopedVariableW target(L"HVX_PROBE_NAME", output.c_str());
        EXPECT_FALSE(hvxOpenFileByMimeTypeW(association.mimeType, path.c_str(), true))
            << ConvertString_Wide_to_UTF8(path);
        EXPECT_FALSE(hvxShellExecuteW(L"open", path.c_str(), nullptr)) << ConvertString_Wide_to_UTF8(path);
        EXPECT_FALSE(hvxShellExecuteA("open", ConvertString_Wide_to_UTF8(path).c_str(), "open"))
            << ConvertString_Wide_to_UTF8(path);
        EXPECT_FALSE(StartedSoon(output)) << ConvertString_Wide_to_UTF8(path);
    }
    EXPECT_FALSE(hvxShellExecuteW(L"open", nullptr, nullptr));
    EXPECT_FALSE(hvxOpenFileByMimeTypeW(association.mimeType, nullptr, true));
    EXPECT_FALSE(hvxShellExecuteA("open", "\xff.txt", nullptr));
}

TEST_F(ShellWinTest, WithoutAProgramTheShellIsTheFallback)
{
    // The extension has a program, the MIME type is unknown: only the shell
    // fallback can open the file.
    Association byExtension(L"open", L"\"" + ProbePath() + L"\" shell \"%1\"", false);
    ASSERT_TRUE(byExtension.Made());
    const std::wstring file = File(L"f" + byExtension.extension);
    const std::wstring unknown = L"application/x-hvxw-unknown";

    std::wstring output = Output();
    {
        ScopedVariableW target(L"HVX_PROBE_NAME", output.c_str());
        EXPECT_FALSE(hvxOpenFileByMimeTypeW(unknown, file.c_str(), false));
        EXPECT_FALSE(StartedSoon(output));
    }
    output = Output();
    {
        ScopedVariableW target(L"HVX_PROBE_NAME", output.c_str());
        const std::string narrowFile = ConvertString_Wide_to_UTF8(file);
        EXPECT_TRUE(hvxOpenFileByMimeTypeA(ConvertString_Wide_to_UTF8(unknown), narrowFile.c_str(), true));
        EXPECT_EQ(Lines({L"shell", file}), Started(output));
    }

    // A file nothing is registered for: false, and no program chooser.
    const std::wstring orphan = File(L"orphan.hvxw-none");
    EXPECT_FALSE(hvxOpenFileByMimeTypeW(unknown, orphan.c_str(), true));
}

TEST_F(ShellWinTest, ShellExecuteTriesTheFallbackVerbButNeverOpenWith)
{
    // The program's own file: the shell starts it.
    std::wstring output = Output();
    {
        ScopedVariableW target(L"HVX_PROBE_NAME", output.c_str());
        EXPECT_TRUE(hvxShellExecuteA("open", ConvertString_Wide_to_UTF8(ProbePath()).c_str(), nullptr));
        EXPECT_EQ("", Started(output));
    }

    // Only "edit" is registered: "open" finds no program, the fallback does.
    Association editOnly(L"edit", L"\"" + ProbePath() + L"\" edited \"%1\"", false);
    ASSERT_TRUE(editOnly.Made());
    const std::wstring file = File(L"e" + editOnly.extension);
    output = Output();
    {
        ScopedVariableW target(L"HVX_PROBE_NAME", output.c_str());
        EXPECT_TRUE(hvxShellExecuteW(L"open", file.c_str(), L"edit"));
        EXPECT_EQ(Lines({L"edited", file}), Started(output));
    }
    for (const wchar_t* fallback : {L"openas", L"OpenAs", L"openwith", static_cast<const wchar_t*>(nullptr)}) {
        output = Output();
        ScopedVariableW target(L"HVX_PROBE_NAME", output.c_str());
        EXPECT_FALSE(hvxShellExecuteW(L"open", file.c_str(), fallback));
        EXPECT_FALSE(StartedSoon(output));
    }
}

}  // namespace
