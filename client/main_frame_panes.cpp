// The game's panes and dialogs, as the main frame makes them.
#include "client/ad_history_view.h"
#include "client/chat_view.h"
#include "client/exit_request_dlg.h"
#include "client/main_frame.h"
#include "client/player_info_dlg.h"
#include "client/player_view.h"
#include "client/table_scene.h"
#include "client/zipai_table_pane.h"

FramePanes GameFramePanes()
{
    FramePanes panes;
    panes.table = RUNTIME_CLASS(CTableView);
    panes.attachEngine = [](CGameTableView* table, TableScene* scene) {
        // A table pane of another class is left without an engine, and so is one without a scene.
        auto* host = dynamic_cast<CQNGameTableView*>(table);
        if (!host || !scene)
            return;
        // The mode is set before the scene is attached, so that it already holds when the engine
        // arrives.
        host->SetStartMode(1);  // the screen is built at the pane's first update
        host->AttachSystem(scene);
    };
    panes.advert = RUNTIME_CLASS(CAdHistoryView);
    panes.players = RUNTIME_CLASS(CPlayerView);
    panes.chat = RUNTIME_CLASS(CChatView);
    panes.chatFallback = RUNTIME_CLASS(CChatView2);
    panes.makePlayerInfo = [](CWnd* frame) -> CDialog* {
        auto* info = new CPlayerInfoDlg;
        // A dialog whose window cannot be made is deleted here. Otherwise ownership passes to the
        // caller, which must delete it; the frame keeps it in a unique_ptr.
        if (!info->Create(frame)) {
            delete info;
            return nullptr;
        }
        return info;
    };
    panes.runExitRequest = [](CWnd* frame) -> INT_PTR { return CExitRequestDlg(frame).DoModal(); };
    return panes;
}
