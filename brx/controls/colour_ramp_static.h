// A wait bar: six coloured bands, a bright one in the start colour fading
// towards the end colour on both sides, that move one band to the right on
// every tick of its timer.
#pragma once
#include <array>

#include "platform/gui/controls.h"

class ColorRampStatic : public CStatic {
public:
    static constexpr int kBands = 6;
    static constexpr int kPeakBand = 3;
    static constexpr UINT_PTR kTimerId = 1;

    ColorRampStatic() = default;
    ~ColorRampStatic() override;

    // Computes the ramp and its brushes; does not repaint.
    void SetColors(COLORREF start, COLORREF end);
    void StartTimer(UINT ms);
    void StopTimer();
    // Paints the control now through a client DC.
    void Redraw();

    // Band colours from left to right (index 6: the step beyond band 5).
    const std::array<COLORREF, kBands + 1>& Ramp() const { return m_ramp; }
    // x range of band i in a client area of the given width.
    static void BandSpan(int width, int band, int* from, int* to);

protected:
    void OnTimer(UINT_PTR id) override;
    void OnPaint() override;

private:
    COLORREF Step(COLORREF colour) const;
    void RotateRight();
    void MakeBrushes();

    std::array<COLORREF, kBands + 1> m_ramp{};
    COLORREF m_endColor = RGB(255, 255, 255);
    std::array<CBrush, kBands> m_brushes;
    std::array<int, 3> m_step{};  // red, green, blue
};
