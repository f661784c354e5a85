// Recursive file search of the Windows build.

#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "hvxPath.h"
#include "hvxString.h"
#include "hvxWinTestSupport.h"

namespace {

using hvx::test::IsFolderW;
using hvx::test::TempFolderW;
using hvx::test::TouchW;

// Runs a program of the host system under Wine on Windows paths given as the
// host's paths; it cannot be waited for from here. False outside Wine.
bool RunOnHost(const char* program, const std::vector<std::wstring>& paths)
{
    // wine_get_unix_file_name is looked up in kernel32 at run time, and the lookup gives null on a
    // system without it, so RunOnHost returns false there before any command is built.
    typedef char*(CDECL * UnixFileName)(const WCHAR*);
    const auto unixFileName = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixFileName == nullptr)
        return false;
    std::string command = program;
    for (const std::wstring& path : paths) {
        // Each converted name is a heap buffer owned by the caller, which is why it is released
        // with HeapFree on the process heap once it has been appended.
        char* const unixPath = unixFileName(path.c_str());
        if (unixPath == nullptr)
            return false;
        // Each path is wrapped in double quotes so that a path containing spaces stays one
        // argument of the host program.
        command += std::string(" \"") + unixPath + "\"";
        HeapFree(GetProcessHeap(), 0, unixPath);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // CreateProcessA may write into its command line, so it gets the string's own buffer. Both
    // handles are closed at once and nothing is waited on, which is why callers poll the result
    // with WaitForAttributes.
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

// Waits up to ten seconds for the attributes of `path` to satisfy `wanted`.
template <class Wanted>
bool WaitForAttributes(const std::wstring& path, const Wanted& wanted)
{
    // 200 tries with 50 ms between them make the ten seconds. A missing path reaches the predicate
    // as INVALID_FILE_ATTRIBUTES, so a predicate can wait for a path to appear or to vanish.
    for (int i = 0; i < 200; ++i) {
        if (wanted(GetFileAttributesW(path.c_str())))
            return true;
        Sleep(50);
    }
    return false;
}

// A folder link to `target` for the life of the object: a junction where the
// file system takes one, under Wine a link of the host's file system (which
// Wine shows as a reparse point). Removed before the folders around it, whose
// clean-up would follow it.
class FolderLink {
public:
    FolderLink(const std::wstring& link, const std::wstring& target) : m_link(link)
    {
        // A junction is tried first. Only when it cannot be made does the constructor fall back to
        // a symbolic link made by the host.
        if (MakeJunction(target)) {
            m_made = true;
            return;
        }
        // Because of the &&, the wait only happens when ln was started. ln runs on its own, so the
        // link counts as made only once Wine reports the path as a reparse point.
        m_onHost = RunOnHost("/bin/ln -s", {target, link}) && WaitForAttributes(link, [](DWORD attributes) {
            return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        });
        m_made = m_onHost;
    }
    ~FolderLink()
    {
        // A host link is removed by the host's rm, and the destructor waits until the path is
        // gone. Without the wait, the temporary folder's clean-up could still find the link and
        // follow it into its target.
        if (m_onHost) {
            RunOnHost("/bin/rm -f", {m_link});
            WaitForAttributes(m_link, [](DWORD attributes) { return attributes == INVALID_FILE_ATTRIBUTES; });
        } else if (m_made) {
            // For a junction, removing the link folder removes only the reparse point, not the
            // target's contents.
            RemoveDirectoryW(m_link.c_str());
        }
    }
    // Copying is not allowed because two objects would each remove the same link.
    FolderLink(const FolderLink&) = delete;
    FolderLink& operator=(const FolderLink&) = delete;

    bool Made() const { return m_made; }

private:
    bool MakeJunction(const std::wstring& target)
    {
        // A junction is an empty folder that is then turned into a reparse point. Creating the
        // folder fails if the path already exists.
        if (!CreateDirectoryW(m_link.c_str(), nullptr))
            return false;
        // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder at all, and
        // FILE_FLAG_OPEN_REPARSE_POINT opens the folder itself rather than whatever it may point
        // to.
        const HANDLE folder = CreateFileW(m_link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        BOOL set = FALSE;
        if (folder != INVALID_HANDLE_VALUE) {
            // REPARSE_DATA_BUFFER of a mount point: tag, sizes, then the
            // target's NT name and an empty print name.
            const std::wstring ntName = L"\\??\\" + target;
            const size_t nameBytes = ntName.size() * sizeof(wchar_t);
            std::vector<char> data(16 + nameBytes + 2 * sizeof(wchar_t), 0);
            const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
            // The six WORDs are the data length (buffer size minus the 8-byte header, 28 in the
            // example), a reserved zero, the substitute offset 0 and its length, and the print
            // name offset just past the substitute's zero with a length of 0.
            const WORD lengths[] = {static_cast<WORD>(data.size() - 8), 0, 0, static_cast<WORD>(nameBytes),
                                    static_cast<WORD>(nameBytes + sizeof(wchar_t)), 0};
            std::memcpy(data.data(), &tag, sizeof(tag));
            std::memcpy(data.data() + 4, lengths, sizeof(lengths));
            // The name is copied without its terminator; the zeros after it come from the vector's
            // zero fill.
            std::memcpy(data.data() + 16, ntName.c_str(), nameBytes);
            DWORD returned = 0;
            set = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, data.data(), static_cast<DWORD>(data.size()),
                                  nullptr, 0, &returned, nullptr);
            CloseHandle(folder);
        }
        // The empty folder is removed on failure so that the host fallback can create its link at
        // the same path.
        if (!set)
            RemoveDirectoryW(m_link.c_str());
        return set != FALSE;
    }

    std::wstring m_link;
    bool m_made = false;
    bool m_onHost = false;
};

class CollectorW : public IFoundFileReceiverW {
public:
    explicit CollectorW(bool stopAtFirst = false) : m_stopAtFirst(stopAtFirst) {}
    // Every call records the path and checks that the name is the path's last component. If the
    // path has no backslash, rfind gives npos, npos + 1 wraps to 0, and the whole path is
    // compared. Returning 1 asks the search to stop.
    int OnFileFound(const std::wstring& path, const std::wstring& name) override
    {
        found.push_back(path);
        EXPECT_EQ(name, path.substr(path.rfind(L'\\') + 1));
        return m_stopAtFirst ? 1 : 0;
    }
    std::vector<std::wstring> found;

private:
    bool m_stopAtFirst;
};

class CollectorA : public IFoundFileReceiverA {
public:
    int OnFileFound(const std::string& path, const std::string& name) override
    {
        found.push_back(path);
        EXPECT_EQ(name, path.substr(path.rfind('\\') + 1));
        return 0;
    }
    std::vector<std::string> found;
};

// root/{a.txt, b.txt, c.log, \u00fc.txt, match.txt/, .hidden/h.txt},
// root/sub/{s1.txt, s2.txt}, root/sub/deep/d.txt; outside/o.txt beside root.
class FileFindWinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_tmp.Path().empty());
        root = m_tmp.Path() + L"\\root";
        outside = m_tmp.Path() + L"\\outside";
        // The empty suffix creates root itself first. CreateDirectoryW makes only one level, so
        // each parent must come before its children in this list.
        for (const wchar_t* folder : {L"", L"\\sub", L"\\sub\\deep", L"\\match.txt", L"\\.hidden"})
            ASSERT_TRUE(CreateDirectoryW((root + folder).c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(outside.c_str(), nullptr));
        for (const wchar_t* file : {L"\\a.txt", L"\\b.txt", L"\\c.log", L"\\\u00fc.txt", L"\\.hidden\\h.txt",
                                    L"\\sub\\s1.txt", L"\\sub\\s2.txt", L"\\sub\\deep\\d.txt"})
            TouchW(root + file);
        TouchW(outside + L"\\o.txt");
    }

    // The root prefix is cut off, keeping the leading backslash. Paths that are not under root are
    // marked "(outside) " so that any escape from the tree shows up in a failure message. Sorting
    // is the default because most tests do not depend on the search order.
    std::vector<std::wstring> Relative(std::vector<std::wstring> paths, bool sorted = true) const
    {
        for (std::wstring& path : paths)
            path = path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : L"(outside) " + path;
        if (sorted)
            std::sort(paths.begin(), paths.end());
        return paths;
    }

    TempFolderW m_tmp;
    std::wstring root;
    std::wstring outside;
};

TEST_F(FileFindWinTest, DepthLimitsAndPatterns)
{
    struct Case {
        unsigned int depth;
        const wchar_t* pattern;
        std::vector<std::wstring> expected;
    } cases[] = {
        {0, L"*.txt", {L"\\a.txt", L"\\b.txt", L"\\sub\\deep\\d.txt", L"\\sub\\s1.txt", L"\\sub\\s2.txt",
                       L"\\\u00fc.txt"}},
        {1, L"*.txt", {L"\\a.txt", L"\\b.txt", L"\\sub\\s1.txt", L"\\sub\\s2.txt", L"\\\u00fc.txt"}},
        {2, L"?.txt", {L"\\a.txt", L"\\b.txt", L"\\sub\\deep\\d.txt", L"\\\u00fc.txt"}},
        // The system's matching does not mind the case.
        {0, L"*.LOG", {L"\\c.log"}},
        // A folder whose name matches is never a file.
        {0, L"match.*", {}},
        // Patterns name files of the folder listed, never another folder.
        {0, L"..\\outside\\*", {}},
        {0, L"sub\\*.txt", {}},
        {0, L"C:*", {}},
    };
    // Depth 0 reaches every level, while depth 1 stops after root's direct subfolders. ?.txt
    // matches the one-character wide name too. The file under .hidden appears in no expected list.
    for (const Case& c : cases) {
        CollectorW collector;
        FileFindW(&collector, root, c.pattern, c.depth).Search();
        EXPECT_EQ(c.expected, Relative(collector.found))
            << ConvertString_Wide_to_UTF8(c.pattern) << " depth " << c.depth;
    }
}

TEST_F(FileFindWinTest, FilesOfAFolderComeBeforeItsSubfolders)
{
    CollectorW collector;
    FileFindW find(&collector, root, L"*.txt", 0);
    // The root that was given is reported unchanged as the search root.
    EXPECT_EQ(root, find.SearchRootDirectory());
    find.Search();
    const std::vector<std::wstring> found = Relative(collector.found, false);
    // Six files, in search order. The first three are root's own files, and d.txt, which is two
    // levels down, comes last, after the files of sub.
    ASSERT_EQ(6u, found.size());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::wstring::npos, found[i].find(L"\\sub")) << ConvertString_Wide_to_UTF8(found[i]);
    EXPECT_EQ(L"\\sub\\deep\\d.txt", found[5]);
}

TEST_F(FileFindWinTest, StopEndsOnlyTheFolderBeingListed)
{
    CollectorW first(true);
    FileFindW(&first, root, L"*.txt", 0).Search();
    const std::vector<std::wstring> found = Relative(first.found, false);
    // Stopping at each first file still gives one file from each of root, sub and deep, so
    // returning 1 ends only the listing of the current folder.
    ASSERT_EQ(3u, found.size());
    EXPECT_EQ(std::wstring::npos, found[0].find(L"\\sub"));
    EXPECT_EQ(0u, found[1].find(L"\\sub\\s"));
    EXPECT_EQ(L"\\sub\\deep\\d.txt", found[2]);
}

TEST_F(FileFindWinTest, NarrowSearchSpeaksUtf8)
{
    CollectorA collector;
    const std::string narrowRoot = ConvertString_Wide_to_UTF8(root);
    FileFindA(&collector, narrowRoot, "*.txt", 1).Search();
    std::sort(collector.found.begin(), collector.found.end());
    EXPECT_EQ((std::vector<std::string>{narrowRoot + "\\a.txt", narrowRoot + "\\b.txt",
                                        narrowRoot + "\\sub\\s1.txt", narrowRoot + "\\sub\\s2.txt",
                                        narrowRoot + "\\\xc3\xbc.txt"}),
              collector.found);

    CollectorA none;
    // A root or pattern that cannot be converted to a wide string finds nothing at all, rather
    // than some other file.
    FileFindA(&none, narrowRoot + "\\\xff", "*", 0).Search();
    FileFindA(&none, narrowRoot, "\xff*", 0).Search();
    EXPECT_TRUE(none.found.empty());
}

TEST_F(FileFindWinTest, MissingOrEmptyRootReportsNothing)
{
    CollectorW collector;
    FileFindW(&collector, root + L"\\missing", L"*", 0).Search();
    FileFindW(&collector, L"", L"*", 1).Search();
    CollectorA narrow;
    FileFindA(&narrow, "", "*", 1).Search();
    EXPECT_TRUE(collector.found.empty());
    EXPECT_TRUE(narrow.found.empty());
    // A null receiver is only searched with, and the test expects that Search can run without it.
    FileFindW(nullptr, root, L"*", 0).Search();
}

TEST_F(FileFindWinTest, WorkingDirIsTheCurrentFolder)
{
    wchar_t saved[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, saved);
    ASSERT_TRUE(SetCurrentDirectoryW((root + L"\\sub").c_str()));
    const std::wstring wide = FileFindW::WorkingDir();
    const std::string narrow = FileFindA::WorkingDir();
    CollectorW collector;
    // Without a root, the search starts at the current folder, which here is sub.
    FileFindW here(&collector, L"s1.*", 0);
    here.Search();
    // The old folder is restored before any expectation is checked, so that a failing check cannot
    // leave later tests inside the temporary folder.
    SetCurrentDirectoryW(saved);

    EXPECT_EQ(root + L"\\sub", wide);
    EXPECT_EQ(ConvertString_Wide_to_UTF8(root + L"\\sub"), narrow);
    EXPECT_EQ(root + L"\\sub", here.SearchRootDirectory());
    EXPECT_EQ(std::vector<std::wstring>{L"\\sub\\s1.txt"}, Relative(collector.found));
}

// A link back up the tree would loop, one to elsewhere would leave it.
TEST_F(FileFindWinTest, FolderLinksAreNotEntered)
{
    const FolderLink loop(root + L"\\loop", root);
    const FolderLink away(root + L"\\sub\\away", outside);
    // The test is skipped unless both links exist, because the test would prove nothing otherwise.
    if (!loop.Made() || !away.Made())
        GTEST_SKIP() << "no folder links on this file system";
    ASSERT_TRUE(IsFolderW(root + L"\\loop"));

    CollectorW collector;
    // The results are exactly those of the tree without links, so neither loop nor away was
    // entered.
    FileFindW(&collector, root, L"*.txt", 0).Search();
    EXPECT_EQ((std::vector<std::wstring>{L"\\a.txt", L"\\b.txt", L"\\sub\\deep\\d.txt", L"\\sub\\s1.txt",
                                         L"\\sub\\s2.txt", L"\\\u00fc.txt"}),
              Relative(collector.found));
    // Named as the root, a link is searched: the caller chose it.
    CollectorW through;
    FileFindW(&through, root + L"\\sub\\away", L"*.txt", 0).Search();
    EXPECT_EQ(std::vector<std::wstring>{root + L"\\sub\\away\\o.txt"}, through.found);
}

}  // namespace
