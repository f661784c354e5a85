/*
 * Checks three parts of the library against their observable behaviour: INI file objects held by
 * SmartPtr, the process-wide CommandLine switch table, and the splitting of a command template
 * into program and arguments. The command-line tests feed arguments through
 * CaptureProcessArguments, bracket each read with CommandLine::StaticInit and StaticShutdown, and
 * then clear the captured arguments again. That clearing matters because CountedLifetime expects
 * an empty table when nothing was captured. The template cases run through both the narrow and the
 * wide parser with the same expectations.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "hvxIniFile.h"
#include "hvxPath.h"

TEST(IniFileTest, LoadFileKeepsPathAndHasNoSections)
{
    // LoadFile is expected to hand back an object even for a name with no file behind it, keeping
    // the path exactly as given and holding no sections.
    SmartPtr<IniFileA> ini = IniFileA::LoadFile("x.ini");
    ASSERT_TRUE(ini);
    EXPECT_EQ("x.ini", ini->GetFilePath());
    EXPECT_EQ(0u, ini->Size());
    // A missing section comes back as null from GetSection and from operator[] alike, so callers
    // must check the pointer before using it.
    EXPECT_EQ(nullptr, ini->GetSection("General"));
    EXPECT_EQ(nullptr, (*ini)["General"]);
    EXPECT_FALSE(ini->HasSection("General"));
    // With no sections, the begin and end iterators compare equal on both the mutable and the
    // const overloads.
    EXPECT_TRUE(ini->BeginSections() == ini->EndSections());
    const IniFileA& constIni = *ini;
    EXPECT_TRUE(constIni.BeginSections() == constIni.EndSections());

    // The wide variant keeps a non-ASCII path unchanged through LoadFile and GetFilePath.
    SmartPtr<IniFileW> wide = IniFileW::LoadFile(L"\u00FC.ini");
    ASSERT_TRUE(wide);
    EXPECT_EQ(L"\u00FC.ini", wide->GetFilePath());
    EXPECT_EQ(0u, wide->Size());
    EXPECT_EQ(nullptr, wide->GetSection(L"General"));
    EXPECT_FALSE(wide->HasSection(L"General"));

    // Shared references keep one object alive.
    SmartPtr<IniFileA> other = ini;
    // Dropping one reference leaves the object reachable through the remaining copy.
    ini = SmartPtr<IniFileA>();
    EXPECT_EQ("x.ini", other->GetFilePath());
}

// --- command line ---

// Arguments handed over by CaptureProcessArguments are the Linux build's
// source; the Windows build parses its own command line (windows/).
#if !defined(_WIN32)

namespace {

// One parse scenario: the raw argument vector and the switch table it should produce, keyed by
// switch name.
struct CommandLineCase {
    std::vector<const char*> args;  // args[0] is the program
    std::map<std::string, std::string> expected;
};

// Runs one full capture, init, read and shutdown cycle and returns the switch table as a std::map,
// so cases compare with a single EXPECT_EQ.
std::map<std::string, std::string> ParseWith(std::vector<const char*> args)
{
    // argv gets a trailing null like a real main() vector; argc is args.size(), so the null is not
    // counted.
    std::vector<char*> argv;
    for (const char* a : args)
        argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    CaptureProcessArguments(static_cast<int>(args.size()), argv.data(), nullptr);
    // StaticInit reads the captured arguments, so the capture must come first.
    CommandLine::StaticInit();
    std::map<std::string, std::string> table;
    CommandLine* cl = CommandLine::Get();
    EXPECT_NE(nullptr, cl);
    if (cl) {
        // emplace returns false on a key already present, which turns a repeated switch in the
        // table into a test failure.
        for (auto it = cl->Begin(); it != cl->End(); ++it)
            EXPECT_TRUE(table.emplace(it->first, it->second).second) << "duplicate " << it->first;
    }
    CommandLine::StaticShutdown();
    // Clearing the capture keeps these arguments from leaking into later StaticInit calls.
    CaptureProcessArguments(0, nullptr, nullptr);
    return table;
}

}  // namespace

TEST(CommandLineTest, ParsingCases)
{
    // Traced from the rows: a value belongs to the switch just before it; a switch followed by
    // another switch or by the end gets no entry; words before any switch are dropped, while a
    // later stray word goes under the empty key; empty and null arguments are skipped; only one
    // leading '-' is stripped, so a lone "-" names the empty key; a later spelling of a switch
    // that differs only in case replaces the earlier value.
    const CommandLineCase cases[] = {
        {{}, {}},
        {{"prog"}, {}},
        {{"prog", "-user", "bob", "-x"}, {{"user", "bob"}}},
        {{"prog", "a", "-n", "1", "b"}, {{"", "b"}, {"n", "1"}}},
        {{"prog", "-a", "-b", "2"}, {{"b", "2"}}},
        {{"prog", "", "-k", "", "v"}, {{"k", "v"}}},
        {{"prog", "-k", nullptr, "v"}, {{"k", "v"}}},
        {{"prog", "--long", "x", "-", "y"}, {{"-long", "x"}, {"", "y"}}},
        {{"prog", "-k", "1", "-K", "2"}, {{"k", "2"}}},
        {{"prog", "-path", "-/x", "z"}, {{"/x", "z"}}},  // a value cannot start with '-'
        {{"prog", "-eq", "a=b c"}, {{"eq", "a=b c"}}},
    };
    for (const CommandLineCase& c : cases) {
        std::string label;
        // The label prints each argument, with null shown as "(null)", so a failing row can be
        // identified.
        for (const char* a : c.args)
            label += std::string(a ? a : "(null)") + " ";
        EXPECT_EQ(c.expected, ParseWith(c.args)) << label;
    }
}

// Reads "-Verbose on" and expects lookups by any capitalisation to succeed, while a shorter prefix
// does not.
TEST(CommandLineTest, SwitchNamesIgnoreCase)
{
    std::vector<char*> argv = {const_cast<char*>("prog"), const_cast<char*>("-Verbose"), const_cast<char*>("on"),
                               nullptr};
    CaptureProcessArguments(3, argv.data(), nullptr);
    CommandLine::StaticInit();
    ASSERT_NE(nullptr, CommandLine::Get());
    // The copy is taken before StaticShutdown, so the checks below do not depend on the live
    // instance.
    const CommandLine copy(*CommandLine::Get());
    CommandLine::StaticShutdown();
    CaptureProcessArguments(0, nullptr, nullptr);

    // SwitchMap built from the copy's range has to carry the case-insensitive comparison itself
    // for these finds to succeed.
    CommandLine::SwitchMap table(copy.Begin(), copy.End());
    for (const char* key : {"verbose", "VERBOSE", "Verbose", "vErBoSe"}) {
        auto it = table.find(key);
        ASSERT_TRUE(it != table.end()) << key;
        EXPECT_EQ("on", it->second);
    }
    EXPECT_TRUE(table.find("verbos") == table.end());
}

#endif  // !_WIN32

// StaticInit and StaticShutdown are counted: two inits need two shutdowns, the same instance is
// returned throughout, and Get is null only once the count is back to zero.
TEST(CommandLineTest, CountedLifetime)
{
    // Relies on every earlier test having balanced its StaticInit calls.
    EXPECT_EQ(nullptr, CommandLine::Get());
    CommandLine::StaticInit();
    CommandLine* first = CommandLine::Get();
    ASSERT_NE(nullptr, first);
    CommandLine::StaticInit();
    EXPECT_EQ(first, CommandLine::Get());
    CommandLine::StaticShutdown();
    EXPECT_EQ(first, CommandLine::Get());
    CommandLine::StaticShutdown();
    EXPECT_EQ(nullptr, CommandLine::Get());
#if !defined(_WIN32)
    // Nothing hands the arguments over by itself: the table is empty.
    CommandLine::StaticInit();
    // Expected empty here because ParseWith and SwitchNamesIgnoreCase cleared the capture.
    EXPECT_TRUE(CommandLine::Get()->Begin() == CommandLine::Get()->End());
    CommandLine::StaticShutdown();
#endif
}

// --- command templates ---

TEST(CommandTemplateTest, Cases)
{
    // Marker placed in both outputs to show which one the parser left unwritten.
    const std::string untouched = "<untouched>";
    struct Case {
        std::string commandTemplate;
        bool result;
        std::string program;
        std::string arguments;
    };
    // From the rows: the split is at the first space after the program, or after a closing quote;
    // quotes stay part of the program; an unclosed quote fails and writes neither output;
    // arguments stay untouched when nothing follows that space; only one space is consumed, so
    // "prog  two" gives " two"; a leading space does not split, so " x" is all program.
    const Case cases[] = {
        {"prog -a b", true, "prog", "-a b"},
        {"\"C:\\Program Files\\App\\app.exe\" %1", true, "\"C:\\Program Files\\App\\app.exe\"", "%1"},
        {"\"C:\\Program Files\\App\\app.exe\"", true, "\"C:\\Program Files\\App\\app.exe\"", untouched},
        {"\"unclosed -a b", false, untouched, untouched},
        {"\"", false, untouched, untouched},
        {"prog", true, "prog", untouched},
        {"prog ", true, "prog", untouched},
        {"prog  two", true, "prog", " two"},
        {"", true, "", untouched},
        {" x", true, " x", untouched},
        {"\"\" a", true, "\"\"", "a"},
    };
    for (const Case& c : cases) {
        std::string program = untouched;
        std::string arguments = untouched;
        EXPECT_EQ(c.result, hvxParseCommandTemplateA(c.commandTemplate, &program, &arguments)) << c.commandTemplate;
        EXPECT_EQ(c.program, program) << c.commandTemplate;
        EXPECT_EQ(c.arguments, arguments) << c.commandTemplate;

        std::wstring wprogram = L"<untouched>";
        std::wstring warguments = L"<untouched>";
        // Widening char by char is only valid because every template here is ASCII.
        const std::wstring wtemplate(c.commandTemplate.begin(), c.commandTemplate.end());
        EXPECT_EQ(c.result, hvxParseCommandTemplateW(wtemplate, &wprogram, &warguments));
        EXPECT_EQ(std::wstring(c.program.begin(), c.program.end()), wprogram);
        EXPECT_EQ(std::wstring(c.arguments.begin(), c.arguments.end()), warguments);
    }
    std::string program;
    // A null program pointer fails, while a null arguments pointer is accepted and the program is
    // still written.
    EXPECT_FALSE(hvxParseCommandTemplateA("prog -a", nullptr, &program));
    EXPECT_TRUE(hvxParseCommandTemplateA("prog -a", &program, nullptr));
    EXPECT_EQ("prog", program);
}
