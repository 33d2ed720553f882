// The main frame's timers, the leave logic on WM_CLOSE with its prompts,
// ending the table after another player left through the lobby, and the
// periodic notice text.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "brx/log.h"
#include "framework/game_app.h"
#include "framework/game_connection.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_table_view.h"
#include "framework/notice_download.h"
#include "framework/pane_hooks.h"
#include "framework/skin_settings.h"
#include "framework/text_format.h"
#include "platform/base/paths.h"
#include "platform/gui/app.h"

namespace {

// Equal to kQuitTextSeconds, so the frame closes as the farewell text runs out; change the two
// together.
constexpr UINT kCloseDelayMs = 3000;
constexpr int kQuitTextSeconds = 3;
constexpr int kLeavePromptSeconds = 5;
constexpr int kAutoLeaveNoticeSeconds = 10;
constexpr UINT kNoticeStyle = 65;
constexpr UINT kQuestionStyle = 33;
constexpr int kMostStatsSeconds = 24 * 60 * 60;

int Prompt(CGameApp& app, const char* text, UINT style)
{
    // The box takes its countdown by pointer, so a fresh local makes each prompt start again at 5
    // seconds.
    int seconds = kLeavePromptSeconds;
    return app.TimedMessageBox(text, "确定", "取消", &seconds, style, 0, 0, 0, 0);
}

}  // namespace

void CGameFrameWnd::OnTimer(UINT_PTR id)
{
    switch (id) {
    case kLobbyTimer:
        CheckLobbyAlive();
        break;
    case kNoticeTimer:
        StartNotifyDownload();
        break;
    case kCloseTimer:
        OnCloseTimer();
        break;
    case kSkinTimer:
        // One-shot: killed before ApplySkin, whose sent messages could otherwise let another tick
        // start a second skin change.
        KillTimer(kSkinTimer);
        if (CGameApp* app = GetGameApp())
            if (CSkinSettings* skin = app->GetSkinSettings())
                ApplySkin(skin->GetChosenPath().c_str());
        break;
    case kStatsTimer:
        if (CGameApp* app = GetGameApp())
            if (CGameConnection* connection = app->GetConnection())
                connection->SendNetStats();
        break;
    case kAutoLeaveTimer:
        OnAutoLeaveTimer();
        break;
    default:
        break;
    }
    CFrameWnd::OnTimer(id);
}

void CGameFrameWnd::CheckLobbyAlive()
{
    // A missing application or a null window handle counts as a lobby that is gone, so the client
    // ends then too.
    CGameApp* app = GetGameApp();
    HWND lobby = app ? app->GetLobbyWnd() : nullptr;
    if (lobby && ::IsWindow(lobby))
        return;
    // The lobby is gone: the client ends without a leave request.
    LogPrintf("%s", "the lobby's window is gone: ending");
    ::PostQuitMessage(0);
}

void CGameFrameWnd::OnCloseTimer()
{
    KillTimer(kCloseTimer);
    m_closeTimer = 0;
    // m_autoClose is read again because a server-closed notification during the 3-second wait
    // clears it; the client then stays open. The close is posted, so OnClose and its prompts run
    // after this handler has returned.
    if (m_autoClose && AfxGetMainWnd())
        PostMessage(WM_CLOSE);
}

void CGameFrameWnd::OnAutoLeaveTimer()
{
    KillTimer(kAutoLeaveTimer);
    if (CGameTableView* table = GetTableView())
        table->ForgetAutoLeaveTimer();
    if (CGameApp* app = GetGameApp())
        app->ShowTimedNotice("由于您长时间没有开始，系统请您离开游戏！", "确定", "取消", kAutoLeaveNoticeSeconds,
                             kNoticeStyle, 0, 0, 0, 0);
}

void CGameFrameWnd::OnDestroy()
{
    for (UINT_PTR* timer : {&m_lobbyTimer, &m_noticeTimer, &m_closeTimer, &m_statsTimer}) {
        if (*timer)
            KillTimer(*timer);
        *timer = 0;
    }
    // A running download ends before the frame it would report to.
    if (m_notice)
        m_notice->Stop();
    CFrameWnd::OnDestroy();
}

void CGameFrameWnd::SetNetStatsTimer(int seconds)
{
    if (m_statsTimer)
        KillTimer(kStatsTimer);
    m_statsTimer = 0;
    // Zero, a negative value or more than a day leaves the timer off. Within the range the product
    // fits a UINT: 60 gives 60000 ms, and the largest, 86400, gives 86400000.
    if (seconds > 0 && seconds <= kMostStatsSeconds)
        m_statsTimer = SetTimer(kStatsTimer, static_cast<UINT>(seconds) * 1000u);
}

void CGameFrameWnd::OnClose()
{
    CGameApp* app = GetGameApp();
    CGameConnection* connection = app ? app->GetConnection() : nullptr;
    if (app && connection) {
        // A looker-on, or a player between hands, is not asked: ConfirmLeave stands last, so its
        // prompt appears only when both other tests pass.
        if (!app->IsLookerOn() && connection->QueryHandRunning() && !ConfirmLeave())
            return;
        if (app->IsEnterExtended()) {
            std::string text;
            // A nonzero answer means the leave was refused: its text is shown and the frame stays
            // open. The other branch sends its request and goes on without an answer.
            if (connection->AskLeave(text, app->GetUserId(), app->GetChairNo())) {
                Prompt(*app, text.c_str(), 0);
                return;
            }
        } else {
            connection->LeaveTable(app->GetUserId(), app->GetChairNo());
        }
    }
    if (app) {
        // Reached only once leaving is settled. The communication thread stops after the leave
        // request above, and the base class comes last because it destroys the window whose handle
        // is used here.
        app->SendToLobby(m_hWnd);
        app->StopCommThread();
    }
    CFrameWnd::OnClose();
}

int CGameFrameWnd::ConfirmLeave()
{
    CGameApp* app = GetGameApp();
    if (!app)
        return 1;
    if (app->IsLeaveLocked()) {
        Prompt(*app, "生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)", 0);
        return 0;
    }
    return Prompt(*app, "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？", kQuestionStyle) != IDCANCEL
               ? 1
               : 0;
}

void CGameFrameWnd::OnPlayerQuit(const PlayerQuitRecord& record)
{
    CGameApp* app = GetGameApp();
    if (!app)
        return;
    const std::string text = FormatText("%s已经退出,游戏结束。", app->GetSeatDisplayName(record.chair).c_str());
    app->ShowWaitText(text.c_str(), kQuitTextSeconds);
    m_closeTimer = SetTimer(kCloseTimer, kCloseDelayMs);
}

void CGameFrameWnd::StartNotifyDownload()
{
    CGameApp* app = GetGameApp();
    if (!app || !m_notice)
        return;
    const std::string base = app->GetNotifyBaseUrl();
    if (base.empty())
        return;
    // Directory and name are joined without a separator, so GetTempDir must end with one. Number
    // 12 and game 7 give 12_7.txt.
    const std::string target =
        FormatText("%s%d_%d.txt", app->GetTempDir().c_str(), app->GetNotifyNumber(), app->GetGameId());
    // One download at a time: a tick while one runs waits for the next.
    m_notice->Start(m_hWnd, NoticeAddress(base, app->GetGameId()), target);
}

LRESULT CGameFrameWnd::OnNotifyTextReady(WPARAM jobId)
{
    std::string target;
    if (!m_notice || !m_notice->Finish(jobId, &target))
        return 0;
    const std::string path = platform::NativePath(target.c_str());
    std::string text;
    {
        // The inner block closes the file before it is removed; Windows would not delete it while
        // this stream holds it open. A file that cannot be opened yields an empty text, which
        // still goes to the chat pane.
        std::ifstream file(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::error_code error;
    // The error_code form keeps a failed delete from throwing out of the message handler.
    std::filesystem::remove(path, error);
    ShowNoticeText(text.c_str());
    return 0;
}

void CGameFrameWnd::ShowNoticeText(const char* text)
{
    if (ChatPaneHooks* chat = ChatHooksOf(GetChatView()))
        chat->OnNoticeText(text);
}
