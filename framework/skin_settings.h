// The client's skins: folders under "skins\" in the program's folder, each
// with a "skin.ini" and its pictures. The settings find the installed skins,
// remember the chosen one in the product ini ("SKIN" "Path"), load and unload
// it through the skin library, answer the layout and colour values the panes,
// the frame and the wait window read from the skin.ini, and build the skin
// menu. The application loads the skin at start-up and unloads it at exit;
// the game's subclass is what its GetSkinSettings returns.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/gui/gdi_types.h"

class CWnd;

// The skin menu's resource and commands.
constexpr UINT kSkinMenuResource = 131;
constexpr UINT kSkinMenuMoreSkinsResourceItem = 32781;
constexpr UINT kSkinCommandMoreSkins = 20000;
constexpr UINT kSkinCommandFirst = 20001;  // + the skin's index

class CSkinSettings {
public:
    CSkinSettings();
    virtual ~CSkinSettings();

    virtual void Load();
    virtual void Unload();
    virtual void ScanSkins();
    // Also writes the path into the product ini.
    virtual void SetSkinPath(const char* path);
    virtual BOOL IsLoaded();
    virtual BOOL IsCurrentSkin(const char* path);
    // The current skin's index in the list, -1 when it is not there.
    virtual int FindSkinIndex();
    // Tracks the skin menu at (x, y) for the owner; the chosen command, 0 for none.
    virtual UINT ShowSkinMenu(int x, int y, CWnd* owner);
    virtual std::string GetSkinPath();
    // Drive and folder of the current skin.ini, with the trailing separator.
    virtual std::string GetSkinFolder();
    // The skin folder followed by the file the key names in "JPGResource"
    // (or "BitmapResource"); the folder alone when the key names none.
    virtual std::string GetJpgResource(const char* key);
    virtual std::string GetBitmapResource(const char* key);
    // "SKIN" "Name" of a skin.ini, "方案" when it has none.
    virtual std::string GetSkinName(const char* skinIni);
    // "skin.ico" beside a skin.ini at its own size; null when missing. The
    // caller destroys it.
    virtual HICON LoadSkinIcon(const char* skinIni);
    // "r g b" from the current skin.ini; the default when absent or empty.
    virtual COLORREF ReadColor(const char* section, const char* key, COLORREF defaultColour);
    virtual int GetDlgBarLeftWidth();
    virtual int GetAdvertLeft();
    virtual int GetAdvertTop();
    virtual int GetButtonWidth();
    virtual int GetButtonHeight();
    virtual int GetSplitterWidth();
    virtual int GetSplitterHeight();
    // Fills the four frame colours; returns the last one.
    virtual COLORREF GetFrameColors(COLORREF* leftIn, COLORREF* leftOut, COLORREF* rightIn, COLORREF* rightOut);

    // The skin chosen in the menu, which the frame applies a moment later.
    const std::string& GetChosenPath() const { return m_chosenPath; }
    void SetChosenPath(const std::string& path) { m_chosenPath = path; }
    // The skin.ini of the skin with that index, empty when none has it.
    std::string GetListedSkin(int index) const;
    const std::map<int, std::string>& GetSkinList() const { return m_skins; }

protected:
    // Integer keys of the current skin.ini.
    int ReadInt(const char* section, const char* key, int defaultValue);
    std::string ResourcePath(const char* section, const char* key);

    std::string m_currentPath;
    std::string m_chosenPath;
    std::map<int, std::string> m_skins;
};

// The order the skin menu lists skin indexes in, top to bottom: in groups
// of 16 indexes, the highest group first, each group ascending.
std::vector<int> SkinMenuOrder(const std::map<int, std::string>& skins);

// Registers the skin menu's resource unless the program has its own.
void RegisterSkinMenuResource();
