// Cursors of the resource registry, loaded once per name.
#include <cstring>

#include "engine/foundation/engine_cursor_file.h"
#include "engine/foundation/engine_log.h"
#include "engine/foundation/resource_manager.h"
#include "platform/gui/gdi.h"

HCURSOR ResourceManager::LoadCursorFile(const char* file, const char* name, int pathMode)
{
    std::string key = name ? name : "";
    if (cursors_.count(key))
        return nullptr;
    char path[260];
    if (pathMode == 1)
        MakeBasePath(path, file);
    else
        std::snprintf(path, sizeof path, "%s", file ? file : "");
    HCURSOR cursor = LoadEngineCursor(path);
    if (!cursor)
        WriteGameLog("光标文件%s载入失败", path);
    // Also a failed load is remembered: the name is not tried again.
    cursors_.emplace(key, cursor);
    return cursor;
}

HCURSOR ResourceManager::FindCursor(const char* name)
{
    auto found = cursors_.find(name ? name : "");
    return found == cursors_.end() ? nullptr : found->second;
}

void ResourceManager::ForgetCursors()
{
    for (auto& [name, cursor] : cursors_)
        if (cursor)
            DestroyCursor(cursor);
    cursors_.clear();
}
