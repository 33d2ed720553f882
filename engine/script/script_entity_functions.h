// The functions of the entity group, each on the calling instance's value
// list; the first argument is always an entity id.
#pragma once
#include "engine/script/script_value.h"

class ScriptEngine;
class ScriptInstance;

namespace script_builtin {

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
