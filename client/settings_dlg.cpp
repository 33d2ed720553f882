/*
 * Carries three switches between m_settings and the dialog's check boxes: into the boxes when the
 * dialog opens, and back in OnOK alone, just before it ends with IDOK.
 */
#include "client/settings_dlg.h"

CSettingsDlg::CSettingsDlg(CWnd* parent) : CDialog(kSettingsTemplate, parent) {}

BOOL CSettingsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SendDlgItemMessage(kSettingsSoundEffect, BM_SETCHECK, m_settings.soundEffect ? BST_CHECKED : BST_UNCHECKED);
    SendDlgItemMessage(kSettingsRejectWatch, BM_SETCHECK, m_settings.rejectWatch ? BST_CHECKED : BST_UNCHECKED);
    SendDlgItemMessage(kSettingsLanguage, BM_SETCHECK, m_settings.language ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CSettingsDlg::OnOK()
{
    // BST_CHECKED is 1 and BST_UNCHECKED is 0, so the answer can be stored as the flag itself.
    m_settings.soundEffect = static_cast<int>(SendDlgItemMessage(kSettingsSoundEffect, BM_GETCHECK));
    m_settings.rejectWatch = static_cast<int>(SendDlgItemMessage(kSettingsRejectWatch, BM_GETCHECK));
    m_settings.language = static_cast<int>(SendDlgItemMessage(kSettingsLanguage, BM_GETCHECK));
    EndDialog(IDOK);
}
