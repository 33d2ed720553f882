/*
 * Runs a small status window: a label, an animated bar and the skin's bitmap stretched behind
 * both. A skin path arrives as a WM_SKIN_SELECT message carrying a heap buffer; it is kept in
 * m_skinIni, and LoadSkin turns it into the bitmap and bar colours that painting uses. ShowText
 * and the hide timer control visibility, and showing or hiding the window starts or stops the bar.
 * The window must exist before ShowText has an effect. A signature answer that arrives as copied
 * data is deciphered and passed to the application.
 */
#include "framework/wait_dialog.h"

#include <cstring>

#include "brx/utilities.h"
#include "framework/framework_messages.h"
#include "framework/game_app.h"
#include "framework/key_settings.h"
#include "framework/lobby_link.h"
#include "platform/base/ini_file.h"
#include "platform/gui/gdi.h"
#include "platform/gui/resources.h"

namespace {

constexpr UINT kBarTickMs = 200;
constexpr int kSkinPathSize = 260;

}  // namespace

void RegisterWaitDialogTemplate()
{
    if (platform::FindDialogTemplate(kWaitDialogTemplate))
        return;
    platform::RegisterDialogTemplate(
        kWaitDialogTemplate,
        DialogTemplate{WS_POPUP | WS_DISABLED | DS_CENTER | DS_SYSMODAL | DS_SETFONT,
                       WS_EX_TOOLWINDOW,
                       0,
                       0,
                       207,
                       45,
                       "",
                       "宋体",
                       9,
                       {{"STATIC", "", kWaitTextControl, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 17, 12, 174, 18},
                        {"STATIC", "", kWaitBarControl, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 5, 32, 197, 9}}});
}

CWaitDlg::CWaitDlg() : CDialog(kWaitDialogTemplate, nullptr) {}

CWaitDlg::~CWaitDlg()
{
    // The window goes while this class's overrides are still in force; from the base destructor a
    // virtual call would no longer reach OnDestroy here.
    if (m_hWnd)
        DestroyWindow();
    DeleteBackground();
}

void CWaitDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kWaitBarControl, m_bar);
}

BOOL CWaitDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateData(FALSE);
    m_bar.StartTimer(kBarTickMs);
    CGameApp* app = GetGameApp();
    const std::string path = app ? app->GetSkinIniPath() : std::string();
    // Must come from new[]: OnSetSkinFile takes ownership and releases it with delete[].
    // SendMessage returns only after the skin is loaded.
    char* copy = new char[kSkinPathSize];
    CopyText(copy, kSkinPathSize, path.c_str(), -1);
    SendMessage(WM_SKIN_SELECT, reinterpret_cast<WPARAM>(copy), 0);
    return TRUE;
}

LRESULT CWaitDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SKIN_SELECT) {
        OnSetSkinFile(reinterpret_cast<char*>(wParam));
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CWaitDlg::OnSetSkinFile(char* path)
{
    // The text is copied before the buffer is freed. A null path becomes an empty one, which
    // LoadSkin treats as no skin.
    m_skinIni = path ? path : "";
    delete[] path;
    LoadSkin();
    Invalidate(TRUE);
}

void CWaitDlg::DeleteBackground()
{
    if (m_background) {
        ::DeleteObject(m_background);
        // Clearing the handle lets LoadSkin, OnDestroy and the destructor each call this without
        // deleting the bitmap twice.
        m_background = nullptr;
    }
}

void CWaitDlg::LoadSkin()
{
    DeleteBackground();
    if (!m_skinIni.empty()) {
        char name[260] = {};
        GetPrivateProfileString("BitmapResource", "CommDlgBK", "", name, 259, m_skinIni.c_str());
        if (name[0]) {
            char folder[260] = {};
            GetPathParts(m_skinIni.c_str(), kPathDrive | kPathDirectory, folder);
            const std::string file = std::string(folder) + name;
            // Zero sizes load the picture at its own size. A failed load leaves null, and
            // DrawBackground then fills with the system's button colour.
            m_background = static_cast<HBITMAP>(::LoadImage(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        }
    }
    // Both buffers start empty, so without a skin ParseRgbText gets empty texts together with the
    // default colours.
    char start[64] = {}, end[64] = {};
    if (!m_skinIni.empty()) {
        GetPrivateProfileString("CommColors", "WaitBarfg", "", start, sizeof start, m_skinIni.c_str());
        GetPrivateProfileString("CommColors", "WaitBarbg", "", end, sizeof end, m_skinIni.c_str());
    }
    m_bar.SetColors(ParseRgbText(start, kWaitBarStartDefault), ParseRgbText(end, kWaitBarEndDefault));
}

void CWaitDlg::DrawBackground(CDC* dc, const RECT& rect)
{
    if (!m_background) {
        dc->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
        return;
    }
    CDC memory;
    memory.CreateCompatibleDC(dc);
    HGDIOBJ old = memory.SelectObject(m_background);
    const CSize size(::GetBitmapSize(m_background));
    dc->StretchBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, &memory, 0, 0, size.cx,
                   size.cy, SRCCOPY);
    // The bitmap has to leave the memory DC before the DC goes, since GDI does not delete a bitmap
    // that is still selected.
    memory.SelectObject(old);
}

BOOL CWaitDlg::OnEraseBkgnd(CDC* dc)
{
    if (!m_background)
        return CDialog::OnEraseBkgnd(dc);
    CRect client;
    GetClientRect(&client);
    DrawBackground(dc, client);
    return TRUE;
}

void CWaitDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    DrawBackground(&dc, client);
    // The background has just covered the whole client area, so the bar is drawn again on top of
    // it.
    if (m_bar.m_hWnd)
        m_bar.Redraw();
}

HBRUSH CWaitDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    if (ctlColor == CTLCOLOR_STATIC) {
        dc->SetBkMode(TRANSPARENT);
        // The hollow brush lets the background show through the label. It is a stock object, so
        // nobody has to delete it.
        return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
    }
    return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

void CWaitDlg::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    if (!m_bar.m_hWnd)
        return;
    if (show)
        m_bar.StartTimer(kBarTickMs);
    else
        m_bar.StopTimer();
}

void CWaitDlg::ShowText(const char* text, int seconds)
{
    if (!m_hWnd)
        return;
    // The label paints no background of its own, so the old text would remain under the new one
    // without this repaint.
    Invalidate(TRUE);
    if (CWnd* label = GetDlgItem(kWaitTextControl))
        label->SetWindowText(text ? text : "");
    SetForegroundWindow();
    ShowWindow(SW_SHOWNORMAL);
    // Reusing the same timer id restarts a running countdown; 3 seconds give 3000 ms.
    if (seconds > 0)
        m_hideTimer = SetTimer(kWaitHideTimer, static_cast<UINT>(seconds) * 1000u);
    // Painted now: the caller may block next (a connect, a request).
    UpdateWindow();
}

void CWaitDlg::Hide()
{
    if (m_hWnd)
        ShowWindow(SW_HIDE);
}

std::string CWaitDlg::GetText() const
{
    CWnd* label = m_hWnd ? GetDlgItem(kWaitTextControl) : nullptr;
    return label ? label->GetWindowText() : std::string();
}

void CWaitDlg::OnTimer(UINT_PTR id)
{
    if (m_hideTimer && id == m_hideTimer) {
        ShowWindow(SW_HIDE);
        // Window timers repeat, so it is killed after its first tick to hide the window once per
        // request.
        KillTimer(m_hideTimer);
        m_hideTimer = 0;
    }
    CDialog::OnTimer(id);
}

void CWaitDlg::OnDestroy()
{
    DeleteBackground();
    if (m_hideTimer) {
        KillTimer(m_hideTimer);
        m_hideTimer = 0;
    }
    CDialog::OnDestroy();
}

BOOL CWaitDlg::OnCopyData(CWnd* from, COPYDATASTRUCT* data)
{
    CGameApp* app = GetGameApp();
    // Other copied data goes straight to the base class. An answer that fails to decipher never
    // reaches the application.
    if (app && data && data->dwData == kCopySignAnswer) {
        BYTE key[kCodecKeySize];
        ReadLobbyKey(app->GetProductIniPath().c_str(), key);
        std::vector<BYTE> answer;
        if (DecipherLobbyPayload(key, data->lpData, data->cbData, &answer))
            app->OnSignAnswer(answer.data(), static_cast<int>(answer.size()));
        std::memset(key, 0, sizeof key);
    }
    return CDialog::OnCopyData(from, data);
}
