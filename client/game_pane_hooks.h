// What the notification handler and the main frame tell the game's own
// panes and dialogs beyond what the framework tells them. A game pane
// derives from its hooks beside its window base; a pane without them is
// skipped.
#pragma once
#include <string>

#include "client/game_requests.h"
#include "framework/user_records.h"
#include "platform/base/win_types.h"

class CWnd;

class GameChatPaneHooks {
public:
    virtual ~GameChatPaneHooks() = default;
    // A seat is ready: the line with that user's display name.
    virtual void ShowGameStarted(int userId) = 0;
    // A player's answer to a looker-on who asked to see the player's cards.
    virtual void ShowWatchPermission(const AnswerRecord& record) = 0;
};

class GamePlayerPaneHooks {
public:
    virtual ~GamePlayerPaneHooks() = default;
    // Another player asks to leave; reason is zero-terminated, at most 63 bytes.
    virtual void ShowExitAsk(int askingUserId, const char* reason) = 0;
};

class GameAdvertPaneHooks {
public:
    virtual ~GameAdvertPaneHooks() = default;
    // The score board's names of seats 0, 1 and 2, when the table was entered.
    virtual void SetSeatNames(const std::string names[3]) = 0;
    // The table scene's values for the board: the last hand's values and
    // the totals of seats 0, 1 and 2 when a hand is laid out; each seat's
    // change when a hand ends (another seat changes nothing; the seat is
    // returned); and a repaint after the changes, seen only while the board
    // is up.
    virtual void SetHandScores(const int /*hand*/[3], const int /*totals*/[3]) {}
    virtual int AddHandScore(int seat, int /*value*/) { return seat; }
    virtual void RefreshScoreBoard() {}
};

// The player-detail dialog: shows one user's record.
class PlayerInfoHooks {
public:
    virtual ~PlayerInfoHooks() = default;
    virtual void SetPlayer(const UserRecord& record) = 0;
};

// The advert address that the frame posts to the advert pane with
// WM_GAME_ENTERED (wParam): a zero-terminated copy, which the pane frees
// with FreeAdvertAddress.
char* NewAdvertAddress(const std::string& url);
void FreeAdvertAddress(WPARAM block);

// The hooks of a pane the frame returned, or null.
GameChatPaneHooks* GameChatHooksOf(CWnd* pane);
GamePlayerPaneHooks* GamePlayerHooksOf(CWnd* pane);
GameAdvertPaneHooks* GameAdvertHooksOf(CWnd* pane);
PlayerInfoHooks* PlayerInfoHooksOf(CWnd* dialog);
