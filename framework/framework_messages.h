// Window and thread messages of the framework.
#pragma once
#include "platform/base/win_types.h"

// Communication thread.
constexpr UINT WM_GAME_SETTARGET = WM_APP + 1357;
constexpr UINT WM_GAME_QUITTHREAD = WM_APP + 1358;
constexpr UINT WM_GAME_WAITTEXT = WM_APP + 1360;

// Frame and panes.
constexpr UINT WM_SKIN_POPUP = WM_USER + 804;
constexpr UINT WM_GAME_ENTERED = WM_APP + 1457;
constexpr UINT WM_SKIN_SELECT = WM_APP + 1460;
constexpr UINT WM_CHAT_CLEAR = WM_APP + 1459;
constexpr UINT WM_CHAT_APPEND = WM_APP + 1461;    // wParam: a marked-up text
constexpr UINT WM_CHAT_SETINPUT = WM_APP + 1462;  // wParam: the text
constexpr UINT WM_CHAT_FACE = WM_APP + 1463;  // wParam: the face number
// wParam: the link's text, lParam: its first character's position.
constexpr UINT WM_CHAT_LINK = WM_APP + 1464;
constexpr UINT WM_GAME_LOBBYDATA = WM_APP + 1557;
constexpr UINT WM_GAME_ENTER = WM_APP + 1558;
constexpr UINT WM_GAME_NOTIFYTEXT = WM_APP + 1559;
constexpr UINT WM_GAME_CLEARSTATUS = WM_APP + 1560;
constexpr UINT WM_GAME_LOBBYMSG = WM_APP + 1657;
// The answer of a card-view notice: wParam the asking user, lParam 1 agreed, 0 refused.
constexpr UINT WM_PLAYERCARD_COMMAND = WM_APP + 1658;

// To the lobby.
constexpr UINT WM_LOBBY_REGISTER = WM_APP + 4357;
constexpr UINT WM_LOBBY_FORWARD = WM_APP + 4359;
constexpr UINT WM_LOBBY_USERINFO = WM_APP + 4360;
constexpr UINT WM_LOBBY_SIGN = WM_APP + 4364;

// Kinds (dwData) of the WM_COPYDATA records between the client and the lobby.
constexpr DWORD kCopyEnterData = 1;
constexpr DWORD kCopyLeave = 2;
constexpr DWORD kCopyLookerOnJoined = 4;
constexpr DWORD kCopyLeaveLost = 5;
constexpr DWORD kCopyPlayerQuit = 6;
constexpr DWORD kCopyLobbyMessage = 7;
constexpr DWORD kCopyExtraData = 13;
constexpr DWORD kCopySignAnswer = 14;

// The block WM_GAME_CLEARSTATUS carries (an opened web page's job): its
// receiver frees it with this.
void FreeOpenUrlBlock(void* block);
