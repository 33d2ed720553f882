// The engine message: a code, its data and the control it is for (0: the
// engine itself). Codes 1 to 23 are input kinds and index the event slots of
// a control record; the world sends 15, 16, 69 and 70 itself.
#pragma once
#include <cstdint>

#include "engine/runtime/message_data.h"

struct ControlMessage {
    uint32_t code = 0;  // 0 never travels: a queue that gives code 0 is empty
    MessageData data;
    int32_t target = 0;  // control id, 0 for the engine
};

// Input kinds, which are also the event slots that carry their messages.
enum InputSlot : int {
    kSlotMove = 1,
    kSlotEnter = 2,
    kSlotLeave = 3,
    kSlotLeftDown = 4,
    kSlotLeftUp = 5,
    kSlotRightDown = 6,
    kSlotRightUp = 7,
    kSlotClick = 8,
    kSlotDoubleClick = 9,
    kSlotLeftDrag = 10,
    kSlotRightDrag = 11,
    kSlotHover = 12,
    kSlotHoverMove = 13,
    kSlotWheelAway = 17,
    kSlotWheelToward = 18,
    kSlotMiddleDown = 19,
    kSlotMiddleUp = 20,
    kSlotKeyRepeat = 21,
    kSlotKeyDown = 22,
    kSlotKeyUp = 23,
};

// Codes the world sends to controls.
enum : uint32_t {
    kMsgActivated = 15,
    kMsgDeactivated = 16,
    kMsgDisabled = 69,
    kMsgEnabled = 70,
};

// Delivery modes of SendControlMessage and PostControlMessage.
enum : int {
    kDeliverNow = 0,
    kDeliverQueued = 1,
};
