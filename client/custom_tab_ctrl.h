// A self-drawn strip of trapezoid tabs in a window class of its own
// ("CCustomTabCtrl", which dialog templates name): the user picks a tab,
// scrolls tabs that do not fit with first/previous/next/last buttons, may
// highlight several tabs and edit a label in place; every click reaches the
// parent as WM_NOTIFY with a CustomTabNotify. The strip may also run
// vertically. Geometry is worked out in strip coordinates: x along the strip,
// y across it; H is the strip's thickness, L its length.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "client/custom_tab_buttons.h"
#include "client/custom_tab_glyphs.h"
#include "client/custom_tab_item.h"
#include "client/custom_tab_types.h"
#include "platform/gui/controls.h"

class CCustomTabCtrl : public CWnd {
public:
    static constexpr const char* kClassName = "CCustomTabCtrl";
    static constexpr UINT_PTR kScrollTimer = 1;
    static constexpr UINT kLabelEditorId = 1;

    CCustomTabCtrl();
    ~CCustomTabCtrl() override;

    // Registers the window class once per program; throws when it cannot.
    static void RegisterWindowClass();

    // kTabBadIndex, kTabTextTooLong (more than 29 bytes) or kTabOutOfMemory,
    // else the index.
    int InsertItem(int index, const char* text, DWORD data = 0);
    // Selects without notifying; the tab becomes the first visible one.
    int SetCurSel(int index);
    int SetItemData(int index, DWORD data);
    int HighlightItem(int index, BOOL fromMouse, BOOL ctrlHeld);
    // Also clears or sets highlights as TABSTYLE_MULTI_HIGHLIGHT goes or comes;
    // always 1.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    void SetControlFont(const LOGFONT& font, BOOL redraw = TRUE);
    // Runs the in-place editor until it ends; kTabOk then.
    int EditLabel(int index, BOOL fromMouse = FALSE);
    int HitTest(CPoint point) const;  // client coordinates
    LRESULT NotifyParent(UINT code, int index, CPoint point);

    int GetCurSel() const { return m_selected; }
    int GetItemCount() const { return int(m_items.size()); }
    const CustomTabItem* GetItem(int index) const;
    int GetFirstVisible() const { return m_firstVisible; }
    // 0 not shown, 1 normal, 2 hot, 3 pressed; by hit code.
    int GetButtonState(int hit) const;
    CEdit* GetLabelEditor() const { return m_editor.get(); }

    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    enum class Layout { PreviousStep, NextStep, MakeVisible, ToFirst, ToLast, Refit, PlaceEditor, Plain };

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnTimer(UINT_PTR id) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnSizeParent(AFX_SIZEPARENTPARAMS* layout);

    int SelectItem(int index, BOOL fromMouse, BOOL ctrlHeld);
    // Presses what was hit; false when the control went meanwhile.
    bool ProcessClick(int hit, CPoint point, UINT flags);
    void RecalcLayout(Layout request, int index = -1);
    // The label widths and the tabs' places with the first tab at 0; returns
    // the right edge of the last tab.
    int CalcItemWidths();
    // Moves the tabs so that the first visible one starts where tabs start.
    void LayoutItems();
    void PlaceLabelEditor();

private:
    struct Metrics {
        int thickness, length;
    };
    Metrics StripMetrics() const;
    TabButtonArea ButtonArea() const;
    int& ButtonState(int hit);
    bool AnyButtonShown() const;
    void MoveSelection(int index);
    void StepFor(int hit);
    void LayoutAndFit();
    int LastRight() const { return m_items.empty() ? 0 : m_items.back()->rect.right; }
    bool Has(DWORD style) const { return (GetStyle() & style) != 0; }
    bool ValidIndex(int index) const { return index >= 0 && index < GetItemCount(); }
    void PaintStrip(CDC* dc, const Metrics& m);
    void PaintButtons(CDC* dc, const Metrics& m, CPen* blackPen);
    void NotifyHighlightChanges(CPoint point);
    void CreateFonts(const LOGFONT& font);
    CRect EditorRect(const CRect& labelRect);
    // Editing: the loop's view of input, and its end.
    bool FilterEditingInput(const MSG& msg);
    bool AskToEndEditing(CPoint point);
    void EndEditing(bool keepText);
    void TakeEditorText();

    CFont m_font, m_boldFont;
    int m_selected = -1;
    int m_firstVisible = 0;
    std::array<int, 5> m_buttons{};  // previous, next, first, last, close
    int m_pressed = kTabHitNothing;
    DWORD m_lastStep = 0;
    TabGlyphStrip m_glyphs;
    std::vector<std::unique_ptr<CustomTabItem>> m_items;
    int m_tabsStart = 0;    // where the first visible tab starts
    int m_usableEnd = 0;    // where tabs must end to be seen whole
    // The label editor and what it edits.
    std::unique_ptr<CEdit> m_editor;
    bool m_editing = false;
    int m_editIndex = -1;
    std::string m_labelBeforeEdit;
};
