// The main frame's lobby and server side: creation, the lobby's copy-data
// records, the game connection's messages, entering the table, a lost
// connection, the maximised size and the player list's height.
#include "framework/game_frame_wnd.h"

#include <algorithm>
#include <cstring>

#include "brx/log.h"
#include "brx/message_record.h"
#include "brx/packet_codec.h"
#include "framework/game_app.h"
#include "framework/game_connection.h"
#include "framework/game_notify.h"
#include "framework/game_table_view.h"
#include "framework/key_settings.h"
#include "framework/lobby_link.h"
#include "framework/notice_download.h"
#include "framework/pane_hooks.h"
#include "platform/base/sync.h"
#include "platform/core/window_channel.h"
#include "platform/gui/app.h"
#include "platform/gui/gdi.h"
#include "platform/gui/skin_library.h"
#include "platform/gui/wait_window.h"

IMPLEMENT_DYNCREATE(CGameFrameWnd, CFrameWnd)

namespace {

constexpr UINT kLobbyCheckMs = 1000;
constexpr int kSkinAttachFlags = 128;
constexpr DWORD kEnterFailPauseMs = 3000;
constexpr UINT kNoticeStyle = 65;
constexpr int kLostNoticeSeconds = 30;
constexpr int kLostInHandExtraHeight = 16;
constexpr int kMostNoticeDelaySeconds = 24 * 60 * 60;

}  // namespace

CGameFrameWnd::CGameFrameWnd() : m_notice(std::make_unique<NoticeDownload>()) {}

// Defined here because unique_ptr needs the complete NoticeDownload to delete it, and the header
// only declares that type.
CGameFrameWnd::~CGameFrameWnd() = default;

BOOL CGameFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    const BOOL result = CFrameWnd::PreCreateWindow(cs);
    // With this style MFC would add the document's title to the caption.
    cs.style &= ~FWS_ADDTOTITLE;
    return result;
}

void CGameFrameWnd::ActivateFrame(int command)
{
    // The frame has no menu bar of its own.
    CFrameWnd::ActivateFrame(command);
}

int CGameFrameWnd::OnCreate(CREATESTRUCT* cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    SkinAttachWindow(m_hWnd, kSkinAttachFlags);
    // The lobby's records come from its process; nothing else of another
    // process reaches the frame.
    ChangeWindowMessageFilterEx(m_hWnd, WM_COPYDATA, MSGFLT_ALLOW, nullptr);
    m_lobbyTimer = SetTimer(kLobbyTimer, kLobbyCheckMs);
    return 0;
}

LRESULT CGameFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPYDATA:
        // Only the kinds listed below are deciphered; another kind, or a null structure, goes
        // straight to the default processing. The payload vector lives until the handler returns,
        // so whatever must outlast the record has to be copied.
        if (const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam)) {
            std::vector<BYTE> payload;
            switch (copy->dwData) {
            case kCopyEnterData:
            case kCopyLookerOnJoined:
            case kCopyPlayerQuit:
            case kCopyLobbyMessage:
            case kCopyExtraData:
                if (DecodeCopyData(copy->lpData, copy->cbData, &payload))
                    OnLobbyCopyData(reinterpret_cast<HWND>(wParam), static_cast<DWORD>(copy->dwData),
                                    payload.data(), static_cast<int>(payload.size()));
                else
                    LogPrintf("lobby record of kind %d refused: %u bytes are no whole blocks",
                              static_cast<int>(copy->dwData), static_cast<unsigned>(copy->cbData));
                break;
            default:
                break;
            }
        }
        break;  // then the default processing, as for every copy-data record
    case WM_GAME_LOBBYDATA:
        return OnLobbyData();
    case WM_GAME_ENTER:
        return OnEnterTable();
    case WM_GAME_CLEARSTATUS:
        return OnClearStatus(reinterpret_cast<void*>(wParam));
    case WM_NET_NOTIFY:
        return OnNetNotify(wParam, lParam);
    case WM_GAME_NOTIFYTEXT:
        return OnNotifyTextReady(wParam);
    case WM_SKIN_POPUP:
        return OnSkinPopup(reinterpret_cast<const RECT*>(wParam));
    case WM_SKIN_SELECT:
        return OnSkinSelect(static_cast<UINT>(wParam));
    default:
        break;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

bool CGameFrameWnd::DecodeCopyData(const void* data, std::size_t length, std::vector<BYTE>* out)
{
    CGameApp* app = GetGameApp();
    BYTE key[kCodecKeySize];
    ReadLobbyKey(app ? app->GetProductIniPath().c_str() : "", key);
    const bool ok = DecipherLobbyPayload(key, data, length, out);
    std::memset(key, 0, sizeof key);
    return ok;
}

void CGameFrameWnd::OnLobbyCopyData(HWND sender, DWORD kind, const BYTE* payload, int length)
{
    // The application is checked here for the private record handlers too, which use it without a
    // test of their own.
    CGameApp* app = GetGameApp();
    // Only the lobby that started this client speaks for it.
    if (!app || !sender || sender != app->GetLobbyWnd()) {
        LogPrintf("lobby record of kind %d refused: not from the lobby's window", static_cast<int>(kind));
        return;
    }
    switch (kind) {
    case kCopyEnterData:
        // Posted, not sent: the lobby waits inside its copy-data call, and loading portraits and
        // entering the table would hold it up.
        if (app->OnLobbyEnterData(payload, length))
            PostMessage(WM_GAME_LOBBYDATA);
        break;
    case kCopyLookerOnJoined:
        OnLookerOnJoined(payload, length);
        break;
    case kCopyPlayerQuit:
        OnPlayerQuitRecord(payload, length);
        break;
    case kCopyLobbyMessage: {
        // The game reads a whole user record: a shorter message is padded.
        UserRecord record = LobbyUserRecord(payload, length);
        // Sent, because the record lives on this stack frame and a posted pointer would outlast
        // it.
        SendMessage(WM_GAME_LOBBYMSG, reinterpret_cast<WPARAM>(&record));
        break;
    }
    case kCopyExtraData:
        OnLobbyExtraData(payload, length);
        break;
    default:
        break;
    }
}

void CGameFrameWnd::OnLookerOnJoined(const BYTE* payload, int length)
{
    CGameApp* app = GetGameApp();
    if (length < static_cast<int>(sizeof(UserRecord)))
        return;
    // The first place with user id 0 is taken. With all kLookerCount places full the newcomer is
    // dropped and no pane is told.
    for (int i = 0; i < kLookerCount; ++i) {
        UserRecord* place = app->GetLookerRecord(i);
        if (place->userId != 0)
            continue;
        *place = LobbyUserRecord(payload, length);
        if (PlayerPaneHooks* player = PlayerHooksOf(GetPlayerView()))
            player->OnLookerOnJoined(*place);
        if (ChatPaneHooks* chat = ChatHooksOf(GetChatView()))
            chat->OnLookerOnJoined(*place);
        return;
    }
}

void CGameFrameWnd::OnPlayerQuitRecord(const BYTE* payload, int length)
{
    CGameApp* app = GetGameApp();
    PlayerQuitRecord record;
    if (length < static_cast<int>(sizeof record))
        return;
    std::memcpy(&record, payload, sizeof record);
    // A quit ends the game here only while m_autoClose is set, and only when both the table and
    // the lobby window match this client's.
    if (!m_autoClose || record.tableNo != app->GetTableNo() || record.lobbyWnd != app->GetLaunchFields().lobbyWnd)
        return;
    // The request names the player who left, not this client's user. A looker-on sends none.
    if (!app->IsLookerOn())
        if (CGameConnection* connection = app->GetConnection())
            connection->LeaveTable(record.userId, record.chair);
    if (CGameTableView* table = GetTableView())
        table->OnServerClosed();
    OnPlayerQuit(record);
}

LRESULT CGameFrameWnd::OnNetNotify(WPARAM wParam, LPARAM lParam)
{
    auto* context = reinterpret_cast<MessageContext*>(wParam);
    auto* record = reinterpret_cast<MessageRecord*>(lParam);
    CGameApp* app = GetGameApp();
    CGameConnection* connection = app ? app->GetConnection() : nullptr;
    // A message may still be queued when its connection has been closed or replaced. The socket id
    // tells it apart, and such a message is dropped, but its blocks are freed below all the same.
    if (context && record && connection && context->socketId == static_cast<DWORD>(connection->GetSocketId())) {
        const DWORD id = MessageId(*record);
        // Both branches may close the connection, so the pointer must not be used after this
        // point.
        if (id == kMessageIdClosed || id == kMessageIdError)
            OnConnectionLost();
        else if (CGameNotify* notify = app->GetNotify())
            notify->OnNotify(static_cast<int>(id), record->data, record->data ? record->length : 0);
    }
    // The frame owns both blocks on every path, so a handler must copy what it wants to keep of
    // record->data.
    FreeDecodedMessage(context, record);
    return 0;
}

void CGameFrameWnd::OnConnectionLost()
{
    CGameApp* app = GetGameApp();
    if (!app)
        return;
    // Read before CloseConnection and used for the rest, so the text matches the state in which
    // the line dropped.
    const int inHand = app->IsHandRunning() ? 1 : 0;
    app->SetLostDuringHand(inHand);
    app->CloseConnection();
    std::string text = "与服务器连接断开。";
    int extraHeight = 0;
    // A player cut off in a hand is told where to come back: area A and room B give A_B. The
    // longer text needs the extra height; a looker-on gets the short one.
    if (inHand && !app->IsLookerOn()) {
        text = "断线了！请尽快重入房间续玩。\r\n\r\n您的位置【" + app->GetAreaName() + "_" + app->GetRoomName() + "】。";
        extraHeight = kLostInHandExtraHeight;
    }
    if (CGameTableView* table = GetTableView())
        table->OnServerClosed();
    if (AfxGetMainWnd())
        app->ShowTimedNotice(text.c_str(), "确定", "取消", kLostNoticeSeconds, kNoticeStyle, extraHeight, 0, 0, 0);
}

LRESULT CGameFrameWnd::OnLobbyData()
{
    CGameApp* app = GetGameApp();
    if (!app)
        return 0;
    // A delay of 0 (or less) asks for no repeated notice; a long one is kept to a day.
    const int delay = std::min(app->GetNotifyDelay(), kMostNoticeDelaySeconds);
    // The cap also keeps the milliseconds in range: 90 gives 90000, and a full day gives 86400000,
    // well inside a UINT.
    if (delay > 0)
        m_noticeTimer = SetTimer(kNoticeTimer, static_cast<UINT>(delay) * 1000u);
    app->LoadSeatPortraits();
    PostMessage(WM_GAME_ENTER);
    return 0;
}

LRESULT CGameFrameWnd::OnEnterTable()
{
    CGameApp* app = GetGameApp();
    CGameConnection* connection = app ? app->GetConnection() : nullptr;
    if (!connection)
        return 0;
    std::string text;
    // A nonzero result means the request went out; otherwise Enter leaves the reason in text.
    if (connection->Enter(text)) {
        // Sent: the panes fill themselves before any queued notification.
        SendMessage(WM_GAME_ENTERED);
        StartNetStatsTimer();
        return 1;
    }
    app->SetStatusText(text.c_str(), 1);
    // Nothing signals this event, so the wait can end only at its 3000 ms limit. That leaves the
    // reason readable for a while before the frame closes.
    HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    platform::WaitRepaintingStatus(1, &never, kEnterFailPauseMs);
    CloseHandle(never);
    PostMessage(WM_CLOSE);
    return 0;
}

LRESULT CGameFrameWnd::OnClearStatus(void* block)
{
    // The message hands the block over, so it is freed here; a null block just clears the status
    // text.
    if (block)
        FreeOpenUrlBlock(block);
    if (CGameApp* app = GetGameApp())
        app->SetStatusText(nullptr, 0);
    return 0;
}

void CGameFrameWnd::OnSize(UINT type, int cx, int cy)
{
    if (type == SIZE_MAXIMIZED) {
        // Cover the work area with the sizing borders outside it.
        RECT work;
        if (SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) {
            // For a work area of 1920 by 1040 at 0,0 and 8-pixel borders the window goes to -8,-8
            // with 1936 by 1056.
            const int bx = GetSystemMetrics(SM_CXFRAME), by = GetSystemMetrics(SM_CYFRAME);
            ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, work.left - bx, work.top - by, work.right - work.left + 2 * bx,
                           work.bottom - work.top + 2 * by, SWP_NOACTIVATE);
        }
    }
    CFrameWnd::OnSize(type, cx, cy);
}

int CGameFrameWnd::GetPlayerPaneHeight()
{
    CGameApp* app = GetGameApp();
    if (!app)
        return 0;
    if (!app->IsHiddenTableRoom() || app->IsLookerOn()) {
        const int n = std::min(app->GetChairCount(), 4);
        // One row per chair, at most four, plus one row and 40 pixels: four chairs give 5 * 32 +
        // 40 = 200, or 120 on a small screen.
        return (n + 1) * (app->IsSmallScreen() ? 16 : 32) + 40;
    }
    // A seated player in a hidden-table room gets a fixed two rows by the same sum: 2 * 16 + 40 =
    // 72 and 2 * 32 + 40 = 104.
    return app->IsSmallScreen() ? 72 : 104;
}

UINT_PTR CGameFrameWnd::GetTimerHandle(UINT_PTR id) const
{
    switch (id) {
    case kLobbyTimer: return m_lobbyTimer;
    case kNoticeTimer: return m_noticeTimer;
    case kCloseTimer: return m_closeTimer;
    case kStatsTimer: return m_statsTimer;
    // The skin and auto-leave timers keep no handle here, so asking for them gives 0 even while
    // they run.
    default: return 0;
    }
}

bool CGameFrameWnd::IsNoticeDownloadRunning() const { return m_notice && m_notice->Running(); }
