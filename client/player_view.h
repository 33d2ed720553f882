// The game's player list pane: the framework's list with the game's rules
// for lookers-on who want to see the own cards (the menu item that allows
// or forbids one of them, the answers of the framework's watch notice) and
// the notices of other players' requests to leave, answered from here.
#pragma once
#include "client/game_pane_hooks.h"
#include "framework/game_player_view.h"

constexpr UINT kPlayerViewTemplate = 144;

// Registers template 144 (once).
void RegisterPlayerViewTemplate();

class CPlayerView : public CGamePlayerView, public GamePlayerPaneHooks {
    DECLARE_DYNCREATE(CPlayerView)

public:
    static constexpr COLORREF kExitNoticeColour = 0x808000;
    static constexpr int kExitNoticeWidth = 200;
    static constexpr int kExitNoticeHeight = 105;
    static constexpr int kExitNoticeSeconds = 30;

    CPlayerView();
    ~CPlayerView() override;

    void ShowExitAsk(int askingUserId, const char* reason) override;

    // The watch item for the user (and the user's row) under the right click.
    void UpdateWatchMenu(int row, int userId, CImageMenu* menu);
    void OnToggleWatch(int userId);
    void OnSetWatchPermission(int lookerUserId, int allow);
    void OnExitReply(int askingUserId, int agree);

    // The lookers-on the own player lets see the own cards.
    bool IsWatchAllowed(int userId) const { return HasUser(userId) != 0; }

protected:
    void OnPrepareUserMenu(int row, CImageMenu* menu) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
