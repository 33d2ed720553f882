// The base of every pane of the main frame: a form view that keeps its last
// client size, covers its splitter's inner border by one pixel on each side,
// leaves its background to its own painting and tells the skin library
// before it hides a window.
#pragma once
#include "brx/controls/fix_html_view.h"
#include "platform/gui/doc_view.h"

class CGameApp;

class CGameFormView : public CFormView {
    DECLARE_DYNAMIC(CGameFormView)

public:
    explicit CGameFormView(UINT templateId);
    ~CGameFormView() override;

    // Shows or hides the window; the skin library hears of a hide first.
    virtual void ShowPane(CWnd* window, int command);
    // Repaints the whole client area at once.
    virtual void Redraw();
    virtual CGameApp* GetApp();

    void DoDataExchange(CDataExchange* dx) override;

    // Keeps a new client size: 0 for a zero width or height or an unchanged
    // size, else 1. Panes call it first and lay out again only on 1.
    int KeepSize(UINT type, int cx, int cy);
    int GetLastWidth() const { return m_lastWidth; }
    int GetLastHeight() const { return m_lastHeight; }

protected:
    void OnWindowPosChanging(WINDOWPOS* pos) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;

    int m_lastWidth = 0;
    int m_lastHeight = 0;
    // For the panes' off-screen drawing.
    CDC m_memoryDc;
    CBitmap m_memoryBitmap;
    ComPtrHolder m_comHolder;
};
