// The main frame base of the game client: the window the lobby and the
// communication thread talk to. The framework reaches the panes only
// through its getters, which return null here; the game's frame supplies them.
#pragma once
#include "platform/gui/doc_view.h"

class CGameTableView;

// A pane that moves silver between the safe box and the game; this program
// has none, the framework offers the room's limit to it when there is one.
class CSafeBoxPane {
public:
    virtual ~CSafeBoxPane() = default;
    virtual void TransferSilver(int amount) = 0;
};

class CGameFrameWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CGameFrameWnd)

public:
    CGameFrameWnd() = default;
    ~CGameFrameWnd() override = default;

    virtual CWnd* GetOperateBar() { return nullptr; }
    virtual CGameTableView* GetTableView() { return nullptr; }
    virtual CWnd* GetChatView() { return nullptr; }
    virtual CWnd* GetPlayerView() { return nullptr; }
    virtual CSafeBoxPane* GetExtraPane() { return nullptr; }
};

// The application's main window as a game frame, or null.
CGameFrameWnd* GetGameFrame();
