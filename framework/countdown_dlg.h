// What the framework's two timed boxes share: dialog template 143 (an icon,
// the message text, the seconds left, "确定" and "取消"), the icon and the
// Cancel button a message-box style selects, the layout that makes room for
// long texts, the countdown that answers by itself once a second runs out at
// 0 (Cancel when Cancel can be pressed, else OK), and Enter or Space as OK
// whichever control has the focus.
#pragma once
#include <string>

#include "platform/gui/dialog.h"

constexpr UINT kTimedBoxTemplate = 143;
constexpr int kTimedBoxTextControl = 1010;
constexpr int kTimedBoxSecondsControl = 1011;
constexpr int kTimedBoxIconControl = 1012;
constexpr UINT_PTR kTimedBoxTimer = 1;
constexpr int kTimedBoxDefaultSeconds = 10;
constexpr unsigned kTimedBoxWave = 29014;

// The system icon a style shows (0: none) and whether it leaves Cancel off.
UINT_PTR TimedBoxIcon(UINT style);
bool TimedBoxStyleDisablesCancel(UINT style);

// Registers template 143 (once).
void RegisterTimedBoxTemplate();

class CCountdownDlg : public CDialog {
public:
    void SetText(const char* text) { m_text = text ? text : ""; }
    void SetOkCaption(const char* caption) { m_okCaption = caption ? caption : ""; }
    void SetCancelCaption(const char* caption) { m_cancelCaption = caption ? caption : ""; }
    void SetStyle(UINT style) { m_style = style; }
    void SetFocusOk(int focusOk) { m_focusOk = focusOk; }
    void SetSingleButton(int singleButton) { m_singleButton = singleButton; }
    void SetExtraHeight(int height) { m_extraHeight = height; }
    void SetExtraWidth(int width) { m_extraWidth = width; }
    void SetTextColor(COLORREF colour) { m_textColor = colour; }
    int GetCountdown() const { return m_seconds; }
    const std::string& GetText() const { return m_text; }
    int GetExtraHeight() const { return m_extraHeight; }
    int GetExtraWidth() const { return m_extraWidth; }

    // Disables Cancel and the close box.
    virtual void DisableCancel();
    // Without extra sizes given: the extra height the text needs beyond the
    // text control, measured in the control's font at its width.
    virtual void MeasureText();
    virtual void ApplyExtraHeight();
    virtual void ApplyExtraWidth();
    // Hides Cancel and centres OK.
    virtual void ApplySingleButton();

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CCountdownDlg() = default;
    CCountdownDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    void StopCountdown();

    std::string m_okCaption;
    std::string m_cancelCaption;
    std::string m_text;
    int m_focusOk = 0;
    int m_singleButton = 0;
    int m_extraHeight = 0;
    int m_extraWidth = 0;
    int m_seconds = kTimedBoxDefaultSeconds;
    COLORREF m_textColor = 0;
    UINT_PTR m_timerId = 0;
    UINT m_style = 0;

private:
    void MoveControl(int id, int dx, int dy, int dw, int dh);
    bool m_closeDisabled = false;
};
