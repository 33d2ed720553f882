// The wait window: a status text over the skin's background with an
// animated bar. It lives on the user-interface thread as the platform's wait
// status window, so it keeps painting, runs its timers and takes the lobby's
// signature answer while that thread blocks in a request.
#pragma once
#include <string>

#include "brx/controls/colour_ramp_static.h"
#include "platform/gui/dialog.h"

constexpr UINT kWaitDialogTemplate = 142;
constexpr int kWaitTextControl = 1009;
constexpr int kWaitBarControl = 1008;
constexpr UINT_PTR kWaitHideTimer = 100;

// The wait bar's colours without a skin.
constexpr COLORREF kWaitBarStartDefault = 0x1A462E;
constexpr COLORREF kWaitBarEndDefault = 0x429473;

class CWaitDlg : public CDialog {
public:
    CWaitDlg();
    ~CWaitDlg() override;

    // Shows the text; seconds above 0 hide the window that much later.
    void ShowText(const char* text, int seconds);
    void Hide();
    void LoadSkin();
    void DrawBackground(CDC* dc, const RECT& rect);
    // WM_SKIN_SELECT: a heap copy (new char[]) of the new skin.ini path, freed here.
    void OnSetSkinFile(char* path);

    std::string GetText() const;
    const std::string& GetSkinIniPath() const { return m_skinIni; }
    UINT_PTR GetHideTimer() const { return m_hideTimer; }
    bool HasBackground() const { return m_background != nullptr; }
    ColorRampStatic& GetBar() { return m_bar; }

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    BOOL OnCopyData(CWnd* from, COPYDATASTRUCT* data) override;

private:
    void DeleteBackground();

    ColorRampStatic m_bar;
    std::string m_skinIni;
    UINT_PTR m_hideTimer = 0;
    HBITMAP m_background = nullptr;
};

// Registers template 142 (once).
void RegisterWaitDialogTemplate();
