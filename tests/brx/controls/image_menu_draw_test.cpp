/*
 * Draws and measures the owner-drawn items of a popup menu in memory and checks single pixels
 * against the system colours. The fixture builds the menu from a template and gives its first item
 * a red picture. The canvas then fills in the structure that the system would send for an item and
 * calls the menu directly, so no window is needed until the last test. Two sets of system colours
 * switch between the classic and the flat look, and they must be set before drawing. Some tests
 * also save pictures for viewing by eye; for those files it is checked only that they could be
 * written.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "brx/controls/image_menu.h"
#include "platform/gui/image_list.h"
#include "platform/gui/resources.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// Items drawn one under the other into a memory DC.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height)
    {
        dc_.CreateCompatibleDC(nullptr);
        bitmap_.CreateBitmap(width, height, 1, 32, nullptr);
        // The bitmap that was selected before is kept, because it has to be put back before
        // bitmap_ is destroyed.
        old_ = dc_.SelectObject(&bitmap_);
        dc_.FillSolidRect(0, 0, width, height, RGB(0, 0, 0));
    }
    // Members are destroyed in reverse order, so bitmap_ goes before dc_. A bitmap must not be
    // deleted while a DC still has it selected, hence the swap here.
    ~Canvas() { dc_.SelectObject(old_); }

    // Does the system's part of drawing a menu item: it reads the item's id and data from the menu
    // handle and passes them on with the state and the rectangle. The data is the menu's own
    // record of the item, so the drawing depends on the handle and the records agreeing. The
    // result is the item's rectangle, from which the tests count their pixels.
    RECT Draw(CImageMenu& menu, HMENU handle, int position, UINT state, int top, int height)
    {
        MENUITEMINFO info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA | MIIM_ID;
        GetMenuItemInfo(handle, static_cast<UINT>(position), TRUE, &info);
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_MENU;
        draw.itemID = info.wID;
        draw.itemAction = ODA_DRAWENTIRE;
        draw.itemState = state;
        draw.hwndItem = reinterpret_cast<HWND>(handle);
        draw.hDC = dc_.GetSafeHdc();
        draw.rcItem = RECT{0, top, width_, top + height};
        draw.itemData = info.dwItemData;
        menu.DrawItem(&draw);
        return draw.rcItem;
    }
    // The top byte is dropped so that the value compares equal to one made with RGB.
    COLORREF At(int x, int y) { return dc_.GetPixel(x, y) & 0xFFFFFF; }
    CDC* dc() { return &dc_; }

    void Save(const char* name)
    {
        QImage image(width_, height_, QImage::Format_RGB32);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                COLORREF c = At(x, y);
                image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
            }
        EXPECT_TRUE(image.save(name));
    }

private:
    int width_, height_;
    CDC dc_;
    CBitmap bitmap_;
    CBitmap* old_ = nullptr;
};

class ImageMenuDrawTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::ResetSystemTables();
        // The tests address the items by position: 0 gets the picture, 1 is the separator, 2
        // becomes bold, 3 is plain, 4 is checked and has an accelerator, 5 is grayed.
        platform::RegisterResource(
            RT_MENU, 130,
            platform::BuildMenuTemplate({{u"playerlist", 0, 0,
                                          {{u"玩家甲", 1900, 0, {}},
                                           {u"", 0, 0, {}},
                                           {u"详细信息", 1901, 0, {}},
                                           {u"级别：新手", 1902, 0, {}},
                                           {u"允许看牌\tCtrl+K", 32782, MF_CHECKED, {}},
                                           {u"呼叫玩家", 1905, MF_GRAYED, {}}}}}));
        ASSERT_TRUE(menu_.LoadFromResource(130));
        popup_ = dynamic_cast<CImageMenu*>(menu_.GetSubImageMenu(0));
        ASSERT_NE(popup_, nullptr);
        popup_->SetBoldItem(1901);

        ASSERT_TRUE(portraits_.Create(16, 15, ILC_COLOR24 | ILC_MASK, 1, 1));
        CBitmap picture;
        std::vector<DWORD> pixels(16 * 15, 0x00FF0000);  // red in B,G,R,X memory order
        picture.CreateBitmap(16, 15, 1, 32, pixels.data());
        // CLR_NONE means that no colour is transparent, so the picture is a full red rectangle of
        // 16 x 15 pixels.
        ASSERT_EQ(portraits_.Add(&picture, CLR_NONE), 0);
        // The null text leaves the caption alone and changes only the picture.
        ASSERT_TRUE(menu_.ModifyItemA(nullptr, 1900, &portraits_, 0));
    }
    void TearDown() override { platform::ResetSystemTables(); }

    void UseFlatColours()
    {
        // With these values ChooseLook answers Flat. The menu background differs from the button
        // face here, while the classic set uses the same colour for both.
        platform::SetSysColorForTest(COLOR_MENU, RGB(255, 255, 255));
        platform::SetSysColorForTest(COLOR_3DFACE, RGB(212, 208, 200));
        platform::SetSysColorForTest(COLOR_HIGHLIGHT, RGB(0, 0, 128));
    }
    void UseClassicColours()
    {
        platform::SetSysColorForTest(COLOR_MENU, RGB(212, 208, 200));
        platform::SetSysColorForTest(COLOR_3DFACE, RGB(212, 208, 200));
        platform::SetSysColorForTest(COLOR_HIGHLIGHT, RGB(10, 36, 106));
    }
    // Asks the menu for the height, passing the item's record as the system would, so that drawing
    // uses the size the menu itself wants.
    int Height(int position)
    {
        MEASUREITEMSTRUCT measure{};
        measure.CtlType = ODT_MENU;
        measure.itemData = reinterpret_cast<DWORD_PTR>(popup_->Items()[static_cast<size_t>(position)]);
        popup_->MeasureItem(&measure);
        return static_cast<int>(measure.itemHeight);
    }
    // Every item of the popup in the given states, one under the other.
    void RenderAll(const char* file)
    {
        // One state per position: the bold item is selected, the checked one is checked and
        // selected, and the last is grayed.
        const UINT states[] = {0, 0, ODS_SELECTED, 0, ODS_CHECKED | ODS_SELECTED, ODS_GRAYED};
        int total = 0;
        for (int i = 0; i < 6; ++i)
            total += Height(i);
        // The extra space of two item heights is for the two items drawn again below the list.
        Canvas canvas(180, total + Height(0) * 2);
        int top = 0;
        for (int i = 0; i < 6; ++i) {
            canvas.Draw(*popup_, popup_->m_hMenu, i, states[i] | (i == 4 ? 0 : 0), top, Height(i));
            top += Height(i);
        }
        // The checked item again, not selected; the picture item selected.
        canvas.Draw(*popup_, popup_->m_hMenu, 4, ODS_CHECKED, top, Height(4));
        canvas.Draw(*popup_, popup_->m_hMenu, 0, ODS_SELECTED, top + Height(4), Height(0));
        canvas.Save(file);
    }

    CImageMenu menu_;
    CImageMenu* popup_ = nullptr;
    CImageList portraits_;
};

TEST_F(ImageMenuDrawTest, LookFollowsTheSystemColours)
{
    Canvas canvas(10, 10);
    UseClassicColours();
    EXPECT_EQ(CImageMenu::ChooseLook(canvas.dc()), ImageMenuLook::Classic);
    UseFlatColours();
    EXPECT_EQ(CImageMenu::ChooseLook(canvas.dc()), ImageMenuLook::Flat);
}

TEST_F(ImageMenuDrawTest, MeasuresTextPlusTwoImageWidthsAndTheBoldItemInNormalWeight)
{
    MEASUREITEMSTRUCT separator{};
    separator.itemData = reinterpret_cast<DWORD_PTR>(popup_->Items()[1]);
    popup_->MeasureItem(&separator);
    // A separator asks for no width, so it never decides how wide the popup is, and takes half the
    // height of a menu line.
    EXPECT_EQ(separator.itemWidth, 0u);
    EXPECT_EQ(static_cast<int>(separator.itemHeight), GetSystemMetrics(SM_CYMENU) / 2);

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // The same font as the menu's, in normal weight. The item is drawn bold but measured like
    // this, so a bold font here would give a different width.
    LOGFONT lf{};
    GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    MEASUREITEMSTRUCT bold{};
    bold.itemData = reinterpret_cast<DWORD_PTR>(popup_->Items()[2]);
    popup_->MeasureItem(&bold);
    // The text width, two image widths of 16 and one more pixel. The height is at least the
    // image's 15 plus 4, so 19 is the smallest value even where the system's menu height is lower.
    EXPECT_EQ(static_cast<int>(bold.itemWidth), dc.GetTextExtent(MenuTextToGbk(u"详细信息")).cx + 2 * 16 + 1);
    EXPECT_EQ(static_cast<int>(bold.itemHeight), std::max(GetSystemMetrics(SM_CYMENU), 15 + 4));
}

TEST_F(ImageMenuDrawTest, PictureSitsTwoPixelsBelowTheCentredBox)
{
    UseClassicColours();
    struct {
        // The image with its margins takes 15 + 4 = 19 pixels, and it starts 2 below the top of
        // that box. A height of 24 leaves (24 - 19) / 2 = 2, so the image starts at 4. A height of
        // 10 would give a negative offset, which is taken as 0, so the image starts at 2 and runs
        // past the item.
        int height, imageTop;
    } cases[] = {{19, 2}, {24, 4}, {10, 2}};
    for (auto c : cases) {
        Canvas canvas(120, 30);
        canvas.Draw(*popup_, popup_->m_hMenu, 0, 0, 0, c.height);
        // Looks down column 7, which is inside the picture, for the first red pixel. If there is
        // none, first stays -1 and the check fails.
        int first = -1;
        for (int y = 0; y < 30 && first < 0; ++y)
            if (canvas.At(2 + 5, y) == kRed)
                first = y;
        EXPECT_EQ(first, c.imageTop) << "item height " << c.height;
        EXPECT_EQ(canvas.At(2, c.imageTop), kRed);  // drawn at left + 2 in the classic look
    }
}

TEST_F(ImageMenuDrawTest, ClassicLookHighlightsBesideTheImageColumnOnly)
{
    UseClassicColours();
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), face = GetSysColor(COLOR_3DFACE);
    Canvas canvas(160, 80);
    RECT plain = canvas.Draw(*popup_, popup_->m_hMenu, 3, ODS_SELECTED, 0, 20);
    EXPECT_EQ(canvas.At(plain.left + 1, 10), highlight);  // no image, not checked: the whole item
    RECT withPicture = canvas.Draw(*popup_, popup_->m_hMenu, 0, ODS_SELECTED, 20, 20);
    // The image column ends after 16 + 4 pixels: x = 20 is still free of the highlight, and x = 21
    // is the first pixel of the bar.
    EXPECT_NE(canvas.At(withPicture.left + 16 + 4, 25), highlight);
    EXPECT_EQ(canvas.At(withPicture.left + 16 + 5, 25), highlight);
    EXPECT_EQ(canvas.At(withPicture.left + 1, 21), face);  // the image frame
    // Grayed and selected: still the bar, with the caption in the face colour.
    RECT grayed = canvas.Draw(*popup_, popup_->m_hMenu, 5, ODS_GRAYED | ODS_SELECTED, 40, 20);
    EXPECT_EQ(canvas.At(grayed.left + 1, 45), highlight);
    // Sampled next to the right edge as well, to show that the bar spans the whole item when there
    // is no picture.
    EXPECT_EQ(canvas.At(grayed.right - 2, 45), highlight);
    RenderAll("image_menu_classic.png");
}

TEST_F(ImageMenuDrawTest, FlatLookTintsTheSelectionAndTheCheckBox)
{
    UseFlatColours();
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), menu = GetSysColor(COLOR_MENU);
    Canvas canvas(160, 90);
    RECT selected = canvas.Draw(*popup_, popup_->m_hMenu, 3, ODS_SELECTED, 0, 20);
    EXPECT_EQ(canvas.At(selected.left, 10), highlight);               // one-pixel frame
    // For RGB(0, 0, 128) and 0.7 this is RGB(178, 178, 216), so the fill is clearly lighter than
    // the frame around it.
    EXPECT_EQ(canvas.At(selected.left + 1, 10), LightenColor(highlight, 0.7));

    // Checked without an image, not selected: tinted box with a frame and a tick at 5, 4.
    RECT checked = canvas.Draw(*popup_, popup_->m_hMenu, 4, ODS_CHECKED, 20, 19);
    // The item is 19 pixels high, just the size of the image with its margins, so nothing is left
    // to centre and dy is 0. The box then covers x 2 to 18 and y 22 to 38, right and bottom
    // excluded.
    int dy = 0, iy = checked.top + dy + 2;
    RECT box{checked.left + 2, iy, checked.left + 16 + 2, checked.top + dy + 15 + 3};
    EXPECT_EQ(canvas.At(box.left, box.top + 5), highlight);
    EXPECT_EQ(canvas.At(box.left + 1, box.top + 1), LightenColor(highlight, 0.85));
    const COLORREF text = GetSysColor(COLOR_MENUTEXT);
    int x = box.left + 5, y = box.top + 4;
    EXPECT_EQ(canvas.At(x, y + 2), text);      // first column starts two down
    EXPECT_EQ(canvas.At(x + 2, y + 6), text);  // the lowest point of the tick
    EXPECT_EQ(canvas.At(x + 6, y), text);      // the last column starts at the top
    // The last column of the tick is at most three pixels high, so the pixel three down is already
    // outside it.
    EXPECT_NE(canvas.At(x + 6, y + 3), text);

    // Grayed and selected: drawn unselected.
    RECT grayed = canvas.Draw(*popup_, popup_->m_hMenu, 5, ODS_GRAYED | ODS_SELECTED, 40, 20);
    // A selection would have tinted this pixel near the right edge. The plain menu colour shows
    // that graying wins in the flat look, unlike in the classic one.
    EXPECT_EQ(canvas.At(grayed.right - 3, 50), menu);
    RenderAll("image_menu_flat.png");
}

TEST_F(ImageMenuDrawTest, GrayedPictureIsAnEmbossedSilhouette)
{
    UseClassicColours();
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    Canvas canvas(120, 20);
    canvas.Draw(*popup_, popup_->m_hMenu, 0, ODS_GRAYED, 0, 19);
    // The red square at (2, 2) shows in the shadow colour, its edge towards the
    // bottom right in the highlight colour, and no red is left.
    EXPECT_EQ(canvas.At(2, 2), shadow);
    // The picture starts at (2, 2) and is 16 x 15, so this is its last pixel. The highlight copy
    // lies one pixel right and down beneath the shadow and shows just outside, at (18, 17).
    EXPECT_EQ(canvas.At(2 + 15, 2 + 14), shadow);
    EXPECT_EQ(canvas.At(2 + 16, 2 + 15), light);
    // Covers the whole height of the canvas and more than the width of the image column, so no
    // part of the coloured picture can have been drawn under the silhouette.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_NE(canvas.At(x, y), kRed) << x << "," << y;
}

TEST_F(ImageMenuDrawTest, ShownPopupDrawsItsItemsThroughTheMenu)
{
    UseFlatColours();
    platform::SetPopupMenuChooser({});
    QImage shot;
    // Set up before the popup opens, because TrackPopupMenu does not return until the menu closes.
    // The timer fires while the menu is up, takes the picture and closes it, which lets the call
    // return 0 for no choice.
    QTimer::singleShot(0, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            shot = popup->grab().toImage();
            popup->close();
        }
    });
    EXPECT_EQ(popup_->TrackPopupMenu(TPM_RETURNCMD, 10, 10, nullptr), 0);
    // If no popup was showing when the timer fired, no picture was taken and the image is still
    // null.
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save("image_menu_popup.png"));
    // The picture of the first item is on it.
    bool red = false;
    for (int y = 0; y < shot.height() && !red; ++y)
        for (int x = 0; x < shot.width() && !red; ++x)
            red = shot.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
}

}  // namespace
