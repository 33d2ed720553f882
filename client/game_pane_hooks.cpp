/*
 * Finds the game's hooks on framework windows by casting across to them, giving null for a null
 * pane or one without hooks, and handles the advert address block passed through a message
 * parameter.
 */
#include "client/game_pane_hooks.h"

#include <cstring>

#include "platform/gui/wnd.h"

GameChatPaneHooks* GameChatHooksOf(CWnd* pane) { return dynamic_cast<GameChatPaneHooks*>(pane); }
GamePlayerPaneHooks* GamePlayerHooksOf(CWnd* pane) { return dynamic_cast<GamePlayerPaneHooks*>(pane); }
GameAdvertPaneHooks* GameAdvertHooksOf(CWnd* pane) { return dynamic_cast<GameAdvertPaneHooks*>(pane); }
PlayerInfoHooks* PlayerInfoHooksOf(CWnd* dialog) { return dynamic_cast<PlayerInfoHooks*>(dialog); }

char* NewAdvertAddress(const std::string& url)
{
    // Two zeros behind the text, as the pane has always been given.
    char* copy = new char[url.size() + 2]();
    // The array starts zeroed and only the text is copied, so an empty url yields a block of two
    // zeros.
    std::memcpy(copy, url.data(), url.size());
    return copy;
}

// Must match the array new above; a zero block is accepted.
void FreeAdvertAddress(WPARAM block) { delete[] reinterpret_cast<char*>(block); }
