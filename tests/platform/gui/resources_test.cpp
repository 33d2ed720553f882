// Resources registered from tables, bitmaps and icons made from them, and
// image lists with masks.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>

#include "platform/gui/dc.h"
#include "platform/gui/image_list.h"
#include "platform/gui/resources.h"

namespace {

// Encodes in memory, so tests can register a picture as resource bytes without a file.
std::vector<unsigned char> Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// 4x2: left half red, right half the mask colour magenta.
QImage Strip()
{
    QImage image(4, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, x < 2 ? qRgb(255, 0, 0) : qRgb(255, 0, 255));
    // A single blue pixel inside the magenta half. Cut into images 2 wide, it is pixel (1, 1) of
    // the second image and must survive the mask.
    image.setPixel(3, 1, qRgb(0, 0, 255));
    return image;
}

// A memory device context on a 32-bit bitmap filled with green, so a pixel that drawing left alone
// is easy to recognise.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    Canvas(int w, int h)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        // The bitmap must be selected before the fill, since a new memory context has only a 1x1
        // bitmap to draw on.
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, RGB(0, 255, 0));
    }
};

TEST(Resources, BlocksAreFoundByTypeAndIdWithoutRegardToCase)
{
    platform::RegisterResource("sound", 300, {'R', 'I', 'F', 'F'});
    platform::RegisterResource(RT_MENU, 130, {1, 2, 3});
    // Registered as "sound" and looked up as "SOUND"; type names are compared without regard to
    // case.
    HRSRC wave = FindResource(AfxGetResourceHandle(), MAKEINTRESOURCE(300), "SOUND");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, wave), 4u);
    EXPECT_EQ(std::memcmp(LockResource(LoadResource(nullptr, wave)), "RIFF", 4), 0);
    EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(130), RT_MENU), nullptr);
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(131), RT_MENU), nullptr);
    // Id 130 exists as a menu only; type and id must both match.
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(130), RT_DIALOG), nullptr);
    platform::RegisterResource("sound", 300, {'W'});  // replaced
    EXPECT_EQ(SizeofResource(nullptr, FindResource(nullptr, MAKEINTRESOURCE(300), "sound")), 1u);
}

TEST(Resources, BitmapsLoadFromResourcesAndFiles)
{
    platform::RegisterResource(RT_BITMAP, 140, Png(Strip()));
    CBitmap b;
    ASSERT_TRUE(b.LoadBitmap(140));
    EXPECT_EQ(b.GetBitmapDimension(), CSize(4, 2));
    // Nothing is registered under 141, so loading reports failure.
    EXPECT_FALSE(CBitmap().LoadBitmap(141));

    QDir().mkpath("skins");
    ASSERT_TRUE(Strip().save("skins/Bar.png"));
    // A Windows path in other case still finds the file.
    auto file = static_cast<HBITMAP>(LoadImage(nullptr, "skins\\bar.PNG", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(CSize(GetBitmapSize(file)), CSize(4, 2));
    // A bitmap loaded from a file belongs to the caller, who has to delete it.
    DeleteObject(file);
    EXPECT_EQ(LoadImage(nullptr, "skins\\missing.png", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST(Resources, IconsAreTransparentWhereTheirMaskIsSet)
{
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 255, 255));
    // Alpha 0 is what makes this pixel transparent in the icon; the first one is opaque.
    picture.setPixel(1, 0, qRgba(0, 0, 0, 0));
    platform::RegisterResource(RT_GROUP_ICON, 150, Png(picture));
    HICON icon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(150));
    ASSERT_NE(icon, nullptr);
    Canvas c(3, 1);
    c.dc.DrawIcon(0, 0, icon);
    EXPECT_EQ(c.dc.GetPixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(c.dc.GetPixel(1, 0), RGB(0, 255, 0));  // the background shows
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_EQ(info.xHotspot, 1u);  // half the width, as Windows reports icons
    // GetIconInfo creates both bitmaps for the caller, so they are released separately from the
    // icon.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_TRUE(DestroyIcon(icon));
    // The handle is already gone, so a second destroy reports failure.
    EXPECT_FALSE(DestroyIcon(icon));
}

TEST(Resources, ImageListsCutStripsAndDrawThroughTheirMask)
{
    platform::RegisterResource(RT_BITMAP, 160, Png(Strip()));
    CImageList list;
    // The strip is 4 wide and each image 2 wide, which gives two images; magenta becomes the
    // transparent colour.
    ASSERT_TRUE(list.Create(160, 2, 0, RGB(255, 0, 255)));
    EXPECT_EQ(list.GetImageCount(), 2);
    Canvas c(2, 2);
    ASSERT_TRUE(list.Draw(&c.dc, 1, CPoint(0, 0), ILD_TRANSPARENT));
    EXPECT_EQ(c.dc.GetPixel(0, 0), RGB(0, 255, 0));  // magenta is masked out
    // Pixel (1, 1) of image 1 is the strip's (3, 1), the blue one.
    EXPECT_EQ(c.dc.GetPixel(1, 1), RGB(0, 0, 255));
    // Image 0 is the red half without any mask colour, so after the trip through an icon and a
    // second list its pixels must still be red.
    HICON extracted = list.ExtractIcon(0);
    ASSERT_NE(extracted, nullptr);
    CImageList icons;
    ASSERT_TRUE(icons.Create(2, 2, ILC_COLOR32 | ILC_MASK, 1, 1));
    EXPECT_EQ(icons.Add(extracted), 0);
    Canvas d(2, 2);
    icons.Draw(&d.dc, 0, CPoint(0, 0), ILD_NORMAL);
    EXPECT_EQ(d.dc.GetPixel(1, 1), RGB(255, 0, 0));
    DestroyIcon(extracted);
    // Only indexes 0 and 1 exist, so drawing image 5 fails.
    EXPECT_FALSE(list.Draw(&c.dc, 5, CPoint(0, 0), ILD_NORMAL));
}

TEST(Resources, SystemTablesCanBeChangedByTests)
{
    // Kept to prove that the reset brings back the earlier colour.
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    platform::SetSysColorForTest(COLOR_BTNFACE, RGB(1, 2, 3));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
    LOGBRUSH lb{};
    GetObject(GetSysColorBrush(COLOR_BTNFACE), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));  // the system brush follows
    platform::SetSystemMetricForTest(SM_CXSCREEN, 800);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    // The tables are shared by the whole process, so the changes are undone before other tests
    // read them.
    platform::ResetSystemTables();
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), face);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
}

// The message-box icons: one shared icon per kind, at the system icon size,
// that destroying leaves alone; no icon for an id that is none of them.
TEST(Resources, StandardMessageBoxIconsAreSharedAndSized)
{
    std::vector<HICON> seen;
    for (UINT_PTR id : {IDI_HAND_ID, IDI_QUESTION_ID, IDI_EXCLAMATION_ID, IDI_ASTERISK_ID}) {
        SCOPED_TRACE(id);
        HICON icon = LoadIcon(nullptr, MAKEINTRESOURCE(id));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(id)), icon);
        // A shared icon refuses to be destroyed, and GetIconInfo below still works on the same
        // handle.
        EXPECT_FALSE(DestroyIcon(icon));
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        EXPECT_EQ(GetBitmapSize(info.hbmColor).cx, GetSystemMetrics(SM_CXICON));
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        // Compares with the kinds loaded so far, so by the last pass each pair has been checked.
        for (HICON other : seen)
            EXPECT_NE(other, icon);
        seen.push_back(icon);
    }
    EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(12345)), nullptr);
}

}  // namespace
