/*
 * Runs CPopupNotice through its life on a manual clock: it rises from the bottom of the work area,
 * dwells, sinks and then deletes itself. Each default Tick moves the clock by one slide interval
 * and handles the due messages, so height and hooks can be checked step by step. The notices log
 * their hook calls into the fixture, because the objects are gone when the log is read. Size,
 * position and dwell are set before Popup, and a notice pointer must not be used after the last
 * sinking tick.
 */
#include "brx/controls/popup_notice.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <string>
#include <vector>

#include "brx/controls/link_static.h"
#include "platform/base/clock.h"

namespace {

constexpr UINT kTemplateId = 7301;
const RECT kWorkArea{0, 0, 1024, 728};

// What the hooks of the notices saw, outliving the self-deleting notices.
struct HookLog {
    std::vector<std::string> events;
};

// Logs each hook under the notice's name, so the order of events between two open notices can be
// checked too. The log is not owned and must outlive the notice, whose destructor still writes to
// it.
class RecordingNotice : public CPopupNotice {
public:
    RecordingNotice(HookLog* log, const char* name) : log_(log), name_(name) {}
    ~RecordingNotice() override { log_->events.push_back(name_ + " deleted"); }

protected:
    void OnNoticeHalfShown() override { log_->events.push_back(name_ + " half shown"); }
    void OnNoticeShown() override { log_->events.push_back(name_ + " shown"); }
    void OnNoticeTwoThirdsLeft() override { log_->events.push_back(name_ + " two thirds left"); }
    void OnNoticeHalfLeft() override { log_->events.push_back(name_ + " half left"); }

private:
    HookLog* log_;
    std::string name_;
};

class PopupNoticeTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::UseManualClock(1000);
        platform::SetWorkAreaForTest(kWorkArea);
        platform::RegisterDialogTemplate(kTemplateId, DialogTemplate{WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 160, 80,
                                                                     "", nullptr, 9,
                                                                     {{"STATIC", "notice", 1001, WS_CHILD | WS_VISIBLE,
                                                                       0, 10, 10, 100, 12}}});
        // Some hooks run just once for all notices together; without this reset a test would
        // depend on the tests that ran before it.
        CPopupNotice::ResetOnceHooks();
    }
    void TearDown() override
    {
        platform::PumpMessages();
        platform::UseSystemClock();
        platform::ResetSystemTables();
    }

    // One slide tick: 20 ms on the clock and the timer message handled.
    void Tick(DWORD ms = CPopupNotice::kSlideIntervalMs)
    {
        platform::AdvanceManualClock(ms);
        platform::PumpMessages();
    }

    // The window itself grows and shrinks as it slides, so its height is the number of rows on
    // screen.
    static int VisibleRows(HWND window)
    {
        RECT r{};
        ::GetWindowRect(window, &r);
        return r.bottom - r.top;
    }

    // Takes an earlier size of the log as the start, so the result is empty when nothing was
    // logged since.
    std::vector<std::string> EventsSince(size_t from) const
    {
        return std::vector<std::string>(log_.events.begin() + long(from), log_.events.end());
    }

    HookLog log_;
};

TEST_F(PopupNoticeTest, RisesDwellsAndSinksTickByTick)
{
    // Not deleted here, since the notice deletes itself when its window has sunk.
    auto* notice = new RecordingNotice(&log_, "A");
    // A COLORREF holds blue, green and red from the high byte down, so this is red 0, green 128,
    // blue 128.
    notice->SetBackColor(0x808000);
    EXPECT_EQ(notice->Left(), kWorkArea.right - 250);
    ASSERT_TRUE(notice->Popup(kTemplateId, nullptr, nullptr));
    // Kept apart from the notice, because the handle can still be tested with IsWindow after the
    // object is gone.
    const HWND window = notice->GetSafeHwnd();
    EXPECT_EQ(CPopupNotice::OpenNotices(), 1);

    // Five rows per tick: 55 after tick 11, 60 after tick 12, where the half-shown hook runs, and
    // 115 after tick 23.
    for (int tick = 1; tick <= 23; ++tick) {
        Tick();
        ASSERT_EQ(VisibleRows(window), 5 * tick) << tick;
        RECT r{};
        ::GetWindowRect(window, &r);
        EXPECT_EQ(r.bottom, kWorkArea.bottom);  // grows upward from the baseline
        EXPECT_EQ(r.left, kWorkArea.right - 250);
        EXPECT_EQ(r.right - r.left, 240);
        if (tick == 11) {
            EXPECT_TRUE(log_.events.empty());
        }
        if (tick == 12) {
            EXPECT_EQ(log_.events, (std::vector<std::string>{"A half shown"}));
        }
    }
    EXPECT_TRUE(IsWindowVisible(window));
    Tick();  // the 24th tick reaches the full height without moving the window
    EXPECT_EQ(VisibleRows(window), 115);
    EXPECT_EQ(log_.events.back(), "A shown");

    EXPECT_TRUE(notice->GetWidget()->grab().save("notice_risen.png"));
    // The gradient lies over the visible rows: back colour on top, near the edge colour at the bottom.
    COLORREF top = 0, bottom = 0;
    ASSERT_TRUE(platform::GrabClientPixels(notice, 120, 0, &top));
    ASSERT_TRUE(platform::GrabClientPixels(notice, 120, 114, &bottom));
    EXPECT_EQ(top, COLORREF(0x808000));
    // Red is 0 in the top row, so a value above 240 in the last of the 115 rows shows the
    // gradient.
    EXPECT_GT(GetRValue(bottom), 240);

    // The dwell: nothing moves for 3000 ms.
    const size_t beforeDwell = log_.events.size();
    Tick(2990);
    EXPECT_EQ(VisibleRows(window), 115);
    Tick(10);  // dwell over; sinking starts with the next slide tick
    EXPECT_TRUE(IsWindow(window));
    // The sink counts down from 120, not 115, so its first tick leaves the height at 115. The
    // hooks follow at 80 rows after tick 8 and at 60 rows after tick 12, two thirds and half of
    // 120.
    for (int tick = 1; tick <= 23; ++tick) {
        Tick();
        ASSERT_EQ(VisibleRows(window), 120 - 5 * tick) << tick;
        if (tick == 7) {
            EXPECT_TRUE(EventsSince(beforeDwell).empty());
        }
        if (tick == 8) {
            EXPECT_EQ(EventsSince(beforeDwell), (std::vector<std::string>{"A two thirds left"}));
        }
        if (tick == 12) {
            EXPECT_EQ(EventsSince(beforeDwell), (std::vector<std::string>{"A two thirds left", "A half left"}));
        }
    }
    EXPECT_EQ(CPopupNotice::OpenNotices(), 1);
    Tick();  // the 24th sinking tick destroys the window and the notice
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(log_.events.back(), "A deleted");
    EXPECT_EQ(CPopupNotice::OpenNotices(), 0);
}

TEST_F(PopupNoticeTest, OnceHooksRunOnlyForTheFirstNoticeAndLaterNoticesStartFurtherLeft)
{
    auto* first = new RecordingNotice(&log_, "A");
    first->SetBackColor(RGB(0, 0, 128));
    ASSERT_TRUE(first->Popup(kTemplateId, nullptr, nullptr));
    // Made while one is open: 10 pixels further left, overlapping the first.
    auto* second = new RecordingNotice(&log_, "B");
    second->SetBackColor(RGB(0, 0, 128));
    // 1024 - 260 = 764. The shift is there before Popup, so it depends on the notices open when
    // this one is made.
    EXPECT_EQ(second->Left(), kWorkArea.right - 260);
    ASSERT_TRUE(second->Popup(kTemplateId, nullptr, nullptr));
    EXPECT_EQ(CPopupNotice::OpenNotices(), 2);

    for (int tick = 0; tick < 24; ++tick)
        Tick();
    Tick(3000);
    for (int tick = 0; tick < 24; ++tick)
        Tick();
    // B logs no half or two-thirds events because A has used them up, while OnNoticeShown runs for
    // both.
    EXPECT_EQ(log_.events, (std::vector<std::string>{"A half shown", "A shown", "B shown", "A two thirds left",
                                                     "A half left", "A deleted", "B deleted"}));
    EXPECT_EQ(CPopupNotice::OpenNotices(), 0);

    // A later notice, alone again, gets only OnNoticeShown.
    log_.events.clear();
    auto* third = new RecordingNotice(&log_, "C");
    third->SetBackColor(RGB(0, 0, 128));
    EXPECT_EQ(third->Left(), kWorkArea.right - 250);
    ASSERT_TRUE(third->Popup(kTemplateId, nullptr, nullptr));
    for (int tick = 0; tick < 24; ++tick)
        Tick();
    // Cuts the dwell short, so the 24 sinking ticks follow without the 3000 ms wait.
    third->Dismiss();
    for (int tick = 0; tick < 24; ++tick)
        Tick();
    EXPECT_EQ(log_.events, (std::vector<std::string>{"C shown", "C deleted"}));
}

TEST_F(PopupNoticeTest, DismissDuringTheRiseSinksFromTheCurrentHeight)
{
    auto* notice = new RecordingNotice(&log_, "A");
    notice->SetBackColor(RGB(0, 0, 128));
    ASSERT_TRUE(notice->Popup(kTemplateId, nullptr, nullptr));
    const HWND window = notice->GetSafeHwnd();
    for (int tick = 0; tick < 6; ++tick)
        Tick();
    ASSERT_EQ(VisibleRows(window), 30);
    // At 30 rows the notice is already below the 80 and 60 row marks, so the sinking hooks must
    // run on being below a mark, not just on meeting it exactly.
    notice->Dismiss();
    EXPECT_FALSE(notice->IsRising());
    for (int rows = 25; rows > 0; rows -= 5) {
        Tick();
        ASSERT_EQ(VisibleRows(window), rows);
    }
    Tick();
    EXPECT_FALSE(IsWindow(window));
    // Never fully shown: no dwell, no OnNoticeShown; the sinking hooks still ran.
    EXPECT_EQ(log_.events,
              (std::vector<std::string>{"A two thirds left", "A half left", "A deleted"}));
}

TEST_F(PopupNoticeTest, SizeBaselineAndDwellFollowTheSetters)
{
    auto* notice = new RecordingNotice(&log_, "A");
    notice->SetBackColor(RGB(0, 0, 128));
    // The height is no multiple of the 5-row step: 120 rows are still short of 121, so the rise
    // takes a 25th tick.
    notice->SetSize(200, 121);
    notice->SetLeft(100);
    notice->RaiseBottom(30);
    notice->SetShowSeconds(1);
    ASSERT_TRUE(notice->Popup(kTemplateId, nullptr, nullptr));
    const HWND window = notice->GetSafeHwnd();
    for (int tick = 0; tick < 25; ++tick)
        Tick();
    // The rise ends on the tick where top = baseline - 125, keeping the 120 rows before it.
    RECT r{};
    ::GetWindowRect(window, &r);
    EXPECT_EQ(r.bottom, kWorkArea.bottom - 30);
    EXPECT_EQ(r.bottom - r.top, 120);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(log_.events.back(), "A shown");
    Tick(1000);
    Tick();
    ::GetWindowRect(window, &r);
    EXPECT_EQ(r.bottom - r.top, 120);  // top back at baseline - 120
    notice->Dismiss();
    // From 120 rows, 24 ticks are enough; the rest run with no notice left.
    for (int tick = 0; tick < 30; ++tick)
        Tick();
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(PopupNoticeTest, StaticTextsLieOnTheGradient)
{
    auto* notice = new RecordingNotice(&log_, "A");
    notice->SetBackColor(RGB(0, 0, 128));
    ASSERT_TRUE(notice->Popup(kTemplateId, nullptr, nullptr));
    CWnd* text = notice->GetDlgItem(1001);
    ASSERT_TRUE(text);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const auto hollow = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    EXPECT_EQ(notice->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                  reinterpret_cast<LPARAM>(text->GetSafeHwnd())),
              hollow);
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    // Other controls keep the dialog's own brush.
    EXPECT_NE(notice->SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                  reinterpret_cast<LPARAM>(text->GetSafeHwnd())),
              hollow);
    notice->Dismiss();
    // Dismissed before its first tick, the notice has no height to sink through, so a few ticks
    // are enough.
    for (int tick = 0; tick < 3; ++tick)
        Tick();
    EXPECT_EQ(CPopupNotice::OpenNotices(), 0);
}

// A notice whose text is a link, as the answer notices have.
class LinkNotice : public RecordingNotice {
public:
    using RecordingNotice::RecordingNotice;
    CLinkStatic link;

protected:
    BOOL OnInitDialog() override
    {
        // The controls of the template exist by the time this is called, so the link can take over
        // control 1001.
        CPopupNotice::OnInitDialog();
        link.SubclassDlgItem(1001, this);
        link.SetLinkColors(RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 0, 0));
        return TRUE;
    }
};

TEST_F(PopupNoticeTest, LinksOnANoticeKeepTheirOwnColours)
{
    auto* notice = new LinkNotice(&log_, "A");
    notice->SetBackColor(0x808000);
    ASSERT_TRUE(notice->Popup(kTemplateId, nullptr, nullptr));
    for (int tick = 0; tick < 24; ++tick)
        Tick();
    // Text pixels of the link as the notice shows it: white, red and black ones.
    auto ink = [&](int* white, int* red, int* black) {
        *white = *red = *black = 0;
        // Grabs the whole notice rather than the link alone, because the link's background is
        // hollow and the gradient behind it belongs to the notice.
        const QImage shot = notice->GetWidget()->grab().toImage();
        CRect r;
        notice->link.GetWindowRect(&r);
        notice->ScreenToClient(&r);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const QRgb c = shot.pixel(x, y);
                const int cr = qRed(c), cg = qGreen(c), cb = qBlue(c);
                *white += cr > 200 && cg > 200 && cb > 200;
                *red += cr > 200 && cg < 100 && cb < 100;
                *black += cr < 40 && cg < 40 && cb < 40;
            }
    };
    int white = 0, red = 0, black = 0;
    ink(&white, &red, &black);
    EXPECT_TRUE(notice->GetWidget()->grab().save("notice_with_link.png"));
    EXPECT_GT(white, 0);
    // Black is the default text colour of a device context, so black pixels would mean that the
    // link's white had not taken effect. The gradient's green and blue of 128 at the top are too
    // bright to count as black.
    EXPECT_EQ(black, 0);
    COLORREF back = 0;
    ASSERT_TRUE(platform::GrabClientPixels(notice, 1, 1, &back));
    EXPECT_EQ(back, COLORREF(0x808000));  // the text lies on the gradient

    platform::SimulateMouse(notice, WM_MOUSEMOVE, {20, 20});
    ASSERT_TRUE(notice->link.IsHovering());
    ink(&white, &red, &black);
    EXPECT_GT(red, 0);
    EXPECT_EQ(white, 0);
    // The hovering link holds the mouse capture, so it is released before the notice goes away.
    ReleaseCapture();
    notice->Dismiss();
    for (int tick = 0; tick < 30; ++tick)
        Tick();
    EXPECT_EQ(CPopupNotice::OpenNotices(), 0);
}

TEST_F(PopupNoticeTest, TheWindowNamedByTheCallerHasTheForeground)
{
    CWnd game, chat;
    for (CWnd* w : {&game, &chat})
        ASSERT_TRUE(w->CreateEx(0, AfxRegisterWndClass(0), "top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100},
                                nullptr, 0));
    // Puts the other window in front first, so the change to game must come from Popup.
    chat.SetForegroundWindow();
    auto* notice = new RecordingNotice(&log_, "A");
    notice->SetBackColor(RGB(0, 0, 128));
    ASSERT_TRUE(notice->Popup(kTemplateId, game.GetSafeHwnd(), nullptr));
    EXPECT_EQ(::GetForegroundWindow(), game.GetSafeHwnd());
    for (int tick = 0; tick < 5; ++tick)
        Tick();
    EXPECT_EQ(::GetForegroundWindow(), game.GetSafeHwnd());  // shown without activation
    notice->Dismiss();
    // Five rising ticks gave 25 rows, which five sinking ticks use up; the sixth is spare.
    for (int tick = 0; tick < 6; ++tick)
        Tick();
    EXPECT_EQ(CPopupNotice::OpenNotices(), 0);
    game.DestroyWindow();
    chat.DestroyWindow();
}

TEST_F(PopupNoticeTest, NoticeWithoutATemplateIsNotCountedAsOpen)
{
    // On the stack, unlike the other notices: Popup fails for the unregistered template 9999, so
    // no window sinks and deletes the object.
    RecordingNotice notice(&log_, "A");
    notice.SetBackColor(RGB(0, 0, 128));
    EXPECT_FALSE(notice.Popup(9999, nullptr, nullptr));
    EXPECT_EQ(CPopupNotice::OpenNotices(), 0);
}

}  // namespace
