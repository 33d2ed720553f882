// The resource group: the registry's base folder, and pictures registered
// while scripts run. Every name stays inside the resource folders, and a
// picture that cannot be loaded is a failed call, not the end of the program.
#include <string>

#include "engine/foundation/engine_paths.h"
#include "engine/foundation/resource_manager.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "engine/script/script_builtin_args.h"
#include "engine/script/script_engine.h"
#include "engine/script/script_resource_paths.h"

using namespace script_builtin;

namespace {

constexpr uint32_t kNoColourKey = 0xff00ff;

// Whether the file beside the registry's base folder loads as a picture.
// The registry ends the program when a picture it must load at once cannot
// be loaded, so a script's file is tried out first.
bool LoadsAsPicture(const std::string& file)
{
    ResourceManager& registry = ResourceManager::Instance();
    char path[260];
    registry.MakeBasePath(path, file.c_str());
    char extension[260];
    GetFileExtLower(file.c_str(), extension);
    ResourceRecord trial;
    trial.path = path;
    trial.typeHash = kTypeHashImage;
    trial.extensionHash = HashRS(extension);
    const bool loaded = registry.LoadPicture(trial) != 0;
    ResourceManager::DefaultUnload(trial);
    return loaded;
}

}  // namespace

ScriptStatus ScriptEngine::CallResourceFunction(ScriptInstance* instance)
{
    const ScriptValue call = instance->GetCallText();
    const std::string_view name = call.View();
    const int count = instance->GetValueCount();
    if (name == "设置资源目录") {
        if (count < 1)
            return ReportCallFailure(instance, kCallTooFewArguments);
        const std::string folder = TextAt(*instance, 0);
        if (!IsScriptResourcePath(folder))
            return ReportCallFailure(instance, kCallArgumentRefused);
        m_core.SetResourceFolder(folder.c_str());
        return SCRIPT_NEXT;
    }
    if (name == "动态加载") {
        if (count < 1)
            return ReportCallFailure(instance, kCallTooFewArguments);
        for (int at = 0; at < count; ++at) {
            const std::string file = TextAt(*instance, at);
            if (!IsScriptResourcePath(file))
                return ReportCallFailure(instance, kCallArgumentRefused);
            char stem[260];
            GetFileStem(file.c_str(), stem);
            // A picture registered under the stem stays as it is.
            if (!ResourceManager::Instance().FindImageId(stem) && !LoadsAsPicture(file))
                return ReportCallFailure(instance, kCallFailed);
            m_core.RegisterImage(file.c_str(), nullptr, kNoColourKey, 1);
        }
        return SCRIPT_NEXT;
    }
    return SCRIPT_NOT_HANDLED;
}
