/*
 * Turns the program's GBK Windows paths into native UTF-8 ones and answers where the executable
 * and the system and Windows folders are. A folder query copies its override under g_folderLock;
 * SettingsFolder then falls back on the settings file and on a default, resolves the result
 * against the executable's folder, creates it and hands it back in GBK. Folders are worked out
 * anew on each query, so a changed override counts from the next one. FindFileNoCase works on
 * native text, so paths pass through NativePath first.
 */
#include "platform/base/paths.h"

#include <cctype>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/base/ini_file.h"
#include "platform/base/text.h"

namespace {

std::mutex g_folderLock;
std::string g_systemFolder;   // overrides, empty when unset
std::string g_windowsFolder;
std::string g_settingsFile;

bool Exists(const std::string& path)
{
    // stat follows links, so a link whose target is gone counts as absent.
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Copies text as the Windows folder functions do: the length on success,
// the size needed (with the zero) when out is too small.
UINT CopyOut(const std::string& text, char* out, UINT size)
{
    // Equality is too small as well, since the zero needs a byte: seven characters need size 8,
    // and with size 7 out stays untouched and 8 is returned.
    if (!out || size <= text.size())
        return static_cast<UINT>(text.size() + 1);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return static_cast<UINT>(text.size());
}

// A folder from the settings beside the executable; relative values are taken
// from the executable's folder. The folder is created when missing, as the
// Windows folders always exist.
std::string SettingsFolder(const std::string& override, const char* key, const char* fallback)
{
    std::string exeFolder = platform::ExecutableFolder();
    std::string folder = override;
    if (folder.empty()) {
        std::string ini;
        {
            std::lock_guard<std::mutex> guard(g_folderLock);
            ini = g_settingsFile;
        }
        // The name carries a folder because a bare one would be looked up in the Windows folder,
        // which may be the very folder being worked out here.
        if (ini.empty())
            ini = exeFolder + "/platform.ini";
        char value[MAX_PATH] = {};
        GetPrivateProfileString("FOLDERS", key, "", value, sizeof value, ini.c_str());
        folder = value[0] ? value : fallback;
    }
    std::string native = platform::NativePath(folder.c_str());
    // "C:\data" has become "/data" and stays absolute, while "data" gets the executable's folder
    // in front.
    if (native.empty() || native[0] != '/')
        folder = exeFolder + "/" + folder;
    std::string path = platform::NativePath(folder.c_str());
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    ::mkdir(path.c_str(), 0755);
    return platform::Utf8ToGbk(path);
}

}  // namespace

namespace platform {

std::string NativePath(const char* path)
{
    if (!path)
        return {};
    std::string_view in(path);
    if (in.size() >= 2 && std::isalpha(static_cast<unsigned char>(in[0])) && in[1] == ':')
        in.remove_prefix(2);  // "C:\dir" is taken from the root
    // The program's paths are GBK; the file system's names are UTF-8.
    std::string text = GbkToUtf8(in);
    std::string out;
    out.reserve(text.size());
    // Separators are replaced only after the conversion: the second byte of a GBK character can be
    // 0x5C, the code of a backslash, while UTF-8 never uses ASCII codes inside a longer character.
    for (char c : text) {
        if (c == '\\')
            c = '/';
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out.push_back(c);
    }
    return out;
}

std::string FindFileNoCase(const std::string& path)
{
    if (path.empty() || Exists(path))
        return path;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > start)
            parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    std::string found = path[0] == '/' ? "/" : "";
    // A component keeps its exact spelling when that exists; otherwise the folder found so far is
    // scanned. For "/Data/A.TXT" on a disk with "/data/a.txt", found grows from "/" to "/data/"
    // and "/data/a.txt/", and the last slash is dropped.
    for (const auto& part : parts) {
        std::string exact = found + part;
        if (part == "." || part == ".." || Exists(exact)) {
            found = exact + "/";
            continue;
        }
        DIR* dir = ::opendir(found.empty() ? "." : found.c_str());
        if (!dir)
            return path;
        std::string match;
        while (dirent* entry = ::readdir(dir)) {
            // With several names differing only in case, the first that readdir delivers wins, and
            // the others are not tried later.
            if (strcasecmp(entry->d_name, part.c_str()) == 0) {
                match = entry->d_name;
                break;
            }
        }
        ::closedir(dir);
        if (match.empty())
            return path;
        found += match + "/";
    }
    if (found.size() > 1)
        found.pop_back();
    return found;
}

std::string ExecutableFolder()
{
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return ".";
    // readlink adds no zero, so n alone marks the end of the text.
    std::string path(exe, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    path.resize(slash == 0 ? 1 : slash);
    return Utf8ToGbk(path);
}

void SetSystemFolder(std::string folder)
{
    std::lock_guard<std::mutex> guard(g_folderLock);
    g_systemFolder = std::move(folder);
}

void SetWindowsFolder(std::string folder)
{
    std::lock_guard<std::mutex> guard(g_folderLock);
    g_windowsFolder = std::move(folder);
}

void SetSettingsFile(std::string path)
{
    std::lock_guard<std::mutex> guard(g_folderLock);
    g_settingsFile = std::move(path);
}

}  // namespace platform

DWORD GetModuleFileName(void*, char* out, DWORD size)
{
    if (!out || size == 0)
        return 0;
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        out[0] = 0;
        return 0;
    }
    std::string path = platform::Utf8ToGbk(std::string_view(exe, static_cast<size_t>(n)));
    // For a 12-byte path and size 8, seven bytes and a zero are written and 8 is returned.
    if (path.size() >= size) {
        // Truncated, zero-terminated, and the full size returned (as Windows does).
        std::memcpy(out, path.data(), size - 1);
        out[size - 1] = 0;
        return size;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

UINT GetSystemDirectory(char* out, UINT size)
{
    std::string override;
    {
        // The lock must be released before SettingsFolder runs, because that can take the same
        // non-recursive mutex.
        std::lock_guard<std::mutex> guard(g_folderLock);
        override = g_systemFolder;
    }
    return CopyOut(SettingsFolder(override, "System", "system"), out, size);
}

UINT GetWindowsDirectory(char* out, UINT size)
{
    std::string override;
    {
        std::lock_guard<std::mutex> guard(g_folderLock);
        override = g_windowsFolder;
    }
    return CopyOut(SettingsFolder(override, "Windows", "windows"), out, size);
}
