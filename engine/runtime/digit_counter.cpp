/*
 * Turns a value into digits and shows them in picture entities that are children of the anchor.
 * Init makes the cells and must run before AddStyle has an effect. After that a change of value
 * goes through Format, which fills m_digits, then Refresh, which picks the strip, then Layout,
 * which sets the pictures and places the row. Layout also marks suppressed leading zeros with -1
 * in m_digits, and PaintOnto relies on those marks. RollTo leaves the counting to a timed action
 * that calls SetValue until the target is reached.
 */
#include "engine/runtime/digit_counter.h"

#include <algorithm>
#include <cstdlib>

#include "engine/runtime/apply.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_manager.h"
#include "engine/runtime/image_entity.h"
#include "engine/runtime/text_entity.h"
#include "engine/runtime/zuzo_zizo_system.h"

namespace {

constexpr COLORREF kNoTint = 0xff00ff;
// Cells, sign and unit go, move, turn, fade and redraw with the anchor; the
// anchor's hiding hides them, its showing brings back only those it hid.
constexpr uint32_t kPartFollows = 0x1D06B;
constexpr int32_t kRollCancelLevel = 2;

// The counting action: words 0 the counter's control id, 1 the target, 2
// the step.
int RollStep(Entity*, ApplyBlock& block, EntityManager& world, uint32_t)
{
    // The counter is looked up by control id at each step, not held by pointer, so a roll whose
    // counter has gone simply ends.
    const ControlRecord* record = world.FindControl(block.a[0]);
    auto* counter = record ? dynamic_cast<DigitCounter*>(record->object) : nullptr;
    if (!counter)
        return 1;
    const int64_t value = counter->GetValue(), target = block.a[1], step = block.a[2];
    // The last step is shortened to land on the target: from 10 to 25 by 10 the values are 20,
    // then 25. The 64-bit types keep the distance between two far apart 32-bit values from
    // overflowing.
    if (std::llabs(value - target) > step) {
        counter->SetValue(int32_t(value < target ? value + step : value - step));
        return 0;
    }
    counter->SetValue(int32_t(target));
    return 1;
}

bool Names(const ImageRef& ref) { return ref.imageId != 0; }

}  // namespace

void DigitFormatter(int32_t value, DigitArray& digits, uint32_t /*flags*/)
{
    digits.fill(0);
    // Read as unsigned, so -1 gives the ten digits of 4294967295. The do loop writes one digit
    // even for 0, and 305 becomes 5, 0, 3.
    uint32_t rest = uint32_t(value);
    std::size_t i = 0;
    do {
        digits[i++] = int32_t(rest % 10);
        rest /= 10;
    } while (rest && i < digits.size());
}

Entity* DigitCounter::Find(int32_t id) const { return m_world && id ? m_world->FindEntity(id) : nullptr; }

Entity* DigitCounter::GetCell(int i) const
{
    return i >= 0 && i < kMaxDigitCells ? Find(m_cells[std::size_t(i)]) : nullptr;
}

Entity* DigitCounter::GetSign() const { return Find(m_sign); }

Entity* DigitCounter::GetUnit() const { return Find(m_unit); }

void DigitCounter::RegisterHandlers()
{
    ZuzoZizoSystem* core = Core();
    if (!m_world || !core)
        return;
    // The anchor has no size and starts off the screen at -100, -100. It gives the parts a common
    // position, angle and visibility.
    Entity* anchor = m_world->CreateEntity(kEntityPlain, "时钟", -100, -100, 0, 0, 0.0, 1, 0, 1.0);
    anchor->Place(m_world->GetScreen(), 4);
    BindEntity(anchor);
    m_chain = core->NewEventId();
}

Entity* DigitCounter::NewPart(const char* name, int32_t x, int32_t y)
{
    Entity* anchor = GetAnchor();
    if (!anchor)
        return nullptr;
    Entity* part = m_world->CreateEntity(kEntityImage, name, x, y, m_digitWidth, m_digitHeight, 0.0, 1, 0, 1.0);
    // Placed with an empty picture, which the layout fills.
    ImageEntity::SetImage(*m_world, *part, 0, 0, 0, m_digitWidth, m_digitHeight, kNoTint);
    part->Place(m_world->GetScreen(), 4);
    m_world->AddChildEntity(anchor, part, kPartFollows);
    return part;
}

void DigitCounter::Init(const ImageRef* strip, int32_t digitCount, int32_t digitWidth, int32_t digitHeight,
                        int32_t gap, uint32_t flags, DigitFormatterFn formatter)
{
    // Without a strip the base picture is all zero, so the cells are made but get no digit
    // picture.
    const ImageRef base = strip ? *strip : ImageRef{};
    m_styles.assign(1, DigitStyle{0, base});
    m_digitCount = std::clamp(digitCount, 0, kMaxDigitCells);
    m_flags = flags;
    m_formatter = formatter ? formatter : &DigitFormatter;
    if (!m_chain) {
        if (ZuzoZizoSystem* core = Core())
            m_chain = core->NewEventId();
    }
    // The width decides for both sizes: when it is 0 the height argument is ignored too, and a
    // strip of 200 by 30 gives digits of 20 by 30.
    m_digitWidth = digitWidth ? digitWidth : base.width / 10;
    m_digitHeight = digitWidth ? digitHeight : base.height;
    m_gap = gap;
    if (const Entity* anchor = GetAnchor()) {
        for (int i = 0; i < m_digitCount; ++i)
            if (!GetCell(i))
                if (Entity* cell = NewPart("数字位", anchor->GetX(), anchor->GetY()))
                    m_cells[std::size_t(i)] = cell->GetId();
        if ((flags & kDigitsWithUnit) && !GetUnit())
            if (Entity* unit = NewPart("数字单位", -1000, -1000))
                m_unit = unit->GetId();
        if ((flags & kDigitsWithSign) && !GetSign())
            if (Entity* sign = NewPart("数字符号", -1000, -1000))
                m_sign = sign->GetId();
    }
    // The digits must be ready before Refresh, whose layout reads them.
    Format();
    Refresh();
    m_ready = 1;
}

void DigitCounter::Refresh()
{
    if (!m_styles.empty()) {
        // The styles are sorted by rising threshold, so the last one that fits wins: with
        // thresholds 0, 100 and 1000 a value of 250 takes the strip of 100. A value below all
        // thresholds keeps the first strip.
        m_current = m_styles.front().strip;
        for (const DigitStyle& style : m_styles)
            if (style.threshold <= m_value)
                m_current = style.strip;
    }
    Layout();
}

ImageRef DigitCounter::DigitImage(int32_t d) const
{
    // A strip 200 wide gives digit 7 the source x 140 and the width 20. Codes outside 0 to 9 are
    // looked up among the symbols.
    if (d >= 0 && d <= 9) {
        ImageRef digit = m_current;
        digit.width = m_current.width / 10;
        digit.sourceX = d * digit.width;
        return digit;
    }
    auto it = m_symbols.find(d);
    return it == m_symbols.end() ? ImageRef{} : it->second;
}

void DigitCounter::ShowWithAnchor(Entity& part)
{
    Entity* anchor = GetAnchor();
    if (anchor && anchor->IsVisible())
        part.Show();
    else if (anchor)
        anchor->SetChildFlags(part.GetId(), kFollowHiddenMark);
}

void DigitCounter::Layout()
{
    Entity* anchor = GetAnchor();
    if (!anchor)
        return;
    for (int i = 0; i < m_digitCount; ++i) {
        Entity* cell = GetCell(i);
        if (!cell)
            continue;
        // Every cell gets its picture and is shown first; the leading zeros are hidden again
        // below.
        const ImageRef picture = DigitImage(m_digits[std::size_t(i)]);
        if (Names(picture))
            ImageEntity::SetImage(*m_world, *cell, picture.imageId, picture.sourceX, picture.sourceY, picture.width,
                                  picture.height, kNoTint);
        ShowWithAnchor(*cell);
    }
    int32_t shown = m_digitCount;
    if (m_flags & kDigitsNoLeadingZeros) {
        // The lowest digit is spared unless kDigitsMayHideAll is set. With three cells and the
        // value 7, cells 2 and 1 are hidden and shown becomes 1.
        const int last = (m_flags & kDigitsMayHideAll) ? 0 : 1;
        for (int k = m_digitCount - 1; k >= last && m_digits[std::size_t(k)] <= 0; --k) {
            --shown;
            // The -1 makes the placing loop skip the cell. A repeated layout still counts it as
            // hidden, because the test above accepts anything up to 0.
            m_digits[std::size_t(k)] = -1;
            if (Entity* cell = GetCell(k)) {
                cell->Hide();
                // Without clearing the mark, showing the anchor would bring the suppressed zero
                // back.
                anchor->ClearChildFlags(cell->GetId(), kFollowHiddenMark);
            }
        }
    }
    // The row is laid out upright; the anchor's angle turns it back.
    const double angle = anchor->GetAngle();
    anchor->SetAngle(0.0);
    anchor->Redraw();
    const int32_t ax = anchor->GetX(), ay = anchor->GetY(), w = m_digitWidth + m_gap;
    // x0 is the position of the lowest digit, and the row grows to the left from there. With the
    // anchor at 100 and a step of 10, three centred digits stand at 110, 100 and 90, four at 115,
    // 105, 95 and 85. Left aligned, three digits stand at 125, 115 and 105.
    int32_t x0;
    if (m_flags & kDigitsLeftAligned)
        x0 = ax + w / 2 + w * (shown - 1);
    else if ((m_flags & kDigitsRightAligned) || shown == 1)
        x0 = ax;
    else if (shown % 2)
        x0 = ax + w * (shown / 2);
    else
        x0 = ax + w / 2 + w * (shown / 2 - 1);
    int32_t x = x0;
    for (int i = 0; i < m_digitCount; ++i) {
        Entity* cell = GetCell(i);
        if (m_digits[std::size_t(i)] < 0 || !cell)
            continue;
        cell->SetAngle(0.0);
        cell->MoveTo(x, ay);
        cell->Redraw();
        x -= w;
    }
    if (Entity* unit = (m_flags & kDigitsWithUnit) ? GetUnit() : nullptr) {
        // A negative symbol gap means the gap between the digits is used.
        const int32_t gap = m_unitGap < 0 ? m_gap : m_unitGap;
        unit->SetAngle(0.0);
        unit->MoveTo(x0 + (unit->GetWidth() + m_digitWidth) / 2 + gap, ay);
        unit->Redraw();
    }
    if (Entity* sign = (m_flags & kDigitsWithSign) ? GetSign() : nullptr) {
        const int32_t gap = m_signGap < 0 ? m_gap : m_signGap;
        sign->SetAngle(0.0);
        // The loop has left x one step to the left of the last placed digit, and the sign is
        // placed from there.
        sign->MoveTo(x + m_digitWidth - gap - sign->GetWidth(), ay);
        sign->Redraw();
    }
    anchor->SetAngle(angle);
    anchor->Redraw();
}

void DigitCounter::SetValue(int32_t value)
{
    m_value = value;
    Format();
    Refresh();
}

void DigitCounter::Step()
{
    // A countdown by 1 goes 2, 1, 0 and then rests at 0.
    if (m_value == 0 && m_step < 0)
        return;
    SetValue(int32_t(int64_t(m_value) + m_step));
}

void DigitCounter::SetValueAndStyle(int32_t value, const ImageRef& style)
{
    m_value = value;
    Format();
    // The given style bypasses the thresholds, so Layout is called directly; Refresh would choose
    // a strip again. The style lasts until the next Refresh.
    m_current = style;
    Layout();
}

void DigitCounter::AddStyle(int32_t threshold, const ImageRef& strip)
{
    if (!m_ready)
        return;
    // The list stays sorted by threshold with no duplicates, which the choice in Refresh depends
    // on. An equal threshold gets its strip replaced.
    for (auto it = m_styles.begin(); it != m_styles.end(); ++it) {
        if (it->threshold == threshold) {
            it->strip = strip;
            return;
        }
        if (it->threshold > threshold) {
            m_styles.insert(it, DigitStyle{threshold, strip});
            return;
        }
    }
    m_styles.push_back(DigitStyle{threshold, strip});
    Refresh();
}

void DigitCounter::SetSymbolImage(int32_t code, const ImageRef& picture) { m_symbols[code] = picture; }

void DigitCounter::ShowSymbol(int32_t code, int32_t& partId, uint32_t flag, const char* name)
{
    const ImageRef picture = DigitImage(code);
    Entity* anchor = GetAnchor();
    if (!Names(picture) || !anchor)
        return;
    // partId refers to m_sign or m_unit. An id whose entity no longer exists finds nothing, so the
    // part is made anew and the member updated.
    Entity* part = Find(partId);
    if (!part) {
        m_flags |= flag;
        part = NewPart(name, -1000, -1000);
        if (!part)
            return;
        part->SetLayer(anchor->GetLayer());
        part->Redraw();
        partId = part->GetId();
    }
    ImageEntity::SetImage(*m_world, *part, picture.imageId, picture.sourceX, picture.sourceY, picture.width,
                          picture.height, kNoTint);
    // The part takes the picture's own size, since Layout uses its width to place it beside the
    // digits.
    part->SetSize(picture.width, picture.height);
    ShowWithAnchor(*part);
    Layout();
}

void DigitCounter::ShowSign(int32_t code) { ShowSymbol(code, m_sign, kDigitsWithSign, "数字符号"); }

void DigitCounter::ShowUnit(int32_t code) { ShowSymbol(code, m_unit, kDigitsWithUnit, "数字单位"); }

void DigitCounter::HideSign()
{
    if (Entity* sign = GetSign())
        sign->Hide();
    // The layout flag stays set, so the part is still placed, but Layout shows only digit cells
    // and does not bring it back.
    Layout();
}

void DigitCounter::HideUnit()
{
    if (Entity* unit = GetUnit())
        unit->Hide();
    Layout();
}

void DigitCounter::SetSymbolGaps(int32_t signGap, int32_t unitGap)
{
    m_signGap = signGap;
    m_unitGap = unitGap;
    Layout();
}

void DigitCounter::SetSymbolSizes(int32_t signWidth, int32_t signHeight, int32_t unitWidth, int32_t unitHeight)
{
    const auto resize = [](Entity* part, int32_t width, int32_t height) {
        // A width below 1 leaves that part's size alone, so one symbol can be resized without the
        // other.
        if (part && width >= 1) {
            part->SetSize(width, height);
            part->Redraw();
        }
    };
    resize(GetSign(), signWidth, signHeight);
    resize(GetUnit(), unitWidth, unitHeight);
}

uint32_t DigitCounter::RollTo(int32_t target, int32_t step, int32_t period, uint32_t code, MessageData data,
                              int32_t targetControl)
{
    ZuzoZizoSystem* core = Core();
    const Entity* anchor = GetAnchor();
    if (!core || !anchor)
        return 0;
    // The earlier roll is stopped before the new one is added, so two rolls never pull the value
    // towards different targets.
    core->StopEntityApplies(anchor->GetId(), 3, kCancelFreeMessage);
    ApplyParams params;
    InitApplyParams(params, period ? period : m_world->GetFrameInterval(), code, std::move(data), targetControl);
    params.block.a[0] = GetControlId();
    params.block.a[1] = target;
    // RollStep needs a positive step: 0 becomes 1, -5 becomes 5, and the lowest 32-bit value,
    // whose magnitude does not fit, becomes INT32_MAX.
    params.block.a[2] = step == 0 ? 1 : int32_t(std::min<int64_t>(std::llabs(int64_t(step)), INT32_MAX));
    return m_world->AddApply(anchor->GetId(), std::move(params), &RollStep, m_chain, 0, 0, kRollCancelLevel);
}

void DigitCounter::PaintOnto(Entity* canvas, int32_t x, int32_t y, int32_t value, const ImageRef& style,
                             uint32_t paintFlags)
{
    if (!canvas || !m_world)
        return;
    // Painting changes the counter itself: it keeps this value and style, and its own cells are
    // laid out anew. That layout also marks the leading zeros that are skipped here.
    SetValueAndStyle(value, style);
    int32_t shown = 0;
    for (int i = 0; i < m_digitCount; ++i)
        if (GetCell(i) && m_digits[std::size_t(i)] >= 0)
            ++shown;
    const int32_t w = m_digitWidth + m_gap;
    int32_t x0 = x;
    if (shown > 1)
        x0 = shown % 2 ? x + w * (shown / 2) : x + w / 2 + w * (shown / 2 - 1);
    int32_t j = 0;
    // Digits are painted from the lowest up. For 123 at x 100 with a step of 10, the centred form
    // puts 3, 2, 1 at 110, 100, 90 and the other form at 120, 110, 100.
    for (int i = 0; i < m_digitCount && j < shown; ++i) {
        const Entity* cell = GetCell(i);
        if (!cell || m_digits[std::size_t(i)] < 0)
            continue;
        const ImageRef digit = DigitImage(m_digits[std::size_t(i)]);
        if (paintFlags & kPaintCentred)
            TextEntity::DrawImageCentred(*m_world, *canvas, x0 - w * j, y, digit, cell->GetWidth(), cell->GetHeight(),
                                         0.0, 1.0, kNoTint);
        else
            TextEntity::DrawImage(*m_world, *canvas, x + (shown - j - 1) * w, y, digit, cell->GetWidth(),
                                  cell->GetHeight(), 0.0, 1.0, kNoTint);
        ++j;
    }
}
