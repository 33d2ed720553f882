// CSplitterWnd: a static grid of panes with ideal and minimum sizes, a gap
// between panes, a border, and the bar-drawing hook OnDrawSplitter that
// derived splitters override. The panes are views created by CreateView or
// nested splitters created with CreateStatic on a pane id.
#pragma once
#include <vector>

#include "platform/gui/doc_view.h"

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)

public:
    enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };

    CSplitterWnd();
    ~CSplitterWnd() override;

    BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                      UINT id = AFX_IDW_PANE_FIRST);
    virtual BOOL CreateView(int row, int col, const CRuntimeClass* viewClass, SIZE initialSize,
                            CCreateContext* context);
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const { return int(AFX_IDW_PANE_FIRST) + row * 16 + col; }
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    void SetRowInfo(int row, int ideal, int minimum);
    void SetColumnInfo(int col, int ideal, int minimum);
    void GetRowInfo(int row, int& current, int& minimum) const;
    void GetColumnInfo(int col, int& current, int& minimum) const;

    // Lays the panes out: ideal sizes in order, the last row and column take
    // the rest; a pane with WS_EX_CLIENTEDGE or a nested splitter grows by
    // PaneEdgeGrowth() on every side.
    virtual void RecalcLayout();
    // dc null: invalidate the rectangle instead of drawing.
    virtual void OnDrawSplitter(CDC* dc, ESplitType type, const RECT& rect);

    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The rectangles of the cells (pane areas before edge growth).
    CRect CellRect(int row, int col) const { return CRect(m_cellRects[size_t(row * m_nCols + col)]); }

protected:
    // How far bordered panes are enlarged beyond their cells.
    virtual int PaneEdgeGrowth() const { return 2; }
    // The layout as MFC computes it; RecalcLayout overrides may call it with
    // their own growth.
    void LayoutPanes(int edgeGrowth);

    struct RowColInfo {
        int idealSize = 0;
        int minSize = 0;
        int currentSize = 0;
    };

public:
    // Layout attributes (MFC's names): bar size, border share on each side of
    // a bar, the gap between panes, and the border inside the client area.
    int m_cxSplitter = 7, m_cySplitter = 7;
    int m_cxBorderShare = 1, m_cyBorderShare = 1;
    int m_cxSplitterGap = 7, m_cySplitterGap = 7;
    int m_cxBorder = 2, m_cyBorder = 2;

protected:
    int m_nRows = 0, m_nCols = 0;
    std::vector<RowColInfo> m_rowInfo, m_colInfo;
    std::vector<RECT> m_cellRects;
    bool m_created = false;
};
