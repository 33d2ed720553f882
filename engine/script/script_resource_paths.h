// Names of files and folders that scripts hand to the engine: they must stay
// inside the resource folders, so an absolute path, a drive or stream colon
// and a ".." part are refused.
#pragma once
#include <string_view>

bool IsScriptResourcePath(std::string_view path);
