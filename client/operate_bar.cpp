/*
 * Shows four skinned buttons and hands their clicks to the main window, which carries out the
 * commands. LoadSkin supplies the background and the button size that OnEraseBkgnd and OnSize use,
 * so it has to run before a layout can be right. The frame calls it after building its panes and
 * at each change of skin.
 */
#include "client/operate_bar.h"

#include "brx/gui_utilities.h"
#include "client/client_resources.h"
#include "client/frame_layout.h"
#include "framework/framework_messages.h"
#include "framework/game_app.h"
#include "framework/skin_settings.h"
#include "platform/gui/app.h"
#include "platform/gui/skin_library.h"

IMPLEMENT_DYNCREATE(COperateView2, CGameFormView)

namespace {

// The order is shared: the same index picks the id, the control in m_buttons and the rectangle in
// OnSize.
constexpr int kButtonIds[4] = {kOperateRules, kOperateSettings, kOperateForum, kOperateExit};

}  // namespace

COperateView2::COperateView2() : CGameFormView(kOperateBarTemplate) {}
COperateView2::~COperateView2() = default;

void COperateView2::LoadSkin()
{
    m_background = skinppGetBitmapRes("Operate2BK");
    CGameApp* app = GetGameApp();
    CSkinSettings* skin = app ? app->GetSkinSettings() : nullptr;
    // Without an application or skin settings the button size is 0.
    m_buttonWidth = skin ? skin->GetButtonWidth() : 0;
    m_buttonHeight = skin ? skin->GetButtonHeight() : 0;
}

void COperateView2::OnInitialUpdate() { CGameFormView::OnInitialUpdate(); }

void COperateView2::DoDataExchange(CDataExchange* dx)
{
    CGameFormView::DoDataExchange(dx);
    for (int i = 0; i < 4; ++i)
        DDX_Control(dx, kButtonIds[i], m_buttons[i]);
}

BOOL COperateView2::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    TileBitmap(dc, &client, m_background, RGB(0, 0, 0));
    // TRUE tells Windows that the background is done, so it does not erase over the tiles.
    return TRUE;
}

void COperateView2::OnSize(UINT type, int cx, int cy)
{
    CGameFormView::OnSize(type, cx, cy);
    CRect whole(0, 0, cx, cy);
    InvalidateRect(&whole, TRUE);
    // A size message can come before DoDataExchange has bound the controls; there is nothing to
    // move then.
    if (!m_buttons[0].m_hWnd)
        return;
    const auto places = OperateButtonRects(cx, cy, m_buttonWidth, m_buttonHeight);
    for (int i = 0; i < 4; ++i)
        m_buttons[i].MoveWindow(&places[static_cast<std::size_t>(i)], TRUE);
}

BOOL COperateView2::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // The range test needs the four ids to lie between kOperateRules and kOperateExit, with no
    // other command among them. Such a command ends here even when there is no main window to
    // receive it.
    if (id >= kOperateRules && id <= kOperateExit) {
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        return TRUE;
    }
    return CGameFormView::OnCommand(wParam, lParam);
}

LRESULT COperateView2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GAME_ENTERED)
        return 0;  // nothing of the table concerns the bar
    return CGameFormView::WindowProc(message, wParam, lParam);
}
