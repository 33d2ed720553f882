// A button whose picture holds four frames, one per state (normal, hover,
// pressed, disabled), with a caption canvas over it, sounds given as script
// values (a number names a sound resource, a text a sound file), a tip
// text, a click message and a key that clicks it.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/runtime/control.h"
#include "engine/script/script_value.h"

// The picture's frames.
enum : int32_t {
    kStateFrameNormal = 0,
    kStateFrameHover = 1,
    kStateFramePressed = 2,
    kStateFrameDisabled = 3,
};

class ImageStateButton : public Control {
public:
    ImageStateButton() = default;
    ~ImageStateButton() override = default;

    int OnMessage(ControlMessage* message) override;
    // Slots 2, 3, 4, 5 and 8 come to the button itself.
    void RegisterHandlers() override;
    void OnRelease() override;

    // The picture registered under name, placed far off screen until its
    // owner moves it, with the caption canvas over it.
    virtual void Create(const char* pictureName, uint32_t code, MessageData data, int32_t target);
    virtual void SetFrame(int32_t frame);

    void SetSounds(ScriptValue press, ScriptValue hover, ScriptValue leave);
    ScriptValue GetTipText() const { return m_tipText; }
    void SetTipText(ScriptValue text) { m_tipText = std::move(text); }
    void SetAccelerator(int32_t key) { m_accelerator = key; }
    void SetExtraData(const void* bytes, std::size_t size);

    Entity* GetPicture() const { return GetEntity(); }
    Entity* GetCaptionCanvas() const;
    const ControlMessage& GetClickMessage() const { return m_click; }

protected:
    void PlaySound(const ScriptValue& sound);

    int32_t m_captionId = 0;
    ScriptValue m_hoverSound;
    ScriptValue m_leaveSound;
    ScriptValue m_pressSound;
    ScriptValue m_tipText;
    ControlMessage m_click;
    int32_t m_accelerator = 0;
    std::vector<unsigned char> m_extra;
};
