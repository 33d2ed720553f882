// What the tests of the right column's panes and the game's dialogs share:
// the game's application with a connection that writes every request down
// (and can fail them), a scene that also takes the chat commands, the
// people of the table, and the real main frame with the game's panes beside
// a plain table pane.
#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <filesystem>

#include "brx/message_record.h"
#include "client/chat_view.h"
#include "client/client_resources.h"
#include "client/main_frame.h"
#include "platform/gui/rich_edit.h"
#include "platform/gui/skin_library.h"
#include "brx/controls/popup_notice.h"
#include "tests/client/client_fixture.h"
#include "tests/framework/frame_fixture.h"

// The advert pane's browser engine frees some of its objects with a smaller
// static type than they were made with and leaves its own objects behind at
// exit (inside the engine's code); AddressSanitizer would stop the run on
// those.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0:detect_leaks=0"; }

namespace coltest {

constexpr int kOwnId = 1001;  // chair 1 of table 5
constexpr int kEast = 2001;   // chair 0
constexpr int kWest = 2002;   // chair 2
constexpr int kWatcher = 3001;  // looks on at chair 1, the own chair
constexpr int kOtherWatcher = 3002;  // looks on at chair 0

class RecordingConnection : public CZiPaiConnection {
public:
    struct Sent {
        int id;
        std::vector<BYTE> bytes;
    };
    int Request(std::string& text, int requestId, int* length, const void* data, int* replyCode, BYTE** replyData,
                int) override
    {
        const auto* p = static_cast<const BYTE*>(data);
        sent.push_back({requestId, std::vector<BYTE>(p, p + *length)});
        text.clear();
        *replyCode = 0;
        *replyData = nullptr;
        *length = 0;
        return fail ? 0 : 1;
    }
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const Sent& s : sent)
            ids.push_back(s.id);
        return ids;
    }
    std::vector<Sent> sent;
    bool fail = false;
};

// The scene with the engine's chat command hook and the game's commands written down.
class CommandScene : public cltest::StandInScene {
public:
    int OnChatCommand(const char* text) override
    {
        Note(std::string("engine command ") + text);
        return engineTakes == text ? 1 : 0;
    }
    void CheckOnline() override { Note("check online"); }
    void SetAiMode(int mode) override
    {
        aiMode = mode;
        Note("ai mode " + std::to_string(mode));
    }
    void PlaySeatVoice(int chair, const char* file) override
    {
        Note("voice of chair " + std::to_string(chair) + " " + file);
    }
    std::string engineTakes = "/engine";
    int aiMode = 0;
};

class ColumnApp : public cltest::TestZiPaiApp {
public:
    CGameConnection* GetConnection() override { return &connection; }
    TableScene* GetScene() override { return &commandScene; }
    RecordingConnection connection;
    CommandScene commandScene;
};

// A plain table pane on the left.
class PlainTable : public CGameTableView {
    DECLARE_DYNCREATE(PlainTable)
public:
    PlainTable() : CGameTableView(140) {}
    BOOL OnEraseBkgnd(CDC* dc) override
    {
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, RGB(30, 90, 50));
        return TRUE;
    }
};

IMPLEMENT_DYNCREATE(PlainTable, CGameTableView)

inline void WritePortrait(const std::string& path, QColor colour)
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 128));  // the mask colour 0x808000
    QPainter p(&image);
    p.setBrush(colour);
    p.setPen(Qt::black);
    p.drawEllipse(6, 2, 20, 20);
    p.drawRect(4, 22, 24, 10);
    p.end();
    EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

class RightColumnTest : public cltest::ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        RegisterClientResources();
        portraits = lobbyDir + "Share/Image/portrait/";
        std::filesystem::create_directories(portraits);
        WritePortrait(portraits + "3_0.bmp", QColor(220, 120, 90));
        WritePortrait(portraits + "4_0.bmp", QColor(90, 160, 220));
        app = std::make_unique<ColumnApp>();
        app->OverrideModuleDir(programDir);
        LaunchFields fields = Fields();
        fields.lobbyWnd = lobby.Value();
        app->SetCommandLine(FormatLaunchString(fields));
        ASSERT_EQ(app->ParseLaunchString(), 1);
        SeatPeople();
    }
    void TearDown() override
    {
        if (CWnd* main = app->m_pMainWnd)
            main->DestroyWindow();
        app->m_pMainWnd = nullptr;
        while (platform::PumpMessages() > 0) {
        }
        // The main window's end posts the quit; left in the queue it would
        // come before every timer of the next case.
        MSG quit;
        while (::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        app.reset();
        ClientTest::TearDown();
    }

    void SeatPeople()
    {
        PutUser(app->GetSeatRecord(0), kEast, 0, "东家老张", 3);
        PutUser(app->GetSeatRecord(1), kOwnId, 1, "自己", 4);
        PutUser(app->GetSeatRecord(2), kWest, 2, "西家小李", 3);
        PutUser(app->GetLookerRecord(0), kWatcher, 1, "旁观者", 4, 1);
        PutUser(app->GetLookerRecord(1), kOtherWatcher, 0, "看东家", 3, 1);
        app->LoadSeatPortraits();
    }
    void PutUser(UserRecord* record, int userId, int chair, const char* name, int portrait, int looker = 0)
    {
        std::memset(record, 0, sizeof *record);
        record->userId = userId;
        record->chair = chair;
        record->tableNo = app->GetTableNo();
        record->lookerOn = looker;
        record->portrait = portrait;
        record->silver = userId * 3;
        record->score = userId - 1000;
        std::strcpy(record->levelTitle, "童生");
        std::strncpy(record->name, name, sizeof record->name - 1);
    }

    // The main frame with the game's own panes; null when it was not made.
    CMainFrame* OpenFrame()
    {
        FramePanes panes = GameFramePanes();
        panes.table = RUNTIME_CLASS(PlainTable);
        CMainFrame::UsePanes(panes);
        const bool made = app->CreateDocTemplate() != 0;
        CMainFrame::UsePanes(GameFramePanes());
        return made ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    }

    // The frame made and the table entered, the chat emptied, the scene's
    // calls so far forgotten.
    CMainFrame* OpenEnteredFrame()
    {
        CMainFrame* frame = OpenFrame();
        if (!frame)
            return nullptr;
        frame->SendMessage(WM_GAME_ENTERED);
        platform::PumpMessages();
        if (CWnd* chat = frame->GetChatView())
            chat->SendMessage(WM_CHAT_CLEAR);
        app->commandScene.calls.clear();
        return frame;
    }

    // The request's word at offset.
    static std::int32_t Word(const RecordingConnection::Sent& sent, int offset)
    {
        return cltest::WordOf(sent.bytes, offset);
    }

    std::string portraits;
    fwtest::LobbyWindow lobby;
    std::unique_ptr<ColumnApp> app;
};

}  // namespace coltest

namespace coltest {

// The chat output as plain text, lines ending in "\r".
inline std::string ChatText(CWnd* chatPane)
{
    auto* chat = dynamic_cast<CChatView*>(chatPane);
    if (!chat)
        return "<no chat>";
    std::string text;
    for (const platform::RichTextRun& run : platform::RichTextRuns(chat->GetOutput()))
        text += run.picture ? "#" : run.text;
    return text;
}

// Moves the clock one slide step and runs what it set off.
inline void Tick(DWORD ms = CPopupNotice::kSlideIntervalMs)
{
    platform::AdvanceManualClock(ms);
    platform::PumpMessages();
}

}  // namespace coltest
