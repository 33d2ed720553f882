// The tab strip's mouse: hit testing, presses and held scroll buttons,
// selection and highlights, hover, and the notifications to the parent.
#include "client/custom_tab_ctrl.h"

#include <cstring>

#include "platform/base/clock.h"

namespace {

// The close button comes first because it shares one column with its neighbour; HitTest takes the
// first match, so that column belongs to the close button.
constexpr int kButtonHits[] = {kTabHitClose, kTabHitFirst, kTabHitPrevious, kTabHitNext, kTabHitLast};
constexpr UINT kScrollTickMs = 100;
// Checked at each 100 ms tick, so a held button steps at about every third tick, roughly 300 ms
// apart.
constexpr DWORD kScrollRepeatMs = 250;

}  // namespace

// Returns a button's hit code, a tab's index or kTabHitNothing. Buttons come before tabs, as tabs
// that do not fit can run on beneath a trailing button area.
int CCustomTabCtrl::HitTest(CPoint point) const
{
    const Metrics m = StripMetrics();
    CPoint p = point;
    // A vertical strip runs from bottom to top: with length 200, client point (5, 190) becomes
    // (10, 5) on the strip.
    if (Has(TABSTYLE_VERTICAL))
        p = CPoint(m.length - point.y, point.x);
    if (p.y >= 0 && p.y < m.thickness) {
        const TabButtonArea area = ButtonArea();
        for (int hit : kButtonHits)
            if (GetButtonState(hit) && TabButtonHitColumns(area, hit).Contains(p.x))
                return hit;
    }
    // Where two regions share a point, the lower index wins.
    for (int i = 0; i < GetItemCount(); ++i) {
        const CustomTabItem& item = *m_items[size_t(i)];
        if (item.state != kTabHidden && item.region.PtInRegion(p))
            return i;
    }
    return kTabHitNothing;
}

// Sends at once and returns the parent's answer, or 0 without a parent. The parent may destroy the
// strip or change its tabs during the call, so callers test the window afterwards. For a hit that
// is no tab, text, data and flags stay zero.
LRESULT CCustomTabCtrl::NotifyParent(UINT code, int index, CPoint point)
{
    CWnd* parent = GetParent();
    if (!parent)
        return 0;
    CustomTabNotify n{};
    n.hdr = NMHDR{m_hWnd, UINT_PTR(GetDlgCtrlID()), code};
    n.item = index;
    n.point = point;
    if (const CustomTabItem* item = GetItem(index)) {
        std::strncpy(n.text, item->text.c_str(), sizeof n.text - 1);  // bounded: labels are at most 30 bytes
        n.data = item->data;
        n.labelRect = item->labelRect;
        n.selected = item->selected;
        n.highlighted = item->highlighted;
    }
    return parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&n));
}

void CCustomTabCtrl::StepFor(int hit)
{
    switch (hit) {
    case kTabHitFirst: RecalcLayout(Layout::ToFirst); break;
    case kTabHitPrevious: RecalcLayout(Layout::PreviousStep); break;
    case kTabHitNext: RecalcLayout(Layout::NextStep); break;
    case kTabHitLast: RecalcLayout(Layout::ToLast); break;
    default: return;
    }
    Invalidate(FALSE);
}

// The handle is copied to a local because members must not be read once a notification has
// destroyed the control.
bool CCustomTabCtrl::ProcessClick(int hit, CPoint point, UINT flags)
{
    const HWND self = m_hWnd;
    // With the capture, the button's release arrives even when the pointer has left the strip.
    // m_pressed tells OnMouseMove where the press began.
    SetCapture();
    m_pressed = hit;
    if (hit == kTabHitNothing)
        return true;
    if (hit == kTabHitClose) {
        // Only the parent acts on it (it saw NM_CLICK with the code).
        ButtonState(hit) = 3;
        RecalcLayout(Layout::Plain);
        Invalidate(FALSE);
        return true;
    }
    // The codes left below 0 are the scroll buttons. The first step comes at once, and the timer
    // repeats it while the button stays pressed.
    if (hit < 0) {
        ButtonState(hit) = 3;
        StepFor(hit);
        m_lastStep = GetTickCount();
        SetTimer(kScrollTimer, kScrollTickMs);
        return true;
    }
    const BOOL ctrl = (flags & MK_CONTROL) != 0;
    // With Ctrl the click only toggles the highlight and leaves the selection alone.
    if (Has(TABSTYLE_MULTI_HIGHLIGHT) && ctrl) {
        HighlightItem(hit, TRUE, ctrl);
    } else {
        const int before = m_selected;
        SelectItem(hit, TRUE, ctrl);
        // Clicking the tab that is already selected sends no TABN_SELCHANGE.
        if (m_selected != before) {
            NotifyParent(TABN_SELCHANGE, m_selected, point);
            if (!IsWindow(self))
                return false;
        }
    }
    NotifyHighlightChanges(point);
    return IsWindow(self);
}

// Reports, in index order, the changes marked by the latest HighlightItem. The count is read again
// on each pass, and indexes stay usable where an iterator would not.
void CCustomTabCtrl::NotifyHighlightChanges(CPoint point)
{
    const HWND self = m_hWnd;
    // The parent may change the tabs while it hears of them.
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_items[size_t(i)]->highlightChanged) {
            NotifyParent(TABN_HIGHLIGHTCHANGE, i, point);
            if (!IsWindow(self))
                return;
        }
}

int CCustomTabCtrl::SelectItem(int index, BOOL fromMouse, BOOL ctrlHeld)
{
    if (!ValidIndex(index))
        return kTabBadIndex;
    // Must precede the layout, because MakeVisible scrolls to a tab only when its state marks it
    // as selected or last.
    MoveSelection(index);
    if (fromMouse) {
        // A click scrolls no further than needed, so the tabs move little under the pointer; a
        // call from code starts the view at the tab.
        RecalcLayout(Layout::MakeVisible, index);
    } else {
        m_firstVisible = index;
        RecalcLayout(Layout::Refit);
    }
    Invalidate(FALSE);
    HighlightItem(index, fromMouse, ctrlHeld);
    return kTabOk;
}

// Without Ctrl the tab becomes highlighted and the others lose it, except the selected one.
// SelectItem has moved the selection by then, so a plain click on tab 2 with 0 and 1 highlighted
// clears both and marks three changes. A tab already highlighted changes nothing, and the others
// keep theirs.
int CCustomTabCtrl::HighlightItem(int index, BOOL fromMouse, BOOL ctrlHeld)
{
    if (!Has(TABSTYLE_MULTI_HIGHLIGHT))
        return kTabNoHighlightStyle;
    if (!ValidIndex(index))
        return kTabBadIndex;
    // The marks describe one call only; old ones would be reported again.
    for (auto& item : m_items)
        item->highlightChanged = FALSE;
    CustomTabItem& tab = *m_items[size_t(index)];
    if (!ctrlHeld) {
        if (!tab.highlighted) {
            tab.highlighted = TRUE;
            tab.highlightChanged = TRUE;
            for (int i = 0; i < GetItemCount(); ++i) {
                CustomTabItem& other = *m_items[size_t(i)];
                if (i != index && i != m_selected && other.highlighted) {
                    other.highlighted = FALSE;
                    other.highlightChanged = fromMouse;
                }
            }
        }
    } else if (index != m_selected) {
        tab.highlighted = !tab.highlighted;
        tab.highlightChanged = fromMouse;
    }
    if (fromMouse)
        RecalcLayout(Layout::MakeVisible, index);
    Invalidate(FALSE);
    return kTabOk;
}

void CCustomTabCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    const HWND self = m_hWnd;
    const int hit = HitTest(point);
    // The parent hears of the click before the selection changes, so it still sees the old state.
    NotifyParent(NM_CLICK, hit, point);
    if (!IsWindow(self) || !ProcessClick(hit, point, flags))
        return;
    CWnd::OnLButtonDown(flags, point);
}

void CCustomTabCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    const HWND self = m_hWnd;
    const int hit = HitTest(point);
    // The second press of a double click arrives here and not in OnLButtonDown, so it is processed
    // as a press too, and fast clicks on a scroll button each count.
    if (!ProcessClick(hit, point, flags))
        return;
    if (hit >= 0) {
        m_pressed = kTabHitNothing;
        // Selecting may have scrolled the tabs or the parent may have changed them, so editing
        // starts only if the same tab is still under the pointer. EditLabel returns when editing
        // ends, and NM_DBLCLK follows it.
        if (HitTest(point) == hit)
            EditLabel(hit, TRUE);
        if (!IsWindow(self))
            return;
    }
    NotifyParent(NM_DBLCLK, hit, point);
    if (IsWindow(self))
        CWnd::OnLButtonDblClk(flags, point);
}

void CCustomTabCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    // Shown buttons return to normal; a state of 0 means not shown and must stay 0.
    for (int& state : m_buttons)
        if (state)
            state = 1;
    KillTimer(kScrollTimer);
    m_pressed = kTabHitNothing;
    if (GetCapture() == this)
        ReleaseCapture();
    if (AnyButtonShown())
        Invalidate(FALSE);
    CWnd::OnLButtonUp(flags, point);
}

void CCustomTabCtrl::OnMouseMove(UINT flags, CPoint point)
{
    // Tracking ends after one leave message, so each move asks for it again.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
    TrackMouseEvent(&track);
    const int hit = HitTest(point);
    for (int button : kButtonHits) {
        int& state = ButtonState(button);
        if (!state)
            continue;
        // A pressed button looks pressed only under the pointer. Dragged off, it turns normal and
        // OnTimer finds nothing to repeat; back on it, state 3 resumes the steps. A press begun
        // elsewhere makes no button hot.
        if (hit != button)
            state = 1;
        else if (m_pressed == button)
            state = 3;
        else if (m_pressed != kTabHitNothing || (flags & MK_LBUTTON))
            state = 1;
        else
            state = 2;
    }
    if (AnyButtonShown())
        Invalidate(FALSE);
    CWnd::OnMouseMove(flags, point);
}

void CCustomTabCtrl::OnMouseLeave()
{
    for (int& state : m_buttons)
        if (state)
            state = 1;
    // Leaving the strip also ends the repeat, until another press starts the timer.
    KillTimer(kScrollTimer);
    if (AnyButtonShown())
        Invalidate(FALSE);
    CWnd::OnMouseLeave();
}

void CCustomTabCtrl::OnTimer(UINT_PTR id)
{
    if (id != kScrollTimer) {
        CWnd::OnTimer(id);
        return;
    }
    for (int hit : {kTabHitFirst, kTabHitPrevious, kTabHitNext, kTabHitLast})
        if (GetButtonState(hit) == 3) {
            // The unsigned difference stays right when the tick count wraps around to 0.
            if (GetTickCount() - m_lastStep >= kScrollRepeatMs) {
                StepFor(hit);
                m_lastStep = GetTickCount();
            }
            break;
        }
}

// Right clicks are only reported, with the hit under the pointer; selection and highlights stay as
// they are.
void CCustomTabCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    const HWND self = m_hWnd;
    NotifyParent(NM_RCLICK, HitTest(point), point);
    if (IsWindow(self))
        CWnd::OnRButtonDown(flags, point);
}

void CCustomTabCtrl::OnRButtonDblClk(UINT flags, CPoint point)
{
    const HWND self = m_hWnd;
    NotifyParent(NM_RDBLCLK, HitTest(point), point);
    if (IsWindow(self))
        CWnd::OnRButtonDblClk(flags, point);
}
