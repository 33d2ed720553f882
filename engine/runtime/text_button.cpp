/*
 * Keeps a button's look and behaviour in plain fields and paints them onto a text entity that is
 * looked up by id at each use. Messages enter through OnMessage, which works out new state bits
 * and passes them with an alpha to ShowState, or calls Click, Redraw or the save and restore code.
 * Redraw rebuilds the whole canvas from the fields, so a setter called without redraw shows its
 * effect only at the next Redraw. Create or CreateAdvanced has to run first: until then the canvas
 * id is 0 and the drawing calls do nothing.
 */
#include "engine/runtime/text_button.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/game_screen.h"
#include "engine/foundation/resource_manager.h"
#include "engine/foundation/text_renderer.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_manager.h"
#include "engine/runtime/mouse_state.h"
#include "engine/runtime/text_entity.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "framework/gbk_text.h"

namespace {

// Serves three purposes here: the background of a new canvas, the key colour passed to DrawImage,
// and the border colour that means no border.
constexpr COLORREF kNoColour = 0xff00ff;
constexpr double kHoverAlpha = 1.0;
constexpr double kNormalAlpha = 0.8;
constexpr double kPressedAlpha = 0.3;

// Null gives an empty caption. The cut respects GBK characters: 254 single-byte characters
// followed by a two-byte one make 256 bytes, and the result keeps 254 rather than half of the last
// character.
std::string CutCaption(const char* text)
{
    if (!text)
        return {};
    return std::string(text, GbkPrefixLength(text, std::strlen(text), kMaxCaptionBytes));
}

}  // namespace

// The id is resolved again on each call instead of keeping a pointer, so a deleted canvas shows up
// as null and not as a dangling pointer. The kind check rejects an entity that is not a text
// canvas, because callers pass the result straight to the TextEntity functions.
Entity* TextButton::GetCanvas() const
{
    Entity* canvas = m_world && m_canvasId ? m_world->FindEntity(m_canvasId) : nullptr;
    return canvas && canvas->GetKind() == kEntityText ? canvas : nullptr;
}

void TextButton::RegisterHandlers()
{
    // Each slot sends its own number as the message code, which is why OnMessage can switch on the
    // slot constants directly. Drag and key-down are handled there too but are not registered
    // here.
    for (const int slot : {kSlotEnter, kSlotLeave, kSlotLeftDown, kSlotLeftUp, kSlotClick})
        SetEventSlot(slot, uint32_t(slot), MessageData{});
}

void TextButton::OnRelease() { m_extra.clear(); }

void TextButton::SetNormalAlpha()
{
    if (Entity* canvas = GetCanvas()) {
        canvas->SetAlpha(kNormalAlpha);
        canvas->Redraw();
    }
}

// Shared end of both creation paths. A null canvas is accepted: the id becomes 0 and the click
// message is stored all the same. The id must be set before SetNormalAlpha, which finds the canvas
// through it.
void TextButton::SetUp(Entity* canvas, uint32_t code, MessageData data, int32_t target)
{
    m_canvasId = canvas ? canvas->GetId() : 0;
    if (canvas) {
        TextEntity::SetTextColour(*canvas, m_textColour);
        canvas->Redraw();
    }
    SetNormalAlpha();
    BindEntity(canvas);
    m_click = ControlMessage{code, std::move(data), target};
}

int TextButton::Create(int32_t target, uint32_t code, MessageData data, int32_t x, int32_t y, int32_t width,
                       int32_t height, int32_t shown)
{
    ZuzoZizoSystem* core = Core();
    Entity* canvas = core ? core->CreateTextEntity(4, x, y, width, height, kNoColour, "") : nullptr;
    if (canvas && shown)
        canvas->Show();
    SetUp(canvas, code, std::move(data), target);
    return OnCreated();
}

int TextButton::CreateAdvanced(uint32_t code, int32_t x, int32_t y, int32_t width, int32_t height, int32_t shown)
{
    Entity* canvas = nullptr;
    if (m_world) {
        canvas = m_world->CreateEntity(kEntityText, "高级按钮", x, y, width, height, 0.0, 1, shown ? 1 : 0, 1.0);
        TextEntity::CreateCanvas(*canvas, width, height, 0, kNoColour);
        canvas->Place(m_world->GetScreen(), 4);
        // The caption draws with the canvas's own style either way; the
        // shared renderer saves making one per draw.
        TextEntity::SetRenderer(*canvas, &ResourceManager::Instance().GetTextRenderer(), 0);
    }
    SetUp(canvas, code, MessageData{}, 0);
    return OnCreated();
}

// The caption is stored even when there is no canvas, but the origin is then left as it was, since
// fitting needs the canvas size and style.
void TextButton::SetCaption(const char* text, int32_t marginX, int32_t marginY, int32_t redraw, int32_t fixedHeight)
{
    m_caption = CutCaption(text);
    Entity* canvas = GetCanvas();
    TextCanvas* surface = canvas ? TextEntity::Canvas(*canvas) : nullptr;
    if (!surface)
        return;
    const uint64_t origin = FitTextInBox(surface->surface.width, surface->surface.height, m_caption,
                                         surface->style, marginX, marginY, fixedHeight);
    // The origin comes back packed, x in the low 32 bits and y in the high 32. 0x0000000500000003
    // gives x = 3 and y = 5; going through uint32_t keeps the bits of a negative coordinate.
    m_captionX = int32_t(uint32_t(origin));
    m_captionY = int32_t(uint32_t(origin >> 32));
    if (redraw)
        Redraw();
}

void TextButton::SetTextColour(COLORREF colour)
{
    // Only stores the colour; Redraw hands it to the canvas. Without a canvas the call is ignored.
    if (GetCanvas())
        m_textColour = colour;
}

void TextButton::SetBackgroundColour(COLORREF colour, int32_t redraw)
{
    if (!GetCanvas())
        return;
    m_backgroundColour = colour;
    m_backgroundMode = kBackgroundColour;
    if (redraw)
        Redraw();
}

void TextButton::SetBorderColour(COLORREF colour, int32_t redraw)
{
    if (!GetCanvas())
        return;
    m_borderColour = colour;
    if (redraw)
        Redraw();
}

// A null picture stores an empty ImageRef, yet the mode still becomes picture, so a plain
// background colour set earlier is no longer painted.
void TextButton::SetImage(const ImageRef* picture, double angle, double alpha, int32_t redraw)
{
    m_picture = picture ? *picture : ImageRef{};
    m_pictureAngle = angle;
    m_pictureAlpha = alpha;
    m_backgroundMode = kBackgroundPicture;
    if (redraw)
        Redraw();
}

void TextButton::SetSounds(int32_t press, int32_t hover, int32_t leave)
{
    m_pressSound = press;
    m_hoverSound = hover;
    m_leaveSound = leave;
}

void TextButton::SetClickMessage(uint32_t code, MessageData data, int32_t target)
{
    m_click = ControlMessage{code, std::move(data), target};
}

void TextButton::SetExtraData(const void* bytes, std::size_t size)
{
    const auto* first = static_cast<const unsigned char*>(bytes);
    // With null bytes both ends of the range are null, which empties the block whatever size says.
    m_extra.assign(first, bytes ? first + size : first);
}

bool TextButton::IsShown() const
{
    const Entity* canvas = GetCanvas();
    return canvas && canvas->IsVisible();
}

// Paints from back to front: background, picture or colour, then border, then caption. Clear has
// to come first because the canvas keeps its old pixels, and the caption last so that nothing
// covers it.
void TextButton::Redraw()
{
    Entity* canvas = GetCanvas();
    if (!canvas)
        return;
    TextEntity::SetTextColour(*canvas, m_textColour);
    TextEntity::Clear(*canvas);
    if (m_backgroundMode == kBackgroundColour) {
        TextEntity::SetBackground(*canvas, m_backgroundColour);
    } else if (m_backgroundMode == kBackgroundPicture) {
        TextEntity::DrawImage(*m_world, *canvas, 0, 0, m_picture, m_picture.width, m_picture.height, m_pictureAngle,
                              m_pictureAlpha, kNoColour);
    }
    if (m_borderColour != kNoColour)
        TextEntity::DrawBorder(*canvas, m_borderColour);
    if (!canvas->IsVisible()) {
        // A hidden button comes back in its normal state.
        m_state = (m_state & ~(kButtonHover | kButtonNormal)) | kButtonNormal;
        canvas->SetAlpha(IsClickable() ? kNormalAlpha : kPressedAlpha);
    } else if (m_state & kButtonPressed) {
        canvas->SetAlpha(kPressedAlpha);
    } else if (m_state & kButtonHover) {
        canvas->SetAlpha(kHoverAlpha);
    } else if (m_state & kButtonNormal) {
        canvas->SetAlpha(kNormalAlpha);
    }
    TextEntity::DrawText(*canvas, m_captionX, m_captionY, m_caption);
    canvas->Redraw();
}

// The state is kept even when the canvas is gone. Only the alpha changes, so the pixels are not
// painted again as in Redraw.
void TextButton::ShowState(uint32_t state, double alpha)
{
    m_state = state;
    if (Entity* canvas = GetCanvas()) {
        canvas->SetAlpha(alpha);
        canvas->Redraw();
    }
}

void TextButton::Click() { DeliverClick(m_click); }

void TextButton::OnKeyDown(const MessageData& data)
{
    const MouseState* key = data.As<MouseState>();
    // An accelerator of 0 means none, so it is tested before the comparison; otherwise a state
    // whose keyDown is 0 would match it.
    if (!key || !m_accelerator || key->keyDown != m_accelerator || !IsClickable() || !IsShown())
        return;
    PlaySoundResource(m_pressSound);
    Click();
}

void TextButton::SaveState(TextButtonState& out) const
{
    // Zeroing the block first also ends the caption: at most 255 bytes are copied into the
    // 256-byte field, so a zero remains behind them.
    out = TextButtonState{};
    out.backgroundMode = m_backgroundMode;
    std::memcpy(out.caption, m_caption.data(), std::min(m_caption.size(), kMaxCaptionBytes));
    out.captionX = m_captionX;
    out.captionY = m_captionY;
    out.textColour = m_textColour;
    out.backgroundColour = m_backgroundColour;
    out.borderColour = m_borderColour;
    out.picture = m_picture;
    out.pictureAlpha = m_pictureAlpha;
    out.pictureAngle = m_pictureAngle;
    out.state = m_state;
    out.accelerator = m_accelerator;
    out.clickCode = m_click.code;
    out.clickTarget = m_click.target;
    out.pressSound = m_pressSound;
    out.hoverSound = m_hoverSound;
    out.leaveSound = m_leaveSound;
}

// Fills the fields only; the canvas shows them at the next Redraw. The caption origin is taken as
// saved, without fitting the text again, and the data of the click message stays what it was.
void TextButton::RestoreState(const TextButtonState& in)
{
    m_backgroundMode = in.backgroundMode;
    // The block came from outside: its caption need not end in a zero.
    m_caption = CutCaption(std::string(in.caption, strnlen(in.caption, kMaxCaptionBytes)).c_str());
    m_captionX = in.captionX;
    m_captionY = in.captionY;
    m_textColour = in.textColour;
    m_backgroundColour = in.backgroundColour;
    m_borderColour = in.borderColour;
    m_picture = in.picture;
    m_pictureAlpha = in.pictureAlpha;
    m_pictureAngle = in.pictureAngle;
    m_state = in.state;
    m_accelerator = in.accelerator;
    m_click.code = in.clickCode;
    m_click.target = in.clickTarget;
    m_pressSound = in.pressSound;
    m_hoverSound = in.hoverSound;
    m_leaveSound = in.leaveSound;
}

int TextButton::OnMessage(ControlMessage* message)
{
    if (!message)
        return 1;
    MessageData& data = message->data;
    switch (message->code) {
    case kSlotEnter:
        ShowState((m_state & ~kButtonNormal) | kButtonHover, kHoverAlpha);
        PlaySoundResource(m_hoverSound);
        return 1;
    case kSlotLeave:
        ShowState((m_state & ~kButtonHover) | kButtonNormal, kNormalAlpha);
        PlaySoundResource(m_leaveSound);
        return 1;
    // The hover bit is kept beside the pressed one, so state 0x1 becomes 0x5.
    case kSlotLeftDown:
        ShowState(m_state | kButtonPressed, kPressedAlpha);
        PlaySoundResource(m_pressSound);
        return 1;
    // Replaces the whole state, which drops the pressed and hover bits together.
    case kSlotLeftUp:
        ShowState(kButtonNormal, kHoverAlpha);
        return 1;
    case kSlotClick:
        Click();
        return 1;
    case kSlotLeftDrag:
        MoveToPointer(data);
        return 1;
    case kMsgRelayout:
        Redraw();
        return 1;
    case kSlotKeyDown:
        OnKeyDown(data);
        return 1;
    // Disabling shares the pressed bit with a mouse press, so Redraw gives both the same alpha.
    // Enabling clears that bit again.
    case kMsgDisabled:
        ShowState(m_state | kButtonPressed, kPressedAlpha);
        return 1;
    case kMsgEnabled:
        ShowState(m_state & ~kButtonPressed, kNormalAlpha);
        return 1;
    case kMsgSetCaption:
        SetCaption(data.AsText(), 0, 0, 1, 0);
        return 1;
    case kMsgSaveButton:
        // A block that is too small is left untouched, and the answer is 0 in either case. The
        // state is built in a local and copied as bytes, which its trivially copyable type
        // permits.
        if (data.Size() >= sizeof(TextButtonState)) {
            TextButtonState state;
            SaveState(state);
            std::memcpy(data.MutableBytes(), &state, sizeof state);
        }
        return 0;
    case kMsgRestoreButton:
        if (const TextButtonState* state = data.As<TextButtonState>())
            RestoreState(*state);
        return 0;
    case kMsgSaveExtra:
        // Only as much as the receiving block holds, either way.
        if (const std::size_t n = std::min(m_extra.size(), data.Size()))
            std::memcpy(data.MutableBytes(), m_extra.data(), n);
        return 0;
    case kMsgRestoreExtra:
        // The kept block never changes size here: with 4 bytes kept and 10 received, the first 4
        // are overwritten and the rest ignored. SetExtraData decides the size.
        if (const std::size_t n = std::min(m_extra.size(), data.Size()))
            std::memcpy(m_extra.data(), data.MutableBytes(), n);
        return 0;
    default:
        return 1;
    }
}

// The base class handles the message first, so the click is delivered before the deletion. The
// canvas is then looked up afresh, and if it no longer exists nothing is deleted. Without a
// parent, or with the option off, the canvas itself goes.
int PopupCloseButton::OnMessage(ControlMessage* message)
{
    const int result = TextButton::OnMessage(message);
    if (!message || message->code != kSlotClick || !m_world)
        return result;
    Entity* canvas = GetCanvas();
    if (!canvas)
        return result;
    Entity* parent = m_deleteParent ? canvas->GetParent() : nullptr;
    m_world->DeleteEntity(parent ? parent->GetId() : canvas->GetId());
    return result;
}
