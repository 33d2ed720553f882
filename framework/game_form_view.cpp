/*
 * Gives panes shared size, show and paint handling. OnSize stores the new client size through
 * KeepSize before the base class sees it; a derived pane that calls KeepSize first gets the 1, and
 * the call here then finds the size unchanged. Background erasing is suppressed, so a pane must
 * paint its whole client area itself.
 */
#include "framework/game_form_view.h"

#include "framework/game_app.h"
#include "platform/gui/skin_library.h"

IMPLEMENT_DYNAMIC(CGameFormView, CFormView)

CGameFormView::CGameFormView(UINT templateId) : CFormView(templateId) {}

CGameFormView::~CGameFormView()
{
    m_memoryBitmap.DeleteObject();
    m_memoryDc.DeleteDC();
}

void CGameFormView::ShowPane(CWnd* window, int command)
{
    if (!window || !window->GetSafeHwnd())
        return;
    if (command == SW_HIDE)
        SkinBeforeHideWindow(window->m_hWnd);
    window->ShowWindow(command);
}

void CGameFormView::Redraw()
{
    if (!m_hWnd)
        return;
    Invalidate(TRUE);
    UpdateWindow();
}

CGameApp* CGameFormView::GetApp() { return GetGameApp(); }

void CGameFormView::DoDataExchange(CDataExchange* dx) { CFormView::DoDataExchange(dx); }

int CGameFormView::KeepSize(UINT, int cx, int cy)
{
    if (cx == 0 || cy == 0 || (cx == m_lastWidth && cy == m_lastHeight))
        return 0;
    m_lastWidth = cx;
    m_lastHeight = cy;
    return 1;
}

void CGameFormView::OnWindowPosChanging(WINDOWPOS* pos)
{
    CFormView::OnWindowPosChanging(pos);
    if (!pos)
        return;
    // Each pane reaches one pixel under its splitter's border all round; a
    // position or size the caller keeps stays as it is.
    if (!(pos->flags & SWP_NOMOVE)) {
        pos->x -= 1;
        pos->y -= 1;
    }
    // The size grows by 2 because the origin already moved out by 1: a pane 200 wide at x 100
    // becomes 202 wide at 99, so its right edge goes from 300 to 301.
    if (!(pos->flags & SWP_NOSIZE)) {
        pos->cx += 2;
        pos->cy += 2;
    }
}

BOOL CGameFormView::OnEraseBkgnd(CDC*) { return TRUE; }

void CGameFormView::OnSize(UINT type, int cx, int cy)
{
    KeepSize(type, cx, cy);
    CFormView::OnSize(type, cx, cy);
}
