// Frame sequences and their player, the payload of frame-set entities:
// timed frames that may chain into further sequences, advanced to the
// engine time by the frame-set action and by the screen when it draws.
#pragma once
#include <cstdint>

#include "engine/foundation/drawable_picture.h"

class Entity;

// Play flags of a FrameSequencePlayer.
enum : uint32_t {
    kPlayRunning = 0x1,
    kPlayMadeByEngine = 0x4,
    kPlayEndless = 0x8,
    kPlayOwnsSequence = 0x10,
    kPlayHideAtEnd = 0x20,
    kPlayRewindAtEnd = 0x40,
};

// Results of AdvanceFrameSequence.
enum : int {
    kFrameStopped = 0,
    kFrameCurrent = 1,
    kFramePaused = 2,
    kFrameEndedHide = 0x1000,
};

// total = the sum of the frames' durations.
void SumFrameDurations(FrameSequence& sequence);

// Moves the player to the frame for now. A sequence of no length, or a speed
// of 0 or less, stops the player instead of looping for ever.
int AdvanceFrameSequence(FrameSequencePlayer& player, uint32_t now);

namespace FrameSetEntity {
// The entity's player, null unless it is a frame-set entity with one.
FrameSequencePlayer* Player(Entity& entity);
// The kind's picture operation: a new player (paused unless the flags say
// running) for the sequence; the old picture's payload goes first. 999999,
// or 0 for an entity of another kind.
int SetSequence(Entity& entity, FrameSequence* sequence, double speed, uint32_t playFlags);
// The player starts the sequence from its first frame; nothing for a null
// sequence or without a player. 999999.
int TakeSequence(Entity& entity, FrameSequence* sequence, double speed, uint32_t playFlags);
// ORs flags into the play flags.
void SetPlayFlags(Entity& entity, uint32_t flags);
void Play(Entity& entity);
// AdvanceFrameSequence of the entity's player; stopped for any other entity.
int Advance(Entity& entity, uint32_t now);
// Frees the player and, when it owns it, its sequence's frames and the
// sequence (managed memory).
void FreePayload(void* payload, uint32_t size);
}  // namespace FrameSetEntity
