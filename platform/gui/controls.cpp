// Static texts and buttons drawn with GDI as their Windows classes draw them.
#include "platform/gui/controls.h"

#include "platform/gui/window_state.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace {

// Asks the parent for the control's colours (WM_CTLCOLORxxx); the brush it
// returns fills the background (the hollow brush fills nothing).
HBRUSH ControlColours(CWnd* control, CDC& dc, UINT message)
{
    // A control without a parent gets the default colours from its own DefWindowProc. The parent
    // may also set colours in the DC, so callers ask before they draw text; they fill with the
    // brush but never delete it.
    CWnd* parent = control->GetParent();
    LRESULT r = parent ? parent->SendMessage(message, reinterpret_cast<WPARAM>(dc.m_hDC),
                                             reinterpret_cast<LPARAM>(control->m_hWnd))
                       : control->DefWindowProc(message, reinterpret_cast<WPARAM>(dc.m_hDC),
                                                reinterpret_cast<LPARAM>(control->m_hWnd));
    return reinterpret_cast<HBRUSH>(r);
}

void SelectControlFont(CWnd* control, CDC& dc)
{
    // Zero from WM_GETFONT means no font was set, and the stock GUI font stands in.
    auto font = reinterpret_cast<HFONT>(control->SendMessage(WM_GETFONT));
    dc.SelectObject(font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
}

void SendOwnerDraw(CWnd* control, UINT type, UINT state, CDC& dc)
{
    // The record lives on this stack frame, which is enough because SendMessage returns only after
    // the parent has handled it. Its pointer must not be kept.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = type;
    dis.CtlID = UINT(control->GetDlgCtrlID());
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    dis.hwndItem = control->m_hWnd;
    dis.hDC = dc.m_hDC;
    control->GetClientRect(&dis.rcItem);
    if (CWnd* parent = control->GetParent())
        parent->SendMessage(WM_DRAWITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
}

// Packs the control id in the low word and the code in the high word: id 100 with code 1 gives
// 0x10064. Without a parent nothing is sent.
void Notify(CWnd* control, UINT code)
{
    if (CWnd* parent = control->GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(control->GetDlgCtrlID(), int(code)),
                            reinterpret_cast<LPARAM>(control->m_hWnd));
}

}  // namespace

// CStatic.
BOOL CStatic::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "STATIC", text, style | WS_CHILD, rect, parent, id);
}

HICON CStatic::SetIcon(HICON icon)
{
    // The previous icon goes back to the caller; neither icon is destroyed here.
    HICON previous = m_icon;
    m_icon = icon;
    Invalidate();
    return previous;
}
HICON CStatic::GetIcon() const { return m_icon; }

HBITMAP CStatic::SetBitmap(HBITMAP bitmap)
{
    HBITMAP previous = m_bitmap;
    m_bitmap = bitmap;
    Invalidate();
    return previous;
}
HBITMAP CStatic::GetBitmap() const { return m_bitmap; }

// Draws nothing by default; derived classes override it for SS_OWNERDRAW, and OnChildNotify calls
// it when WM_DRAWITEM is handed back to the control.
void CStatic::DrawItem(DRAWITEMSTRUCT*) {}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CStatic::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: return 1;  // painted with the text
    case WM_PAINT: {
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        DWORD style = GetStyle();
        // The low five bits hold one type value, not flags, so it is compared with ==.
        // SS_CENTERIMAGE | SS_CENTER (0x201) gives type 1, SS_CENTER.
        DWORD type = style & 0x1F;
        // Owner drawing comes before the background fill, so whoever draws the item must cover the
        // whole rectangle.
        if (type == SS_OWNERDRAW) {
            SendOwnerDraw(this, ODT_STATIC, IsWindowEnabled() ? 0 : ODS_DISABLED, dc);
            return 0;
        }
        HBRUSH brush = ControlColours(this, dc, WM_CTLCOLORSTATIC);
        if (brush)
            dc.FillRect(&r, brush);
        // An icon or bitmap type with no image set falls through and is drawn as text.
        if (type == SS_ICON && m_icon) {
            dc.DrawIcon(0, 0, m_icon);
            return 0;
        }
        if (type == SS_BITMAP && m_bitmap) {
            CDC memory;
            memory.CreateCompatibleDC(&dc);
            // A bitmap can be selected into only one DC at a time, so the old object is put back
            // before the memory DC goes, leaving m_bitmap free for the next paint.
            HGDIOBJ old = memory.SelectObject(static_cast<HGDIOBJ>(m_bitmap));
            SIZE s = GetBitmapSize(m_bitmap);
            dc.BitBlt(0, 0, s.cx, s.cy, &memory, 0, 0, SRCCOPY);
            memory.SelectObject(old);
            return 0;
        }
        if (type == SS_BLACKRECT) {
            dc.FillSolidRect(&r, GetSysColor(COLOR_WINDOWFRAME));
            return 0;
        }
        SelectControlFont(this, dc);
        UINT format = DT_WORDBREAK | DT_EXPANDTABS;
        if (type == SS_CENTER)
            format |= DT_CENTER;
        else if (type == SS_RIGHT)
            format |= DT_RIGHT;
        if (style & SS_NOPREFIX)
            format |= DT_NOPREFIX;
        // DT_VCENTER works only on a single line, so word breaking has to be taken out.
        if (style & SS_CENTERIMAGE)
            format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
        // Comes after ControlColours so that grey replaces the parent's text colour when the
        // control is disabled.
        if (!IsWindowEnabled())
            dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
        dc.SetBkMode(TRANSPARENT);
        std::string text = GetWindowText();
        dc.DrawText(text, &r, format);
        return 0;
    }
    // Clicks reach the parent only with SS_NOTIFY; without it they are swallowed here.
    case WM_LBUTTONDOWN:
        if (GetStyle() & SS_NOTIFY)
            Notify(this, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (GetStyle() & SS_NOTIFY)
            Notify(this, STN_DBLCLK);
        return 0;
    // The two messages differ: STM_SETICON carries the icon in wParam, STM_SETIMAGE the image type
    // in wParam and the handle in lParam. A type other than IMAGE_BITMAP is taken as an icon.
    case STM_SETICON: return reinterpret_cast<LRESULT>(SetIcon(reinterpret_cast<HICON>(wParam)));
    case STM_SETIMAGE:
        return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(SetBitmap(reinterpret_cast<HBITMAP>(lParam)))
                                      : reinterpret_cast<LRESULT>(SetIcon(reinterpret_cast<HICON>(lParam)));
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// CButton.
BOOL CButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "BUTTON", caption, style | WS_CHILD, rect, parent, id);
}

// Check and push state are read and set through messages, so they pass through the same
// DefWindowProc code as requests sent to the window handle.
int CButton::GetCheck() const { return int(const_cast<CButton*>(this)->SendMessage(BM_GETCHECK)); }
void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check)); }
UINT CButton::GetState() const { return UINT(const_cast<CButton*>(this)->SendMessage(BM_GETSTATE)); }
void CButton::SetState(BOOL highlight) { SendMessage(BM_SETSTATE, WPARAM(highlight)); }
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFF; }
void CButton::SetButtonStyle(UINT style, BOOL redraw) { SendMessage(BM_SETSTYLE, style, redraw); }

HICON CButton::SetIcon(HICON icon)
{
    HICON previous = m_icon;
    m_icon = icon;
    Invalidate();
    return previous;
}

HBITMAP CButton::SetBitmap(HBITMAP bitmap)
{
    HBITMAP previous = m_bitmap;
    m_bitmap = bitmap;
    Invalidate();
    return previous;
}

void CButton::DrawItem(DRAWITEMSTRUCT*) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

// Shared end of a mouse click, a space key press and BM_CLICK. Automatic types change their check
// first, so the parent already reads the new state when BN_CLICKED arrives; other types leave the
// check to the parent. A three-state button goes 0, 1, 2 and back to 0, since (2 + 1) % 3 is 0.
void CButton::Click()
{
    DWORD type = GetStyle() & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX)
        SendMessage(BM_SETCHECK, m_check ? BST_UNCHECKED : BST_CHECKED);
    else if (type == BS_AUTO3STATE)
        SendMessage(BM_SETCHECK, WPARAM((m_check + 1) % 3));
    else if (type == BS_AUTORADIOBUTTON)
        SendMessage(BM_SETCHECK, BST_CHECKED);
    Notify(this, BN_CLICKED);
}

// Paints from current state alone, in one of three looks: check boxes and radio buttons, group
// boxes, and push buttons for what remains. The parent is asked for its brush first, then the text
// colour is set here, so the parent's own text colour does not last.
void CButton::PaintStandard(CDC& dc)
{
    CRect r;
    GetClientRect(&r);
    DWORD style = GetStyle();
    DWORD type = style & BS_TYPEMASK;
    HBRUSH brush = ControlColours(this, dc, WM_CTLCOLORBTN);
    SelectControlFont(this, dc);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(IsWindowEnabled() ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
    std::string text = GetWindowText();
    bool checkLike = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
                     type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    if (checkLike) {
        if (brush)
            dc.FillRect(&r, brush);
        // A 13-pixel box centred vertically: in a control 20 high, (20 - 13) / 2 gives top 3 and
        // bottom 16.
        CRect box(r.left, r.top + (r.Height() - 13) / 2, r.left + 13, r.top + (r.Height() - 13) / 2 + 13);
        dc.FillSolidRect(&box, GetSysColor(COLOR_WINDOW));
        dc.Draw3dRect(&box, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
        if (m_check) {
            // The mark is the box less 3 pixels on each side, so 7 by 7; the third state is shown
            // in grey.
            CRect mark = box;
            mark.DeflateRect(3, 3);
            dc.FillSolidRect(&mark, GetSysColor(m_check == 2 ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
        }
        CRect label(box.right + 4, r.top, r.right, r.bottom);
        dc.DrawText(text, &label, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        return;
    }
    if (type == BS_GROUPBOX) {
        CSize s = dc.GetTextExtent(text);
        // The frame starts half a text height down, so that the caption sits on its top line. For
        // text 40 by 16 the line is at 8 and the caption band runs from 8 to 52. Only that band is
        // filled, which hides the line behind the text and leaves the inside of the group
        // untouched.
        CRect frame(r.left, r.top + s.cy / 2, r.right, r.bottom);
        dc.Draw3dRect(&frame, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
        CRect label(r.left + 8, r.top, r.left + 8 + s.cx + 4, r.top + s.cy);
        if (brush)
            dc.FillRect(&label, brush);
        dc.DrawText(text, &label, DT_SINGLELINE | DT_CENTER);
        return;
    }
    // Push buttons.
    dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    bool isDefault = type == BS_DEFPUSHBUTTON;
    CRect edge = r;
    if (isDefault) {
        dc.Draw3dRect(&edge, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
        // Moves the button face inside the dark border that marks the default button.
        edge.DeflateRect(1, 1);
    }
    dc.DrawFrameControl(&edge, DFC_BUTTON, DFCS_BUTTONPUSH | (m_pushed ? DFCS_PUSHED : 0));
    CRect label = r;
    if (m_pushed)
        label.OffsetRect(1, 1);
    if (m_icon) {
        SIZE size{32, 32};
        ICONINFO info{};
        // GetIconInfo hands over two bitmaps that the caller must delete, or each paint would leak
        // them. The size is read before that; 32 by 32 stays when the call fails.
        if (GetIconInfo(m_icon, &info)) {
            size = GetBitmapSize(info.hbmColor);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
        }
        // Centres the icon in the label, which has already moved by one pixel if the button is
        // pushed. In a label 80 wide a 32-pixel icon starts at 24.
        dc.DrawState(CPoint(label.left + (label.Width() - size.cx) / 2, label.top + (label.Height() - size.cy) / 2),
                     size, m_icon, DST_ICON | (IsWindowEnabled() ? 0 : DSS_DISABLED));
    } else {
        dc.DrawText(text, &label, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    if (::GetFocus() == m_hWnd) {
        CRect focus = r;
        focus.DeflateRect(4, 4);
        dc.DrawFocusRect(&focus);
    }
}

// Keeps the press state in two flags: m_tracking is set while a mouse press is under way, m_pushed
// while the button looks pressed. Moving out of the button clears only m_pushed, so moving back in
// presses it again, and a release counts as a click only when m_pushed is still set.
LRESULT CButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD type = GetStyle() & BS_TYPEMASK;
    switch (message) {
    // Reports the background as erased; painting covers what it needs, which avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        CPaintDC dc(this);
        if (type == BS_OWNERDRAW) {
            UINT state = 0;
            if (m_pushed)
                state |= ODS_SELECTED;
            if (::GetFocus() == m_hWnd)
                state |= ODS_FOCUS;
            if (!IsWindowEnabled())
                state |= ODS_DISABLED;
            SendOwnerDraw(this, ODT_BUTTON, state, dc);
        } else {
            PaintStandard(dc);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (type != BS_GROUPBOX) {
            SetFocus();
            // Capture brings the moves and the release here even when the pointer has left the
            // button.
            SetCapture();
            m_tracking = true;
            m_pushed = true;
            Invalidate(FALSE);
            // Paints at once, so the pressed look does not wait for the queue to empty.
            UpdateWindow();
        }
        // The double click has also started a press above, so its release still gives a normal
        // click.
        if (message == WM_LBUTTONDBLCLK && (type == BS_OWNERDRAW || type == BS_RADIOBUTTON))
            Notify(this, BN_DOUBLECLICKED);
        return 0;
    case WM_MOUSEMOVE:
        if (m_tracking) {
            CRect r;
            GetClientRect(&r);
            bool inside = r.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            // Repaints only when the pointer crosses the edge, not on each move.
            if (inside != m_pushed) {
                m_pushed = inside;
                Invalidate(FALSE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (m_tracking) {
            // Both flags are settled before ReleaseCapture, because that sends WM_CAPTURECHANGED
            // back here; the result is kept in clicked. Click comes last, so the parent's handler
            // sees a button at rest.
            m_tracking = false;
            bool clicked = m_pushed;
            m_pushed = false;
            if (::GetCapture() == m_hWnd)
                ReleaseCapture();
            Invalidate(FALSE);
            if (clicked)
                Click();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // lParam names the window that gains the capture. Losing it to another window cancels the
        // press without a click.
        if (m_tracking && reinterpret_cast<HWND>(lParam) != m_hWnd) {
            m_tracking = false;
            m_pushed = false;
            Invalidate(FALSE);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && type != BS_GROUPBOX) {
            m_pushed = true;
            Invalidate(FALSE);
        }
        return 0;
    case WM_KEYUP:
        // A space release counts only if the button is still pushed, so a key pressed elsewhere
        // before the focus came here does not click.
        if (wParam == VK_SPACE && m_pushed) {
            m_pushed = false;
            Invalidate(FALSE);
            Click();
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus rectangle is part of the painted look, so it has to be redrawn on both
        // changes.
        Invalidate(FALSE);
        return 0;
    case BM_CLICK: Click(); return 0;
    case BM_GETCHECK: return m_check;
    case BM_SETCHECK:
        m_check = int(wParam);
        Invalidate(FALSE);
        return 0;
    // Joins the check value with the flag bits: checked (1), pushed (4) and focused (8) give 13.
    case BM_GETSTATE: return m_check | (m_pushed ? BST_PUSHED : 0) | (::GetFocus() == m_hWnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
        // Changes the look only; no click is sent to the parent.
        m_pushed = wParam != 0;
        Invalidate(FALSE);
        return 0;
    case BM_SETSTYLE:
        // Replaces just the low 16 bits, where the button styles are, and keeps the window styles
        // above them: 0x50010000 with wParam 1 becomes 0x50010001.
        SetWindowLong(m_hWnd, GWL_STYLE, LONG((GetStyle() & ~0xFFFFu) | (DWORD(wParam) & 0xFFFF)));
        if (lParam)
            Invalidate(FALSE);
        return 0;
    case WM_GETDLGCODE:
        // Tells dialog code what kind of button this is, so that it can find the default push
        // button and the radio buttons. Check boxes and group boxes answer with plain DLGC_BUTTON.
        switch (type) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        default: return DLGC_BUTTON;
        }
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
