/*
 * Shows a request to see one's cards as a popup notice and posts the user's choice to the owner
 * window. Popup enters the notice in a map keyed by the asking user, which blocks a second one
 * until the destructor removes the entry. While the dialog is set up, the user's portrait and name
 * are taken from the application, with a default picture as fallback. Clicks on the two links
 * arrive in OnCommand and end in Answer, which accepts only the first.
 */
#include "framework/player_card_dlg.h"

#include <cstdio>
#include <map>

#include "brx/gui_utilities.h"
#include "brx/utilities.h"
#include "framework/bitmap_fit.h"
#include "framework/framework_messages.h"
#include "framework/game_app.h"
#include "platform/gui/dc.h"
#include "platform/gui/gdi.h"
#include "platform/gui/resources.h"

namespace {

constexpr int kPortraitSize = 32;

// The notices up, by asking user; user-interface thread only.
std::map<int, CPlayerCardDlg*>& CardNotices()
{
    static std::map<int, CPlayerCardDlg*> open;
    return open;
}

// Without the bitmap resource: a head and shoulders in grey.
HBITMAP DrawDefaultPortrait()
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(kPortraitSize, kPortraitSize, 1, 32, nullptr);
    HGDIOBJ old = dc.SelectObject(bitmap);
    dc.FillSolidRect(0, 0, kPortraitSize, kPortraitSize, kPortraitBackground);
    CBrush figure(RGB(200, 200, 200));
    CBrush* oldBrush = dc.SelectObject(&figure);
    HGDIOBJ oldPen = dc.SelectObject(GetStockObject(NULL_PEN));
    dc.Ellipse(10, 4, 22, 17);
    // The shoulders reach down to y 40 while the bitmap ends at 32, so the lower part of the
    // ellipse is cut off.
    dc.Ellipse(4, 18, 28, 40);
    // The old objects go back in before the brush and the DC are destroyed, and the bitmap must be
    // out of this DC before another can select it. The caller owns the returned bitmap.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    dc.SelectObject(old);
    return bitmap;
}

}  // namespace

void RegisterPlayerCardTemplate()
{
    if (platform::FindDialogTemplate(kPlayerCardTemplate))
        return;
    // Positions and sizes are dialog units, not pixels. SS_NOTIFY is added to the links because a
    // static control reports clicks only with that style.
    const DWORD text = WS_CHILD | WS_VISIBLE | SS_LEFT;
    platform::RegisterDialogTemplate(
        kPlayerCardTemplate,
        DialogTemplate{WS_POPUP | DS_SETFONT,
                       WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                       0,
                       0,
                       107,
                       53,
                       "",
                       "宋体",
                       9,
                       {{"STATIC", "", kPlayerCardPortrait, WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 5, 6, 21, 21},
                        {"STATIC", "", kPlayerCardName, text | SS_NOTIFY, 0, 32, 6, 72, 9},
                        {"STATIC", "请求\r\n看牌", IDC_STATIC, text, 0, 32, 18, 30, 18},
                        {"STATIC", "同意", kPlayerCardAgree, text | SS_NOTIFY, 0, 62, 38, 17, 9},
                        {"STATIC", "拒绝", kPlayerCardRefuse, text | SS_NOTIFY, 0, 84, 38, 17, 9}}});
}

// Keeps the owner's window handle rather than the object, so Answer can test whether the window
// still exists.
CPlayerCardDlg::CPlayerCardDlg(CWnd* owner) : m_owner(owner ? owner->GetSafeHwnd() : nullptr)
{
    RegisterPlayerCardTemplate();
    m_defaultPortrait = LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(kPlayerCardDefaultPortrait));
    if (!m_defaultPortrait)
        m_defaultPortrait = DrawDefaultPortrait();
}

CPlayerCardDlg::~CPlayerCardDlg()
{
    // A notice that Popup refused has the same user id as the one on screen; without this test its
    // deletion would remove the other's entry.
    if (m_listed)
        CardNotices().erase(m_userId);
    m_nameLink.DestroyWindow();
    m_refuseLink.DestroyWindow();
    m_agreeLink.DestroyWindow();
    if (m_portrait)
        DeleteObject(m_portrait);
    if (m_defaultPortrait)
        DeleteObject(m_defaultPortrait);
}

CPlayerCardDlg* CPlayerCardDlg::FindOpen(int userId)
{
    auto found = CardNotices().find(userId);
    return found == CardNotices().end() ? nullptr : found->second;
}

// Needs SetUserId beforehand, and the id must not change afterwards, since the destructor erases
// the entry by it. The entry is made only after the base call succeeded, so a failed notice is
// never found by FindOpen.
BOOL CPlayerCardDlg::Popup(UINT templateId, HWND foregroundWindow, CWnd* mainWindow)
{
    if (FindOpen(m_userId))
        return FALSE;
    if (!CPopupNotice::Popup(templateId, foregroundWindow, mainWindow))
        return FALSE;
    CardNotices()[m_userId] = this;
    m_listed = true;
    return TRUE;
}

void CPlayerCardDlg::DoDataExchange(CDataExchange* dx)
{
    CPopupNotice::DoDataExchange(dx);
    DDX_Control(dx, kPlayerCardName, m_nameLink);
    DDX_Control(dx, kPlayerCardRefuse, m_refuseLink);
    DDX_Control(dx, kPlayerCardAgree, m_agreeLink);
}

BOOL CPlayerCardDlg::OnInitDialog()
{
    // The base class goes first: the link members must be attached to their controls before
    // colours and text are set.
    CPopupNotice::OnInitDialog();
    LoadPortrait();
    m_agreeLink.SetLinkColors(0, 0, 0xFFFFFF);
    m_refuseLink.SetLinkColors(0, 0, 0xFFFFFF);
    // One colour in all three places and no hover cursor make the name look like plain text, not a
    // link.
    m_nameLink.SetLinkColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    m_nameLink.SetHoverCursor(nullptr);
    CGameApp* app = GetGameApp();
    m_nameLink.SetWindowText(app ? app->GetUserName(m_userId) : std::string());
    return TRUE;
}

void CPlayerCardDlg::LoadPortrait()
{
    CGameApp* app = GetGameApp();
    if (app) {
        char name[32];
        // Portrait 12 gives "12_0.bmp". The longest int takes 11 characters, so with the ending
        // and the zero 18 of the 32 bytes are used.
        std::snprintf(name, sizeof name, "%d_0.bmp", app->GetUserPortrait(m_userId));
        // Nothing is put between the two parts, so the directory has to end with its own
        // separator.
        const std::string file = app->GetPortraitDir() + name;
        if (PathExists(file.c_str(), 0)) {
            auto loaded = static_cast<HBITMAP>(LoadImage(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
            if (loaded) {
                // A picture of another size stays inside the portrait's frame.
                m_portrait = FitBitmapToCell(loaded, kPortraitSize, kPortraitSize, kPortraitBackground);
                // The fitted picture has to be a bitmap of its own, as the loaded one goes here.
                // If the file is missing or unreadable, m_portrait stays null and the default is
                // shown.
                DeleteObject(loaded);
            }
        }
    }
    // The control only displays the bitmap; this object still owns it and deletes it in the
    // destructor.
    SendDlgItemMessage(kPlayerCardPortrait, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(GetShownPortrait()));
}

BOOL CPlayerCardDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word holds the control's id and the high word the notification code. STN_CLICKED is
    // 0, so a click on the agree link arrives as plain 1017.
    if (HIWORD(wParam) == STN_CLICKED && LOWORD(wParam) == kPlayerCardAgree) {
        OnAgree();
        return TRUE;
    }
    if (HIWORD(wParam) == STN_CLICKED && LOWORD(wParam) == kPlayerCardRefuse) {
        OnRefuse();
        return TRUE;
    }
    return CPopupNotice::OnCommand(wParam, lParam);
}

void CPlayerCardDlg::Answer(int agreed)
{
    // One answer per notice, also when a second click lands while it sinks.
    if (m_answered)
        return;
    m_answered = true;
    ReleaseCapture();
    PlayWaveResource(kPlayerCardClickWave);
    // The user id and owner are still read below, so Dismiss must leave this object alive. The
    // answer is posted, not sent, so the owner handles it after this click is done.
    Dismiss();
    if (m_owner && ::IsWindow(m_owner))
        ::PostMessage(m_owner, WM_PLAYERCARD_COMMAND, WPARAM(m_userId), agreed);
}
