// A 32-bit target (bytes B, G, R, A) for the text renderer, with readers for
// what a test checks: coverage, colours and where ink lies.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/foundation/text_renderer.h"

struct TextCanvas {
    int width;
    int height;
    std::vector<std::uint8_t> pixels;

    TextCanvas(int w, int h) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h) * 4, 0) {}

    const std::uint8_t* At(int x, int y) const { return &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4]; }
    int Alpha(int x, int y) const { return At(x, y)[3]; }
    COLORREF Color(int x, int y) const { return RGB(At(x, y)[2], At(x, y)[1], At(x, y)[0]); }

    void Draw(TextRenderer& renderer, int x, int y, std::string_view text)
    {
        renderer.RenderText(pixels.data(), width, height, x, y, text);
    }

    // Sum of the coverage in a rectangle.
    long Ink(int left, int top, int right, int bottom) const
    {
        long sum = 0;
        for (int y = std::max(0, top); y < std::min(bottom, height); ++y)
            for (int x = std::max(0, left); x < std::min(right, width); ++x)
                sum += Alpha(x, y);
        return sum;
    }
    long Ink() const { return Ink(0, 0, width, height); }

    // Rows and columns that hold any ink in a rectangle; -1 when none.
    int FirstInkRow(int left, int right) const
    {
        for (int y = 0; y < height; ++y)
            if (Ink(left, y, right, y + 1))
                return y;
        return -1;
    }
    int LastInkRow(int left, int right) const
    {
        for (int y = height - 1; y >= 0; --y)
            if (Ink(left, y, right, y + 1))
                return y;
        return -1;
    }
    int FirstInkColumn() const
    {
        for (int x = 0; x < width; ++x)
            if (Ink(x, 0, x + 1, height))
                return x;
        return -1;
    }
    int LastInkColumn() const
    {
        for (int x = width - 1; x >= 0; --x)
            if (Ink(x, 0, x + 1, height))
                return x;
        return -1;
    }

    // The colour of the most covered pixel of a rectangle.
    COLORREF StrongestColor(int left, int top, int right, int bottom) const
    {
        int best = -1;
        COLORREF color = 0;
        for (int y = std::max(0, top); y < std::min(bottom, height); ++y)
            for (int x = std::max(0, left); x < std::min(right, width); ++x)
                if (Alpha(x, y) > best) {
                    best = Alpha(x, y);
                    color = Color(x, y);
                }
        return color;
    }
};

struct TextExtent {
    int width = 0;
    int height = 0;
};

inline TextExtent Measure(TextRenderer& renderer, std::string_view text, int x = 0, int y = 0)
{
    TextExtent e;
    renderer.MeasureText(x, y, text, e.width, e.height);
    return e;
}

// A renderer with the engine's default font: height 20, weight 400, "宋体".
inline void UseDefaultFont(TextRenderer& renderer, int height = 20)
{
    renderer.Init();
    renderer.SetFont(height, 400, "宋体", 0, 0);
    renderer.SetColor(RGB(255, 255, 255));
}
