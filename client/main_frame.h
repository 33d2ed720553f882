// The game's main window: the framework's frame with the game's layout (the
// table on the left; the operation bar, the advert pane, the player list
// and the chat on the right, one above the other, below a dialog bar), the
// operation bar's commands, the relay of the entered table to the panes,
// the player-detail dialog, the splitters' skin and the question before a
// seated player leaves a running hand. User-interface thread only.
#pragma once
#include <functional>
#include <memory>

#include "brx/controls/flat_splitter.h"
#include "framework/game_frame_wnd.h"
#include "framework/user_records.h"
#include "platform/gui/dialog.h"
#include "platform/gui/dialog_bar.h"

class COperateView2;
class CZiPaiConnection;
class CZiPaiNotify;
class CZiPaiSkinSettings;
class TableScene;

// What the frame makes its panes and dialogs of: the game's own classes
// (GameFramePanes), or stand-ins that tests put in their place.
struct FramePanes {
    const CRuntimeClass* table = nullptr;  // a CGameTableView: the engine's host
    const CRuntimeClass* advert = nullptr;
    const CRuntimeClass* players = nullptr;
    const CRuntimeClass* chat = nullptr;
    const CRuntimeClass* chatFallback = nullptr;  // when the chat pane cannot be made
    // The engine attached to the table pane, its screen built at the pane's
    // first update.
    std::function<void(CGameTableView* table, TableScene* scene)> attachEngine;
    // The modeless player-detail dialog on the frame, made once; null when
    // it cannot be made.
    std::function<CDialog*(CWnd* frame)> makePlayerInfo;
    // The exit-request dialog, run modally; IDOK lets the player leave.
    std::function<INT_PTR(CWnd* frame)> runExitRequest;
};

// The game's panes and dialogs.
FramePanes GameFramePanes();

class CMainFrame : public CGameFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)

public:
    CMainFrame();
    ~CMainFrame() override;

    // The panes and dialogs every frame made from now on takes.
    static void UsePanes(FramePanes panes);

    int OnCreate(CREATESTRUCT* cs) override;
    BOOL OnCreateClient(CREATESTRUCT* cs, CCreateContext* context) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

    CWnd* GetOperateBar() override;
    CGameTableView* GetTableView() override { return m_tableView; }
    CWnd* GetChatView() override { return m_chatView; }
    CWnd* GetPlayerView() override { return m_playerView; }
    void OnSkinChanged() override;
    // Asked before a seated player leaves a running hand: 1 lets the leave
    // go on, 0 keeps the player at the table.
    int ConfirmLeave() override;
    virtual CZiPaiSkinSettings* GetGameSkinSettings();
    virtual CZiPaiNotify* GetGameNotify();
    virtual CZiPaiConnection* GetGameConnection();

    CWnd* GetAdPane() { return m_adPane; }
    COperateView2* GetOperateView() { return m_operateBar; }
    CDialog* GetPlayerInfoDialog() { return m_playerInfo.get(); }
    CFlatSplitterWnd& OuterSplitter() { return m_outer; }
    CFlatSplitterWnd& InnerSplitter() { return m_inner; }

    void OnRulesPage();
    void OnSettings();
    void OnForumPage();
    void OnExitCommand();
    LRESULT OnGameEntered();
    BOOL ShowPlayerInfo(UserRecord* record);
    int GetTablePaneWidth();

private:
    CGameTableView* m_tableView = nullptr;
    CWnd* m_adPane = nullptr;
    CWnd* m_playerView = nullptr;
    CWnd* m_chatView = nullptr;  // null when only the fallback could be made
    std::unique_ptr<CDialog> m_playerInfo;  // its window is owned by the frame's
    COperateView2* m_operateBar = nullptr;
    CDialogBar m_dialogBar;
    CFlatSplitterWnd m_outer;
    CFlatSplitterWnd m_inner;
};
