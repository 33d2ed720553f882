#include "framework/game_table_view.h"

#include "framework/game_app.h"
#include "platform/gui/app.h"

IMPLEMENT_DYNAMIC(CGameTableView, CFormView)

namespace {

constexpr UINT kSecondMs = 1000;
constexpr int kAutoLeaveSeconds = 120;

bool AutoLeaveRoom()
{
    CGameApp* app = GetGameApp();
    return app && app->IsEnterExtended() && app->IsAutoLeaveRoom();
}

}  // namespace

UINT_PTR CGameTableView::StartSecondTimer()
{
    StopSecondTimer();
    m_secondTimer = SetTimer(kSecondTimerId, kSecondMs);
    return m_secondTimer;
}

void CGameTableView::StopSecondTimer()
{
    if (m_secondTimer)
        KillTimer(kSecondTimerId);
    m_secondTimer = 0;
}

void CGameTableView::InitAutoLeave()
{
    if (AutoLeaveRoom())
        m_autoLeaveSeconds = kAutoLeaveSeconds;
}

UINT_PTR CGameTableView::StartAutoLeaveTimer()
{
    StopAutoLeaveTimer();
    CWnd* main = AfxGetMainWnd();
    if (!main || !AutoLeaveRoom() || m_autoLeaveSeconds <= 0)
        return 0;
    m_autoLeaveTimer = main->SetTimer(kAutoLeaveTimerId, static_cast<UINT>(m_autoLeaveSeconds) * 1000u);
    return m_autoLeaveTimer;
}

void CGameTableView::StopAutoLeaveTimer()
{
    if (!m_autoLeaveTimer)
        return;
    if (CWnd* main = AfxGetMainWnd())
        main->KillTimer(kAutoLeaveTimerId);
    m_autoLeaveTimer = 0;
}
