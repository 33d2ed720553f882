/*
 * Builds the columns of a report list from a stored spec text. SetColumnSpec only stores the text;
 * BuildColumns must be called to replace the columns on screen. FindColumn searches the stored
 * spec, so its index fits the visible columns only once BuildColumns has run for that spec.
 */
#include "brx/controls/column_list_ctrl.h"

CColumnListCtrl::CColumnListCtrl() = default;
CColumnListCtrl::~CColumnListCtrl() = default;

void CColumnListCtrl::SetColumnSpec(const char* text) { spec_ = text ? text : ""; }

void CColumnListCtrl::BuildColumns()
{
    DeleteAllColumns();
    std::vector<ColumnSpecEntry> columns = ParseColumnSpec(spec_);
    for (size_t i = 0; i < columns.size(); ++i) {
        LVCOLUMN column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        // The message takes a writable pointer, which points into columns and stays valid during
        // the call.
        column.pszText = columns[i].name.data();
        column.cx = columns[i].width;
        column.fmt = columns[i].format;
        // Subitem and column index are the same, so an index from FindColumn also names the cell's
        // subitem.
        column.iSubItem = static_cast<int>(i);
        SendMessage(LVM_INSERTCOLUMN, i, reinterpret_cast<LPARAM>(&column));
    }
}

int CColumnListCtrl::FindColumn(const char* name) const { return FindColumnInSpec(spec_, name); }

void CColumnListCtrl::AddExtendedStyle(DWORD bits)
{
    // With a zero WPARAM the set message replaces the whole extended style, so the present bits
    // are read first and kept.
    DWORD style = static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style | bits));
}

// Returns the number of rows in the list, not how many were selected.
int CColumnListCtrl::ClearSelection()
{
    int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        LVITEM item{};
        item.stateMask = 0xFFFF;
        // The other state bits are written back unchanged: a focused and selected row, state 3,
        // becomes 1 and keeps its focus.
        item.state = static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(i), 0xFFFF)) & ~LVIS_SELECTED;
        SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    return count;
}

int CColumnListCtrl::FindItemByData(DWORD_PTR data) const
{
    // Rows are searched from the top, so the first of several with equal data wins.
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemData(i) == data)
            return i;
    return -1;
}

void CColumnListCtrl::DeleteAllColumns()
{
    HWND header = HeaderWindow();
    int count = header ? static_cast<int>(::SendMessage(header, HDM_GETITEMCOUNT, 0, 0)) : GetColumnCount();
    // The remaining columns move down after each deletion, so column 0 is the next one every time.
    for (int i = 0; i < count; ++i)
        DeleteColumn(0);
}

// Comparing the handles keeps the same header from being subclassed twice, and a list without a
// header is left as it is.
void CColumnListCtrl::PreSubclassWindow()
{
    // The list's own header window (child id 0) is taken over by our header object.
    if (HWND header = HeaderWindow(); header && header_.m_hWnd != header)
        header_.SubclassWindow(header);
    CListCtrl::PreSubclassWindow();
}

int CColumnListCtrl::OnCreate(CREATESTRUCT* cs) { return CListCtrl::OnCreate(cs) == -1 ? -1 : 0; }

BOOL CColumnListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return CListCtrl::OnNotify(wParam, lParam, result);
}
