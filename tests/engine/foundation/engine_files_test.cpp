// The daily engine log, whole-file reads and files beside the executable.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "engine/foundation/engine_utils.h"
#include "tests/engine/foundation/foundation_test_support.h"
#include "platform/base/clock.h"
#include "platform/base/paths.h"
#include "platform/gui/message_box.h"

namespace {

// Checks file helpers against real files, working out their paths with GetPathBesideExe and
// turning them into native ones before standard file calls. The log tests run under a fixed clock,
// so the log's name and time stamps are known and its whole text can be compared. The error box is
// caught by a hook. Since files, clock and hook outlive a single test, each test or its fixture
// puts back what it changed.
std::string NativeBesideExe(const char* name) { return platform::NativePath(GetPathBesideExe(name)); }

class ManualDay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The day gives the name Game20310709.log, and the time gives the stamp 08:05:03 with its
        // leading zeros.
        foundation_test::UseLogDay(2031, 7, 9, 8, 5, 3);
    }
    void TearDown() override
    {
        // Log lines are appended, so a file left behind would put old lines in front of those the
        // next test expects.
        std::remove(NativeBesideExe("Game20310709.log").c_str());
        platform::UseSystemClock();
    }
};

TEST_F(ManualDay, LogLinesKeepTheirLayoutAndOrder)
{
    EXPECT_STREQ(GameLogPathForToday(), GetPathBesideExe("Game20310709.log"));
    WriteGameLog("first %d", 1);
    // The second line has to follow the first without replacing it, and its multi-byte text has to
    // arrive unchanged.
    WriteGameLog("%s", "第二");
    std::string text = foundation_test::ReadText(NativeBesideExe("Game20310709.log"));
    EXPECT_EQ(text,
              "2031/07/09     08:05:03      first 1\r\n"
              "2031/07/09     08:05:03      第二\r\n");
}

TEST_F(ManualDay, LongMessageIsCutTo1023Characters)
{
    std::string longText(3000, 'x');
    WriteGameLog("%s", longText.c_str());
    std::string text = foundation_test::ReadText(NativeBesideExe("Game20310709.log"));
    // The limit of 1023 applies to the formatted message alone: the stamp before it and the line
    // end after it are still complete.
    EXPECT_EQ(text, "2031/07/09     08:05:03      " + std::string(1023, 'x') + "\r\n");
}

TEST_F(ManualDay, UnreadableFileIsLoggedAndGivesNothing)
{
    // This must be a writable array, not a string literal, because ReadWholeFile turns the slashes
    // round in place.
    char path[] = "no/such/folder/file.bin";
    // 77 is an arbitrary mark that shows a failed read leaves the caller's length alone.
    DWORD length = 77;
    EXPECT_EQ(ReadWholeFile(path, &length), nullptr);
    EXPECT_EQ(length, 77u);
    EXPECT_STREQ(path, "no\\such\\folder\\file.bin");  // the caller's text is changed
    char empty[] = "";
    EXPECT_EQ(ReadWholeFile(empty, &length), nullptr);
    std::string text = foundation_test::ReadText(NativeBesideExe("Game20310709.log"));
    // There is one line for two failed reads: the empty path gives null without being logged.
    EXPECT_EQ(text, "2031/07/09     08:05:03      文件no\\such\\folder\\file.bin 打开失败!\r\n");
}

TEST(ReadWholeFile, GivesBytesLengthAndZero)
{
    const std::string name = "engine_files_test_data.BIN";
    {
        std::ofstream out(name, std::ios::binary);
        // The explicit count is needed because the data has a zero inside. With binary mode the
        // \r\n also stays as two bytes, which makes seven in all.
        out.write("ab\0\r\ncd", 7);
    }
    // Spelled in another case than on disk, with a Windows separator.
    char path[64];
    std::snprintf(path, sizeof path, ".\\%s", "engine_files_test_data.bin");
    DWORD length = 0;
    char* data = ReadWholeFile(path, &length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(length, 7u);
    // Eight bytes are compared, one more than the length: the last is the zero that follows the
    // data and that the length does not count.
    EXPECT_EQ(std::memcmp(data, "ab\0\r\ncd", 8), 0);
    // The caller owns the buffer and must release it with delete[].
    delete[] data;
    char again[64];
    std::strcpy(again, name.c_str());
    data = ReadFileBuffer(again);
    ASSERT_NE(data, nullptr);
    // ReadFileBuffer reports no length, so a caller that treats the data as text relies on this
    // closing zero.
    EXPECT_EQ(data[7], 0);
    delete[] data;
    std::remove(name.c_str());
}

TEST(FileExistsBesideExe, FindsOnlyFilesThatAreThere)
{
    const char* name = "engine_files_test_beside.txt";
    // Removes what an interrupted run may have left, since the first check needs the file to be
    // absent.
    std::remove(NativeBesideExe(name).c_str());
    EXPECT_EQ(FileExistsBesideExe(name), 0);
    { std::ofstream(NativeBesideExe(name)) << "x"; }
    EXPECT_EQ(FileExistsBesideExe(name), 1);
    // With nothing added to it the path would be the folder itself, which must not count as a
    // file.
    EXPECT_EQ(FileExistsBesideExe(""), 0);
    std::remove(NativeBesideExe(name).c_str());
}

TEST(ShowSystemError, NamesTheOperationAndTheSystemText)
{
    std::string text, caption;
    // The hook writes into the two local strings by reference, and answers IDOK as a user would.
    platform::SetMessageBoxHook([&](const char* t, const char* c, UINT) {
        text = t;
        caption = c ? c : "";
        return IDOK;
    });
    // Set directly before the call, because library calls in between may change errno.
    errno = ENOENT;
    ShowSystemError("打开文件");
    // Must be cleared before text and caption go out of scope, or a later message box would write
    // into dead strings.
    platform::SetMessageBoxHook(nullptr);
    EXPECT_EQ(text, std::string("打开文件 由于以下错误而失败: ") + std::strerror(ENOENT));
    EXPECT_EQ(caption, "错误");
}

TEST(IsMainWindowVisible, FalseWithoutAMainWindow) { EXPECT_FALSE(IsMainWindowVisible()); }

}  // namespace
