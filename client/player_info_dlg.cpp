/*
 * Builds a dialog template in memory, makes one modeless window from it and fills its read-only
 * fields from a copied user record. The constructor registers the template, so it is there when
 * Create asks for it by number; creation runs OnInitDialog, which makes the image list that
 * LoadFace needs. SetPlayer then keeps the record, loads the face and writes the fields. Painting
 * takes the face from the image list and the refresh link takes the user id from the kept record,
 * so both follow the last SetPlayer call.
 */
#include "client/player_info_dlg.h"

#include "brx/gui_utilities.h"
#include "brx/utilities.h"
#include "client/client_resources.h"
#include "client/portrait_file.h"
#include "framework/framework_messages.h"
#include "framework/game_app.h"
#include "framework/gbk_text.h"
#include "framework/text_format.h"
#include "platform/gui/dc.h"
#include "platform/gui/gdi.h"
#include "platform/gui/resources.h"
#include "platform/gui/skin_library.h"

namespace {

constexpr int kFaceSize = 32;
// A COLORREF is stored as 0x00BBGGRR, so this is red 0, green 128, blue 128; pixels of that colour
// in a portrait become transparent.
constexpr COLORREF kFaceMask = 0x808000;
constexpr COLORREF kBackground = 0xFFFFFF;
constexpr unsigned kClickWave = 29010;

// A value row: the read-only field at x 39 and its label at x 4.
struct InfoRow {
    // In dialog units. The label goes 2 lower, which centres its height of 8 on the field's 12.
    int y;
    int id;
    const char* label;
};

constexpr InfoRow kRows[] = {
    {30, kInfoNickname, "昵称"},        {42, kInfoWealth, "财富等级"},    {54, kInfoSilver, "银子"},
    {66, kInfoLevel, "级别"},           {78, kInfoScore, "积分"},         {90, kInfoExperience, "经验"},
    {102, kInfoDisconnectRate, "断线率"}, {114, kInfoSpeed, "网速"},        {126, kInfoWins, "赢"},
    {138, kInfoLosses, "输"},           {150, kInfoDraws, "和"},          {162, kInfoWinRate, "胜率"},
    {174, kInfoFriend, "我的好友"},     {186, kInfoUnwelcome, "不受欢迎"}, {198, kInfoWatching, "正在旁观"},
};

// Wins, losses and draws; disconnects are counted apart and not added here.
int Games(const UserRecord& player) { return player.results[0] + player.results[1] + player.results[2]; }

// The parameters are doubles so that integer counts divide without truncation: 1 of 3 gives
// "33.33%". The caller must rule out a whole of 0.
std::string Percent(double part, double whole) { return FormatText("%.2f%%", part / whole * 100.0); }

}  // namespace

void RegisterPlayerInfoTemplate()
{
    // Each dialog object calls this from its constructor; the check keeps a later one from
    // registering the number again.
    if (platform::FindDialogTemplate(kPlayerInfoTemplate))
        return;
    // A read-only edit asks for its colours as a static control does, so OnCtlColor treats these
    // fields and their labels alike.
    const DWORD value = WS_CHILD | WS_VISIBLE | ES_READONLY | ES_AUTOHSCROLL;
    const DWORD label = WS_CHILD | WS_VISIBLE | SS_RIGHT;
    // Without SS_NOTIFY a static control sends no STN_CLICKED, and OnCommand would never hear of
    // the links.
    const DWORD link = WS_CHILD | WS_VISIBLE | SS_NOTIFY;
    // WS_VISIBLE is left out, so the window stays hidden after creation until it is shown
    // explicitly.
    DialogTemplate dialog{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                          0,
                          0,
                          0,
                          105,
                          227,
                          "详细信息",
                          "宋体",
                          9,
                          {{"STATIC", "", kInfoFace, WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 5, 3, 15, 14},
                           {"EDIT", "", kInfoUserName, value | ES_CENTER, 0, 39, 10, 60, 12}}};
    for (const InfoRow& row : kRows) {
        dialog.items.push_back({"EDIT", "", row.id, value, 0, 39, short(row.y), 60, 12});
        dialog.items.push_back({"STATIC", row.label, IDC_STATIC, label, 0, 4, short(row.y + 2), 32, 8});
    }
    dialog.items.push_back({"STATIC", "刷新", kInfoRefresh, link, 0, 51, 213, 17, 8});
    dialog.items.push_back({"STATIC", "关闭", kInfoClose, link, 0, 82, 213, 17, 8});
    platform::RegisterDialogTemplate(kPlayerInfoTemplate, std::move(dialog));
}

std::string DisconnectRateText(const UserRecord& player)
{
    const int games = Games(player);
    // Zero games must not reach the division. 1 disconnect in 8 games gives "12.50%".
    return games == 0 ? "0.00%" : Percent(player.disconnects, games);
}

std::string WinRateText(const UserRecord& player)
{
    const int games = Games(player);
    // Draws count in the total: 5 wins, 3 losses and 2 draws give "50.00%".
    return games == 0 ? "100%" : Percent(player.results[0], games);
}

CPlayerInfoDlg::CPlayerInfoDlg() { RegisterPlayerInfoTemplate(); }

CPlayerInfoDlg::~CPlayerInfoDlg()
{
    // The link windows go while their C++ objects are still whole; the members themselves are
    // destroyed after this body.
    m_refreshLink.DestroyWindow();
    m_closeLink.DestroyWindow();
}

BOOL CPlayerInfoDlg::Create(CWnd* parent) { return CDialog::Create(kPlayerInfoTemplate, parent); }

void CPlayerInfoDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kInfoRefresh, m_refreshLink);
    DDX_Control(dx, kInfoClose, m_closeLink);
}

BOOL CPlayerInfoDlg::OnInitDialog()
{
    // Must come first: the base's data exchange runs DoDataExchange, which attaches the two link
    // objects to their controls.
    CDialog::OnInitDialog();
    skinppSetDialogEraseBkgnd(m_hWnd, 1);
    // ILC_MASK is what lets LoadFace pass a mask colour. The list starts with room for one image,
    // as only one face is kept.
    m_faces.Create(kFaceSize, kFaceSize, ILC_MASK | ILC_COLOR, 1, 1);
    return TRUE;
}

void CPlayerInfoDlg::SetField(int id, const std::string& text) { SetDlgItemText(id, text.c_str()); }

void CPlayerInfoDlg::SetPlayer(const UserRecord& record)
{
    // Copied before anything else, since the fields below are read from the copy and OnRefresh
    // needs its user id later.
    m_player = record;
    const UserRecord& p = m_player;
    LoadFace(p.portrait);
    // The record's texts need not end inside their fields.
    SetField(kInfoUserName, FieldText(p.name, sizeof p.name));
    SetField(kInfoNickname, FieldText(p.secondName, sizeof p.secondName));
    char title[32] = {};
    SetField(kInfoWealth, WealthTitle(p.silver, title));
    SetField(kInfoSilver, FormatText("%d两", p.silver));
    SetField(kInfoLevel, FieldText(p.levelTitle, sizeof p.levelTitle));
    SetField(kInfoScore, FormatText("%d", p.score));
    SetField(kInfoExperience, FormatText("%d", p.experience));
    SetField(kInfoDisconnectRate, DisconnectRateText(p));
    SetField(kInfoSpeed, FormatText("%d", p.networkSpeed));
    SetField(kInfoWins, FormatText("%d", p.results[0]));
    SetField(kInfoLosses, FormatText("%d", p.results[1]));
    SetField(kInfoDraws, FormatText("%d", p.results[2]));
    SetField(kInfoWinRate, WinRateText(p));
    // The window is reused for different players, so an unset flag must write an empty text to
    // clear the previous player's mark.
    SetField(kInfoFriend, p.friendFlag ? "是" : "");
    SetField(kInfoUnwelcome, p.unwelcomeFlag ? "是" : "");
    SetField(kInfoWatching, FieldText(p.watching, sizeof p.watching));
}

// Leaves at most one image, at index 0, where OnEraseBkgnd looks for it. A failed portrait falls
// back to the default icon.
void CPlayerInfoDlg::LoadFace(int portrait)
{
    // The list does not exist before the window is created; then just the picture is skipped and
    // SetPlayer goes on.
    if (!m_faces.GetSafeHandle())
        return;
    // A picture wider than the face adds more than one image: all go.
    while (m_faces.GetImageCount() > 0)
        m_faces.Remove(0);
    if (HBITMAP loaded = LoadPortraitFile(portrait)) {
        const int added = m_faces.Add(CBitmap::FromHandle(loaded), kFaceMask);
        // The image list keeps its own copy of the pixels, so the loaded bitmap can go at once,
        // whether or not Add succeeded.
        DeleteObject(loaded);
        // Add cuts the bitmap by width: one 96 pixels wide yields three images, of which the first
        // stays.
        while (m_faces.GetImageCount() > 1)
            m_faces.Remove(1);
        if (added >= 0)
            return;
    }
    if (HICON icon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(kDefaultFaceIcon))) {
        m_faces.Add(icon);
        DestroyIcon(icon);
    }
}

BOOL CPlayerInfoDlg::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kBackground);
    if (m_faces.GetImageCount() > 0)
        m_faces.Draw(dc, 0, CPoint(10, 4), ILD_NORMAL);
    // Tells Windows that the background is done, so no class brush paints over the face.
    return TRUE;
}

HBRUSH CPlayerInfoDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    if (ctlColor != CTLCOLOR_STATIC)
        return CDialog::OnCtlColor(dc, wnd, ctlColor);
    // Transparent text and a hollow brush let the white ground from OnEraseBkgnd show behind
    // labels and fields.
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
}

BOOL CPlayerInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // STN_CLICKED is 0, a code that other commands carry too, so the control id has to match as
    // well.
    if (HIWORD(wParam) == STN_CLICKED && LOWORD(wParam) == kInfoClose) {
        OnCloseLink();
        return TRUE;
    }
    if (HIWORD(wParam) == STN_CLICKED && LOWORD(wParam) == kInfoRefresh) {
        OnRefresh();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// The base would end a modal dialog; this window is modeless and kept for the next player, so it
// is only hidden.
void CPlayerInfoDlg::OnCancel() { ShowWindow(SW_HIDE); }

void CPlayerInfoDlg::OnCloseLink()
{
    // Lets go of any mouse capture before the window hides, so that later mouse input is not still
    // sent to it.
    ReleaseCapture();
    PlayWaveResource(kClickWave);
    ShowWindow(SW_HIDE);
}

void CPlayerInfoDlg::OnRefresh()
{
    ReleaseCapture();
    PlayWaveResource(kClickWave);
    CGameApp* app = GetGameApp();
    HWND lobby = app ? app->GetLobbyWnd() : nullptr;
    CWnd* main = AfxGetMainWnd();
    // Posted, so the click does not wait for the lobby. The main window's handle goes along with
    // the user id, which is 0 until SetPlayer has run.
    if (lobby)
        ::PostMessage(lobby, WM_LOBBY_USERINFO, reinterpret_cast<WPARAM>(main ? main->m_hWnd : nullptr),
                      m_player.userId);
}
