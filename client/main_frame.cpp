/*
 * Builds the main window from a replaceable table of pane classes and then links the panes, the
 * application and the dialogs. OnCreateClient fills the pane pointers, which the other methods
 * test before use because a pane may be absent. Button commands reach OnCommand from the operation
 * bar. The entered-table message runs through WindowProc to OnGameEntered, which passes it to the
 * panes and posts the advert pane an address that the receiver must free. OnDestroy collects
 * addresses that were never delivered.
 */
#include "client/main_frame.h"


#include "brx/gui_utilities.h"
#include "client/client_resources.h"
#include "client/frame_layout.h"
#include "client/game_pane_hooks.h"
#include "client/operate_bar.h"
#include "client/settings_dlg.h"
#include "client/zipai_app.h"
#include "framework/framework_messages.h"
#include "framework/game_table_view.h"
#include "framework/gbk_text.h"
#include "framework/ini_text.h"
#include "framework/text_format.h"
#include "platform/gui/skin_library.h"

IMPLEMENT_DYNCREATE(CMainFrame, CGameFrameWnd)

namespace {

constexpr DWORD kSplitterStyle = WS_CHILD | WS_VISIBLE;
constexpr UINT kDialogBarStyle = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_FLYBY | CBRS_TOOLTIPS;
constexpr int kLeaveBoxSeconds = 5;
constexpr UINT kStyleLeaveQuestion = 0x21;
constexpr int kPlayerInfoGap = 5;
constexpr int kUrlChars = 259;

// Made at the first call, so UsePanes works at any time before a frame exists, whatever the order
// of static construction.
FramePanes& CurrentPanes()
{
    static FramePanes panes = GameFramePanes();
    return panes;
}

// The platform's web pages are settings of the deployment (product ini,
// section "WEB"); without one nothing is opened.
std::string WebSetting(const char* key)
{
    CGameApp* app = GetGameApp();
    return app ? ReadIniText("WEB", key, "", app->GetProductIniPath(), kUrlChars) : std::string();
}

}  // namespace

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

// Panes already built stay as they are, but the dialog makers are looked up when needed, so an
// existing frame uses the new ones too.
void CMainFrame::UsePanes(FramePanes panes) { CurrentPanes() = std::move(panes); }

int CMainFrame::OnCreate(CREATESTRUCT* cs)
{
    if (CGameFrameWnd::OnCreate(cs) == -1)
        return -1;
    // Returning -1 makes the creation of the window fail.
    if (!m_dialogBar.Create(this, kDialogBarTemplate, kDialogBarStyle, kDialogBarTemplate))
        return -1;
    // Kept in front until the start is complete (the application lets go).
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return 0;
}

int CMainFrame::GetTablePaneWidth()
{
    // Reckoned from the width of the primary screen, not of the window; without an application the
    // screen counts as not small.
    CGameApp* app = GetGameApp();
    return TablePaneWidth(GetSystemMetrics(SM_CXSCREEN), app ? app->IsSmallScreen() : 0);
}

BOOL CMainFrame::OnCreateClient(CREATESTRUCT*, CCreateContext* context)
{
    const FramePanes& panes = CurrentPanes();
    CGameApp* app = GetGameApp();
    const int small = app ? app->IsSmallScreen() : 0;
    if (!m_outer.CreateStatic(this, 1, 2, kSplitterStyle, AFX_IDW_PANE_FIRST))
        return FALSE;
    if (!panes.table || !m_outer.CreateView(0, 0, panes.table, CSize(GetTablePaneWidth(), 0), context))
        return FALSE;
    // The inner splitter is itself the right-hand pane of the outer one. It must be the outer's
    // child and carry the id of cell (0, 1), or the outer would not lay it out.
    if (!m_inner.CreateStatic(&m_outer, 4, 1, kSplitterStyle, UINT(m_outer.IdFromRowCol(0, 1))))
        return FALSE;
    if (!m_inner.CreateView(0, 0, RUNTIME_CLASS(COperateView2), CSize(0, kOperateBarHeight), context))
        return FALSE;
    if (!panes.advert || !m_inner.CreateView(1, 0, panes.advert, CSize(0, kAdvertPaneHeight), context))
        return FALSE;
    if (!panes.players || !m_inner.CreateView(2, 0, panes.players, CSize(0, PlayerPaneHeight(small)), context))
        return FALSE;
    // The chat is the last row, which takes whatever height is left, hence size 0. When only the
    // fallback can be made, m_chatView stays null and OnGameEntered does not notify that pane.
    if (panes.chat && m_inner.CreateView(3, 0, panes.chat, CSize(0, 0), context)) {
        m_chatView = m_inner.GetPane(3, 0);
    } else if (!panes.chatFallback || !m_inner.CreateView(3, 0, panes.chatFallback, CSize(0, 0), context)) {
        return FALSE;
    }
    // A table class that is not a CGameTableView gives null here, and the frame's creation then
    // fails.
    m_tableView = dynamic_cast<CGameTableView*>(m_outer.GetPane(0, 0));
    m_operateBar = dynamic_cast<COperateView2*>(m_inner.GetPane(0, 0));
    m_adPane = m_inner.GetPane(1, 0);
    m_playerView = m_inner.GetPane(2, 0);
    if (!m_tableView)
        return FALSE;
    CZiPaiApp* game = GetZiPaiApp();
    // The engine needs the table pane's window and the application's scene, so it is attached only
    // once both are there.
    if (panes.attachEngine && game)
        panes.attachEngine(m_tableView, game->GetScene());
    // The first skin is loaded only now, when both splitters and the operation bar exist.
    OnSkinChanged();
    return TRUE;
}

CWnd* CMainFrame::GetOperateBar() { return m_dialogBar.m_hWnd ? &m_dialogBar : nullptr; }

void CMainFrame::OnSkinChanged()
{
    HBITMAP vertical = skinppGetBitmapRes("SplitterVerBK");
    HBITMAP horizontal = skinppGetBitmapRes("SplitterHorBK");
    for (CFlatSplitterWnd* splitter : {&m_outer, &m_inner}) {
        splitter->SetBarStyle(CFlatSplitterWnd::kBitmaps);
        splitter->SetBarBitmaps(vertical, horizontal);
    }
    if (m_operateBar)
        m_operateBar->LoadSkin();
}

CZiPaiSkinSettings* CMainFrame::GetGameSkinSettings()
{
    CZiPaiApp* app = GetZiPaiApp();
    // The cast is unchecked: it relies on the application making the game's own class. The next
    // two getters follow the same rule.
    return app ? static_cast<CZiPaiSkinSettings*>(app->GetSkinSettings()) : nullptr;
}

CZiPaiNotify* CMainFrame::GetGameNotify()
{
    CZiPaiApp* app = GetZiPaiApp();
    return app ? static_cast<CZiPaiNotify*>(app->GetNotify()) : nullptr;
}

CZiPaiConnection* CMainFrame::GetGameConnection()
{
    CZiPaiApp* app = GetZiPaiApp();
    return app ? static_cast<CZiPaiConnection*>(app->GetConnection()) : nullptr;
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GAME_ENTERED:
        return OnGameEntered();
    case WM_GAME_LOBBYMSG:
        // wParam holds a pointer that must stay valid during the call, and the record must be
        // writable, since ShowPlayerInfo may fill in a name.
        ShowPlayerInfo(reinterpret_cast<UserRecord*>(wParam));
        return 0;
    default:
        return CGameFrameWnd::WindowProc(message, wParam, lParam);
    }
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only the id is looked at, so a menu entry and a button click with the same id do the same.
    switch (LOWORD(wParam)) {
    case kOperateRules: OnRulesPage(); return TRUE;
    case kOperateSettings: OnSettings(); return TRUE;
    case kOperateForum: OnForumPage(); return TRUE;
    case kOperateExit: OnExitCommand(); return TRUE;
    default: return CGameFrameWnd::OnCommand(wParam, lParam);
    }
}

LRESULT CMainFrame::OnGameEntered()
{
    // Sent, so that each pane (the table's engine among them) has started
    // before the next and before any queued notification is handled.
    for (CWnd* pane : {m_chatView, m_playerView, static_cast<CWnd*>(m_tableView), m_adPane}) {
        if (pane && pane->m_hWnd)
            pane->SendMessage(WM_GAME_ENTERED, 0, 0);
    }
    CZiPaiApp* app = GetZiPaiApp();
    if (!app)
        return 0;
    // Entering a running hand: the framework hears of it by the hand timer.
    CZiPaiDataStore* store = app->GetDataStore();
    // Only a running hand counts, and only for someone watching it or playing in it.
    if (store->IsHandRunning() && (app->IsLookerOn() || app->IsGameInProgress()))
        app->SetHandTimer(1);
    if (!m_adPane || !m_adPane->m_hWnd)
        return 0;
    // The names are set before the address is posted, so the pane has them when it handles that
    // message.
    if (GameAdvertPaneHooks* advert = GameAdvertHooksOf(m_adPane)) {
        const std::string names[3] = {app->GetSeatUserName(0), app->GetSeatUserName(1), app->GetSeatUserName(2)};
        advert->SetSeatNames(names);
    }
    // The pane frees the copy of the address.
    const WPARAM copy = reinterpret_cast<WPARAM>(NewAdvertAddress(app->GetAdvertUrl()));
    // The advert pane was already sent this message without an address; this posted one carries
    // the copy. If posting fails nobody will receive it, so it is freed here.
    if (!m_adPane->PostMessage(WM_GAME_ENTERED, copy, 0))
        FreeAdvertAddress(copy);
    return 0;
}

void CMainFrame::OnDestroy()
{
    // An address still on its way to the advert pane goes with the frame.
    MSG message;
    // Must run before the base call, while the pane still has its window and queue. Messages left
    // in the queue would vanish with the window and their copies would leak.
    while (m_adPane && m_adPane->m_hWnd &&
           ::PeekMessage(&message, m_adPane->m_hWnd, WM_GAME_ENTERED, WM_GAME_ENTERED, PM_REMOVE))
        FreeAdvertAddress(message.wParam);
    CGameFrameWnd::OnDestroy();
}

BOOL CMainFrame::ShowPlayerInfo(UserRecord* record)
{
    CZiPaiApp* app = GetZiPaiApp();
    if (!record || !app)
        return FALSE;
    // The record is completed in place: someone looking on at a valid chair gets the name of the
    // player seated there. The range test keeps other chair numbers out of the name lookup.
    if (record->lookerOn && record->chair >= 0 && record->chair < kSeatCount)
        CopyGbkText(record->watching, sizeof record->watching, app->GetSeatUserName(record->chair).c_str());
    // Made at the first request and kept. A failed attempt leaves the pointer null, so the next
    // request tries again.
    if (!m_playerInfo) {
        const FramePanes& panes = CurrentPanes();
        m_playerInfo.reset(panes.makePlayerInfo ? panes.makePlayerInfo(this) : nullptr);
        if (!m_playerInfo)
            return FALSE;
    }
    CRect dialog, players, table;
    // The dialog goes just left of the player list, level with the table's top: with the list at x
    // 800 and a dialog 300 wide, its left edge is 800 - 300 - 5 = 495.
    m_playerInfo->GetWindowRect(&dialog);
    if (m_playerView)
        m_playerView->GetWindowRect(&players);
    if (m_tableView)
        m_tableView->GetWindowRect(&table);
    ::SetWindowPos(m_playerInfo->m_hWnd, HWND_TOP, players.left - dialog.Width() - kPlayerInfoGap, table.top, 0, 0,
                   SWP_NOSIZE);
    if (PlayerInfoHooks* info = PlayerInfoHooksOf(m_playerInfo.get()))
        info->SetPlayer(*record);
    // An open dialog is not repainted by ShowWindow, so the new player's data is drawn explicitly.
    m_playerInfo->Invalidate();
    m_playerInfo->UpdateWindow();
    // This result tells whether the dialog was visible before, not whether showing it succeeded.
    return m_playerInfo->ShowWindow(SW_SHOW);
}

int CMainFrame::ConfirmLeave()
{
    CZiPaiApp* app = GetZiPaiApp();
    if (!app)
        return 1;
    // Both permitted exit requests used: the box decides.
    if (app->GetDataStore()->GetExitRequests(app->GetChairNo()) >= 2) {
        int seconds = kLeaveBoxSeconds;
        // While leaving is locked the box only informs: its answer is ignored and the player
        // stays.
        if (app->IsLeaveLocked()) {
            app->TimedMessageBox("生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)",
                                 "确定", "取消", &seconds, 0, 0, 0, 0, 0);
            return 0;
        }
        // Only IDCANCEL keeps the player; every other result of the box lets the leave go on.
        return app->TimedMessageBox("游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？", "确定", "取消",
                                    &seconds, kStyleLeaveQuestion, 0, 0, 0, 0) == IDCANCEL
                   ? 0
                   : 1;
    }
    PlayWaveResource(kWaveExitRequest);
    const FramePanes& panes = CurrentPanes();
    // With fewer than two requests used, only IDOK from the dialog lets the player go. Without a
    // dialog to run the answer is 0.
    return panes.runExitRequest && panes.runExitRequest(this) == IDOK ? 1 : 0;
}

void CMainFrame::OnRulesPage()
{
    std::string home = WebSetting("Home");
    // Trailing slashes are cut because the format adds its own. A setting made of slashes alone
    // becomes empty and opens nothing.
    while (!home.empty() && home.back() == '/')
        home.pop_back();
    CZiPaiApp* app = GetZiPaiApp();
    if (!home.empty() && app)
        app->OpenUrl(FormatText("%s/game/%s.html", home.c_str(), app->GetProductName().c_str()).c_str());
}

void CMainFrame::OnForumPage()
{
    const std::string forum = WebSetting("Forum");
    if (CZiPaiApp* app = GetZiPaiApp(); app && !forum.empty())
        app->OpenUrl(forum.c_str());
}

void CMainFrame::OnSettings()
{
    CZiPaiApp* app = GetZiPaiApp();
    if (!app)
        return;
    // The dialog works on a copy, so cancelling leaves the application's settings as they were.
    // The voice folders are set up after the new settings are stored.
    CSettingsDlg dialog(this);
    dialog.m_settings = app->Settings();
    if (dialog.DoModal() != IDOK)
        return;
    app->Settings() = dialog.m_settings;
    app->SetupVoiceFolders();
}

void CMainFrame::OnExitCommand() { SendMessage(WM_CLOSE); }
