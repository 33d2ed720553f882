/*
 * Keeps a report-style list in memory as columns and rows and paints it itself; public methods,
 * window messages and input handlers work on the same two vectors. Inserting or deleting rows
 * refits the scroll bar and invalidates the window, and OnPaint then draws from topRow_ down.
 * Painting, hit testing and row rectangles share HeaderHeight, RowHeight and topRow_, and these
 * must agree or clicks land on the wrong row. Clicks change the row states first and then notify
 * the parent, which can also recolour rows and cells by its replies to custom draw. Data methods
 * test m_hWnd before touching the window, so the list can be filled before it is created.
 */
#include "platform/gui/list_ctrl.h"

#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

namespace {

// Wraps a stock object, which belongs to the system, so callers may select it but must not delete
// it.
CFont* DefaultGuiFont() { return CFont::FromHandle(reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))); }

// Measures in a memory DC, so no window is needed; a null font means the default GUI font.
int TextHeight(CFont* font)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(font ? font : DefaultGuiFont());
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    // If the metrics cannot be read, tm stays zeroed and 12 stands in, so rows keep a usable
    // height.
    return tm.tmHeight > 0 ? tm.tmHeight : 12;
}

// size counts the terminator, so a long text is cut: "hello" with size 4 gives "hel". With a null
// buffer or a size below 1 nothing is written.
void CopyOut(const std::string& text, char* out, int size)
{
    if (!out || size <= 0)
        return;
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace

CListCtrl::CListCtrl() = default;
CListCtrl::~CListCtrl() = default;

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create(nullptr, nullptr, style | WS_CHILD, rect, parent, id))
        return FALSE;
    // The common control is subclassed by its object as it is created.
    PreSubclassWindow();
    return TRUE;
}

int CListCtrl::OnCreate(CREATESTRUCT* cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // With LVS_NOCOLUMNHEADER the header is still created but stays hidden, so LVM_GETHEADER and
    // GetHeaderCtrl have a window to return.
    DWORD headerStyle = WS_CHILD | ((cs->style & LVS_NOCOLUMNHEADER) ? 0 : WS_VISIBLE);
    if (!defaultHeader_.Create(nullptr, nullptr, headerStyle, RECT{0, 0, cs->cx, HeaderHeight()}, this, 0))
        return -1;
    headerWindow_ = defaultHeader_.m_hWnd;
    return 0;
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    return dynamic_cast<CHeaderCtrl*>(CWnd::FromHandle(headerWindow_));
}

// GetFont may give an object with no GDI font behind it, so m_hObject is checked as well.
CFont* CListCtrl::ListFont() const
{
    CFont* font = GetFont();
    return font && font->m_hObject ? font : DefaultGuiFont();
}

// Rows start at this y. It is 0 with LVS_NOCOLUMNHEADER; before the window exists there is no
// style to ask, and the height is worked out for a null font.
int CListCtrl::HeaderHeight() const
{
    if (m_hWnd && (GetStyle() & LVS_NOCOLUMNHEADER))
        return 0;
    return CHeaderCtrl::HeightFor(m_hWnd ? ListFont() : nullptr);
}

// Text height plus 4, or small image height plus 1 if larger: a 12 pixel font with 16 pixel images
// gives max(16, 17) = 17. The result must stay above zero, because VisibleRows and HitTest divide
// by it.
int CListCtrl::RowHeight() const
{
    int height = TextHeight(m_hWnd ? ListFont() : nullptr) + 4;
    int cx = 0, cy = 0;
    if (smallImages_ && smallImages_->GetImageSize(&cx, &cy))
        height = std::max(height, cy + 1);
    return height;
}

// Repaints both windows, since a column change moves the cells below as well as the headings.
void CListCtrl::RepaintHeader()
{
    if (headerWindow_)
        ::InvalidateRect(headerWindow_, nullptr, TRUE);
    if (m_hWnd)
        Invalidate();
}

// ---- columns

int CListCtrl::InsertColumn(int index, const LVCOLUMN* column)
{
    if (!column || index < 0)
        return -1;
    Column c;
    c.text = (column->mask & LVCF_TEXT) && column->pszText ? column->pszText : "";
    c.width = (column->mask & LVCF_WIDTH) ? column->cx : 0;
    c.format = (column->mask & LVCF_FMT) ? column->fmt : LVCFMT_LEFT;
    // Without LVCF_SUBITEM the column shows the subitem numbered by the index asked for, before
    // that index is clamped.
    c.subItem = (column->mask & LVCF_SUBITEM) ? column->iSubItem : index;
    // An index past the end appends: 99 with three columns becomes 3, which is also the value
    // returned.
    size_t at = std::min(static_cast<size_t>(index), columns_.size());
    columns_.insert(columns_.begin() + static_cast<std::ptrdiff_t>(at), c);
    RepaintHeader();
    return static_cast<int>(at);
}

// A width or subItem of -1 leaves its mask bit out, so the other overload applies its defaults:
// width 0 and a subitem equal to index.
int CListCtrl::InsertColumn(int index, const char* heading, int format, int width, int subItem)
{
    LVCOLUMN column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = const_cast<char*>(heading);
    column.fmt = format;
    if (width != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = width;
    }
    if (subItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = subItem;
    }
    return InsertColumn(index, &column);
}

BOOL CListCtrl::DeleteColumn(int index)
{
    if (index < 0 || index >= GetColumnCount())
        return FALSE;
    // Row texts stay as they are: cells are found by Column::subItem, not by column position, so
    // the remaining columns show the same texts as before.
    columns_.erase(columns_.begin() + index);
    RepaintHeader();
    return TRUE;
}

// Fills just the fields named in the mask. For LVCF_TEXT the caller provides the buffer and its
// size.
BOOL CListCtrl::GetColumn(int index, LVCOLUMN* column) const
{
    if (!column || index < 0 || index >= GetColumnCount())
        return FALSE;
    const Column& c = columns_[static_cast<size_t>(index)];
    if (column->mask & LVCF_FMT)
        column->fmt = c.format;
    if (column->mask & LVCF_WIDTH)
        column->cx = c.width;
    if (column->mask & LVCF_SUBITEM)
        column->iSubItem = c.subItem;
    if (column->mask & LVCF_TEXT)
        CopyOut(c.text, column->pszText, column->cchTextMax);
    return TRUE;
}

int CListCtrl::GetColumnWidth(int index) const
{
    return index >= 0 && index < GetColumnCount() ? columns_[static_cast<size_t>(index)].width : 0;
}

BOOL CListCtrl::SetColumnWidth(int index, int width)
{
    if (index < 0 || index >= GetColumnCount())
        return FALSE;
    columns_[static_cast<size_t>(index)].width = width;
    RepaintHeader();
    return TRUE;
}

// ---- rows

int CListCtrl::InsertItem(const LVITEM* item)
{
    if (!item || item->iItem < 0)
        return -1;
    Item row;
    // Subitem 0 has a slot from the start; SetItem adds further ones when they are needed.
    row.texts.resize(1);
    if ((item->mask & LVIF_TEXT) && item->pszText)
        row.texts[0] = item->pszText;
    if (item->mask & LVIF_IMAGE)
        row.image = item->iImage;
    if (item->mask & LVIF_PARAM)
        row.data = static_cast<DWORD_PTR>(item->lParam);
    if (item->mask & LVIF_STATE)
        row.state = item->state & item->stateMask;
    size_t at = std::min(static_cast<size_t>(item->iItem), items_.size());
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), row);
    UpdateScrollBar();
    if (m_hWnd)
        Invalidate();
    return static_cast<int>(at);
}

// LVIF_IMAGE is set even for the default image of -1, which means that no image is drawn.
int CListCtrl::InsertItem(int index, const char* text, int image)
{
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = const_cast<char*>(text);
    item.iImage = image;
    return InsertItem(&item);
}

// Text may belong to any subitem, but image, data and state are kept once per row and are taken
// only with iSubItem 0.
BOOL CListCtrl::SetItem(const LVITEM* item)
{
    if (!item || item->iItem < 0 || item->iItem >= GetItemCount() || item->iSubItem < 0)
        return FALSE;
    Item& row = items_[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT) {
        // Grow up to the subitem: setting subitem 3 on a row with one text resizes to 4 and leaves
        // 1 and 2 empty.
        if (row.texts.size() <= static_cast<size_t>(item->iSubItem))
            row.texts.resize(static_cast<size_t>(item->iSubItem) + 1);
        row.texts[static_cast<size_t>(item->iSubItem)] = item->pszText ? item->pszText : "";
    }
    if (item->iSubItem == 0) {
        if (item->mask & LVIF_IMAGE)
            row.image = item->iImage;
        if (item->mask & LVIF_PARAM)
            row.data = static_cast<DWORD_PTR>(item->lParam);
        if (item->mask & LVIF_STATE)
            row.state = (row.state & ~item->stateMask) | (item->state & item->stateMask);
    }
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

// Image, data and state are returned for any subitem, as they belong to the whole row. The caller
// must set stateMask, or no state bits come back.
BOOL CListCtrl::GetItem(LVITEM* item) const
{
    if (!item || item->iItem < 0 || item->iItem >= GetItemCount() || item->iSubItem < 0)
        return FALSE;
    const Item& row = items_[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT)
        CopyOut(GetItemText(item->iItem, item->iSubItem), item->pszText, item->cchTextMax);
    if (item->mask & LVIF_IMAGE)
        item->iImage = row.image;
    if (item->mask & LVIF_PARAM)
        item->lParam = static_cast<LPARAM>(row.data);
    if (item->mask & LVIF_STATE)
        item->state = row.state & item->stateMask;
    return TRUE;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const char* text)
{
    LVITEM change{};
    change.mask = LVIF_TEXT;
    change.iItem = item;
    change.iSubItem = subItem;
    change.pszText = const_cast<char*>(text);
    return SetItem(&change);
}

// A subitem beyond the stored texts reads as empty, so a row needs no slot for each column.
std::string CListCtrl::GetItemText(int item, int subItem) const
{
    if (item < 0 || item >= GetItemCount() || subItem < 0)
        return {};
    const Item& row = items_[static_cast<size_t>(item)];
    return static_cast<size_t>(subItem) < row.texts.size() ? row.texts[static_cast<size_t>(subItem)] : std::string();
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    if (item < 0 || item >= GetItemCount())
        return FALSE;
    items_[static_cast<size_t>(item)].data = data;
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int item) const
{
    return item >= 0 && item < GetItemCount() ? items_[static_cast<size_t>(item)].data : 0;
}

BOOL CListCtrl::DeleteItem(int item)
{
    if (item < 0 || item >= GetItemCount())
        return FALSE;
    items_.erase(items_.begin() + item);
    // The old top may now leave a gap: with four visible rows and top 6, going from ten rows to
    // nine lowers top to 5. This comes before UpdateScrollBar, which copies topRow_ into the bar.
    topRow_ = std::clamp(topRow_, 0, std::max(0, GetItemCount() - VisibleRows()));
    UpdateScrollBar();
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    items_.clear();
    topRow_ = 0;
    UpdateScrollBar();
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

UINT CListCtrl::GetItemState(int item, UINT mask) const
{
    return item >= 0 && item < GetItemCount() ? items_[static_cast<size_t>(item)].state & mask : 0;
}

// Replaces the bits in mask with those in state. Focus is exclusive, so giving it to a row takes
// it from the others; selection works the same way under LVS_SINGLESEL.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    // Item -1 changes every row, as the control does.
    if (item == -1) {
        for (int i = 0; i < GetItemCount(); ++i)
            SetItemState(i, state, mask);
        return TRUE;
    }
    if (item < 0 || item >= GetItemCount())
        return FALSE;
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        for (Item& other : items_)
            other.state &= ~LVIS_FOCUSED;
    if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && m_hWnd && (GetStyle() & LVS_SINGLESEL))
        for (Item& other : items_)
            other.state &= ~LVIS_SELECTED;
    Item& row = items_[static_cast<size_t>(item)];
    // Done after the clearing loops, since they clear the target row too.
    row.state = (row.state & ~mask) | (state & mask);
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

// Searches after start, so -1 begins at row 0 and passing in the last result continues the search.
// With both flags a row must meet both; with neither the next row is returned.
int CListCtrl::GetNextItem(int start, UINT flags) const
{
    for (int i = start + 1; i < GetItemCount(); ++i) {
        UINT state = items_[static_cast<size_t>(i)].state;
        if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED))
            continue;
        if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED))
            continue;
        return i;
    }
    return -1;
}

int CListCtrl::GetSelectedCount() const
{
    return static_cast<int>(std::count_if(items_.begin(), items_.end(),
                                          [](const Item& i) { return (i.state & LVIS_SELECTED) != 0; }));
}

// Works in client coordinates, so rows scrolled out get positions outside the visible area. With a
// header of 20, rows of 17 and topRow_ 5, row 7 starts at 20 + 2 * 17 = 54. A code other than icon
// or label gives the whole row across the columns.
BOOL CListCtrl::GetItemRect(int item, RECT* rect, int code) const
{
    if (!rect || item < 0 || item >= GetItemCount())
        return FALSE;
    int top = HeaderHeight() + (item - topRow_) * RowHeight();
    int width = 0;
    for (const Column& c : columns_)
        width += c.width;
    int iconWidth = 0, cy = 0;
    if (smallImages_)
        smallImages_->GetImageSize(&iconWidth, &cy);
    int first = columns_.empty() ? width : columns_[0].width;
    *rect = RECT{0, top, width, top + RowHeight()};
    if (code == LVIR_ICON)
        rect->right = std::min(first, 2 + iconWidth);
    else if (code == LVIR_LABEL) {
        rect->left = smallImages_ ? 2 + iconWidth : 0;
        rect->right = first;
    }
    return TRUE;
}

// Returns the row under a client point, or -1 with iItem also -1. iSubItem is the column's
// position, not its Column::subItem.
int CListCtrl::HitTest(LVHITTESTINFO* info) const
{
    if (!info)
        return -1;
    info->iItem = -1;
    info->iSubItem = 0;
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    int y = info->pt.y - HeaderHeight();
    // Must come before the row is used: integer division rounds toward zero, so a point slightly
    // above the rows would count as the top row.
    if (info->pt.y < HeaderHeight()) {
        info->flags = LVHT_ABOVE;
        return -1;
    }
    // With a header of 20, rows of 17 and topRow_ 5, a point at y 60 gives 40 / 17 = 2 and so row
    // 7.
    int row = topRow_ + y / RowHeight();
    int width = 0;
    for (const Column& c : columns_)
        width += c.width;
    if (row >= GetItemCount()) {
        info->flags = LVHT_NOWHERE;
        return -1;
    }
    if (info->pt.x < 0 || info->pt.x >= width) {
        info->flags = LVHT_NOWHERE;
        return -1;
    }
    int x = 0;
    for (size_t i = 0; i < columns_.size(); ++i) {
        // x is the left edge of column i: with widths 100 and 50, a point at 120 passes the first
        // column and stops in the second, giving 1.
        if (info->pt.x < x + columns_[i].width) {
            info->iSubItem = static_cast<int>(i);
            break;
        }
        x += columns_[i].width;
    }
    RECT icon{};
    GetItemRect(row, &icon, LVIR_ICON);
    info->flags = (smallImages_ && info->pt.x < icon.right) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    info->iItem = row;
    return row;
}

int CListCtrl::HitTest(POINT point, UINT* flags) const
{
    LVHITTESTINFO info{};
    info.pt = point;
    int row = HitTest(&info);
    if (flags)
        *flags = info.flags;
    return row;
}

// Scrolls as little as needed: a row above becomes the top one, a row below the last visible one.
// With four visible rows, row 9 needs top 9 - 4 + 1 = 6. The second argument is ignored.
BOOL CListCtrl::EnsureVisible(int item, BOOL)
{
    if (item < 0 || item >= GetItemCount())
        return FALSE;
    int visible = VisibleRows();
    if (item < topRow_)
        ScrollTo(item);
    else if (item >= topRow_ + visible)
        ScrollTo(item - visible + 1);
    return TRUE;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style)
{
    DWORD old = extendedStyle_;
    extendedStyle_ = style;
    if (m_hWnd)
        Invalidate();
    return old;
}

// A kind other than LVSIL_SMALL means the normal list. The old list is returned, not deleted. A
// new small list can also change RowHeight.
CImageList* CListCtrl::SetImageList(CImageList* list, int kind)
{
    CImageList*& slot = kind == LVSIL_SMALL ? smallImages_ : normalImages_;
    CImageList* old = slot;
    slot = list;
    if (m_hWnd)
        Invalidate();
    return old;
}

CImageList* CListCtrl::GetImageList(int kind) const { return kind == LVSIL_SMALL ? smallImages_ : normalImages_; }

// No repaint is requested; the colour shows at the next one.
COLORREF CListCtrl::SetTextColor(COLORREF colour)
{
    COLORREF old = textColour_;
    textColour_ = colour;
    return old;
}

COLORREF CListCtrl::SetBkColor(COLORREF colour)
{
    COLORREF old = backColour_;
    backColour_ = colour;
    return old;
}

// ---- painting

BOOL CListCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CListCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (headerWindow_)
        ::MoveWindow(headerWindow_, 0, 0, cx, HeaderHeight(), TRUE);
    UpdateScrollBar();
}

// Counts rows that fit completely, but at least 1, so a tiny window, or none with its empty client
// rectangle, still gives usable scroll limits.
int CListCtrl::VisibleRows() const
{
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    return std::max(1, (client.bottom - HeaderHeight()) / RowHeight());
}

// Wheel, keys and scroll bar all move the view through here. The clamp keeps the last page full:
// ten rows with four visible allow tops from 0 to 6.
void CListCtrl::ScrollTo(int topRow)
{
    int top = std::clamp(topRow, 0, std::max(0, GetItemCount() - VisibleRows()));
    if (top == topRow_)
        return;
    // Must be set before setValue, whose signal calls ScrollTo again; that call then finds top
    // equal to topRow_ and stops.
    topRow_ = top;
    if (scrollBar_ && scrollBar_->value() != top)
        scrollBar_->setValue(top);
    if (m_hWnd)
        Invalidate();
}

void CListCtrl::UpdateScrollBar()
{
    QWidget* host = m_hWnd ? GetWidget() : nullptr;
    if (!host)
        return;
    int hidden = GetItemCount() - VisibleRows();
    if (hidden <= 0) {
        if (scrollBar_)
            scrollBar_->hide();
        return;
    }
    if (!scrollBar_) {
        // The host widget is the Qt parent and deletes the bar with itself; scrollBar_ then
        // becomes null on its own.
        scrollBar_ = new QScrollBar(Qt::Vertical, host);
        QObject::connect(scrollBar_, &QScrollBar::valueChanged, scrollBar_, [this](int value) { ScrollTo(value); });
    }
    RECT client{};
    GetClientRect(&client);
    int width = GetSystemMetrics(SM_CXVSCROLL);
    scrollBar_->setGeometry(client.right - width, HeaderHeight(), width, client.bottom - HeaderHeight());
    // hidden is the largest top row. The range goes before the value because Qt clamps a value to
    // the current range: an old maximum of 2 would turn 5 into 2.
    scrollBar_->setRange(0, hidden);
    scrollBar_->setPageStep(VisibleRows());
    scrollBar_->setValue(topRow_);
    scrollBar_->show();
}

// Asks the parent how to draw and returns its CDRF_ reply. SendMessage waits for the handler, so
// colours it changed in draw can be read afterwards. The header fields are filled here because
// PaintRows clears the struct between stages.
LRESULT CListCtrl::CustomDraw(NMLVCUSTOMDRAW* draw)
{
    draw->nmcd.hdr.hwndFrom = m_hWnd;
    draw->nmcd.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    draw->nmcd.hdr.code = NM_CUSTOMDRAW;
    HWND parent = ::GetParent(m_hWnd);
    if (!parent)
        return CDRF_DODEFAULT;
    return ::SendMessage(parent, WM_NOTIFY, draw->nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(draw));
}

// Asks the parent at up to three levels: the control, a row, a cell. A deeper level is asked only
// if the reply to the level above requested it. Colours pass down the same way, from list to row
// to cell, and a visible selection overrides them.
void CListCtrl::PaintRows(CDC* dc, const RECT& client)
{
    const COLORREF window = backColour_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : backColour_;
    const COLORREF text = textColour_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : textColour_;
    // OnEraseBkgnd draws nothing, so the background of the row area has to be filled here.
    dc->FillSolidRect(&client, window);
    CFont* listFont = ListFont();
    CFont* oldFont = dc->SelectObject(listFont);
    dc->SetBkMode(TRANSPARENT);
    const bool focused = CWnd::GetFocus() == this;
    const bool showSelection = focused || (GetStyle() & LVS_SHOWSELALWAYS);

    NMLVCUSTOMDRAW draw{};
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    draw.nmcd.hdc = dc->GetSafeHdc();
    draw.nmcd.rc = client;
    LRESULT paintResult = CustomDraw(&draw);

    const int rowHeight = RowHeight();
    for (int i = topRow_; i < GetItemCount(); ++i) {
        RECT row{};
        GetItemRect(i, &row, LVIR_BOUNDS);
        // Tops only increase, so the first row below the window ends the loop; a partly visible
        // one is still drawn.
        if (row.top >= client.bottom)
            break;
        const Item& item = items_[static_cast<size_t>(i)];
        LRESULT itemResult = CDRF_DODEFAULT;
        COLORREF itemText = text, itemBack = window;
        if (paintResult & CDRF_NOTIFYITEMDRAW) {
            draw = NMLVCUSTOMDRAW{};
            draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            draw.nmcd.hdc = dc->GetSafeHdc();
            draw.nmcd.rc = row;
            draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
            draw.nmcd.uItemState = (item.state & LVIS_SELECTED ? CDIS_SELECTED : 0) |
                                   (item.state & LVIS_FOCUSED ? CDIS_FOCUS : 0);
            draw.nmcd.lItemlParam = static_cast<LPARAM>(item.data);
            draw.clrText = itemText;
            draw.clrTextBk = itemBack;
            // The handler runs while item refers into items_, so it must not add or delete rows.
            itemResult = CustomDraw(&draw);
            // The parent has drawn the row itself, so its cells and focus rectangle are skipped.
            if (itemResult & CDRF_SKIPDEFAULT)
                continue;
            itemText = draw.clrText;
            itemBack = draw.clrTextBk;
        }
        const bool selected = (item.state & LVIS_SELECTED) && showSelection;
        const bool fullRow = (extendedStyle_ & LVS_EX_FULLROWSELECT) != 0;
        int x = 0;
        for (size_t c = 0; c < columns_.size(); ++c) {
            const Column& column = columns_[c];
            RECT cell{x, row.top, x + column.width, row.top + rowHeight};
            // Advanced before the continue below, so a cell skipped by the parent does not shift
            // the ones after it.
            x += column.width;
            COLORREF cellText = itemText, cellBack = itemBack;
            // A handler may have left its own font selected while drawing the previous cell.
            dc->SelectObject(listFont);
            if ((itemResult & CDRF_NOTIFYSUBITEMDRAW) && (paintResult & CDRF_NOTIFYITEMDRAW)) {
                draw = NMLVCUSTOMDRAW{};
                draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
                draw.nmcd.hdc = dc->GetSafeHdc();
                draw.nmcd.rc = cell;
                draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
                draw.nmcd.lItemlParam = static_cast<LPARAM>(item.data);
                draw.clrText = cellText;
                draw.clrTextBk = cellBack;
                draw.iSubItem = column.subItem;
                LRESULT subResult = CustomDraw(&draw);
                if (subResult & CDRF_SKIPDEFAULT)
                    continue;
                cellText = draw.clrText;
                cellBack = draw.clrTextBk;
            }
            RECT textRect = cell;
            if (c == 0 && smallImages_) {
                int cx = 0, cy = 0;
                smallImages_->GetImageSize(&cx, &cy);
                // Text starts after the image, at 18 for 16 pixel images, even if this row has
                // none, so labels line up.
                textRect.left += 2 + cx;
            }
            bool highlightCell = selected && (fullRow || c == 0);
            // Without full row select only the text part of the first column is filled, and the
            // image stays outside the highlight.
            RECT fill = (c == 0 && !fullRow) ? textRect : cell;
            if (highlightCell) {
                dc->FillSolidRect(&fill, focused ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE));
                cellText = focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
            } else if (cellBack != window && cellBack != CLR_DEFAULT) {
                // The window colour is already on the surface, so only a different colour needs
                // filling.
                dc->FillSolidRect(&fill, cellBack);
            }
            if (c == 0 && smallImages_ && item.image >= 0) {
                int cx = 0, cy = 0;
                smallImages_->GetImageSize(&cx, &cy);
                // Centred vertically: a 16 pixel image in a 20 pixel row starts (20 - 16) / 2 = 2
                // below the row's top.
                smallImages_->Draw(dc, item.image, POINT{cell.left + 2, cell.top + (rowHeight - cy) / 2},
                                   ILD_TRANSPARENT);
            }
            UINT align = column.format == LVCFMT_RIGHT    ? DT_RIGHT
                         : column.format == LVCFMT_CENTER ? DT_CENTER
                                                          : DT_LEFT;
            textRect.left += 6;
            textRect.right -= 6;
            dc->SetTextColor(cellText == CLR_DEFAULT ? text : cellText);
            std::string cellString = GetItemText(i, column.subItem);
            dc->DrawText(cellString, &textRect, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
        if (focused && (item.state & LVIS_FOCUSED))
            dc->DrawFocusRect(&row);
    }
    dc->SelectObject(oldFont);
}

void CListCtrl::OnPaint()
{
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    client.top = HeaderHeight();
    PaintRows(&dc, client);
}

// ---- input

LRESULT CListCtrl::Notify(UINT code, int item, int subItem, CPoint point)
{
    // nm lives on the stack, so a handler must copy what it wants to keep. The fields not set here
    // stay zero.
    NMITEMACTIVATE nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = code;
    nm.iItem = item;
    nm.iSubItem = subItem;
    nm.ptAction = point;
    HWND parent = ::GetParent(m_hWnd);
    return parent ? ::SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) : 0;
}

// Updates the states before notifying, so the handler sees the new selection. A click on no row
// clears the selection unless Ctrl is held, and is still reported, with row -1.
void CListCtrl::ClickAt(CPoint point, UINT keys, bool doubleClick)
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    int row = HitTest(&hit);
    if (row >= 0) {
        if ((keys & MK_CONTROL) && !(GetStyle() & LVS_SINGLESEL)) {
            // XOR flips just the selected bit, so Ctrl adds or removes the row; it gets the focus
            // either way.
            SetItemState(row, (GetItemState(row, LVIS_SELECTED) ^ LVIS_SELECTED) | LVIS_FOCUSED,
                         LVIS_SELECTED | LVIS_FOCUSED);
        } else {
            // Cleared first, because SetItemState takes the selection from other rows only under
            // LVS_SINGLESEL.
            SetItemState(-1, 0, LVIS_SELECTED);
            SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
    } else if (!(keys & MK_CONTROL)) {
        SetItemState(-1, 0, LVIS_SELECTED);
    }
    Notify(doubleClick ? NM_DBLCLK : NM_CLICK, row, hit.iSubItem, point);
}

void CListCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    SetFocus();
    ClickAt(point, flags, false);
}

void CListCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    SetFocus();
    ClickAt(point, flags, true);
}

// A right click on a selected row keeps a multiple selection, so a menu can act on all of it; an
// unselected row becomes the only selected one.
void CListCtrl::OnRButtonDown(UINT, CPoint point)
{
    SetFocus();
    LVHITTESTINFO hit{};
    hit.pt = point;
    int row = HitTest(&hit);
    if (row >= 0 && !GetItemState(row, LVIS_SELECTED)) {
        SetItemState(-1, 0, LVIS_SELECTED);
        SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // A non-zero reply means that the parent dealt with the click, so no WM_CONTEXTMENU follows.
    // That message carries screen coordinates, hence the conversion.
    if (Notify(NM_RCLICK, row, hit.iSubItem, point) == 0) {
        POINT screen = point;
        ClientToScreen(&screen);
        HWND parent = ::GetParent(m_hWnd);
        if (parent)
            ::SendMessage(parent, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(screen.x, screen.y));
    }
}

// The menu request went out on button down, so the release does nothing, not even call the base
// class.
void CListCtrl::OnRButtonUp(UINT, CPoint) {}

BOOL CListCtrl::OnMouseWheel(UINT, short delta, CPoint)
{
    // One notch is 120 and moves three rows, up for a positive delta: from top 10 to 7. Smaller
    // deltas divide to 0 and do not scroll.
    ScrollTo(topRow_ - delta / 120 * 3);
    return TRUE;
}

void CListCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    // -1 if no row has the focus; Down and Up then both go to row 0.
    int focused = GetNextItem(-1, LVNI_FOCUSED);
    int next = focused;
    if (vk == VK_UP)
        next = std::max(0, focused - 1);
    else if (vk == VK_DOWN)
        next = std::min(GetItemCount() - 1, focused + 1);
    else if (vk == VK_HOME)
        next = 0;
    else if (vk == VK_END)
        next = GetItemCount() - 1;
    else {
        CWnd::OnKeyDown(vk, repeat, flags);
        return;
    }
    // next is -1 for Down and End on an empty list, and equals focused when the key has nowhere
    // further to go.
    if (next < 0 || next == focused)
        return;
    SetItemState(-1, 0, LVIS_SELECTED);
    SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EnsureVisible(next, FALSE);
}

// ---- messages

LRESULT CListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Unpacks the arguments and calls the public methods, so messages and direct calls share the
    // same checks.
    switch (message) {
    case LVM_INSERTCOLUMN:
        return InsertColumn(static_cast<int>(wParam), reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_DELETECOLUMN:
        return DeleteColumn(static_cast<int>(wParam));
    case LVM_GETCOLUMN:
        return GetColumn(static_cast<int>(wParam), reinterpret_cast<LVCOLUMN*>(lParam));
    case LVM_GETCOLUMNWIDTH:
        return GetColumnWidth(static_cast<int>(wParam));
    case LVM_SETCOLUMNWIDTH:
        // The width sits in the low word and is sign-extended through short, so 0xFFFF means -1.
        return SetColumnWidth(static_cast<int>(wParam), static_cast<int>(static_cast<short>(LOWORD(lParam))));
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(headerWindow_);
    case LVM_INSERTITEM:
        return InsertItem(reinterpret_cast<const LVITEM*>(lParam));
    case LVM_SETITEM:
        return SetItem(reinterpret_cast<const LVITEM*>(lParam));
    case LVM_GETITEM:
        return GetItem(reinterpret_cast<LVITEM*>(lParam));
    case LVM_SETITEMTEXT: {
        auto* item = reinterpret_cast<LVITEM*>(lParam);
        return item ? SetItemText(static_cast<int>(wParam), item->iSubItem, item->pszText) : FALSE;
    }
    case LVM_GETITEMTEXT: {
        auto* item = reinterpret_cast<LVITEM*>(lParam);
        if (!item)
            return 0;
        std::string text = GetItemText(static_cast<int>(wParam), item->iSubItem);
        CopyOut(text, item->pszText, item->cchTextMax);
        // The length without the terminator: ten characters into a buffer of 8 give 7. max keeps a
        // size of 0 from wrapping to a huge size_t.
        return static_cast<LRESULT>(std::min(text.size(), static_cast<size_t>(std::max(0, item->cchTextMax - 1))));
    }
    case LVM_GETITEMCOUNT:
        return GetItemCount();
    case LVM_DELETEITEM:
        return DeleteItem(static_cast<int>(wParam));
    case LVM_DELETEALLITEMS:
        return DeleteAllItems();
    case LVM_GETNEXTITEM:
        return GetNextItem(static_cast<int>(static_cast<LONG>(wParam)), static_cast<UINT>(lParam));
    case LVM_GETITEMSTATE:
        return GetItemState(static_cast<int>(wParam), static_cast<UINT>(lParam));
    case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<LVITEM*>(lParam);
        return item ? SetItemState(static_cast<int>(static_cast<LONG>(wParam)), item->state, item->stateMask) : FALSE;
    }
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        // On entry rect->left holds the LVIR_ code; it is passed by value before the rectangle is
        // overwritten.
        return rect ? GetItemRect(static_cast<int>(wParam), rect, rect->left) : FALSE;
    }
    case LVM_HITTEST:
        return HitTest(reinterpret_cast<LVHITTESTINFO*>(lParam));
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return static_cast<LRESULT>(extendedStyle_);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        // A zero mask means all bits. Otherwise only masked bits change: style 0x21 with mask 0x20
        // and lParam 0 becomes 0x01.
        DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        return static_cast<LRESULT>(
            SetExtendedStyle((extendedStyle_ & ~mask) | (static_cast<DWORD>(lParam) & mask)));
    }
    case LVM_SETIMAGELIST:
        return reinterpret_cast<LRESULT>(
            SetImageList(CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(lParam)), static_cast<int>(wParam)));
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
