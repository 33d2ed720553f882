// The engine API's timed actions: the makers of every move, fade, delay and
// animation, the animation entity, and the commands of sequences, stops and
// holds. What they add takes effect at the next tick.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "engine/foundation/image_data.h"
#include "engine/runtime/apply_actions.h"
#include "engine/runtime/frame_sequence.h"
#include "engine/runtime/image_entity.h"
#include "engine/runtime/image_frames.h"
#include "engine/runtime/zuzo_zizo_system.h"

namespace {

// Turns each request into a record for m_world. A maker fills ApplyParams through InitApplyParams,
// writes its own settings into params.block and passes both the parameters and an action callback
// to AddMade, which picks the chained or the unchained way in. The slots of params.block mean
// something different for each action, so a maker and its callback must change together. Makers
// that take an entity give 0 for a null one. Sequences, stops and holds go another way:
// MakeCommand builds a command and the world queues it, so the order of the calls matters.
constexpr int32_t kMakerCancelLevel = 2;
constexpr int32_t kAnimationCancelLevel = 6;

// A value in hundredths, truncated toward zero; what does not fit a word
// (or is no number) is held at the nearest word.
int32_t Hundredths(double value)
{
    // 2.5 becomes 250 and -0.999 becomes -99. Truncation also shows binary rounding: 0.29 * 100
    // comes out just below 29, so the result is 28.
    const double scaled = std::trunc(value * 100.0);
    // This test has to come first: a NaN fails both range comparisons below and would reach the
    // cast, whose result is then undefined.
    if (std::isnan(scaled))
        return 0;
    // Both limits of int32_t are exact as doubles, so these comparisons are exact and the cast at
    // the end sees only values that fit.
    if (scaled >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (scaled <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(scaled);
}

}  // namespace

// Only 0 stands for the frame interval; a negative period passes through unchanged. ApplyMoveTo
// does its own test, which replaces negative periods too.
int32_t ZuzoZizoSystem::PeriodOrFrame(int32_t period) const
{
    return period == 0 ? m_world.GetFrameInterval() : period;
}

// The shared last step of the makers. A null entity is allowed here and becomes id 0, which is how
// ApplyTimer and ApplyWait add actions without a target. The hold id is 0 on both paths, so an
// action that needs a hold must go to m_world directly, as CreateAnimationEntity does.
uint32_t ZuzoZizoSystem::AddMade(Entity* entity, ApplyParams params, ApplyCallback action, uint32_t chain,
                                 uint32_t flags, int32_t cancelLevel)
{
    const int32_t id = entity ? entity->GetId() : 0;
    if (chain)
        return m_world.AddApply(id, std::move(params), action, chain, flags, 0, cancelLevel);
    return m_world.AddApplyFields(id, std::move(params), action, 0, flags, 0, cancelLevel);
}

uint32_t ZuzoZizoSystem::ApplyMoveTo(Entity* entity, uint32_t chain, int32_t x, int32_t y, double speed,
                                     int32_t period, uint32_t code, MessageData data, int32_t target)
{
    if (!entity)
        return 0;
    ApplyParams params;
    InitApplyParams(params, period > 0 ? period : m_world.GetFrameInterval(), code, std::move(data), target);
    params.block.targetX = x;
    params.block.targetY = y;
    // The speed is kept as a whole number of hundredths: 1.5 is stored as 150.
    params.block.a[0] = Hundredths(speed);
    return AddMade(entity, std::move(params), &ActionMoveToward, chain, 0, kMakerCancelLevel);
}

uint32_t ZuzoZizoSystem::ApplyTimer(int32_t delay, uint32_t code, MessageData data, int32_t target, uint32_t chain)
{
    ApplyParams params;
    InitApplyParams(params, m_world.GetFrameInterval(), code, std::move(data), target);
    // The wait goes into the duration, while the period stays at one frame interval.
    params.block.duration = uint32_t(delay);
    return AddMade(nullptr, std::move(params), &ActionDelay, chain, 0, kMakerCancelLevel);
}

// Unlike the other makers, this one hands the period on as given; 0 is not replaced by the frame
// interval.
uint32_t ZuzoZizoSystem::ApplyWait(int32_t period, uint32_t code, MessageData data, int32_t target, uint32_t chain)
{
    ApplyParams params;
    InitApplyParams(params, period, code, std::move(data), target);
    return AddMade(nullptr, std::move(params), &ActionNone, chain, 0, kMakerCancelLevel);
}

uint32_t ZuzoZizoSystem::ApplyFrameAnimation(Entity* entity, int32_t mode, int32_t count, int32_t startFrame,
                                             uint32_t chain, uint32_t code, MessageData data, int32_t target)
{
    // The null test must stay in front, since the payload test dereferences the entity. An entity
    // without an image payload and a mode outside 0 to 3 are refused before anything changes.
    if (!entity || !ImageEntity::Payload(*entity) || mode < 0 || mode > 3)
        return 0;
    // The start frame is set at once, not at the next tick, and before the parameters are made,
    // because the first period is the duration of the frame the entity now shows.
    ImageEntity::SetFrame(m_world, *entity, int32_t(uint16_t(startFrame)));
    ApplyParams params;
    InitApplyParams(params, ImageEntity::FrameDuration(m_world, *entity, ImageEntity::GetFrame(*entity)), code,
                    std::move(data), target);
    params.block.a[0] = mode;
    params.block.a[1] = count;
    // Only mode 0 with a count other than -1 gets a time limit. With count 3, a total of 400 and
    // 150 for the frames before the start, the limit is 3 * 400 - 150 = 1050.
    if (mode == 0 && count != -1) {
        // Play-time limit: count passes less the frames before the start.
        const int64_t limit = int64_t(count) * ImageEntity::TotalDuration(m_world, *entity) -
                              ImageEntity::SumDurations(m_world, *entity, 0, startFrame);
        // A limit of zero or less, as count 0 gives, leaves the duration as InitApplyParams set
        // it. The sum is done in 64 bits and held at the largest 32-bit value, so a long animation
        // does not wrap to a short one.
        if (limit > 0)
            params.block.duration = uint32_t(std::min<int64_t>(limit, std::numeric_limits<uint32_t>::max()));
    }
    return AddMade(entity, std::move(params), &ActionFrameAnimation, chain, 0, kMakerCancelLevel);
}

// The action itself does nothing; the deletion rests on the flag kApplyDeletesTarget. Note that
// target comes before code in this parameter list, the reverse of most makers here.
uint32_t ZuzoZizoSystem::ApplyDeleteEntity(Entity* entity, uint32_t chain, int32_t target, uint32_t code,
                                           MessageData data)
{
    if (!entity)
        return 0;
    ApplyParams params;
    InitApplyParams(params, m_world.GetFrameInterval(), code, std::move(data), target);
    return AddMade(entity, std::move(params), &ActionNone, chain, kApplyDeletesTarget, kMakerCancelLevel);
}

// There is no target parameter, so the message target is passed as 0. A nonzero deleteAfter adds
// the same flag that ApplyDeleteEntity uses.
uint32_t ZuzoZizoSystem::ApplyShow(Entity* entity, int32_t show, uint32_t chain, int32_t period, uint32_t code,
                                   MessageData data, int32_t deleteAfter)
{
    if (!entity)
        return 0;
    ApplyParams params;
    InitApplyParams(params, PeriodOrFrame(period), code, std::move(data), 0);
    params.block.a[0] = show;
    return AddMade(entity, std::move(params), &ActionShowHide, chain, deleteAfter ? uint32_t(kApplyDeletesTarget) : 0u,
                   kMakerCancelLevel);
}

uint32_t ZuzoZizoSystem::ApplyFade(Entity* entity, double step, double targetAlpha, uint32_t chain, int32_t period,
                                   uint32_t code, MessageData data, int32_t deleteAfter, int32_t target)
{
    if (!entity)
        return 0;
    ApplyParams params;
    InitApplyParams(params, PeriodOrFrame(period), code, std::move(data), target);
    // Both values are stored in hundredths, so a step of 0.25 is 25 and a target opacity of 0.5 is
    // 50. A step smaller than 0.01 is cut to 0.
    params.block.a[0] = Hundredths(step);
    params.block.a[1] = Hundredths(targetAlpha);
    return AddMade(entity, std::move(params), &ActionFade, chain, deleteAfter ? uint32_t(kApplyDeletesTarget) : 0u,
                   kMakerCancelLevel);
}

uint32_t ZuzoZizoSystem::ApplyResize(Entity* entity, int32_t width, int32_t height, int32_t targetWidth,
                                     int32_t targetHeight, int32_t widthStep, int32_t heightStep, uint32_t chain,
                                     int32_t period, uint32_t code, MessageData data, int32_t target)
{
    if (!entity)
        return 0;
    // The starting size takes effect immediately; only the steps towards the target size wait for
    // the action.
    entity->SetSize(width, height);
    entity->Redraw();
    ApplyParams params;
    InitApplyParams(params, PeriodOrFrame(period), code, std::move(data), target);
    params.block.a[0] = targetWidth;
    params.block.a[1] = targetHeight;
    params.block.a[2] = widthStep;
    params.block.a[3] = heightStep;
    return AddMade(entity, std::move(params), &ActionResize, chain, 0, kMakerCancelLevel);
}

uint32_t ZuzoZizoSystem::ApplyRotate(Entity* entity, double step, double acceleration, double targetAngle,
                                     uint32_t chain, int32_t period, uint32_t code, MessageData data,
                                     int32_t target)
{
    if (!entity)
        return 0;
    ApplyParams params;
    InitApplyParams(params, PeriodOrFrame(period), code, std::move(data), target);
    // The doubles are kept whole instead of as hundredths. The indices rise by two because a
    // double takes up two of the 32-bit slots.
    params.block.SetDouble(0, step);
    params.block.SetDouble(2, acceleration);
    params.block.SetDouble(4, targetAngle);
    return AddMade(entity, std::move(params), &ActionRotate, chain, 0, kMakerCancelLevel);
}

// Plays all frames of one picture as a new frame-set entity on the given layer. Null comes back
// for an id without a picture or when a block cannot be had, in both cases before any entity
// exists.
Entity* ZuzoZizoSystem::CreateAnimationEntity(int layer, int32_t x, int32_t y, uint32_t imageId, uint32_t chain,
                                              uint32_t applyFlags, uint32_t holdId, const char* name)
{
    const ImageData* image = GetImageData(imageId);
    if (!image)
        return nullptr;
    // A picture with a frame count of 0 is treated as a single frame, so the array below has at
    // least one element.
    const int32_t count = image->frameCount ? image->frameCount : 1;
    // The flag and the array must both be there before frameTimes is read; otherwise each frame
    // lasts one frame interval.
    const bool timed = (image->flags & kImageFrameTimes) && image->frameTimes;
    void* sequenceBlock = NewManagedBlock(int32_t(sizeof(FrameSequence)), nullptr, 0);
    void* frameBlock = NewManagedBlock(int32_t(sizeof(FrameSequenceFrame) * std::size_t(count)), nullptr, 0);
    if (!sequenceBlock || !frameBlock)
        return nullptr;
    // The managed blocks are raw memory, so the objects are constructed in place.
    auto* frames = new (frameBlock) FrameSequenceFrame[std::size_t(count)];
    // The frames lie one below the other in the picture: with a height of 64, frame 2 starts at
    // source row 128.
    for (int32_t i = 0; i < count; ++i)
        frames[i] = FrameSequenceFrame{imageId, 0, int32_t(image->height) * i,
                                       timed ? image->frameTimes[i] : m_world.GetFrameInterval()};
    auto* sequence = new (sequenceBlock) FrameSequence{};
    sequence->frameWidth = image->width;
    sequence->frameHeight = image->height;
    sequence->frames = frames;
    sequence->frameCount = count;
    Entity* entity =
        m_world.CreateEntity(kEntityFrameSet, name, x, y, image->width, image->height, 0.0, 1, 0, 1.0);
    // Nothing here frees the two blocks afterwards; the entity receives the sequence together with
    // kPlayOwnsSequence.
    FrameSetEntity::SetSequence(*entity, sequence, 1.0, kPlayMadeByEngine | kPlayOwnsSequence);
    entity->Place(GetScreen(), layer);
    ApplyParams params;
    InitApplyParams(params, m_world.GetFrameInterval(), 0, MessageData{}, 0);
    // The same choice as in AddMade, written out because this action carries the caller's hold id
    // and its own cancel level.
    if (chain)
        m_world.AddApply(entity->GetId(), std::move(params), &ActionFrameSet, chain, applyFlags, holdId,
                         kAnimationCancelLevel);
    else
        m_world.AddApplyFields(entity->GetId(), std::move(params), &ActionFrameSet, 0, applyFlags, holdId,
                               kAnimationCancelLevel);
    return entity;
}

// Leaves every setting to the caller, including the hold id and cancel level that the makers fix.
uint32_t ZuzoZizoSystem::AddApply(int32_t entityId, ApplyParams params, ApplyCallback action, uint32_t chainId,
                                  uint32_t flags, uint32_t holdId, int32_t cancelLevel)
{
    return m_world.AddApply(entityId, std::move(params), action, chainId, flags, holdId, cancelLevel);
}

uint32_t ZuzoZizoSystem::AddApplyFields(int32_t entityId, ApplyParams params, ApplyCallback action,
                                        uint32_t chainId, uint32_t flags, uint32_t holdId, int32_t cancelLevel)
{
    return m_world.AddApplyFields(entityId, std::move(params), action, chainId, flags, holdId, cancelLevel);
}

// The event id is made at once although the command waits in the queue, so the caller can already
// pass it to PlaySequence.
uint32_t ZuzoZizoSystem::BeginSequence()
{
    const uint32_t event = m_world.NewEvent();
    Apply command = MakeCommand(kCommandBeginSequence);
    command.event = event;
    m_world.QueueCommand(std::move(command));
    return event;
}

// The command carries no event id, and neither does EndSequence, so only its place in the queue
// ties it to a sequence. Calls must come in the order begin, steps, end.
int ZuzoZizoSystem::NextSequenceStep()
{
    m_world.QueueCommand(MakeCommand(kCommandNextStep));
    return kEngineDone;
}

int ZuzoZizoSystem::EndSequence()
{
    m_world.QueueCommand(MakeCommand(kCommandEndSequence));
    return kEngineDone;
}

void ZuzoZizoSystem::PlaySequence(uint32_t eventId)
{
    Apply command = MakeCommand(kCommandPlaySequence);
    command.event = eventId;
    m_world.QueueCommand(std::move(command));
}

// The command reuses fields of Apply: successor holds the entity id and waiting holds the mode.
// Only the low byte of the mode is kept, so 257 counts as 1.
void ZuzoZizoSystem::StopEntityApplies(int32_t entityId, int32_t level, int mode)
{
    Apply command = MakeCommand(kCommandCancelEntity);
    command.successor = uint32_t(entityId);
    command.cancelLevel = level;
    command.waiting = mode & 0xff;
    m_world.QueueCommand(std::move(command));
}

// Here successor holds the id of the action to hold. The result says that the command was queued,
// not that such an action exists.
int ZuzoZizoSystem::HoldApply(uint32_t applyId, uint32_t holdId)
{
    Apply command = MakeCommand(kCommandHoldApply);
    command.successor = applyId;
    command.holdId = holdId;
    m_world.QueueCommand(std::move(command));
    return kEngineDone;
}
