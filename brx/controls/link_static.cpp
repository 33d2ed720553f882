/*
 * Shows a static control's text in a link colour and switches to another while the mouse is over
 * it. PreSubclassWindow prepares the style, font, cursor and tooltip; OnMouseMove then flips
 * m_hovering and forces a repaint, in which CtlColor picks the colour from that flag.
 */
#include "brx/controls/link_static.h"

CLinkStatic::CLinkStatic() : m_hoverColor(GetSysColor(COLOR_HIGHLIGHT)) {}

CLinkStatic::~CLinkStatic()
{
    m_font.DeleteObject();
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.DestroyWindow();
}

BOOL CLinkStatic::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CStatic::Create(text, style, rect, parent, id))
        return FALSE;
    PreSubclassWindow();
    return TRUE;
}

void CLinkStatic::SetLinkColors(COLORREF link, COLORREF visited, COLORREF hover)
{
    m_linkColor = link;
    m_visitedColor = visited;
    // COLORREF(-1) is not an RGB value, so it can stand for the system highlight colour.
    m_hoverColor = hover == COLORREF(-1) ? GetSysColor(COLOR_HIGHLIGHT) : hover;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

// Create calls this explicitly, so it tolerates repeated runs: tip text, cursor and tooltip are
// set up only when absent, and the font is replaced.
void CLinkStatic::PreSubclassWindow()
{
    // Clicks reach the parent only with SS_NOTIFY.
    SetWindowLong(m_hWnd, GWL_STYLE, LONG(GetStyle() | SS_NOTIFY));
    if (m_tipText.empty())
        m_tipText = GetWindowText();

    // A private copy of the control's font, never underlined.
    // A control without a font of its own draws with the default GUI font.
    LOGFONT logFont{};
    auto current = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    if (!current)
        current = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (::GetObject(current, sizeof logFont, &logFont) == int(sizeof logFont)) {
        logFont.lfUnderline = 0;
        // On a repeated run this can be the font WM_GETFONT returned; its description is already
        // in logFont.
        m_font.DeleteObject();
        if (m_font.CreateFontIndirect(&logFont))
            SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
    }

    if (!m_hoverCursor)
        m_hoverCursor = LoadCursor(nullptr, IDC_HAND);

    if (!m_toolTip.GetSafeHwnd() && m_toolTip.Create(this, 0)) {
        RECT client{};
        GetClientRect(&client);
        m_toolTip.AddTool(this, m_tipText.c_str(), &client, 1);
    }
    CStatic::PreSubclassWindow();
}

BOOL CLinkStatic::PreTranslateMessage(MSG* msg)
{
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.RelayEvent(msg);
    return CStatic::PreTranslateMessage(msg);
}

HBRUSH CLinkStatic::CtlColor(CDC* dc, UINT)
{
    dc->SetTextColor(m_hovering ? m_hoverColor : m_linkColor);
    dc->SetBkMode(TRANSPARENT);
    return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

void CLinkStatic::RedrawNow() { RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

void CLinkStatic::OnMouseMove(UINT flags, CPoint point)
{
    CStatic::OnMouseMove(flags, point);
    if (!m_hovering) {
        m_hovering = 1;
        RedrawNow();
        // Held so that leaving the text is seen.
        SetCapture();
        return;
    }
    RECT client{};
    GetClientRect(&client);
    // The capture delivers moves from outside too. PtInRect excludes the right and bottom edges,
    // so in a 100-wide client x = 100 ends the hover.
    if (PtInRect(&client, point))
        return;
    m_hovering = 0;
    ReleaseCapture();
    RedrawNow();
}

BOOL CLinkStatic::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!m_hoverCursor)
        return FALSE;
    ::SetCursor(m_hoverCursor);
    return TRUE;
}
