/*
 * Checks the log by the bytes it leaves on disk. A test pins the platform clock to a fixed local
 * time, opens the log with a prefix and flags, prints, and compares the day's file with the
 * expected text. Clock and log are reached through free functions, so their state would outlast a
 * test; the fixture sets the clock before each one, then shuts the log down and removes the files.
 */
#include "brx/log.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/paths.h"

namespace {

// Writes go to the test program's own folder; every test uses its own prefix
// and removes its files.
struct LogFile : testing::Test {
    std::string prefix = "LogTest" + std::to_string(::getpid()) + "_";

    void SetUp() override
    {
        platform::UseManualClock(1000);
        SetTime(2014, 3, 5, 14, 7, 9);
    }
    void TearDown() override
    {
        // The log closes before the files go, so that no later line can bring one back. The second
        // day is on the list for the midnight test, and BRXLog is the prefix used when none is
        // given.
        LogShutdown();
        platform::UseSystemClock();
        for (const char* day : {"20140305", "20140306"}) {
            std::remove(PathFor(prefix, day).c_str());
            std::remove(PathFor("BRXLog", day).c_str());
        }
    }
    static void SetTime(int y, int mo, int d, int h, int mi, int s, int ms = 0)
    {
        SYSTEMTIME t{static_cast<WORD>(y), static_cast<WORD>(mo), 0, static_cast<WORD>(d), static_cast<WORD>(h),
                     static_cast<WORD>(mi), static_cast<WORD>(s), static_cast<WORD>(ms)};
        platform::SetManualLocalTime(t);
    }
    static std::string PathFor(const std::string& prefix, const char* day)
    {
        return platform::ExecutableFolder() + "/" + prefix + day + ".log";
    }
    static bool Exists(const std::string& path) { return std::ifstream(path).good(); }
    static std::string Read(const std::string& path)
    {
        // Binary mode keeps the CR that the tests look for, and a file that cannot be opened reads
        // as an empty string.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(LogFile, LineHasDateTimeTextAndCrLf)
{
    LogInit(prefix.c_str(), kLogDefaultFlags);
    LogPrintf("length %d wrong", 42);
    EXPECT_EQ(Read(PathFor(prefix, "20140305")), "2014/03/05  14:07:09  length 42 wrong\r\n");
}

TEST_F(LogFile, FlagsDecideLineEndsAndWriting)
{
    LogInit(prefix.c_str(), kLogToFile);
    LogPrintf("a");
    LogPrintf("b");
    EXPECT_EQ(Read(PathFor(prefix, "20140305")), "2014/03/05  14:07:09  a2014/03/05  14:07:09  b");
    std::remove(PathFor(prefix, "20140305").c_str());

    // A second LogInit replaces the flags without a shutdown between; without kLogToFile no file
    // is made.
    LogInit(prefix.c_str(), kLogLineEnd);
    LogPrintf("nowhere");
    EXPECT_FALSE(Exists(PathFor(prefix, "20140305")));
}

// The defaults exist only until the first LogInit of a process, so this case
// runs in a fresh one.
TEST_F(LogFile, NullPrefixAndZeroFlagsKeepTheDefaults)
{
    // The threadsafe style runs the test program again instead of only forking, so the child
    // inherits no earlier LogInit. It reports its comparison through the exit code.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::remove(PathFor("BRXLog", "20140305").c_str());  // left by a run that was cut short
            LogInit(nullptr, 0);
            LogPrintf("x");
            std::exit(Read(PathFor("BRXLog", "20140305")) == "2014/03/05  14:07:09  x\r\n" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(LogFile, FirstLineAfterMidnightGoesToTheNextDaysFile)
{
    SetTime(2014, 3, 5, 23, 59, 59, 500);
    LogInit(prefix.c_str(), kLogDefaultFlags);
    LogPrintf("late");
    // 23:59:59.500 plus 600 ms is 00:00:00.100 of the next day.
    platform::AdvanceManualClock(600);
    LogPrintf("early");
    EXPECT_EQ(Read(PathFor(prefix, "20140305")), "2014/03/05  23:59:59  late\r\n");
    EXPECT_EQ(Read(PathFor(prefix, "20140306")), "2014/03/06  00:00:00  early\r\n");
}

TEST_F(LogFile, LongTextIsCutToTheLineAndKeepsItsEnd)
{
    LogInit(prefix.c_str(), kLogDefaultFlags);
    std::string big(10000, 'z');
    LogPrintf("%s", big.c_str());
    std::string line = Read(PathFor(prefix, "20140305"));
    EXPECT_EQ(line.size(), static_cast<std::size_t>(kLogBufferSize - 1));
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    // The stamp takes 22 characters, so the first character after it that is not z must be the CR:
    // the cut shortens the text and not the line end.
    EXPECT_EQ(line.find_first_not_of('z', 22), line.size() - 2);
}

TEST_F(LogFile, LinesOutsideInitAndShutdownAreDroppedSafely)
{
    LogShutdown();
    LogPrintf("before");
    LogInit(prefix.c_str(), kLogDefaultFlags);
    LogShutdown();
    LogPrintf("after");
    LogShutdown();
    EXPECT_FALSE(Exists(PathFor(prefix, "20140305")));
}

TEST_F(LogFile, TwoWritersOfOneFileNeverInterleaveInsideALine)
{
    // The child has its own copy of the lock: like the engine's writer, it is
    // not serialised with this process.
    LogInit(prefix.c_str(), kLogDefaultFlags);
    constexpr int kLines = 200;
    // 22 + 3000 + 2 bytes make a line of 3024, which has to fit the log's buffer because the
    // comparison below expects it uncut.
    const std::string childText(3000, 'c');
    const std::string parentText(3000, 'p');
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips the fixture's TearDown, which would remove the file while the parent still
    // writes to it.
    if (child == 0) {
        for (int i = 0; i < kLines; ++i)
            LogPrintf("%s", childText.c_str());
        ::_exit(0);
    }
    for (int i = 0; i < kLines; ++i)
        LogPrintf("%s", parentText.c_str());
    int status = 0;
    ::waitpid(child, &status, 0);

    std::istringstream in(Read(PathFor(prefix, "20140305")));
    const std::string stamp = "2014/03/05  14:07:09  ";
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines)
        ASSERT_TRUE(line == stamp + childText + "\r" || line == stamp + parentText + "\r") << "line " << lines;
    EXPECT_EQ(lines, 2 * kLines);
}

TEST_F(LogFile, ThreadsMayLogWhileTheLogShutsDown)
{
    LogInit(prefix.c_str(), kLogDefaultFlags);
    // The writers stop only after LogShutdown has returned, so calls can fall before, during and
    // after it. How many lines get through depends on scheduling, so just their starts are
    // checked.
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t)
        writers.emplace_back([&stop, t] {
            while (!stop.load())
                LogPrintf("thread %d", t);
        });
    LogPrintf("main");
    LogShutdown();
    stop = true;
    for (auto& w : writers)
        w.join();
    std::istringstream in(Read(PathFor(prefix, "20140305")));
    for (std::string line; std::getline(in, line);)
        ASSERT_EQ(line.rfind("2014/03/05  14:07:09  ", 0), 0u) << line;
}

TEST(ProgramFolder, IsTheExecutablesFolderWithItsSeparator)
{
    char folder[MAX_PATH] = {};
    EXPECT_EQ(GetProgramFolder(folder), 1);
    EXPECT_EQ(std::string(folder), platform::ExecutableFolder() + "/");
}

}  // namespace
