// A flat owner-drawn push button with an icon and an optional caption on a
// background that follows its state (normal, hovered or pressed, focused),
// lit while hovered, with a tooltip; a check-box style makes it a two-state
// button. Clicks reach the parent as BN_CLICKED.
#pragma once
#include <array>

#include "platform/gui/controls.h"

class CImageButton : public CButton {
public:
    // State colour indexes.
    enum : BYTE {
        kBackActive = 0,   // background while hovered or pressed
        kTextActive = 1,   // caption while hovered or pressed
        kBackNormal = 2,
        kTextNormal = 3,
        kBackFocused = 4,  // focused, neither hovered nor pressed
        kTextFocused = 5,
        kColourCount = 6,
    };
    // Results of the colour calls.
    static constexpr int kBadIndex = 3;
    static constexpr int kBadShift = 5;
    // The second icon argument that asks for a grey copy of the first.
    static constexpr UINT kGreyCopyId = UINT(-2);
    static inline const HICON kGreyCopy = reinterpret_cast<HICON>(intptr_t(-2));

    CImageButton();
    ~CImageButton() override;

    // A created button is set up as a subclassed one is.
    BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Icons from the resources; secondId 0: none, kGreyCopyId: a grey copy
    // of the first. 0 on success, 1 when an icon is unusable.
    int LoadStateIcons(UINT iconId, UINT secondId);
    // The button owns and destroys the icons it holds. A null icon clears
    // them; second may be kGreyCopy. 0 on success, 1 when GetIconInfo fails
    // (the button then holds no icons).
    int SetStateIcons(HICON icon, HICON second);
    int SetStateColor(BYTE index, COLORREF colour, BOOL repaint = TRUE);
    // Brightens (shift > 0) or darkens a colour, limited so that no channel
    // leaves 0..255.
    int ShiftStateColor(BYTE index, short shift, BOOL repaint = TRUE);
    int ResetColors(BOOL repaint = TRUE);
    void SetTipText(LPCSTR text, BOOL activate = TRUE);

    // Inspection.
    COLORREF StateColor(BYTE index) const { return index < kColourCount ? m_colours[index] : 0; }
    bool IsHovered() const { return m_hover != 0; }
    bool IsCheckboxMode() const { return m_checkbox != 0; }
    bool IsDefault() const { return m_default != 0; }
    int CheckState() const { return m_check; }
    HICON FirstIcon() const { return m_first.icon; }
    HICON SecondIcon() const { return m_second.icon; }
    CToolTipCtrl& ToolTip() { return m_toolTip; }

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DrawItem(DRAWITEMSTRUCT* dis) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;

protected:
    virtual int DrawBackground(CDC* dc, RECT* rect);
    // The border hook of the flat look; nothing in the base.
    virtual int DrawBorder(CDC* dc, RECT* rect);
    virtual int DrawStateIcon(CDC* dc, BOOL hasCaption, RECT* item, RECT* caption, BOOL pressed, BOOL disabled);
    // The bitmap counterpart of DrawStateIcon; nothing stores a bitmap.
    virtual int DrawStateBitmap(CDC* dc, BOOL hasCaption, RECT* item, RECT* caption, BOOL pressed, BOOL disabled);
    virtual int DrawCaption(CDC* dc, LPCSTR text, RECT* item, RECT* caption, BOOL pressed, BOOL disabled);

    void OnKillFocus(CWnd* newWnd) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnSysColorChange() override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
    void OnEnable(BOOL enable) override;
    void OnCancelMode() override;
    UINT OnGetDlgCode() override;
    void OnMouseLeave() override;
    BOOL OnClicked();

private:
    struct StateIcon {
        HICON icon = nullptr;
        int width = 0;
        int height = 0;
    };
    void ClearImages(bool destroy);
    bool AdoptIcon(HICON icon, StateIcon& into);
    void CancelHover();
    void EnsureToolTip();
    void Repaint();

    int m_hover = 0;
    int m_pressed = 0;
    int m_focused = 0;
    int m_disabled = 0;
    int m_default = 0;
    int m_checkbox = 0;
    int m_check = 0;
    std::array<COLORREF, kColourCount> m_colours{};
    CToolTipCtrl m_toolTip;
    StateIcon m_first;
    StateIcon m_second;
};

// A grey copy of an icon (pure black pixels stay black); null on failure.
HICON CreateGreyIcon(HICON icon);
// The ShiftStateColor arithmetic on one colour.
COLORREF ShiftColour(COLORREF colour, int shift);
