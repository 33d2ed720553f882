// The create group: planes (text entities that scripts draw on) and picture
// entities, made outside any view until a script moves them.
#include "engine/runtime/entity.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "engine/script/script_builtin_args.h"
#include "engine/script/script_engine.h"

using namespace script_builtin;

namespace {

constexpr int32_t kOutside = -100000;
constexpr int kDefaultLayer = 4;
constexpr uint32_t kNoColour = 0xff00ff;

}  // namespace

ScriptStatus ScriptEngine::CallCreateFunction(ScriptInstance* instance)
{
    const ScriptValue call = instance->GetCallText();
    const std::string_view name = call.View();
    const int count = instance->GetValueCount();
    Entity* made = nullptr;
    if (name == "创建平面") {
        if (count < 2)
            return ReportCallFailure(instance, kCallTooFewArguments);
        const uint32_t colour = count > 2 ? ColourAt(*instance, 2) : kNoColour;
        made = m_core.CreateTextEntity(IntOr(*instance, 3, kDefaultLayer), kOutside, kOutside, IntAt(*instance, 0),
                                       IntAt(*instance, 1), colour, "");
    } else if (name == "创建图片") {
        if (count < 1)
            return ReportCallFailure(instance, kCallTooFewArguments);
        const ImageRef picture = m_core.GetImageRefByName(TextAt(*instance, 0).c_str(), IntOr(*instance, 1, 0));
        made = m_core.CreateImageEntity(IntOr(*instance, 2, kDefaultLayer), kOutside, kOutside, picture.imageId,
                                        picture.sourceX, picture.sourceY, picture.width, picture.height,
                                        picture.word, "", kNoColour);
    } else {
        return SCRIPT_NOT_HANDLED;
    }
    // An entity that found no place (a layer that does not exist, a canvas
    // size that was refused) could never be shown: it goes again.
    if (!made || !made->IsPlaced()) {
        if (made)
            m_core.World().DeleteEntity(made->GetId());
        return ReportCallFailure(instance, kCallFailed);
    }
    NoteScriptEntity(made->GetId());
    instance->ClearValues();
    instance->PushValue(ScriptValue::FromUnsigned(static_cast<uint32_t>(made->GetId())));
    return SCRIPT_NEXT;
}
