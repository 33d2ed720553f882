// The functions of the entity group, each on the calling instance's value
// list; the first argument is always an entity id.
#pragma once
#include <cstdint>

#include "engine/script/script_value.h"

class Entity;
class ScriptEngine;
class ScriptInstance;

namespace script_builtin {

// The entity that a function works on: the first argument, behind which at
// least one more must stand, of the kind when one is asked for (0: any).
// Without it the failure has been reported.
struct EntityTarget {
    Entity* entity = nullptr;
    ScriptStatus failure = SCRIPT_NEXT;
};
EntityTarget FindTarget(ScriptEngine& engine, ScriptInstance& instance, uint32_t kind = 0);

// 操作实体, 读取实体, 绑定实体, 解除绑定: any entity's geometry, state and links.
ScriptStatus OperateEntity(ScriptEngine& engine, ScriptInstance& instance);
ScriptStatus ReadEntity(ScriptEngine& engine, ScriptInstance& instance);
ScriptStatus BindEntity(ScriptEngine& engine, ScriptInstance& instance);
ScriptStatus UnbindEntity(ScriptEngine& engine, ScriptInstance& instance);
// 贴图, 操作图片, 操作平面: what picture entities show and planes hold.
ScriptStatus DrawOnPlane(ScriptEngine& engine, ScriptInstance& instance);
ScriptStatus OperatePicture(ScriptEngine& engine, ScriptInstance& instance);
ScriptStatus OperatePlane(ScriptEngine& engine, ScriptInstance& instance);

}  // namespace script_builtin
