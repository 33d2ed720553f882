// The skin settings on skin folders the test writes under the program's
// folder: which skin loads at start-up and what the product ini then holds,
// the installed skins, the skin menu as a player sees it, and the values the
// windows read from the skin.ini.
#include "framework/skin_settings.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "brx/controls/image_menu.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/skin_library.h"
#include "tests/framework/framework_fixture.h"

namespace {

namespace fs = std::filesystem;

// One menu line as the player sees it.
struct MenuLine {
    std::string text;  // "-" for a separator
    UINT command;
    bool checked;
    // Lets whole menus be compared as vectors; the stream operator below makes a mismatch readable
    // in the test output.
    bool operator==(const MenuLine&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MenuLine& line)
{
    return out << line.text << " " << line.command << (line.checked ? " checked" : "");
}

class SkinSettingsTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        app = MakeApp(fwtest::PlayerFields(0));
    }
    void TearDown() override
    {
        // The loaded skin is library-wide state and would reach the next test. The chooser is
        // removed too, because MenuLines leaves its own installed and that one refers to locals of
        // a finished call.
        SkinUnload();
        platform::SetPopupMenuChooser(nullptr);
        app.reset();
        FrameworkTest::TearDown();
    }

    // A skin folder under "skins\"; a null name writes a skin.ini without one,
    // noIni writes none at all.
    std::string AddSkin(const std::string& folder, const char* name, bool noIni = false)
    {
        const std::string dir = programDir + "skins/" + folder + "/";
        fs::create_directories(dir);
        if (noIni)
            return "";
        // The folder is created with forward slashes, but the returned path uses the backslashes
        // the settings report, so tests can compare the strings exactly.
        const std::string ini = programDir + "skins\\" + folder + "\\skin.ini";
        fwtest::WriteFile(dir + "skin.ini", name ? std::string("[SKIN]\r\nName=") + name + "\r\n" : "[DLGBAR]\r\n");
        return ini;
    }

    std::string SavedPath() const
    {
        // Reads the ini file itself rather than asking the settings object, so it shows what the
        // next start would find. A missing key gives an empty string.
        char text[300] = {};
        GetPrivateProfileString("SKIN", "Path", "", text, sizeof text, app->GetProductIniPath().c_str());
        return text;
    }

    // Opens the skin menu, records its lines, and picks `pick` (0: nothing).
    std::vector<MenuLine> MenuLines(UINT pick = 0, UINT* result = nullptr)
    {
        std::vector<MenuLine> lines;
        // Starts at zero so that the flag check after the call fails if the menu never opened.
        UINT flagsSeen = 0;
        platform::SetPopupMenuChooser([&](HMENU menu, UINT flags, int x, int y) -> UINT {
            flagsSeen = flags;
            EXPECT_EQ(x, 700);
            EXPECT_EQ(y, 40);
            for (const platform::PopupItemView& view : platform::PopupItems(menu)) {
                // The text is taken from the record behind the item's data. An item without a
                // record shows as "?" and fails the comparison instead of crashing.
                const auto* record = reinterpret_cast<const ImageMenuItem*>(view.itemData);
                if (view.flags & MF_SEPARATOR)
                    lines.push_back({"-", 0, false});
                else
                    lines.push_back({record ? MenuTextToGbk(record->text) : "?", view.id,
                                     (view.flags & MF_CHECKED) != 0});
            }
            // Stands for the player's click. TPM_RETURNCMD makes the choice the menu call's return
            // value, and 0 means that the menu was closed without one.
            return pick;
        });
        const UINT chosen = skins.ShowSkinMenu(700, 40, nullptr);
        EXPECT_EQ(flagsSeen, TPM_RIGHTALIGN | TPM_RETURNCMD);
        if (result)
            *result = chosen;
        return lines;
    }

    std::unique_ptr<fwtest::TestApp> app;
    // Built before SetUp makes the app and destroyed after TearDown has released it, so neither
    // its constructor nor its destructor may need the app.
    CSkinSettings skins;
};

TEST_F(SkinSettingsTest, AFreshInstallationLoadsTheFirstSkinAndRemembersIt)
{
    const std::string first = AddSkin("skin1", "经典");
    AddSkin("skin2", "蓝天");
    skins.Load();
    EXPECT_TRUE(skins.IsLoaded());
    // The same path has to show up in three places: the settings object, the product ini and the
    // skin library.
    EXPECT_EQ(skins.GetSkinPath(), first);
    EXPECT_EQ(SavedPath(), first);
    EXPECT_EQ(platform::SkinCurrentIni(), first);
    EXPECT_EQ(skins.FindSkinIndex(), 0);
    EXPECT_EQ(skins.GetSkinFolder(), programDir + "skins\\skin1\\");

    skins.Unload();
    EXPECT_FALSE(skins.IsLoaded());
    EXPECT_EQ(platform::SkinCurrentIni(), "");
    EXPECT_EQ(SavedPath(), first);  // the choice stays for the next start
    skins.Unload();                 // once more: nothing to do
}

TEST_F(SkinSettingsTest, TheSavedSkinLoadsWhileItExistsAndTheFirstOneOtherwise)
{
    const std::string first = AddSkin("skin1", "经典");
    // "blue" sorts before "skin1", yet skin1 is the fallback. In the last case blue is still
    // installed and no skin loads, so the fallback is that one folder and not whichever skin is
    // found first.
    const std::string blue = AddSkin("blue", "蓝天");
    struct Case {
        const char* name;
        std::string saved;
        bool firstThere;
        std::string loaded;  // empty: no skin
    };
    const Case cases[] = {
        {"saved skin exists", blue, true, blue},
        {"saved skin is gone", programDir + "skins\\gone\\skin.ini", true, first},
        {"nothing saved", "", true, first},
        {"saved gone and no first skin", programDir + "skins\\gone\\skin.ini", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is not put back, so a case without the first skin has to stay behind those
        // that need it.
        if (!c.firstThere)
            fs::remove_all(programDir + "skins/skin1");
        WritePrivateProfileString("SKIN", "Path", c.saved.c_str(), app->GetProductIniPath().c_str());
        // A new object for each case acts as a new program start, with nothing remembered but the
        // ini. The Unload at the end keeps the library's skin out of the next case.
        CSkinSettings settings;
        settings.Load();
        EXPECT_EQ(settings.GetSkinPath(), c.loaded);
        EXPECT_EQ(settings.IsLoaded(), !c.loaded.empty());
        EXPECT_EQ(platform::SkinCurrentIni(), c.loaded);
        settings.Unload();
    }
}

TEST_F(SkinSettingsTest, WithoutASkinEveryValueIsItsDefault)
{
    skins.Load();
    EXPECT_FALSE(skins.IsLoaded());
    EXPECT_EQ(skins.FindSkinIndex(), -1);
    EXPECT_EQ(skins.GetAdvertLeft(), 3);
    EXPECT_EQ(skins.GetAdvertTop(), 3);
    EXPECT_EQ(skins.GetSplitterWidth(), 8);
    EXPECT_EQ(skins.GetSplitterHeight(), 6);
    EXPECT_EQ(skins.GetButtonWidth(), 0);
    EXPECT_EQ(skins.ReadColor("CommColors", "WaitBarfg", 0x123456), 0x123456u);
    // Without a skin the result is empty. With a skin loaded, a missing entry gives the skin's
    // folder instead, so the two states can be told apart.
    EXPECT_EQ(skins.GetBitmapResource("CommDlgBK"), "");
}

TEST_F(SkinSettingsTest, InstalledSkinsAreTheFoldersWithASkinIniInFolderOrder)
{
    const std::string autumn = AddSkin("autumn", "秋");
    const std::string blue = AddSkin("Blue", "蓝");
    AddSkin("empty", nullptr, true);  // no skin.ini: skipped
    const std::string first = AddSkin("skin1", "经典");
    fwtest::WriteFile(programDir + "skins/readme.txt", "not a skin");
    skins.Load();
    // The order ignores case: by byte value "Blue" (B is 0x42) would come before "autumn" (a is
    // 0x61). Skipped entries take no number, so the indexes run 0, 1, 2 without gaps.
    EXPECT_EQ(skins.GetSkinList(), (std::map<int, std::string>{{0, autumn}, {1, blue}, {2, first}}));
    EXPECT_EQ(skins.GetListedSkin(1), blue);
    // An index past the end gives an empty path.
    EXPECT_EQ(skins.GetListedSkin(3), "");
    EXPECT_EQ(skins.FindSkinIndex(), 2);

    // The current skin is found whatever the case of its path.
    std::string upper = blue;
    // The cast matters because toupper is undefined for negative char values, which non-ASCII
    // bytes in a path can be.
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(skins.IsCurrentSkin(first.c_str()));
    skins.SetSkinPath(upper.c_str());
    EXPECT_TRUE(skins.IsCurrentSkin(blue.c_str()));
    EXPECT_EQ(skins.FindSkinIndex(), 1);
    // The path is saved exactly as it was given, in capitals; only the comparisons ignore case.
    EXPECT_EQ(SavedPath(), upper);
}

TEST_F(SkinSettingsTest, TheMenuListsTheSkinsTheCurrentOneCheckedThenMoreSkins)
{
    // With no skins installed the menu has no separator either, just the last command.
    EXPECT_EQ(MenuLines(), (std::vector<MenuLine>{{"更多皮肤...", kSkinCommandMoreSkins, false}}));

    AddSkin("skin1", "经典");
    AddSkin("skin2", "蓝天");
    AddSkin("skin3", nullptr);  // no name: the default one
    skins.Load();
    UINT chosen = 0;
    // Commands count up from 20001 in list order, so picking 20002 means index 1, the second skin.
    // Choosing from the menu only returns the command here; the check mark stays with the loaded
    // skin.
    EXPECT_EQ(MenuLines(20002, &chosen), (std::vector<MenuLine>{{"经典", 20001, true},
                                                                {"蓝天", 20002, false},
                                                                {"方案", 20003, false},
                                                                {"-", 0, false},
                                                                {"更多皮肤...", kSkinCommandMoreSkins, false}}));
    EXPECT_EQ(chosen, 20002u);
    MenuLines(0, &chosen);
    EXPECT_EQ(chosen, 0u);
}

TEST_F(SkinSettingsTest, BeyondSixteenSkinsTheHigherGroupComesFirst)
{
    for (int i = 0; i < 20; ++i) {
        char folder[16];
        // Two digits keep the folder order equal to the number order: s02 sorts before s10, while
        // s2 would not.
        std::snprintf(folder, sizeof folder, "s%02d", i);
        AddSkin(folder, folder);
    }
    skins.Load();
    const std::vector<MenuLine> lines = MenuLines();
    // Twenty skins, the separator and the command for more skins.
    ASSERT_EQ(lines.size(), 22u);
    std::vector<UINT> commands;
    for (size_t i = 0; i < 20; ++i)
        commands.push_back(lines[i].command - kSkinCommandFirst);
    // The lines are split after index 15: 16 to 19 come first, then 0 to 15. Each line keeps the
    // command of its own index, so the position in the menu must not be used to find the skin.
    EXPECT_EQ(commands, (std::vector<UINT>{16, 17, 18, 19, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(lines[20].text, "-");
}

TEST_F(SkinSettingsTest, LayoutAndColourValuesComeFromTheCurrentSkinIni)
{
    const std::string ini = AddSkin("skin1", "经典");
    // Replaces the short ini that AddSkin wrote. It has to be in place before Load.
    fwtest::WriteFile(programDir + "skins/skin1/skin.ini",
                      "[DLGBAR]\r\nAdvertLeft=7\r\nAdvertTop=9\r\nBTNWidth=48\r\nBTNHeight=40\r\n"
                      "[SPLITTER]\r\nVerWidth=4\r\nHorHeight=3\r\n"
                      "[BitmapResource]\r\nDlgBarBKLeftWidth=12\r\nCommDlgBK=  dlg.bmp  \r\nEmpty=\r\n"
                      "[JPGResource]\r\nBack=pics\\back.jpg\r\n"
                      "[FRAMECOLOR]\r\nLeftIn=  10 20 30 \r\nRightOut=1 2 3\r\n"
                      "[CommColors]\r\nGrey=128\r\n");
    skins.Load();
    ASSERT_EQ(skins.GetSkinPath(), ini);
    const std::string folder = programDir + "skins\\skin1\\";

    struct IntCase {
        const char* name;
        int (CSkinSettings::*get)();
        int expected;
    };
    const IntCase ints[] = {
        {"AdvertLeft", &CSkinSettings::GetAdvertLeft, 7},      {"AdvertTop", &CSkinSettings::GetAdvertTop, 9},
        {"BTNWidth", &CSkinSettings::GetButtonWidth, 48},      {"BTNHeight", &CSkinSettings::GetButtonHeight, 40},
        {"VerWidth", &CSkinSettings::GetSplitterWidth, 4},     {"HorHeight", &CSkinSettings::GetSplitterHeight, 3},
        {"DlgBarBKLeftWidth", &CSkinSettings::GetDlgBarLeftWidth, 12},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ((skins.*c.get)(), c.expected) << c.name;

    EXPECT_EQ(skins.GetBitmapResource("CommDlgBK"), folder + "dlg.bmp");
    // An entry that is empty or missing gives the folder alone, with its trailing backslash, so a
    // result that is not empty does not prove that the skin names a picture.
    EXPECT_EQ(skins.GetBitmapResource("Empty"), folder);
    EXPECT_EQ(skins.GetBitmapResource("Absent"), folder);
    EXPECT_EQ(skins.GetJpgResource("Back"), folder + "pics\\back.jpg");

    // A single number serves for all three channels, so 128 becomes RGB(128, 128, 128).
    EXPECT_EQ(skins.ReadColor("CommColors", "Grey", 0), RGB(128, 128, 128));
    EXPECT_EQ(skins.ReadColor("CommColors", "Absent", RGB(1, 2, 3)), RGB(1, 2, 3));
    // Set to 1, which is none of the expected colours, so an output that is not written shows up.
    // The return value equals the right outer colour.
    COLORREF leftIn = 1, leftOut = 1, rightIn = 1, rightOut = 1;
    EXPECT_EQ(skins.GetFrameColors(&leftIn, &leftOut, &rightIn, &rightOut), RGB(1, 2, 3));
    EXPECT_EQ(leftIn, RGB(10, 20, 30));
    EXPECT_EQ(leftOut, 8421504u);  // the defaults where the skin has none
    // A COLORREF keeps red in its lowest byte, so this number is 0xC8D0D4, or RGB(212, 208, 200).
    EXPECT_EQ(rightIn, 13160660u);
    EXPECT_EQ(rightOut, RGB(1, 2, 3));
}

TEST_F(SkinSettingsTest, ALongSkinNameIsCutOnACharacterBoundary)
{
    std::string name;
    for (int i = 0; i < 200; ++i)
        name += "蓝";
    const std::string ini = AddSkin("skin1", name.c_str());
    const std::string shown = skins.GetSkinName(ini.c_str());
    // Each character takes two bytes in GBK, so the name has 400 bytes and the cut keeps 127 whole
    // characters. A cut at 255 would leave half a character at the end.
    EXPECT_EQ(shown.size(), 254u);
    EXPECT_EQ(shown, name.substr(0, 254));
}

TEST_F(SkinSettingsTest, TheSkinIconIsTheFolderOwnAtItsSize)
{
    const std::string ini = AddSkin("skin1", "经典");
    // A skin without an icon file gives null, so callers have to check before using the handle.
    EXPECT_EQ(skins.LoadSkinIcon(ini.c_str()), nullptr);
    // 24 pixels is neither of the usual 16 and 32, so an icon scaled to a standard size would be
    // noticed.
    QImage picture(24, 24, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(programDir + "skins/skin1/skin.ico"), "ICO"));
    HICON icon = skins.LoadSkinIcon(ini.c_str());
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_EQ(GetBitmapSize(info.hbmColor).cx, 24);
    // GetIconInfo makes new bitmaps that belong to the caller, so both are deleted here apart from
    // the icon itself.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
}

}  // namespace
