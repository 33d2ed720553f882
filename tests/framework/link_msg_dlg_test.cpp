// The link box on the manual clock: how each way of closing it (countdown,
// keys, buttons) treats its link, that every one of them also closes the main
// window, and the application's wrapper that shows it. The desktop's opener
// is a script of the test's own that writes down the address it was given.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "framework/link_msg_dlg.h"
#include "platform/base/process.h"
#include "tests/framework/framework_fixture.h"

namespace {

namespace fs = std::filesystem;

// Counts the requests to close and does not pass them on to the base class. The window therefore
// survives them, and one test can count the closes of two boxes in a row.
class MainWindow : public CWnd {
public:
    int closes = 0;
    void OnClose() override { ++closes; }  // the frame's close logic is not this test's
};

struct LinkCase {
    const char* name;
    // Styles 65 and 33 give the box a cancel button, and 0 leaves it with OK alone. That decides
    // what a countdown that runs out means: Cancel if there is such a button, otherwise OK, which
    // opens the link.
    UINT style;
    int seconds;
    const char* link;
    // When set, the user id and a signature are added to the address as a query. They go in front
    // of the fragment, because anything after # would count as part of it.
    int signedLink;
    std::function<void(CWnd& box)> act;  // null: let the countdown end it
    int ticks;                           // seconds on the clock until it closed
    const char* opened;                  // the address the opener got, null for none
};

class LinkBoxTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        platform::SetMessageBoxHook(nullptr);
        // The template has to be registered before Open creates a box from it.
        RegisterTimedBoxTemplate();
        app = MakeApp(fwtest::PlayerFields(0));
        // The rectangle has its centre at 500, 400, the point the centring test measures against.
        ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, CRect(100, 100, 900, 700), nullptr, 0));
        app->m_pMainWnd = &main;
        InstallOpener();
    }
    void TearDown() override
    {
        // The application must not keep a pointer to a window that is about to be destroyed, so
        // this comes first.
        app->m_pMainWnd = nullptr;
        main.DestroyWindow();
        app.reset();
        FrameworkTest::TearDown();
    }

    // "xdg-open" on the path: appends its argument to a file of the case.
    void InstallOpener()
    {
        const std::string bin = root + "bin";
        fs::create_directories(bin);
        log = root + "opened.txt";
        const std::string script = bin + "/xdg-open";
        // Each call adds one line, so the file shows both how often and in what order addresses
        // were opened.
        fwtest::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n");
        ::chmod(script.c_str(), 0755);
        // The environment lasts for the whole process, so the directory is put in front just once,
        // while the script is written anew for each test. Later tests find their script as long as
        // root stays the same path.
        static bool onPath = false;
        if (!onPath) {
            const char* path = std::getenv("PATH");
            setenv("PATH", (bin + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
            onPath = true;
        }
    }

    // If the opener has not run yet there is no file, and the result is simply empty.
    std::vector<std::string> Opened() const
    {
        std::vector<std::string> lines;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The opener runs by itself: wait (in real time, bounded) for its line.
    std::vector<std::string> WaitForOpened(size_t count) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<std::string> lines = Opened();
        while (lines.size() < count && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            lines = Opened();
        }
        // After a timeout this returns what is there, so the caller's comparison fails and shows
        // the lines that did arrive.
        return lines;
    }

    // The settings are made before the window is created. Nothing here deletes the box, and
    // callers get its handle instead of a pointer, because IsWindow can still be asked about a
    // handle once the box has closed.
    static HWND Open(const std::function<void(CLinkMsgDlg&)>& configure, CWnd* parent)
    {
        auto* box = new CLinkMsgDlg;
        configure(*box);
        EXPECT_TRUE(box->Create(kTimedBoxTemplate, parent));
        box->ShowWindow(SW_SHOW);
        return box->m_hWnd;
    }

    // One second of the countdown. The messages have to be pumped after the clock moves, or the
    // box would not get its timer.
    static void Tick()
    {
        platform::AdvanceManualClock(1000);
        platform::PumpMessages();
    }

    std::unique_ptr<fwtest::TestApp> app;
    MainWindow main;
    std::string log;
};

class LinkBoxCases : public LinkBoxTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(LinkBoxCases, ClosesTheMainWindowAndOpensTheLinkOnlyOnOk)
{
    const LinkCase& c = GetParam();
    const HWND box = Open(
        [&](CLinkMsgDlg& b) {
            b.SetText("本局结束，点确定查看成绩");
            b.SetStyle(c.style);
            b.SetSeconds(c.seconds);
            b.SetLink(c.link, c.signedLink);
        },
        &main);
    ASSERT_TRUE(IsWindow(box));
    if (c.act)
        c.act(*CWnd::FromHandle(box));
    int ticks = 0;
    // A box closed by the action is already gone, so the loop is skipped and ticks stays 0.
    // Otherwise the main window must not have been told to close while the box is still up. Thirty
    // ticks are more than any case needs.
    while (IsWindow(box) && ticks < 30) {
        EXPECT_EQ(main.closes, 0);
        Tick();
        ++ticks;
    }
    // One more round of messages, so that a close still waiting in the queue reaches the main
    // window before it is counted.
    platform::PumpMessages();
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(main.closes, 1);

    // That nothing was opened can't be shown by waiting, so another address is opened afterwards.
    // The list must hold that one alone, and a link opened by the box would stand in it as well.
    if (c.opened) {
        EXPECT_EQ(WaitForOpened(1), (std::vector<std::string>{c.opened}));
    } else {
        // Whatever the box started came before this one.
        platform::OpenWebAddress("http://sentinel.example/");
        EXPECT_EQ(WaitForOpened(1), (std::vector<std::string>{"http://sentinel.example/"}));
    }
}

// The key goes to the control that has the focus, so the focus is set first. This is how Return on
// the cancel button can be shown to count as OK all the same.
void Press(CWnd& box, int focus, UINT key)
{
    box.GetDlgItem(focus)->SetFocus();
    platform::SimulateKey(key);
}

// A button acts when the mouse is released over it, so the press needs the matching release at the
// same point.
void Click(CWnd& box, int id)
{
    CWnd* button = box.GetDlgItem(id);
    platform::SimulateMouse(button, WM_LBUTTONDOWN, CPoint(5, 5));
    platform::SimulateMouse(button, WM_LBUTTONUP, CPoint(5, 5));
}

// Addresses that are no web page, or have a command after them, are dropped even on OK, but the
// box still closes and takes the main window with it. A plain link is passed on unchanged, with
// its query and fragment.
INSTANTIATE_TEST_SUITE_P(
    Closing, LinkBoxCases,
    testing::Values(
        LinkCase{"CountdownOfANoticeIsCancel", 65, 3, "http://a.example/r", 0, nullptr, 3, nullptr},
        LinkCase{"CountdownWithoutCancelIsOk", 0, 2, "http://a.example/r?x=1#top", 0, nullptr, 2,
                 "http://a.example/r?x=1#top"},
        LinkCase{"SignedLinkKeepsItsFragmentLast", 0, 1, "http://a.example/r#top", 1, nullptr, 1,
                 "http://a.example/r?uid=1001&sign=#top"},
        LinkCase{"EnterOnCancelIsOk", 65, 5, "https://a.example/", 0,
                 [](CWnd& b) { Press(b, IDCANCEL, VK_RETURN); }, 0, "https://a.example/"},
        LinkCase{"ClickOnOk", 65, 5, "https://a.example/", 0, [](CWnd& b) { Click(b, IDOK); }, 0,
                 "https://a.example/"},
        LinkCase{"EscapeIsCancel", 65, 5, "https://a.example/", 0, [](CWnd& b) { Press(b, IDOK, VK_ESCAPE); }, 0,
                 nullptr},
        LinkCase{"ClickOnCancel", 33, 5, "https://a.example/", 0, [](CWnd& b) { Click(b, IDCANCEL); }, 0, nullptr},
        LinkCase{"NoLinkOpensNothing", 65, 5, "", 0, [](CWnd& b) { Press(b, IDOK, VK_SPACE); }, 0, nullptr},
        LinkCase{"AnAddressThatIsNoWebPageIsDropped", 65, 5, "file:///etc/passwd", 0,
                 [](CWnd& b) { Press(b, IDOK, VK_RETURN); }, 0, nullptr},
        LinkCase{"ACommandIsNoWebPage", 65, 5, "http://a.example/ ; rm -rf /", 0,
                 [](CWnd& b) { Press(b, IDOK, VK_RETURN); }, 0, nullptr}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST_F(LinkBoxTest, OnlyACountAboveZeroReplacesTheDefaultTen)
{
    CLinkMsgDlg box;
    EXPECT_EQ(box.GetCountdown(), 10);
    box.SetSeconds(0);
    EXPECT_EQ(box.GetCountdown(), 10);
    box.SetSeconds(-3);
    EXPECT_EQ(box.GetCountdown(), 10);
    box.SetSeconds(4);
    EXPECT_EQ(box.GetCountdown(), 4);
}

TEST_F(LinkBoxTest, TheBoxStandsCentredOverTheMainWindow)
{
    const HWND box = Open([](CLinkMsgDlg& b) { b.SetStyle(65); }, &main);
    RECT r{};
    ::GetWindowRect(box, &r);
    // The main window spans 100 to 900 and 100 to 700, so its centre is 500, 400. One pixel either
    // way is allowed for an odd width or height, where halving rounds.
    EXPECT_LE(std::abs((r.left + r.right) / 2 - 500), 1);
    EXPECT_LE(std::abs((r.top + r.bottom) / 2 - 400), 1);
    ::DestroyWindow(box);
    platform::PumpMessages();
    // The box was destroyed without any button or countdown, and the main window is still told to
    // close.
    EXPECT_EQ(main.closes, 1);
}

TEST_F(LinkBoxTest, TheApplicationShowsTheNoticeWithItsSettings)
{
    app->ShowTimedLinkNotice("您的银子不够了", "去充值", "离开", "http://pay.example/", 0, 2, 65, 0, 0, 0, 0);
    // The call hands back no box, so it is reached through the focus: one of its controls has it,
    // and the parent of that control is the box.
    CWnd* focus = CWnd::GetFocus();
    ASSERT_NE(focus, nullptr);
    auto* box = dynamic_cast<CLinkMsgDlg*>(focus->GetParent());
    ASSERT_NE(box, nullptr);
    // The handle is taken while the box is up, because the pointer must not be used once the
    // countdown has ended.
    const HWND window = box->m_hWnd;
    EXPECT_EQ(box->GetLink(), "http://pay.example/");
    EXPECT_EQ(box->GetCountdown(), 2);
    std::string text;
    box->GetDlgItemText(IDOK, text);
    EXPECT_EQ(text, "去充值");
    box->GetDlgItemText(kTimedBoxTextControl, text);
    EXPECT_EQ(text, "您的银子不够了");
    Tick();
    Tick();
    platform::PumpMessages();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(main.closes, 1);

    // A notice without a countdown of its own counts the default ten.
    app->ShowTimedNotice("客官您的银子不够啦，取点银子再来吧！", "确定", "取消", 0, 65, 0, 0, 0, 0);
    int ticks = 0;
    // The handle is fetched once, at the start, and then just asked about. The bound of 20 is
    // twice the expected ten seconds, so a box that never closes fails the count and doesn't hang
    // the test.
    for (HWND shown = CWnd::GetFocus()->GetParent()->m_hWnd; IsWindow(shown) && ticks < 20; ++ticks)
        Tick();
    platform::PumpMessages();
    EXPECT_EQ(ticks, 10);
    // One close from each of the two notices.
    EXPECT_EQ(main.closes, 2);
}

}  // namespace
