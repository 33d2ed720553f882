/*
 * Keeps one current skin in a single static state: the ini path, its folder and a cache of
 * bitmaps, each loaded when its name is first asked for. Load, change and unload all replace the
 * skin through Take, which empties the cache; only a change also repaints the attached windows.
 * The two sets of window handles outlive a change of skin. Nothing here locks, so calls must stay
 * on one thread.
 */
#include "platform/gui/skin_library.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "platform/base/ini_file.h"
#include "platform/gui/gdi.h"
#include "platform/gui/resources.h"
#include "platform/gui/wnd.h"

namespace {

constexpr DWORD kValueSize = 260;

struct SkinState {
    std::string ini;
    std::string folder;  // with its trailing separator
    // Names in lower case; a null handle remembers a name the skin lacks.
    std::map<std::string, HBITMAP> bitmaps;
    std::set<HWND> attached;
    std::set<HWND> ownBackground;
};

SkinState& State()
{
    static SkinState state;
    return state;
}

std::string Lower(const char* text)
{
    std::string out(text ? text : "");
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string FolderOf(const std::string& path)
{
    // Cuts after the last separator of either kind: "skins\blue\skin.ini" gives "skins\blue\", a
    // bare file name gives an empty folder.
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

void FreeBitmaps(SkinState& state)
{
    for (auto& [name, bitmap] : state.bitmaps)
        if (bitmap)
            DeleteObject(bitmap);
    state.bitmaps.clear();
}

void Take(const char* skinIni)
{
    SkinState& state = State();
    // Cached handles belong to the old skin, and so do remembered misses; left in place, they
    // would answer for the new one.
    FreeBitmaps(state);
    state.ini = skinIni ? skinIni : "";
    state.folder = FolderOf(state.ini);
}

// Handles are never reused, so dead ones only take room: drop them.
void ForgetDead(std::set<HWND>& windows)
{
    std::erase_if(windows, [](HWND w) { return !IsWindow(w); });
}

HBITMAP LoadNamed(const SkinState& state, const char* name)
{
    if (state.ini.empty() || !name || !*name)
        return nullptr;
    char file[kValueSize] = {};
    GetPrivateProfileString("BitmapResource", name, "", file, kValueSize, state.ini.c_str());
    // The empty default makes a missing key and an empty value look alike; both stop here, before
    // the bare folder is taken for a file.
    if (!file[0])
        return nullptr;
    const std::string path = state.folder + file;
    return static_cast<HBITMAP>(LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

}  // namespace

void SkinLoad(const char* skinIni, int /*mode*/) { Take(skinIni); }

void SkinChange(const char* skinIni, int /*mode*/)
{
    Take(skinIni);
    SkinState& state = State();
    ForgetDead(state.attached);
    for (HWND window : state.attached)
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void SkinUnload() { Take(nullptr); }

void SkinAttachWindow(HWND window, int /*flags*/)
{
    SkinState& state = State();
    ForgetDead(state.attached);
    if (IsWindow(window))
        state.attached.insert(window);
}

void SkinBeforeHideWindow(HWND /*window*/) {}

HBITMAP skinppGetBitmapRes(const char* name)
{
    SkinState& state = State();
    if (state.ini.empty() || !name)
        return nullptr;
    // "Logo" and "LOGO" share one cache entry, while the ini lookup gets the name as the caller
    // wrote it.
    const std::string key = Lower(name);
    auto found = state.bitmaps.find(key);
    if (found != state.bitmaps.end())
        return found->second;
    HBITMAP bitmap = LoadNamed(state, name);
    // A failed load is stored as null too, so the ini and the disk are not tried again until Take
    // clears the cache.
    state.bitmaps.emplace(key, bitmap);
    return bitmap;
}

void skinppSetDialogEraseBkgnd(HWND dialog, int ownBackground)
{
    SkinState& state = State();
    ForgetDead(state.ownBackground);
    if (!IsWindow(dialog))
        return;
    if (ownBackground)
        state.ownBackground.insert(dialog);
    else
        state.ownBackground.erase(dialog);
}

namespace platform {

std::string SkinCurrentIni() { return State().ini; }

bool SkinIsAttached(HWND window) { return IsWindow(window) && State().attached.count(window) != 0; }

bool SkinDialogPaintsOwnBackground(HWND dialog)
{
    return IsWindow(dialog) && State().ownBackground.count(dialog) != 0;
}

}  // namespace platform
