// What the notification handlers share: the application, the panes of the
// current main frame (each looked up anew, null when the frame has none)
// and the timed notices they show.
#pragma once
#include <string>

#include "framework/game_app.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_notify.h"
#include "framework/game_table_view.h"
#include "framework/pane_hooks.h"

namespace notify_detail {

inline CGameTableView* TablePane()
{
    CGameFrameWnd* frame = CGameNotify::GetMainFrame();
    return frame ? frame->GetTableView() : nullptr;
}

inline ChatPaneHooks* ChatPane()
{
    CGameFrameWnd* frame = CGameNotify::GetMainFrame();
    return frame ? ChatHooksOf(frame->GetChatView()) : nullptr;
}

inline PlayerPaneHooks* PlayerPane()
{
    CGameFrameWnd* frame = CGameNotify::GetMainFrame();
    return frame ? PlayerHooksOf(frame->GetPlayerView()) : nullptr;
}

// A modeless timed notice with the handlers' captions and style, shown
// only while a main window exists.
void Notice(const std::string& text, int seconds = 30, int extraHeight = 0);

}  // namespace notify_detail
