// The application's services: its folders and ini files, the advert and
// skin addresses, signed addresses with the lobby's signature (answered,
// late, for another user, not at all), opening a page, sound folders, the
// chat's system lines and the relief results.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "framework/framework_messages.h"
#include "framework/game_frame_wnd.h"
#include "framework/key_settings.h"
#include "framework/lobby_link.h"
#include "framework/wait_dialog.h"
#include "platform/base/text.h"
#include "tests/framework/framework_fixture.h"
#include "tests/platform/core/queue_test_support.h"
#include "tests/support/clock_steps.h"

namespace {

using fwtest::TestApp;

// These tests run one application object per test, built from launch fields with game port 21300
// and checked through what its service calls return or show. For signed addresses a lobby window
// on its own thread queues each request and answers with an enciphered WM_COPYDATA, while the test
// thread sits in BuildSignedUrl and a second thread moves the test clock. For chat lines and page
// opening, recording windows stand behind the app's main window pointer and keep what they are
// sent. That pointer has to be cleared before such a frame is destroyed, and the communication
// thread stopped before the app goes.
class Services : public fwtest::FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        app = MakeApp(fwtest::PlayerFields(21300));
    }
    void TearDown() override
    {
        // A test that ends early on a failed ASSERT may leave its frame here, so the pointer is
        // dropped first. The thread is then stopped while the app it belongs to still exists.
        app->m_pMainWnd = nullptr;
        app->StopCommThread();
        app.reset();
        FrameworkTest::TearDown();
    }
    std::unique_ptr<TestApp> app;
};

TEST_F(Services, FoldersAndFilesFollowTheProgramAndTheLobby)
{
    EXPECT_EQ(app->GetModuleDir(), programDir);
    EXPECT_EQ(app->GetProductIniPath(), programDir + "kwtb.ini");
    EXPECT_EQ(app->GetPlatformDir(), lobbyDir);
    EXPECT_EQ(app->GetRuvoZavuIniPath(), lobbyDir + "RuvoZavu.ini");
    EXPECT_EQ(app->GetUserDataPath(), lobbyDir + "users\\1001.dat");
    EXPECT_EQ(app->GetSoundDir(), programDir + "Sound\\");
    // Asking for the temp folder is what creates it: absent before the call, a directory after it.
    EXPECT_FALSE(std::filesystem::exists(programDir + "temp"));
    EXPECT_EQ(app->GetTempDir(), programDir + "temp\\");
    EXPECT_TRUE(std::filesystem::is_directory(programDir + "temp"));
    // The skin path comes back exactly as the ini holds it: empty when unset, and still relative
    // when the value is relative.
    EXPECT_EQ(app->GetSkinIniPath(), "");
    WritePrivateProfileString("SKIN", "Path", "skins\\blue\\skin.ini", app->GetProductIniPath().c_str());
    EXPECT_EQ(app->GetSkinIniPath(), "skins\\blue\\skin.ini");
}

TEST_F(Services, TheAdvertAddressComesFromTheIniOrTheRoom)
{
    std::strcpy(reinterpret_cast<char*>(app->GetRoomBlock() + kRoomWebBase), "http://web.example");
    // A null value deletes the key in WritePrivateProfileString, so the first case is a missing
    // key. Missing, empty and blank values all fall back to the room's web base, and a real
    // address loses its surrounding blanks.
    const std::pair<const char*, std::string> cases[] = {
        {nullptr, "http://web.example/advert/window/77/qn.htm"},
        {"", "http://web.example/advert/window/77/qn.htm"},
        {"    ", "http://web.example/advert/window/77/qn.htm"},
        {"  http://ads.example/x.htm ", "http://ads.example/x.htm"},
    };
    for (const auto& [value, url] : cases) {
        WritePrivateProfileString("ADVERT", "WWW3", value, app->GetProductIniPath().c_str());
        EXPECT_EQ(app->GetAdvertUrl(), url) << (value ? value : "(none)");
    }
    EXPECT_EQ(app->GetSkinWebUrl(), "skin/kwtb/");  // no web home is built in
    WritePrivateProfileString("WEB", "Home", "http://home.example/", app->GetProductIniPath().c_str());
    EXPECT_EQ(app->GetSkinWebUrl(), "http://home.example/skin/kwtb/");
}

// The lobby's side of the signature: answers each request it gets with the
// text, for the user, after the test lets it (or at once).
class SignLobby {
public:
    std::uint32_t handle() const { return std::uint32_t(reinterpret_cast<std::uintptr_t>(window_.hwnd())); }
    // Answers what is pending (sent without the lock: the answer needs the
    // client's thread, which may be asking meanwhile).
    void AnswerNow()
    {
        std::vector<std::pair<HWND, std::uint32_t>> pending;
        {
            // Taking the whole queue under the lock keeps two calls from answering one request
            // twice. sending_ rises in the same locked step, so WaitUntilSent cannot see zero
            // between the taking and the sending.
            std::lock_guard<std::mutex> guard(lock_);
            pending.swap(pending_);
            sending_ += pending.size();
        }
        Answer(pending);
        // Both counters change under one lock, so whoever sees sending_ at zero also sees the full
        // answered_ count.
        std::lock_guard<std::mutex> guard(lock_);
        answered_ += pending.size();
        sending_ -= pending.size();
        sent_.notify_all();
    }
    // Waits until no answer is on its way any more: the client takes an
    // answer before its sender counts it.
    void WaitUntilSent()
    {
        std::unique_lock<std::mutex> guard(lock_);
        sent_.wait_for(guard, std::chrono::seconds(10), [this] { return sending_ == 0; });
    }
    std::size_t Pending()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return pending_.size();
    }
    // The count only grows over the lobby's life, so callers compare it with a value taken
    // earlier.
    std::size_t Answered()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return answered_;
    }

    // Atomic because the test thread sets it while the window's thread reads it.
    std::atomic<bool> answerAtOnce{true};
    // The ampersand and the blank would break a query, so they show the escaping: "ab&c d" has to
    // arrive as "ab%26c%20d".
    std::string text = "ab&c d";
    int userId = 1001;

private:
    void Answer(const std::vector<std::pair<HWND, std::uint32_t>>& pending)
    {
        BYTE key[kCodecKeySize];
        ReadLobbyKey("", key);
        for (auto [window, id] : pending) {
            SignAnswer answer{};
            answer.userId = userId;
            // At most size - 1 bytes are copied into a zeroed struct, so a longer text is cut but
            // still ends in a null.
            std::strncpy(answer.text, text.c_str(), sizeof answer.text - 1);
            answer.requestId = id;
            // Rounds up to whole 16-byte blocks with zero padding. A 100-byte struct would give
            // 100 + 16 - 4 = 112 bytes; one that already fits, say 96, still gets a full extra
            // block and also becomes 112.
            std::vector<BYTE> payload(sizeof answer + 16 - sizeof answer % 16, 0);
            std::memcpy(payload.data(), &answer, sizeof answer);
            std::vector<BYTE> sealed;
            EncipherLobbyPayload(key, payload.data(), payload.size(), &sealed);
            // The struct only points at sealed. That is enough because the send below does not
            // return until the receiver has handled the message or ten seconds have passed.
            COPYDATASTRUCT copy{kCopySignAnswer, DWORD(sealed.size()), sealed.data()};
            DWORD_PTR unused = 0;
            ::SendMessageTimeout(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_NORMAL, 10000, &unused);
        }
    }

    std::mutex lock_;
    std::condition_variable sent_;
    std::vector<std::pair<HWND, std::uint32_t>> pending_;
    std::size_t sending_ = 0;
    std::size_t answered_ = 0;
    // Declared last so that it is built after the lock and the lists its handler uses, and
    // destroyed before them. A request brings the window to answer in wParam and the request id in
    // lParam.
    queue_test::LoopThread window_{[this](HWND, UINT message, WPARAM w, LPARAM l) -> LRESULT {
        if (message == WM_LOBBY_SIGN) {
            {
                std::lock_guard<std::mutex> guard(lock_);
                pending_.push_back({reinterpret_cast<HWND>(w), static_cast<std::uint32_t>(l)});
            }
            // The guard's block has ended by here: AnswerNow takes the same mutex, which is not
            // recursive, and would deadlock if it were still held.
            if (answerAtOnce)
                AnswerNow();
        }
        return 0;
    }};
};

class SignedUrls : public Services {
protected:
    void SetUp() override
    {
        Services::SetUp();
        LaunchFields fields = fwtest::PlayerFields(21300);
        // The lobby member exists before SetUp runs, so its window handle can go into the launch
        // string. The string is then parsed again to replace the launch values the base fixture
        // gave the app.
        fields.lobbyWnd = lobby.handle();
        app->SetCommandLine(FormatLaunchString(fields));
        ASSERT_EQ(app->ParseLaunchString(), 1);
        ASSERT_EQ(app->StartCommThread(), 1);
    }
    // The signature wait keeps the wait window alive on the moving clock;
    // an answer that the lobby sends needs no more of it once it came.
    std::string Signed(const char* address, bool answered = true)
    {
        std::atomic<bool> done{false};
        // The answer to the last request may still be counting itself: what
        // this request's answer adds is counted from after it.
        lobby.WaitUntilSent();
        const std::size_t before = lobby.Answered();
        // The clock moves from a second thread because BuildSignedUrl keeps this one until an
        // answer or the timeout. With answered false only the call's return stops the stepping, so
        // the clock can run through the whole wait.
        std::thread stepper([&] {
            testclock::StepUntil([&] { return done || (answered && lobby.Answered() > before); }, 100,
                                 [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
        });
        std::string url = app->BuildSignedUrl(address, 1);
        // Ends the stepper when no new answer was counted. The join has to follow before
        // returning, since the thread uses this function's locals by reference.
        done = true;
        stepper.join();
        return url;
    }
    SignLobby lobby;
};

TEST_F(SignedUrls, TheLobbysSignatureGoesIntoTheQuery)
{
    // A second argument of 0 asks for no signature and leaves the address untouched. With 1, the
    // fields are joined by "?" or, when the address already has a query, by "&".
    EXPECT_EQ(app->BuildSignedUrl("http://a.example/p", 0), "http://a.example/p");
    EXPECT_EQ(Signed("http://a.example/p"), "http://a.example/p?uid=1001&sign=ab%26c%20d");
    EXPECT_EQ(Signed("http://a.example/p?x=1"), "http://a.example/p?x=1&uid=1001&sign=ab%26c%20d");
}

TEST_F(SignedUrls, AnAnswerForAnotherUserGivesAnEmptySignature)
{
    // The player is 1001, so an answer for 999 is not used. The address still carries the player's
    // own uid, with nothing after "sign=".
    lobby.userId = 999;
    EXPECT_EQ(Signed("http://a.example/"), "http://a.example/?uid=1001&sign=");
}

TEST_F(SignedUrls, WithoutAnAnswerInSixSecondsTheSignatureIsEmptyAndALateAnswerIsIgnored)
{
    lobby.answerAtOnce = false;
    lobby.text = "late";
    const DWORD before = GetTickCount();
    EXPECT_EQ(Signed("http://a.example/", false), "http://a.example/?uid=1001&sign=");
    // At least, not exactly: the clock moves in steps and may pass the limit before the wait
    // notices.
    EXPECT_GE(GetTickCount() - before, 6000u);
    ASSERT_EQ(lobby.Pending(), 1u);
    std::thread late([&] { lobby.AnswerNow(); });  // reaches the wait window when this thread pumps
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (lobby.Answered() == 0 && std::chrono::steady_clock::now() < end)
        platform::PumpMessages();
    late.join();
    while (platform::PumpMessages() > 0) {
    }
    // The next request must carry "fresh": the stale "late" answer, delivered above, may not leak
    // into it.
    lobby.answerAtOnce = true;
    lobby.text = "fresh";
    EXPECT_EQ(Signed("http://a.example/"), "http://a.example/?uid=1001&sign=fresh");
}

TEST_F(Services, WithoutALobbyWindowTheSignatureIsEmptyAtOnce)
{
    EXPECT_EQ(app->BuildSignedUrl("http://a.example/", 1), "http://a.example/?uid=1001&sign=");
    // The test clock still stands at its starting value, so the call did not wait at all.
    EXPECT_EQ(GetTickCount(), 100000u);
}

TEST_F(Services, ThePayloadsOfTheLobbyAreWholeBlocks)
{
    BYTE key[kCodecKeySize];
    ReadLobbyKey("", key);
    std::vector<BYTE> sealed, plain;
    // Exactly 32 bytes, two whole blocks, so no padding is involved and the deciphered text must
    // equal the input byte for byte. A length of 17 is no multiple of 16 and is refused below.
    const std::string text = "sixteen bytes!!!and sixteen more";
    ASSERT_TRUE(EncipherLobbyPayload(key, text.data(), text.size(), &sealed));
    EXPECT_NE(std::string(sealed.begin(), sealed.end()), text);
    ASSERT_TRUE(DecipherLobbyPayload(key, sealed.data(), sealed.size(), &plain));
    EXPECT_EQ(std::string(plain.begin(), plain.end()), text);
    EXPECT_FALSE(DecipherLobbyPayload(key, sealed.data(), 17, &plain));
    // The key comes from its setting.
    fwtest::WriteFile(programDir + "kwtb.ini", "[NETWORK]\nLobbyKey=000102030405060708090a0b0c0d0e0f\n");
    BYTE configured[kCodecKeySize];
    ReadLobbyKey(app->GetProductIniPath().c_str(), configured);
    EXPECT_EQ(configured[15], 0x0F);
    // One bad pair of digits rejects the whole setting: the result is the full default key, not
    // the eight good bytes followed by something else.
    fwtest::WriteFile(programDir + "kwtb.ini", "[NETWORK]\nLobbyKey=0001020304050607zz\n");
    ReadLobbyKey(app->GetProductIniPath().c_str(), configured);
    EXPECT_EQ(std::memcmp(configured, kDefaultCodecKey, kCodecKeySize), 0);
}

TEST_F(Services, SoundFoldersAreSortedIntoTheirTwoGroups)
{
    std::vector<std::string> group0, group1;
    app->LoadSoundFolders(group0, group1);  // no sound folder: nothing
    EXPECT_TRUE(group0.empty() && group1.empty());
    // The first character picks the group, 0 or 1; "2other" and "x" belong to neither and are left
    // out. The names are turned from GBK to UTF-8 for the file system.
    for (const char* name : {"0男声", "1女声", "0方言", "2other", "x"})
        std::filesystem::create_directories(programDir + "Sound/" + platform::GbkToUtf8(name));
    fwtest::WriteFile(programDir + "Sound/0notafolder.wav", "");
    app->LoadSoundFolders(group0, group1);
    EXPECT_EQ(group0, (std::vector<std::string>{"0方言", "0男声"}));
    EXPECT_EQ(group1, (std::vector<std::string>{"1女声"}));
}

// A main frame whose chat pane keeps the lines it is sent.
class ChatPane : public CWnd {
public:
    std::vector<std::string> lines;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CHAT_APPEND)
            lines.push_back(reinterpret_cast<const char*>(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TestFrame : public CGameFrameWnd {
public:
    ChatPane* chat = nullptr;
    // Kept for counting only. The base frame frees the block right after it is recorded, so these
    // pointers must not be followed.
    std::vector<void*> cleared;
    CWnd* GetChatView() override { return chat; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The base frame frees the block and hides the status text.
        if (message == WM_GAME_CLEARSTATUS)
            cleared.push_back(reinterpret_cast<void*>(wParam));
        return CGameFrameWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(Services, SystemLinesGoToTheChatPaneWhenThereIsOne)
{
    CGameApp::AddChatText("nobody hears this");  // no main window: dropped
    auto* frame = new TestFrame;  // a frame deletes itself when destroyed
    ASSERT_TRUE(frame->CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    app->m_pMainWnd = frame;
    CGameApp::AddChatText("still nobody");  // no chat pane: dropped
    // Unlike the frame, this pane lives on the stack and does not delete itself, so it is
    // destroyed by hand before the test ends.
    ChatPane chat;
    ASSERT_TRUE(chat.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    frame->chat = &chat;
    // A result of 1 adds no line. Each failure adds one: the server's text if there is any,
    // otherwise a built-in message, which makes four lines from the five calls.
    app->OnWelfareConfigResult(1, "", 0, nullptr);
    app->OnWelfareConfigResult(0, "", 0, nullptr);
    app->OnWelfareConfigResult(0, "服务器说不行", 0, nullptr);
    app->OnWelfareClaimResult(0, "", 0, 1, 0);
    app->OnWelfareClaimResult(0, std::string(300, 'x').c_str(), 0, 1, 0);
    ASSERT_EQ(chat.lines.size(), 4u);
    EXPECT_EQ(chat.lines[0], " <z=qf系统通知> <c=255>获取低保活动配置失败!\r\n");
    EXPECT_EQ(chat.lines[1], " <z=qf系统通知> <c=255>服务器说不行\r\n");
    EXPECT_EQ(chat.lines[2], " <z=qf系统通知> <c=255>领取银子失败!\r\n");
    // The whole line is limited to 255 bytes, prefix included, so the 300-byte text is cut.
    EXPECT_EQ(chat.lines[3].size(), 255u);
    for (int place : {1, 0}) {
        app->OnWelfareClaimResult(1, "", 0, place, 300);
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "已赠送银子300两到后备箱中!");
    EXPECT_EQ(boxes[1], "已赠送银子300两到游戏中!");
    // Cleared before the frame is destroyed, because the frame deletes itself and the app would be
    // left with a dangling pointer.
    app->m_pMainWnd = nullptr;
    chat.DestroyWindow();
    frame->DestroyWindow();
}

TEST_F(Services, OpeningAPageShowsItsAddressAndHandsTheJobBack)
{
    ASSERT_EQ(app->StartCommThread(), 1);
    auto* frame = new TestFrame;
    ASSERT_TRUE(frame->CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    app->m_pMainWnd = frame;
    // Not a web address: nothing is started, and the job still comes back.
    const std::string address = "file:///" + std::string(40, 'a');
    app->OpenUrl(address.c_str(), 0);
    EXPECT_EQ(app->GetWaitDialog()->GetText(), "正在打开" + address.substr(0, 32) + "...");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (frame->cleared.empty() && std::chrono::steady_clock::now() < end)
        platform::PumpMessages();
    EXPECT_EQ(frame->cleared.size(), 1u);
    app->m_pMainWnd = nullptr;
    frame->DestroyWindow();
}

TEST_F(Services, TheSafeBoxNeedsASeatASilverRoomAndItsOption)
{
    struct Case {
        int looker, roomOptions, clientOptions, result;
    };
    // The first case meets all three conditions. Each of the others breaks exactly one: a
    // looker-on, a room without option 4, a client without option 0x1000000.
    const Case cases[] = {{0, 4, 0x1000000, 1}, {1, 4, 0x1000000, 0}, {0, 0, 0x1000000, 0}, {0, 4, 0, 0}};
    for (const Case& c : cases) {
        LaunchFields f = fwtest::PlayerFields(21300);
        f.lookerOn = c.looker;
        f.roomOptions = c.roomOptions;
        f.clientOptions = c.clientOptions;
        app->SetCommandLine(FormatLaunchString(f));
        ASSERT_EQ(app->ParseLaunchString(), 1);
        EXPECT_EQ(app->CanUseSafeBox(), c.result) << c.looker << " " << c.roomOptions << " " << c.clientOptions;
    }
}

}  // namespace
