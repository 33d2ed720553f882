/*
 * Lays out and paints a fixed grid of child windows and passes their messages upward. CreateStatic
 * sizes the per-row, per-column and per-cell arrays and must succeed before CreateView or the size
 * setters have any effect, since these reject indexes outside the grid. LayoutPanes turns ideal
 * and minimum sizes into current sizes, stores the cell rectangles and moves the panes; OnPaint
 * later draws bars and borders from those stored rectangles, so painting follows the last layout.
 * Panes are not kept in a member: they are found by child id, computed from row and column.
 */
#include "platform/gui/splitter.h"

#include <climits>

#include "platform/gui/window_state.h"

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

CSplitterWnd::CSplitterWnd() = default;
CSplitterWnd::~CSplitterWnd() = default;

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id)
{
    // IdFromRowCol gives each row 16 ids, so a column index of 16 would get the id of column 0 in
    // the next row.
    if (!parent || rows < 1 || cols < 1 || rows > 16 || cols > 16)
        return FALSE;
    m_nRows = rows;
    m_nCols = cols;
    // Sized before the window is made, so that a WM_SIZE arriving during CreateEx finds arrays
    // that match the row and column counts.
    m_rowInfo.assign(size_t(rows), {});
    m_colInfo.assign(size_t(cols), {});
    m_cellRects.assign(size_t(rows * cols), RECT{0, 0, 0, 0});
    RECT r;
    parent->GetClientRect(&r);
    // No background brush: OnPaint fills the whole client area itself.
    const char* cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW), nullptr);
    if (!CreateEx(0, cls, nullptr, style | WS_CHILD, r, parent, id))
        return FALSE;
    m_created = true;
    return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* viewClass, SIZE initialSize,
                              CCreateContext* context)
{
    if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols || !viewClass)
        return FALSE;
    // Null when the class does not create a CWnd.
    auto* view = dynamic_cast<CWnd*>(viewClass->CreateObject());
    if (!view)
        return FALSE;
    // The size belongs to the whole column and row, so the last view created in a column decides
    // its ideal width, and likewise for the height of a row.
    m_colInfo[size_t(col)].idealSize = initialSize.cx;
    m_rowInfo[size_t(row)].idealSize = initialSize.cy;
    // The view gets a context in any case, an empty one when the caller passed null.
    CCreateContext local;
    if (!context)
        context = &local;
    RECT r{0, 0, initialSize.cx, initialSize.cy};
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, r, this, UINT(IdFromRowCol(row, col)), context))
        return FALSE;
    // Before the splitter is visible the views keep their initial rectangle at 0,0; a later OnSize
    // or RecalcLayout places them.
    if (m_hWnd && IsWindowVisible())
        RecalcLayout();
    return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const { return GetDlgItem(IdFromRowCol(row, col)); }

// Only stores the values; the panes move at the next RecalcLayout.
void CSplitterWnd::SetRowInfo(int row, int ideal, int minimum)
{
    if (row >= 0 && row < m_nRows)
        m_rowInfo[size_t(row)].idealSize = ideal, m_rowInfo[size_t(row)].minSize = minimum;
}
void CSplitterWnd::SetColumnInfo(int col, int ideal, int minimum)
{
    if (col >= 0 && col < m_nCols)
        m_colInfo[size_t(col)].idealSize = ideal, m_colInfo[size_t(col)].minSize = minimum;
}
// Reports the size the last layout gave, not the ideal one; an index outside the grid yields
// zeros.
void CSplitterWnd::GetRowInfo(int row, int& current, int& minimum) const
{
    current = minimum = 0;
    if (row >= 0 && row < m_nRows)
        current = m_rowInfo[size_t(row)].currentSize, minimum = m_rowInfo[size_t(row)].minSize;
}
void CSplitterWnd::GetColumnInfo(int col, int& current, int& minimum) const
{
    current = minimum = 0;
    if (col >= 0 && col < m_nCols)
        current = m_colInfo[size_t(col)].currentSize, minimum = m_colInfo[size_t(col)].minSize;
}

namespace {

// Ideal sizes in order, the last takes the rest; a row that cannot get its
// minimum gives its room to the one before.

template <typename Info>
void Layout(std::vector<Info>& info, int size, int gap)
{
    if (info.empty())
        return;
    if (size < 0)
        size = 0;
    for (size_t i = 0; i + 1 < info.size(); ++i) {
        // The zero is written back to the ideal size, so the pane stays collapsed when the window
        // grows again, until a new ideal size is set.
        if (info[i].idealSize < info[i].minSize)
            info[i].idealSize = 0;
        info[i].currentSize = info[i].idealSize;
    }
    // Larger than any room left, so the clipping below gives the last entry exactly the remainder:
    // size 300, gap 7 and a first ideal of 100 leave it 193.
    info.back().currentSize = INT_MAX;
    for (size_t i = 0; i < info.size(); ++i) {
        if (size == 0) {
            info[i].currentSize = 0;
            continue;
        }
        // The gap already deducted is returned along with the remainder. With size 120, gap 7, a
        // first ideal of 100 and a last minimum of 50, 13 is left: the last gets 0 and the first
        // 100 + 13 + 7 = 120. The first entry has none before it and takes what there is, even
        // below its minimum.
        if (size < info[i].minSize && i != 0) {
            info[i].currentSize = 0;
            info[i - 1].currentSize += size + gap;
            size = 0;
            continue;
        }
        if (info[i].currentSize > size)
            info[i].currentSize = size;
        size -= info[i].currentSize;
        size -= gap;
        // Room smaller than the gap counts as none, so the entries that follow get 0.
        if (size < 0)
            size = 0;
    }
}

}  // namespace

void CSplitterWnd::LayoutPanes(int edgeGrowth)
{
    if (!m_hWnd || m_nRows == 0)
        return;
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(m_cxBorder, m_cyBorder);
    // Columns and rows are solved independently; a cell is the crossing of the two results.
    Layout(m_colInfo, client.Width(), m_cxSplitterGap);
    Layout(m_rowInfo, client.Height(), m_cySplitterGap);
    int y = client.top;
    for (int row = 0; row < m_nRows; ++row) {
        int cy = m_rowInfo[size_t(row)].currentSize;
        int x = client.left;
        for (int col = 0; col < m_nCols; ++col) {
            int cx = m_colInfo[size_t(col)].currentSize;
            CRect cell(x, y, x + cx, y + cy);
            // Stored even when the cell has no pane yet, because OnPaint draws its border all the
            // same.
            m_cellRects[size_t(row * m_nCols + col)] = cell;
            if (CWnd* pane = GetPane(row, col)) {
                CRect r = cell;
                if ((pane->GetExStyle() & WS_EX_CLIENTEDGE) || dynamic_cast<CSplitterWnd*>(pane))
                    r.InflateRect(edgeGrowth, edgeGrowth);
                CRect now;
                // GetWindowRect answers in screen coordinates, while r is in the splitter's client
                // coordinates; panes already in place are not moved again.
                pane->GetWindowRect(&now);
                ScreenToClient(&now);
                if (now != r)
                    pane->MoveWindow(&r, TRUE);
            }
            x += cx + m_cxSplitterGap;
        }
        y += cy + m_cySplitterGap;
    }
    // The bars and borders lie in the splitter's own area, which moving the panes does not redraw
    // completely.
    Invalidate(TRUE);
}

void CSplitterWnd::RecalcLayout() { LayoutPanes(PaneEdgeGrowth()); }

void CSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType type, const RECT& rect)
{
    if (!dc) {
        InvalidateRect(&rect, TRUE);
        return;
    }
    CRect r(rect);
    switch (type) {
    case splitBorder:
        // Two nested one-pixel frames, together as wide as the two pixels by which OnPaint
        // enlarges the cell.
        dc->Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        r.InflateRect(-1, -1);
        dc->Draw3dRect(&r, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_BTNFACE));
        break;
    default: dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE)); break;
    }
}

void CSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    CRect inside = client;
    inside.DeflateRect(m_cxBorder, m_cyBorder);
    // The bars between columns and rows, out to the window's edge.
    for (int col = 0; col + 1 < m_nCols; ++col) {
        // All cells of a column share their right edge, so row 0 stands for the whole column; the
        // row bars use column 0 in the same way.
        CRect cell = CellRect(0, col);
        CRect bar(cell.right, client.top, cell.right + m_cxSplitterGap, client.bottom);
        OnDrawSplitter(&dc, splitBar, bar);
    }
    for (int row = 0; row + 1 < m_nRows; ++row) {
        CRect cell = CellRect(row, 0);
        CRect bar(client.left, cell.bottom, client.right, cell.bottom + m_cySplitterGap);
        OnDrawSplitter(&dc, splitBar, bar);
    }
    for (int row = 0; row < m_nRows; ++row)
        for (int col = 0; col < m_nCols; ++col) {
            // Drawn after the bars because the borders overlap them: of a 7-pixel gap, 2 pixels on
            // each side become border and 3 stay bar.
            CRect border = CellRect(row, col);
            border.InflateRect(2, 2);
            OnDrawSplitter(&dc, splitBorder, border);
        }
}

void CSplitterWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

// Reports the background as erased, which avoids filling it twice, as OnPaint covers it.
BOOL CSplitterWnd::OnEraseBkgnd(CDC*) { return TRUE; }

// Commands and notifications of the panes go on to the frame.
BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CWnd* parent = GetParent();
    if (!parent)
        return FALSE;
    // The parent's answer is dropped: the command counts as handled once there is a parent to send
    // it to.
    parent->SendMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The splitter's own handling comes first; only what it leaves goes to the parent, whose
    // answer becomes the result.
    if (CWnd::OnNotify(wParam, lParam, result))
        return TRUE;
    CWnd* parent = GetParent();
    if (!parent)
        return FALSE;
    *result = parent->SendMessage(WM_NOTIFY, wParam, lParam);
    return TRUE;
}
