// framework_client LAUNCH-STRING: the framework's client with a minimal
// game: panes that only note what reaches them, in "client.log" in the
// working folder (which is also its program folder), one line each. Message
// boxes are noted and answered with OK. After entering it asks the lobby
// for a web signature and notes the answer.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "framework/game_app.h"
#include "framework/game_connection.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_notify.h"
#include "framework/game_table_view.h"
#include "framework/pane_hooks.h"
#include "platform/gui/message_box.h"

namespace {

// Posted by the frame to itself, so the signature is asked for from the message loop, after the
// handler for entering has returned.
constexpr UINT kAskSignature = WM_APP + 1;

// Opens and closes the log for each line, so that what was noted is in the file even if the
// process is killed later. If the file cannot be opened the line is dropped without a word.
void Note(const std::string& line)
{
    if (std::FILE* log = std::fopen("client.log", "ab")) {
        std::fprintf(log, "%s\n", line.c_str());
        std::fclose(log);
    }
}

std::string Id(const UserRecord& user) { return std::to_string(user.userId); }

// The same event can reach several panes, and sitting down is noted by all three; the prefix
// before the dot tells which pane's hook was called.
class TablePane : public CGameTableView {
public:
    TablePane() : CGameTableView(140) {}
    void OnUserSatDown(const UserRecord& u) override { Note("table.SatDown " + Id(u)); }
    void OnServerClosed() override { Note("table.ServerClosed"); }
};

class ChatPane : public CWnd, public ChatPaneHooks {
public:
    void OnLookerOnJoined(const UserRecord& u) override { Note("chat.LookerJoined " + Id(u)); }
    void OnTableChat(const NotifyRecord& r) override { Note("chat.TableChat " + r.Text(36)); }
    void OnUserSatDown(const UserRecord& u) override { Note("chat.SatDown " + Id(u)); }
    void OnUserLeftTable(const UserRecord& u) override { Note("chat.LeftTable " + Id(u)); }
};

class PlayerPane : public CWnd, public PlayerPaneHooks {
public:
    void OnLookerOnJoined(const UserRecord& u) override { Note("player.LookerJoined " + Id(u)); }
    void OnUserSatDown(const UserRecord& u) override { Note("player.SatDown " + Id(u)); }
};

// The panes are members and go with the frame, so the pointers handed to the framework are good
// only as long as the frame lives. Messages not handled here must go on to the base class, which
// does the rest of the framework's work.
class ClientFrame : public CGameFrameWnd {
public:
    CGameTableView* GetTableView() override { return &table_; }
    CWnd* GetChatView() override { return &chat_; }
    CWnd* GetPlayerView() override { return &player_; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_GAME_ENTERED:
            Note("entered");
            PostMessage(kAskSignature);
            return 0;
        case WM_GAME_LOBBYMSG:
            // The user record comes as a pointer in wParam and is read at once; nothing keeps it
            // after the return.
            Note("lobby message " + Id(*reinterpret_cast<const UserRecord*>(wParam)));
            return 0;
        case kAskSignature:
            if (CGameApp* app = GetGameApp())
                Note("signature " + app->GetWebSignature());
            return 0;
        default:
            return CGameFrameWnd::WindowProc(message, wParam, lParam);
        }
    }

private:
    TablePane table_;
    ChatPane chat_;
    PlayerPane player_;
};

// Notify, connection and game buffer are members, so the pointers the getters return stay valid
// for the whole run of the application.
class ClientApp : public CGameApp {
public:
    ClientApp() : CGameApp("kwtb", 21300, 3, 0) {}
    CGameNotify* GetNotify() override { return &notify_; }
    CGameConnection* GetConnection() override { return &connection_; }
    BYTE* GetGameBuffer() override { return buffer_; }

    BOOL InitInstance() override
    {
        char folder[1024] = {};
        // The folder is set before the base class starts up, and before anything there can ask for
        // it. The slash is added because getcwd returns the path without one. If getcwd fails, the
        // module folder stays as it was.
        if (getcwd(folder, sizeof folder))
            OverrideModuleDir(std::string(folder) + "/");
        // Set before the base class's start so that boxes shown during it are caught too.
        // Returning IDOK lets a run go on with nobody there to click, and a null text is noted as
        // an empty one.
        platform::SetMessageBoxHook([](const char* text, const char*, UINT) {
            Note(std::string("box ") + (text ? text : ""));
            return IDOK;
        });
        Note("start " + m_lpCmdLine);
        if (!CGameApp::InitInstance()) {
            Note("start failed");
            return FALSE;
        }
        // Must come from the heap, since a frame on the stack or in a member would be deleted a
        // second time.
        auto* frame = new ClientFrame;  // deletes itself with its window
        if (!frame->Create(nullptr, "framework client", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480), nullptr, 0)) {
            delete frame;
            return FALSE;
        }
        m_pMainWnd = frame;
        // The lobby is given the frame, so the window has to exist by now.
        RegisterWithLobby(frame);
        Note("registered");
        return TRUE;
    }
    int ExitInstance() override
    {
        // Noted before the base class shuts down, so the line is there even if that does not
        // return.
        Note("exit");
        return CGameApp::ExitInstance();
    }

private:
    CGameNotify notify_;
    CGameConnection connection_{nullptr, 0, 0, 0};
    BYTE buffer_[kGameStateSize] = {};
};

}  // namespace

int main(int argc, char** argv)
{
    ClientApp app;
    return app.RunApplication(argc, argv);
}
