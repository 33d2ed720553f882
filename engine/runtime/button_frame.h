// A row of button slots on a plane. The plane may be drawn from three
// picture pieces (left end, one middle cell per slot, right end), whose
// middle cells then say where the buttons go; the frame places the buttons
// put into its slots and can fade itself in while the pointer is over it and
// out when it leaves, enabling its buttons only once it is fully shown.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/runtime/control.h"
#include "engine/runtime/image_ref.h"

class ControlRecord;
class ZuzoZizoSystem;

// Mode flags.
enum : uint32_t {
    kFrameFadesWithPointer = 0x1,
    kFrameEnablesAfterFade = 0x2,
};

// Where slot i puts its button, and which button it holds.
struct ButtonSlot {
    int32_t xOffset = 0;  // of the button's centre from the plane's centre
    int32_t yOffset = 0;
    int32_t width = 0;  // imposed on the button; both 0: it keeps its size
    int32_t height = 0;
    int32_t controlId = 0;
    ControlRecord* record = nullptr;  // refreshed from the id whenever it is looked up
    int32_t extra = 0;                // kept for the owner
};

class BUTTONFRAME : public Control {
public:
    BUTTONFRAME() = default;
    ~BUTTONFRAME() override = default;

    int OnMessage(ControlMessage* message) override;
    void OnRelease() override;

    virtual void BuildFrameBitmap();
    virtual void Layout();
    // Moves every button to its slot and sends it the relayout message (14);
    // the number of buttons placed.
    virtual int PlaceButtons();
    // The slot takes the button; the button's entity becomes a child of the
    // plane, drawn above it. Returns the slot's previous button.
    virtual ControlRecord* OnButton(int i, ControlRecord* button);
    virtual ControlRecord* OffButton(int i);

    // A hidden plain plane of nothing; with pieces (left end, right end,
    // middle cell: three picture references) the frame bitmap is built.
    int InitPlane(int32_t slotCount, const MemArray* pieces, uint32_t mode);
    // A hidden canvas of width x height in that colour as the plane.
    int InitCanvas(int32_t slotCount, int32_t width, int32_t height, COLORREF colour, uint32_t mode);
    ButtonSlot* SetSlot(int i, int32_t xOffset, int32_t yOffset, int32_t width, int32_t height, int32_t extra);
    // The slot's button, looked up again; a slot whose button has gone is
    // emptied.
    ControlRecord* GetButton(int i);
    void SetButtonsEnabled(int32_t on);
    void FadeFrame(double step, double targetAlpha);

    Entity* GetPlane() const { return GetEntity(); }
    int32_t GetSlotCount() const { return int32_t(m_slots.size()); }
    const ButtonSlot* GetSlot(int i) const;
    int32_t GetPieceCount() const { return int32_t(m_pieces.size()); }
    Entity* GetPiece(int i) const;
    int32_t IsShown() const { return m_shown; }
    int32_t IsReady() const { return m_ready; }
    uint32_t GetMode() const { return m_mode; }

protected:
    void OnEnter(const MessageData& data);
    void OnLeave(const MessageData& data);
    bool ValidSlot(int i, const char* logLine) const;
    void InitSlots(int32_t slotCount, uint32_t mode);
    // The button's entity when it is a picture or a text canvas.
    Entity* ButtonEntity(ControlRecord* button) const;

    std::vector<ButtonSlot> m_slots;
    std::vector<int32_t> m_pieces;  // entity ids of the frame bitmap
    int32_t m_ready = 0;
    uint32_t m_mode = 0;
    bool m_hasDescription = false;
    std::array<ImageRef, 3> m_description{};  // left end, right end, middle cell
    int32_t m_shown = 0;
};

// The pressed picture buttons of the frame with that control id come up:
// untinted, enabled, and told the pointer left them.
void ResetFramePressedButtons(ZuzoZizoSystem& core, int32_t frameControlId);
