// The framework's modal timed box: DoModal answers IDOK or IDCANCEL, by a
// click, by Enter or Space (OK), or by itself when the countdown ends.
#pragma once
#include "framework/countdown_dlg.h"

class CTimedMsgDlg : public CCountdownDlg {
public:
    CTimedMsgDlg(UINT templateId, CWnd* parent) : CCountdownDlg(templateId, parent) {}

    // The box counts at least one second, so that it always ends by itself.
    void SetSeconds(int seconds) { m_seconds = seconds > 0 ? seconds : 1; }

    void OnOK() override { EndDialog(IDOK); }
    void OnCancel() override { EndDialog(IDCANCEL); }
};
