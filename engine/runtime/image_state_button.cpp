/*
 * Runs a button that shows its state by switching picture frames. Create makes the picture entity
 * and a caption entity attached to it, and keeps the click message for later. RegisterHandlers
 * routes the mouse slots back to the button, and OnMessage answers them with a sound, a frame
 * change or the click message. The stored click is sent both by a mouse click and by the
 * accelerator key.
 */
#include "engine/runtime/image_state_button.h"

#include "engine/runtime/control_record.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_manager.h"
#include "engine/runtime/image_frames.h"
#include "engine/runtime/image_ref.h"
#include "engine/runtime/mouse_state.h"
#include "engine/runtime/zuzo_zizo_system.h"

namespace {

constexpr COLORREF kNoTint = 0xff00ff;
constexpr int32_t kFarOff = -100000;
// The caption canvas moves, turns, fades, shows, hides and goes with the picture.
constexpr uint32_t kCaptionFollows = 0x1C06F;

}  // namespace

void ImageStateButton::RegisterHandlers()
{
    // The code of each slot is the slot's own number, which lets OnMessage switch on the slot
    // constants. The empty data makes the mouse controller send a copy of its mouse state instead.
    for (const int slot : {kSlotEnter, kSlotLeave, kSlotLeftDown, kSlotLeftUp, kSlotClick})
        SetEventSlot(slot, uint32_t(slot), MessageData{});
}

void ImageStateButton::OnRelease() { m_extra.clear(); }

void ImageStateButton::Create(const char* pictureName, uint32_t code, MessageData data, int32_t target)
{
    ZuzoZizoSystem* core = Core();
    if (!core)
        return;
    const ImageRef ref = core->GetImageRefByName(pictureName, 0);
    Entity* picture = core->CreateImageEntity(4, kFarOff, kFarOff, ref.imageId, ref.sourceX, ref.sourceY,
                                              ref.width, ref.height, ref.word, "", kNoTint);
    m_click = ControlMessage{code, std::move(data), target};
    BindEntity(picture);
    // The caption copies the picture's position and size, so the picture has to be created first.
    Entity* caption = core->CreateTextEntity(4, picture->GetX(), picture->GetY(), picture->GetWidth(),
                                             picture->GetHeight(), kNoTint, "");
    // The id is kept rather than the pointer, and GetCaptionCanvas looks the entity up on each
    // call.
    m_captionId = caption->GetId();
    core->AddChildEntity(picture, caption, kCaptionFollows);
}

Entity* ImageStateButton::GetCaptionCanvas() const
{
    return m_world && m_captionId ? m_world->FindEntity(m_captionId) : nullptr;
}

void ImageStateButton::SetFrame(int32_t frame)
{
    // ImageEntity::SetFrame takes the number modulo the frame count, so a picture with a single
    // frame shows frame 0 in every state.
    if (Entity* picture = GetEntity())
        ImageEntity::SetFrame(*m_world, *picture, frame);
}

void ImageStateButton::SetSounds(ScriptValue press, ScriptValue hover, ScriptValue leave)
{
    m_pressSound = std::move(press);
    m_hoverSound = std::move(hover);
    m_leaveSound = std::move(leave);
}

void ImageStateButton::SetExtraData(const void* bytes, std::size_t size)
{
    const auto* first = static_cast<const unsigned char*>(bytes);
    // Null bytes leave the buffer empty whatever the size says.
    m_extra.assign(first, bytes ? first + size : first);
}

void ImageStateButton::PlaySound(const ScriptValue& sound)
{
    if (sound.IsEmpty() || !m_world)
        return;
    // The type is detected on a copy, so the stored sound value stays as it was given.
    ScriptValue typed = sound;
    typed.DetectType();
    const uint8_t type = typed.GetType();
    if (type == ScriptValue::kInteger || type == ScriptValue::kUnsigned || type == ScriptValue::kDouble)
        PlaySoundResource(typed.ToInt());
    else
        m_world->GetSoundPlayer().PlayEffectFile(typed.Text().c_str());
}

int ImageStateButton::OnMessage(ControlMessage* message)
{
    if (!message)
        return 1;
    switch (message->code) {
    case kSlotEnter:
        PlaySound(m_hoverSound);
        SetFrame(kStateFrameHover);
        break;
    case kSlotLeave:
        PlaySound(m_leaveSound);
        SetFrame(kStateFrameNormal);
        break;
    case kSlotLeftDown:
        PlaySound(m_pressSound);
        SetFrame(kStateFramePressed);
        break;
    // The mouse controller sends the release before the click, so the hover frame is back before
    // the click message goes out.
    case kSlotLeftUp:
        SetFrame(kStateFrameHover);
        break;
    case kSlotClick:
        DeliverClick(m_click);
        break;
    case kSlotLeftDrag:
        MoveToPointer(message->data);
        break;
    case kSlotKeyDown:
        // As gives null for data that is not an owned block large enough for a MouseState. An
        // accelerator of 0 means no key, and a button that is hidden or not clickable ignores its
        // key.
        if (const MouseState* key = message->data.As<MouseState>();
            key && m_accelerator && key->keyDown == m_accelerator && IsClickable() && IsVisible()) {
            PlaySound(m_pressSound);
            DeliverClick(m_click);
        }
        break;
    case kMsgDisabled:
        SetFrame(kStateFrameDisabled);
        break;
    case kMsgEnabled:
        SetFrame(kStateFrameNormal);
        break;
    default:
        break;
    }
    return 1;
}
