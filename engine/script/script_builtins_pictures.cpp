// The entity group's picture functions: drawing pictures onto planes, the
// frames and pictures of picture entities, and the canvases of planes.
#include <string>
#include <string_view>

#include "engine/runtime/entity.h"
#include "engine/runtime/image_entity.h"
#include "engine/runtime/image_frames.h"
#include "engine/runtime/text_entity.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "engine/script/script_builtin_args.h"
#include "engine/script/script_engine.h"
#include "engine/script/script_entity_functions.h"

using namespace script_builtin;

namespace {

// Full red and blue without green, a value that reads the same in either byte order. The picture
// calls below pass it as their last colour argument.
constexpr uint32_t kNoTint = 0xff00ff;

// The name must be present, while a missing frame number counts as frame 0. The temporary text
// lives until the lookup returns, so its pointer must not be kept beyond this call.
ImageRef PictureNamed(ScriptEngine& engine, const ScriptInstance& instance, int nameAt, int frameAt)
{
    return engine.Core().GetImageRefByName(TextAt(instance, nameAt).c_str(), IntOr(instance, frameAt, 0));
}

// A sub-command of 操作平面 with the arguments it reads behind it.
struct PlaneCommand {
    std::string_view name;
    // How many values follow the name. OperatePlane both checks and steps by this number, so it
    // must match what apply reads: 文字 reads at, at + 1 and at + 2 and therefore says 3.
    int arguments;
    // Here at is the index of the first argument, not of the name. The caller has already made
    // sure that all the arguments exist, so apply checks no count.
    void (*apply)(ScriptEngine& engine, Entity& plane, const ScriptInstance& instance, int at);
};

// A new operation needs only a row here, because OperatePlane finds it by name and takes the
// argument count from the row.
constexpr PlaneCommand kPlaneCommands[] = {
    {"宽高", 2,
     [](ScriptEngine&, Entity& p, const ScriptInstance& s, int at) {
         TextEntity::ResizeCanvas(p, IntAt(s, at), IntAt(s, at + 1));
     }},
    {"底色", 1,
     [](ScriptEngine&, Entity& p, const ScriptInstance& s, int at) { TextEntity::SetBackground(p, ColourAt(s, at)); }},
    {"背景色", 1,
     [](ScriptEngine&, Entity& p, const ScriptInstance& s, int at) { TextEntity::SetTextColour(p, ColourAt(s, at)); }},
    {"边界色", 1,
     [](ScriptEngine&, Entity& p, const ScriptInstance& s, int at) { TextEntity::DrawBorder(p, ColourAt(s, at)); }},
    {"文字", 3,
     [](ScriptEngine&, Entity& p, const ScriptInstance& s, int at) {
         TextEntity::DrawText(p, IntAt(s, at), IntAt(s, at + 1), TextAt(s, at + 2));
     }},
    {"贴图", 4,
     [](ScriptEngine& engine, Entity& p, const ScriptInstance& s, int at) {
         // The frame is compulsory here, since the row asks for four values; the fallback to frame
         // 0 in PictureNamed serves the other callers. The two zeros are the same size that
         // DrawOnPlane passes when a script gives none.
         TextEntity::DrawImage(engine.Core().World(), p, IntAt(s, at), IntAt(s, at + 1),
                               PictureNamed(engine, s, at + 2, at + 3), 0, 0, 0.0, 1.0, kNoTint);
     }},
};

}  // namespace

namespace script_builtin {

ScriptStatus DrawOnPlane(ScriptEngine& engine, ScriptInstance& instance)
{
    const EntityTarget target = FindTarget(engine, instance, kEntityText);
    if (!target.entity)
        return target.failure;
    Entity* plane = target.entity;
    const int count = instance.GetValueCount();
    // Values 1 and 2 are name and frame, 3 and 4 the position, 5 and 6 the size. A pair counts
    // only when complete: with four values the lone number at index 3 is ignored and the picture
    // goes to 0, 0.
    const bool placed = count > 4, sized = count > 6;
    TextEntity::DrawImage(engine.Core().World(), *plane, placed ? IntAt(instance, 3) : 0,
                          placed ? IntAt(instance, 4) : 0, PictureNamed(engine, instance, 1, 2),
                          sized ? IntAt(instance, 5) : 0, sized ? IntAt(instance, 6) : 0, 0.0, 1.0, kNoTint);
    return SCRIPT_NEXT;
}

ScriptStatus OperatePicture(ScriptEngine& engine, ScriptInstance& instance)
{
    const EntityTarget target = FindTarget(engine, instance, kEntityImage);
    if (!target.entity)
        return target.failure;
    Entity* picture = target.entity;
    const int count = instance.GetValueCount();
    EntityManager& world = engine.Core().World();
    const std::string command = TextAt(instance, 1);
    if (command == "切帧") {
        // A step relative to the current frame, by 1 when no number is given: from frame 3, a
        // value of -2 leads to frame 1. The wrapping addition keeps a huge number from a script
        // from causing signed overflow.
        ImageEntity::SetFrame(world, *picture, WrappingAdd(ImageEntity::GetFrame(*picture), IntOr(instance, 2, 1)));
    } else if (command == "跳帧") {
        // An absolute frame, unlike 切帧; without a number it is frame 1.
        ImageEntity::SetFrame(world, *picture, IntOr(instance, 2, 1));
    } else if (command == "载入") {
        if (count < 3)
            return engine.ReportCallFailure(&instance, kCallTooFewArguments);
        const ImageRef ref = PictureNamed(engine, instance, 2, 3);
        ImageEntity::SetPicture(world, *picture, ref.imageId, ref.sourceX, ref.sourceY, ref.width, ref.height,
                                ref.word, kNoTint);
        picture->Redraw();
    } else if (command == "背景色") {
        if (count < 3)
            return engine.ReportCallFailure(&instance, kCallTooFewArguments);
        ImageEntity::SetTint(*picture, ColourAt(instance, 2));
        picture->Redraw();
    } else if (command == "播放") {
        // Without a mode word and its number the frames play endlessly.
        int32_t mode = 0, frames = -1;
        // Word and number count only together, so a word alone still plays endlessly. 帧数 with 10
        // gives mode 1 and 10 frames, 轮数 with 3 stays in mode 0 with 3, and an unknown word leaves
        // 0 and -1.
        if (count > 3) {
            const std::string word = TextAt(instance, 2);
            const int32_t number = IntAt(instance, 3);
            if (word == "时间")
                mode = 2, frames = number;
            else if (word == "帧数")
                mode = 1, frames = number;
            else if (word == "轮数")
                frames = number;
        }
        engine.Core().ApplyFrameAnimation(picture, mode, frames, 0, 0, 0, MessageData(), 0);
    } else {
        // Not a picture operation: the later lookups of the call may know it.
        return SCRIPT_NOT_HANDLED;
    }
    return SCRIPT_NEXT;
}

ScriptStatus OperatePlane(ScriptEngine& engine, ScriptInstance& instance)
{
    const EntityTarget target = FindTarget(engine, instance, kEntityText);
    if (!target.entity)
        return target.failure;
    Entity* plane = target.entity;
    const int count = instance.GetValueCount();
    // One call may chain several operations. With 宽高, 200, 100, 底色 and a colour behind the target,
    // count is 6: at goes from 1 to 4 and then to 6, where the loop ends. Each operation is
    // applied as soon as it is read, so those before a refused one stay applied.
    for (int at = 1; at < count;) {
        const PlaneCommand* command = FindByName(kPlaneCommands, TextAt(instance, at++));
        if (!command)
            return engine.ReportCallFailure(&instance, kCallArgumentRefused);
        // The index has already moved past the name, so a sum equal to count means the last
        // argument is just there.
        if (at + command->arguments > count)
            return engine.ReportCallFailure(&instance, kCallTooFewArguments);
        command->apply(engine, *plane, instance, at);
        at += command->arguments;
    }
    // The new canvas shows at the next frame, also after the operations
    // that do not redraw on their own.
    plane->Redraw();
    return SCRIPT_NEXT;
}

}  // namespace script_builtin
