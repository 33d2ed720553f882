// The tab strip's tabs and their layout: widths from the labels, the button
// area, scrolling by the first visible tab, and docking.
#include "client/custom_tab_ctrl.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "platform/gui/resources.h"

// The class is registered here so that it exists before a window is created for this object. The
// fonts must be ready before the first layout, which measures labels.
CCustomTabCtrl::CCustomTabCtrl()
{
    RegisterWindowClass();
    LOGFONT lf{};
    ::GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    CreateFonts(lf);
}

CCustomTabCtrl::~CCustomTabCtrl() = default;

void CCustomTabCtrl::RegisterWindowClass()
{
    WNDCLASS wc{};
    // Later controls find the class already there and return, so registration takes place once.
    if (GetClassInfo(AfxGetInstanceHandle(), kClassName, &wc))
        return;
    wc = WNDCLASS{CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, AfxGetInstanceHandle(), LoadCursor(nullptr, IDC_ARROW),
                  reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1), kClassName};
    if (!AfxRegisterClass(&wc))
        throw std::runtime_error("the window class CCustomTabCtrl cannot be registered");
}

// Replaces both fonts. The old ones are deleted first, since each object can hold only one handle.
// If the requested font fails, lf is refilled from the stock font, so the bold font derives from
// the one really in use.
void CCustomTabCtrl::CreateFonts(const LOGFONT& font)
{
    m_font.DeleteObject();
    m_boldFont.DeleteObject();
    LOGFONT lf = font;
    if (!m_font.CreateFontIndirect(&lf)) {
        ::GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        m_font.CreateFontIndirect(&lf);
    }
    lf.lfWeight = FW_BOLD;
    m_boldFont.CreateFontIndirect(&lf);
}

void CCustomTabCtrl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    // The qualified call skips this class's own ModifyStyle with its highlight handling.
    // WS_CLIPCHILDREN keeps the strip's painting off child windows.
    CWnd::ModifyStyle(0, WS_CLIPCHILDREN);
    RecalcLayout(Layout::Refit);
}

// Gives null for an index that is not a tab, which NotifyParent relies on when it passes a
// button's hit code. The pointer survives later insertions, as the vector moves only the
// unique_ptr and not the item.
const CustomTabItem* CCustomTabCtrl::GetItem(int index) const
{
    return ValidIndex(index) ? m_items[size_t(index)].get() : nullptr;
}

int CCustomTabCtrl::InsertItem(int index, const char* text, DWORD data)
{
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > GetItemCount())
        return kTabBadIndex;
    const std::string label = text ? text : "";
    if (label.size() > size_t(kTabLabelMaxInserted))
        return kTabTextTooLong;
    try {
        auto item = std::make_unique<CustomTabItem>();
        item->text = label;
        item->data = data;
        m_items.insert(m_items.begin() + index, std::move(item));
    } catch (const std::bad_alloc&) {
        return kTabOutOfMemory;
    }
    // Keeps the same tab selected: with tab 2 selected, inserting at 1 makes it 3. With no
    // selection m_selected is -1, below any valid index, and stays so.
    if (m_selected >= index)
        ++m_selected;
    RecalcLayout(Layout::Refit);
    Invalidate(FALSE);
    return index;
}

// Keeps m_selected and the items' selected flags in step. The index must be valid, as it is not
// checked here. Neither layout nor highlights change.
void CCustomTabCtrl::MoveSelection(int index)
{
    if (ValidIndex(m_selected))
        m_items[size_t(m_selected)]->selected = FALSE;
    m_selected = index;
    m_items[size_t(index)]->selected = TRUE;
}

int CCustomTabCtrl::SetCurSel(int index)
{
    if (!ValidIndex(index))
        return kTabBadIndex;
    MoveSelection(index);
    // Only a starting point: Refit moves the first visible tab back to the left when the tabs
    // after it would leave room.
    m_firstVisible = index;
    RecalcLayout(Layout::Refit);
    Invalidate(FALSE);
    return kTabOk;
}

int CCustomTabCtrl::SetItemData(int index, DWORD data)
{
    if (!ValidIndex(index))
        return kTabBadIndex;
    m_items[size_t(index)]->data = data;
    return kTabOk;
}

BOOL CCustomTabCtrl::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    // Highlights do not outlive the style. When it comes, the selected tab starts out highlighted;
    // with both masks set, the clearing runs first.
    if (remove & TABSTYLE_MULTI_HIGHLIGHT)
        for (auto& item : m_items)
            item->highlighted = FALSE;
    if ((add & TABSTYLE_MULTI_HIGHLIGHT) && ValidIndex(m_selected))
        m_items[size_t(m_selected)]->highlighted = TRUE;
    CWnd::ModifyStyle(remove, add, flags);
    RecalcLayout(Layout::Refit);
    Invalidate(FALSE);
    return TRUE;
}

void CCustomTabCtrl::SetControlFont(const LOGFONT& font, BOOL redraw)
{
    // Without redraw the tabs keep the widths of the old font until the next RecalcLayout.
    CreateFonts(font);
    if (redraw) {
        RecalcLayout(Layout::Refit);
        Invalidate(FALSE);
    }
}

int CCustomTabCtrl::GetButtonState(int hit) const
{
    // Shares the switch in ButtonState and only reads through it.
    return const_cast<CCustomTabCtrl*>(this)->ButtonState(hit);
}

int& CCustomTabCtrl::ButtonState(int hit)
{
    switch (hit) {
    case kTabHitPrevious: return m_buttons[0];
    case kTabHitNext: return m_buttons[1];
    case kTabHitFirst: return m_buttons[2];
    case kTabHitLast: return m_buttons[3];
    // Any code not listed lands on the close button's slot, so pass button codes only.
    default: return m_buttons[4];
    }
}

bool CCustomTabCtrl::AnyButtonShown() const
{
    return std::any_of(m_buttons.begin(), m_buttons.end(), [](int s) { return s != 0; });
}

// Turns the client size into strip terms: a vertical strip 24 wide and 200 high has thickness 24
// and length 200.
CCustomTabCtrl::Metrics CCustomTabCtrl::StripMetrics() const
{
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    const bool vertical = (GetStyle() & TABSTYLE_VERTICAL) != 0;
    return vertical ? Metrics{client.Width(), client.Height()} : Metrics{client.Height(), client.Width()};
}

// The button count comes from the states and not from the style bits, so RecalcLayout must update
// the states before it asks for the area.
TabButtonArea CCustomTabCtrl::ButtonArea() const
{
    const Metrics m = StripMetrics();
    const int scroll = GetButtonState(kTabHitPrevious) ? (GetButtonState(kTabHitFirst) ? 4 : 2) : 0;
    return TabButtonArea{m.thickness, m.length, GetButtonState(kTabHitClose) != 0, scroll, Has(TABSTYLE_BUTTONS_AFTER)};
}

// Every label is measured in the bold font, so widths do not change with the selection. A memory
// DC is enough for that.
int CCustomTabCtrl::CalcItemWidths()
{
    const int H = StripMetrics().thickness;
    const bool top = Has(TABSTYLE_TOP);
    const int upper = top ? 0 : 1, lower = top ? H - 2 : H - 1;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* previous = dc.SelectObject(&m_boldFont);
    std::vector<int> widths;
    for (auto& item : m_items) {
        CRect r(0, 0, 0, 0);
        if (!item->text.empty())
            dc.DrawText(item->text, &r, DT_SINGLELINE | DT_CALCRECT);
        widths.push_back(std::max(0, int(r.Width())));
    }
    dc.SelectObject(previous);
    // With fixed widths every tab takes the width of the widest label.
    if (Has(TABSTYLE_FIXED_WIDTH) && !widths.empty())
        std::fill(widths.begin(), widths.end(), *std::max_element(widths.begin(), widths.end()));
    int x = 0, right = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const int t = widths[i];
        // With H = 20 and a label 40 wide, the first tab covers 0 to 64, its label 10 to 54, and
        // the next tab starts at 54.
        m_items[i]->laidRect = CRect(x, upper, x + H + t + 4, lower);
        m_items[i]->laidLabelRect = CRect(x + H / 2, upper, x + H / 2 + t + 4, lower);
        right = x + H + t + 4;
        x += H + t + 4 - H / 2;  // neighbours overlap by H / 2
    }
    return right;
}

// Turns the laid rectangles, which start at 0, into places on the strip, and sets each tab's state
// from its position relative to m_firstVisible. It changes m_firstVisible only to bring it into
// range, so it can be called again after every scrolling step.
void CCustomTabCtrl::LayoutItems()
{
    const int H = StripMetrics().thickness;
    const bool top = Has(TABSTYLE_TOP);
    const int count = GetItemCount();
    m_firstVisible = std::clamp(m_firstVisible, 0, std::max(0, count - 1));
    // Shift so that the first visible tab starts exactly where tabs start.
    const int shift = count ? m_tabsStart - m_items[size_t(m_firstVisible)]->laidRect.left : 0;
    for (int i = 0; i < count; ++i) {
        CustomTabItem& item = *m_items[size_t(i)];
        // Tabs further left than the one just before the first visible are hidden. They get no
        // label rectangle, and HitTest passes over them.
        if (i < m_firstVisible - 1) {
            item.state = kTabHidden;
            item.rect = item.laidRect;
            item.rect.OffsetRect(shift, 0);
            item.labelRect.SetRectEmpty();
        } else if (i == m_firstVisible - 1) {
            item.state = item.selected ? kTabClippedSelected : kTabClipped;
            // The tab just before the first visible one shows only as a stub H / 2 wide, in the
            // room that its overlap with the next tab leaves.
            item.rect = CRect(m_tabsStart, 1, m_tabsStart + H / 2, H - 1);
            item.labelRect.SetRectEmpty();
        } else {
            item.state = (item.selected || i == count - 1) ? kTabWholeFront : kTabWhole;
            item.rect = item.laidRect;
            item.rect.OffsetRect(shift, 0);
            item.labelRect = item.laidLabelRect;
            item.labelRect.OffsetRect(shift, 0);
        }
        // Comes after state and rectangles are set, since HitTest goes by the region and must
        // match the new place.
        item.MakeRegion(top);
    }
}

// Brings button states, widths and places up to date, then applies the request by moving
// m_firstVisible. The order matters: the states decide the button area, the area decides where
// tabs start and end, and the requests compare tabs with those limits.
void CCustomTabCtrl::RecalcLayout(Layout request, int index)
{
    const Metrics m = StripMetrics();
    const bool close = Has(TABSTYLE_CLOSE_BUTTON);
    int& closeState = ButtonState(kTabHitClose);
    // The maximum shows a hidden button as normal but keeps a hot or pressed one as it is, so a
    // layout during a press does not release it.
    closeState = close ? std::max(closeState, 1) : 0;
    const int total = CalcItemWidths();
    const bool atEnd = Has(TABSTYLE_BUTTONS_AFTER);

    // The scroll buttons vanish when there is nothing to scroll. A close button alone takes (H -
    // 3) + 3 = H columns, hence the thickness: with H = 20 and length 200, tabs up to 180 wide
    // fit. Every tab is then in view, so scrolling requests have no effect.
    if (Has(TABSTYLE_AUTOHIDE_BUTTONS) && (GetItemCount() < 2 || total <= m.length - (close ? m.thickness : 0))) {
        for (int hit : {kTabHitFirst, kTabHitPrevious, kTabHitNext, kTabHitLast})
            ButtonState(hit) = 0;
        m_firstVisible = 0;
        const int area = TabButtonAreaLength(ButtonArea());
        m_tabsStart = atEnd ? 0 : area;
        m_usableEnd = atEnd ? m.length - area : m.length;
        LayoutItems();
        if (request == Layout::PlaceEditor)
            PlaceLabelEditor();
        return;
    }
    for (int hit : {kTabHitPrevious, kTabHitNext})
        ButtonState(hit) = std::max(ButtonState(hit), 1);
    for (int hit : {kTabHitFirst, kTabHitLast})
        ButtonState(hit) = Has(TABSTYLE_FOUR_BUTTONS) ? std::max(ButtonState(hit), 1) : 0;
    if (m_items.empty())
        return;
    const int area = TabButtonAreaLength(ButtonArea());
    m_tabsStart = atEnd ? 0 : area;
    m_usableEnd = atEnd ? m.length - area : m.length;

    // The cases below read the tabs' current rectangles and states, so these must first match the
    // new widths and limits.
    LayoutItems();
    const int last = GetItemCount() - 1;
    switch (request) {
    case Layout::PreviousStep:
        if (m_firstVisible > 0)
            --m_firstVisible;
        break;
    case Layout::NextStep:
        // Steps on only while the last tab still runs past the usable end.
        if (LastRight() > m_usableEnd && m_firstVisible < last)
            ++m_firstVisible;
        break;
    case Layout::MakeVisible:
        if (!ValidIndex(index))
            break;
        // The stub to the left needs one step back to become whole.
        if (index == m_firstVisible - 1) {
            --m_firstVisible;
            break;
        }
        // Scrolls right one tab at a time and lays out again, since each step moves the
        // rectangles. It stops once the tab ends in view or has reached the start, which also
        // covers a tab wider than the strip. Only a selected or last tab has the state tested
        // here, so others do not scroll.
        while (m_firstVisible < index) {
            const CustomTabItem& item = *m_items[size_t(index)];
            if (item.state != kTabWholeFront || item.rect.right <= m_usableEnd || item.rect.left <= m_tabsStart)
                break;
            ++m_firstVisible;
            LayoutItems();
        }
        break;
    case Layout::ToFirst: m_firstVisible = 0; break;
    case Layout::ToLast:
        // Starts from the last tab alone, then LayoutAndFit brings back as many tabs before it as
        // fit.
        m_firstVisible = last;
        LayoutItems();
        LayoutAndFit();
        break;
    case Layout::Refit: LayoutAndFit(); break;
    case Layout::PlaceEditor:
    case Layout::Plain: break;
    }
    // Most cases only change m_firstVisible, so the tabs are placed once more. The editor follows,
    // as it needs the final label rectangle.
    LayoutItems();
    if (request == Layout::PlaceEditor)
        PlaceLabelEditor();
}

// Shows as many tabs as fit, ending with the last, when the last one ends
// short of the usable length.
void CCustomTabCtrl::LayoutAndFit()
{
    LayoutItems();
    if (LastRight() >= m_usableEnd)
        return;
    // Steps back until the last tab reaches the usable end or no tab is left, then undoes the last
    // step. With tabs starting at 0, 54 and 108, the last ending at 172, and room for 130, the end
    // goes 64, 118, 172, and the first visible tab becomes 1. Index -1 must not reach LayoutItems,
    // which would reset it to 0 and keep the loop going.
    while (m_firstVisible >= 0 && LastRight() < m_usableEnd) {
        if (--m_firstVisible >= 0)
            LayoutItems();
    }
    ++m_firstVisible;
    LayoutItems();
}

void CCustomTabCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A strip without area, as when its parent is minimised, keeps its layout and scroll position.
    if (cx > 0 && cy > 0) {
        RecalcLayout(Layout::Refit);
        Invalidate(FALSE);
    }
}

// Takes the strip's place from the rectangle the parent is sharing out and shrinks that rectangle
// for the windows that follow. Only the strip's own thickness is kept; along its length it fills
// what is left. With a height of 25 and TABSTYLE_TOP, the rest then starts 25 lower.
void CCustomTabCtrl::OnSizeParent(AFX_SIZEPARENTPARAMS* layout)
{
    if (!layout)
        return;
    CRect own;
    GetWindowRect(&own);
    // A reference, so that changes reach the parent's structure; place is a copy and keeps the
    // original edges.
    CRect& rest = *reinterpret_cast<CRect*>(&layout->rect);
    CRect place = rest;
    const bool top = Has(TABSTYLE_TOP);
    if (Has(TABSTYLE_VERTICAL)) {
        if (top)
            place.right = place.left + own.Width(), rest.left = place.right;
        else
            place.left = place.right - own.Width(), rest.right = place.left;
    } else {
        if (top)
            place.bottom = place.top + own.Height(), rest.top = place.bottom;
        else
            place.top = place.bottom - own.Height(), rest.bottom = place.top;
    }
    MoveWindow(&place, TRUE);
    Invalidate(FALSE);
}

LRESULT CCustomTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZEPARENT) {
        OnSizeParent(reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam));
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CCustomTabCtrl::OnDestroy()
{
    KillTimer(kScrollTimer);
    if (m_editor) {
        // Editing is marked as over before the editor's window goes, so messages sent during its
        // destruction do not find it still running.
        m_editing = false;
        m_editor->DestroyWindow();
        m_editor.reset();
    }
    CWnd::OnDestroy();
}
