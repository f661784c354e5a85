// Ini files of the Windows build, read through the system's profile API.

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>

#include "hvxIniFile.h"
#include "hvxString.h"
#include "hvxWinTestSupport.h"

namespace {

using hvx::test::TempFolderW;

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// Little-endian UTF-16 with its byte-order mark, which the profile API reads
// as Unicode.
void WriteUtf16(const std::wstring& path, const std::wstring& text)
{
    std::string bytes = "\xff\xfe";
    for (const wchar_t c : text) {
        bytes += static_cast<char>(c & 0xff);
        bytes += static_cast<char>((c >> 8) & 0xff);
    }
    WriteBytes(path, bytes);
}

std::map<std::string, std::map<std::string, std::string>> Contents(const IniFileA& ini)
{
    std::map<std::string, std::map<std::string, std::string>> contents;
    for (auto section = ini.BeginSections(); section != ini.EndSections(); ++section) {
        EXPECT_EQ(section->first, section->second->GetName());
        contents[section->first] = std::map<std::string, std::string>(section->second->Begin(), section->second->End());
    }
    return contents;
}

class IniFileWinTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_tmp.Path().empty()); }
    std::wstring Path(const wchar_t* name) const { return m_tmp.Path() + L"\\" + name; }
    TempFolderW m_tmp;
};

TEST_F(IniFileWinTest, SectionsAndValues)
{
    const std::wstring path = Path(L"two.ini");
    WriteBytes(path,
               "; comment\r\n"
               "[a]\r\nx=1\r\ny = 2\r\nx=again\r\n"
               "[b]\r\nz=3\r\n"
               "[A]\r\nw=4\r\n"
               "[a]\r\nlater=5\r\n");
    SmartPtr<IniFileA> ini = IniFileA::LoadFile(ConvertString_Wide_to_UTF8(path));
    ASSERT_TRUE(ini);
    EXPECT_EQ(ConvertString_Wide_to_UTF8(path), ini->GetFilePath());

    // Repeated names, of sections and of keys, are read once.
    ASSERT_TRUE(ini->HasSection("a"));
    const IniSectionA* a = ini->GetSection("a");
    ASSERT_NE(nullptr, a);
    EXPECT_EQ("2", a->GetValue("y"));
    EXPECT_EQ("1", (*a)["x"]);
    EXPECT_TRUE(a->ContainsKey("x"));
    const IniSectionA* b = (*ini)["b"];
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(1u, b->Size());
    EXPECT_EQ("3", b->GetValue("z"));

    // Missing and case-different names.
    EXPECT_EQ(nullptr, ini->GetSection("c"));
    EXPECT_FALSE(ini->HasSection("B"));
    EXPECT_EQ("", a->GetValue("missing"));
    EXPECT_FALSE(a->ContainsKey("missing"));
    EXPECT_FALSE(a->ContainsKey("X"));

    // The system's profile API decides what the file holds: it treats section
    // names without regard to case, so "A" is a third name with a's keys.
    const auto contents = Contents(*ini);
    EXPECT_EQ(3u, ini->Size());
    EXPECT_EQ(contents.at("a"), contents.at("A"));
    EXPECT_EQ("2", contents.at("a").at("y"));
}

TEST_F(IniFileWinTest, MissingFilesHaveNoSections)
{
    for (const std::wstring& path : {Path(L"missing.ini"), Path(L"nofolder\\x.ini"), std::wstring(L"")}) {
        SmartPtr<IniFileW> ini = IniFileW::LoadFile(path);
        ASSERT_TRUE(ini);
        EXPECT_EQ(path, ini->GetFilePath());
        EXPECT_EQ(0u, ini->Size());
    }
    // A path cut short by a zero would name another file.
    WriteBytes(Path(L"cut.ini"), "[s]\r\nk=v\r\n");
    const std::string withZero = ConvertString_Wide_to_UTF8(Path(L"cut.ini")) + std::string("\0.other", 7);
    SmartPtr<IniFileA> ini = IniFileA::LoadFile(withZero);
    EXPECT_EQ(withZero, ini->GetFilePath());
    EXPECT_EQ(0u, ini->Size());
}

// A bare name is a file of the current folder, not of the Windows folder
// where the profile API would look for it.
TEST_F(IniFileWinTest, RelativePathsStartAtTheCurrentFolder)
{
    WriteBytes(Path(L"hvxrelative.ini"), "[here]\r\nk=v\r\n");
    wchar_t saved[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, saved);
    ASSERT_TRUE(SetCurrentDirectoryW(m_tmp.Path().c_str()));
    SmartPtr<IniFileA> ini = IniFileA::LoadFile("hvxrelative.ini");
    SetCurrentDirectoryW(saved);
    EXPECT_EQ("hvxrelative.ini", ini->GetFilePath());
    ASSERT_EQ(1u, ini->Size());
    EXPECT_EQ("v", ini->GetSection("here")->GetValue("k"));
}

TEST_F(IniFileWinTest, LongValuesAreCut)
{
    const std::string value(2000, 'v');
    WriteBytes(Path(L"long.ini"), "[s]\r\nlong=" + value + "\r\nshort=1\r\n");
    SmartPtr<IniFileW> ini = IniFileW::LoadFile(Path(L"long.ini"));
    const IniSectionW* section = ini->GetSection(L"s");
    ASSERT_NE(nullptr, section);
    EXPECT_EQ(std::wstring(1023, L'v'), section->GetValue(L"long"));
    EXPECT_EQ(L"1", section->GetValue(L"short"));
}

// Wide names come through as they are; the narrow object holds them as UTF-8.
TEST_F(IniFileWinTest, UnicodeFilesInBothForms)
{
    const std::wstring path = Path(L"\u00e9t\u00e9.ini");
    WriteUtf16(path, L"[\u00fcber]\r\n\u00e4=\u65e5\u672c\r\n");
    SmartPtr<IniFileW> wide = IniFileW::LoadFile(path);
    ASSERT_NE(nullptr, wide->GetSection(L"\u00fcber"));
    EXPECT_EQ(L"\u65e5\u672c", wide->GetSection(L"\u00fcber")->GetValue(L"\u00e4"));

    SmartPtr<IniFileA> narrow = IniFileA::LoadFile(ConvertString_Wide_to_UTF8(path));
    ASSERT_NE(nullptr, narrow->GetSection("\xc3\xbc" "ber"));
    EXPECT_EQ("\xe6\x97\xa5\xe6\x9c\xac", narrow->GetSection("\xc3\xbc" "ber")->GetValue("\xc3\xa4"));
}

}  // namespace
