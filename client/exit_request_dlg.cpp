/*
 * Runs both sides of asking the table for leave to quit a game. The player who wants out gets a
 * modal dialog that sends a reason over the connection, forces the exit by ending with IDOK, or
 * goes on playing. Another player's request appears as a popup notice, at most one listed per
 * asker, whose answer is posted to the owner window as WM_EXIT_REPLY. The notices share one map
 * keyed by the asker's user id: Popup enters a notice and its destructor takes it out.
 */
#include "client/exit_request_dlg.h"

#include <algorithm>
#include <map>

#include "brx/gui_utilities.h"
#include "client/portrait_file.h"
#include "client/zipai_app.h"
#include "framework/framework_messages.h"
#include "framework/gbk_text.h"
#include "framework/text_format.h"
#include "platform/gui/gdi.h"
#include "platform/gui/resources.h"

namespace {

constexpr int kNoticeColour = 2906200;
constexpr unsigned kClickWave = 29010;

// The notices up, by asker; user-interface thread only.
std::map<int, CExitReplyDlg*>& ReplyNotices()
{
    // Built on first use and kept until the program ends; the map does not own the notices it
    // points to.
    static std::map<int, CExitReplyDlg*> open;
    return open;
}

// Sizes here are in dialog units, while OnInitDialog later places the buttons in pixels. The
// explanatory text must stay the first entry, because FitButtons finds it as the first child
// window.
DialogTemplate RequestTemplate()
{
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    return DialogTemplate{
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
        0,
        0,
        0,
        183,
        88,
        "请求退出",
        "宋体",
        10,
        {{"STATIC",
          "游戏还没结束，强退操作将扣除大量积分。输入\n理由请求其他玩家同意。（最多30个汉字，最多请求2次）",
          IDC_STATIC, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 14, 10, 158, 28},
         {"EDIT", "", kExitReasonBox,
          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 0, 13, 41,
          161, 23},
         {"BUTTON", "请求退出", kExitRequestButton, button, 0, 13, 67, 43, 14},
         {"BUTTON", "强行退出", IDOK, button, 0, 66, 67, 50, 14},
         {"BUTTON", "继续游戏", IDCANCEL, button, 0, 124, 67, 50, 14}}};
}

// The name and the two answers are static controls, which report clicks only with SS_NOTIFY;
// without it OnCommand would never see STN_CLICKED for them.
DialogTemplate ReplyTemplate()
{
    const DWORD text = WS_CHILD | WS_VISIBLE | SS_LEFT;
    return DialogTemplate{
        WS_POPUP | DS_MODALFRAME | DS_SETFONT,
        WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE | WS_EX_TOPMOST,
        0,
        0,
        125,
        57,
        "",
        "宋体",
        9,
        {{"STATIC", "", kExitReplyFace, WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 2, 2, 15, 14},
         {"STATIC", "请求\r\n退出", IDC_STATIC, text, 0, 4, 41, 16, 16},
         {"STATIC", "", kExitReplyName, text | SS_NOTIFY, 0, 27, 8, 92, 10},
         {"STATIC", "同意", kExitReplyAgree, text | SS_NOTIFY, 0, 31, 46, 22, 8},
         {"STATIC", "拒绝", kExitReplyRefuse, text | SS_NOTIFY, 0, 71, 46, 22, 8},
         {"EDIT", "", kExitReplyReason, WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 0, 24, 19, 96, 22}}};
}

}  // namespace

// Both dialogs' constructors call this, so a template that is already registered is left as it is.
void RegisterExitTemplates()
{
    if (!platform::FindDialogTemplate(kExitRequestTemplate))
        platform::RegisterDialogTemplate(kExitRequestTemplate, RequestTemplate());
    if (!platform::FindDialogTemplate(kExitReplyTemplate))
        platform::RegisterDialogTemplate(kExitReplyTemplate, ReplyTemplate());
}

// --- The request.

CExitRequestDlg::CExitRequestDlg(CWnd* parent) : CDialog(kExitRequestTemplate, parent) { RegisterExitTemplates(); }

// Without an application object the answer is 0, which leaves the forced exit available.
int CExitRequestDlg::ForceQuitBlocked()
{
    CZiPaiApp* app = GetZiPaiApp();
    return app && app->GetDataStore()->GetForceQuitBlock() != 0 ? 1 : 0;
}

BOOL CExitRequestDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CZiPaiApp* app = GetZiPaiApp();
    const int sent = app ? app->GetDataStore()->GetExitRequests(app->GetChairNo()) : 0;
    // The label shows the requests left: with a limit of 2 and one sent it ends in (1). A count
    // above the limit shows 0 rather than a negative number.
    SetDlgItemText(kExitRequestButton, FormatText("请求退出(%d)", std::max(kExitRequestsMost - sent, 0)).c_str());
    CWnd* request = GetDlgItem(kExitRequestButton);
    if (request)
        request->EnableWindow(sent < kExitRequestsMost);
    CWnd* force = GetDlgItem(IDOK);
    CWnd* keepPlaying = GetDlgItem(IDCANCEL);
    if (request && force && keepPlaying) {
        // With the forced exit blocked its button is hidden and the other two are spread over the
        // row. Otherwise three buttons stand side by side, the last ending at pixel 307, so the
        // client area must be at least that wide.
        if (ForceQuitBlocked()) {
            request->MoveWindow(62, 115, 82, 25);
            force->ShowWindow(SW_HIDE);
            keepPlaying->MoveWindow(187, 115, 80, 25);
        } else {
            request->MoveWindow(22, 115, 82, 25);
            force->MoveWindow(127, 115, 80, 25);
            keepPlaying->MoveWindow(227, 115, 80, 25);
        }
    }
    // This limits what the user can enter; OnRequestExit still shortens the text before sending
    // it.
    SendDlgItemMessage(kExitReasonBox, EM_LIMITTEXT, kExitReasonMost);
    FitButtons();
    return TRUE;
}

void CExitRequestDlg::FitButtons()
{
    // The buttons stand at fixed pixels; a font whose dialog units come out
    // smaller would leave "继续游戏" cut off at the right edge.
    CRect client;
    GetClientRect(&client);
    if (client.Width() >= kFittedWidth)
        return;
    CRect window;
    GetWindowRect(&window);
    // The frame keeps its width, so the window grows by exactly what the client area lacks: 10
    // pixels short makes the window, the text and the reason box each 10 wider.
    const int grow = kFittedWidth - client.Width();
    SetWindowPos(nullptr, 0, 0, window.Width() + grow, window.Height(), SWP_NOMOVE | SWP_NOZORDER);
    for (int id : {IDC_STATIC, kExitReasonBox}) {
        CWnd* control = id == IDC_STATIC ? GetWindow(GW_CHILD) : GetDlgItem(id);
        if (!control)
            continue;
        CRect r;
        // GetWindowRect answers in screen coordinates, but a child window is moved in its parent's
        // client coordinates.
        control->GetWindowRect(&r);
        ScreenToClient(&r);
        control->MoveWindow(r.left, r.top, r.Width() + grow, r.Height());
    }
}

// Returning before the base class is called keeps the key from the dialog's own keyboard handling,
// so it is dispatched to the focused control as usual.
BOOL CExitRequestDlg::PreTranslateMessage(MSG* msg)
{
    // Enter is a line break in the reason and never presses a button.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
        return FALSE;
    return CDialog::PreTranslateMessage(msg);
}

void CExitRequestDlg::OnOK()
{
    // Checked again here, since hiding the button does not stop IDOK from arriving another way and
    // the block may have been set while the dialog was open.
    if (!ForceQuitBlocked())
        EndDialog(IDOK);
}

BOOL CExitRequestDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kExitRequestButton && HIWORD(wParam) == BN_CLICKED) {
        OnRequestExit();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CExitRequestDlg::OnRequestExit()
{
    CZiPaiApp* app = GetZiPaiApp();
    if (!app)
        return;
    std::string reason;
    GetDlgItemText(kExitReasonBox, reason);
    reason.resize(GbkPrefixLength(reason.data(), reason.size(), kExitReasonMost));
    // The cast gives null both for no connection and for one of another type; nothing is then sent
    // or counted, yet the dialog still closes.
    auto* connection = dynamic_cast<CZiPaiConnection*>(app->GetConnection());
    // A request that did not go out is no request: it neither counts nor
    // tells the table (the connection reports the failure).
    if (connection && connection->SendExitAsk(reason.c_str())) {
        // The count is kept by chair in the data store, outside the dialog, so the next
        // OnInitDialog finds it and can disable the button.
        app->GetDataStore()->AddExitRequest(app->GetChairNo());
        CGameApp::AddChatText(
            FormatText(" <c=%d>%s请求退出 \r\n", kNoticeColour, app->GetUserName(app->GetUserId()).c_str()).c_str());
    }
    SendMessage(WM_CLOSE);
}

// --- Another player's request.

CExitReplyDlg::CExitReplyDlg(CWnd* owner, int askerUserId, const char* reason)
    : m_owner(owner ? owner->GetSafeHwnd() : nullptr), m_asker(askerUserId)
{
    RegisterExitTemplates();
    if (reason)
        CopyGbkText(m_reason, sizeof m_reason, reason, sizeof m_reason);
}

CExitReplyDlg::~CExitReplyDlg()
{
    // Only a notice that Popup listed may remove the entry. One refused because its asker already
    // had a notice would otherwise erase the entry of the notice still open.
    if (m_listed)
        ReplyNotices().erase(m_asker);
    m_nameLink.DestroyWindow();
    m_agreeLink.DestroyWindow();
    m_refuseLink.DestroyWindow();
    // The picture control does not take over a bitmap set with STM_SETIMAGE, so the notice frees
    // it.
    if (m_face)
        DeleteObject(m_face);
}

// The pointer is borrowed and holds only until that notice is destroyed.
CExitReplyDlg* CExitReplyDlg::FindOpen(int askerUserId)
{
    auto found = ReplyNotices().find(askerUserId);
    return found == ReplyNotices().end() ? nullptr : found->second;
}

// Gives FALSE when the asker already has a notice or the base class cannot show this one; in both
// cases the map is left unchanged.
BOOL CExitReplyDlg::Popup(UINT templateId, HWND foregroundWindow, CWnd* mainWindow)
{
    if (FindOpen(m_asker) || !CPopupNotice::Popup(templateId, foregroundWindow, mainWindow))
        return FALSE;
    ReplyNotices()[m_asker] = this;
    m_listed = true;
    return TRUE;
}

void CExitReplyDlg::DoDataExchange(CDataExchange* dx)
{
    CPopupNotice::DoDataExchange(dx);
    DDX_Control(dx, kExitReplyName, m_nameLink);
    DDX_Control(dx, kExitReplyAgree, m_agreeLink);
    DDX_Control(dx, kExitReplyRefuse, m_refuseLink);
}

BOOL CExitReplyDlg::OnInitDialog()
{
    // Comes first, because the link colours and the name below need the controls that
    // DoDataExchange binds.
    CPopupNotice::OnInitDialog();
    LoadFace();
    m_agreeLink.SetLinkColors(0, 0, 0xFFFFFF);
    m_refuseLink.SetLinkColors(0, 0, 0xFFFFFF);
    m_nameLink.SetLinkColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    CGameApp* app = GetGameApp();
    m_nameLink.SetWindowText(app ? app->GetUserName(m_asker) : std::string());
    if (CWnd* reason = GetDlgItem(kExitReplyReason)) {
        // Disabled as well as read-only, so the reason cannot take the focus.
        reason->EnableWindow(FALSE);
        reason->SetWindowText(m_reason);
    }
    return TRUE;
}

// Tries the asker's portrait file first and falls back to the built-in picture, also when there is
// no application object.
void CExitReplyDlg::LoadFace()
{
    if (CGameApp* app = GetGameApp())
        m_face = LoadPortraitFile(app->GetUserPortrait(m_asker));
    if (!m_face)
        m_face = LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(kExitReplyDefaultFace));
    SendDlgItemMessage(kExitReplyFace, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_face));
}

BOOL CExitReplyDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == STN_CLICKED && LOWORD(wParam) == kExitReplyAgree) {
        OnAgree();
        return TRUE;
    }
    if (HIWORD(wParam) == STN_CLICKED && LOWORD(wParam) == kExitReplyRefuse) {
        OnRefuse();
        return TRUE;
    }
    return CPopupNotice::OnCommand(wParam, lParam);
}

void CExitReplyDlg::Answer(int agree)
{
    // One answer per notice, also for a second click while it sinks.
    if (m_answered)
        return;
    // Set before anything else, so that a click handled during the steps below finds the answer
    // already given.
    m_answered = true;
    ReleaseCapture();
    PlayWaveResource(kClickWave);
    // Members are still read after this call, so Dismiss must not destroy the notice at once.
    Dismiss();
    // The owner is held as a window handle, so one destroyed in the meantime is noticed and the
    // answer dropped. Posting lets this click finish before the owner acts on the reply.
    if (m_owner && ::IsWindow(m_owner))
        ::PostMessage(m_owner, WM_EXIT_REPLY, WPARAM(m_asker), agree);
}
