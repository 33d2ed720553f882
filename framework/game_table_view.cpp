/*
 * Runs the table pane's timers, server requests, cursor and stretched background. The second timer
 * belongs to this window, the auto-leave timer to the main window. InitAutoLeave has to supply the
 * seconds before StartAutoLeaveTimer can arm anything, and a successful table change starts that
 * wait afresh. A size change passes through KeepSize before the background is rebuilt at the kept
 * size.
 */
#include "framework/game_table_view.h"

#include <string>

#include "framework/game_app.h"
#include "framework/game_connection.h"
#include "platform/gui/app.h"
#include "platform/gui/gdi.h"

IMPLEMENT_DYNAMIC(CGameTableView, CGameFormView)

namespace {

constexpr UINT kSecondMs = 1000;

// The shared condition for the auto-leave wait and the table change; a null application counts as
// no.
bool AutoLeaveRoom(CGameApp* app) { return app && app->IsEnterExtended() && app->IsAutoLeaveRoom(); }

// Takes the handle's address so that it can be cleared, which makes a second call on the same
// handle harmless.
void DeleteBitmap(HBITMAP* bitmap)
{
    if (*bitmap)
        ::DeleteObject(*bitmap);
    *bitmap = nullptr;
}

}  // namespace

CGameTableView::CGameTableView(UINT templateId)
    : CGameFormView(templateId),
      m_handCursor(::LoadCursor(nullptr, IDC_HAND)),
      m_arrowCursor(::LoadCursor(nullptr, IDC_ARROW)),
      m_sizeAllCursor(::LoadCursor(nullptr, IDC_SIZEALL))
{
}

// The three bitmaps are owned and deleted here. The cursors are shared system ones from LoadCursor
// and must not be destroyed.
CGameTableView::~CGameTableView()
{
    DeleteBitmap(&m_background);
    DeleteBitmap(&m_stretchedBackground);
    DeleteBitmap(&m_thirdBitmap);
}

// Stops a running timer first, so the stored value always belongs to the latest start; it is 0 if
// SetTimer fails.
UINT_PTR CGameTableView::StartSecondTimer()
{
    StopSecondTimer();
    m_secondTimer = SetTimer(kSecondTimerId, kSecondMs);
    return m_secondTimer;
}

void CGameTableView::StopSecondTimer()
{
    if (m_secondTimer)
        KillTimer(kSecondTimerId);
    m_secondTimer = 0;
}

// In other rooms the seconds stay as they are, initially 0, and a wait of 0 never starts.
void CGameTableView::InitAutoLeave()
{
    if (AutoLeaveRoom(GetApp()))
        m_autoLeaveSeconds = kAutoLeaveSeconds;
}

UINT_PTR CGameTableView::StartAutoLeaveTimer()
{
    StopAutoLeaveTimer();
    CWnd* main = AfxGetMainWnd();
    if (!main || !AutoLeaveRoom(GetApp()) || m_autoLeaveSeconds <= 0)
        return 0;
    // The seconds become milliseconds: 120 gives 120000.
    m_autoLeaveTimer = main->SetTimer(kAutoLeaveTimerId, static_cast<UINT>(m_autoLeaveSeconds) * 1000u);
    return m_autoLeaveTimer;
}

void CGameTableView::StopAutoLeaveTimer()
{
    if (!m_autoLeaveTimer)
        return;
    // The id is cleared below even when the main window is already gone.
    if (CWnd* main = AfxGetMainWnd())
        main->KillTimer(kAutoLeaveTimerId);
    m_autoLeaveTimer = 0;
}

void CGameTableView::RequestTableChange()
{
    CGameApp* app = GetApp();
    if (!AutoLeaveRoom(app) || app->IsRandomTableRoom())
        return;
    CGameConnection* connection = app->GetConnection();
    std::string text;
    // Only an accepted change restarts the wait; a refused one leaves the running timer alone.
    if (connection && connection->ChangeTable(text))
        RestartAutoLeave();
}

void CGameTableView::RequestRandomTable()
{
    CGameApp* app = GetApp();
    if (!app || !app->IsRandomTableRoom())
        return;
    std::string text;
    if (CGameConnection* connection = app->GetConnection())
        connection->JoinRandomTable(text);
}

void CGameTableView::RequestWelfareConfig(int activity)
{
    CGameApp* app = GetApp();
    CGameConnection* connection = app ? app->GetConnection() : nullptr;
    if (!connection)
        return;
    app->SetStatusText("正在获取低保配置，请稍等......", 1);
    // Starts zeroed because it is passed on whatever the query returns. The waiting text is
    // cleared before the result is shown.
    WelfareConfig config{};
    std::string text;
    const int success = connection->QueryWelfareConfig(text, activity, &config);
    app->SetStatusText(nullptr, 0);
    app->OnWelfareConfigResult(success, text.c_str(), activity, &config);
}

// Follows the same steps as the configuration request: waiting text, call, clear, result. The
// amount starts at 0.
void CGameTableView::RequestWelfareClaim(int activity, int place)
{
    CGameApp* app = GetApp();
    CGameConnection* connection = app ? app->GetConnection() : nullptr;
    if (!connection)
        return;
    app->SetStatusText("正在领取低保，请稍等......", 1);
    int amount = 0;
    std::string text;
    const int success = connection->ClaimWelfare(text, activity, place, &amount);
    app->SetStatusText(nullptr, 0);
    app->OnWelfareClaimResult(success, text.c_str(), activity, place, amount);
}

void CGameTableView::OnInitialUpdate()
{
    CGameFormView::OnInitialUpdate();
    // The table pane never scrolls.
    SetScrollSizes(MM_TEXT, CSize(0, 0));
}

void CGameTableView::OnDestroy() { CGameFormView::OnDestroy(); }

void CGameTableView::DoDataExchange(CDataExchange* dx) { CGameFormView::DoDataExchange(dx); }

// Returning TRUE keeps Windows from setting another cursor afterwards. A mode other than hand or
// size-all shows the arrow.
BOOL CGameTableView::OnSetCursor(CWnd*, UINT, UINT)
{
    const HCURSOR cursor = m_cursorMode == kHandCursor      ? m_handCursor
                           : m_cursorMode == kSizeAllCursor ? m_sizeAllCursor
                                                            : m_arrowCursor;
    ::SetCursor(cursor);
    return TRUE;
}

void CGameTableView::OnSize(UINT type, int cx, int cy)
{
    if (!KeepSize(type, cx, cy))
        return;
    const RECT client{0, 0, cx, cy};
    InvalidateRect(&client, TRUE);
    StretchBackground();
}

// Works from the original bitmap at each size, so repeated resizing does not add up scaling
// losses.
void CGameTableView::StretchBackground()
{
    if (!m_background || !m_hWnd)
        return;
    DeleteBitmap(&m_stretchedBackground);
    CDC* windowDc = GetDC();
    if (!windowDc)
        return;
    // Made from the window's DC: a fresh memory DC holds a monochrome bitmap and would yield a
    // monochrome copy.
    m_stretchedBackground = ::CreateCompatibleBitmap(windowDc->GetSafeHdc(), m_lastWidth, m_lastHeight);
    BITMAP info{};
    if (m_stretchedBackground && ::GetObject(m_background, sizeof info, &info)) {
        CDC source;
        CDC target;
        source.CreateCompatibleDC(windowDc);
        target.CreateCompatibleDC(windowDc);
        // The previous bitmaps are selected back afterwards, because a bitmap still selected into
        // a DC cannot be deleted.
        HGDIOBJ oldSource = ::SelectObject(source.GetSafeHdc(), m_background);
        HGDIOBJ oldTarget = ::SelectObject(target.GetSafeHdc(), m_stretchedBackground);
        // Fills the whole pane and ignores proportions: an 800 x 600 source is widened to fill
        // 1200 x 600.
        target.StretchBlt(0, 0, m_lastWidth, m_lastHeight, &source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        ::SelectObject(source.GetSafeHdc(), oldSource);
        ::SelectObject(target.GetSafeHdc(), oldTarget);
    }
    ReleaseDC(windowDc);
}
