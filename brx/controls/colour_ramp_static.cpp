/*
 * Paints a wait bar from six brushes that follow the colours in m_ramp. SetColors computes the
 * ramp and its brushes, and each timer tick rotates the ramp, rebuilds the brushes and repaints.
 * Drawing uses the brushes and not the ramp, so MakeBrushes has to follow every change of m_ramp.
 * Call SetColors before StartTimer, because a tick makes brushes from whatever the ramp holds,
 * which is black at first.
 */
#include "brx/controls/colour_ramp_static.h"

namespace {

// k is 0 for red, 1 for green and 2 for blue, the byte order of a COLORREF from its lowest byte
// up.
int Channel(COLORREF colour, int k) { return int((colour >> (8 * k)) & 0xFF); }

}  // namespace

ColorRampStatic::~ColorRampStatic()
{
    for (CBrush& brush : m_brushes)
        brush.DeleteObject();
}

COLORREF ColorRampStatic::Step(COLORREF colour) const
{
    COLORREF out = 0;
    for (int k = 0; k < 3; ++k) {
        const int end = Channel(m_endColor, k);
        // The step is start minus end, so subtracting it moves towards the end colour whether the
        // channel falls or rises.
        int v = Channel(colour, k) - m_step[size_t(k)];
        // A channel never passes the end colour.
        if ((m_step[size_t(k)] >= 0 && v < end) || (m_step[size_t(k)] < 0 && v > end))
            v = end;
        out |= COLORREF(v & 0xFF) << (8 * k);
    }
    return out;
}

void ColorRampStatic::SetColors(COLORREF start, COLORREF end)
{
    m_endColor = end;
    m_ramp[kPeakBand] = start;
    // Three steps lead from the peak to band 0. With 200 at the start and 100 at the end the step
    // is 33, giving 200, 167, 134, 101; the division drops the remainder, so the last value can
    // miss the end by up to 2.
    for (int k = 0; k < 3; ++k)
        m_step[size_t(k)] = (Channel(start, k) - Channel(end, k)) / 3;
    // Both loops work outwards from the peak, as each band is derived from its neighbour nearer
    // the peak.
    for (int i = kPeakBand - 1; i >= 0; --i)
        m_ramp[size_t(i)] = Step(m_ramp[size_t(i + 1)]);
    for (int i = kPeakBand + 1; i <= kBands; ++i)
        m_ramp[size_t(i)] = Step(m_ramp[size_t(i - 1)]);
    MakeBrushes();
}

void ColorRampStatic::MakeBrushes()
{
    for (int i = 0; i < kBands; ++i) {
        m_brushes[size_t(i)].DeleteObject();
        m_brushes[size_t(i)].CreateSolidBrush(m_ramp[size_t(i)]);
    }
}

void ColorRampStatic::RotateRight()
{
    const COLORREF last = m_ramp[kBands - 1];
    // Copying from the right end down keeps each colour until it has been moved on. Entry 6 takes
    // no part, so six ticks bring back the first picture.
    for (int i = kBands - 1; i > 0; --i)
        m_ramp[size_t(i)] = m_ramp[size_t(i - 1)];
    m_ramp[0] = last;
}

void ColorRampStatic::StartTimer(UINT ms)
{
    KillTimer(kTimerId);
    SetTimer(kTimerId, ms);
}

void ColorRampStatic::StopTimer() { KillTimer(kTimerId); }

void ColorRampStatic::BandSpan(int width, int band, int* from, int* to)
{
    // The last band takes the pixels left by the division: at width 100 a band is 16 wide, band 4
    // covers 64 to 80 and band 5 covers 80 to 100.
    const int bandWidth = width / kBands;
    *from = bandWidth * band;
    *to = band == kBands - 1 ? width : bandWidth * (band + 1);
}

void ColorRampStatic::Redraw()
{
    if (!GetSafeHwnd())
        return;
    CClientDC dc(this);
    RECT client{};
    GetClientRect(&client);
    CBrush background(m_endColor);
    dc.FillRect(&client, &background);
    for (int i = 0; i < kBands; ++i) {
        // Before the first SetColors there is nothing but the background.
        if (!m_brushes[size_t(i)].GetSafeHandle())
            continue;
        int from = 0, to = 0;
        BandSpan(client.right, i, &from, &to);
        RECT band{client.left + from, client.top, client.left + to, client.bottom};
        dc.FillRect(&band, &m_brushes[size_t(i)]);
    }
}

void ColorRampStatic::OnTimer(UINT_PTR id)
{
    RotateRight();
    MakeBrushes();
    Redraw();
    CStatic::OnTimer(id);
}

void ColorRampStatic::OnPaint()
{
    {
        // Creating and destroying the paint DC marks the window as painted; without it paint
        // messages would keep coming. Redraw then draws through its own client DC.
        CPaintDC validate(this);
    }
    Redraw();
}
