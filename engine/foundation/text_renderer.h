// Draws marked-up GBK text into a 32-bit pixel buffer (bytes B, G, R, A) with
// per-pixel coverage in the alpha byte, so that the screen blends the result
// like a picture with alpha. Glyphs are drawn one at a time into a small
// off-screen canvas (white on black) and copied into the target in the current
// colour. Every line is laid out twice: a measuring pass finds its height, a
// drawing pass then puts all glyphs on one bottom line, so that different sizes
// on a line share their lower edge. Tags in angle brackets change the style
// while a text is laid out (engine_markup.cpp).
#pragma once
#include <QFont>
#include <QImage>
#include <QRawFont>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/text_style.h"

class QPainter;

class TextRenderer {
public:
    // Also the largest character height.
    static constexpr int kCanvasSide = 300;

    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Makes the glyph canvas (replacing an old one) and sets the initial style.
    void Init();
    // Releases the font and the canvas; drawing then produces nothing.
    void Free();

    // Makes the font unless all five values equal the current ones.
    void SetFont(int height, int weight, const char* face, int italic, int underline);
    void SetColor(COLORREF color);
    void SetStyle(const TextStyle& style);
    void GetStyle(TextStyle& out) const { out = m_style; }
    const TextStyle& Style() const { return m_style; }

    // Lays out and draws text into pixels (width x height, 4 bytes a pixel,
    // rows one after another) from (x, y). Afterwards UsedWidth/UsedHeight
    // hold the extent the layout reached. A null target draws nothing.
    void RenderText(std::uint8_t* pixels, int width, int height, int x, int y, std::string_view text);
    // The same layout without drawing, in a target of 9999999 x 999999.
    void MeasureText(int x, int y, std::string_view text, int& width, int& height);
    int UsedWidth() const { return m_usedWidth; }
    int UsedHeight() const { return m_usedHeight; }

    // One tag text (between '<' and '>'); 1 when accepted (the layout skips
    // it), 0 when not (the '<' is then an ordinary character).
    int ApplyTag(const char* tag, int length);
    // Applies one name=value pair of a tag; 1 when the name is recognised.
    int ParseMarkup(const std::string& name, const std::string& value);

private:
    // Whether the line was rewound for its drawing pass rather than a new one begun.
    bool NewLine();
    void RewindLine();
    void DrawGlyph(int pen, int top, const char* character, int bytes);
    void UpdateAdvances();
    void MakeFont();
    void PaintGlyph(const char* character, int bytes);
    void CopyCoverage(int pen, int top, int columns);
    void ClearCanvas();
    // Ends the layout: the outer style becomes the current one again.
    void EndLayout();
    bool LayoutStep();
    bool TakeTag();
    bool CharacterDoesNotFit(int advance);

    int m_singleByteAdvance = 0;
    TextStyle m_style{};
    TextStyle m_outerStyle{};

    // Glyph canvas: 300 x 300 pixels, 32 bits, rows top-down.
    std::vector<std::uint32_t> m_canvasPixels;
    std::uint32_t* m_data = nullptr;
    std::unique_ptr<QImage> m_hBitmap;
    std::unique_ptr<QPainter> m_painter;

    // Font: full-width glyphs from m_wideGlyphs, single-byte ones from
    // m_narrowGlyphs (the same face condensed to half width when the face is a
    // Chinese one, whose Latin letters are wider than the half cell).
    bool m_hasFont = false;
    QFont m_font;
    QFont m_narrowFont;
    QRawFont m_wideGlyphs;
    QRawFont m_narrowGlyphs;
    int m_baseline = 0;
    int m_underlineTop = 0;
    int m_underlineThickness = 1;
    // Canvas area a glyph may touch (the painter is clipped to it), cleared after each glyph.
    int m_glyphBoxWidth = 0;
    int m_glyphBoxHeight = 0;

    COLORREF m_drawColor = 0;

    // Layout state, alive during RenderText only.
    std::uint8_t* m_target = nullptr;
    int m_targetWidth = 0;
    int m_targetHeight = 0;
    std::string_view m_text;
    int m_penX = 0;
    int m_lineTop = 0;
    int m_lineHeight = 0;
    int m_lineBottom = 0;
    std::size_t m_textPos = 0;
    std::size_t m_lineStartPos = 0;
    std::size_t m_emptyLinePos = std::string_view::npos;  // where the last line that drew nothing started
    int m_lineStartX = 0;
    TextStyle m_lineStartStyle{};
    bool m_drawPass = false;
    bool m_measuring = false;
    int m_usedWidth = 0;
    int m_usedHeight = 0;
};

// Chooses character height, pitch, row space and left margin of style so that
// text fits a box of boxWidth x boxHeight, on one line or, for an even number
// of Chinese characters, on two. horizontalMargin, verticalMargin and
// fixedHeight are 0 when not given. A text too long for the box is shortened
// in place with "..", on character boundaries. Returns the text origin: x in
// the low 32 bits, y in the high 32 bits.
std::uint64_t FitTextInBox(int boxWidth, int boxHeight, std::string& text, TextStyle& style, int horizontalMargin,
                           int verticalMargin, int fixedHeight);
