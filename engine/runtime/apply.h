// Timed actions: an Apply calls its action routine on a target entity once
// per period until the routine reports done, then sends its completion
// message. Applies of one chain run one after another; Events are the steps
// of sequences. Commands (sequence steps, stops, holds) travel through the
// same list as new Applies, so everything takes effect at the next tick in
// the order in which it was asked for.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/runtime/control_message.h"

class Entity;
class EntityManager;

// The words an action routine works on.
struct ApplyBlock {
    uint32_t base = 0;      // time of the last due call, the start of the due wait
    uint32_t duration = 0;  // a time argument of the action
    uint32_t start = 0;     // time of the first run
    int32_t period = 0;     // ms between due calls; 0 or less: every tick
    int32_t targetX = -100;
    int32_t targetY = -100;
    int32_t counter = 0;
    int32_t a[10] = {};     // the action's own words

    // Words i and i + 1 hold one double.
    double Double(int i) const
    {
        double v;
        std::memcpy(&v, &a[i], sizeof v);
        return v;
    }
    void SetDouble(int i, double v) { std::memcpy(&a[i], &v, sizeof v); }
};
static_assert(sizeof(ApplyBlock) == 17 * 4, "the block is seventeen words");

// What the makers fill: the block, the data carried along and the
// completion message.
struct ApplyParams {
    ApplyBlock block;
    MessageData data;  // an owned block is freed when the Apply ends
    ControlMessage completion;
};

// Base and start = the last engine clock reading, the period, no target
// point, action words 0, no data, completion message {code, data, target}.
void InitApplyParams(ApplyParams& params, int32_t period, uint32_t code, MessageData data, int32_t target);

// (target, block, world, now) -> nonzero when done. The target is null for
// an Apply without entity.
using ApplyCallback = int (*)(Entity* target, ApplyBlock& block, EntityManager& world, uint32_t now);

// Apply flags.
enum : uint32_t {
    kApplyDeletesTarget = 0x1,
    kApplyChainHead = 0x10,  // set by the scheduler
};

// Command types (the flags word of a command record, whose id is 0).
enum : uint32_t {
    kCommandBeginSequence = 1,
    kCommandNextStep = 2,
    kCommandEndSequence = 4,
    kCommandPlaySequence = 8,
    kCommandStartChainHead = 16,
    kCommandResumeEntity = 64,
    kCommandCancel = 256,
    kCommandCancelEntity = 512,
    kCommandHoldEntity = 4096,
    kCommandHoldApply = 8192,
};

// Cancel modes.
enum : int {
    kCancelKeepMessage = 0,
    kCancelFreeMessage = 1,  // any other value drops the message only
};

struct Apply {
    uint32_t id = 0;     // 0 for a command and for a cancelled Apply
    uint32_t flags = 0;  // the command type in a command record
    ApplyBlock block;
    MessageData data;
    ControlMessage completion;
    int32_t target = 0;  // entity id, looked up at every call; 0 for none
    ApplyCallback action = nullptr;
    uint32_t chainId = 0;
    uint32_t event = 0;   // the sequence step it belongs to
    uint32_t holdId = 0;
    int32_t waiting = 0;
    int32_t cancelLevel = 0;  // stops below this level leave it alone
    uint32_t successor = 0;   // the Apply that starts when this one ends
};

// A command record of that type; the caller fills the argument fields.
inline Apply MakeCommand(uint32_t type)
{
    Apply command;
    command.flags = type;
    return command;
}

// One step of a sequence.
struct Event {
    uint32_t parent = 0;   // the step that waits for this sequence
    int32_t pending = 0;   // Applies and nested sequences still running
    uint32_t previous = 0;
    uint32_t next = 0;     // the step that plays when this one completes
};
