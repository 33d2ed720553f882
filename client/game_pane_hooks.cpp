#include "client/game_pane_hooks.h"

#include "platform/gui/wnd.h"

GameChatPaneHooks* GameChatHooksOf(CWnd* pane) { return dynamic_cast<GameChatPaneHooks*>(pane); }
GamePlayerPaneHooks* GamePlayerHooksOf(CWnd* pane) { return dynamic_cast<GamePlayerPaneHooks*>(pane); }
GameAdvertPaneHooks* GameAdvertHooksOf(CWnd* pane) { return dynamic_cast<GameAdvertPaneHooks*>(pane); }
PlayerInfoHooks* PlayerInfoHooksOf(CWnd* dialog) { return dynamic_cast<PlayerInfoHooks*>(dialog); }
