// The application object: construction, the launch string, start-up up to a
// connected server link with a confirmed version, shut-down, and starting
// the lobby or the client again.
#include "framework/game_app.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "brx/log.h"
#include "brx/machine_id.h"
#include "brx/socket_engine.h"
#include "framework/game_connection.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_table_view.h"
#include "framework/lobby_link.h"
#include "framework/skin_settings.h"
#include "framework/wait_dialog.h"
#include "platform/base/clock.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "platform/core/window_channel.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_box.h"
#include "platform/gui/wait_window.h"

IMPLEMENT_DYNAMIC(CGameApp, CWinApp)

namespace {

constexpr unsigned kLogFlags = 0xA001D;  // line ends and writing to the file among them
constexpr DWORD kFailurePauseMs = 3000;
constexpr int kSmallScreenHeight = 600;

}  // namespace

CGameApp* GetGameApp() { return dynamic_cast<CGameApp*>(AfxGetApp()); }

CGameFrameWnd* GetGameFrame() { return dynamic_cast<CGameFrameWnd*>(AfxGetMainWnd()); }

CGameApp::CGameApp(const char* productStem, int defaultPort, int versionMajor, int versionMinor)
    : CWinApp(nullptr),
      m_productStem(productStem ? productStem : ""),
      m_clientMajor(versionMajor),
      m_clientMinor(versionMinor),
      m_defaultPort(defaultPort)
{
    m_smallScreen = GetSystemMetrics(SM_CYSCREEN) <= kSmallScreenHeight ? 1 : 0;
    m_portraits32.Create(32, 32, ILC_COLOR | ILC_MASK, 4, 1);
    m_portraits16.Create(16, 16, ILC_COLOR | ILC_MASK, 4, 1);
}

CGameApp::~CGameApp()
{
    StopCommThread();
    FreeSignRequests();
    m_portraitIndex.clear();
    m_levelTitles.clear();
}

namespace {

// The 32-bit word at a byte offset of a block; outside it, 0 and no write.
int BlockWord(const BYTE* block, int size, int offset)
{
    std::int32_t v = 0;
    if (offset >= 0 && offset + 4 <= size)
        std::memcpy(&v, block + offset, 4);
    return v;
}

void SetBlockWord(BYTE* block, int size, int offset, int value)
{
    if (offset >= 0 && offset + 4 <= size)
        std::memcpy(block + offset, &value, 4);
}

}  // namespace

int CGameApp::RoomWord(int offset) const { return BlockWord(m_roomBlock, kRoomBlockSize, offset); }
void CGameApp::SetRoomWord(int offset, int value) { SetBlockWord(m_roomBlock, kRoomBlockSize, offset, value); }
int CGameApp::TableWord(int offset) const { return BlockWord(m_tableBlock, kTableBlockSize, offset); }
void CGameApp::SetTableWord(int offset, int value) { SetBlockWord(m_tableBlock, kTableBlockSize, offset, value); }

HWND CGameApp::GetLobbyWnd() const
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(m_launch.lobbyWnd));
}

int CGameApp::IsHandRunning()
{
    CGameFrameWnd* frame = GetGameFrame();
    CGameTableView* pane = frame ? frame->GetTableView() : nullptr;
    return pane ? static_cast<int>(pane->GetSecondTimer()) : 0;
}

int CGameApp::ParseLaunchString()
{
    LaunchFields fields = m_launch;
    switch (ParseLaunchFields(m_lpCmdLine, &fields)) {
    case LaunchResult::TooFewFields:
        if (AfxMessageBox("该程序必须从游戏大厅中启动,是否启动游戏大厅？", MB_YESNO | MB_ICONINFORMATION) == IDYES)
            StartLobby();
        return 0;
    case LaunchResult::Malformed:
        LogPrintf("%s", "launch string refused: a field is out of range");
        AfxMessageBox("游戏启动参数错误，请从游戏大厅重新启动游戏。", MB_OK | MB_ICONSTOP);
        return 0;
    case LaunchResult::Ok:
        break;
    }
    m_launch = fields;
    if (fields.hasRoomOptions)
        SetRoomWord(kRoomWordOptions, fields.roomOptions);
    if (fields.hasClientOptions)
        SetRoomWord(kRoomWordClientOptions, fields.clientOptions);
    if (fields.hasField14)
        SetRoomWord(kRoomWordLaunchField14, fields.field14);
    return 1;
}

BOOL CGameApp::InitInstance()
{
    LogInit("Game", kLogFlags);
    // The lobby talks to this client's windows from its own process: before
    // the first of them exists.
    if (!platform::ShareWindowsWithOtherProcesses())
        LogPrintf("%s", "windows not reachable from other processes: the lobby cannot talk to this client");
    if (CSkinSettings* skin = GetSkinSettings())
        skin->Load();
    if (!ParseLaunchString())
        return FALSE;
    Enable3dControls();
    RegisterSocketWindowClass();
    // Sockets and the rich edit need no start-up of their own here.
    if (!StartCommThread())
        return FALSE;
    if (!ConnectServer())
        return FALSE;
    return TRUE;
}

int CGameApp::ConnectFailed(const std::string& text)
{
    SetStatusText(text.c_str(), 1);
    // The text stays readable for the pause: the status window paints on.
    HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    platform::WaitRepaintingStatus(1, &never, kFailurePauseMs);
    CloseHandle(never);
    SendToLobby(nullptr);
    return 0;
}

int CGameApp::ConnectServer()
{
    CGameConnection* connection = GetConnection();
    if (!connection)
        return 0;
    SetStatusText("正在连接游戏服务器......", 1);
    connection->ReadProxySettings(GetRuvoZavuIniPath().c_str());
    connection->SetupCodec();
    connection->SetNotifyThread(m_commThreadId);
    int proxyFailed = 0;
    if (!connection->Connect("", m_launch.serverHost, GetServerPort(), &proxyFailed)) {
        char text[256];
        if (proxyFailed)
            std::snprintf(text, sizeof text, "无法连接代理服务器【%s】，请检查设置是否正确。",
                          connection->GetProxyHost().c_str());
        else
            std::snprintf(text, sizeof text, "%s", "无法连接游戏服务器，请稍后再试。");
        return ConnectFailed(text);
    }
    std::string text;
    if (!connection->CheckVersion(text, &m_serverMajor, &m_serverMinor))
        return ConnectFailed(text);
    SetStatusText(nullptr, 0);
    return 1;
}

void CGameApp::CloseConnection()
{
    if (CGameConnection* connection = GetConnection())
        connection->Disconnect();
}

int CGameApp::ExitInstance()
{
    if (CSkinSettings* skin = GetSkinSettings())
        skin->Unload();
    // Nothing another thread uses goes before that thread has ended: the
    // socket thread with the connection, then the communication thread,
    // and only then the log they write to.
    CloseConnection();
    StopCommThread();
    try {
        LogShutdown();
    } catch (const std::exception&) {
    }
    UnregisterSocketWindowClass();
    return CWinApp::ExitInstance();
}

void CGameApp::LeaveTable()
{
    if (CGameConnection* connection = GetConnection())
        connection->LeaveTable(GetUserId(), GetChairNo());
    CGameFrameWnd* frame = GetGameFrame();
    if (CGameTableView* pane = frame ? frame->GetTableView() : nullptr)
        pane->OnServerClosed();
    CloseConnection();
}

void CGameApp::StartLobby()
{
    // The platform's path is taken only when it names an existing regular
    // file, and the file started is the one found (its name may differ in
    // case from what the ini says).
    const std::string lobby = GetInstallPath();
    if (lobby.empty())
        return;
    std::string file = platform::FindFileNoCase(platform::NativePath(lobby.c_str()));
    if (file.find('/') == std::string::npos)
        file = "./" + file;  // a bare name would be looked up in the search path
    platform::StartProgram(file, {});
}

namespace {

std::string OwnExecutable()
{
    char path[1024] = {};
    if (!GetModuleFileName(nullptr, path, sizeof path))
        return {};
    return platform::NativePath(path);
}

}  // namespace

int CGameApp::RelaunchSelf()
{
    m_launch.lookerOn = 0;
    m_launch.field9 = 1;
    LaunchFields fields = m_launch;
    fields.roomOptions = RoomWord(kRoomWordOptions);
    fields.clientOptions = RoomWord(kRoomWordClientOptions);
    fields.field14 = RoomWord(kRoomWordLaunchField14);
    // One argument, no shell: nothing in the fields can become a command.
    const std::string exe = OwnExecutable();
    return !exe.empty() && platform::StartProgram(exe, {FormatLaunchString(fields)}) ? 1 : 0;
}

int CGameApp::RelaunchWithArgs(const char* arguments)
{
    m_launch.lookerOn = 0;
    m_launch.field9 = 1;
    const std::string exe = OwnExecutable();
    return !exe.empty() && platform::StartProgram(exe, {arguments ? arguments : ""}) ? 1 : 0;
}
