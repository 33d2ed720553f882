// Messages to virtual handlers, and the default window procedure.
#include <cstring>

#include "platform/gui/controls.h"
#include "platform/gui/window_state.h"

using platform::gui::FindState;

namespace {
// Turns a raw window message into a typed call on a virtual handler and supplies the behaviour
// used when no handler steps in. OnWndMsg unpacks wParam and lParam and tells its caller whether
// the message was taken, with the answer in *result. Most base handlers simply call Default(),
// while notifications from child controls are offered back to the control through OnChildNotify.
// DefWindowProc works on the window's State for text, font and background brush, and passes cursor
// and wheel messages up to the parent.
CPoint PointOf(LPARAM lp) { return CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); }
}  // namespace

// TRUE means the message was handled. The FALSE paths leave *result alone, so its value counts
// only after TRUE. Handlers that return void leave r at 0, and that is the answer reported for
// them.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT r = 0;
    switch (message) {
    case WM_CREATE: r = OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam)); break;
    case WM_DESTROY: OnDestroy(); break;
    case WM_NCDESTROY: OnNcDestroy(); break;
    case WM_CLOSE: OnClose(); break;
    case WM_PAINT: OnPaint(); break;
    case WM_ERASEBKGND: r = OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam))); break;
    case WM_TIMER: OnTimer(wParam); break;
    case WM_SIZE: OnSize(UINT(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
    case WM_MOVE: OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
    case WM_SHOWWINDOW: OnShowWindow(BOOL(wParam), UINT(lParam)); break;
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); break;
    case WM_SETFOCUS: OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam))); break;
    case WM_KILLFOCUS: OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam))); break;
    case WM_ENABLE: OnEnable(BOOL(wParam)); break;
    case WM_ACTIVATE:
        // The low word of wParam is the activation state; the high word is non-zero when the
        // window is minimized.
        OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam) != 0);
        break;
    case WM_CANCELMODE: OnCancelMode(); break;
    case WM_SYSCOLORCHANGE: OnSysColorChange(); break;
    case WM_CAPTURECHANGED: OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam))); break;
    // PointOf sign-extends each half of lParam, so a captured mouse left of the window keeps its
    // negative position: a low word of 0xFFFB becomes x = -5.
    case WM_MOUSEMOVE: OnMouseMove(UINT(wParam), PointOf(lParam)); break;
    case WM_LBUTTONDOWN: OnLButtonDown(UINT(wParam), PointOf(lParam)); break;
    case WM_LBUTTONUP: OnLButtonUp(UINT(wParam), PointOf(lParam)); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(UINT(wParam), PointOf(lParam)); break;
    case WM_RBUTTONDOWN: OnRButtonDown(UINT(wParam), PointOf(lParam)); break;
    case WM_RBUTTONUP: OnRButtonUp(UINT(wParam), PointOf(lParam)); break;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(UINT(wParam), PointOf(lParam)); break;
    case WM_MBUTTONDOWN: OnMButtonDown(UINT(wParam), PointOf(lParam)); break;
    case WM_MBUTTONUP: OnMButtonUp(UINT(wParam), PointOf(lParam)); break;
    case WM_MOUSEWHEEL:
        // The delta is the signed high word, so 0xFF88 becomes -120. The point is in screen
        // coordinates, unlike that of the button and move messages.
        r = OnMouseWheel(LOWORD(wParam), short(HIWORD(wParam)), PointOf(lParam));
        break;
    case WM_MOUSELEAVE: OnMouseLeave(); break;
    case WM_MOUSEHOVER: OnMouseHover(UINT(wParam), PointOf(lParam)); break;
    // The low word of lParam is the repeat count; the high word carries the scan code and the key
    // flags.
    case WM_KEYDOWN: OnKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_KEYUP: OnKeyUp(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_CHAR: OnChar(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_SYSKEYDOWN: OnSysKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_SETCURSOR:
        r = OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // The seven colour messages have consecutive numbers, so subtracting the first gives the
        // control type: WM_CTLCOLORSTATIC (0x0138) less WM_CTLCOLORMSGBOX (0x0132) is 6. The brush
        // handle itself travels back as the message result.
        r = reinterpret_cast<LRESULT>(OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                 FromHandle(reinterpret_cast<HWND>(lParam)),
                                                 message - WM_CTLCOLORMSGBOX));
        break;
    case WM_DRAWITEM:
        OnDrawItem(int(wParam), reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        // OnDrawItem returns nothing, so TRUE is reported whether a control or the default
        // processing took the item.
        r = TRUE;
        break;
    case WM_MEASUREITEM:
        OnMeasureItem(int(wParam), reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        r = TRUE;
        break;
    case WM_GETDLGCODE: r = OnGetDlgCode(); break;
    case WM_COPYDATA:
        r = OnCopyData(FromHandle(reinterpret_cast<HWND>(wParam)), reinterpret_cast<COPYDATASTRUCT*>(lParam));
        break;
    case WM_CONTEXTMENU: OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), PointOf(lParam)); break;
    case WM_HSCROLL:
        // lParam holds the scroll bar control, or null when the message comes from the window's
        // own bar. The cast is unchecked and relies on the sender's object being a CScrollBar.
        OnHScroll(LOWORD(wParam), HIWORD(wParam), static_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
        break;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam), HIWORD(wParam), static_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
        break;
    case WM_COMMAND: {
        // Reflection first: the control may take its own notification.
        auto control = reinterpret_cast<HWND>(lParam);
        // Menu and accelerator commands have no control handle in lParam, so they skip reflection
        // and go straight to OnCommand.
        if (CWnd* child = control ? FromHandle(control) : nullptr) {
            LRESULT cr = 0;
            if (child->OnChildNotify(message, wParam, lParam, &cr)) {
                *result = cr;
                return TRUE;
            }
            // The child's handler may have closed this window. Once the handle is gone the message
            // ends here as handled, with *result untouched, and OnCommand is not run on a dead
            // window.
            if (!m_hWnd)
                return TRUE;
        }
        if (!OnCommand(wParam, lParam))
            return FALSE;
        break;
    }
    case WM_NOTIFY: {
        LRESULT nr = 0;
        if (!OnNotify(wParam, lParam, &nr))
            return FALSE;
        r = nr;
        break;
    }
    default: return FALSE;
    }
    *result = r;
    return TRUE;
}

// The base class takes no command, so WM_COMMAND is reported as not handled. An override returns
// TRUE for the commands it has dealt with.
BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }

// Reflects the notification to the control that sent it. A null header, a sender without a CWnd or
// a control that declines all give FALSE. An override that does not call this version for the
// codes it leaves alone cuts its controls off from their own notifications.
BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    CWnd* child = header ? FromHandle(header->hwndFrom) : nullptr;
    return child && child->OnChildNotify(WM_NOTIFY, wParam, lParam, result);
}

// Runs on the control, not on the parent, and TRUE stops the parent's own handling. This version
// answers just the colour messages; WM_COMMAND, WM_NOTIFY and the owner-draw messages get FALSE,
// so a control class overrides it to take those.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* result)
{
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // A control picks its colours in CtlColor, on the same DC the parent was given. A null
        // brush hands the choice back to the parent.
        HBRUSH brush = CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), message - WM_CTLCOLORMSGBOX);
        if (brush) {
            *result = reinterpret_cast<LRESULT>(brush);
            return TRUE;
        }
    }
    return FALSE;
}

HBRUSH CWnd::CtlColor(CDC*, UINT) { return nullptr; }

// This handler and those below it down to OnVScroll ignore their parameters and call Default(),
// which takes none. Changed values that an override passes to its base handler therefore go no
// further.
int CWnd::OnCreate(CREATESTRUCT*) { return int(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return BOOL(Default()); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
UINT CWnd::OnGetDlgCode() { return UINT(Default()); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return BOOL(Default()); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }

// Asks the control first and falls back to the default colours. It reads the message from
// m_currentMsg instead of its parameters, so it works only while a colour message is being
// dispatched to this window.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* wnd, UINT)
{
    // The copy keeps the three message values fixed even if the control's handler leads to other
    // messages for this window.
    MSG m = m_currentMsg;
    if (wnd) {
        LRESULT r = 0;
        if (wnd->OnChildNotify(m.message, m.wParam, m.lParam, &r))
            return reinterpret_cast<HBRUSH>(r);
    }
    return reinterpret_cast<HBRUSH>(Default());
}

// Offers the item to the control that owns it, named by hwndItem. A control takes it by returning
// TRUE from OnChildNotify; r is dropped because this handler has no result. The control gets 0 for
// wParam and must read its id from the structure.
void CWnd::OnDrawItem(int, DRAWITEMSTRUCT* dis)
{
    CWnd* child = dis ? FromHandle(dis->hwndItem) : nullptr;
    LRESULT r = 0;
    if (child && child->OnChildNotify(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(dis), &r))
        return;
    Default();
}

void CWnd::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    // The measure structure carries no window handle, so the control is found by its id. A menu
    // item has no control behind it and goes to the default.
    CWnd* child = mis && mis->CtlType != ODT_MENU ? GetDlgItem(id) : nullptr;
    LRESULT r = 0;
    if (child && child->OnChildNotify(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(mis), &r))
        return;
    Default();
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    State* st = m_state;
    switch (message) {
    case WM_ERASEBKGND: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        // Answering 0 says the background was not erased, which is the case without a class brush.
        if (!st || !dc || !st->classBrush)
            return 0;
        RECT r;
        GetClientRect(&r);
        HBRUSH brush = st->classBrush;
        // A small value is a colour index plus one, not a real handle: COLOR_WINDOW is 5, so a
        // stored 6 becomes GetSysColorBrush(5). The plus one keeps index 0 distinct from a null
        // brush.
        if (reinterpret_cast<UINT_PTR>(brush) <= COLOR_COUNT + 1)  // COLOR_xxx + 1, as Windows allows
            brush = GetSysColorBrush(int(reinterpret_cast<UINT_PTR>(brush)) - 1);
        dc->FillRect(&r, brush);
        return 1;
    }
    case WM_PAINT: {
        CPaintDC dc(this);  // validates
        return 0;
    }
    // Closing destroys the window by default. A window that wants to ask first or stay open
    // handles WM_CLOSE in OnClose and does not go on to the default.
    case WM_CLOSE: DestroyWindow(); return 0;
    case WM_SETTEXT:
        if (st) {
            // A null text is stored as an empty string, since building a string from a null
            // pointer is undefined.
            st->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            InvalidateRect(nullptr, TRUE);
        }
        return TRUE;
    case WM_GETTEXT: {
        // A size of 0 must be refused before the subtraction below, where 0 - 1 would wrap to a
        // huge count.
        if (!st || wParam == 0 || !lParam)
            return 0;
        // wParam counts the terminating zero. With the text Hello and a size of 4, three bytes are
        // copied, the zero goes to index 3 and 3 is returned.
        size_t n = std::min(st->text.size(), size_t(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), st->text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return LRESULT(n);
    }
    // The terminator is not counted, so a caller sizing a buffer for WM_GETTEXT adds one.
    case WM_GETTEXTLENGTH: return st ? LRESULT(st->text.size()) : 0;
    case WM_SETFONT:
        if (st) {
            // Just the handle is kept, so the font must outlive its use by this window.
            st->font = reinterpret_cast<HFONT>(wParam);
            if (lParam)
                InvalidateRect(nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT: return st ? reinterpret_cast<LRESULT>(st->font) : 0;
    case WM_SETCURSOR: {
        // The parent decides first; then the class cursor in the client area.
        CWnd* parent = st && st->parent ? FromHandle(st->parent) : nullptr;
        // The parent's own default does the same with its parent, so the outermost ancestor is
        // asked first. An ancestor may set its class cursor and still answer FALSE; the child then
        // sets its own over it.
        if (parent && parent->SendMessage(WM_SETCURSOR, wParam, lParam))
            return TRUE;
        if (short(LOWORD(lParam)) == HTCLIENT)
            ::SetCursor(st && st->classCursor ? st->classCursor : LoadCursor(nullptr, IDC_ARROW));
        return FALSE;
    }
    case WM_MOUSEWHEEL: {
        CWnd* parent = st && st->parent ? FromHandle(st->parent) : nullptr;
        // An unhandled wheel turn climbs from parent to parent until a window takes it or the top
        // is reached. The parameters need no change on the way because the point is in screen
        // coordinates.
        return parent ? parent->SendMessage(message, wParam, lParam) : 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: {
        if (CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam))) {
            // The colours are set on the DC itself, and the brush returned below matches the text
            // background, so a label blends into its surroundings.
            dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
            dc->SetBkColor(GetSysColor(COLOR_BTNFACE));
        }
        // This is a shared system brush; whoever receives it must not delete it.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR: {
        if (CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam))) {
            dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
            dc->SetBkColor(GetSysColor(COLOR_WINDOW));
        }
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    // Each point counts as client area, so by default no caption or border hits are reported.
    case WM_NCHITTEST: return HTCLIENT;
    case WM_MOUSEACTIVATE: return 1;
    default: return 0;
    }
}
