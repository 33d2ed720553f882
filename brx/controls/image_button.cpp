/*
 * Runs and paints an owner-drawn button with up to two icons, a set of state colours and a
 * tooltip. PreSubclassWindow reads the button type before replacing it with the owner-drawn one,
 * so m_checkbox and m_default hold what the style can no longer tell. Mouse, focus and click
 * handlers change the state flags and ask for a repaint; DrawItem then paints background, border,
 * icon and caption in that order. Icons come in through SetStateIcons, which takes over the
 * handles.
 */
#include "brx/controls/image_button.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui/resources.h"

namespace {

constexpr int kIconGap = 3;
constexpr int kMaxTipWidth = 400;
constexpr DWORD kTypeBits = 0x1F;

}  // namespace

// One limited shift is applied to all three channels, so their differences survive. RGB(200, 100,
// 50) shifted by 80 moves only 55, to RGB(255, 155, 105); shifted by -80 it moves 50, to RGB(150,
// 50, 0). A colour with a channel at 255 cannot get brighter.
COLORREF ShiftColour(COLORREF colour, int shift)
{
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    if (shift > 0)
        shift = std::min({shift, 255 - r, 255 - g, 255 - b});
    else
        shift = std::max({shift, -r, -g, -b});
    return RGB(BYTE(r + shift), BYTE(g + shift), BYTE(b + shift));
}

HICON CreateGreyIcon(HICON icon)
{
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return nullptr;
    HICON grey = nullptr;
    // An icon's hotspot is its centre, so twice the hotspot gives the size: 16 means 32 pixels.
    const int width = int(2 * info.xHotspot);
    const int height = int(2 * info.yHotspot);
    const SIZE source = GetBitmapSize(info.hbmColor);
    if (width > 0 && height > 0 && source.cx > 0 && source.cy > 0) {
        BITMAPINFO header{};
        header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        header.bmiHeader.biWidth = source.cx;
        header.bmiHeader.biHeight = -source.cy;  // top-down rows
        header.bmiHeader.biPlanes = 1;
        // At 32 bits a pixel the rows need no padding, which the index arithmetic below relies on.
        header.bmiHeader.biBitCount = 32;
        header.bmiHeader.biCompression = BI_RGB;
        std::vector<BYTE> in(size_t(source.cx) * size_t(source.cy) * 4);
        // Zero-filled, so skipped black pixels and any area beyond the source bitmap come out
        // black.
        std::vector<BYTE> out(size_t(width) * size_t(height) * 4, 0);
        if (GetDIBits(nullptr, info.hbmColor, 0, UINT(source.cy), in.data(), &header, DIB_RGB_COLORS) == source.cy) {
            for (int y = 0; y < std::min(height, int(source.cy)); ++y) {
                for (int x = 0; x < std::min(width, int(source.cx)); ++x) {
                    const BYTE* p = &in[(size_t(y) * size_t(source.cx) + size_t(x)) * 4];
                    if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                        continue;  // pure black stays as it is
                    // The bytes lie in blue, green, red order. Pure green gives 0.587 * 255, cut
                    // to 149.
                    const BYTE v = BYTE(0.587 * p[1] + 0.114 * p[0] + 0.299 * p[2]);
                    BYTE* q = &out[(size_t(y) * size_t(width) + size_t(x)) * 4];
                    q[0] = q[1] = q[2] = v;
                }
            }
            HBITMAP colour = CreateBitmap(width, height, 1, 32, out.data());
            if (colour) {
                // The grey icon is made with the original's mask and so keeps its shape.
                // CreateIconIndirect copies both bitmaps, which is why they can be deleted
                // afterwards.
                ICONINFO made{TRUE, info.xHotspot, info.yHotspot, info.hbmMask, colour};
                grey = CreateIconIndirect(&made);
                DeleteObject(colour);
            }
        }
    }
    // GetIconInfo creates these two bitmaps for the caller, so every path after its success has to
    // end here.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return grey;
}

CImageButton::CImageButton() { ResetColors(FALSE); }

BOOL CImageButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CButton::Create(caption, style, rect, parent, id))
        return FALSE;
    PreSubclassWindow();
    return TRUE;
}

CImageButton::~CImageButton()
{
    ClearImages(true);
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.DestroyWindow();
}

void CImageButton::Repaint()
{
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

// With destroy false the handles are only forgotten. SetStateIcons needs that once it has
// destroyed the icons that are not coming back.
void CImageButton::ClearImages(bool destroy)
{
    for (StateIcon* held : {&m_first, &m_second}) {
        if (destroy && held->icon)
            DestroyIcon(held->icon);
        *held = StateIcon{};
    }
}

bool CImageButton::AdoptIcon(HICON icon, StateIcon& into)
{
    // Stored before the check, so that ClearImages(true) in SetStateIcons also destroys an icon
    // that turns out to be unusable.
    into.icon = icon;
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return false;
    into.width = int(2 * info.xHotspot);
    into.height = int(2 * info.yHotspot);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return true;
}

int CImageButton::LoadStateIcons(UINT iconId, UINT secondId)
{
    // Both icons are loaded from the module found for the first one.
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(iconId), RT_GROUP_ICON);
    auto first = reinterpret_cast<HICON>(LoadImage(module, MAKEINTRESOURCE(iconId), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
    HICON second = nullptr;
    if (secondId == kGreyCopyId)
        second = kGreyCopy;
    else if (secondId != 0)
        second = reinterpret_cast<HICON>(LoadImage(module, MAKEINTRESOURCE(secondId), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
    return SetStateIcons(first, second);
}

int CImageButton::SetStateIcons(HICON icon, HICON second)
{
    // An icon passed in again is kept, not destroyed under the caller.
    if (m_first.icon && m_first.icon != icon && m_first.icon != second)
        DestroyIcon(m_first.icon);
    if (m_second.icon && m_second.icon != icon && m_second.icon != second)
        DestroyIcon(m_second.icon);
    ClearImages(false);

    if (icon && !AdoptIcon(icon, m_first)) {
        ClearImages(true);
        return 1;
    }
    if (second) {
        // The copy is made from the new first icon and is owned like any other second icon.
        if (second == kGreyCopy)
            second = CreateGreyIcon(icon);
        if (!second || !AdoptIcon(second, m_second)) {
            ClearImages(true);
            return 1;
        }
    }
    Repaint();
    return 0;
}

int CImageButton::SetStateColor(BYTE index, COLORREF colour, BOOL repaint)
{
    if (index >= kColourCount)
        return kBadIndex;
    m_colours[index] = colour;
    if (repaint)
        Repaint();
    return 0;
}

int CImageButton::ShiftStateColor(BYTE index, short shift, BOOL repaint)
{
    if (index >= kColourCount)
        return kBadIndex;
    if (shift < -255 || shift > 255)
        return kBadShift;
    // Shifts build on the stored result, and a limited one is not undone by its opposite: red 200
    // with +80 stops at 255, and -80 then gives 175.
    m_colours[index] = ShiftColour(m_colours[index], shift);
    if (repaint)
        Repaint();
    return 0;
}

// Relies on the order of the colour indexes: even ones are backgrounds, odd ones texts. Colours
// set by a caller are lost, also when OnSysColorChange calls this.
int CImageButton::ResetColors(BOOL repaint)
{
    for (BYTE i = 0; i < kColourCount; ++i)
        m_colours[i] = GetSysColor(i % 2 == 0 ? COLOR_BTNFACE : COLOR_BTNTEXT);
    if (repaint)
        Repaint();
    return 0;
}

void CImageButton::EnsureToolTip()
{
    // Called for each message through PreTranslateMessage, so an existing tooltip returns at once.
    // Without a window there is nothing to attach it to yet, and a later call tries again.
    if (m_toolTip.GetSafeHwnd() || !GetSafeHwnd())
        return;
    if (m_toolTip.Create(this, 0)) {
        // Stays inactive until SetTipText supplies a text.
        m_toolTip.Activate(FALSE);
        m_toolTip.SetMaxTipWidth(kMaxTipWidth);
    }
}

void CImageButton::SetTipText(LPCSTR text, BOOL activate)
{
    if (!text)
        return;
    EnsureToolTip();
    if (!m_toolTip.GetSafeHwnd())
        return;
    // A single tool with id 1 covers the client area; later calls only replace its text.
    if (m_toolTip.GetToolCount() == 0) {
        RECT client{};
        GetClientRect(&client);
        m_toolTip.AddTool(this, text, &client, 1);
    }
    m_toolTip.UpdateTipText(text, this, 1);
    m_toolTip.Activate(activate);
}

void CImageButton::PreSubclassWindow()
{
    // Has to be read before ModifyStyle below wipes the type.
    const DWORD style = GetStyle() & 0xFF;
    // Every type with the check-box bit (value 2) counts as a check box.
    m_checkbox = (style & BS_CHECKBOX) ? 1 : 0;
    if ((style & kTypeBits) == BS_DEFPUSHBUTTON)
        m_default = 1;
    // Button types are numbers, not separate flags, so all the type bits are cleared first. A
    // BS_RADIOBUTTON (4) left in place would turn BS_OWNERDRAW (0x0B) into 0x0F.
    ModifyStyle(kTypeBits, BS_OWNERDRAW, SWP_FRAMECHANGED);
    CButton::PreSubclassWindow();
}

BOOL CImageButton::PreTranslateMessage(MSG* msg)
{
    EnsureToolTip();
    // The tooltip sees the button's mouse messages only through this relay; without it no tip
    // would appear.
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.RelayEvent(msg);
    // A quick second click is an ordinary click.
    if (msg->message == WM_LBUTTONDBLCLK)
        msg->message = WM_LBUTTONDOWN;
    return CButton::PreTranslateMessage(msg);
}

void CImageButton::DrawItem(DRAWITEMSTRUCT* dis)
{
    // A checked check box is drawn as pressed even with the mouse button up.
    m_pressed = (dis->itemState & ODS_SELECTED) || (m_checkbox && m_check) ? 1 : 0;
    m_focused = (dis->itemState & ODS_FOCUS) ? 1 : 0;
    m_disabled = (dis->itemState & ODS_DISABLED) ? 1 : 0;
    CDC* dc = CDC::FromHandle(dis->hDC);
    if (!dc)
        return;
    dc->SetBkMode(TRANSPARENT);
    RECT item = dis->rcItem;
    DrawBackground(dc, &item);
    if (m_pressed || m_hover)
        DrawBorder(dc, &item);
    const std::string caption = GetWindowText();
    // DrawStateIcon moves the left edge of this rectangle past the icon, so it must run before
    // DrawCaption. Without an icon the caption gets the whole item.
    RECT captionRect = item;
    if (m_first.icon)
        DrawStateIcon(dc, !caption.empty(), &item, &captionRect, m_pressed, m_disabled);
    if (!caption.empty())
        DrawCaption(dc, caption.c_str(), &item, &captionRect, m_pressed, m_disabled);
}

int CImageButton::DrawBackground(CDC* dc, RECT* rect)
{
    // Hovering or pressing outranks the focus.
    const BYTE index = (m_hover || m_pressed) ? kBackActive : m_focused ? kBackFocused : kBackNormal;
    CBrush brush(m_colours[index]);
    dc->FillRect(rect, &brush);
    return 0;
}

int CImageButton::DrawBorder(CDC*, RECT*) { return 0; }

int CImageButton::DrawStateIcon(CDC* dc, BOOL hasCaption, RECT* item, RECT* caption, BOOL pressed, BOOL disabled)
{
    // A push button shows the second icon at rest and the first while hovered or pressed. A check
    // box ignores hovering: first means checked, second unchecked. Without a second icon the first
    // serves for both.
    const bool active = pressed || (!m_checkbox && m_hover);
    const StateIcon& shown = active || !m_second.icon ? m_first : m_second;
    CRect image(*item);
    if (hasCaption) {
        image.left += kIconGap;
        // A 16 pixel icon pushes the caption 19 pixels to the right.
        caption->left += kIconGap + shown.width;
    } else {
        image.left = item->left + (CRect(*item).Width() - shown.width) / 2;
    }
    image.top = item->top + (CRect(*item).Height() - shown.height) / 2;
    // The one-pixel shift mimics a key going down. A check box stays put, because pressed is a
    // lasting state there.
    if (pressed && !m_checkbox)
        image.OffsetRect(1, 1);
    return ::DrawState(dc->GetSafeHdc(), nullptr, nullptr, reinterpret_cast<LPARAM>(shown.icon), 0, image.left,
                       image.top, image.Width(), image.Height(), DST_ICON | (disabled ? DSS_DISABLED : 0));
}

int CImageButton::DrawStateBitmap(CDC*, BOOL, RECT*, RECT*, BOOL, BOOL) { return 0; }

int CImageButton::DrawCaption(CDC* dc, LPCSTR text, RECT* /*item*/, RECT* caption, BOOL pressed, BOOL disabled)
{
    CRect area(*caption);
    if (pressed && !m_checkbox)
        area.OffsetRect(1, 1);
    // Centre the wrapped text block in the space beside the icon.
    CRect measured = area;
    // DT_CALCRECT draws nothing and only resizes the rectangle. It needs the same wrapping flag as
    // the drawing calls, or the block would be centred by the wrong size.
    dc->DrawText(text, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    measured.OffsetRect((area.Width() - measured.Width()) / 2, (area.Height() - measured.Height()) / 2);
    dc->SetBkMode(TRANSPARENT);
    if (disabled) {
        // The light copy goes one pixel down and right, then the shadow copy over it gives an
        // engraved look. The reverse order would cover the dark text.
        measured.OffsetRect(1, 1);
        dc->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
        dc->DrawText(text, -1, &measured, DT_WORDBREAK | DT_CENTER);
        measured.OffsetRect(-1, -1);
        dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
        return dc->DrawText(text, -1, &measured, DT_WORDBREAK | DT_CENTER);
    }
    const bool active = m_hover || pressed;
    dc->SetTextColor(m_colours[active ? kTextActive : kTextNormal]);
    dc->SetBkColor(m_colours[active ? kBackActive : kBackNormal]);
    return dc->DrawText(text, -1, &measured, DT_WORDBREAK | DT_CENTER);
}

void CImageButton::CancelHover()
{
    // Several handlers may report the end of the same hover; only the first one causes a repaint.
    if (!m_hover)
        return;
    m_hover = 0;
    Repaint();
}

void CImageButton::OnMouseMove(UINT flags, CPoint point)
{
    CButton::OnMouseMove(flags, point);
    // Pressed elsewhere and dragged here: not lit.
    if ((flags & MK_LBUTTON) && !m_hover)
        return;
    CPoint screen = point;
    ClientToScreen(&screen);
    // While the button holds the mouse capture, moves arrive from outside it too, so the window
    // under the cursor decides.
    CWnd* under = WindowFromPoint(screen);
    if (under && under->GetSafeHwnd() == GetSafeHwnd()) {
        if (!m_hover) {
            m_hover = 1;
            Repaint();
            // A leave request is used up when it fires, so it is made anew each time hovering
            // starts. Without it the button would stay lit after the cursor has gone.
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetSafeHwnd(), 0};
            _TrackMouseEvent(&track);
        }
    } else {
        CancelHover();
    }
}

void CImageButton::OnMouseLeave() { CancelHover(); }

void CImageButton::OnKillFocus(CWnd* newWnd)
{
    CButton::OnKillFocus(newWnd);
    CancelHover();
}

void CImageButton::OnCancelMode()
{
    CButton::OnCancelMode();
    CancelHover();
}

void CImageButton::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CButton::OnActivate(state, other, minimized);
    if (state == WA_INACTIVE)
        CancelHover();
}

void CImageButton::OnEnable(BOOL enable)
{
    CButton::OnEnable(enable);
    if (enable)
        return;
    if (CWnd* parent = GetParent()) {
        // The search can come round to this button again when no other control takes the focus;
        // the parent gets it then.
        CWnd* next = parent->GetNextDlgTabItem(this, FALSE);
        if (next && next != this)
            next->SetFocus();
        else
            parent->SetFocus();
    }
    CancelHover();
}

void CImageButton::OnSysColorChange()
{
    CButton::OnSysColorChange();
    ResetColors(TRUE);
}

UINT CImageButton::OnGetDlgCode()
{
    // The button's own flag decides, whatever the owner-drawn type reports.
    const UINT code = CButton::OnGetDlgCode() & ~(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
    // m_default is first set from the original style in PreSubclassWindow and then follows
    // BM_SETSTYLE.
    return code | (m_default ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

BOOL CImageButton::OnClicked()
{
    SetFocus();
    // An owner-drawn button keeps no check state of its own, so it is toggled here and BM_GETCHECK
    // answers from m_check.
    if (m_checkbox) {
        m_check = !m_check;
        Repaint();
    }
    return FALSE;  // the parent hears of the click too
}

BOOL CImageButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
        return OnClicked();
    return CButton::OnChildNotify(message, wParam, lParam, result);
}

HBRUSH CImageButton::CtlColor(CDC*, UINT) { return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); }

LRESULT CImageButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_SETCHECK:
        if (m_checkbox) {
            // There are only two states: indeterminate counts as checked. A push button ignores
            // the message.
            m_check = (wParam == BST_CHECKED || wParam == BST_INDETERMINATE) ? 1 : 0;
            Repaint();
        }
        return 0;
    case BM_GETCHECK:
        return m_check;
    // Dialogs send this message to move the default button, so the request is kept in m_default
    // while the window stays owner-drawn. The bits 0x14 are the type bits that BS_OWNERDRAW (0x0B)
    // lacks; clearing them and setting 0x0B yields exactly that type.
    case BM_SETSTYLE: {
        const DWORD type = DWORD(wParam) & kTypeBits;
        if (type == BS_DEFPUSHBUTTON)
            m_default = 1;
        else if (type == BS_PUSHBUTTON)
            m_default = 0;
        // Stays owner-drawn whatever type was asked for.
        return DefWindowProc(BM_SETSTYLE, (wParam & ~WPARAM(0x14)) | WPARAM(BS_OWNERDRAW), lParam);
    }
    default:
        return CButton::WindowProc(message, wParam, lParam);
    }
}
