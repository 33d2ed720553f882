/*
 * Turns a list of colours into solid bands and fills a rectangle with them. Paint asks BuildSteps
 * for the bands along the chosen axis; BuildRange shares the extent out between neighbouring
 * colours by weight, and BuildSegment cuts each share into steps. BuildRange reads m_weights by
 * colour index, so the list must stay one entry shorter than m_colors, as AssignColors leaves it.
 */
#include "brx/controls/gradient_painter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>

void CGradientPainter::AssignColors(const std::vector<COLORREF>& colours)
{
    if (colours.empty())
        return;
    m_colors = colours;
    // Four colours give three segments of about 33.3 percent; one colour gives no segments and an
    // empty weight list, without dividing by zero.
    const size_t segments = colours.size() - 1;
    m_weights.assign(segments, segments ? 100.0 / double(segments) : 0.0);
}

void SetColors(CGradientPainter* painter, int count, COLORREF first, ...)
{
    if (!painter || count < 1)
        return;
    std::vector<COLORREF> colours{first};
    va_list rest;
    va_start(rest, first);
    // The count is trusted: it must match the colours really passed, since va_arg cannot check.
    for (int i = 1; i < count; ++i)
        colours.push_back(va_arg(rest, COLORREF));
    va_end(rest);
    painter->AssignColors(colours);
}

RECT CGradientPainter::BandRect(RECT rect, int from, int to) const
{
    // In a rectangle from 0 to 100, band 0 to 10 becomes 90 to 100 from the right. An unknown
    // direction runs left to right.
    switch (m_direction) {
    case kRightToLeft: return RECT{rect.right - to, rect.top, rect.right - from, rect.bottom};
    case kTopToBottom: return RECT{rect.left, rect.top + from, rect.right, rect.top + to};
    case kBottomToTop: return RECT{rect.left, rect.bottom - to, rect.right, rect.bottom - from};
    default: return RECT{rect.left + from, rect.top, rect.left + to, rect.bottom};
    }
}

void CGradientPainter::Paint(CDC* dc, RECT rect)
{
    if (!dc)
        return;
    const bool palette = (dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
    // Below 8 bits per pixel there are too few colours for steps, so the first colour fills
    // everything.
    if (!palette && dc->GetDeviceCaps(BITSPIXEL) * dc->GetDeviceCaps(PLANES) < 8) {
        if (!m_colors.empty())
            dc->FillSolidRect(&rect, m_colors[0]);
        return;
    }
    const bool vertical = m_direction == kTopToBottom || m_direction == kBottomToTop;
    const int extent = vertical ? rect.bottom - rect.top : rect.right - rect.left;
    std::vector<GradientStep> steps;
    BuildSteps(steps, extent, palette ? kPaletteStepCap : kNoStepCap);

    int pos = 0;
    for (const GradientStep& step : steps) {
        RECT band = BandRect(rect, pos, pos + step.length);
        if (palette) {
            CBrush brush(step.colour);
            dc->FillRect(&band, &brush);
        } else {
            dc->FillSolidRect(&band, step.colour);
        }
        pos += step.length;
    }
}

void CGradientPainter::BuildSteps(std::vector<GradientStep>& steps, int extent, unsigned cap)
{
    BuildRange(steps, extent, cap);
}

void CGradientPainter::BuildRange(std::vector<GradientStep>& steps, int extent, unsigned cap)
{
    const size_t n = m_colors.size();
    if (n == 0)
        return;
    if (n == 1) {
        steps.push_back({m_colors[0], extent});
        return;
    }
    // A cap of 236 over three colours leaves 118 steps for each of the two segments.
    const unsigned segmentCap = cap / unsigned(n - 1);
    int previousEnd = 0;
    double sum = 0.0;
    for (size_t i = 0; i + 1 < n; ++i) {
        sum += m_weights[i];
        // Ends come from the running sum, so rounding does not pile up: 100 pixels in three
        // segments end at 33, 66 and 100. The last takes the extent itself, because the weights
        // may add up to slightly less than 100.
        const int end = i + 2 == n ? extent : int(double(extent) * sum * 0.01);
        BuildSegment(steps, m_colors[i], m_colors[i + 1], end - previousEnd, segmentCap);
        previousEnd = end;
    }
}

void CGradientPainter::BuildSegment(std::vector<GradientStep>& steps, COLORREF a, COLORREF b, int length,
                                    unsigned cap)
{
    const int dR = int(GetRValue(b)) - int(GetRValue(a));
    const int dG = int(GetGValue(b)) - int(GetGValue(a));
    const int dB = int(GetBValue(b)) - int(GetBValue(a));
    // The largest channel difference is the number of distinct colours available. Black to RGB(10,
    // 4, 0) over 100 pixels gives ten bands of ten pixels, the last with red 9.
    long long m = std::max({std::abs(dR), std::abs(dG), std::abs(dB)});
    if (m >= (long long)cap)
        m = cap;
    if (length < m)
        m = length;
    // Equal colours or a zero length still give one step, which also keeps the divisions below
    // from dividing by zero.
    if (m == 0)
        m = 1;
    const float stepR = float(dR) / float(m);
    const float stepG = float(dG) / float(m);
    const float stepB = float(dB) / float(m);
    const float pixels = float(length) / float(m);
    for (long long u = 0; u < m; ++u) {
        const int start = int(float(u) * pixels);
        // The last band ends at length exactly, whatever the float product rounds to.
        const int end = u + 1 == m ? length : int(float(u + 1) * pixels);
        const COLORREF colour = RGB(BYTE(int(GetRValue(a)) + int(float(u) * stepR)),
                                    BYTE(int(GetGValue(a)) + int(float(u) * stepG)),
                                    BYTE(int(GetBValue(a)) + int(float(u) * stepB)));
        steps.push_back({colour, end - start});
    }
}
