// The card-view notice on the manual clock, set up as the player list sets
// it up: the asking user's portrait and name, the answer each link posts and
// that it sinks at once, a notice that is never clicked, one notice per
// asking user, and a screenshot of a risen notice.
#include "framework/player_card_dlg.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>
#include <filesystem>

#include "framework/framework_messages.h"
#include "platform/gui/controls.h"
#include "platform/gui/dc.h"
#include "platform/gui/gdi.h"
#include "tests/framework/framework_fixture.h"

namespace {

namespace fs = std::filesystem;

// Also the user that SetUp places in seat 2. An id without a record, such as 5555, gets portrait 0
// and an empty name.
constexpr int kAsker = 2002;
// A fixed work area makes the positions predictable: a notice rests on its bottom edge at 728, not
// on that of the real screen.
const RECT kWorkArea{0, 0, 1024, 728};

// The two parameters of WM_PLAYERCARD_COMMAND as they arrive; agreed is 1 or 0. The comparison
// lets a whole list of answers be checked at once.
struct Answer {
    WPARAM user;
    LPARAM agreed;
    bool operator==(const Answer&) const = default;
};

// Takes the place of the player list as the window the notices answer to, and keeps each answer in
// the order of arrival.
class Owner : public CWnd {
public:
    std::vector<Answer> answers;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PLAYERCARD_COMMAND)
            answers.push_back({wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class PlayerCardTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        // Set before a notice is popped up, since its place is worked out from this area. TearDown
        // resets the system tables again.
        platform::SetWorkAreaForTest(kWorkArea);
        app = MakeApp(fwtest::PlayerFields(0));
        SeatOwnUser(*app);
        // Portrait 7 makes the notice look for 7_0.bmp. No such file is written here; a test that
        // wants the picture writes it before calling Show.
        UserRecord* asker = app->GetSeatRecord(2);
        asker->userId = kAsker;
        asker->chair = 2;
        asker->portrait = 7;
        std::strcpy(asker->name, "看牌的人");
        portraits = lobbyDir + "Share/Image/portrait/";
        fs::create_directories(portraits);
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "players", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
    }
    void TearDown() override
    {
        // Let every notice sink and go.
        for (int i = 0; i < 3000 && CPopupNotice::OpenNotices() > 0; ++i)
            Tick(100);
        owner.DestroyWindow();
        app.reset();
        platform::ResetSystemTables();
        FrameworkTest::TearDown();
    }

    static void WritePortrait(const std::string& path, int size, QColor colour)
    {
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
    }

    // As the player list pops it up.
    CPlayerCardDlg* Show(int userId, bool* shown = nullptr)
    {
        // Once Popup has succeeded nothing here deletes the notice, so the tests keep its window
        // handle and use only that after the notice may have closed.
        auto* notice = new CPlayerCardDlg(&owner);
        notice->SetUserId(userId);
        notice->SetEdgeColor(0x808000);
        notice->SetBackColor(0x808000);
        notice->SetSize(160, 80);
        // Together with the width of 160 this puts the right edge at 1014, 10 pixels inside the
        // work area.
        notice->SetLeft(1024 - 170);
        notice->SetShowSeconds(30);
        // Fails when a notice for the same user is still open. The new object is then deleted here
        // and the caller gets null.
        const BOOL made = notice->Popup(kPlayerCardTemplate, nullptr, nullptr);
        if (shown)
            *shown = made != FALSE;
        if (!made) {
            delete notice;
            return nullptr;
        }
        return notice;
    }

    // Moves the clock first and then handles the messages, so that timers that have come due run
    // within this call. The default is one slide step.
    static void Tick(DWORD ms = CPopupNotice::kSlideIntervalMs)
    {
        platform::AdvanceManualClock(ms);
        platform::PumpMessages();
    }

    static void Rise(CPlayerCardDlg* notice)
    {
        // The bound of 40 steps keeps a notice that does not stop rising from hanging the test;
        // the checks that follow would then fail.
        for (int i = 0; i < 40 && notice->IsRising(); ++i)
            Tick();
        Tick();
    }

    // Presses and releases at a point inside the control. The answer is posted and not sent, so
    // the messages have to be pumped before the owner has it.
    static void Click(CWnd* control)
    {
        platform::SimulateMouse(control, WM_LBUTTONDOWN, CPoint(3, 3));
        platform::SimulateMouse(control, WM_LBUTTONUP, CPoint(3, 3));
        platform::PumpMessages();
    }

    std::unique_ptr<fwtest::TestApp> app;
    Owner owner;
    std::string portraits;
};

TEST_F(PlayerCardTest, ALinkClickPostsTheAnswerOnceAndSinksTheNoticeAtOnce)
{
    struct Case {
        const char* name;
        int link;
        int clicks;
        Answer answer;
    };
    const Case cases[] = {
        {"agree", kPlayerCardAgree, 1, {kAsker, 1}},
        {"refuse", kPlayerCardRefuse, 1, {kAsker, 0}},
        {"agree twice", kPlayerCardAgree, 2, {kAsker, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one owner, so the answers of the case before have to go.
        owner.answers.clear();
        CPlayerCardDlg* notice = Show(kAsker);
        ASSERT_NE(notice, nullptr);
        Rise(notice);
        // Kept because the notice object may be gone once its window closes, while IsWindow can
        // still be asked about the handle.
        const HWND window = notice->m_hWnd;
        RECT risen{};
        ::GetWindowRect(window, &risen);
        for (int i = 0; i < c.clicks; ++i)
            Click(notice->GetDlgItem(c.link));
        // Holds for the double click too: two clicks on the link give one answer.
        EXPECT_EQ(owner.answers, (std::vector<Answer>{c.answer}));
        // It sinks at once, not after the 30 seconds.
        EXPECT_FALSE(notice->IsRising());
        // Two slide steps are enough to see the window get lower than it was when risen.
        Tick();
        Tick();
        RECT sinking{};
        ::GetWindowRect(window, &sinking);
        EXPECT_LT(sinking.bottom - sinking.top, risen.bottom - risen.top);
        for (int i = 0; i < 40 && IsWindow(window); ++i)
            Tick();
        EXPECT_FALSE(IsWindow(window));
        // The user no longer counts as having an open notice, which the next case needs to pop up
        // its own.
        EXPECT_EQ(CPlayerCardDlg::FindOpen(kAsker), nullptr);
        // Asked again after the window has closed, because closing must not add an answer of its
        // own.
        EXPECT_EQ(owner.answers.size(), 1u);
    }
}

TEST_F(PlayerCardTest, ANoticeThatIsNeverClickedAnswersNothing)
{
    CPlayerCardDlg* notice = Show(kAsker);
    ASSERT_NE(notice, nullptr);
    const HWND window = notice->m_hWnd;
    Rise(notice);
    Tick(29000);  // most of the 30 seconds: still up
    EXPECT_TRUE(IsWindow(window));
    // Completes the 30 seconds set in Show. The notice then has up to 40 slide steps to sink.
    Tick(1000);
    for (int i = 0; i < 40 && IsWindow(window); ++i)
        Tick();
    EXPECT_FALSE(IsWindow(window));
    // Running out of time is not a refusal: the owner hears nothing.
    EXPECT_TRUE(owner.answers.empty());
}

TEST_F(PlayerCardTest, OneNoticeAtATimePerAskingUser)
{
    bool shown = false;
    CPlayerCardDlg* first = Show(kAsker, &shown);
    ASSERT_TRUE(shown);
    // The return value is not needed, since a refused popup gives null and Show has already
    // deleted the object.
    Show(kAsker, &shown);
    EXPECT_FALSE(shown);
    // The refused attempt must leave the first notice in place, neither replaced nor counted
    // twice.
    EXPECT_EQ(CPlayerCardDlg::FindOpen(kAsker), first);
    EXPECT_EQ(CPopupNotice::OpenNotices(), 1);

    // The limit is per user and not for notices as a whole. This one is left open and goes in
    // TearDown.
    CPlayerCardDlg* other = Show(1001, &shown);  // another user may ask meanwhile
    EXPECT_TRUE(shown);
    EXPECT_EQ(CPlayerCardDlg::FindOpen(1001), other);

    const HWND window = first->m_hWnd;
    Rise(first);
    Click(first->GetDlgItem(kPlayerCardRefuse));
    for (int i = 0; i < 40 && IsWindow(window); ++i)
        Tick();
    ASSERT_FALSE(IsWindow(window));
    Show(kAsker, &shown);  // once it is gone the user may ask again
    EXPECT_TRUE(shown);
}

TEST_F(PlayerCardTest, ThePortraitIsTheUsersOwnFittedIntoItsFrameOrTheDefault)
{
    struct Case {
        const char* name;
        int userId;
        const char* file;  // the portrait file written, null for none
        int size;
        // True when the shown bitmap must have the colour of the written file, false when the
        // default picture is expected.
        bool own;
        const char* shownName;
    };
    const Case cases[] = {
        {"own portrait", kAsker, "7_0.bmp", 32, true, "看牌的人"},
        {"a larger portrait", kAsker, "7_0.bmp", 64, true, "看牌的人"},
        {"no portrait file", kAsker, nullptr, 0, false, "看牌的人"},
        {"no record: portrait 0 and no name", 5555, "0_0.bmp", 32, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, or the file of the case before would be found where none is meant
        // to exist.
        fs::remove_all(portraits);
        fs::create_directories(portraits);
        if (c.file)
            WritePortrait(portraits + c.file, c.size, QColor(250, 200, 0));
        CPlayerCardDlg* notice = Show(c.userId);
        ASSERT_NE(notice, nullptr);
        auto* frame = dynamic_cast<CStatic*>(notice->GetDlgItem(kPlayerCardPortrait));
        ASSERT_NE(frame, nullptr);
        HBITMAP shown = frame->GetBitmap();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown, notice->GetShownPortrait());
        // The shown bitmap measures 32 by 32 whatever the source, so the portrait of 64 pixels has
        // to be scaled down.
        EXPECT_EQ(GetBitmapSize(shown).cx, 32);
        EXPECT_EQ(GetBitmapSize(shown).cy, 32);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ old = dc.SelectObject(shown);
        EXPECT_EQ(dc.GetPixel(16, 8) == RGB(250, 200, 0), c.own);
        // The bitmap must not stay selected in the context when that is destroyed, and it is the
        // notice that goes on using it.
        dc.SelectObject(old);
        std::string name;
        notice->GetDlgItemText(kPlayerCardName, name);
        EXPECT_EQ(name, c.shownName);
        // The notice is closed by a click, because the next case for the same user could not open
        // one while this is up.
        const HWND window = notice->m_hWnd;
        Rise(notice);
        Click(notice->GetDlgItem(kPlayerCardRefuse));
        for (int i = 0; i < 40 && IsWindow(window); ++i)
            Tick();
    }
}

TEST_F(PlayerCardTest, ARisenNoticeShowsWhoAsksAndTheTwoLinks)
{
    WritePortrait(portraits + "7_0.bmp", 32, QColor(250, 200, 0));
    CPlayerCardDlg* notice = Show(kAsker);
    ASSERT_NE(notice, nullptr);
    Rise(notice);
    RECT r{};
    notice->GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, 160);
    EXPECT_GE(r.bottom - r.top, 75);  // risen to within one slide step
    EXPECT_LE(r.bottom - r.top, 80);
    // The bottom edge stays on the work area while the notice grows upwards, so when fully risen
    // its top is at 728 - 80 = 648.
    EXPECT_EQ(r.bottom, kWorkArea.bottom);
    auto* agree = dynamic_cast<CLinkStatic*>(notice->GetDlgItem(kPlayerCardAgree));
    auto* name = dynamic_cast<CLinkStatic*>(notice->GetDlgItem(kPlayerCardName));
    ASSERT_NE(agree, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(agree->LinkColor(), 0u);
    EXPECT_EQ(agree->HoverColor(), 0xFFFFFFu);
    // The name is the same kind of control as the links, but it is white from the start and has no
    // hover cursor, so it does not look clickable.
    EXPECT_EQ(name->LinkColor(), 0xFFFFFFu);
    EXPECT_EQ(name->HoverCursor(), nullptr);
    notice->UpdateWindow();
    EXPECT_TRUE(notice->GetWidget()->grab().save("player_card.png"));
}

}  // namespace
