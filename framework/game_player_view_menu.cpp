// The player list's context menu, its commands and the card-view notice.
#include <cstdint>

#include "brx/controls/image_menu.h"
#include "brx/gui_utilities.h"
#include "framework/framework_messages.h"
#include "framework/game_app.h"
#include "framework/game_connection.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_player_view.h"
#include "framework/pane_hooks.h"
#include "framework/player_card_dlg.h"
#include "framework/text_format.h"
#include "platform/gui/gdi.h"

namespace {

// A COLORREF holds blue, green and red from the high byte down, so 0x808000 is blue 128, green
// 128, red 0: a teal.
constexpr COLORREF kNoticeColour = 0x808000;
// Unscaled sizes: ShowPopupNotice passes the width, height and margin through the DPI scaling at
// each use.
constexpr int kNoticeWidth = 160;
constexpr int kNoticeHeight = 80;
constexpr int kNoticeMargin = 10;
constexpr int kNoticeSeconds = 30;

// The call record the chat pane shows for the own call: ten words.
struct CallRecord {
    std::int32_t callerId;
    std::int32_t roomId;
    std::int32_t tableNo;
    std::int32_t callerChair;
    std::int32_t calledId;
    std::int32_t calledChair;
    std::int32_t zero[4];
};
// The raw bytes and sizeof go out as a notification body, so the layout must stay at 10 x 4 = 40
// bytes without padding.
static_assert(sizeof(CallRecord) == 40);

}  // namespace

// Turns the click or key press into a row, then leaves the row's user in m_menuUser for
// ShowUserMenu and the commands that follow. A point outside the list only clears the selection;
// the header and the empty area below the rows do nothing.
void CGamePlayerView::OnContextMenu(CWnd*, CPoint point)
{
    if (!m_list.m_hWnd)
        return;
    CRect listRect;
    m_list.GetWindowRect(&listRect);
    int row = -1;
    CPoint menuPoint = point;
    // Windows reports a context menu opened from the keyboard with both coordinates at -1.
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: the first selected row, at the middle of its icon.
        row = m_list.GetNextItem(-1, LVNI_SELECTED);
        if (row < 0)
            return;
        CRect icon;
        m_list.GetItemRect(row, &icon, LVIR_ICON);
        menuPoint = CPoint(icon.left + icon.Width() / 2, icon.top + icon.Height() / 2);
        m_list.ClientToScreen(&menuPoint);
    } else if (listRect.PtInRect(point)) {
        CPoint inList = point;
        m_list.ScreenToClient(&inList);
        CRect headerItem;
        CHeaderCtrl* header = m_list.GetHeaderCtrl();
        // The header lies inside the list's rectangle, so its strip is ruled out before the hit
        // test: with a header item 24 high, y from 0 to 23 opens no menu.
        if (header && header->GetItemRect(0, &headerItem) && inList.y < headerItem.Height())
            return;
        row = m_list.HitTest(inList);
        if (row < 0)
            return;
    } else {
        m_list.ClearSelection();
        return;
    }
    m_menuRow = row;
    // The commands look the user up again by this id, since the row number may stand for someone
    // else by then.
    m_menuUser = RowUser(row);
    ShowUserMenu(row, menuPoint);
}

// Fills the popup from the row's cells and the user's record, then shows it with this view as
// owner, so that the chosen id is handled in OnCommand. m_menuUser must be set before the call.
void CGamePlayerView::ShowUserMenu(int row, CPoint screenPoint)
{
    CGameApp* app = GetApp();
    if (!app)
        return;
    CImageMenu menu;
    if (!menu.LoadFromResource(kUserMenu))
        return;
    // The result is null when the first submenu is absent or not an image menu; the loaded menu is
    // still destroyed on that path.
    auto* popup = dynamic_cast<CImageMenu*>(menu.GetSubImageMenu(0));
    if (!popup) {
        menu.DestroyImageMenu();
        return;
    }
    const UserRecord* user = app->FindUser(m_menuUser);
    // A user without a record gets -1, and the name item is then given no image list.
    const int portrait = user ? app->GetPortraitIndex(user->portrait) : -1;
    const std::string name = app->GetUserDisplayName(m_menuUser);
    popup->ModifyItemA(name.c_str(), kMenuName, portrait >= 0 ? &app->GetSmallPortraitList() : nullptr, portrait);
    if (app->IsSilverRoom()) {
        // Silver comes first, as in the columns.
        popup->RemoveItem(kMenuSilver, MF_BYCOMMAND);
        // By command, the insertion lands in front of the level item. The old silver item is
        // removed first so that its id stays unique; the text is empty because it is set by id
        // below.
        popup->InsertItemA(kMenuLevel, MF_BYCOMMAND | MF_STRING, kMenuSilver, "", -1);
    }
    // The values are the texts the list shows, found by column title, so menu and row agree.
    popup->SetItemText(kMenuLevel, FormatText("级别：%s", GetCell(row, "级别").c_str()), MF_BYCOMMAND);
    popup->SetItemText(kMenuScore, FormatText("积分：%s分", GetCell(row, "积分").c_str()), MF_BYCOMMAND);
    popup->SetItemText(kMenuSilver, FormatText("银子：%s两", GetCell(row, "银子").c_str()), MF_BYCOMMAND);
    // Calling needs a seated player at both ends: it is greyed for the own entry, when the own
    // user is looking on, and for a looker-on.
    if (m_menuUser == app->GetUserId() || app->IsLookerOn() || app->IsUserLookerOn(m_menuUser))
        popup->EnableMenuItem(kMenuCall, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
    popup->SetBoldItem(kMenuDetails);
    // Runs after all the standard items are set, so what this hook changes is what appears.
    OnPrepareUserMenu(row, popup);
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, this);
    menu.DestroyImageMenu();
}

// Menu commands arrive with lParam 0, while a control's notification carries its window handle
// there. Ids other than the three handled here go on to the base class.
BOOL CGamePlayerView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (lParam == 0 && (id == kMenuName || id == kMenuDetails || id == kMenuCall)) {
        OnMenuCommand(id);
        return TRUE;
    }
    return CGameFormView::OnCommand(wParam, lParam);
}

void CGamePlayerView::OnMenuCommand(UINT command)
{
    CGameApp* app = GetApp();
    if (!app)
        return;
    switch (command) {
    case kMenuName:
        // The user may have left the list while the menu was open; a negative row then drops the
        // command.
        if (FindRow(m_menuUser) >= 0)
            PutInChat(app->GetUserName(m_menuUser));
        break;
    case kMenuDetails:
        if (const int row = FindRow(m_menuUser); row >= 0)
            ShowUserDetails(row);
        break;
    case kMenuCall: {
        const UserRecord* user = app->FindUser(m_menuUser);
        // No call goes out in a hidden-table room or for a user whose record is gone; the record
        // is also needed for the chair below.
        if (app->IsHiddenTableRoom() || !user)
            break;
        if (CGameConnection* connection = app->GetConnection())
            connection->CallPlayer(m_menuUser);
        PlayWaveResource(kCallWave);
        // The own call shows at once, as the server's call notice would.
        CallRecord call{app->GetUserId(), app->GetRoomId(), app->GetTableNo(), app->GetChairNo(),
                        m_menuUser,       user->chair,      {}};
        CGameFrameWnd* frame = GetGameFrame();
        // Without a frame, or with a chat view that offers no hooks, the line is skipped. The
        // bytes passed belong to a local and last only to the end of this block.
        if (ChatPaneHooks* chat = frame ? ChatHooksOf(frame->GetChatView()) : nullptr)
            chat->OnPlayerCalled(NotifyRecord{reinterpret_cast<const BYTE*>(&call), sizeof call});
        break;
    }
    default: break;
    }
}

void CGamePlayerView::ShowPopupNotice(int userId)
{
    CWnd* main = AfxGetMainWnd();
    if (!main)
        return;
    CRect mainRect;
    main->GetWindowRect(&mainRect);
    // Only the bottom edge is used, to measure how far the main window ends above it. With a work
    // area down to 1040, a window down to 900 and an unscaled margin of 10, RaiseBottom gets 1040
    // + 10 - 900 = 150.
    RECT workArea{};
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &workArea, 0);
    PlayWaveResource(kNoticeWave);
    auto* notice = new CPlayerCardDlg(this);
    notice->SetUserId(userId);
    notice->SetEdgeColor(kNoticeColour);
    notice->SetBackColor(kNoticeColour);
    notice->SetSize(ScaleByDpiX(kNoticeWidth), ScaleByDpiY(kNoticeHeight));
    // Keeps the notice inside the main window's right edge: with a right edge of 1000 and no
    // scaling, left is 1000 - 160 - 10 = 830.
    notice->SetLeft(mainRect.right - ScaleByDpiX(kNoticeWidth) - ScaleByDpiX(kNoticeMargin));
    // The notice rises from just above the main window's bottom edge.
    notice->RaiseBottom(workArea.bottom + ScaleByDpiY(kNoticeMargin) - mainRect.bottom);
    notice->SetShowSeconds(kNoticeSeconds);
    // Refused while that user's notice is up; the object is then ours.
    if (!notice->Popup(kPlayerCardTemplate, ::GetForegroundWindow(), main))
        delete notice;
}
