// The entity group: the lookup of its names, and the functions that move,
// show, read, link and delete entities.
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/runtime/entity.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "engine/script/script_builtin_args.h"
#include "engine/script/script_engine.h"
#include "engine/script/script_entity_functions.h"

using namespace script_builtin;

namespace {

// A sub-command of 操作实体: how many arguments it reads behind it and what
// it does with them.
struct EntityCommand {
    std::string_view name;
    // OperateEntity checks this number against the list before it calls apply, and then steps over
    // as many values. It has to equal what apply really reads: too small a number lets apply read
    // unchecked indexes, and any mismatch makes an argument be taken for the next sub-command.
    int arguments;
    // at is the index of the first argument, just behind the sub-command's name.
    void (*apply)(Entity& entity, const ScriptInstance& instance, int at);
};

// The lambdas capture nothing, which is what lets them turn into plain function pointers in a
// constexpr table. 删除 is not a row here because it has to end the loop in OperateEntity.
constexpr EntityCommand kEntityCommands[] = {
    {"坐标", 2, [](Entity& e, const ScriptInstance& s, int at) { e.MoveTo(IntAt(s, at), IntAt(s, at + 1)); }},
    {"位移", 2, [](Entity& e, const ScriptInstance& s, int at) { e.MoveBy(IntAt(s, at), IntAt(s, at + 1)); }},
    {"显示", 0, [](Entity& e, const ScriptInstance&, int) { e.Show(); }},
    {"隐藏", 0, [](Entity& e, const ScriptInstance&, int) { e.Hide(); }},
    {"半透明", 1, [](Entity& e, const ScriptInstance& s, int at) { e.SetAlpha(DoubleAt(s, at)); }},
    {"图层", 1, [](Entity& e, const ScriptInstance& s, int at) { e.SetLayer(IntAt(s, at)); }},
    {"图层升降", 1, [](Entity& e, const ScriptInstance& s, int at) { e.ChangeLayer(IntAt(s, at)); }},
    {"角度", 1, [](Entity& e, const ScriptInstance& s, int at) { e.SetAngle(DoubleAt(s, at)); }},
    {"旋转", 1, [](Entity& e, const ScriptInstance& s, int at) { e.RotateBy(DoubleAt(s, at)); }},
    {"绕点旋转", 3,
     [](Entity& e, const ScriptInstance& s, int at) {
         e.RotateAbout(IntAt(s, at), IntAt(s, at + 1), DoubleAt(s, at + 2));
     }},
    {"宽高", 2, [](Entity& e, const ScriptInstance& s, int at) { e.SetSize(IntAt(s, at), IntAt(s, at + 1)); }},
    {"放缩", 2, [](Entity& e, const ScriptInstance& s, int at) { e.ResizeBy(IntAt(s, at), IntAt(s, at + 1)); }},
};

// The follow options of 绑定实体 and their flags.
struct FollowOption {
    std::string_view name;
    uint32_t flags;
};

// Equal to 位置, 半透明, 显示 and 刷新 together: 0x18002 | 0x8 | 0x4 | 0x20 is 0x1802e. It leaves out 放缩
// and 删除.
constexpr uint32_t kStandardFollow = 0x1802e;

// Options are combined by OR, so their order and repeats make no difference. 全部 includes the bit
// of 删除 and also 0x4000, which no other row has, but it does not include 记忆显示.
constexpr FollowOption kFollowOptions[] = {
    {"位置", 0x18002}, {"半透明", 0x8}, {"显示", 0x4},           {"放缩", 0x40},
    {"刷新", 0x20},    {"删除", 0x1},   {"全部", 0x1c06f},       {"标准", kStandardFollow},
    {"记忆显示", 0x1000},
};

// long long holds both signed coordinates and unsigned 32-bit ids, so -5 and 4294967295 are each
// written with their true value.
void AppendInt(std::string& out, long long value) { out += std::to_string(value); }

void AppendFloating(std::string& out, double value)
{
    // %f writes the largest double with 309 digits before the point; with sign, point, six
    // decimals and terminator that is 318 bytes, so nothing is cut off.
    char text[512];
    std::snprintf(text, sizeof text, "%f", value);
    out += text;
}

}  // namespace

// Only looks up the name; the work is done by the free functions in the table, which get the
// engine passed in. A name not in the table gives SCRIPT_NOT_HANDLED, so that CallBuiltin goes on
// to its next group.
ScriptStatus ScriptEngine::CallEntityFunction(ScriptInstance* instance)
{
    struct Function {
        std::string_view name;
        ScriptStatus (*call)(ScriptEngine&, ScriptInstance&);
    };
    static constexpr Function kFunctions[] = {
        {"操作实体", &OperateEntity}, {"读取实体", &ReadEntity},       {"绑定实体", &BindEntity},
        {"解除绑定", &UnbindEntity},  {"贴图", &DrawOnPlane},         {"操作图片", &OperatePicture},
        {"操作平面", &OperatePlane},
    };
    const ScriptValue call = instance->GetCallText();
    const Function* function = FindByName(kFunctions, call.View());
    return function ? function->call(*this, *instance) : SCRIPT_NOT_HANDLED;
}

namespace script_builtin {

// Resolves value 0 to an entity and requires at least one more value behind it. When entity comes
// back null the failure has already been reported, and the caller has only to return the status in
// failure. A kind of 0 accepts every entity; another kind turns a mismatch into the same failure
// as an unknown id.
EntityTarget FindTarget(ScriptEngine& engine, ScriptInstance& instance, uint32_t kind)
{
    EntityTarget target;
    if (instance.GetValueCount() < 2) {
        target.failure = engine.ReportCallFailure(&instance, kCallTooFewArguments);
        return target;
    }
    Entity* entity = engine.Core().World().FindEntity(IntAt(instance, 0));
    if (!entity || (kind && entity->GetKind() != kind)) {
        target.failure = engine.ReportCallFailure(&instance, kCallFailed);
        return target;
    }
    target.entity = entity;
    return target;
}

// Runs the sub-commands from left to right, each one taking effect before the next is looked up.
// When a later one is refused, those before it stay applied.
ScriptStatus OperateEntity(ScriptEngine& engine, ScriptInstance& instance)
{
    const EntityTarget target = FindTarget(engine, instance);
    if (!target.entity)
        return target.failure;
    Entity* entity = target.entity;
    EntityManager& world = engine.Core().World();
    // Taken before the loop, since 删除 needs the id both for the ownership test and for the
    // deletion.
    const int32_t id = entity->GetId();
    const int count = instance.GetValueCount();
    // Has no step of its own, because sub-commands differ in length. With the values id, 坐标, 10,
    // 20, 显示 the name is read at 1, its arguments at 2 and 3, and the next name at 4.
    for (int at = 1; at < count;) {
        const std::string command = TextAt(instance, at++);
        if (command == "删除") {
            // The game's own entities are not the scripts' to delete.
            if (!engine.IsScriptEntity(id))
                return engine.ReportCallFailure(&instance, kCallArgumentRefused);
            engine.ForgetScriptEntity(id);
            world.DeleteEntity(id);
            // Returns at once because entity no longer points to anything usable; sub-commands
            // listed behind 删除 are not run.
            return SCRIPT_NEXT;
        }
        const EntityCommand* found = FindByName(kEntityCommands, command);
        if (!found)
            return engine.ReportCallFailure(&instance, kCallArgumentRefused);
        // at already stands behind the name here. For id, 坐标, 10 the count is 3 and 2 + 2 is 4, so
        // the call is refused before anything is read.
        if (at + found->arguments > count)
            return engine.ReportCallFailure(&instance, kCallTooFewArguments);
        found->apply(*entity, instance, at);
        at += found->arguments;
    }
    entity->Redraw();
    return SCRIPT_NEXT;
}

// Collects all properties in one comma-separated text and splits it into the value list at the
// end. One property can thus give several values: 坐标 and 图层 for an entity at 10, 20 on layer 4
// give "10,20,4", three values.
ScriptStatus ReadEntity(ScriptEngine& engine, ScriptInstance& instance)
{
    const EntityTarget target = FindTarget(engine, instance);
    if (!target.entity)
        return target.failure;
    const Entity* entity = target.entity;
    const int count = instance.GetValueCount();
    std::string result;
    for (int at = 1; at < count; ++at) {
        if (at > 1)
            result += ',';
        const std::string property = TextAt(instance, at);
        if (property == "坐标") {
            AppendInt(result, entity->GetX());
            result += ',';
            AppendInt(result, entity->GetY());
        } else if (property == "左边") {
            AppendInt(result, entity->GetLeft());
        } else if (property == "右边") {
            AppendInt(result, entity->GetRight());
        } else if (property == "上边") {
            AppendInt(result, entity->GetTop());
        } else if (property == "下边") {
            AppendInt(result, entity->GetBottom());
        } else if (property == "宽度") {
            AppendInt(result, entity->GetWidth());
        } else if (property == "高度") {
            AppendInt(result, entity->GetHeight());
        } else if (property == "显示") {
            result += entity->IsVisible() ? "TRUE" : "FALSE";
        } else if (property == "半透明") {
            AppendFloating(result, entity->GetAlpha());
        } else if (property == "图层") {
            AppendInt(result, entity->GetLayer());
        } else if (property == "角度") {
            AppendFloating(result, entity->GetGeometry().angle);
        } else if (property == "老爸") {
            // An entity without a parent reads as 0, a parent id that UnbindEntity refuses.
            AppendInt(result, entity->GetParent() ? static_cast<uint32_t>(entity->GetParent()->GetId()) : 0u);
        } else if (property == "类型") {
            AppendInt(result, entity->GetKind());
        } else if (property == "儿子") {
            // 儿子 is the one property with an argument, the child's index. The index is consumed
            // here by ++at, so that the loop doesn't take it for the next property.
            if (at + 1 >= count)
                return engine.ReportCallFailure(&instance, kCallTooFewArguments);
            // A negative index finds no child, as one past the end does.
            const Entity* child = entity->GetChild(IntAt(instance, ++at));
            if (!child)
                return engine.ReportCallFailure(&instance, kCallFailed);
            AppendInt(result, static_cast<uint32_t>(child->GetId()));
        } else {
            return engine.ReportCallFailure(&instance, kCallArgumentRefused);
        }
    }
    // Cleared only now because the property names were read from this same list. A failure above
    // returns earlier and leaves the arguments as they were.
    instance.ClearValues();
    instance.SplitValues(result);
    return SCRIPT_NEXT;
}

// Value 0 is the parent, value 1 the child, and the rest are names from kFollowOptions. The link
// is made only after every option has been recognised, so a wrong name changes nothing.
ScriptStatus BindEntity(ScriptEngine& engine, ScriptInstance& instance)
{
    const int count = instance.GetValueCount();
    if (count < 2)
        return engine.ReportCallFailure(&instance, kCallTooFewArguments);
    EntityManager& world = engine.Core().World();
    Entity* parent = world.FindEntity(IntAt(instance, 0));
    Entity* child = world.FindEntity(IntAt(instance, 1));
    if (!parent || !child)
        return engine.ReportCallFailure(&instance, kCallFailed);
    // The standard set applies only when no option is given. Named options start from 0 and
    // replace it: 显示 and 删除 give 0x4 | 0x1, which is 0x5.
    uint32_t flags = count > 2 ? 0 : kStandardFollow;
    for (int at = 2; at < count; ++at) {
        const FollowOption* option = FindByName(kFollowOptions, TextAt(instance, at));
        if (!option)
            return engine.ReportCallFailure(&instance, kCallArgumentRefused);
        flags |= option->flags;
    }
    // A child deleted with its parent would let a script delete one of the
    // game's entities by deleting its own parent.
    if ((flags & kFollowDelete) && !engine.IsScriptEntity(child->GetId()))
        return engine.ReportCallFailure(&instance, kCallArgumentRefused);
    // The world refuses a link that would make a cycle.
    if (!world.AddChildEntity(parent, child, flags))
        return engine.ReportCallFailure(&instance, kCallFailed);
    return SCRIPT_NEXT;
}

// Value 0 is the parent and each further value is a child to release from it, so one call can undo
// several links.
ScriptStatus UnbindEntity(ScriptEngine& engine, ScriptInstance& instance)
{
    const int count = instance.GetValueCount();
    if (count < 2)
        return engine.ReportCallFailure(&instance, kCallTooFewArguments);
    const int32_t parentId = IntAt(instance, 0);
    if (parentId == 0)
        return engine.ReportCallFailure(&instance, kCallFailed);
    // The outcome of a single removal doesn't enter the status: the call ends with SCRIPT_NEXT
    // once the list has been gone through.
    for (int at = 1; at < count; ++at)
        engine.Core().World().RemoveChildEntity(parentId, IntAt(instance, at));
    return SCRIPT_NEXT;
}

}  // namespace script_builtin
