// A button drawn on a text canvas: a caption, a plain colour or a picture
// behind it, a border, an alpha that follows its state (hover, normal,
// pressed or disabled), sounds, a click message and a key that clicks it.
// PopupCloseButton is the button of the engine's message popups: a click
// also deletes the popup box (or the button itself).
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/runtime/control.h"
#include "engine/runtime/image_ref.h"

// The longest caption in bytes (the caption field holds it and a zero).
constexpr std::size_t kMaxCaptionBytes = 255;

// Button states.
enum : uint32_t {
    kButtonHover = 0x1,
    kButtonNormal = 0x2,
    kButtonPressed = 0x4,  // pressed or disabled
};

// Messages a text button takes beyond the input kinds.
enum : uint32_t {
    kMsgSetCaption = 71,
    kMsgSaveButton = 72,
    kMsgRestoreButton = 73,
    kMsgSaveExtra = 75,
    kMsgRestoreExtra = 76,
};

// Background modes.
enum : int32_t {
    kBackgroundNone = 0,
    kBackgroundColour = 2,
    kBackgroundPicture = 3,
};

// What messages 72 and 73 copy out of and back into a button: its look and
// behaviour as plain values, without the canvas, the click data or the
// extra data (a receiving block smaller than this is refused).
struct TextButtonState {
    int32_t backgroundMode;
    char caption[kMaxCaptionBytes + 1];
    int32_t captionX, captionY;
    COLORREF textColour, backgroundColour, borderColour;
    ImageRef picture;
    double pictureAlpha, pictureAngle;
    uint32_t state;
    int32_t accelerator;
    uint32_t clickCode;
    int32_t clickTarget;
    int32_t pressSound, hoverSound, leaveSound;
};
static_assert(std::is_trivially_copyable_v<TextButtonState>);

class TextButton : public Control {
public:
    TextButton() = default;
    ~TextButton() override = default;

    int OnMessage(ControlMessage* message) override;
    // Slots 2, 3, 4, 5 and 8 (enter, leave, press, release, click) come to
    // the button itself.
    void RegisterHandlers() override;
    void OnRelease() override;

    virtual void SetNormalAlpha();
    virtual int OnCreated() { return 1; }

    // A canvas on screen layer 4 of width x height centred on (x, y); the
    // click goes to target with code and data.
    int Create(int32_t target, uint32_t code, MessageData data, int32_t x, int32_t y, int32_t width,
               int32_t height, int32_t shown);
    // The same with the click for the engine core (and from there the game).
    int CreateAdvanced(uint32_t code, int32_t x, int32_t y, int32_t width, int32_t height, int32_t shown);

    // The caption (at most 255 bytes, cut on a character boundary) is fitted
    // into the canvas: its character size and origin are chosen for it.
    void SetCaption(const char* text, int32_t marginX, int32_t marginY, int32_t redraw, int32_t fixedHeight);
    void SetTextColour(COLORREF colour);
    void SetBackgroundColour(COLORREF colour, int32_t redraw);
    void SetBorderColour(COLORREF colour, int32_t redraw);
    void SetImage(const ImageRef* picture, double angle, double alpha, int32_t redraw);
    void SetSounds(int32_t press, int32_t hover, int32_t leave);
    void SetAccelerator(int32_t key) { m_accelerator = key; }
    void SetClickMessage(uint32_t code, MessageData data, int32_t target);
    // A block the button keeps for its owner (messages 75 and 76).
    void SetExtraData(const void* bytes, std::size_t size);
    bool IsShown() const;
    void Redraw();

    // Messages 72 and 73 as calls.
    void SaveState(TextButtonState& out) const;
    void RestoreState(const TextButtonState& in);

    Entity* GetCanvas() const;
    const char* GetCaption() const { return m_caption.c_str(); }
    uint32_t GetState() const { return m_state; }
    COLORREF GetTextColour() const { return m_textColour; }
    COLORREF GetBackgroundColour() const { return m_backgroundColour; }
    COLORREF GetBorderColour() const { return m_borderColour; }
    int32_t GetBackgroundMode() const { return m_backgroundMode; }
    POINT GetCaptionOrigin() const { return POINT{m_captionX, m_captionY}; }
    const ControlMessage& GetClickMessage() const { return m_click; }
    const std::vector<unsigned char>& GetExtraData() const { return m_extra; }

protected:
    // The state change of an input message and the alpha it gives; the
    // canvas takes the alpha and is redrawn.
    void ShowState(uint32_t state, double alpha);
    // The click message goes out; 22 only for the accelerator, while the
    // button is clickable and shown.
    void Click();
    void OnKeyDown(const MessageData& data);

    int32_t m_canvasId = 0;
    int32_t m_backgroundMode = kBackgroundNone;
    std::string m_caption;
    int32_t m_captionX = 0;
    int32_t m_captionY = 0;
    COLORREF m_textColour = 0;
    COLORREF m_backgroundColour = 0xff00ff;
    COLORREF m_borderColour = 0xff00ff;
    ImageRef m_picture{};
    double m_pictureAlpha = 1.0;
    double m_pictureAngle = 0.0;
    uint32_t m_state = kButtonHover | kButtonNormal;
    int32_t m_accelerator = 0;
    ControlMessage m_click;
    int32_t m_pressSound = 0;
    int32_t m_hoverSound = 0;
    int32_t m_leaveSound = 0;
    std::vector<unsigned char> m_extra;

private:
    void SetUp(Entity* canvas, uint32_t code, MessageData data, int32_t target);
};

class PopupCloseButton : public TextButton {
public:
    int OnMessage(ControlMessage* message) override;
    void SetDeleteParent(int32_t on) { m_deleteParent = on; }

private:
    int32_t m_deleteParent = 0;
};
