/*
 * Checks starting programs and the choice of web addresses that may be opened. Started programs
 * run on their own, so their effect is awaited as a file, for at most ten seconds.
 */
#include "platform/base/process.h"

#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

bool Exists(const char* path) { return ::access(path, F_OK) == 0; }

// A started program cannot be stepped: wait for its effect, within bounds.
bool AwaitFile(const char* path)
{
    // The steady clock keeps the limit right even if the system time is changed meanwhile.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Exists(path);
}

TEST(StartProgram, ShellCharactersInAnArgumentAreText)
{
    // A shell would split this at the semicolon and create the other two files. As a single
    // argument it names one file, spelt exactly like this.
    const char* literal = "made; touch injected $(touch injected2)";
    // Files left by an earlier run would falsify the checks.
    std::remove(literal);
    std::remove("injected");
    std::remove("injected2");
    ASSERT_TRUE(platform::StartProgram("touch", {literal}));
    ASSERT_TRUE(AwaitFile(literal));
    EXPECT_FALSE(Exists("injected"));
    EXPECT_FALSE(Exists("injected2"));
    std::remove(literal);
}

TEST(StartProgram, MissingProgramFails)
{
    EXPECT_FALSE(platform::StartProgram("no-such-program-here", {}));
    EXPECT_FALSE(platform::StartProgram("", {}));
}

TEST(OpenWebAddress, OnlyHttpAndHttpsAreAccepted)
{
    // The scheme may be in any case and must start the address, a host must follow, and a line
    // break is refused.
    struct Case {
        const char* url;
        bool accepted;
    } cases[] = {
        {"http://example.com/a?b=1", true},
        {"HTTPS://example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"http://", false},
        {"ftp://example.com", false},
        {"http://a.com/\nrm", false},
        {"-http://x", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::IsWebAddress(c.url), c.accepted) << c.url;
    // Only refused addresses are tried, so the test starts no browser.
    EXPECT_FALSE(platform::OpenWebAddress("file:///etc/passwd"));
    EXPECT_FALSE(platform::OpenWebAddress("javascript:"));
}

}  // namespace
