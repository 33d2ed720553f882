// The pointer, button, hover and key state of the mouse controller. A copy
// travels as the data of every input message whose event slot carries no
// data of its own; word 3 (the hovered control) and words 7 and 8 (the last
// move) are what the engine core reads from it.
#pragma once
#include <cstdint>

#include "engine/foundation/entity_geometry.h"

// State flags.
enum : uint32_t {
    kMouseLeftDown = 0x10,
    kMouseRightDown = 0x20,
    kMouseMoved = 0x1000,  // set for the duration of one move
    kMouseHovering = 0x10000,
    kMouseMiddleDown = 0x80000,
};

constexpr uint32_t kKeyHeldFlag = 0x10000000;  // in keyFlags while a key is held past the click window

struct MouseState {
    int32_t hoveredEntity = 0;
    int32_t hitEntity = 0;
    int32_t pressedEntity = 0;  // where a left or middle press went to its control
    int32_t hoveredControl = 0;
    uint32_t flags = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t reserved = 0;
    EntityGeometry geometry{};  // of the hovered entity when it became hovered
    uint32_t keyFlags = 0;
    int32_t keyDown = 0;
    int32_t keyUp = 0;
    int32_t keyRepeat = 0;
};
