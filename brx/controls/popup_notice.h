// A modeless notice that rises out of the bottom of the screen's work area,
// stays for a while and sinks back, on a vertical gradient. It owns itself:
// made with new, it deletes itself when its window is destroyed. Derived
// notices supply the dialog template and call Popup.
#pragma once
#include "brx/controls/gradient_painter.h"
#include "platform/gui/dialog.h"

class CPopupNotice : public CDialog {
public:
    // Timer ids on the notice window.
    static constexpr UINT_PTR kSlideTimer = 10;
    static constexpr UINT_PTR kDwellTimer = 100;
    static constexpr UINT kSlideIntervalMs = 20;
    static constexpr int kSlideStep = 5;

    CPopupNotice();
    ~CPopupNotice() override;

    // Moves the baseline up by n pixels.
    void RaiseBottom(int n) { m_workArea.bottom -= n; }
    void SetLeft(int x) { m_left = x; }
    void SetSize(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    void SetShowSeconds(int seconds) { m_dwellMs = seconds * 1000; }
    void SetBackColor(COLORREF colour) { m_backColor = colour; }
    void SetEdgeColor(COLORREF colour) { m_edgeColor = colour; }

    // Creates the window from the template and starts the rise; keeps the
    // foreground with foregroundWindow when that is a window. Nonzero when
    // the window was made.
    BOOL Popup(UINT templateId, HWND foregroundWindow, CWnd* mainWindow);
    // Sinks at once, also in the middle of the rise.
    void Dismiss();

    // Inspection.
    const RECT& CurrentRect() const { return m_rect; }
    int Baseline() const { return m_workArea.bottom; }
    int Left() const { return m_left; }
    bool IsRising() const { return m_rising != 0; }
    static int OpenNotices();
    // The once-per-process hook flags set again (tests).
    static void ResetOnceHooks();

protected:
    // Each hook below but OnNoticeShown runs once per process, for the first
    // notice that gets there.
    virtual void OnNoticeTwoThirdsLeft() {}
    virtual void OnNoticeHalfShown() {}
    virtual void OnNoticeShown() {}
    virtual void OnNoticeHalfLeft() {}

    void DoDataExchange(CDataExchange*) override {}
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;

private:
    void Slide();
    RECT VisibleRect() const { return RECT{0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top}; }

    COLORREF m_edgeColor = RGB(255, 255, 255);
    COLORREF m_backColor = 0;
    RECT m_rect{};
    RECT m_workArea{};
    int m_left = 0;
    int m_width = 240;
    int m_height = 120;
    int m_dwellMs = 3000;
    int m_rising = 1;
    CGradientPainter m_painter;
};
