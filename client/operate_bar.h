// The operation bar: the top pane of the frame's right column, four buttons
// on the skin's background that hand their commands to the main window
// (the rules page, the settings, the forum page, leaving).
#pragma once
#include "framework/game_form_view.h"
#include "platform/gui/controls.h"

class COperateView2 : public CGameFormView {
    DECLARE_DYNCREATE(COperateView2)

public:
    COperateView2();
    ~COperateView2() override;

    // The skin's background and button size; called at every skin load.
    void LoadSkin();
    void OnInitialUpdate() override;

    HBITMAP GetBackground() const { return m_background; }
    int GetButtonWidth() const { return m_buttonWidth; }
    int GetButtonHeight() const { return m_buttonHeight; }
    CButton& Button(int index) { return m_buttons[index]; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CButton m_buttons[4];
    HBITMAP m_background = nullptr;  // the skin's; never freed here
    int m_buttonWidth = 0;
    int m_buttonHeight = 0;
};
