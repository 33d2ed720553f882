// The frame's notice text against a one-shot web server: a text that begins
// with "<notify>" in any case reaches the chat pane and its file goes, any
// other text or a failed download shows nothing and leaves a file that was
// there, one download runs at a time, and only web addresses are fetched.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/base/paths.h"
#include "tests/framework/frame_fixture.h"
#include "tests/support/net/http_reply.h"

namespace {

using fwtest::Calls;

class NoticeText : public fwtest::FrameTest {
protected:
    void Fresh(const std::string& base)
    {
        Restart();
        std::memset(app->GetRoomBlock() + kRoomNotifyBase, 0, kRoomTextSize);
        std::memcpy(app->GetRoomBlock() + kRoomNotifyBase, base.data(), base.size());
        app->SetRoomWord(kRoomWordNotifyNumber, 3);
    }
    std::string Base(const nettest::FakeProxy& server) const { return "127.0.0.1:" + std::to_string(server.port()); }
    std::string TargetFile() { return platform::NativePath((app->GetTempDir() + "3_77.txt").c_str()); }

    // Pumps this thread's messages until the download has been handled, at
    // most a few seconds of real time (the server is real).
    void WaitForDownload()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            platform::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (frame->IsNoticeDownloadRunning() && std::chrono::steady_clock::now() < end);
        platform::PumpMessages();
    }
};

TEST_F(NoticeText, ANoticeReachesTheChatPaneOnlyWithItsHead)
{
    struct Case {
        const char* name;
        std::string body;
        bool shown;
    };
    const Case cases[] = {
        {"the head", "<notify>今日公告", true},
        {"the head in capitals", "<NOTIFY><c=255>维护", true},
        {"no head", "今日公告<notify>", false},
        {"a head cut short", "<noti", false},
        {"over the size limit", "<notify>" + std::string(70000, 'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nettest::FakeProxy server;
        std::vector<std::string> requests;
        nettest::ServeHttp(server, {nettest::HttpOk(c.body)}, &requests);
        Fresh(Base(server));
        {
            std::ofstream before(TargetFile());
            before << "old";
        }
        frame->StartNotifyDownload();
        WaitForDownload();
        server.Join();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].rfind("GET /notify/game/77.txt", 0), 0u);
        EXPECT_EQ(calls, c.shown ? Calls{"chat.NoticeText " + c.body} : Calls{});
        // Shown, the file has done its work; not shown, a file that was there stays.
        EXPECT_EQ(std::filesystem::exists(TargetFile()), !c.shown);
    }
}

TEST_F(NoticeText, OneDownloadRunsAtATime)
{
    nettest::FakeProxy server;
    std::vector<std::string> requests;
    // The first answer takes a while to come whole.
    std::string slow = nettest::HttpOk("<notify>first");
    slow.insert(slow.size() - 5, 1, nettest::kHold);
    nettest::ServeHttp(server, {slow, nettest::HttpOk("<notify>second")}, &requests, 300);
    Fresh(Base(server));
    frame->StartNotifyDownload();
    frame->StartNotifyDownload();  // the first still runs: no second
    EXPECT_TRUE(frame->IsNoticeDownloadRunning());
    WaitForDownload();
    EXPECT_EQ(calls, Calls{"chat.NoticeText <notify>first"});
    frame->StartNotifyDownload();  // the next tick fetches again
    WaitForDownload();
    server.Join();
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(calls, (Calls{"chat.NoticeText <notify>first", "chat.NoticeText <notify>second"}));
}

TEST_F(NoticeText, OnlyWebAddressesAreFetchedAndStaleAnswersAreIgnored)
{
    for (const char* base : {"", "ftp://127.0.0.1:1", "file:///etc"}) {
        SCOPED_TRACE(base);
        Fresh(base);
        frame->StartNotifyDownload();
        WaitForDownload();
        EXPECT_TRUE(calls.empty());
    }
    ::SendMessage(frameWnd, WM_GAME_NOTIFYTEXT, 12345, 0);  // no such job
    EXPECT_TRUE(calls.empty());
}

TEST_F(NoticeText, TheNoticeTimerRepeatsAtTheRoomsDelay)
{
    nettest::FakeProxy server;
    std::vector<std::string> requests;
    nettest::ServeHttp(server, {nettest::HttpOk("<notify>1"), nettest::HttpOk("<notify>2")}, &requests);
    Fresh(Base(server));
    app->SetRoomWord(kRoomWordNotifyDelay, 5);
    ::SendMessage(frameWnd, WM_GAME_LOBBYDATA, 0, 0);
    MSG enter;
    ASSERT_TRUE(::PeekMessage(&enter, frameWnd, WM_GAME_ENTER, WM_GAME_ENTER, PM_REMOVE));  // not connected here
    for (int round = 0; round < 2; ++round) {
        platform::AdvanceManualClock(5000);
        platform::PumpMessages();
        WaitForDownload();
    }
    server.Join();
    EXPECT_EQ(calls, (Calls{"chat.NoticeText <notify>1", "chat.NoticeText <notify>2"}));
}

TEST_F(NoticeText, ARoomWithoutANoticeDelayStartsNoNoticeTimer)
{
    for (int delay : {0, -5}) {
        SCOPED_TRACE(delay);
        Fresh("127.0.0.1:1");
        app->SetRoomWord(kRoomWordNotifyDelay, delay);
        ::SendMessage(frameWnd, WM_GAME_LOBBYDATA, 0, 0);
        MSG enter;
        ASSERT_TRUE(::PeekMessage(&enter, frameWnd, WM_GAME_ENTER, WM_GAME_ENTER, PM_REMOVE));
        EXPECT_EQ(frame->GetTimerHandle(CGameFrameWnd::kNoticeTimer), 0u);
        platform::AdvanceManualClock(60000);
        platform::PumpMessages();
        EXPECT_FALSE(frame->IsNoticeDownloadRunning());
        EXPECT_TRUE(calls.empty());
    }
}

}  // namespace
