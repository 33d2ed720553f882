/*
 * Slides a notice window up from the bottom of the work area, holds it and slides it down again,
 * driven by two window timers. Popup creates the window with no height and starts the slide timer,
 * whose ticks reach Slide through OnTimer. At full height Slide swaps that timer for the dwell
 * timer, and when the dwell ends or Dismiss is called, m_rising drops to 0 and the slide timer
 * runs again. The count of open notices and the hook flags are shared by all notices.
 */
#include "brx/controls/popup_notice.h"

namespace {

// User-interface thread only.
int g_openNotices = 0;
bool g_halfShownPending = true;
bool g_twoThirdsLeftPending = true;
bool g_halfLeftPending = true;

}  // namespace

int CPopupNotice::OpenNotices() { return g_openNotices; }

void CPopupNotice::ResetOnceHooks()
{
    g_halfShownPending = g_twoThirdsLeftPending = g_halfLeftPending = true;
}

// With a work area ending at x = 1920 and two notices open, m_left is 1920 - 250 - 20 = 1650.
// Popup copies m_left and the width into m_rect, so set them before that call.
CPopupNotice::CPopupNotice()
{
    SystemParametersInfo(SPI_GETWORKAREA, 0, &m_workArea, 0);
    // Each notice made while others are open starts further left.
    m_left = m_workArea.right - 250 - 10 * g_openNotices;
}

CPopupNotice::~CPopupNotice() = default;

BOOL CPopupNotice::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

BOOL CPopupNotice::Popup(UINT templateId, HWND foregroundWindow, CWnd* /*mainWindow*/)
{
    const int baseline = m_workArea.bottom;
    // Top equals bottom, so the notice starts with no height; from here on only the top edge
    // moves.
    m_rect = RECT{m_left, baseline, m_left + m_width, baseline};
    m_painter.SetDirection(CGradientPainter::kTopToBottom);
    SetColors(&m_painter, 3, m_backColor, m_backColor, m_edgeColor);

    // A top-level window of its own, whatever main window the caller has.
    const BOOL created = Create(templateId, CWnd::GetDesktopWindow());
    if (!created)
        return created;  // never shown, so never counted as open
    if (IsWindow(foregroundWindow))
        ::SetForegroundWindow(foregroundWindow);
    SetTimer(kSlideTimer, kSlideIntervalMs);
    ++g_openNotices;
    return created;
}

// The dwell timer must go, or it would fire during the sink. The notice sinks from whatever height
// it has reached.
void CPopupNotice::Dismiss()
{
    KillTimer(kDwellTimer);
    SetTimer(kSlideTimer, kSlideIntervalMs);
    m_rising = 0;
}

// The counter is a global, so it can still be lowered after the delete; no member may be used past
// that point.
void CPopupNotice::PostNcDestroy()
{
    delete this;
    --g_openNotices;
}

HBRUSH CPopupNotice::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    // The base first: a control that colours itself (a link) sets its text
    // colour there.
    HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
    if (ctlColor == CTLCOLOR_STATIC) {
        // Static texts lie on the gradient.
        dc->SetBkMode(TRANSPARENT);
        return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    return brush;
}

// TRUE tells Windows that the background is done, so it does not fill over the gradient.
BOOL CPopupNotice::OnEraseBkgnd(CDC* dc)
{
    m_painter.Paint(dc, VisibleRect());
    return TRUE;
}

void CPopupNotice::OnPaint()
{
    CPaintDC dc(this);
    m_painter.Paint(&dc, VisibleRect());
}

void CPopupNotice::OnTimer(UINT_PTR id)
{
    // Slide may have destroyed the window and deleted this object, so return without touching any
    // member.
    if (id == kSlideTimer) {
        Slide();
        return;
    }
    if (id == kDwellTimer) {
        KillTimer(kDwellTimer);
        SetTimer(kSlideTimer, kSlideIntervalMs);
        m_rising = 0;
    }
    CDialog::OnTimer(id);
}

// With a height of 120 and steps of 5, tick 12 reaches 60 and runs the half-shown hook, tick 23
// draws 115, and tick 24 reaches 120 and starts the dwell. On the way down the hooks run at 80 and
// 60 pixels or less, both in one tick if the notice was dismissed while still low.
void CPopupNotice::Slide()
{
    const int baseline = m_workArea.bottom;
    if (m_rising) {
        m_rect.top -= kSlideStep;
        if (m_rect.top <= baseline - m_height) {
            // Fully risen: this tick does not move the window.
            KillTimer(kSlideTimer);
            SetTimer(kDwellTimer, UINT(m_dwellMs));
            OnNoticeShown();
            return;
        }
        if (g_halfShownPending && m_rect.bottom - m_rect.top >= m_height / 2) {
            g_halfShownPending = false;
            OnNoticeHalfShown();
        }
    } else {
        m_rect.top += kSlideStep;
        if (m_rect.top >= m_rect.bottom) {
            KillTimer(kSlideTimer);
            DestroyWindow();  // PostNcDestroy deletes the object
            return;
        }
        const int visible = m_rect.bottom - m_rect.top;
        if (g_twoThirdsLeftPending && visible <= 2 * m_height / 3) {
            g_twoThirdsLeftPending = false;
            OnNoticeTwoThirdsLeft();
        }
        if (g_halfLeftPending && visible <= m_height / 2) {
            g_halfLeftPending = false;
            OnNoticeHalfLeft();
        }
    }
    MoveWindow(m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, TRUE);
    ShowWindow(SW_SHOWNOACTIVATE);
    CDialog::OnTimer(kSlideTimer);
}
