/*
 * Turns a dialog template into a child strip of a parent window. Create converts the template's
 * dialog units to a pixel height, keeps it for the frame's layout, and makes the window before the
 * controls that live in it.
 */
#include "platform/gui/dialog_bar.h"

#include "platform/gui/gdi.h"

IMPLEMENT_DYNAMIC(CDialogBar, CWnd)

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id)
{
    const DialogTemplate* t = platform::FindDialogTemplate(templateId);
    if (!t || !parent)
        return FALSE;
    const RECT units{0, 0, t->cx, t->cy};
    // A template with a point size of 0 is measured as 9 point.
    const RECT pixels = platform::DialogUnitsToPixels(units, t->fontFace, t->pointSize ? t->pointSize : 9);
    m_height = pixels.bottom - pixels.top;
    m_barStyle = style;
    RECT client;
    parent->GetClientRect(&client);
    const RECT rect{0, 0, client.right, m_height};
    if (!CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, id))
        return FALSE;
    platform::CreateTemplateControls(this, *t);
    return TRUE;
}

BOOL CDialogBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CWnd* owner = GetParent();
    if (!owner)
        return FALSE;
    // The parent's answer is dropped: once a parent exists, the command counts as handled.
    owner->SendMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
}

LRESULT CDialogBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        RECT r;
        GetClientRect(&r);
        if (dc)
            dc->FillRect(&r, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}
