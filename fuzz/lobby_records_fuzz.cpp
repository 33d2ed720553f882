// The lobby's copy-data records after the decipher step, through the main
// frame's handling of each kind and the signature answer: the enter data
// (counts, chairs, lookers-on, level titles), a looker-on joining, a player
// leaving through the lobby, a lobby message, extra data. The first byte
// picks the kind; the rest is the payload, in a block of exactly its size.
#include <cstring>
#include <string>

#include "framework/framework_messages.h"
#include "framework/game_app.h"
#include "framework/game_connection.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_table_view.h"
#include "framework/lobby_link.h"
#include "framework/pane_hooks.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_qt.h"
#include "platform/gui/message_box.h"

namespace {

const DWORD kKinds[] = {kCopyEnterData, kCopyLookerOnJoined, kCopyPlayerQuit, kCopyLobbyMessage,
                        kCopyExtraData, kCopySignAnswer, 3};

void ReadUser(const UserRecord& u)
{
    fuzz::Check(strnlen(u.name, sizeof u.name) < sizeof u.name, "name not ended in its field");
    fuzz::Check(strnlen(u.secondName, sizeof u.secondName) < sizeof u.secondName, "second name not ended");
    fuzz::Check(strnlen(u.levelTitle, sizeof u.levelTitle) < sizeof u.levelTitle, "title not ended");
    fuzz::Check(strnlen(u.watching, sizeof u.watching) < sizeof u.watching, "watched text not ended");
}

class ChatPane : public CWnd, public ChatPaneHooks {
public:
    void OnLookerOnJoined(const UserRecord& u) override { ReadUser(u); }
    void PostNcDestroy() override {}
};

class PlayerPane : public CWnd, public PlayerPaneHooks {
public:
    void OnLookerOnJoined(const UserRecord& u) override { ReadUser(u); }
    void PostNcDestroy() override {}
};

class Frame : public CGameFrameWnd {
public:
    CGameTableView* GetTableView() override { return &table; }
    CWnd* GetChatView() override { return &chat; }
    CWnd* GetPlayerView() override { return &players; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_GAME_LOBBYMSG)
            ReadUser(*reinterpret_cast<const UserRecord*>(wParam));
        return CGameFrameWnd::WindowProc(message, wParam, lParam);
    }
    void OnLobbyExtraData(const BYTE* payload, int length) override
    {
        for (int i = 0; i < length; ++i)
            sum += payload[i];
    }
    void OnPlayerQuit(const PlayerQuitRecord&) override {}  // no close timer to pile up
    class Table : public CGameTableView {
    public:
        Table() : CGameTableView(140) {}
        void PostNcDestroy() override {}
    } table;
    ChatPane chat;
    PlayerPane players;
    unsigned sum = 0;
};

class App : public CGameApp {
public:
    App() : CGameApp("kwtb", 21300, 3, 0) {}
    CGameConnection* GetConnection() override { return &connection; }
    CGameConnection connection{nullptr, 0, 0, 0};
};

struct World {
    App app;
    Frame* frame = new Frame;
    HWND lobby = platform::CreateWindowHandle([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    World()
    {
        platform::SetMessageBoxHook([](const char*, const char*, UINT) { return IDOK; });
        // The launch string names the lobby's window, so that its records are taken.
        LaunchFields f;
        f.gameId = 77;
        std::strcpy(f.serverHost, "127.0.0.1");
        f.lobbyWnd = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(lobby));
        f.userId = 1001;
        f.tableNo = 5;
        f.chair = 1;
        app.m_lpCmdLine = FormatLaunchString(f);
        app.ParseLaunchString();
        frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0);
        app.m_pMainWnd = frame;
    }
    void Reset()
    {
        for (int i = 0; i < kSeatCount; ++i)
            std::memset(app.GetSeatRecord(i), 0, sizeof(UserRecord));
        for (int i = 0; i < kLookerCount; ++i)
            std::memset(app.GetLookerRecord(i), 0, sizeof(UserRecord));
        frame->SetAutoClose(1);
    }
};

World& TheWorld()
{
    static World* world = new World;  // kept to the end, as the program keeps its application
    return *world;
}

}  // namespace

std::string_view fuzz::WarmUpInput()
{
    static const char input[] = "\x01" "0000" "1111";
    return {input, sizeof input - 1};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& world = TheWorld();
    world.Reset();
    fuzz::Input in(data, size);
    const DWORD kind = kKinds[in.Byte() % (sizeof kKinds / sizeof kKinds[0])];
    const std::string_view rest = in.Rest();
    BYTE* exact = rest.empty() ? nullptr : new BYTE[rest.size()];
    if (exact)
        std::memcpy(exact, rest.data(), rest.size());
    const int length = static_cast<int>(rest.size());
    if (kind == kCopySignAnswer)
        world.app.OnSignAnswer(exact, length);
    else
        world.frame->OnLobbyCopyData(world.lobby, kind, exact, length);
    delete[] exact;
    fuzz::Check(world.app.TableWord(8) >= 0 && world.app.TableWord(8) <= kSeatCount, "more players than chairs");
    for (int i = 0; i < kSeatCount; ++i)
        ReadUser(*world.app.GetSeatRecord(i));
    for (int i = 0; i < kLookerCount; ++i)
        ReadUser(*world.app.GetLookerRecord(i));
    // What the handlers posted (entering after the enter data) is not run.
    MSG message;
    while (::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    return 0;
}
