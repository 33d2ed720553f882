/*
 * Checks how Windows paths become native ones, how files are found regardless of case, and where
 * the executable, system and Windows folders are. The folder overrides and the settings file hold
 * for the whole process, so the tests that set them reset them with an empty string before they
 * end. The case tests work on real folders, which they create and remove in the working folder.
 */
#include "platform/base/paths.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/text.h"

namespace {

TEST(NativePath, MapsWindowsPaths)
{
    // The drive letter is dropped, either slash is accepted, and a doubled separator becomes one.
    struct Case {
        const char* in;
        const char* want;
    } cases[] = {
        {"dir\\sub\\file.ini", "dir/sub/file.ini"},
        {"C:\\Windows\\system32", "/Windows/system32"},
        {"d:/game/x.ini", "/game/x.ini"},
        {"/opt/game\\\\skins\\a.bmp", "/opt/game/skins/a.bmp"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::NativePath(c.in), c.want) << c.in;
    // A null path gives an empty string, as an empty one does.
    EXPECT_EQ(platform::NativePath(nullptr), "");
}

TEST(NativePath, GbkNamesBecomeUtf8)
{
    // The name is converted from GBK to UTF-8 as well as having its separator changed.
    std::string gbk = "sounds\\打出牌.wav";
    EXPECT_EQ(platform::NativePath(gbk.c_str()), "sounds/" + platform::GbkToUtf8("打出牌") + ".wav");
}

TEST(FindFileNoCase, MatchesEveryComponentWithoutRegardToCase)
{
    ::mkdir("Res", 0755);
    ::mkdir("Res/Pics", 0755);
    std::ofstream("Res/Pics/Card.PPS") << "x";
    EXPECT_EQ(platform::FindFileNoCase("res/pics/card.pps"), "Res/Pics/Card.PPS");
    EXPECT_EQ(platform::FindFileNoCase("RES/PICS"), "Res/Pics");
    EXPECT_EQ(platform::FindFileNoCase("Res/Pics/Card.PPS"), "Res/Pics/Card.PPS");
    // When a component is missing, the path comes back exactly as asked for, even the part that
    // would have matched: res and not Res.
    EXPECT_EQ(platform::FindFileNoCase("res/none/card.pps"), "res/none/card.pps");
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // Only the part below the working folder is misspelt; the absolute prefix must come back
    // unchanged.
    std::string absolute = std::string(cwd) + "/res/PICS/card.pps";
    EXPECT_EQ(platform::FindFileNoCase(absolute), std::string(cwd) + "/Res/Pics/Card.PPS");
    std::remove("Res/Pics/Card.PPS");
    ::rmdir("Res/Pics");
    ::rmdir("Res");
}

TEST(ModuleFileName, IsTheRunningExecutableAndTruncatesSafely)
{
    char full[MAX_PATH];
    DWORD n = GetModuleFileName(nullptr, full, sizeof full);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(n, std::strlen(full));
    EXPECT_NE(std::string(full).find("paths_test"), std::string::npos);
    // The folder is given without a trailing slash, so one is added to compare it with the path up
    // to its last slash.
    EXPECT_EQ(platform::ExecutableFolder() + "/", std::string(full).substr(0, std::string(full).rfind('/') + 1));
    char small[5];
    // A path that does not fit returns the buffer's size, not the length written. The result is
    // still terminated: four characters and the zero.
    EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(std::strlen(small), 4u);
}

TEST(SystemFolders, ComeFromTheOverrideOrBesideTheExecutable)
{
    char out[MAX_PATH];
    platform::SetSystemFolder("");
    UINT n = GetSystemDirectory(out, sizeof out);
    EXPECT_EQ(n, std::strlen(out));
    EXPECT_EQ(std::string(out), platform::ExecutableFolder() + "/system");
    struct stat st {};
    EXPECT_EQ(::stat(out, &st), 0);  // it exists, as a Windows folder does
    char small[3];
    // Unlike the module name, a folder that does not fit returns the room it needs: its length and
    // one for the terminator.
    EXPECT_EQ(GetSystemDirectory(small, sizeof small), n + 1);  // the size needed

    platform::SetSystemFolder("/tmp");
    GetSystemDirectory(out, sizeof out);
    EXPECT_STREQ(out, "/tmp");
    platform::SetSystemFolder("");
    // The trailing slash is dropped from the answer.
    platform::SetWindowsFolder("/tmp/");
    GetWindowsDirectory(out, sizeof out);
    EXPECT_STREQ(out, "/tmp");
    platform::SetWindowsFolder("");
}

TEST(SystemFolders, SettingsFileNamesTheFolders)
{
    // Every test program shares the executable's folder: a settings file
    // there would move the folders of the programs running beside this one.
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    std::string ini = std::string(cwd) + "/platform.ini";
    // The relative name is placed beside the executable, while the absolute one is used as it
    // stands.
    std::ofstream(ini) << "[FOLDERS]\nSystem=sysdir_from_settings\nWindows=/tmp\n";
    platform::SetSettingsFile(ini);
    char out[MAX_PATH];
    GetSystemDirectory(out, sizeof out);
    EXPECT_EQ(std::string(out), platform::ExecutableFolder() + "/sysdir_from_settings");
    GetWindowsDirectory(out, sizeof out);
    EXPECT_STREQ(out, "/tmp");
    // Without a settings file the default folder beside the executable applies again, so nothing
    // read from the file is kept.
    platform::SetSettingsFile("");
    GetWindowsDirectory(out, sizeof out);
    EXPECT_EQ(std::string(out), platform::ExecutableFolder() + "/windows");
    std::remove(ini.c_str());
    ::rmdir((platform::ExecutableFolder() + "/sysdir_from_settings").c_str());
}

}  // namespace
