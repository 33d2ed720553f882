// What the client's tests share: a scene that records what it is asked,
// the game's application with that scene, and the framework tests' folders,
// clock, answered boxes and stand-in server.
#pragma once
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "client/game_pane_hooks.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "framework/framework_messages.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_player_view.h"
#include "framework/game_table_view.h"
#include "platform/gui/wnd.h"
#include "tests/framework/framework_fixture.h"

namespace cltest {

// Takes the scene's calls and writes each down as one line.
class StandInScene : public TableScene {
public:
    void OnSeatReady(int chair) override { Note("seat ready " + std::to_string(chair)); }
    void OnHandStart() override { Note("hand start"); }
    void OnHandEnd(const HandEndRecord& record) override
    {
        Note("hand end winner " + std::to_string(record.meld.huFirstWinner));
    }
    void OnDiscard(const BYTE*, int length) override { NoteBody("discard", length); }
    void OnHandResync(const BYTE*, int length) override { NoteBody("hand resync", length); }
    void OnCardShown(const BYTE*, int length) override { NoteBody("card shown", length); }
    void OnPass(const BYTE*, int length) override { NoteBody("pass", length); }
    void OnPeng(const BYTE*, int length) override { NoteBody("peng", length); }
    void OnChi(const BYTE*, int length) override { NoteBody("chi", length); }
    void OnSao(int id, const BYTE*, int length) override { NoteBody("sao " + std::to_string(id), length); }
    void OnSystemNotice(const GameMessage& message) override
    {
        Note("notice " + std::to_string(message.subCode) + " length " + std::to_string(message.length));
    }
    void PlayPhraseVoice(const BYTE*, int length) override { NoteBody("phrase", length); }
    void PlayPhraseVoice2(const BYTE*, int length) override { NoteBody("phrase2", length); }
    void StopClock() override { Note("stop clock"); }
    void SetupHand() override { Note("setup hand"); }
    void ToggleAutoPlay() override
    {
        autoPlayShown = !autoPlayShown;
        Note("toggle auto play");
    }
    int IsAutoPlayShown() override { return autoPlayShown; }
    void SetSoundMuted(int muted) override
    {
        this->muted = muted;
        Note("muted " + std::to_string(muted));
    }
    void SetSeatVoiceFolder(int seat, const std::string& folder, int voiceKind) override
    {
        if (seat >= 0 && seat < 3)
            voices[seat] = folder;
        Note("voice " + std::to_string(seat) + " kind " + std::to_string(voiceKind));
    }

    void Note(const std::string& line)
    {
        calls.push_back(line);
        if (onCall)
            onCall(line);
    }
    void NoteBody(const std::string& what, int length) { Note(what + " length " + std::to_string(length)); }

    std::vector<std::string> calls;
    // Runs at each call, so a test sees the state the scene is called in.
    std::function<void(const std::string&)> onCall;
    std::string voices[3];
    int autoPlayShown = 0;
    int muted = -1;
};

// The game's chat and player panes as the tests see them: every hook call
// and chat line is written down.
class LogChatPane : public CWnd, public GameChatPaneHooks {
public:
    void ShowGameStarted(int userId) override { log.push_back("started " + std::to_string(userId)); }
    void ShowWatchPermission(const AnswerRecord& r) override
    {
        log.push_back("watch " + std::to_string(r.header.userId) + " " + std::to_string(r.askingUserId) + " " +
                      std::to_string(r.yes));
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_CHAT_APPEND)
            return CWnd::WindowProc(message, wParam, lParam);
        log.push_back(std::string("line ") + reinterpret_cast<const char*>(wParam));
        return 0;
    }
    void PostNcDestroy() override {}  // a member of the frame
    std::vector<std::string> log;
};

class LogPlayerPane : public CGamePlayerView, public GamePlayerPaneHooks {
public:
    LogPlayerPane() : CGamePlayerView(144) {}
    void ShowExitAsk(int asker, const char* reason) override
    {
        log.push_back("exit ask " + std::to_string(asker) + " " + reason);
    }
    void OnSeatResults(const NotifyRecord& record) override
    {
        log.push_back("results " + std::to_string(record.length) + " bytes, word 4 " + std::to_string(record.Word(4)));
    }
    void PostNcDestroy() override {}
    std::vector<std::string> log;
};

// A main frame with a plain framework table pane and the two logging
// panes (the player list is the framework's). It deletes itself when its window goes.
class TestFrame : public CGameFrameWnd {
public:
    CGameTableView* GetTableView() override { return table.m_hWnd ? &table : nullptr; }
    CWnd* GetChatView() override { return chat.m_hWnd ? &chat : nullptr; }
    CWnd* GetPlayerView() override { return players.m_hWnd ? &players : nullptr; }

    // Makes the frame, its panes and the application's main window.
    static TestFrame* Open(CWinApp& app)
    {
        auto* frame = new TestFrame;
        EXPECT_TRUE(frame->CFrameWnd::Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600), nullptr,
                                             0));
        const DWORD child = WS_CHILD | WS_VISIBLE;
        EXPECT_TRUE(frame->table.Create(nullptr, nullptr, child, CRect(0, 0, 400, 300), frame, AFX_IDW_PANE_FIRST));
        EXPECT_TRUE(frame->chat.Create(nullptr, nullptr, child, CRect(400, 0, 600, 300), frame, 2));
        EXPECT_TRUE(frame->players.Create(nullptr, nullptr, child, CRect(600, 0, 800, 300), frame, 3));
        app.m_pMainWnd = frame;
        return frame;
    }
    static void Close(CWinApp& app)
    {
        if (auto* frame = dynamic_cast<TestFrame*>(app.m_pMainWnd))
            frame->DestroyWindow();
        app.m_pMainWnd = nullptr;
    }
    // The frame's own start (timers, lobby, skin) is not under test here.
    int OnCreate(CREATESTRUCT* cs) override { return CFrameWnd::OnCreate(cs); }
    void OnDestroy() override { CFrameWnd::OnDestroy(); }

    class Table : public CGameTableView {
    public:
        Table() : CGameTableView(140) {}
        void PostNcDestroy() override {}
    } table;
    LogChatPane chat;
    LogPlayerPane players;
};

class TestZiPaiApp : public CZiPaiApp {
public:
    TableScene* GetScene() override { return &scene; }
    void SetCommandLine(const std::string& line) { m_lpCmdLine = line; }
    StandInScene scene;
};

class ClientTest : public fwtest::FrameworkTest {
protected:
    // The game's application, seated as the launch fields say.
    std::unique_ptr<TestZiPaiApp> MakeZiPaiApp(const LaunchFields& fields)
    {
        auto app = std::make_unique<TestZiPaiApp>();
        app->OverrideModuleDir(programDir);
        app->SetCommandLine(FormatLaunchString(fields));
        EXPECT_EQ(app->ParseLaunchString(), 1);
        return app;
    }
    static LaunchFields Fields(int port = 0) { return fwtest::PlayerFields(port); }

    // Connects the application's connection as start-up does.
    static bool Connect(CZiPaiApp& app)
    {
        CGameConnection& connection = *app.GetConnection();
        connection.ReadProxySettings(app.GetRuvoZavuIniPath().c_str());
        connection.SetupCodec();
        connection.SetNotifyThread(app.GetCommThreadId());
        int proxyFailed = 0;
        return connection.Connect("", app.GetServerHost().c_str(), app.GetServerPort(), &proxyFailed) == 1;
    }
};

// A skin in the program's folder, as an installation has one: one picture of
// the colour for the splitters' bars and the operation bar's background,
// and the operation bar's buttons 40 x 30.
inline bool WriteFrameSkin(const std::string& programDir, const QColor& colour)
{
    const std::string dir = programDir + "skins/skin1/";
    std::filesystem::create_directories(dir);
    QImage bar(6, 6, QImage::Format_RGB32);
    bar.fill(colour);
    fwtest::WriteFile(dir + "skin.ini", "[DLGBAR]\r\nBTNWidth=40\r\nBTNHeight=30\r\n[BitmapResource]\r\n"
                                        "SplitterVerBK=bar.bmp\r\nSplitterHorBK=bar.bmp\r\nOperate2BK=bar.bmp\r\n");
    return bar.save(QString::fromStdString(dir + "bar.bmp"), "BMP");
}

// A word of a byte block, for reading records in expectations.
inline std::int32_t WordOf(const std::vector<BYTE>& bytes, int offset)
{
    std::int32_t v = 0;
    if (offset >= 0 && offset + 4 <= static_cast<int>(bytes.size()))
        std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

}  // namespace cltest
