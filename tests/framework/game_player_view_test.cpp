// The player list through the seat, looker-on and update notifications in
// order, read back row by row; hidden tables; the values after a hand,
// bounded by the record; clicks, the context menu and its commands; the
// fonts of the rows; the card-view notice.
#include <gtest/gtest.h>

#include "brx/controls/image_menu.h"
#include "framework/player_card_dlg.h"
#include "platform/gui/gdi.h"
#include "tests/framework/pane_fixture.h"

namespace {

using fwtest::Body;
using fwtest::kLi;
using fwtest::kOwnId;
using fwtest::kWatcher;
using fwtest::kZhang;
using Rows = std::vector<std::string>;

// A client option bit, put into the launch fields before Start. With it set a seated player sees
// just the own row, while a looker-on still sees the whole table.
constexpr int kHiddenTables = 0x08;
// A room option bit, set on the application between Start and Enter. It moves the silver up, both
// among the list's columns and among the menu's value lines.
constexpr int kSilverRoom = 0x04;

// Start brings the panes up and Enter fills the list, so seat records and room options changed
// between the two already show in the first rows. Tests that loop over cases call TearDown and
// SetUp themselves at the end of each case, so both must bear being run several times within one
// test.
class PlayerList : public fwtest::PaneTest {
public:
    // The chooser goes first, because it may hold references to locals of a test that has ended.
    // Open notices then get the time to slide away and close on the manual clock, before the base
    // class takes the windows down. The bound of 3000 steps of 100 ms, 300 seconds of manual time,
    // keeps a notice that never closes from hanging the run.
    void TearDown() override
    {
        platform::SetPopupMenuChooser(nullptr);
        for (int i = 0; i < 3000 && CPopupNotice::OpenNotices() > 0; ++i) {
            platform::AdvanceManualClock(100);
            platform::PumpMessages();
        }
        PaneTest::TearDown();
    }

    CColumnListCtrl& List() { return Players().GetList(); }

    // Each row as "name|level|score|silver|watched".
    Rows ReadRows()
    {
        // Columns are found by their titles and not by position, so the text comes out in the same
        // order in silver rooms too, where the columns stand differently. A separator is added
        // just when the line already has text, so the five-part form counts on a name that isn't
        // empty.
        Rows rows;
        for (int row = 0; row < List().GetItemCount(); ++row) {
            std::string line;
            for (const char* column : {"用户名", "级别", "积分", "银子", "旁观对象"})
                line += (line.empty() ? "" : "|") + List().GetItemText(row, List().FindColumn(column));
            rows.push_back(line);
        }
        return rows;
    }
    int RowImage(int row)
    {
        // The mask asks for the image alone; the other members of the item are not filled in.
        LVITEM item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        List().GetItem(&item);
        return item.iImage;
    }
    // A point inside the row in the list's own client coordinates, as SimulateMouse takes them: 20
    // pixels from the left edge and halfway down the row.
    CPoint RowPoint(int row)
    {
        CRect r;
        List().GetItemRect(row, &r, LVIR_BOUNDS);
        return CPoint(r.left + 20, r.top + r.Height() / 2);
    }
    // A zeroed record has user id 0, which marks the seat as free. Done before Enter, it leaves
    // the chair without a row.
    void FreeSeat(int chair) { std::memset(app->GetSeatRecord(chair), 0, sizeof(UserRecord)); }

    // What a shown menu offered: each item's command, text and greyed state.
    struct Offered {
        UINT id;
        std::string text;
        bool greyed;
        bool operator==(const Offered&) const = default;
    };
    // Right-clicks the row; the menu answers `choose`. False when no menu opened.
    bool RightClick(CPoint point, UINT choose, std::vector<Offered>* offered = nullptr)
    {
        bool shown = false;
        // The chooser stands in for the user while the menu is up. What it returns is the command
        // picked, and 0 picks nothing. It also notes that a menu opened at all, which is how the
        // tests over the header and below the rows tell that none did.
        platform::SetPopupMenuChooser([&](HMENU menu, UINT, int, int) -> UINT {
            shown = true;
            if (offered)
                for (const platform::PopupItemView& item : platform::PopupItems(menu)) {
                    // Items with an ImageMenuItem behind them keep their text in that record, and
                    // it is turned into GBK to compare with the literals here. Items without a
                    // record give their plain text.
                    const auto* record = reinterpret_cast<const ImageMenuItem*>(item.itemData);
                    offered->push_back({item.id, record ? MenuTextToGbk(record->text) : item.text,
                                        (item.flags & MF_GRAYED) != 0});
                }
            return choose;
        });
        platform::SimulateMouse(&List(), WM_RBUTTONDOWN, point);
        platform::SimulateMouse(&List(), WM_RBUTTONUP, point);
        // The queue is emptied before returning, so that callers can check the effects of the
        // chosen command straight away.
        while (platform::PumpMessages() > 0) {
        }
        // The lambda refers to locals of this call, so it must not stay installed after the
        // return.
        platform::SetPopupMenuChooser(nullptr);
        return shown;
    }
    // A menu without the call item is recorded as a failure here. ADD_FAILURE is used because the
    // ASSERT macros return without a value and so don't compile in a function returning bool.
    bool CallGreyed(const std::vector<Offered>& offered)
    {
        for (const Offered& item : offered)
            if (item.id == CGamePlayerView::kMenuCall)
                return item.greyed;
        ADD_FAILURE() << "no call item";
        return false;
    }
};

// --- Rows.

struct Step {
    // The rows are the whole list expected after the step, not just the ones it touches, so a row
    // that vanishes or changes by accident fails the step as well.
    const char* name;
    std::function<void(PlayerList&)> act;
    Rows rows;
};

// The steps build on each other and can't be reordered: each starts from the list the one before
// it left. Chairs 0 and 2 are freed first, so that the list begins with the own row in chair 1 and
// the looker-on's.
TEST_F(PlayerList, RowsFollowTheNotificationsInOrder)
{
    Start();
    FreeSeat(0);
    FreeSeat(2);
    Players().AddUser(kWatcher);
    // Rows follow the chair numbers, with lookers-on after the players: the one who sits down in
    // chair 0 goes above the own row in chair 1. The looker-on's last column was filled while
    // chair 0 was still free, and it stays empty when somebody sits down there later.
    const Step steps[] = {
        {"entering the table", [](PlayerList& t) { t.Enter(); },
         {"自己|童生|1|1006|", "旁观者|童生|2001|3006|"}},
        {"a player sits down in chair 2",
         [](PlayerList& t) { t.Notify(211011, Body().Put(0, fwtest::MakeSeatEntry(kLi, 2, "李四"))); },
         {"自己|童生|1|1006|", "李四||0|500|", "旁观者|童生|2001|3006|"}},
        {"another in chair 0",
         [](PlayerList& t) { t.Notify(211011, Body().Put(0, fwtest::MakeSeatEntry(kZhang, 0, "张三"))); },
         {"张三||0|500|", "自己|童生|1|1006|", "李四||0|500|", "旁观者|童生|2001|3006|"}},
        {"the one in chair 2 moves to chair 4",
         [](PlayerList& t) {
             // A move arrives as two notifications, leaving chair 2 and then sitting down in chair
             // 4. The row drops out and comes back, and since chair 4 still lies after chair 1 the
             // list reads as before.
             t.Notify(211010, Body(32).Word(0, kLi).Word(4, 2).Word(28, 5));
             t.Notify(211011, Body().Put(0, fwtest::MakeSeatEntry(kLi, 4, "李四")));
         },
         {"张三||0|500|", "自己|童生|1|1006|", "李四||0|500|", "旁观者|童生|2001|3006|"}},
        {"a looker-on joins, watching chair 4",
         [](PlayerList& t) {
             // The last column of the new row is the name of the player in the watched chair.
             // Chair 4 holds 李四 by now, so this step depends on the move before it.
             UserRecord looker = fwtest::MakeUser(3002, 4, "小明", 1);
             t.frame->OnLobbyCopyData(t.lobby.hwnd(), kCopyLookerOnJoined, reinterpret_cast<const BYTE*>(&looker),
                                      sizeof looker);
         },
         {"张三||0|500|", "自己|童生|1|1006|", "李四||0|500|", "旁观者|童生|2001|3006|", "小明||0|0|李四"}},
        {"levels and wealth after a hand",
         [](PlayerList& t) {
             // A head of 20 bytes with the count, then two entries of 52 bytes. The first starts
             // at 20 and has the score at 28, the silver at 32 and the title at 40, giving 秀才, 77
             // and 888. The second starts at 20 + 52 = 72 and names user 9999, who is not at the
             // table, so no row may change or appear for it.
             t.Notify(211030, Body(20 + 2 * 52)
                                  .Word(0, 2)
                                  .Word(20, kZhang).Word(28, 77).Word(32, 888).Word(36, 3).Text(40, "秀才")
                                  .Word(72, 9999).Word(80, 1));
         },
         {"张三|秀才|77|888|", "自己|童生|1|1006|", "李四||0|500|", "旁观者|童生|2001|3006|", "小明||0|0|李四"}},
        {"the own silver changes",
         [](PlayerList& t) {
             // The user is at 0, the chair at 4 and the new silver at 16, so the own row goes from
             // 1006 to 4321 while its level and score stay.
             t.Notify(211420, Body(28).Word(0, kOwnId).Word(4, 1).Word(8, 1).Word(12, 100).Word(16, 4321));
         },
         {"张三|秀才|77|888|", "自己|童生|1|4321|", "李四||0|500|", "旁观者|童生|2001|3006|", "小明||0|0|李四"}},
        {"a looker-on leaves", [](PlayerList& t) { t.Notify(211020, Body(4).Word(0, kWatcher)); },
         {"张三|秀才|77|888|", "自己|童生|1|4321|", "李四||0|500|", "小明||0|0|李四"}},
        {"a player leaves", [](PlayerList& t) { t.Notify(211010, Body(32).Word(0, kZhang).Word(4, 0).Word(28, 5)); },
         {"自己|童生|1|4321|", "李四||0|500|", "小明||0|0|李四"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(*this);
        EXPECT_EQ(ReadRows(), step.rows);
    }
    // The looker-on who left is out of the user set and its record is free.
    EXPECT_EQ(Players().HasUser(kWatcher), 0);
    EXPECT_EQ(app->GetLookerRecord(1)->userId, 0);
    // Seated players show their portraits, lookers-on none.
    EXPECT_EQ(RowImage(0), app->GetPortraitIndex(4));
    // Without this check the comparison above would also hold if both sides were -1, which stands
    // for no picture.
    EXPECT_GE(RowImage(0), 0);
    EXPECT_EQ(RowImage(2), -1);
}

// The user already has a row when sitting down again, with no notice of leaving in between. The
// old row must go and the new one must be placed by chair 5, after 李四 in chair 2, or the user
// would be listed twice.
TEST_F(PlayerList, ARowAddedAgainMovesToItsNewPlace)
{
    Start();
    Enter();
    // A copy, so that changing the chair leaves the application's own record for chair 0 as it
    // was.
    UserRecord moved = *app->GetSeatRecord(0);
    moved.chair = 5;
    Players().OnUserSatDown(moved);
    EXPECT_EQ(ReadRows(), (Rows{"自己|童生|1|1006|", "李四|童生|1002|2007|", "张三|童生|1001|2006|",
                                "旁观者|童生|2001|3006|张三"}));
}

// The name field holds 32 bytes, and 16 characters of two bytes fill it with no terminator.
// Keeping 31 bytes would split the last character, so 15 characters, which is 30 bytes, are
// expected.
TEST_F(PlayerList, ANameThatFillsItsFieldIsCutOnACharacter)
{
    Start();
    Enter();
    UserRecord looker = fwtest::MakeUser(3002, 0, "", 1);
    std::string full;
    for (int i = 0; i < 16; ++i)
        full += "长";  // 32 bytes, no room for the terminator
    // The name is copied over as raw bytes, because a function that writes strings would leave
    // room for the terminator and the field would not be full.
    std::memcpy(looker.name, full.data(), sizeof looker.name);
    frame->OnLobbyCopyData(lobby.hwnd(), kCopyLookerOnJoined, reinterpret_cast<const BYTE*>(&looker), sizeof looker);
    EXPECT_EQ(List().GetItemText(List().GetItemCount() - 1, 0), full.substr(0, 30));
}

TEST_F(PlayerList, WhereTablesAreHiddenASeatedPlayerSeesOnlyTheOwnRow)
{
    struct Case {
        bool lookerOn;
        Rows rows;
    };
    const Case cases[] = {
        {false, {"自己|童生|1|1006|"}},
        {true, {"张三|童生|1001|2006|", "李四|童生|1002|2007|", "自己|童生|1|1006|", "旁观者|童生|2001|3006|张三"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lookerOn);
        // The options must be in the launch fields before Start, which brings the application up
        // with them.
        fields.clientOptions = kHiddenTables;
        fields.lookerOn = c.lookerOn;
        Start();
        Enter();
        EXPECT_EQ(ReadRows(), c.rows);
        TearDown();
        SetUp();
    }
}

TEST_F(PlayerList, ColumnsFollowTheRoom)
{
    struct Case {
        int roomOptions;
        std::vector<std::string> columns;
    };
    const Case cases[] = {
        {0, {"用户名", "级别", "积分", "银子", "旁观对象"}},
        {kSilverRoom, {"用户名", "银子", "级别", "积分", "旁观对象"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roomOptions);
        Start();
        // The room options are set before Enter, because the order of the columns is checked for a
        // table entered with them already in force.
        app->SetRoomOptions(c.roomOptions);
        Enter();
        std::vector<std::string> columns;
        for (const CListCtrl::Column& column : List().Columns())
            columns.push_back(column.text);
        EXPECT_EQ(columns, c.columns);
        TearDown();
        SetUp();
    }
}

// --- Values after a hand.

// The game's table record: seat count at 8, scores at 160 and 288, silver at
// 192 and 320, levels at 384, titles at 416.
Body SeatResults(int count, int seats, int length)
{
    // Each seat gets its own numbers, so a mix-up of seats shows. The two scores are added and so
    // are the two silver values: seat 0 gives 100 + 1 = 101 and 1000 - 1 = 999, seat 1 gives 202
    // and 1998.
    Body b(static_cast<std::size_t>(length));
    b.Word(8, count);
    for (int j = 0; j < seats; ++j) {
        b.Word(160 + 4 * j, 100 * (j + 1)).Word(288 + 4 * j, j + 1);
        b.Word(192 + 4 * j, 1000 * (j + 1)).Word(320 + 4 * j, -(j + 1));
        b.Word(384 + 4 * j, j + 2).Text(416 + 16 * j, "举人", false);
    }
    // The length is set once more at the end, so the record is as long as the case asks for
    // whatever the writes did to it.
    return b.Resize(static_cast<std::size_t>(length));
}

// The short record is 416 + 32 = 448 bytes long and claims 100 seats. The title of seat 2 would
// begin at 448, just past the end, so that seat is skipped whole and keeps its old row, even
// though its numbers lie inside the record. A negative count changes nothing. With chair 0 free,
// row 0 belongs to seat 1 and must take the values of seat 1.
TEST_F(PlayerList, SeatResultsAreBoundedByTheRecordAndTheSeats)
{
    struct Case {
        const char* name;
        int clientOptions;
        bool firstSeatFree;
        Body record;
        Rows rows;
    };
    const Case cases[] = {
        {"three seats", 0, false, SeatResults(3, 3, 544),
         {"张三|举人|101|999|", "自己|举人|202|1998|", "李四|举人|303|2997|", "旁观者|童生|2001|3006|张三"}},
        {"a free seat: rows are not seats", 0, true, SeatResults(3, 3, 544),
         {"自己|举人|202|1998|", "李四|举人|303|2997|", "旁观者|童生|2001|3006|"}},
        {"a count beyond the seats in a short record", 0, false, SeatResults(100, 2, 416 + 32),
         {"张三|举人|101|999|", "自己|举人|202|1998|", "李四|童生|1002|2007|", "旁观者|童生|2001|3006|张三"}},
        {"a negative count", 0, false, SeatResults(-1, 3, 544),
         {"张三|童生|1001|2006|", "自己|童生|1|1006|", "李四|童生|1002|2007|", "旁观者|童生|2001|3006|张三"}},
        {"hidden tables: the own seat only", kHiddenTables, false, SeatResults(3, 3, 544), {"自己|举人|202|1998|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fields.clientOptions = c.clientOptions;
        Start();
        if (c.firstSeatFree)
            FreeSeat(0);
        Enter();
        // The record passed on is a bare pointer and a length, so the bytes must outlive the call;
        // here they belong to the case.
        const std::vector<BYTE>& bytes = c.record.bytes();
        Players().OnSeatResults(NotifyRecord{bytes.data(), static_cast<int>(bytes.size())});
        EXPECT_EQ(ReadRows(), c.rows);
        TearDown();
        SetUp();
    }
}

TEST_F(PlayerList, ASilverRecordForAnotherUserOrNoSeatChangesNothing)
{
    Start();
    Enter();
    const Body records[] = {
        Body(20).Word(0, kLi).Word(4, 8).Word(16, 5),   // no such seat
        Body(20).Word(0, kLi).Word(4, 0).Word(16, 5),   // the seat is another user's
        Body(12).Word(0, kLi).Word(4, 2),               // the silver lies past the body
    };
    for (const Body& record : records)
        Players().OnSilverChanged(NotifyRecord{record.bytes().data(), static_cast<int>(record.size())});
    // The fixture gives each user the id plus five as silver, so 张三 with id 2001 has 2006. Had the
    // record naming 李四 been applied to chair 0, it would read 5 here.
    EXPECT_EQ(app->GetSeatRecord(0)->silver, kZhang + 5);
    EXPECT_EQ(ReadRows()[2], "李四|童生|1002|2007|");
}

// --- Clicks and the menu.

TEST_F(PlayerList, AClickPutsTheNameIntoTheChatAndADoubleClickAsksTheLobby)
{
    Start();
    Enter();
    Chat().SendMessage(WM_GAME_ENTERED);
    platform::SimulateMouse(&List(), WM_LBUTTONDOWN, RowPoint(2));
    platform::SimulateMouse(&List(), WM_LBUTTONUP, RowPoint(2));
    EXPECT_EQ(Chat().GetInputBox().GetWindowText(), "李四,");
    // The clock moves on so that the coming clicks on row 0 stand apart in time from the one on
    // row 2.
    platform::AdvanceManualClock(1000);
    platform::SimulateMouse(&List(), WM_LBUTTONDOWN, RowPoint(0));
    platform::SimulateMouse(&List(), WM_LBUTTONUP, RowPoint(0));
    // Windows reports a double click as down, up, double click, up. The second press does not come
    // as another WM_LBUTTONDOWN.
    platform::SimulateMouse(&List(), WM_LBUTTONDBLCLK, RowPoint(0));
    platform::SimulateMouse(&List(), WM_LBUTTONUP, RowPoint(0));
    platform::PumpMessages();
    const fwtest::LobbyWindow::Got* asked = lobby.Last(WM_LOBBY_USERINFO);
    ASSERT_NE(asked, nullptr);
    // The request carries the frame's window, so the lobby knows whom it comes from, and the user
    // id. The same user is also kept as the one that menu commands act on.
    EXPECT_EQ(asked->wParam, reinterpret_cast<WPARAM>(frameWnd));
    EXPECT_EQ(asked->lParam, kZhang);
    EXPECT_EQ(Players().GetMenuUser(), kZhang);
}

TEST_F(PlayerList, TheMenuShowsTheRowAndGreysTheCallWhereNobodyCanBeCalled)
{
    struct Case {
        const char* name;
        bool lookerOn;
        int row;
        bool callGreyed;
    };
    // The rows are 张三, 自己, 李四 and the looker-on, from 0 to 3. While looking on the call is greyed
    // even for row 0, which is open to a seated player.
    const Case cases[] = {
        {"another player", false, 0, false},
        {"the own row", false, 1, true},
        {"a looker-on", false, 3, true},
        {"anybody while looking on", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fields.lookerOn = c.lookerOn;
        Start();
        Enter();
        std::vector<Offered> offered;
        ASSERT_TRUE(RightClick(RowPoint(c.row), 0, &offered));
        EXPECT_EQ(CallGreyed(offered), c.callGreyed);
        EXPECT_EQ(Players().GetMenuRow(), c.row);
        // One right click must prepare the menu just once, even though both the press and the
        // release reach the list.
        EXPECT_EQ(Players().preparedMenus.size(), 1u);
        TearDown();
        SetUp();
    }
}

TEST_F(PlayerList, TheMenuNamesTheUserAndItsValuesSilverFirstInSilverRooms)
{
    struct Case {
        int roomOptions;
        // Command ids in the order shown, with 0 for the separators. In a silver room 1904, the
        // silver, comes before 1902 and 1903, the level and the score.
        std::vector<UINT> order;
    };
    const Case cases[] = {
        {0, {1900, 0, 1901, 0, 1902, 1903, 1904, 0, 32782, 0, 1905}},
        {kSilverRoom, {1900, 0, 1901, 0, 1904, 1902, 1903, 0, 32782, 0, 1905}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roomOptions);
        Start();
        app->SetRoomOptions(c.roomOptions);
        std::strcpy(app->GetSeatRecord(0)->secondName, "小张");
        Enter();
        std::vector<Offered> offered;
        ASSERT_TRUE(RightClick(RowPoint(0), 0, &offered));
        std::vector<UINT> order;
        for (const Offered& item : offered)
            order.push_back(item.id);
        EXPECT_EQ(order, c.order);
        // The fallback is built as a std::string because both returns of the lambda must have the
        // same type for its return type to be deduced.
        auto text = [&](UINT id) {
            for (const Offered& item : offered)
                if (item.id == id)
                    return item.text;
            return std::string("(none)");
        };
        EXPECT_EQ(text(1900), "张三[小张]");
        EXPECT_EQ(text(1902), "级别：童生");
        EXPECT_EQ(text(1903), "积分：1001分");
        EXPECT_EQ(text(1904), "银子：2006两");
        TearDown();
        SetUp();
    }
}

TEST_F(PlayerList, NoMenuOverTheHeaderOrBelowTheRowsAndAClickOutsideClearsTheSelection)
{
    Start();
    Enter();
    EXPECT_FALSE(RightClick(CPoint(20, 3), 0));  // the header
    CRect client;
    List().GetClientRect(&client);
    EXPECT_FALSE(RightClick(CPoint(20, client.bottom - 3), 0));  // below the last row
    // A row is selected by hand, so that the click outside the list has something to clear.
    List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    CRect listRect;
    List().GetWindowRect(&listRect);
    // WM_CONTEXTMENU carries screen coordinates, so the point is taken from the list's window
    // rectangle: five pixels past its right edge.
    Players().SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(listRect.right + 5, listRect.top + 5));
    EXPECT_EQ(List().GetSelectedCount(), 0);
    // From the keyboard: nothing without a selection, else the selected row.
    bool shown = false;
    platform::SetPopupMenuChooser([&](HMENU, UINT, int, int) -> UINT { return shown = true, 0; });
    // A position of -1, -1 means that the menu was asked for with the keyboard. This first try
    // relies on the selection cleared above; the second one opens the menu for the selected row 2.
    Players().SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(-1, -1));
    EXPECT_FALSE(shown);
    List().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    Players().SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(-1, -1));
    EXPECT_TRUE(shown);
    EXPECT_EQ(Players().GetMenuUser(), kLi);
}

TEST_F(PlayerList, MenuCommandsPutTheNameAskTheLobbyAndCallThePlayer)
{
    gameserver::GameServer server;
    ASSERT_TRUE(server.Start());
    // The port is known once the server has started, and it has to be in the fields before Start.
    fields.serverPort = server.port();
    Start();
    CGameConnection& c = app->counted;
    c.ReadProxySettings(app->GetRuvoZavuIniPath().c_str());
    c.SetupCodec();
    int proxyFailed = 0;
    ASSERT_EQ(c.Connect("", "127.0.0.1", server.port(), &proxyFailed), 1);
    Enter();
    Chat().SendMessage(WM_GAME_ENTERED);
    // The chat is emptied, so that the runs read back below hold just the text of the call.
    Chat().SendMessage(WM_CHAT_CLEAR);

    ASSERT_TRUE(RightClick(RowPoint(2), CGamePlayerView::kMenuName));
    EXPECT_EQ(Chat().GetInputBox().GetWindowText(), "李四,");
    ASSERT_TRUE(RightClick(RowPoint(2), CGamePlayerView::kMenuDetails));
    ASSERT_NE(lobby.Last(WM_LOBBY_USERINFO), nullptr);
    EXPECT_EQ(lobby.Last(WM_LOBBY_USERINFO)->lParam, kLi);
    ASSERT_TRUE(RightClick(RowPoint(2), CGamePlayerView::kMenuCall));
    // The request travels over a real socket, so the test waits for the server to report it.
    EXPECT_TRUE(server.WaitFor("request 201200"));
    EXPECT_EQ(Runs(), (std::vector<fwtest::ChatRun>{{" 自己呼叫 "}, {"李四\r", 32768}}));

    // A user who left meanwhile: the name and details commands do nothing.
    const size_t asked = lobby.messages.size();
    // 李四 leaves after the last right click, so the pane still remembers the id as the menu's user.
    // The commands are then sent directly, as if the menu had been open all the while.
    Notify(211010, Body(32).Word(0, kLi).Word(4, 2).Word(28, 5));
    // The input still holds the name from the first command. It is emptied so that the check below
    // can tell whether the name was put in again.
    Chat().SendMessage(WM_CHAT_SETINPUT, reinterpret_cast<WPARAM>(""));
    Players().SendMessage(WM_COMMAND, CGamePlayerView::kMenuName);
    Players().SendMessage(WM_COMMAND, CGamePlayerView::kMenuDetails);
    platform::PumpMessages();
    EXPECT_EQ(Chat().GetInputBox().GetWindowText(), "");
    EXPECT_EQ(lobby.messages.size(), asked);
    server.Stop();
}

TEST_F(PlayerList, TheOwnRowIsBoldAndRelationsColourOnlyWhenTurnedOn)
{
    Start();
    Enter();
    // The flags are set after the rows were filled, so the colours can't be something fixed when a
    // row was added.
    app->GetSeatRecord(0)->friendFlag = 1;
    app->GetSeatRecord(2)->unwelcomeFlag = 1;
    struct Case {
        int userId;
        bool colouring;
        int weight;
        COLORREF colour;
    };
    const Case cases[] = {
        {kOwnId, true, FW_BOLD, 7},
        {kZhang, false, FW_NORMAL, 7},
        {kZhang, true, FW_NORMAL, Players().GetFriendColor()},
        {kLi, true, FW_NORMAL, Players().GetUnwelcomeColor()},
        {kWatcher, true, FW_NORMAL, 7},
    };
    // One memory DC serves all the cases, so the bold font of the first is still selected when the
    // second begins. The normal weight expected there shows that a font is chosen for plain rows
    // too.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userId);
        Players().SetRelationColouring(c.colouring);
        NMLVCUSTOMDRAW draw{};
        draw.nmcd.hdr.idFrom = CGamePlayerView::kListId;
        draw.nmcd.hdr.code = NM_CUSTOMDRAW;
        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
        draw.nmcd.hdc = dc.GetSafeHdc();
        draw.nmcd.lItemlParam = c.userId;
        // A mark that tells whether the colour was touched: 7 comes back for rows without a
        // relation and while colouring is off.
        draw.clrText = 7;
        EXPECT_EQ(Players().SendMessage(WM_NOTIFY, CGamePlayerView::kListId, reinterpret_cast<LPARAM>(&draw)),
                  CDRF_NEWFONT);
        LOGFONT font{};
        ASSERT_NE(dc.GetCurrentFont(), nullptr);
        dc.GetCurrentFont()->GetLogFont(&font);
        EXPECT_EQ(font.lfWeight, c.weight);
        EXPECT_EQ(draw.clrText, c.colour);
    }
    // The stages for the whole list and for a row must be answered with a request for further
    // notices, or the control would never send the sub-item stage that sets font and colour.
    for (DWORD stage : {CDDS_PREPAINT, CDDS_ITEMPREPAINT}) {
        NMLVCUSTOMDRAW draw{};
        draw.nmcd.hdr.idFrom = CGamePlayerView::kListId;
        draw.nmcd.hdr.code = NM_CUSTOMDRAW;
        draw.nmcd.dwDrawStage = stage;
        EXPECT_EQ(Players().SendMessage(WM_NOTIFY, CGamePlayerView::kListId, reinterpret_cast<LPARAM>(&draw)),
                  CDRF_NOTIFYITEMDRAW);
    }
}

// The file is named after the own user id and must be there before Start. It has no entry for the
// known colour, which therefore shows its default. A COLORREF holds red in its lowest byte, so 255
// is pure red and 65280 pure green.
TEST_F(PlayerList, RelationColoursComeFromTheUsersFile)
{
    std::filesystem::create_directories(lobbyDir + "users");
    fwtest::WriteFile(lobbyDir + "users/1001.dat", "[PLAYER]\nFriendColor=255\nUnwelcomeColor=65280\n");
    Start();
    EXPECT_EQ(Players().GetFriendColor(), 255u);
    EXPECT_EQ(Players().GetKnownColor(), 10715996u);
    EXPECT_EQ(Players().GetUnwelcomeColor(), 65280u);
}

TEST_F(PlayerList, TheCardViewNoticeRisesOncePerUserAndAnswersThePane)
{
    // A fixed work area keeps the notice's position and its slide independent of the screen. It is
    // put back at the end of the test.
    platform::SetWorkAreaForTest(RECT{0, 0, 1024, 728});
    Start();
    Enter();
    Players().ShowPopupNotice(kLi);
    Players().ShowPopupNotice(kLi);  // refused while the first is up
    EXPECT_EQ(CPopupNotice::OpenNotices(), 1);
    CPlayerCardDlg* notice = CPlayerCardDlg::FindOpen(kLi);
    ASSERT_NE(notice, nullptr);
    CRect main;
    frame->GetWindowRect(&main);
    EXPECT_EQ(notice->Left(), main.right - 170);
    // The notice is let rise to its full height before the click, so the button is no longer
    // moving. The loop is bounded in case it never stops.
    for (int i = 0; i < 60 && notice->IsRising(); ++i) {
        platform::AdvanceManualClock(CPopupNotice::kSlideIntervalMs);
        platform::PumpMessages();
    }
    CWnd* agree = notice->GetDlgItem(kPlayerCardAgree);
    ASSERT_NE(agree, nullptr);
    platform::SimulateMouse(agree, WM_LBUTTONDOWN, CPoint(3, 3));
    platform::SimulateMouse(agree, WM_LBUTTONUP, CPoint(3, 3));
    platform::PumpMessages();
    EXPECT_EQ(Players().cardAnswers, (std::vector<std::pair<WPARAM, LPARAM>>{{WPARAM(kLi), 1}}));
    platform::ResetSystemTables();
}

}  // namespace
