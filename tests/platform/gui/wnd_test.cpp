// Windows: message order and dispatch, timers on the manual clock, capture,
// double clicks, cursors and painting into the surface.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/sync.h"
#include "platform/gui/controls.h"
#include "platform/gui/resources.h"
#include "platform/gui/window_state.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

// Turns each handler call into a short text in one log, so a test can compare a whole sequence at
// once. Mouse positions go to a separate list, in the client coordinates in which they arrived.
class Recorder : public CWnd {
public:
    std::vector<std::string> log;
    std::vector<CPoint> points;
    int paints = 0;
    void Add(const std::string& s) { log.push_back(s); }
    // Returning 0 lets the creation go on; -1 would refuse it.
    int OnCreate(CREATESTRUCT*) override { return Add("create"), 0; }
    void OnSize(UINT, int cx, int cy) override { Add("size " + std::to_string(cx) + "x" + std::to_string(cy)); }
    void OnShowWindow(BOOL show, UINT) override { Add(show ? "show" : "hide"); }
    void OnTimer(UINT_PTR id) override { Add("timer " + std::to_string(id)); }
    void OnDestroy() override { Add("destroy"); }
    void OnLButtonDown(UINT, CPoint p) override { Add("down"), points.push_back(p); }
    void OnLButtonUp(UINT, CPoint) override { Add("up"); }
    void OnLButtonDblClk(UINT, CPoint) override { Add("dblclk"); }
    void OnMouseMove(UINT, CPoint p) override { Add("move"), points.push_back(p); }
    void OnMouseLeave() override { Add("leave"); }
    void OnKeyDown(UINT vk, UINT, UINT) override { Add("key " + std::to_string(vk)); }
    // The base class is still called, because it is what sets the class cursor that the cursor
    // tests look for.
    BOOL OnSetCursor(CWnd*, UINT hit, UINT) override { return Add("setcursor " + std::to_string(hit)), CWnd::OnSetCursor(nullptr, hit, 0); }
    void OnPaint() override
    {
        // The paint context validates the window, so a second update without a new invalidation
        // does not paint.
        CPaintDC dc(this);
        ++paints;
        CRect r;
        GetClientRect(&r);
        dc.FillSolidRect(&r, RGB(10, 20, 30));
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Private messages are logged as their distance from WM_APP and their wParam: WM_APP + 3
        // with 1 becomes "app 3 1". The rest reach the log through the handlers the base class
        // calls.
        if (message >= WM_APP)
            Add("app " + std::to_string(message - WM_APP) + " " + std::to_string(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class WndTest : public ::testing::Test {
protected:
    // Timers and double clicks are judged by this clock, so they depend only on what a test
    // advances.
    void SetUp() override { platform::UseManualClock(1000); }
    void TearDown() override
    {
        // The queue is emptied while the manual clock is still in force, so nothing carries over
        // into the next test.
        platform::PumpMessages();
        platform::UseSystemClock();
    }
    // Drops the entries that begin with the prefix. Mouse input also brings cursor messages, which
    // most comparisons would otherwise have to spell out.
    static std::vector<std::string> Without(const std::vector<std::string>& log, const std::string& prefix)
    {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the very start, so the prefix in
        // the middle of an entry does not count.
        for (auto& s : log)
            if (s.rfind(prefix, 0) != 0)
                out.push_back(s);
        return out;
    }
};

TEST_F(WndTest, CreationShowAndDestructionArriveInWindowsOrder)
{
    Recorder w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_POPUP | WS_VISIBLE, CRect(0, 0, 120, 80), nullptr, 0));
    // The handle is copied because destroying the window clears m_hWnd, and the checks below need
    // the old value.
    HWND h = w.m_hWnd;
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(CWnd::FromHandle(h), &w);
    w.DestroyWindow();
    EXPECT_EQ(w.log, (std::vector<std::string>{"create", "size 120x80", "show", "destroy"}));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
    EXPECT_EQ(w.m_hWnd, nullptr);
    // A handle whose window is gone is refused at once; nothing is queued for it.
    EXPECT_FALSE(::PostMessage(h, WM_APP + 1, 0, 0));
}

// The special places in the z-order come as handle values, never as windows.
TEST_F(WndTest, TheZOrderHandlesOfSetWindowPosAreNoWindows)
{
    Recorder w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_POPUP, CRect(10, 20, 130, 100), nullptr, 0));
    for (HWND place : {HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST}) {
        // The zeros for position and size must be ignored under these flags, so the rectangle has
        // to stay as created.
        EXPECT_TRUE(::SetWindowPos(w.m_hWnd, place, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
        CRect r;
        w.GetWindowRect(&r);
        EXPECT_EQ(r, CRect(10, 20, 130, 100));
    }
    // Without SWP_NOMOVE the position counts, while the zero size is still ignored.
    EXPECT_TRUE(::SetWindowPos(w.m_hWnd, HWND_TOPMOST, 5, 6, 0, 0, SWP_NOSIZE));
    CRect r;
    w.GetWindowRect(&r);
    EXPECT_EQ(r.TopLeft(), CPoint(5, 6));
    w.DestroyWindow();
}

TEST_F(WndTest, PostedMessagesKeepTheirOrderAndReachWindowProc)
{
    Recorder w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    // The entries from the creation are dropped, so the log holds only what the test causes.
    w.log.clear();
    w.PostMessage(WM_APP + 3, 1);
    w.PostMessage(WM_APP + 3, 2);
    // Although issued last, this message is logged first: it runs inside the call, while the two
    // posted ones wait for the pump.
    EXPECT_EQ(w.SendMessage(WM_APP + 9, 7), 0);  // sent: handled at once
    platform::PumpMessages();
    EXPECT_EQ(w.log, (std::vector<std::string>{"app 9 7", "app 3 1", "app 3 2"}));
}

TEST_F(WndTest, TimersFollowTheManualClockAndStopWhenKilled)
{
    Recorder w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    w.log.clear();
    w.SetTimer(5, 100);
    platform::PumpMessages();
    // No time has passed on the manual clock, so pumping alone must not fire the timer.
    EXPECT_TRUE(w.log.empty());
    platform::AdvanceManualClock(100);
    platform::PumpMessages();
    // Each period is followed by its own pump. Advancing 200 at once would merge the two ticks
    // into one.
    platform::AdvanceManualClock(100);
    platform::PumpMessages();
    w.KillTimer(5);
    // Three more periods pass after the timer is killed, and none may be logged.
    platform::AdvanceManualClock(300);
    platform::PumpMessages();
    EXPECT_EQ(w.log, (std::vector<std::string>{"timer 5", "timer 5"}));
}

TEST_F(WndTest, ACapturedWindowGetsEveryMouseMessageUntilReleased)
{
    // The children lie side by side, a from 0 to 100 and b from 100 to 200, so the point (150, 10)
    // is over b.
    Recorder parent, a, b;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(a.Create(nullptr, "a", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 1));
    ASSERT_TRUE(b.Create(nullptr, "b", WS_CHILD | WS_VISIBLE, CRect(100, 0, 200, 100), &parent, 2));
    a.log.clear(), b.log.clear();
    a.SetCapture();
    platform::SimulateMouse(&parent, WM_MOUSEMOVE, POINT{150, 10});
    EXPECT_EQ(Without(a.log, "setcursor"), (std::vector<std::string>{"move"}));
    // Starting at the parent's origin, a sees the same numbers, and x = 150 lies beyond its own
    // width of 100.
    EXPECT_EQ(a.points.back(), CPoint(150, 10));  // in a's client coordinates
    EXPECT_TRUE(b.log.empty() || Without(b.log, "setcursor").empty());
    ReleaseCapture();
    a.log.clear(), b.log.clear();
    platform::SimulateMouse(&parent, WM_MOUSEMOVE, POINT{150, 10});
    EXPECT_EQ(Without(b.log, "setcursor"), (std::vector<std::string>{"move"}));
    // Without the capture b gets the move, and 150 - 100 = 50 in its coordinates.
    EXPECT_EQ(b.points.back(), CPoint(50, 10));
    EXPECT_TRUE(Without(a.log, "setcursor").empty());
}

TEST_F(WndTest, DoubleClicksArriveAsDownUpDblclkUpOnlyForDoubleClickClasses)
{
    Recorder dbl, plain;
    ASSERT_TRUE(dbl.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "d", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    ASSERT_TRUE(plain.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    // Both windows get the same four messages; only the class style decides whether the third
    // arrives as a double click or as another down.
    for (Recorder* w : {&dbl, &plain}) {
        w->log.clear();
        platform::SimulateMouse(w, WM_LBUTTONDOWN, POINT{5, 5});
        platform::SimulateMouse(w, WM_LBUTTONUP, POINT{5, 5});
        platform::SimulateMouse(w, WM_LBUTTONDBLCLK, POINT{5, 5});
        platform::SimulateMouse(w, WM_LBUTTONUP, POINT{5, 5});
    }
    EXPECT_EQ(Without(dbl.log, "setcursor"), (std::vector<std::string>{"down", "up", "dblclk", "up"}));
    EXPECT_EQ(Without(plain.log, "setcursor"), (std::vector<std::string>{"down", "up", "down", "up"}));
    // WM_SETCURSOR (client area) comes before the button message.
    EXPECT_EQ(dbl.log.front(), "setcursor 1");
}

// One row of the table: how long after the first click and where the second comes, and whether the
// two should count as a double click.
struct ClickPair {
    const char* name;
    DWORD wait;         // between the first up and the second down
    POINT second;       // where the second click is (the first is at 10, 10)
    bool doubleClick;
};

class SecondClick : public WndTest, public ::testing::WithParamInterface<ClickPair> {};

// The window system's presses: a second down is a double click by our time and
// distance, whatever Qt's own double-click event says.
TEST_P(SecondClick, TwoDownsBecomeADoubleClickWithinTimeAndDistance)
{
    const ClickPair& c = GetParam();
    Recorder w;
    ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "d", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    // The events go to the Qt widget behind the window, so the path from Qt's input to the
    // window's messages is tested too.
    QWidget* widget = w.state()->widget;
    ASSERT_NE(widget, nullptr);
    auto send = [&](QEvent::Type type, POINT at) {
        POINT g = at;
        // Qt wants the position both in the widget and on the screen.
        w.ClientToScreen(&g);
        // The held buttons describe the state after the event, so a release reports none.
        Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at.x, at.y), QPointF(g.x, g.y), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &e);
    };
    w.log.clear();
    send(QEvent::MouseButtonPress, POINT{10, 10});
    send(QEvent::MouseButtonRelease, POINT{10, 10});
    platform::AdvanceManualClock(c.wait);
    send(QEvent::MouseButtonPress, c.second);
    send(QEvent::MouseButtonDblClick, c.second);  // Qt's own judgement adds nothing
    send(QEvent::MouseButtonRelease, c.second);
    // After a double click this press is a plain down. After a second click that came too late or
    // too far away, it pairs with that one and becomes the double click, as no time passes in
    // between.
    send(QEvent::MouseButtonPress, c.second);  // a third click starts over
    std::vector<std::string> expected{"down", "up", c.doubleClick ? "dblclk" : "down", "up",
                                      c.doubleClick ? "down" : "dblclk"};
    EXPECT_EQ(Without(Without(w.log, "setcursor"), "move"), expected);
}

// The limit itself still counts: exactly the double click time is in, one millisecond more is out.
// One pixel of movement is allowed, the full width of the double click area to one side is not.
INSTANTIATE_TEST_SUITE_P(
    Table, SecondClick,
    ::testing::Values(ClickPair{"Quick", 100, {11, 9}, true},
                      ClickPair{"AtTheDoubleClickTime", GetDoubleClickTime(), {10, 10}, true},
                      ClickPair{"TooSlow", GetDoubleClickTime() + 1, {10, 10}, false},
                      ClickPair{"TooFar", 100, {10 + GetSystemMetrics(SM_CXDOUBLECLK), 10}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WndTest, LeaveTrackingPostsMouseLeaveWhenTheMouseMovesToAnotherWindow)
{
    Recorder parent, a, b;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(a.Create(nullptr, "a", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 1));
    ASSERT_TRUE(b.Create(nullptr, "b", WS_CHILD | WS_VISIBLE, CRect(100, 0, 200, 100), &parent, 2));
    // The mouse has to be over a before tracking is asked for, since leaving is only noticed from
    // there.
    platform::SimulateMouse(&parent, WM_MOUSEMOVE, POINT{10, 10});
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, a.m_hWnd, 0};
    ASSERT_TRUE(TrackMouseEvent(&t));
    a.log.clear();
    platform::SimulateMouse(&parent, WM_MOUSEMOVE, POINT{150, 10});
    // The leave message is posted and not sent, so it arrives only with the pump.
    platform::PumpMessages();
    // No move is logged, because the mouse ended up over b.
    EXPECT_EQ(Without(a.log, "setcursor"), (std::vector<std::string>{"leave"}));
}

// A loop of its own filters input: the filter sees each message before the
// target, takes what it wants, and the previous filter comes back after it.
TEST_F(WndTest, AnInputFilterSeesInputFirstAndTakesWhatItClaims)
{
    Recorder w;
    ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), "w", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    // Simulated keys need a window with the focus to go to.
    w.SetFocus();
    std::vector<UINT> seen;
    // An outer filter that takes nothing; it stands for one installed before the loop began.
    auto outer = [](const MSG&) { return false; };
    platform::SetInputFilter(outer);
    // Returns the filter that was in place, which the caller must keep in order to put it back.
    // The new filter returns true for a message it takes and false to let it through.
    platform::InputFilter previous = platform::SetInputFilter([&](const MSG& m) {
        seen.push_back(m.message);
        EXPECT_EQ(m.hwnd, w.m_hWnd);
        return m.message == WM_LBUTTONDOWN || (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE);
    });
    ASSERT_TRUE(previous);
    w.log.clear();
    platform::SimulateMouse(&w, WM_LBUTTONDOWN, POINT{5, 5});
    platform::SimulateMouse(&w, WM_LBUTTONUP, POINT{5, 5});
    platform::SimulateKey(VK_ESCAPE);
    // Escape was seen once, as a key down that was taken. The letter passes and is seen three
    // times: down, character and up.
    platform::SimulateKey('A');
    // A key taken before its target has no characters and no release.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    // The button down and Escape never reached the window; 65 is the code of the letter A.
    EXPECT_EQ(Without(w.log, "setcursor"), (std::vector<std::string>{"up", "key 65"}));
    platform::SetInputFilter(previous);
    // Removing the filter hands back the one in place, and calling it shows which it was. The
    // inner filter would have failed its handle check on this empty message.
    EXPECT_FALSE(platform::SetInputFilter(nullptr)(MSG{}));  // the outer one was back
    seen.clear();
    platform::SimulateMouse(&w, WM_LBUTTONDOWN, POINT{5, 5});
    EXPECT_TRUE(seen.empty());
}

// A class registered by name: its windows take its style and cursor, and a
// second registration keeps the first.
TEST_F(WndTest, NamedClassesGiveTheirWindowsTheirStyleAndCursor)
{
    HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
    // A system colour is passed as a class brush by its number plus one, so that colour 0 is not
    // taken for no brush.
    WNDCLASS wc{CS_DBLCLKS | CS_HREDRAW, AfxGetInstanceHandle(), hand, reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1),
                "ProbeDoubleClicks"};
    WNDCLASS found{};
    // The lookup must fail first, so the class name may not have been registered earlier in the
    // process.
    EXPECT_FALSE(GetClassInfo(AfxGetInstanceHandle(), wc.lpszClassName, &found));
    ASSERT_TRUE(AfxRegisterClass(&wc));
    WNDCLASS plain{0, AfxGetInstanceHandle(), nullptr, nullptr, "ProbeSingleClicks"};
    ASSERT_TRUE(AfxRegisterClass(&plain));
    WNDCLASS again{0, AfxGetInstanceHandle(), nullptr, nullptr, "ProbeDoubleClicks"};
    // Registering a known name reports success but changes nothing; the style and cursor read
    // below are still those of the first call.
    EXPECT_TRUE(AfxRegisterClass(&again));
    ASSERT_TRUE(GetClassInfo(AfxGetInstanceHandle(), "ProbeDoubleClicks", &found));
    EXPECT_EQ(found.style, UINT(CS_DBLCLKS | CS_HREDRAW));
    EXPECT_EQ(found.hCursor, hand);
    WNDCLASS unnamed{0, nullptr, nullptr, nullptr, ""};
    EXPECT_FALSE(AfxRegisterClass(&unnamed));

    Recorder dbl, single;
    ASSERT_TRUE(dbl.CreateEx(0, "ProbeDoubleClicks", "d", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    ASSERT_TRUE(single.CreateEx(0, "ProbeSingleClicks", "s", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    for (Recorder* w : {&dbl, &single}) {
        w->log.clear();
        // The double click is fed in directly, without a first click. The window whose class lacks
        // CS_DBLCLKS gets it as an ordinary down.
        platform::SimulateMouse(w, WM_LBUTTONDBLCLK, POINT{5, 5});
    }
    EXPECT_EQ(Without(dbl.log, "setcursor"), (std::vector<std::string>{"dblclk"}));
    EXPECT_EQ(Without(single.log, "setcursor"), (std::vector<std::string>{"down"}));
    // The arrow is set first, so a hand seen afterwards must come from the move over the window.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    platform::SimulateMouse(&dbl, WM_MOUSEMOVE, POINT{6, 6});
    EXPECT_EQ(GetCursor(), hand);
}

TEST_F(WndTest, StandardCursorsAreSetFromTheClassInTheClientArea)
{
    HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(LoadCursor(nullptr, IDC_HAND), hand);  // shared, like Windows'
    Recorder w;
    ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0, hand), "w", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    // As above, the cursor starts as the arrow, so the hand can only come from the window's class.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    platform::SimulateMouse(&w, WM_MOUSEMOVE, POINT{5, 5});
    EXPECT_EQ(GetCursor(), hand);
}

TEST_F(WndTest, InvalidatedWindowsPaintIntoTheirSurfaceOnUpdate)
{
    Recorder w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_POPUP | WS_VISIBLE, CRect(0, 0, 40, 30), nullptr, 0));
    // Creating a visible window leaves it invalid; the update paints at once, without the message
    // queue.
    w.UpdateWindow();
    EXPECT_EQ(w.paints, 1);
    w.UpdateWindow();  // nothing invalid: no paint
    EXPECT_EQ(w.paints, 1);
    COLORREF c = 0;
    // The last pixel of the 40 by 30 client area shows that the fill reached the far corner.
    ASSERT_TRUE(platform::GrabClientPixels(&w, 39, 29, &c));
    EXPECT_EQ(c, RGB(10, 20, 30));
    w.ShowWindow(SW_HIDE);
    w.Invalidate();
    w.UpdateWindow();  // hidden windows do not paint
    EXPECT_EQ(w.paints, 1);
}

TEST_F(WndTest, ChildGeometryAndCoordinatesFollowTheParent)
{
    Recorder parent, child;
    // The parent is off the screen's origin, so a mix-up of parent and screen coordinates would
    // show in the numbers.
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, CRect(100, 50, 300, 250), nullptr, 0));
    ASSERT_TRUE(child.CreateEx(WS_EX_CLIENTEDGE, nullptr, "c", WS_CHILD, CRect(10, 20, 60, 70), &parent, 7));
    CRect wr, cr;
    child.GetWindowRect(&wr);
    child.GetClientRect(&cr);
    // The child's place is added to its parent's: 100 + 10 = 110 and 50 + 20 = 70, and the size
    // stays 50 by 50.
    EXPECT_EQ(wr, CRect(110, 70, 160, 120));
    EXPECT_EQ(cr, CRect(0, 0, 46, 46));  // the client edge takes 2 pixels a side
    CPoint p(0, 0);
    child.ClientToScreen(&p);
    // The client area begins inside the edge, at 110 + 2 and 70 + 2.
    EXPECT_EQ(p, CPoint(112, 72));
    // The last argument of CreateEx is the child's id, by which the parent finds it.
    EXPECT_EQ(parent.GetDlgItem(7), &child);
    EXPECT_EQ(child.GetParent(), &parent);
    parent.DestroyWindow();  // takes the child with it
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_EQ(child.log.back(), "destroy");
}

}  // namespace

namespace {

// A pane that covers its splitter's border by growing in WM_WINDOWPOSCHANGING.
class Overlapping : public CWnd {
public:
    std::vector<CSize> sizes;
    void OnWindowPosChanging(WINDOWPOS* pos) override
    {
        // The base class goes first, so the growth is applied to its result.
        CWnd::OnWindowPosChanging(pos);
        // MoveWindow(10, 10, 50, 40) thus becomes position 9, 9 and size 52 by 42, with its right
        // and bottom edges at 61 and 51.
        pos->x -= 1, pos->y -= 1, pos->cx += 2, pos->cy += 2;
    }
    void OnSize(UINT, int cx, int cy) override { sizes.emplace_back(cx, cy); }
};

TEST_F(WndTest, WindowPosChangingMayAdjustTheNewRectangle)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0));
    Overlapping pane;
    ASSERT_TRUE(pane.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 1));
    // The creation has already reported sizes, and only those from the move are of interest.
    pane.sizes.clear();
    pane.MoveWindow(10, 10, 50, 40);
    CRect r;
    pane.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(9, 9, 61, 51));
    // One entry: the size message comes once and carries the adjusted size, not the requested one.
    EXPECT_EQ(pane.sizes, (std::vector<CSize>{CSize(52, 42)}));
    parent.DestroyWindow();
}

}  // namespace

namespace {

// Returns -1 from OnCreate, which makes the creation fail.
class Refusing : public CWnd {
public:
    int OnCreate(CREATESTRUCT*) override { return -1; }
};

// Destroys itself while being created and deletes itself with its window.
class SelfDestroying : public CWnd {
public:
    // Static, because the object is gone by the time the test reads the count.
    static int deleted;
    int OnCreate(CREATESTRUCT*) override
    {
        // The window goes away in the middle of its own creation. OnCreate still returns 0, so
        // CreateEx has to notice the loss by itself.
        DestroyWindow();
        return 0;
    }
    void PostNcDestroy() override
    {
        ++deleted;
        // This must stay the last step; no member may be touched after it.
        delete this;
    }
};
int SelfDestroying::deleted = 0;

TEST_F(WndTest, CreationFailsCleanlyWhenOnCreateRefusesOrTheWindowGoes)
{
    Refusing refusing;
    EXPECT_FALSE(refusing.CreateEx(0, nullptr, "r", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_EQ(refusing.m_hWnd, nullptr);
    // Allocated with new because the object deletes itself. The test must not delete it, nor use
    // the pointer once CreateEx has returned.
    auto* self = new SelfDestroying;
    EXPECT_FALSE(self->CreateEx(0, nullptr, "s", WS_POPUP | WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_EQ(SelfDestroying::deleted, 1);
}

}  // namespace

namespace {

// Another thread reads windows by handle while their owner creates and
// destroys them: what it reads stays alive while it reads.
TEST(WndThreads, LookupsByHandleFromAnotherThreadOutliveTheWindow)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    // Carries the handle between the threads. It is null until the first child exists and often
    // names a window already destroyed, so the calls in the reader have to cope with both.
    std::atomic<HWND> current{nullptr};
    std::atomic<bool> done{false};
    std::atomic<long> reads{0};
    HANDLE reader = platform::StartThread(
        [&] {
            while (!done) {
                // Read once per round, so that the calls below ask about the same handle.
                const HWND h = current.load();
                GetWindowLong(h, GWL_STYLE);
                const HWND p = GetParent(h);
                // Null is a fair answer when the window is already gone; any other parent than the
                // real one would mean that foreign data was read.
                if (p && p != parent.m_hWnd)
                    ADD_FAILURE() << "a parent that was never set";
                // The result is empty for a window that is gone. Otherwise st keeps the state
                // alive until the block ends, even if the owner destroys the window meanwhile.
                if (auto st = platform::gui::HoldState(h))
                    reads += static_cast<long>(st->children.size()) + 1;
            }
        },
        nullptr);
    // Many short lives give the reader many chances to meet a window just as it is being
    // destroyed.
    for (int i = 0; i < 2000; ++i) {
        CWnd child;
        ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD, CRect(0, 0, 10, 10), &parent, 5));
        // Published while the window still lives, and left in place after its destruction, so the
        // reader sees both states.
        current = child.m_hWnd;
        child.DestroyWindow();
    }
    done = true;
    // The reader uses local variables of this test by reference, so it must end before they do.
    WaitForSingleObject(reader, INFINITE);
    CloseHandle(reader);
    // The variable still holds the handle of the last child, whose window is gone by now.
    EXPECT_EQ(GetWindowLong(current.load(), GWL_STYLE), 0) << "a destroyed window has no style";
    parent.DestroyWindow();
}

}  // namespace
