// A number shown as a row of digit pictures cut from a strip of the ten
// digits, with an optional sign picture in front and a unit picture behind,
// aligned on an invisible anchor whose children the pictures are (they move,
// turn, fade and go with it). The strip is chosen by the size of the value;
// the counter steps, rolls towards a target over time, or paints a number
// into a text canvas.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/runtime/control.h"
#include "engine/runtime/image_ref.h"

constexpr int kMaxDigitCells = 30;

// Layout flags.
enum : uint32_t {
    kDigitsNoLeadingZeros = 0x1,
    kDigitsMayHideAll = 0x2,  // with 0x1: a value of 0 shows no digit
    kDigitsLeftAligned = 0x10,
    kDigitsRightAligned = 0x20,
    kDigitsWithUnit = 0x100,
    kDigitsWithSign = 0x200,
};

// Paint flags of PaintOnto.
enum : uint32_t {
    kPaintCentred = 0x2,
};

using DigitArray = std::array<int32_t, kMaxDigitCells>;
// Turns the value into digits (least significant first; -1 marks a cell
// that is not shown).
using DigitFormatterFn = void (*)(int32_t value, DigitArray& digits, uint32_t flags);

// The value as an unsigned number, least significant digit first, at least
// one digit; the other cells 0.
void DigitFormatter(int32_t value, DigitArray& digits, uint32_t flags);

struct DigitStyle {
    int32_t threshold = 0;
    ImageRef strip{};
};

class DigitCounter : public Control {
public:
    DigitCounter() = default;
    ~DigitCounter() override = default;

    // The anchor and the chain of the rolling count.
    void RegisterHandlers() override;

    virtual void Init(const ImageRef* strip, int32_t digitCount, int32_t digitWidth, int32_t digitHeight, int32_t gap,
                      uint32_t flags, DigitFormatterFn formatter);
    virtual void Refresh();
    virtual void Step();

    void SetValue(int32_t value);
    int32_t GetValue() const { return m_value; }
    void SetStep(int32_t step) { m_step = step; }
    void SetValueAndStyle(int32_t value, const ImageRef& style);
    void AddStyle(int32_t threshold, const ImageRef& strip);
    void SetSymbolImage(int32_t code, const ImageRef& picture);
    void ShowSign(int32_t code);
    void ShowUnit(int32_t code);
    void HideSign();
    void HideUnit();
    void SetSymbolGaps(int32_t signGap, int32_t unitGap);
    void SetSymbolSizes(int32_t signWidth, int32_t signHeight, int32_t unitWidth, int32_t unitHeight);
    // Counts towards target by |step| (1 for 0) once per period (0: the
    // frame interval); the completion message {code, data, target control}
    // goes when the target is reached. A roll still running is stopped
    // without its message. Returns the Apply's id.
    uint32_t RollTo(int32_t target, int32_t step, int32_t period, uint32_t code, MessageData data,
                    int32_t targetControl);
    // Draws value into the text entity's canvas with that strip at (x, y):
    // centred on x with kPaintCentred, else from x on.
    void PaintOnto(Entity* canvas, int32_t x, int32_t y, int32_t value, const ImageRef& style, uint32_t paintFlags);
    void ClearReady() { m_ready = 0; }
    void SetReady() { m_ready = 1; }

    // The picture of digit d of the current strip, or the symbol picture of
    // any other code; all zero for none.
    ImageRef DigitImage(int32_t d) const;

    int32_t IsReady() const { return m_ready; }
    int32_t GetDigitCount() const { return m_digitCount; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetChainId() const { return m_chain; }
    const DigitArray& Digits() const { return m_digits; }
    const ImageRef& CurrentStyle() const { return m_current; }
    const std::vector<DigitStyle>& Styles() const { return m_styles; }
    Entity* GetAnchor() const { return GetEntity(); }
    Entity* GetCell(int i) const;
    Entity* GetSign() const;
    Entity* GetUnit() const;

protected:
    void Format() { m_formatter(m_value, m_digits, m_flags); }
    void Layout();
    // A picture entity without picture, a child of the anchor.
    Entity* NewPart(const char* name, int32_t x, int32_t y);
    // The sign or unit picture shows the symbol, made first when needed.
    void ShowSymbol(int32_t code, int32_t& partId, uint32_t flag, const char* name);
    // Shown with the anchor, or marked to come back when the anchor shows.
    void ShowWithAnchor(Entity& part);
    Entity* Find(int32_t id) const;

    std::vector<DigitStyle> m_styles;
    std::map<int32_t, ImageRef> m_symbols;
    uint32_t m_chain = 0;
    int32_t m_step = -1;
    int32_t m_value = 0;
    int32_t m_ready = 0;
    int32_t m_digitCount = 0;
    int32_t m_digitWidth = 0;
    int32_t m_digitHeight = 0;
    int32_t m_gap = 0;
    ImageRef m_current{};
    int32_t m_unitGap = -1;
    int32_t m_signGap = -1;
    uint32_t m_flags = 0;
    std::array<int32_t, kMaxDigitCells> m_cells{};  // entity ids; cell 0 the least significant digit
    int32_t m_sign = 0;
    int32_t m_unit = 0;
    DigitArray m_digits{};
    DigitFormatterFn m_formatter = &DigitFormatter;
};
