// A static text that looks and feels like a link: link colour on a
// transparent background, a hover colour and a hand cursor while the mouse is
// over it, its text as tooltip. Clicks go to the parent as STN_CLICKED; the
// control itself does nothing with them.
#pragma once
#include <string>

#include "platform/gui/controls.h"

class CLinkStatic : public CStatic {
public:
    CLinkStatic();
    ~CLinkStatic() override;

    // A created control is set up as a subclassed one is.
    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);

    // A hover colour of -1 is the system highlight colour, read now.
    void SetLinkColors(COLORREF link, COLORREF visited, COLORREF hover);
    // 0: the control leaves the cursor alone. Set it after subclassing, which
    // loads the hand cursor only when none is set.
    void SetHoverCursor(HCURSOR cursor) { m_hoverCursor = cursor; }

    bool IsHovering() const { return m_hovering != 0; }
    COLORREF LinkColor() const { return m_linkColor; }
    COLORREF HoverColor() const { return m_hoverColor; }
    HCURSOR HoverCursor() const { return m_hoverCursor; }
    const std::string& TipText() const { return m_tipText; }
    CToolTipCtrl& ToolTip() { return m_toolTip; }

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;

protected:
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

private:
    void RedrawNow();

    COLORREF m_linkColor = RGB(0, 0, 238);
    COLORREF m_visitedColor = RGB(85, 26, 139);
    COLORREF m_hoverColor;
    int m_hovering = 0;
    std::string m_tipText;
    CFont m_font;
    HCURSOR m_hoverCursor = nullptr;
    CToolTipCtrl m_toolTip;
};
