// The main frame's skin menu and skin change: the operation bar's skin
// button asks for the menu, a choice minimises the frame and applies the
// skin a moment later, and the frame comes back laid out anew.
#include <algorithm>
#include <exception>

#include "brx/log.h"
#include "brx/utilities.h"
#include "framework/framework_messages.h"
#include "framework/game_app.h"
#include "framework/game_frame_wnd.h"
#include "framework/skin_settings.h"
#include "framework/wait_dialog.h"
#include "platform/gui/app.h"
#include "platform/gui/gdi.h"
#include "platform/gui/skin_library.h"

namespace {

constexpr int kSkinLoadMode = 1;
constexpr std::size_t kSkinPathSize = 260;

CSkinSettings* Skins()
{
    CGameApp* app = GetGameApp();
    return app ? app->GetSkinSettings() : nullptr;
}

}  // namespace

LRESULT CGameFrameWnd::OnSkinPopup(const RECT* senderRect)
{
    CSkinSettings* skin = Skins();
    if (!skin)
        return 1;
    RECT frame;
    GetWindowRect(&frame);
    const int x = std::min<int>(frame.right, GetSystemMetrics(SM_CXSCREEN));
    const int y = frame.top + (senderRect ? senderRect->bottom : 0);
    const UINT command = skin->ShowSkinMenu(x, y, GetOperateBar());
    if (command > 0)
        PostMessage(WM_SKIN_SELECT, command);
    return 1;
}

LRESULT CGameFrameWnd::OnSkinSelect(UINT command)
{
    CGameApp* app = GetGameApp();
    CSkinSettings* skin = Skins();
    if (!app || !skin)
        return 0;
    CWaitCursor wait;
    if (command == kSkinCommandMoreSkins) {
        app->OpenUrl(app->GetSkinWebUrl().c_str(), 0);
        return 0;
    }
    if (command < kSkinCommandFirst || command >= kSkinCommandFirst + 64)
        return 0;
    const std::string path = skin->GetListedSkin(static_cast<int>(command - kSkinCommandFirst));
    // A skin that went meanwhile, or the one already on, changes nothing.
    if (path.empty() || !PathExists(path.c_str(), 0) || skin->IsCurrentSkin(path.c_str()))
        return 0;
    ShowWindow(SW_MINIMIZE);
    skin->SetChosenPath(path);
    SetTimer(kSkinTimer, 1);
    return 0;
}

void CGameFrameWnd::ApplySkin(const char* skinIni)
{
    const std::string path = skinIni ? skinIni : "";
    try {
        if (CSkinSettings* skin = Skins())
            skin->SetSkinPath(path.c_str());
        // The wait window takes the skin too; it frees the copy.
        CGameApp* app = GetGameApp();
        if (CWaitDlg* waitWindow = app ? app->GetWaitDialog() : nullptr) {
            char* copy = new char[kSkinPathSize];
            CopyText(copy, kSkinPathSize, path.c_str(), -1);
            waitWindow->SendMessage(WM_SKIN_SELECT, reinterpret_cast<WPARAM>(copy), 0);
        }
        SkinChange(path.c_str(), kSkinLoadMode);
        OnSkinChanged();
    } catch (const std::exception& e) {
        LogPrintf("applying the skin failed: %s", e.what());
    }
    ShowWindow(SW_RESTORE);
    RECT rect;
    GetWindowRect(&rect);
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rect.right - rect.left, rect.bottom - rect.top));
}
