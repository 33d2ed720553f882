/*
 * Builds the program's dialogs, menu, icons and sounds in code and registers them with the
 * platform layer under the ids by which they are later looked up. Small functions return the
 * dialog templates and the menu tree as plain values, and one registration function passes them
 * on, turning the menu into template form and fetching icon and sound bytes from their own
 * functions. Nothing is kept here, so registration has to come before the first window or sound
 * that needs these resources.
 */
#include "client/client_resources.h"

#include "client/settings_dlg.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/resources.h"

namespace {

// Style of a form embedded in another window: no caption or border, and no WS_VISIBLE, so showing
// it is left to its host.
constexpr DWORD kChildForm = WS_CHILD | DS_CONTROL | DS_SETFONT;
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

// Sizes are in dialog units, which scale with the font. The group box ends at 7 + 97 = 104, so the
// check boxes at 37, 57 and 77 lie inside it and the buttons at 113 below. Its id 65535 is the
// usual one for controls that are never addressed.
DialogTemplate SettingsTemplate()
{
    return DialogTemplate{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
                          0,
                          0,
                          0,
                          182,
                          135,
                          "设置",
                          "宋体",
                          9,
                          {{"BUTTON", "打牌设置", 65535, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 7, 7, 171, 97},
                           {"BUTTON", "音效", kSettingsSoundEffect, kButton | BS_AUTOCHECKBOX, 0, 53, 37, 73, 10},
                           {"BUTTON", "不接受看牌请求", kSettingsRejectWatch, kButton | BS_AUTOCHECKBOX, 0, 53, 57, 74,
                            10},
                           {"BUTTON", "使用桂林方言", kSettingsLanguage, kButton | BS_AUTOCHECKBOX, 0, 53, 77, 74, 10},
                           {"BUTTON", "确定", IDOK, kButton | BS_DEFPUSHBUTTON, 0, 34, 113, 50, 18},
                           {"BUTTON", "取消", IDCANCEL, kButton | BS_PUSHBUTTON, 0, 98, 113, 50, 18}}};
}

// The four buttons have empty captions, so the template alone gives them no visible label.
DialogTemplate OperateBarTemplate()
{
    const DWORD flat = kButton | BS_PUSHBUTTON | BS_FLAT;
    return DialogTemplate{kChildForm,
                          0,
                          0,
                          0,
                          195,
                          60,
                          nullptr,
                          "宋体",
                          9,
                          {{"BUTTON", "", kOperateRules, flat, 0, 24, 7, 30, 36},
                           {"BUTTON", "", kOperateSettings, flat, 0, 64, 7, 30, 36},
                           {"BUTTON", "", kOperateForum, flat, 0, 98, 7, 30, 36},
                           {"BUTTON", "", kOperateExit, flat, 0, 138, 7, 30, 36}}};
}

// The strip above the panes. Its one button only anchors the skin's menu:
// it is not shown.
DialogTemplate DialogBarTemplate()
{
    return DialogTemplate{kChildForm,
                          0,
                          0,
                          0,
                          300,
                          4,
                          nullptr,
                          "宋体",
                          9,
                          {{"BUTTON", "IDC_TOP", kDialogBarButton, WS_CHILD | BS_PUSHBUTTON, 0, 0, 0, 40, 4}}};
}

// The player list's menu for a user; the list fills the name, the values and
// the game's watch item when it opens it.
std::vector<platform::MenuTemplateItem> PlayerListMenu()
{
    // A default-made item, with no text, id or children, stands for a separator line.
    const platform::MenuTemplateItem separator{};
    return {{u"playerlist",
             0,
             0,
             {{u" ", 1900, 0, {}},
              separator,
              {u"详细信息", 1901, 0, {}},
              separator,
              {u"级别", 1902, 0, {}},
              {u"积分", 1903, 0, {}},
              {u"银子", 1904, 0, {}},
              separator,
              {u"允许看牌", kAllowWatchCommand, 0, {}},
              separator,
              {u"呼叫玩家", 1905, 0, {}}}}};
}

}  // namespace

void RegisterClientResources()
{
    platform::RegisterDialogTemplate(kSettingsTemplate, SettingsTemplate());
    platform::RegisterDialogTemplate(kOperateBarTemplate, OperateBarTemplate());
    platform::RegisterDialogTemplate(kDialogBarTemplate, DialogBarTemplate());
    platform::RegisterResource(RT_MENU, kPlayerListMenu, platform::BuildMenuTemplate(PlayerListMenu()));
    // ClientIcon returns no bytes for an id without a grid, so an icon added here needs its grid
    // there too.
    for (UINT icon : {kMainFrameResource, kDefaultFaceIcon, kFaceButtonIcon})
        platform::RegisterResource(RT_GROUP_ICON, icon, ClientIcon(icon));
    // Sounds are registered under the type name "sound", not a numeric type, so a lookup must use
    // the same name.
    for (UINT wave :
         {kWaveButtonHover, kWaveButtonClick, kWaveCalled, kWaveCalling, kWaveNotice, kWaveExitRequest})
        platform::RegisterResource("sound", wave, ClientWave(wave));
}
