/*
 * Ends the box by button: OK opens the link first, Cancel does not, and both stop the countdown
 * before destroying the window, which leads to PostNcDestroy.
 */
#include "framework/link_msg_dlg.h"

#include "framework/game_app.h"
#include "platform/base/process.h"
#include "platform/gui/app.h"

BOOL CLinkMsgDlg::OnInitDialog()
{
    CCountdownDlg::OnInitDialog();
    CenterWindow(AfxGetMainWnd());
    return TRUE;
}

void CLinkMsgDlg::OnOK()
{
    StopCountdown();
    if (!m_link.empty()) {
        CGameApp* app = GetGameApp();
        const std::string address = app ? app->BuildSignedUrl(m_link.c_str(), m_signedLink) : m_link;
        // Web addresses only; anything else is dropped and the box still closes.
        platform::OpenWebAddress(address);
    }
    DestroyWindow();
}

void CLinkMsgDlg::OnCancel()
{
    StopCountdown();
    DestroyWindow();
}

void CLinkMsgDlg::PostNcDestroy()
{
    // Posted, not sent, so this call returns and the object is deleted before the main window
    // handles the close.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_CLOSE);
    delete this;
}
