/*
 * Handles two decisions of the own player: whether a looker-on may see the own cards, and whether
 * another player may leave. The menu command is turned into a message to this same window, and
 * WindowProc hands that message and the exit reply to their methods. Each answer is sent to the
 * server first; only if the send succeeds does the user set change or the chat show a line. The
 * menu's wording and the toggle both read that set.
 */
#include "client/player_view.h"

#include "brx/controls/image_menu.h"
#include "brx/gui_utilities.h"
#include "client/client_resources.h"
#include "client/exit_request_dlg.h"
#include "client/zipai_app.h"
#include "framework/framework_messages.h"
#include "framework/game_frame_wnd.h"
#include "framework/text_format.h"
#include "platform/gui/dialog.h"

IMPLEMENT_DYNCREATE(CPlayerView, CGamePlayerView)

namespace {

constexpr int kNoticeColour = 2906200;

// Null without an app, without a connection, or when the connection is of another type, so callers
// need one check.
CZiPaiConnection* GameConnection(CZiPaiApp* app)
{
    return app ? dynamic_cast<CZiPaiConnection*>(app->GetConnection()) : nullptr;
}

}  // namespace

void RegisterPlayerViewTemplate()
{
    if (!platform::FindDialogTemplate(kPlayerViewTemplate))
        platform::RegisterDialogTemplate(
            kPlayerViewTemplate, DialogTemplate{WS_CHILD | DS_CONTROL | DS_SETFONT, 0, 0, 0, 187, 100, nullptr, "宋体", 9, {}});
}

CPlayerView::CPlayerView() : CGamePlayerView(kPlayerViewTemplate) { RegisterPlayerViewTemplate(); }

CPlayerView::~CPlayerView() = default;

void CPlayerView::OnPrepareUserMenu(int, CImageMenu* menu) { UpdateWatchMenu(GetMenuRow(), GetMenuUser(), menu); }

void CPlayerView::UpdateWatchMenu(int row, int user, CImageMenu* menu)
{
    CGameApp* app = GetApp();
    if (!menu || !app)
        return;
    // Only a looker-on can be given the permission, and someone who is a looker-on himself cannot
    // give it. The item is greyed and keeps its text.
    if (!app->IsUserLookerOn(user) || app->IsLookerOn()) {
        menu->EnableMenuItem(kAllowWatchCommand, MF_BYCOMMAND | MF_GRAYED);
        return;
    }
    const std::string name = m_list.GetItemText(row, 0);
    // The text names what a click will do, the opposite of the present state: a user already in
    // the set gets the wording that forbids.
    menu->SetItemText(kAllowWatchCommand,
                      FormatText(IsWatchAllowed(user) ? "禁止%s看牌" : "允许%s看牌", name.c_str()), MF_BYCOMMAND);
    // The permission concerns the own cards, so the item is enabled only for a looker-on at the
    // own chair.
    const bool watchesMe = app->GetUserChair(user) == app->GetChairNo();
    menu->EnableMenuItem(kAllowWatchCommand, MF_BYCOMMAND | (watchesMe ? MF_ENABLED : MF_GRAYED));
}

void CPlayerView::OnToggleWatch(int user)
{
    // The list keeps user ids as item data. A user who left while the menu was open is no longer
    // found, and nothing is sent. SendMessage returns after the permission has been handled.
    if (m_list.FindItemByData(static_cast<DWORD_PTR>(user)) >= 0)
        SendMessage(WM_PLAYERCARD_COMMAND, static_cast<WPARAM>(user), IsWatchAllowed(user) ? 0 : 1);
}

void CPlayerView::OnSetWatchPermission(int lookerUserId, int allow)
{
    CZiPaiApp* app = GetZiPaiApp();
    CZiPaiConnection* connection = GameConnection(app);
    // A decision the server did not take changes nothing here.
    if (!connection || !connection->SendWatchPermission(lookerUserId, allow))
        return;
    if (allow)
        m_userSet.insert(lookerUserId);
    else if (m_userSet.erase(lookerUserId) && m_userSet.empty())
        std::unordered_set<int>().swap(m_userSet);  // its storage goes with the last one
    AnswerRecord record{};
    // The header carries the own player's ids, as the one who decides; the looker-on goes in
    // askingUserId.
    record.header = RequestHeader{app->GetUserId(), app->GetRoomId(), app->GetTableNo(), app->GetChairNo()};
    record.askingUserId = lookerUserId;
    record.yes = allow;
    CGameFrameWnd* frame = GetGameFrame();
    // Without a frame or chat pane just the notice is dropped; the permission stays as set above.
    if (GameChatPaneHooks* chat = frame ? GameChatHooksOf(frame->GetChatView()) : nullptr)
        chat->ShowWatchPermission(record);
}

void CPlayerView::OnExitReply(int askingUserId, int agree)
{
    CZiPaiApp* app = GetZiPaiApp();
    CZiPaiConnection* connection = GameConnection(app);
    // The table hears of the answer only once it went out.
    if (!connection || !connection->SendExitReply(askingUserId, agree))
        return;
    // The temporary strings behind the c_str calls live until the whole statement ends, so
    // AddChatText can read them.
    CGameApp::AddChatText(FormatText(" <c=%d>%s%s%s的退出请求 \r\n", kNoticeColour,
                                     app->GetUserName(app->GetUserId()).c_str(), agree ? "答应" : "拒绝",
                                     app->GetUserName(askingUserId).c_str())
                              .c_str());
}

void CPlayerView::ShowExitAsk(int askingUserId, const char* reason)
{
    PlayWaveResource(kNoticeWave);
    // On the heap because an accepted notice outlives this call. It must be deleted here only when
    // Popup refuses it.
    auto* notice = new CExitReplyDlg(this, askingUserId, reason);
    notice->SetEdgeColor(kExitNoticeColour);
    notice->SetBackColor(kExitNoticeColour);
    notice->SetSize(kExitNoticeWidth, kExitNoticeHeight);
    notice->SetShowSeconds(kExitNoticeSeconds);
    // Refused while that player's notice is up; the object is then ours.
    if (!notice->Popup(kExitReplyTemplate, ::GetForegroundWindow(), AfxGetMainWnd()))
        delete notice;
}

BOOL CPlayerView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // lParam is 0 for a menu command and holds a window handle for a control's notification, which
    // goes on to the base.
    if (lParam == 0 && LOWORD(wParam) == kAllowWatchCommand) {
        OnToggleWatch(GetMenuUser());
        return TRUE;
    }
    return CGamePlayerView::OnCommand(wParam, lParam);
}

LRESULT CPlayerView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PLAYERCARD_COMMAND: OnSetWatchPermission(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case WM_EXIT_REPLY: OnExitReply(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    default: return CGamePlayerView::WindowProc(message, wParam, lParam);
    }
}
