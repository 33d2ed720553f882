// CListCtrl in report view: columns under a header, rows with item data,
// subitem texts and a small image, selection and focus states, hit tests,
// clicks and double clicks (NM_CLICK, NM_DBLCLK, NM_RCLICK through WM_NOTIFY),
// the context menu, and custom drawing of each row's font and colours
// (NM_CUSTOMDRAW). Painted by the control itself.
#pragma once
#include <QPointer>
#include <QScrollBar>
#include <string>
#include <vector>

#include "platform/gui/header_ctrl.h"
#include "platform/gui/image_list.h"
#include "platform/gui/wnd.h"

constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;

// The numbers match the ANSI messages of the Windows list view, so code that sends those reaches
// the cases in WindowProc.
constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
constexpr UINT LVM_HITTEST = LVM_FIRST + 18;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_GETHEADER = LVM_FIRST + 31;
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
constexpr UINT LVM_GETITEM = LVM_FIRST + 5;
constexpr UINT LVM_SETITEM = LVM_FIRST + 6;
constexpr UINT LVM_INSERTITEM = LVM_FIRST + 7;
constexpr UINT LVM_GETCOLUMN = LVM_FIRST + 25;
constexpr UINT LVM_INSERTCOLUMN = LVM_FIRST + 27;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_SETITEMTEXT = LVM_FIRST + 46;
constexpr UINT LVM_GETITEMTEXT = LVM_FIRST + 45;

// On insertion these bits tell which LVCOLUMN fields are valid, on reading which ones to fill.
constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;
// Compared as whole values when painting; a format that is neither right nor center is drawn
// left-aligned.
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;

constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_CUT = 0x0004;
constexpr UINT LVIS_DROPHILITED = 0x0008;

constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;

constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMICON = 0x0002;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
// Tests for a hit on a row, whichever part of it was hit.
constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL;
constexpr UINT LVHT_ABOVE = 0x0008;
constexpr UINT LVHT_BELOW = 0x0010;

constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;

// Custom drawing.
constexpr DWORD CDDS_PREPAINT = 0x00000001;
constexpr DWORD CDDS_POSTPAINT = 0x00000002;
constexpr DWORD CDDS_ITEM = 0x00010000;
constexpr DWORD CDDS_SUBITEM = 0x00020000;
// Equals 0x00010001; with CDDS_SUBITEM added, 0x00030001 marks the drawing of one cell.
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr LRESULT CDRF_DODEFAULT = 0x00;
constexpr LRESULT CDRF_NEWFONT = 0x02;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x04;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
// The same bit as CDRF_NOTIFYITEMDRAW. The stage being answered tells them apart: in reply to the
// control's stage it asks for rows, in reply to a row's stage for cells.
constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x20;
constexpr UINT CDIS_SELECTED = 0x0001;
constexpr UINT CDIS_FOCUS = 0x0010;

// For reading text, pszText is the caller's buffer and cchTextMax its size including the
// terminator.
struct LVCOLUMN {
    UINT mask;
    int fmt;
    int cx;
    char* pszText;
    int cchTextMax;
    int iSubItem;
};

// iItem and iSubItem are inputs even when reading, while mask picks the other fields. stateMask
// limits which state bits are set or returned.
struct LVITEM {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    char* pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};

// The caller sets pt in client coordinates; HitTest writes the rest.
struct LVHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
};

// hdr must stay first, because WM_NOTIFY handlers read lParam as an NMHDR before they know the
// full type. iItem is -1 for a click on no row.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};

// In the row and cell stages dwItemSpec is the row index and lItemlParam its item data; rc is the
// area being drawn.
struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    DWORD_PTR dwItemSpec;
    UINT uItemState;
    LPARAM lItemlParam;
};

// A handler may change clrText and clrTextBk, which are read back after the row and cell stages.
// nmcd stays first so that lParam can be read as an NMHDR too.
struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iSubItem;
};

// Owns its columns and rows, but not the image lists. Rows are addressed by index, which shifts
// when rows before them are inserted or deleted, so item data is the way to tie a row to an
// object.
class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)

public:
    CListCtrl();
    ~CListCtrl() override;

    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Columns.
    int InsertColumn(int index, const LVCOLUMN* column);
    int InsertColumn(int index, const char* heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int index);
    int GetColumnCount() const { return static_cast<int>(columns_.size()); }
    BOOL GetColumn(int index, LVCOLUMN* column) const;
    int GetColumnWidth(int index) const;
    BOOL SetColumnWidth(int index, int width);
    CHeaderCtrl* GetHeaderCtrl() const;

    // Rows.
    int InsertItem(const LVITEM* item);
    int InsertItem(int index, const char* text, int image = -1);
    BOOL SetItem(const LVITEM* item);
    BOOL GetItem(LVITEM* item) const;
    BOOL SetItemText(int item, int subItem, const char* text);
    std::string GetItemText(int item, int subItem) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const { return static_cast<int>(items_.size()); }
    UINT GetItemState(int item, UINT mask) const;
    BOOL SetItemState(int item, UINT state, UINT mask);
    int GetNextItem(int start, UINT flags) const;
    int GetSelectedCount() const;
    BOOL GetItemRect(int item, RECT* rect, int code) const;
    int HitTest(POINT point, UINT* flags = nullptr) const;
    int HitTest(LVHITTESTINFO* info) const;
    BOOL EnsureVisible(int item, BOOL partialOk);

    DWORD GetExtendedStyle() const { return extendedStyle_; }
    DWORD SetExtendedStyle(DWORD style);
    CImageList* SetImageList(CImageList* list, int kind);
    CImageList* GetImageList(int kind) const;
    COLORREF SetTextColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;

    // Inspection for the header and tests.
    struct Column {
        std::string text;
        int width;
        int format;
        // Index into Item::texts of the text shown here; it does not change when other columns are
        // inserted or deleted.
        int subItem;
    };
    // Refers to live data, so pointers to its elements do not survive inserting or deleting a
    // column.
    const std::vector<Column>& Columns() const { return columns_; }
    int HeaderHeight() const;
    int RowHeight() const;
    HWND HeaderWindow() const { return headerWindow_; }

protected:
    void RepaintHeader();

private:
    struct Item {
        // Indexed by subitem, with the row's label at 0. It may be shorter than the number of
        // columns.
        std::vector<std::string> texts;
        UINT state = 0;
        DWORD_PTR data = 0;
        // Index into the small image list; a negative value draws no image.
        int image = -1;
    };

    LRESULT Notify(UINT code, int item, int subItem, CPoint point);
    LRESULT CustomDraw(NMLVCUSTOMDRAW* draw);
    void ClickAt(CPoint point, UINT keys, bool doubleClick);
    void PaintRows(CDC* dc, const RECT& client);
    CFont* ListFont() const;
    int TopRow() const { return topRow_; }
    int VisibleRows() const;
    void ScrollTo(int topRow);
    void UpdateScrollBar();

    std::vector<Column> columns_;
    std::vector<Item> items_;
    DWORD extendedStyle_ = 0;
    // Not owned: a list must outlive its use here or be replaced through SetImageList first.
    CImageList* smallImages_ = nullptr;
    CImageList* normalImages_ = nullptr;
    // CLR_DEFAULT is turned into the system colour at each paint, so a change of system colours is
    // picked up.
    COLORREF textColour_ = CLR_DEFAULT;
    COLORREF backColour_ = CLR_DEFAULT;
    CHeaderCtrl defaultHeader_;
    // Null until OnCreate has made the header, so users of it test it first.
    HWND headerWindow_ = nullptr;
    // First row drawn. ScrollTo and DeleteItem keep it between 0 and the row count less the
    // visible rows, or at 0 if the rows fit.
    int topRow_ = 0;
    QPointer<QScrollBar> scrollBar_;  // a child of the window's widget, made when rows overflow
};
