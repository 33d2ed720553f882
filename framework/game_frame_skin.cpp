// The main frame's skin menu and skin change.
#include <algorithm>

#include "framework/game_app.h"
#include "framework/game_frame_wnd.h"
#include "platform/gui/app.h"
#include "platform/gui/gdi.h"

LRESULT CGameFrameWnd::OnSkinPopup(const RECT* senderRect)
{
    (void)senderRect;
    return 1;
}

LRESULT CGameFrameWnd::OnSkinSelect(UINT command)
{
    (void)command;
    return 0;
}

void CGameFrameWnd::ApplySkin(const char* skinIni)
{
    (void)skinIni;
    ShowWindow(SW_RESTORE);
    RECT rect;
    GetWindowRect(&rect);
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rect.right - rect.left, rect.bottom - rect.top));
}
