/*
 * Draws a report list's column header and answers questions about its items. The control keeps no
 * columns of its own: each query finds the parent list through List() and reads its column array,
 * so changes in the list show up at the next query or paint. Without a CListCtrl parent the count
 * is 0, lookups fail and only the background is painted. Messages and painting both take item
 * positions from GetItemRect, which keeps them in agreement.
 */
#include "platform/gui/header_ctrl.h"

#include "platform/gui/list_ctrl.h"

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

CListCtrl* CHeaderCtrl::List() const { return dynamic_cast<CListCtrl*>(GetParent()); }

int CHeaderCtrl::HeightFor(CFont* font)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // SelectObject returns the font that was in place; it is put back below so that the DC does
    // not end while still holding the caller's font.
    CFont* old = dc.SelectObject(font ? font : CFont::FromHandle(reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    // Adds 8 pixels of room around the text: a 16-pixel font gives 24. If no metrics were
    // obtained, tm is still zero and the result is 12 + 8 = 20.
    return (tm.tmHeight > 0 ? tm.tmHeight : 12) + 8;
}

int CHeaderCtrl::GetItemCount() const
{
    CListCtrl* list = List();
    return list ? list->GetColumnCount() : 0;
}

BOOL CHeaderCtrl::GetItemRect(int index, RECT* rect) const
{
    CListCtrl* list = List();
    if (!list || !rect || index < 0 || index >= list->GetColumnCount())
        return FALSE;
    RECT client{};
    GetClientRect(&client);
    int x = 0;
    // An item starts where the widths before it end. With widths 50, 80 and 30, item 1 runs from
    // 50 to 130.
    for (int i = 0; i < index; ++i)
        x += list->Columns()[static_cast<size_t>(i)].width;
    *rect = RECT{x, 0, x + list->Columns()[static_cast<size_t>(index)].width, client.bottom};
    return TRUE;
}

std::string CHeaderCtrl::GetItemText(int index) const
{
    CListCtrl* list = List();
    if (!list || index < 0 || index >= list->GetColumnCount())
        return {};
    return list->Columns()[static_cast<size_t>(index)].text;
}

LRESULT CHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case HDM_GETITEMCOUNT:
        return GetItemCount();
    case HDM_GETITEMRECT:
        return GetItemRect(static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam));
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// Claims the erase as done, because OnPaint fills the whole client area itself; erasing first
// would only add flicker.
BOOL CHeaderCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CHeaderCtrl::OnPaint()
{
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    dc.FillSolidRect(&client, face);
    CListCtrl* list = List();
    if (!list)
        return;
    CFont* font = list->GetFont();
    CFont* old = dc.SelectObject(font && font->m_hObject
                                     ? font
                                     : CFont::FromHandle(reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < list->GetColumnCount(); ++i) {
        RECT item{};
        GetItemRect(i, &item);
        // A column of zero width gets no border or text.
        if (item.right <= item.left)
            continue;
        dc.Draw3dRect(&item, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        const CListCtrl::Column& column = list->Columns()[static_cast<size_t>(i)];
        UINT align = column.format == LVCFMT_RIGHT    ? DT_RIGHT
                     : column.format == LVCFMT_CENTER ? DT_CENTER
                                                      : DT_LEFT;
        RECT text = item;
        // Keeps the text 6 pixels away from the borders on either side; what does not fit ends in
        // an ellipsis.
        text.left += 6;
        text.right -= 6;
        dc.DrawText(column.text, &text, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    dc.SelectObject(old);
}
