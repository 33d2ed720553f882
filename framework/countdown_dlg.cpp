/*
 * Runs a message box that answers itself when its seconds run out. OnInitDialog turns the stored
 * style, text and captions into controls, starts a one-second timer and then fits the layout;
 * OnTimer counts down and answers through OnCancel or OnOK, depending on whether the Cancel button
 * is enabled. The template has to be registered before a box is created from it. Size changes pass
 * through m_extraHeight and m_extraWidth, where 0 means none.
 */
#include "framework/countdown_dlg.h"

#include <string>

#include "brx/gui_utilities.h"
#include "framework/game_app.h"
#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/resources.h"

// The style is compared as a whole, not bit by bit: MB_OKCANCEL | MB_ICONQUESTION has an icon,
// while MB_ICONQUESTION alone gives 0 and OnInitDialog sets none.
UINT_PTR TimedBoxIcon(UINT style)
{
    switch (style) {
    case 0: return IDI_ASTERISK_ID;
    case MB_ICONHAND: return IDI_HAND_ID;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION_ID;
    case MB_OKCANCEL | MB_ICONASTERISK: return IDI_ASTERISK_ID;
    case MB_OKCANCEL | MB_ICONQUESTION: return IDI_QUESTION_ID;
    default: return 0;
    }
}

bool TimedBoxStyleDisablesCancel(UINT style)
{
    return style == 0 || style == MB_ICONHAND || style == MB_ICONEXCLAMATION;
}

// Later calls find the template and return. Sizes are in dialog units, so they follow the font;
// OnInitDialog replaces the "10" with the real count.
void RegisterTimedBoxTemplate()
{
    if (platform::FindDialogTemplate(kTimedBoxTemplate))
        return;
    const DWORD text = WS_CHILD | WS_VISIBLE | SS_LEFT;
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    platform::RegisterDialogTemplate(
        kTimedBoxTemplate,
        DialogTemplate{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
                       0,
                       0,
                       0,
                       216,
                       76,
                       "游戏",
                       "宋体",
                       9,
                       {{"STATIC", "", kTimedBoxIconControl, WS_CHILD | WS_VISIBLE | SS_ICON, 0, 10, 10, 21, 20},
                        {"STATIC", "", kTimedBoxTextControl, text, 0, 40, 12, 166, 32},
                        {"BUTTON", "确定", IDOK, button | BS_DEFPUSHBUTTON, 0, 50, 52, 50, 15},
                        {"BUTTON", "取消", IDCANCEL, button | BS_PUSHBUTTON, 0, 116, 52, 50, 15},
                        {"STATIC", "10", kTimedBoxSecondsControl, text | SS_RIGHT, 0, 180, 56, 26, 10}}});
}

void CCountdownDlg::DisableCancel()
{
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->EnableWindow(FALSE);
    // WindowProc drops WM_CLOSE by this flag, and the disabled button makes OnTimer answer OK.
    m_closeDisabled = true;
}

// Does nothing when an extra size is already set. Otherwise DT_CALCRECT wraps the text at the
// label's width and returns its height without drawing: a label 40 pixels high whose text needs 64
// gives 24 extra.
void CCountdownDlg::MeasureText()
{
    if (m_extraHeight || m_extraWidth)
        return;
    CWnd* control = GetDlgItem(kTimedBoxTextControl);
    if (!control)
        return;
    RECT area{};
    control->GetWindowRect(&area);
    CClientDC dc(this);
    // A new DC holds the system font, so the label's own font must be selected for the measured
    // height to fit.
    CFont* font = control->GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    RECT needed{0, 0, area.right - area.left, 0};
    dc.DrawText(m_text, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    if (old)
        dc.SelectObject(old);
    const int missing = (needed.bottom - needed.top) - (area.bottom - area.top);
    if (missing > 0)
        m_extraHeight = missing;
}

void CCountdownDlg::MoveControl(int id, int dx, int dy, int dw, int dh)
{
    CWnd* control = GetDlgItem(id);
    if (!control)
        return;
    RECT r{};
    control->GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates, but MoveWindow places a child in its parent's
    // client coordinates.
    ScreenToClient(&r);
    control->MoveWindow(r.left + dx, r.top + dy, r.right - r.left + dw, r.bottom - r.top + dh, TRUE);
}

void CCountdownDlg::ApplyExtraHeight()
{
    if (!m_extraHeight)
        return;
    RECT box{};
    GetWindowRect(&box);
    // SWP_NOMOVE makes the two zeros ignored: the box keeps its top left corner and grows
    // downwards.
    SetWindowPos(nullptr, 0, 0, box.right - box.left, box.bottom - box.top + m_extraHeight,
                 SWP_NOMOVE | SWP_NOZORDER);
    for (int id : {IDOK, IDCANCEL, kTimedBoxSecondsControl})
        MoveControl(id, 0, m_extraHeight, 0, 0);
    MoveControl(kTimedBoxTextControl, 0, 0, 0, m_extraHeight);
}

void CCountdownDlg::ApplyExtraWidth()
{
    if (!m_extraWidth)
        return;
    RECT box{};
    GetWindowRect(&box);
    SetWindowPos(nullptr, 0, 0, box.right - box.left + m_extraWidth, box.bottom - box.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    MoveControl(kTimedBoxTextControl, 0, 0, m_extraWidth, 0);
    for (int id : {kTimedBoxSecondsControl, IDOK, IDCANCEL})
        MoveControl(id, m_extraWidth, 0, 0, 0);
}

void CCountdownDlg::ApplySingleButton()
{
    if (!m_singleButton)
        return;
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->ShowWindow(SW_HIDE);
    CWnd* ok = GetDlgItem(IDOK);
    if (!ok)
        return;
    RECT client{}, r{};
    GetClientRect(&client);
    ok->GetWindowRect(&r);
    ScreenToClient(&r);
    const int width = r.right - r.left;
    ok->MoveWindow((client.right - width) / 2, r.top, width, r.bottom - r.top, TRUE);
}

BOOL CCountdownDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CGameApp* app = GetGameApp())
        SetWindowText(app->GetGameName());

    if (const UINT_PTR icon = TimedBoxIcon(m_style))
        SendDlgItemMessage(kTimedBoxIconControl, STM_SETICON,
                           reinterpret_cast<WPARAM>(::LoadIcon(nullptr, MAKEINTRESOURCE(icon))), 0);
    if (TimedBoxStyleDisablesCancel(m_style))
        DisableCancel();

    SetDlgItemText(kTimedBoxTextControl, m_text.c_str());
    if (!m_okCaption.empty())
        SetDlgItemText(IDOK, m_okCaption.c_str());
    if (!m_cancelCaption.empty())
        SetDlgItemText(IDCANCEL, m_cancelCaption.c_str());

    m_timerId = SetTimer(kTimedBoxTimer, 1000);
    SetDlgItemText(kTimedBoxSecondsControl, std::to_string(m_seconds).c_str());

    // The order counts: measuring sets the extra height that the next call applies, and centring
    // the single button needs the final width.
    MeasureText();
    ApplyExtraHeight();
    ApplyExtraWidth();
    ApplySingleButton();

    if (m_focusOk)
        if (CWnd* ok = GetDlgItem(IDOK))
            ok->SetFocus();
    PlayWaveResource(kTimedBoxWave);
    return TRUE;
}

// Return and Space are caught before the focused control sees them, so they answer OK even when
// Cancel has the focus.
BOOL CCountdownDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_SPACE)) {
        // OK may destroy the box (and the object with it): nothing after this.
        SendMessage(WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CCountdownDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A box without Cancel has no working close box either.
    if (message == WM_CLOSE && m_closeDisabled)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

void CCountdownDlg::OnTimer(UINT_PTR id)
{
    if (!m_timerId || id != m_timerId) {
        CDialog::OnTimer(id);
        return;
    }
    // Started with 3, the box shows 3, 2, 1 and answers on the third tick; a start of 0 or less
    // answers on the first.
    --m_seconds;
    if (m_seconds > 0) {
        SetDlgItemText(kTimedBoxSecondsControl, std::to_string(m_seconds).c_str());
        return;
    }
    m_seconds = 0;
    // The timer stops before the answer, because OnCancel or OnOK may end the box and no member
    // may be needed after them.
    StopCountdown();
    CWnd* cancel = GetDlgItem(IDCANCEL);
    // A hidden Cancel that is enabled still answers Cancel.
    if (cancel && cancel->IsWindowEnabled())
        OnCancel();
    else
        OnOK();
}

// Clearing the id makes a second call harmless and lets OnTimer pass a tick that was already
// queued to the base class.
void CCountdownDlg::StopCountdown()
{
    if (m_timerId && m_hWnd)
        KillTimer(m_timerId);
    m_timerId = 0;
}

void CCountdownDlg::OnDestroy()
{
    CDialog::OnDestroy();
    // Covers a box that is closed before its time is up.
    StopCountdown();
}

HBRUSH CCountdownDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
    // Set after the base class has run, so that a colour chosen there cannot replace the one for
    // the message text.
    if (wnd && wnd->GetDlgCtrlID() == kTimedBoxTextControl)
        dc->SetTextColor(m_textColor);
    return brush;
}
