// Reading ".quad" files from disk (the parsing itself needs no files).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/foundation/engine_log.h"
#include "engine/foundation/engine_paths.h"
#include "engine/foundation/file_read.h"
#include "engine/foundation/quad_palette.h"

// The extension is tested before the disk is touched, and the record changes only once LoadMemory
// has accepted the bytes, so after false the old palette is still there.
bool QuadPalette::LoadFile(const char* path)
{
    if (!path)
        return false;
    char ext[260];
    GetFileExtLower(path, ext);
    if (std::strcmp(ext, ".quad") != 0)
        return false;
    char copy[260];
    // A path longer than 259 characters is cut, and the cut path is the one read.
    std::snprintf(copy, sizeof copy, "%s", path);
    DWORD length = 0;
    std::unique_ptr<char[]> data(ReadWholeFile(copy, &length));
    if (!data)
        return false;
    std::string error;
    if (!LoadMemory(reinterpret_cast<const BYTE*>(data.get()), length, &error)) {
        WriteGameLog("quad:调色板文件%s已损坏(%s),未载入", path, error.c_str());
        return false;
    }
    return true;
}
