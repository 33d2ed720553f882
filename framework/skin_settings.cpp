/*
 * Chooses the program's skin, remembers it in the product's ini file and supplies its pictures,
 * colours and sizes. The path of the current skin.ini is the central state: an empty path means no
 * skin, and the resource readers take their values from that file on each call. Load has to come
 * first, as it settles the path, lists the installed skins and starts the skin library. The list's
 * indexes tie the rest together, since the menu returns a command made from an index and
 * GetListedSkin turns an index back into a path.
 */
#include "framework/skin_settings.h"

#include <strings.h>

#include <algorithm>

#include "brx/controls/image_menu.h"
#include "brx/log.h"
#include "brx/utilities.h"
#include "framework/game_app.h"
#include "framework/folder_listing.h"
#include "framework/ini_text.h"
#include "platform/base/ini_file.h"
#include "platform/gui/gdi.h"
#include "platform/gui/resources.h"
#include "platform/gui/skin_library.h"

namespace {

constexpr int kPathChars = 259;
constexpr int kNameChars = 255;
constexpr int kValueChars = 257;
constexpr int kSkinLoadMode = 1;
constexpr int kMenuGroup = 16;

// An ini value trimmed of blanks at both ends.
std::string ReadTrimmed(const char* section, const char* key, const std::string& file, std::size_t most)
{
    std::string value = ReadIniText(section, key, "", file, most);
    std::vector<char> text(value.begin(), value.end());
    text.push_back('\0');
    return TrimBlanks(text.data());
}

// Without an application object the program's own folder is used, so skins can still be found.
std::string ProgramFolder()
{
    if (CGameApp* app = GetGameApp())
        return app->GetModuleDir();
    char folder[MAX_PATH] = {};
    GetProgramFolder(folder);
    return folder;
}

// Empty when there is no application object, which SetSkinPath takes as a sign not to write.
std::string ProductIni()
{
    CGameApp* app = GetGameApp();
    return app ? app->GetProductIniPath() : std::string();
}

// Case is ignored because Windows paths may be spelt either way, and a null path matches nothing.
bool SameText(const std::string& a, const char* b) { return b && strcasecmp(a.c_str(), b) == 0; }

std::string FolderOf(const std::string& path)
{
    char folder[MAX_PATH] = {};
    GetPathParts(path.c_str(), kPathDrive | kPathDirectory, folder);
    return folder;
}

}  // namespace

CSkinSettings::CSkinSettings() = default;

CSkinSettings::~CSkinSettings() = default;

// A saved skin is used only while its file still exists. Otherwise the first standard skin is
// chosen and saved through SetSkinPath; if that is missing too, the path stays as it was.
void CSkinSettings::Load()
{
    const std::string saved = ReadIniText("SKIN", "Path", "", ProductIni(), kPathChars);
    if (!saved.empty() && PathExists(saved.c_str(), 0)) {
        m_currentPath = saved;
    } else {
        const std::string first = ProgramFolder() + "skins\\skin1\\skin.ini";
        if (PathExists(first.c_str(), 0))
            SetSkinPath(first.c_str());
    }
    ScanSkins();
    if (!m_currentPath.empty())
        SkinLoad(m_currentPath.c_str(), kSkinLoadMode);
}

// The path is cleared only in memory, so the next Load finds the saved skin again. The check at
// the top keeps a second call from unloading twice.
void CSkinSettings::Unload()
{
    if (m_currentPath.empty())
        return;
    SkinUnload();
    m_currentPath.clear();
}

// An index is used up only when a folder really holds a skin.ini, so the numbers run from 0
// without gaps in the order of the listing.
void CSkinSettings::ScanSkins()
{
    const std::string folder = ProgramFolder() + "skins\\";
    int index = 0;
    for (const FolderEntry& entry : ListFolder(folder)) {
        if (!entry.folder || entry.name == "." || entry.name == "..")
            continue;
        const std::string skinIni = folder + entry.name + "\\skin.ini";
        if (PathExists(skinIni.c_str(), 0))
            m_skins[index++] = skinIni;
    }
}

// This selects and saves a skin but does not load it into the skin library. A null path saves an
// empty setting.
void CSkinSettings::SetSkinPath(const char* path)
{
    m_currentPath = path ? path : "";
    const std::string ini = ProductIni();
    if (!ini.empty())
        WritePrivateProfileString("SKIN", "Path", m_currentPath.c_str(), ini.c_str());
}

// Having a path is what counts as loaded, so this turns true as soon as SetSkinPath has been given
// one.
BOOL CSkinSettings::IsLoaded() { return !m_currentPath.empty(); }

BOOL CSkinSettings::IsCurrentSkin(const char* path) { return SameText(m_currentPath, path); }

int CSkinSettings::FindSkinIndex()
{
    if (m_currentPath.empty())
        return -1;
    for (const auto& [index, path] : m_skins)
        if (SameText(path, m_currentPath.c_str()))
            return index;
    return -1;
}

// Skins are arranged in groups of 16, the highest group first and ascending inside each. Indexes 0
// to 19 come out as 16 to 19, then 0 to 15.
std::vector<int> SkinMenuOrder(const std::map<int, std::string>& skins)
{
    std::vector<int> order;
    for (const auto& entry : skins)
        order.push_back(entry.first);
    // The comparison treats all indexes of a group as equal, so only a stable sort keeps the
    // ascending order they have from the map.
    std::stable_sort(order.begin(), order.end(),
                     [](int a, int b) { return a / kMenuGroup > b / kMenuGroup; });
    return order;
}

void RegisterSkinMenuResource()
{
    // Once the menu is registered it is found here, so each further call does nothing.
    if (platform::FindResourceBytes(RT_MENU, MAKEINTRESOURCE(kSkinMenuResource)))
        return;
    const std::vector<BYTE> bytes =
        platform::BuildMenuTemplate({{u"皮肤", 0, 0, {{u"更多皮肤...", kSkinMenuMoreSkinsResourceItem, 0, {}}}}});
    platform::RegisterResource(RT_MENU, kSkinMenuResource, bytes);
}

// Returns the chosen command: kSkinCommandFirst plus the index for a skin, kSkinCommandMoreSkins
// for the last item, and 0 if the menu can't be built or is dismissed. The caller has to carry it
// out.
UINT CSkinSettings::ShowSkinMenu(int x, int y, CWnd* owner)
{
    RegisterSkinMenuResource();
    CImageMenu menu;
    if (!menu.LoadFromResource(kSkinMenuResource))
        return 0;
    auto* sub = dynamic_cast<CImageMenu*>(menu.GetSubImageMenu(0));
    if (!sub) {
        menu.DestroyImageMenu();
        return 0;
    }
    const std::vector<int> order = SkinMenuOrder(m_skins);
    // Inserted at the top one after another: the last inserted comes first.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const std::string& path = m_skins[*it];
        const UINT check = IsCurrentSkin(path.c_str()) ? MF_CHECKED : MF_UNCHECKED;
        sub->InsertItemA(0, MF_BYPOSITION | MF_STRING | check, kSkinCommandFirst + *it,
                         GetSkinName(path.c_str()).c_str(), -1);
    }
    // The skins occupy positions 0 to size - 1, so the separator goes in right below them.
    if (!order.empty())
        sub->InsertItemA(UINT(order.size()), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr, -1);
    // The template's item has an id used only in the resource. It is replaced by one with the
    // command id that callers know.
    sub->RemoveItem(kSkinMenuMoreSkinsResourceItem, MF_BYCOMMAND);
    sub->AppendItemA(MF_STRING, kSkinCommandMoreSkins, "更多皮肤...", -1);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending it to the owner as a
    // command. TPM_RIGHTALIGN makes x the right edge of the menu.
    const UINT command = UINT(sub->TrackPopupMenu(TPM_RIGHTALIGN | TPM_RETURNCMD, x, y, owner));
    menu.DestroyImageMenu();
    return command;
}

std::string CSkinSettings::GetSkinPath() { return m_currentPath; }

std::string CSkinSettings::GetSkinFolder() { return FolderOf(m_currentPath); }

// If the key is missing, the result is the skin's folder alone and not an empty string.
std::string CSkinSettings::ResourcePath(const char* section, const char* key)
{
    return GetSkinFolder() + ReadTrimmed(section, key, m_currentPath, kValueChars);
}

std::string CSkinSettings::GetJpgResource(const char* key) { return ResourcePath("JPGResource", key); }

std::string CSkinSettings::GetBitmapResource(const char* key) { return ResourcePath("BitmapResource", key); }

std::string CSkinSettings::GetSkinName(const char* skinIni)
{
    return ReadIniText("SKIN", "Name", "方案", skinIni ? skinIni : "", kNameChars);
}

// The icon is loaded without sharing, so the caller owns it and must destroy it. Null means the
// folder has no usable skin.ico.
HICON CSkinSettings::LoadSkinIcon(const char* skinIni)
{
    const std::string icon = FolderOf(skinIni ? skinIni : "") + "skin.ico";
    return static_cast<HICON>(LoadImage(nullptr, icon.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

// The default colour is handed to the parser for text it can't read as a colour, including that of
// a missing key.
COLORREF CSkinSettings::ReadColor(const char* section, const char* key, COLORREF defaultColour)
{
    return ParseRgbText(ReadTrimmed(section, key, m_currentPath, kValueChars).c_str(), defaultColour);
}

int CSkinSettings::ReadInt(const char* section, const char* key, int defaultValue)
{
    return int(GetPrivateProfileInt(section, key, defaultValue, m_currentPath.c_str()));
}

int CSkinSettings::GetDlgBarLeftWidth() { return ReadInt("BitmapResource", "DlgBarBKLeftWidth", 0); }
int CSkinSettings::GetAdvertLeft() { return ReadInt("DLGBAR", "AdvertLeft", 3); }
int CSkinSettings::GetAdvertTop() { return ReadInt("DLGBAR", "AdvertTop", 3); }
int CSkinSettings::GetButtonWidth() { return ReadInt("DLGBAR", "BTNWidth", 0); }
int CSkinSettings::GetButtonHeight() { return ReadInt("DLGBAR", "BTNHeight", 0); }
int CSkinSettings::GetSplitterWidth() { return ReadInt("SPLITTER", "VerWidth", 8); }
int CSkinSettings::GetSplitterHeight() { return ReadInt("SPLITTER", "HorHeight", 6); }

// Reads all four colours first and fills only the outputs that aren't null. The result is the
// right outer colour, so a caller needing just that can pass four nulls.
COLORREF CSkinSettings::GetFrameColors(COLORREF* leftIn, COLORREF* leftOut, COLORREF* rightIn, COLORREF* rightOut)
{
    const COLORREF colours[4] = {
        ReadColor("FRAMECOLOR", "LeftIn", 0),
        ReadColor("FRAMECOLOR", "LeftOut", 8421504),
        ReadColor("FRAMECOLOR", "RightIn", 13160660),
        ReadColor("FRAMECOLOR", "RightOut", 16777215),
    };
    COLORREF* out[4] = {leftIn, leftOut, rightIn, rightOut};
    for (int i = 0; i < 4; ++i)
        if (out[i])
            *out[i] = colours[i];
    return colours[3];
}

// An index without a skin gives an empty path. Searching with find also avoids adding an entry,
// which the [] operator would do.
std::string CSkinSettings::GetListedSkin(int index) const
{
    auto found = m_skins.find(index);
    return found == m_skins.end() ? std::string() : found->second;
}
