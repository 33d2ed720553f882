// The executable's own resources: the dialog templates of the main frame's
// dialog bar, the settings dialog and the operation bar, the player list's
// menu, the program's icons and its "sound" waves, all made here from tables.
#pragma once
#include <vector>

#include "platform/base/win_types.h"

// Resource ids.
constexpr UINT kMainFrameResource = 128;  // the document template: icon and title
constexpr UINT kDialogBarTemplate = 141;
constexpr UINT kOperateBarTemplate = 280;
constexpr UINT kDefaultFaceIcon = 151;
constexpr UINT kFaceButtonIcon = 152;
constexpr int kDialogBarButton = 1046;
constexpr UINT kPlayerListMenu = 130;
constexpr UINT kAllowWatchCommand = 32782;

// The operation bar's buttons and the main frame's commands they send.
constexpr int kOperateRules = 1001;
constexpr int kOperateSettings = 1002;
constexpr int kOperateForum = 1003;
constexpr int kOperateExit = 1004;

// Waves of the "sound" type.
constexpr UINT kWaveButtonHover = 29010;
constexpr UINT kWaveButtonClick = 29011;
constexpr UINT kWaveCalled = 29012;
constexpr UINT kWaveCalling = 29013;
constexpr UINT kWaveNotice = 29014;
constexpr UINT kWaveExitRequest = 29015;

// Registers everything above (again: replaces the blocks).
void RegisterClientResources();

// The pieces, open for tests: a wave file of the id's tones, and an icon
// image (PNG) of the id's picture; empty for an id without one.
std::vector<unsigned char> ClientWave(UINT id);
std::vector<unsigned char> ClientIcon(UINT id);
