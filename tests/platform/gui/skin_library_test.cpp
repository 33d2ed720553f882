// The skin library on skin folders the test writes: bitmaps by name where the
// folder has them, none where it has not, handles that live until the next
// skin, and attached windows that repaint at a change.
#include "platform/gui/skin_library.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <string>

#include "platform/base/ini_file.h"
#include "platform/core/message_queue.h"
#include "platform/gui/dc.h"
#include "platform/gui/gdi.h"
#include "platform/gui/wnd.h"

namespace {

namespace fs = std::filesystem;

// A skin folder with a skin.ini whose BitmapResource section names the
// given files; each picture is written in one colour at its size.
struct Picture {
    // The entry name in skin.ini, and also the name later passed to skinppGetBitmapRes.
    const char* key;
    const char* file;
    int width, height;
    QColor colour;
    // When false, skin.ini names the file but no file is written, which gives a skin with a
    // dangling entry.
    bool write = true;
};

// Returns the path of the skin.ini, the form in which SkinLoad and SkinChange take a skin. A
// second call with the same name replaces the first folder.
std::string MakeSkin(const std::string& name, const std::vector<Picture>& pictures)
{
    const fs::path folder = fs::current_path() / "skins" / name;
    // Files left by an earlier run must go, or an old picture could stand in for one that is
    // deliberately not written.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string ini = (folder / "skin.ini").string();
    WritePrivateProfileString("SKIN", "Name", name.c_str(), ini.c_str());
    for (const Picture& p : pictures) {
        WritePrivateProfileString("BitmapResource", p.key, p.file, ini.c_str());
        if (p.write) {
            QImage image(p.width, p.height, QImage::Format_RGB32);
            image.fill(p.colour);
            // The format is given outright, so it does not depend on the file's extension.
            EXPECT_TRUE(image.save(QString::fromStdString((folder / p.file).string()), "BMP"));
        }
    }
    return ini;
}

// One pixel is enough to tell the pictures apart, because each is filled with a single colour.
COLORREF PixelOf(HBITMAP bitmap)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject(bitmap);
    const COLORREF c = dc.GetPixel(0, 0);
    // A bitmap can be selected into only one device context at a time, so it is released here
    // before the context goes; the library may want to free it later.
    dc.SelectObject(old);
    return c;
}

class SkinLibraryTest : public testing::Test {
protected:
    // The loaded skin is shared by the whole process, so no test may leave one behind. Pumping
    // afterwards delivers what is still queued before the next test starts.
    void TearDown() override
    {
        SkinUnload();
        platform::PumpMessages();
    }
};

TEST_F(SkinLibraryTest, HandsOutTheBitmapsTheFolderHasAndNoneElse)
{
    const std::string ini = MakeSkin("blue", {{"SplitterVerBK", "ver.bmp", 6, 40, QColor(0, 0, 255)},
                                              {"SplitterHorBK", "hor.bmp", 40, 5, QColor(0, 255, 0)},
                                              {"Operate2BK", "missing.bmp", 10, 10, QColor(), false}});
    EXPECT_EQ(skinppGetBitmapRes("SplitterVerBK"), nullptr);  // no skin loaded yet
    SkinLoad(ini.c_str(), 1);
    EXPECT_EQ(platform::SkinCurrentIni(), ini);

    struct Case {
        const char* name;
        int width, height;  // 0: no bitmap
        COLORREF pixel;
    };
    const Case cases[] = {
        {"SplitterVerBK", 6, 40, RGB(0, 0, 255)},
        {"splitterhorbk", 40, 5, RGB(0, 255, 0)},  // names match without regard to case
        {"Operate2BK", 0, 0, 0},                   // named, but the file is not there
        {"CommDlgBK", 0, 0, 0},                    // not named at all
        {"", 0, 0, 0},
        {nullptr, 0, 0, 0},
    };
    // The loaded skin stays the same for all cases, so a failed lookup must not disturb the ones
    // after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        HBITMAP bitmap = skinppGetBitmapRes(c.name);
        if (!c.width) {
            EXPECT_EQ(bitmap, nullptr);
            continue;
        }
        ASSERT_NE(bitmap, nullptr);
        const SIZE size = GetBitmapSize(bitmap);
        EXPECT_EQ(size.cx, c.width);
        EXPECT_EQ(size.cy, c.height);
        EXPECT_EQ(PixelOf(bitmap), c.pixel);
        // The library keeps ownership of the handle and frees it at the next change, so callers
        // should neither delete it nor hold on to it.
        EXPECT_EQ(skinppGetBitmapRes(c.name), bitmap);  // the same handle until the skin changes
    }
}

TEST_F(SkinLibraryTest, BitmapsOfAnEarlierSkinAreFreedAtAChangeAndAtUnload)
{
    const std::string blue = MakeSkin("blue", {{"SplitterVerBK", "ver.bmp", 6, 40, QColor(0, 0, 255)}});
    // The same key leads to another file, size and colour, so a bitmap left over from the first
    // skin cannot pass for the new one.
    const std::string red = MakeSkin("red", {{"SplitterVerBK", "bar.bmp", 8, 30, QColor(255, 0, 0)}});
    SkinLoad(blue.c_str(), 1);
    HBITMAP first = skinppGetBitmapRes("SplitterVerBK");
    ASSERT_NE(first, nullptr);

    SkinChange(red.c_str(), 1);
    // GetObjectType gives 0 for a handle that no longer names an object. The check comes before
    // the next lookup, which could create a bitmap under the same handle value.
    EXPECT_EQ(GetObjectType(first), 0u);
    HBITMAP second = skinppGetBitmapRes("SplitterVerBK");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(PixelOf(second), RGB(255, 0, 0));
    EXPECT_EQ(GetBitmapSize(second).cx, 8);

    SkinUnload();
    EXPECT_EQ(GetObjectType(second), 0u);
    EXPECT_EQ(platform::SkinCurrentIni(), "");
    // After an unload the key is unknown again, just as before the first load.
    EXPECT_EQ(skinppGetBitmapRes("SplitterVerBK"), nullptr);
}

TEST_F(SkinLibraryTest, ASkinThatIsNotThereGivesNoBitmapsAndNoFailure)
{
    const std::string gone = (fs::current_path() / "skins" / "gone" / "skin.ini").string();
    fs::remove_all(fs::current_path() / "skins" / "gone");
    SkinLoad(gone.c_str(), 1);
    EXPECT_EQ(skinppGetBitmapRes("SplitterVerBK"), nullptr);
    SkinChange(nullptr, 1);
    EXPECT_EQ(skinppGetBitmapRes("SplitterVerBK"), nullptr);
    // These three calls have no result to compare; the test passes if they return when given no
    // window.
    SkinBeforeHideWindow(nullptr);
    SkinAttachWindow(nullptr, 128);
    skinppSetDialogEraseBkgnd(nullptr, 1);
}

class PaintCounter : public CWnd {
public:
    int paints = 0;
    void OnPaint() override
    {
        // Constructing the paint context validates the window. Without it the area would stay
        // invalid and paint messages would keep coming.
        CPaintDC dc(this);
        ++paints;
    }
};

TEST_F(SkinLibraryTest, AttachedWindowsRepaintWhenTheSkinChanges)
{
    // A skin without pictures will do, since the test counts paints and does not look at them.
    const std::string blue = MakeSkin("blue", {});
    SkinLoad(blue.c_str(), 1);
    // The second window is never attached and shows that a skin change leaves strangers alone.
    PaintCounter attached, other;
    ASSERT_TRUE(attached.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    ASSERT_TRUE(other.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(60, 0, 110, 50), nullptr, 0));
    SkinAttachWindow(attached.m_hWnd, 128);
    EXPECT_TRUE(platform::SkinIsAttached(attached.m_hWnd));
    EXPECT_FALSE(platform::SkinIsAttached(other.m_hWnd));
    attached.UpdateWindow();
    other.UpdateWindow();
    platform::PumpMessages();
    // The paints caused by creation are done by now, so whatever is counted from here on comes
    // from the skin change.
    attached.paints = other.paints = 0;

    // Loading the same file again still counts as a change.
    SkinChange(blue.c_str(), 1);
    platform::PumpMessages();
    EXPECT_GT(attached.paints, 0);
    EXPECT_EQ(other.paints, 0);

    // A window that went is forgotten, not painted.
    const HWND gone = attached.m_hWnd;
    // Destroying the window clears m_hWnd, which is why the handle was copied first.
    attached.DestroyWindow();
    SkinChange(blue.c_str(), 1);
    platform::PumpMessages();
    EXPECT_FALSE(platform::SkinIsAttached(gone));
    other.DestroyWindow();
}

TEST_F(SkinLibraryTest, DialogsThatPaintTheirOwnBackgroundAreRemembered)
{
    CWnd dialog;
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    EXPECT_FALSE(platform::SkinDialogPaintsOwnBackground(dialog.m_hWnd));
    skinppSetDialogEraseBkgnd(dialog.m_hWnd, 1);
    EXPECT_TRUE(platform::SkinDialogPaintsOwnBackground(dialog.m_hWnd));
    // The mark belongs to the window and can be taken back: 1 sets it, 0 removes it.
    skinppSetDialogEraseBkgnd(dialog.m_hWnd, 0);
    EXPECT_FALSE(platform::SkinDialogPaintsOwnBackground(dialog.m_hWnd));
    dialog.DestroyWindow();
}

}  // namespace
