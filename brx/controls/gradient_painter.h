// A stepped gradient through a list of colours, painted band by band into a
// rectangle from one of its edges.
#pragma once
#include <vector>

#include "platform/gui/dc.h"

// One band of a gradient: its colour and its length in pixels.
struct GradientStep {
    COLORREF colour;
    int length;
};

class CGradientPainter {
public:
    // Where the first colour lies.
    enum Direction { kLeftToRight = 0, kRightToLeft = 1, kTopToBottom = 2, kBottomToTop = 3 };
    // No limit on the steps of a segment (a true-colour device).
    static constexpr unsigned kNoStepCap = 0xFFFFFFFFu;
    // The colours a palette device gets for a whole gradient.
    static constexpr unsigned kPaletteStepCap = 236;

    CGradientPainter() = default;
    virtual ~CGradientPainter() = default;

    virtual void Paint(CDC* dc, RECT rect);
    // The steps covering extent pixels, in order from the start edge.
    virtual void BuildSteps(std::vector<GradientStep>& steps, int extent, unsigned cap);
    virtual void BuildRange(std::vector<GradientStep>& steps, int extent, unsigned cap);
    // From colour a towards (never reaching) b over length pixels, in at most cap steps.
    virtual void BuildSegment(std::vector<GradientStep>& steps, COLORREF a, COLORREF b, int length, unsigned cap);

    // The band between two positions counted from the direction's start edge.
    RECT BandRect(RECT rect, int from, int to) const;

    // Stores the colours in order and gives every segment an equal share.
    // An empty list is refused (the painter keeps what it had).
    void AssignColors(const std::vector<COLORREF>& colours);
    const std::vector<COLORREF>& Colors() const { return m_colors; }
    // Each segment's share of the extent, in percent.
    const std::vector<double>& Weights() const { return m_weights; }

    void SetDirection(int direction) { m_direction = direction; }
    int GetDirection() const { return m_direction; }

private:
    std::vector<COLORREF> m_colors;
    std::vector<double> m_weights;
    int m_direction = kLeftToRight;
};

// Sets count colours (first and the count - 1 after it). A count below 1
// changes nothing.
void SetColors(CGradientPainter* painter, int count, COLORREF first, ...);
