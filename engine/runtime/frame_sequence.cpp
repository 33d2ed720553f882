/*
 * Turns engine time into the current frame of a sequence and manages the player that holds this
 * state as an entity's picture payload. SetSequence builds a fresh player and TakeSequence loads
 * it; the clock starts at the first advance after that. Each advance compares the scaled time
 * since start with the sequence's total, steps over finished passes, then walks the frames from
 * the saved index. The total must therefore be summed before a sequence is played, which happens
 * on loading and on every change to a chained sequence.
 */
#include "engine/runtime/frame_sequence.h"

#include <cmath>

#include "engine/foundation/resource_manager.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_kinds.h"

void SumFrameDurations(FrameSequence& sequence)
{
    // The sum is kept in 64 bits and narrowed at the end. Without a frame array the total is 0,
    // which makes the player stop instead of looping.
    int64_t total = 0;
    for (int32_t i = 0; sequence.frames && i < sequence.frameCount; ++i)
        total += sequence.frames[i].duration;
    sequence.total = int32_t(total);
}

namespace {

int Stop(FrameSequencePlayer& player)
{
    // Only the running bit is cleared; the end-of-play bits stay readable for the caller after
    // this.
    player.playing = 0;
    player.playFlags &= ~kPlayRunning;
    return kFrameStopped;
}

// The sequence's length at the player's speed.
int64_t ScaledLength(const FrameSequence& sequence, double speed)
{
    // Start is in engine time while totals are in sequence time, so a total of 300 at speed 2.0
    // uses up 150 of the clock.
    return int64_t(std::trunc(sequence.total / speed));
}

}  // namespace

int AdvanceFrameSequence(FrameSequencePlayer& player, uint32_t now)
{
    // A start of 0 means the clock has not begun, so the first call, even a paused one, sets it.
    if (player.start == 0)
        player.start = now;
    if (!(player.playFlags & kPlayRunning)) {
        // Resuming continues with the current frame from its beginning.
        player.start = now - uint32_t(player.consumed);
        return kFramePaused;
    }
    // Written as a negation so that a NaN speed stops the player too, before it is used as a
    // divisor.
    if (!(player.speed > 0.0))
        return Stop(player);
    FrameSequence* sequence = player.sequence;
    if (!sequence)
        return Stop(player);
    // The unsigned subtraction stays right when the engine time wraps round once between start and
    // now.
    int64_t elapsed = int64_t(std::trunc(double(now - player.start) * player.speed));
    bool repeat = false;
    while (sequence && (repeat ? elapsed > sequence->total : elapsed >= sequence->total)) {
        // A sequence of no length would be passed again and again.
        if (sequence->total <= 0)
            return Stop(player);
        // Time left over is carried into the next pass, so a late call skips ahead instead of
        // slowing playback. With a total of 300, speed 1.0, two loops left and 650 elapsed, two
        // passes are taken off and the frame at 50 is shown.
        player.start += uint32_t(ScaledLength(*sequence, player.speed));
        elapsed -= sequence->total;
        player.frameIndex = 0;
        player.consumed = 0;
        repeat = true;
        if (player.loopsLeft != 0) {
            --player.loopsLeft;
        } else if (sequence->next) {
            // Remaining loops are used before the chain moves on, and the chain goes before the
            // endless flag, so endless play repeats the last sequence. The new total is summed at
            // once because the loop condition reads it next.
            sequence = player.sequence = sequence->next;
            SumFrameDurations(*sequence);
        } else if (!(player.playFlags & kPlayEndless)) {
            Stop(player);
            if (player.playFlags & kPlayRewindAtEnd) {
                player.frameIndex = player.consumed = 0;
                // Zero makes the next call take a new start time, so playing again begins with a
                // full first frame.
                player.start = 0;
                return (player.playFlags & kPlayHideAtEnd) ? kFrameEndedHide : kFrameCurrent;
            }
            return kFrameStopped;
        }
    }
    for (; sequence->frames && player.frameIndex < sequence->frameCount; ++player.frameIndex) {
        const FrameSequenceFrame& frame = sequence->frames[player.frameIndex];
        // Consumed holds the durations of the frames before frameIndex, and both survive between
        // calls. With three frames of 100 and 250 elapsed, consumed reaches 200 and the third
        // frame is chosen.
        if (int64_t(player.consumed) + frame.duration > elapsed) {
            player.picture = frame.picture;
            player.sourceX = frame.sourceX;
            player.sourceY = frame.sourceY;
            player.width = sequence->frameWidth;
            player.height = sequence->frameHeight;
            return kFrameCurrent;
        }
        player.consumed += frame.duration;
    }
    player.playing = 0;
    return kFrameStopped;
}

namespace FrameSetEntity {

FrameSequencePlayer* Player(Entity& entity)
{
    PictureDescriptor* picture = entity.GetPicture();
    if (entity.GetKind() != kEntityFrameSet || !picture || !picture->payload)
        return nullptr;
    return static_cast<FrameSequencePlayer*>(picture->payload);
}

int SetSequence(Entity& entity, FrameSequence* sequence, double speed, uint32_t playFlags)
{
    if (entity.GetKind() != kEntityFrameSet)
        return 0;
    // The old player must not free the sequence it is given again.
    if (FrameSequencePlayer* old = Player(entity); old && old->sequence == sequence)
        old->playFlags &= ~kPlayOwnsSequence;
    // The old player is gone after this call, so ownership had to be settled above and a new
    // payload is attached below.
    PictureDescriptor& picture = entity.RenewPicture();
    picture.kind = kPictureFrameSet;
    if (sequence && sequence->frames && sequence->frameCount > 0)
        picture.resource = sequence->frames[0].picture;
    picture.payload = NewPlainPayload<FrameSequencePlayer>();
    picture.payloadSize = sizeof(FrameSequencePlayer);
    TakeSequence(entity, sequence, speed, playFlags);
    entity.SetPictureCreated(1);
    return 999999;
}

int TakeSequence(Entity& entity, FrameSequence* sequence, double speed, uint32_t playFlags)
{
    FrameSequencePlayer* player = Player(entity);
    if (!sequence || !player)
        return 999999;
    SumFrameDurations(*sequence);
    PictureDescriptor& picture = *entity.GetPicture();
    if (sequence->frames && sequence->frameCount > 0)
        picture.resource = sequence->frames[0].picture;
    picture.width = sequence->frameWidth;
    picture.height = sequence->frameHeight;
    player->sequence = sequence;
    player->speed = speed;
    player->start = 0;
    player->frameIndex = 0;
    player->consumed = 0;
    // The flags are replaced as a whole, so the caller must pass the ownership bit again if the
    // player is to free this sequence.
    player->playFlags = playFlags;
    player->playing = 1;
    player->picture = 0;
    return 999999;
}

void SetPlayFlags(Entity& entity, uint32_t flags)
{
    if (FrameSequencePlayer* player = Player(entity))
        player->playFlags |= flags;
}

void Play(Entity& entity) { SetPlayFlags(entity, kPlayRunning); }

int Advance(Entity& entity, uint32_t now)
{
    FrameSequencePlayer* player = Player(entity);
    return player ? AdvanceFrameSequence(*player, now) : kFrameStopped;
}

void FreePayload(void* payload, uint32_t size)
{
    auto* player = static_cast<FrameSequencePlayer*>(payload);
    if (player && (player->playFlags & kPlayOwnsSequence) && player->sequence) {
        ResourceManager& resources = ResourceManager::Instance();
        // The frames go first, since the pointer to them lives in the sequence freed next.
        resources.FreeMemRes(player->sequence->frames);
        resources.FreeMemRes(player->sequence);
        player->sequence = nullptr;
    }
    FreePlainPayload(payload, size);
}

}  // namespace FrameSetEntity
