// What the client's tests share: a scene that records what it is asked,
// the game's application with that scene, and the framework tests' folders,
// clock, answered boxes and stand-in server.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "framework/game_frame_wnd.h"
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

    void Note(const std::string& line) { calls.push_back(line); }
    void NoteBody(const std::string& what, int length) { Note(what + " length " + std::to_string(length)); }

    std::vector<std::string> calls;
    std::string voices[3];
    int autoPlayShown = 0;
    int muted = -1;
};

// A main frame whose table pane is a plain framework table pane. It deletes
// itself when its window goes.
class TestFrame : public CGameFrameWnd {
public:
    CGameTableView* GetTableView() override { return table.m_hWnd ? &table : nullptr; }
    // Makes the frame, its table pane and the application's main window.
    static TestFrame* Open(CWinApp& app)
    {
        auto* frame = new TestFrame;
        EXPECT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600), nullptr, 0));
        EXPECT_TRUE(frame->table.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), frame,
                                        AFX_IDW_PANE_FIRST));
        app.m_pMainWnd = frame;
        return frame;
    }
    static void Close(CWinApp& app)
    {
        if (auto* frame = dynamic_cast<TestFrame*>(app.m_pMainWnd))
            frame->DestroyWindow();
        app.m_pMainWnd = nullptr;
    }

    class Table : public CGameTableView {
    public:
        Table() : CGameTableView(140) {}
        void PostNcDestroy() override {}  // a member of the frame
    } table;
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

// A word of a byte block, for reading records in expectations.
inline std::int32_t WordOf(const std::vector<BYTE>& bytes, int offset)
{
    std::int32_t v = 0;
    if (offset >= 0 && offset + 4 <= static_cast<int>(bytes.size()))
        std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

}  // namespace cltest
