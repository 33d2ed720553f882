/*
 * Builds paths beside the executable, splits file names, and opens program paths on the local file
 * system. GetPathBesideExe joins a name to the folder that GetModuleDir keeps after its first
 * call, and FileExistsBesideExe tries to open the result through OpenEngineFile. Text results pass
 * through CopyCut, so output buffers must hold 260 bytes.
 */
#include "engine/foundation/engine_paths.h"

#include <cstring>
#include <string>

#include "engine/foundation/engine_text.h"
#include "platform/base/paths.h"

namespace {

constexpr std::size_t kPathBuffer = 260;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Cuts to 259 bytes, so the closing zero always fits.
void CopyCut(char* out, const char* text, std::size_t length)
{
    if (length >= kPathBuffer)
        length = kPathBuffer - 1;
    std::memcpy(out, text, length);
    out[length] = 0;
}

// The file name part of a path: after its last separator.
const char* FileNamePart(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (IsSeparator(*p))
            name = p + 1;
    return name;
}

}  // namespace

void ModuleDirOf(const char* exePath, char* out)
{
    std::size_t length = std::strlen(exePath);
    std::size_t cut = length;
    // i stands one past the character looked at, so the separator stays in the result:
    // "C:\game\a.exe" is cut at 8, leaving "C:\game\".
    for (std::size_t i = length; i > 0; --i) {
        if (IsSeparator(exePath[i - 1])) {
            cut = i;
            break;
        }
    }
    CopyCut(out, exePath, cut);
}

const char* GetModuleDir()
{
    static char dir[kPathBuffer] = {};
    static bool filled = false;
    if (!filled) {
        char exe[kPathBuffer] = {};
        GetModuleFileName(nullptr, exe, sizeof exe);
        ModuleDirOf(exe, dir);
        filled = true;
    }
    return dir;
}

const char* GetPathBesideExe(const char* name)
{
    static char path[kPathBuffer];
    // Joined in a separate string first, so a long name is cut only on copying; a null name gives
    // the folder itself.
    std::string full = std::string(GetModuleDir()) + (name ? name : "");
    CopyCut(path, full.c_str(), full.size());
    return path;
}

int FileExistsBesideExe(const char* name)
{
    if (!name || !*name)
        return 0;
    // Existence is tested by opening, so a file that cannot be read counts as absent.
    std::FILE* file = OpenEngineFile(GetPathBesideExe(name), "rb");
    if (!file)
        return 0;
    std::fclose(file);
    return 1;
}

void GetFileExtLower(const char* path, char* out)
{
    out[0] = 0;
    const char* dot = std::strrchr(FileNamePart(path), '.');
    if (!dot)
        return;
    CopyCut(out, dot, std::strlen(dot));
    LowerAscii(out);
}

void GetFileStem(const char* path, char* out)
{
    const char* name = FileNamePart(path);
    const char* dot = std::strrchr(name, '.');
    // Only the last extension goes: "a.tar.gz" leaves "a.tar".
    CopyCut(out, name, dot ? static_cast<std::size_t>(dot - name) : std::strlen(name));
}

std::FILE* OpenEngineFile(const char* path, const char* mode)
{
    if (!path || !*path)
        return nullptr;
    std::string native = platform::FindFileNoCase(platform::NativePath(path));
    return std::fopen(native.c_str(), mode);
}
