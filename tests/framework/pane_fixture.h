// What the chat and player list tests share: the game's stand-ins for the
// two panes (their form templates, the output control 1005, the user menu),
// a main frame that holds them as the game's frame does and passes
// WM_GAME_ENTERED on, the lobby's face and portrait folders, a table of
// people, and the chat output read back as runs.
#pragma once
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/game_chat_view.h"
#include "framework/game_player_view.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/resources.h"
#include "platform/gui/rich_edit.h"
#include "tests/framework/frame_fixture.h"

namespace fwtest {

// RegisterPaneResources registers its templates under these ids and the view constructors below
// pass the same ones, so both sides have to change together.
constexpr UINT kChatTemplate = 3140;
constexpr UINT kPlayerTemplate = 3142;
constexpr UINT kChatOutputId = 1005;

// The people of the table: the own user sits in chair 1 of table 5.
constexpr int kOwnId = 1001;
// The chairs and kinds noted here are put into effect by SeatPeople; the ids also decide the
// silver and score that PutUser derives.
constexpr int kZhang = 2001;  // chair 0
constexpr int kLi = 2002;     // chair 2, a member
constexpr int kWatcher = 3001;  // looks on at chair 0

// Runs in the SetUp of each pane test. The two dialog templates are registered once, while the
// menu is registered afresh on each call.
inline void RegisterPaneResources()
{
    // Looking for the chat template alone is enough, as both templates are registered together in
    // this block.
    if (!platform::FindDialogTemplate(kChatTemplate)) {
        platform::RegisterDialogTemplate(
            kChatTemplate,
            DialogTemplate{WS_CHILD, 0, 0, 0, 200, 200, nullptr, "宋体", 9,
                           {{"RichEdit20A", "", int(kChatOutputId), WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 0, 0,
                             40, 40}}});
        platform::RegisterDialogTemplate(kPlayerTemplate,
                                         DialogTemplate{WS_CHILD, 0, 0, 0, 200, 100, nullptr, "宋体", 9, {}});
    }
    using Item = platform::MenuTemplateItem;
    // An item left at its defaults, with no text and id 0, serves as the separating line.
    const Item separator{};
    // The commands sit one level down, inside a single top entry, so the popup to show is that
    // entry's submenu and not the menu resource itself.
    platform::RegisterResource(
        RT_MENU, CGamePlayerView::kUserMenu,
        platform::BuildMenuTemplate({{u"playerlist", 0, 0,
                                      {{u"名字", CGamePlayerView::kMenuName, 0, {}},
                                       separator,
                                       {u"详细信息", CGamePlayerView::kMenuDetails, 0, {}},
                                       separator,
                                       {u"级别", CGamePlayerView::kMenuLevel, 0, {}},
                                       {u"积分", CGamePlayerView::kMenuScore, 0, {}},
                                       {u"银子", CGamePlayerView::kMenuSilver, 0, {}},
                                       separator,
                                       {u"允许看牌", CGamePlayerView::kMenuCardView, 0, {}},
                                       separator,
                                       {u"呼叫玩家", CGamePlayerView::kMenuCall, 0, {}}}}}));
}

// The game's chat view as far as the framework needs it.
class GameChatView : public CGameChatView {
public:
    // The flag is set in the constructor so that it is in place before Create and OnInitialUpdate
    // run.
    GameChatView() : CGameChatView(kChatTemplate, kChatOutputId) { m_faceButtonShown = 1; }
    using CGameChatView::SendGuarded;
};

// Opens the list to the tests in two ways: the setters write the base class's state directly,
// without a notification, and the two vectors record which answers and menu preparations reached
// the view.
class GamePlayerView : public CGamePlayerView {
public:
    GamePlayerView() : CGamePlayerView(kPlayerTemplate) {}
    void AddUser(int userId) { m_userSet.insert(userId); }
    void SetRelationColouring(int on) { m_relationColouring = on; }
    // The raw message parameters: the asking user's id, then 1 for agree or 0 for refuse.
    std::vector<std::pair<WPARAM, LPARAM>> cardAnswers;
    std::vector<std::pair<int, int>> preparedMenus;  // row, menu user

protected:
    // GetMenuUser is read during the call, so the entry holds the user the menu was being prepared
    // for even if another menu follows. The menu itself is left as it came.
    void OnPrepareUserMenu(int row, CImageMenu*) override { preparedMenus.emplace_back(row, GetMenuUser()); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The answer is only noted here; the message still goes on to the base class, so the list
        // reacts to it as usual.
        if (message == WM_PLAYERCARD_COMMAND)
            cardAnswers.emplace_back(wParam, lParam);
        return CGamePlayerView::WindowProc(message, wParam, lParam);
    }
};

// The game's frame: the player list on top, the chat below.
class PaneFrame : public CGameFrameWnd {
public:
    // Both stay null until Start creates the panes. OnSize relies on that to tell whether there is
    // anything to lay out.
    GameChatView* chat = nullptr;
    GamePlayerView* player = nullptr;

    CWnd* GetChatView() override { return chat; }
    CWnd* GetPlayerView() override { return player; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The order is player list, chat, then the frame's own handling. Both panes have to exist
        // when the message arrives, which is so once Start has run through.
        if (message == WM_GAME_ENTERED) {
            player->SendMessage(message, wParam, lParam);
            chat->SendMessage(message, wParam, lParam);
        }
        return CGameFrameWnd::WindowProc(message, wParam, lParam);
    }
    void OnSize(UINT type, int cx, int cy) override
    {
        CGameFrameWnd::OnSize(type, cx, cy);
        // A size message can arrive while the frame itself is being created, before Start has made
        // the panes. That layout is skipped and Start sends another WM_SIZE later.
        if (!player || !chat)
            return;
        // The chat gets what the player list leaves, less a gap of 4 pixels. With cy 400 and a
        // list height of 150 it starts at 154 and is 246 high.
        const int top = GetPlayerPaneHeight();
        player->MoveWindow(0, 0, cx, top);
        chat->MoveWindow(0, top + 4, cx, cy - top - 4);
    }
};

// A chat output run as the tests compare it: adjacent runs that look the
// same are one.
struct ChatRun {
    std::string text;  // paragraph breaks as "\r"; "#" for a picture
    COLORREF colour = 0;
    bool link = false;
    int height = 0;  // twips; 0 when the case does not look at it
    bool operator==(const ChatRun&) const = default;
};

// Lets googletest print a run readably when a comparison fails. It has to stay in the namespace of
// ChatRun to be found by argument-dependent lookup.
inline std::ostream& operator<<(std::ostream& out, const ChatRun& run)
{
    return out << "{\"" << run.text << "\", " << run.colour << (run.link ? ", link" : "") << ", h" << run.height
               << "}";
}

// Writes a filled picture with a black ellipse inside, so that it can be told from a plain block
// of colour. The folder must exist already; a failed save fails the test but does not stop it.
inline void WriteBitmap(const std::string& path, int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawEllipse(2, 2, width - 5, height - 5);
    // The painter has to let go of the image before it is saved.
    p.end();
    EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

// A test goes through SetUp, may then change fields, calls Start and usually Enter, and after that
// sends notifications with Notify and reads the chat with Runs. Changes to fields after Start have
// no effect on the launch string or the seating.
class PaneTest : public FrameworkTest {
public:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        RegisterPaneResources();
        faces = lobbyDir + "Share/Image/face/";
        std::filesystem::create_directories(faces);
        WriteBitmap(faces + "1.bmp", 20, 20, QColor(250, 210, 60));
        WriteBitmap(faces + "5.bmp", 20, 20, QColor(120, 200, 250));
        WriteFile(faces + "face.ini", "[Remark]\n1=微笑\n5=哭\n");
        // Portrait 3 is used by two of the seated people and 4 by the own user. The looker-on has
        // portrait 0, for which no file is written.
        const std::string portraits = lobbyDir + "Share/Image/portrait/";
        std::filesystem::create_directories(portraits);
        WriteBitmap(portraits + "3_0.bmp", 32, 32, QColor(200, 90, 90));
        WriteBitmap(portraits + "4_0.bmp", 32, 32, QColor(90, 160, 90));
        fields = PlayerFields(0);
    }
    // Takes things down in the reverse order of use: the connection, the windows, the messages
    // still queued, and the application last, so that it is still there while windows close and
    // messages are handled. It also copes with a test that did not call Start or in which Start
    // stopped halfway.
    void TearDown() override
    {
        if (app) {
            app->CloseConnection();
            app->m_pMainWnd = nullptr;
        }
        // The handle is asked and not the frame pointer, so a frame that a test has already closed
        // is not touched again.
        if (frameWnd && IsWindow(frameWnd))
            frame->DestroyWindow();  // the panes go with it
        frame = nullptr;
        frameWnd = nullptr;
        // Handling one message may post another, so this goes on until a round finds none.
        while (platform::PumpMessages() > 0) {
        }
        app.reset();
        FrameworkTest::TearDown();
    }

    // The application and the frame with both panes, the people seated.
    void Start(int width = 360, int height = 420)
    {
        // Must come before FormatLaunchString, which writes the fields into the command line that
        // ParseLaunchString reads back.
        fields.lobbyWnd = lobby.Value();
        app = std::make_unique<NotifyApp>();
        app->OverrideModuleDir(programDir);
        app->SetCommandLine(FormatLaunchString(fields));
        // A failing ASSERT leaves Start but not the test that called it.
        ASSERT_EQ(app->ParseLaunchString(), 1);
        BYTE* room = app->GetRoomBlock();
        std::strcpy(reinterpret_cast<char*>(room + kRoomAreaName), "华东区");
        std::strcpy(reinterpret_cast<char*>(room + kRoomName), "新手房");
        // Comes after the parsing, because PutUser takes the table number from the application,
        // and before the panes, so that they find the people seated.
        SeatPeople();
        frame = new PaneFrame;
        ASSERT_TRUE(frame->Create(nullptr, "大字牌", WS_OVERLAPPEDWINDOW, CRect(0, 0, width, height), nullptr, 0));
        frameWnd = frame->m_hWnd;
        app->m_pMainWnd = frame;
        // The 10 by 10 rectangles of both panes are placeholders; the WM_SIZE below gives them
        // their real places.
        frame->player = new GamePlayerView;
        ASSERT_TRUE(frame->player->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, 1));
        // Called by hand, as the panes are created directly and not through a frame that would run
        // the initial update.
        frame->player->OnInitialUpdate();
        frame->chat = new GameChatView;
        ASSERT_TRUE(frame->chat->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, 2));
        frame->chat->OnInitialUpdate();
        CRect client;
        frame->GetClientRect(&client);
        // The frame got its size before both panes existed, so the present client size is sent
        // once more to lay them out.
        frame->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
        frame->ShowWindow(SW_SHOW);
        platform::PumpMessages();
    }

    void SeatPeople()
    {
        PutUser(app->GetSeatRecord(0), kZhang, 0, "张三", 3);
        PutUser(app->GetSeatRecord(1), kOwnId, 1, "自己", 4);
        PutUser(app->GetSeatRecord(2), kLi, 2, "李四", 3);
        app->GetSeatRecord(2)->flags = 1;
        // A looker-on must not be found in a chair as well, because lookups search the seats
        // first. The own user therefore moves to looker record 0 and the record of chair 1 is
        // cleared.
        if (fields.lookerOn) {
            PutUser(app->GetLookerRecord(0), kOwnId, 1, "自己", 4, 1);
            std::memset(app->GetSeatRecord(1), 0, sizeof(UserRecord));
        }
        PutUser(app->GetLookerRecord(1), kWatcher, 0, "旁观者", 0, 1);
        // Has to follow the records, from which it takes the portraits to load.
        app->LoadSeatPortraits();
    }

    // Fills a record from scratch, so nothing of a former user remains. Silver and score come from
    // the id and so differ between people: for 2001 they are 2006 and 1001.
    void PutUser(UserRecord* record, int userId, int chair, const char* name, int portrait, int looker = 0)
    {
        std::memset(record, 0, sizeof *record);
        record->userId = userId;
        record->chair = chair;
        record->tableNo = app->GetTableNo();
        record->lookerOn = looker;
        record->portrait = portrait;
        record->silver = userId + 5;
        record->score = userId - 1000;
        std::strcpy(record->levelTitle, "童生");
        // Copies at most all but the last byte, which the memset has left zero, so a long name is
        // cut and still terminated.
        std::strncpy(record->name, name, sizeof record->name - 1);
    }

    // Hands a body straight to the notification handler, with no connection involved. An empty
    // body arrives as a null pointer with size 0.
    void Notify(int id, const Body& body)
    {
        // A block of exactly the body's size, so that a read past it is caught.
        std::unique_ptr<BYTE[]> block(body.size() ? new BYTE[body.size()] : nullptr);
        if (body.size())
            std::memcpy(block.get(), body.bytes().data(), body.size());
        app->GetNotify()->OnNotify(id, block.get(), static_cast<int>(body.size()));
    }

    // Sent and not posted, so both panes have handled the message when this returns.
    void Enter() { frame->SendMessage(WM_GAME_ENTERED); }

    GameChatView& Chat() { return *frame->chat; }
    GamePlayerView& Players() { return *frame->player; }

    // Reads the chat output as it stands now. Without heights the height is left 0 in each run, so
    // stretches that differ only in size come back as one; a test that cares about size has to
    // pass true.
    std::vector<ChatRun> Runs(bool withHeights = false)
    {
        std::vector<ChatRun> runs;
        for (const platform::RichTextRun& r : platform::RichTextRuns(Chat().GetOutput())) {
            ChatRun run{r.picture ? "#" : r.text, r.picture ? 0 : r.format.crTextColor,
                    !r.picture && (r.format.dwEffects & CFE_LINK) != 0,
                    withHeights && !r.picture ? static_cast<int>(r.format.yHeight) : 0};
            // Neighbours merge when colour, link and height agree, so "ab" and "c" in one look
            // become "abc". A picture is not merged, and two in a row give two "#" runs.
            if (!runs.empty() && !r.picture && runs.back().text != "#" && runs.back().colour == run.colour &&
                runs.back().link == run.link && runs.back().height == run.height)
                runs.back().text += run.text;
            else
                runs.push_back(run);
        }
        return runs;
    }

    std::string faces;
    LaunchFields fields;
    LobbyWindow lobby;
    std::unique_ptr<NotifyApp> app;
    PaneFrame* frame = nullptr;
    HWND frameWnd = nullptr;
};

}  // namespace fwtest
