/*
 * Checks reading and writing of ini files through the Windows profile functions, on real files in
 * the working folder. The fixture removes its file before and after each test, so a test starts
 * without one and either writes it as raw text or lets the first write create it. Reads go through
 * a helper that also checks the returned length, and the layout of written files is compared as
 * raw bytes.
 */
#include "platform/base/ini_file.h"
#include "platform/base/paths.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

// Binary mode keeps the line ends as they are in the file; a file that cannot be opened reads as
// empty.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

struct IniFile : testing::Test {
    std::string path = "./ini_test.ini";
    void SetUp() override { std::remove(path.c_str()); }
    void TearDown() override { std::remove(path.c_str()); }

    // The buffer is filled with x first, so a missing terminator or a wrong returned length shows
    // up in the comparison. The size passed on may be smaller than the buffer, to test truncation,
    // but must not exceed its 128 bytes.
    std::string Get(const char* section, const char* key, const char* def = "dflt", DWORD size = 64)
    {
        char out[128];
        std::memset(out, 'x', sizeof out);
        DWORD n = GetPrivateProfileString(section, key, def, out, size, path.c_str());
        EXPECT_EQ(n, std::strlen(out));
        return out;
    }
};

TEST_F(IniFile, LookupsFollowWindowsRules)
{
    WriteAll(path,
             "; comment\r\n"
             "[Proxy]\r\n"
             "Host =  10.0.0.1  \r\n"
             "Port=1080\r\n"
             "Empty=\r\n"
             "Neg=-5\r\n"
             "Text=abc\r\n"
             "Lead=12ab\r\n"
             "Name=正在连接\r\n"
             "[Other]\r\n"
             "Host=other\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* want;
    } cases[] = {
        {"Proxy", "Host", "10.0.0.1"},   // trimmed
        {"PROXY", "host", "10.0.0.1"},   // case-insensitive section and key
        {"Other", "HOST", "other"},      // the section chooses
        {"Proxy", "Missing", "dflt"},    // default
        {"Nothing", "Host", "dflt"},     // missing section
        {"Proxy", "Empty", ""},          // present but empty is not the default
        {"Proxy", "Name", "正在连接"},   // GBK bytes pass unchanged
    };
    for (const auto& c : cases)
        EXPECT_EQ(Get(c.section, c.key), c.want) << c.section << "/" << c.key;

    // A missing or empty value gives the default, but text without a number gives 0 and not the
    // default 9. Leading digits count, so 12ab is 12, and -5 comes back as its unsigned
    // equivalent.
    struct IntCase {
        const char* key;
        int def;
        UINT want;
    } ints[] = {
        {"Port", 0, 1080}, {"Missing", 77, 77}, {"Empty", 3, 3},
        {"Neg", 0, static_cast<UINT>(-5)}, {"Text", 9, 0}, {"Lead", 0, 12},
    };
    for (const auto& c : ints)
        EXPECT_EQ(GetPrivateProfileInt("proxy", c.key, c.def, path.c_str()), c.want) << c.key;
}

TEST_F(IniFile, OutputIsTruncatedWithATerminatingZero)
{
    WritePrivateProfileString("S", "K", "abcdef", path.c_str());
    // A size of 4 holds three characters and the terminator, and a size of 1 the terminator alone.
    // The default is cut in the same way.
    EXPECT_EQ(Get("S", "K", "", 4), "abc");
    EXPECT_EQ(Get("S", "K", "", 1), "");
    EXPECT_EQ(Get("S", "Missing", "default", 4), "def");
    // A double-byte character is never cut in half.
    WritePrivateProfileString("S", "G", "a连接", path.c_str());
    // Two bytes are free beside the terminator. The a takes one, and the next character needs two,
    // so it is left out whole.
    EXPECT_EQ(Get("S", "G", "", 3), "a");
    char untouched = 'x';
    // With a size of 0 there is no room even for a terminator, so nothing may be written.
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", &untouched, 0, path.c_str()), 0u);
    EXPECT_EQ(untouched, 'x');
}

TEST_F(IniFile, MissingFileGivesDefaults)
{
    EXPECT_EQ(Get("S", "K"), "dflt");
    EXPECT_EQ(GetPrivateProfileInt("S", "K", 42, path.c_str()), 42u);
    // A null default counts as an empty one.
    EXPECT_EQ(Get("S", "K", nullptr), "");
}

TEST_F(IniFile, WritesCreateReplaceAndDelete)
{
    ASSERT_TRUE(WritePrivateProfileString("SYSTEM", "UniqueID", "abc", path.c_str()));
    // The section is found whatever its case, so this key joins [SYSTEM] instead of opening a
    // second section.
    ASSERT_TRUE(WritePrivateProfileString("system", "ExePath", "C:\\x\\y.exe", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Second", "A", "1", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("SYSTEM", "uniqueid", "def", path.c_str()));
    EXPECT_EQ(Get("SYSTEM", "UniqueID"), "def");
    EXPECT_EQ(Get("SYSTEM", "ExePath"), "C:\\x\\y.exe");
    EXPECT_EQ(Get("Second", "A"), "1");
    // One section, one key line each: replaced, not appended.
    std::string text = ReadAll(path);
    // The first and the last occurrence are the same, so there is just one.
    EXPECT_EQ(text.find("[SYSTEM]"), text.rfind("[SYSTEM]"));
    EXPECT_EQ(text.find("def"), text.rfind("def"));
    EXPECT_EQ(text.find("abc"), std::string::npos);
    EXPECT_LT(text.find("ExePath"), text.find("[Second]"));  // added inside its section

    // A null value deletes the key and leaves the rest of its section.
    ASSERT_TRUE(WritePrivateProfileString("SYSTEM", "UniqueID", nullptr, path.c_str()));
    EXPECT_EQ(Get("SYSTEM", "UniqueID"), "dflt");
    EXPECT_EQ(Get("SYSTEM", "ExePath"), "C:\\x\\y.exe");
    // A null key deletes the whole section; the other section must survive it.
    ASSERT_TRUE(WritePrivateProfileString("SYSTEM", nullptr, nullptr, path.c_str()));
    EXPECT_EQ(Get("SYSTEM", "ExePath"), "dflt");
    EXPECT_EQ(Get("Second", "A"), "1");
}

TEST_F(IniFile, KeepsOtherLinesAndTheFilesLineEnds)
{
    WriteAll(path, "[A]\n; note\nx=1\n\n[B]\ny=2\n");
    ASSERT_TRUE(WritePrivateProfileString("A", "z", "3", path.c_str()));
    // The new key goes behind the last key of its section, before the blank line, and ends in a
    // bare line feed like the rest of the file.
    EXPECT_EQ(ReadAll(path), "[A]\n; note\nx=1\nz=3\n\n[B]\ny=2\n");
}

TEST_F(IniFile, WriteIsAtomicAndLeavesNoTemporaryFile)
{
    WriteAll(path, "[A]\r\nx=1\r\n");
    // The inode tells the two ways of writing apart: writing in place would keep it.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "2", path.c_str()));
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed over the old one
    DIR* dir = ::opendir(".");
    ASSERT_NE(dir, nullptr);
    // Counts names that go on after "ini_test.ini.", so the ini file itself, which has no second
    // dot, is not among them.
    int others = 0;
    while (dirent* e = ::readdir(dir))
        others += std::string(e->d_name).rfind("ini_test.ini.", 0) == 0;
    ::closedir(dir);
    EXPECT_EQ(others, 0);
}

TEST_F(IniFile, BareNameLivesInTheWindowsFolder)
{
    platform::SetWindowsFolder("win");
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "1", "bare_name.ini"));
    // A relative Windows folder lies beside the executable. A file that did not exist before gets
    // Windows line ends.
    EXPECT_EQ(ReadAll(platform::ExecutableFolder() + "/win/bare_name.ini"), "[A]\r\nx=1\r\n");
    std::remove((platform::ExecutableFolder() + "/win/bare_name.ini").c_str());
    // The override holds for the whole process, so it is taken back for the tests that follow.
    platform::SetWindowsFolder("");
}

TEST_F(IniFile, WriteIntoAMissingFolderFails)
{
    // A write creates a missing file but not a missing folder.
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", "no_such_folder/x.ini"));
}

TEST_F(IniFile, WindowsPathsAndMixedCaseNamesFindTheFile)
{
    ::mkdir("IniDir", 0755);
    WriteAll("IniDir/Game.INI", "[A]\r\nx=found\r\n");
    char out[32];
    GetPrivateProfileString("A", "x", "", out, sizeof out, "inidir\\game.ini");
    EXPECT_STREQ(out, "found");
    // The write must find the existing file too: spelt in another case, it could otherwise create
    // a second file next to it.
    ASSERT_TRUE(WritePrivateProfileString("A", "y", "2", "INIDIR\\GAME.ini"));
    EXPECT_NE(ReadAll("IniDir/Game.INI").find("y=2"), std::string::npos);
    std::remove("IniDir/Game.INI");
    ::rmdir("IniDir");
}

}  // namespace
