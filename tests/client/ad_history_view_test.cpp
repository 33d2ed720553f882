// The advert and score-board pane: the two tabs, the board up for five
// seconds after it was picked (again on each pick), the values of the table
// scene, names shortened on whole characters, only web pages navigated, and
// the right column with each tab.
#include <gtest/gtest.h>

#include "client/ad_history_view.h"
#include "client/player_view.h"
#include "tests/client/right_column_fixture.h"
#include "tests/platform/web/recording_http_server.h"

namespace {

// Opens the entered table frame on a manual clock and drives its advert pane as a user would,
// through the tab strip and posted window messages. The tests share the frame and reach the pane
// through it, so each depends on SetUp having entered the table first. A fatal failure in SetUp
// keeps the test body from running, which is why the bodies use the frame without checking it.
class AdvertPane : public coltest::RightColumnTest {
protected:
    void SetUp() override
    {
        // The base comes first, since app is used on the next line. The ini has to be written
        // before the frame opens, because the address found there is the one the pane is expected
        // to hold after entering.
        RightColumnTest::SetUp();
        fwtest::WriteFile(app->GetProductIniPath(), "[ADVERT]\nWWW3=http://127.0.0.1:9/advert\n");
        frame = OpenEnteredFrame();
        ASSERT_NE(frame, nullptr);
    }
    CAdHistoryView& Pane() { return *dynamic_cast<CAdHistoryView*>(frame->GetAdPane()); }
    // The user picks a tab: the strip selects it and tells the pane.
    void Pick(int tab)
    {
        // Selecting alone is not taken as a pick: the notification is what the pane is told. Sent
        // in this order, the strip already shows the new tab when the pane handles the change.
        CCustomTabCtrl& strip = Pane().GetTabStrip();
        strip.SetCurSel(tab);
        strip.NotifyParent(TABN_SELCHANGE, tab, CPoint(0, 0));
    }
    static void Wait(DWORD ms)
    {
        // The clock is moved before the pump, so a timer that falls due within ms is delivered in
        // this call.
        platform::AdvanceManualClock(ms);
        platform::PumpMessages();
    }
    CMainFrame* frame = nullptr;
};

TEST_F(AdvertPane, TheTabsAndTheEnteredTable)
{
    CCustomTabCtrl& strip = Pane().GetTabStrip();
    ASSERT_EQ(strip.GetItemCount(), 2);
    EXPECT_EQ(strip.GetItem(0)->text, "青枫阁");
    EXPECT_EQ(strip.GetItem(1)->text, "积分榜");
    EXPECT_EQ(strip.GetCurSel(), 0);
    EXPECT_EQ(Pane().GetPage(), 0);
    EXPECT_EQ(Pane().GetAdvertAddress(), "http://127.0.0.1:9/advert");
    EXPECT_EQ(Pane().m_seatNames[0], "东家老张");
    EXPECT_EQ(Pane().m_seatNames[2], "西家小李");
}

// With the first pick at 0 and the second at 4000, the check at 8000 lies past the first deadline
// of 5000 and would fail if the old timer still ran. The board goes at 9000, which is 4000 + 5000,
// and the strip's selection has to go back together with the page.
TEST_F(AdvertPane, TheBoardStaysFiveSecondsAfterEachPick)
{
    Pick(1);
    EXPECT_EQ(Pane().GetPage(), 1);
    Wait(4000);
    Pick(1);  // again: five seconds from now
    Wait(4000);
    EXPECT_EQ(Pane().GetPage(), 1);
    EXPECT_EQ(Pane().GetTabStrip().GetCurSel(), 1);
    Wait(1000);
    EXPECT_EQ(Pane().GetPage(), 0);
    EXPECT_EQ(Pane().GetTabStrip().GetCurSel(), 0);
    // Leaving the board by hand takes effect at once, and the time left over from the pick before
    // it changes nothing later.
    Pick(1);
    Pick(0);
    EXPECT_EQ(Pane().GetPage(), 0);
    Wait(5000);
    EXPECT_EQ(Pane().GetTabStrip().GetCurSel(), 0);
}

TEST_F(AdvertPane, TheScenesValuesOnlyForTheThreeSeats)
{
    const int hand[3] = {10, -20, 10};
    const int totals[3] = {100, -50, 30};
    Pane().SetHandScores(hand, totals);
    // A hand score replaces the old one while the total grows by it: seat 0 goes from 10 to -35
    // and its total from 100 to 65, seat 2 from 10 to 40 and its total from 30 to 70. Seats 3 and
    // -1 lie outside the three and change neither array, yet the call still returns the seat it
    // was given. Seat 1 is not named and keeps -20 and -50.
    const std::pair<int, int> changes[] = {{0, -35}, {3, 99}, {-1, 99}, {2, 40}};
    for (auto [seat, value] : changes)
        EXPECT_EQ(Pane().AddHandScore(seat, value), seat);
    EXPECT_EQ(std::vector<int>(Pane().m_handScores, Pane().m_handScores + 3), (std::vector<int>{-35, -20, 40}));
    EXPECT_EQ(std::vector<int>(Pane().m_totalScores, Pane().m_totalScores + 3), (std::vector<int>{65, -50, 70}));
}

TEST_F(AdvertPane, TheHandsEndRepaintsTheBoardOnlyWhileItIsShown)
{
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        Pick(tab);
        // Picking a tab may itself leave the pane dirty, so the update region is emptied here and
        // whatever is found below comes from the score calls alone.
        Pane().ValidateRect(nullptr);
        Pane().AddHandScore(0, 5);
        Pane().RefreshScoreBoard();
        CRect dirty;
        EXPECT_EQ(Pane().GetUpdateRect(&dirty) != FALSE, tab == 1);
    }
}

TEST_F(AdvertPane, NamesAreShortenedOnWholeCharacters)
{
    const auto bytes = [](const std::string& t) { return static_cast<int>(t.size()) * 10; };
    struct Case {
        std::string name;
        int room;
        std::string shown;
    };
    // The dots count against the room. For eleven letters in 100, cutting two at a time gives 9 +
    // 3 bytes, too wide at 120, then 7 + 3, which fits exactly. For the nine bytes of four
    // characters and a letter in 85, the first cut would split the fourth character, so it goes
    // whole; three characters and the dots still take 90, and two take 70. When no name is left
    // the dots are returned even though they are wider than the room.
    const Case cases[] = {
        {"张三", 95, "张三"},
        {"abcdefghij", 100, "abcdefghij"},
        {"abcdefghijk", 100, "abcdefg..."},
        {"abcdefghijk", 95, "abcde..."},  // two bytes of the name at a time
        {"ab一二三四", 85, "ab一..."},
        {"一二三四a", 85, "一二..."},     // a character the cut would split goes whole
        {"一二三四五六", 100, "一二三..."},
        {"一二三四五六", 85, "一二..."},  // never half a character
        {"一二三", 10, "..."},            // nothing left to take away
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.room));
        EXPECT_EQ(ShortenToWidth(c.name, c.room, bytes), c.shown);
    }
}

TEST_F(AdvertPane, OnlyWebPagesAreNavigated)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://ads.example/a", true},  {"https://ads.example/a", true}, {"about:blank", true},
        {"file:///etc/passwd", false},   {"javascript:alert(1)", false}, {"", false},
    };
    for (auto [url, allowed] : cases) {
        SCOPED_TRACE(url);
        std::vector<BYTE> posted;
        // Starts as FALSE, so an address counts as allowed when the handler leaves the flag alone
        // and as refused only when it sets it.
        BOOL cancel = FALSE;
        Pane().GetBrowser().OnBeforeNavigate2(url, 0, nullptr, posted, nullptr, &cancel);
        EXPECT_EQ(cancel == FALSE, allowed);
    }
}

TEST_F(AdvertPane, TheEnteredAddressIsRequestedOnlyWhenItIsAWebPage)
{
    test_web::RecordingServer server;
    server.pages["/advert"] =
        "<html><body style='margin:0;background:#fbe7b0'><h3 style='color:#a03020'>青枫阁</h3></body></html>";
    // Both addresses are stored as given, so GetAdvertAddress does not tell whether a page was
    // opened; the server's request list is what shows the navigation.
    for (const std::string& url : {std::string("file:///etc/hostname"), server.Url("/advert")}) {
        const WPARAM copy = reinterpret_cast<WPARAM>(NewAdvertAddress(url));
        Pane().SendMessage(WM_GAME_ENTERED, copy);
        EXPECT_EQ(Pane().GetAdvertAddress(), url);
    }
    // Loading runs on after the message returns, hence the wait. It is an assertion because
    // requests[0] is read below.
    ASSERT_TRUE(test_web::WaitFor([&] { return !server.requests.empty(); }));
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].path, "/advert");
    EXPECT_EQ(server.requests[0].method, "GET");
}

TEST_F(AdvertPane, TheRightColumnWithEachTab)
{
    frame->MoveWindow(0, 0, 1024, 740);
    test_web::RecordingServer server;
    server.pages["/advert"] = "<html><body style='margin:0;background:#fbe7b0'>"
                              "<div style='background:#a03020;color:white;font:bold 18px sans-serif;"
                              "height:40px;line-height:40px;text-align:center'>ADVERT</div>"
                              "<p style='text-align:center;font:14px sans-serif'>www.example.com</p></body></html>";
    Pane().SendMessage(WM_GAME_ENTERED, reinterpret_cast<WPARAM>(NewAdvertAddress(server.Url("/advert"))));
    // Shown once the page's own colours are on the pane.
    const QColor paper(0xfb, 0xe7, 0xb0), band(0xa0, 0x30, 0x20);
    // A stored address does not mean a painted page, so the pane is grabbed again and again until
    // the background near its bottom edge and the heading band near its left edge both have the
    // page's colours.
    EXPECT_TRUE(test_web::WaitFor([&] {
        const QImage pane = Pane().GetWidget()->grab().toImage();
        return pane.pixelColor(pane.width() / 2, pane.height() - 10) == paper &&
               pane.pixelColor(3, 40) == band;
    }));
    const int hand[3] = {12, -24, 12};
    const int totals[3] = {120, -1234, 88};
    Pane().SetHandScores(hand, totals);
    CGameApp::AddChatText(" <c=8421504> 东家老张 已经开始\r\n");
    CGameApp::AddChatText(" 我说：<c=8421440>再来一盘。<>\r\n");
    const std::string names[3] = {"东家老张", "自己", "一位名字特别特别长的玩家"};
    Pane().SetSeatNames(names);
    // The advert comes first while the page is known to be painted. The clock is not advanced
    // after the board is picked, so its five seconds cannot run out before the grab.
    for (int tab : {0, 1}) {
        Pick(tab);
        platform::PumpMessages();
        frame->UpdateWindow();
        Pane().UpdateWindow();
        CRect column;
        // The splitter's rectangle comes in screen coordinates and is turned into the frame's own
        // before it cuts the picture. The cut starts at 0 rather than at column.top, so whatever
        // lies above the column is in the picture too.
        frame->InnerSplitter().GetWindowRect(&column);
        frame->ScreenToClient(&column);
        const QImage shot = frame->GetWidget()->grab().toImage().copy(column.left, 0, column.Width(), column.bottom);
        EXPECT_TRUE(shot.save(tab ? "right_column_scores.png" : "right_column_advert.png"));
    }
    // The long name keeps its shortened form.
    EXPECT_EQ(Pane().m_seatNames[2].substr(Pane().m_seatNames[2].size() - 3), "...");
}

}  // namespace
