// The settings dialog: sound effects, refusing requests to watch one's
// cards and the dialect voices. The caller fills the copy of the settings
// before it runs the dialog and takes it back when it ends with IDOK.
#pragma once
#include "client/game_settings.h"
#include "platform/gui/dialog.h"

constexpr UINT kSettingsTemplate = 145;
constexpr int kSettingsSoundEffect = 1032;
constexpr int kSettingsRejectWatch = 1067;
constexpr int kSettingsLanguage = 1088;

class CSettingsDlg : public CDialog {
public:
    explicit CSettingsDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Music and MusicCount pass through unchanged.
    GameSettings m_settings;
};
