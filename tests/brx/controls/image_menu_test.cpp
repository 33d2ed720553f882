/*
 * Builds menus from resource templates and by hand, edits them, and checks that the menu handle
 * and the object's own records still describe the same items. The handle carries a pointer to a
 * record for each owner-drawn item, so both lists must have the same order and length after every
 * edit; helpers read that pointer and the item type back from the handle. Other helpers write
 * template and bitmap bytes, so both well-formed and cut-off input can be fed in. The fixture
 * compares the number of live menus before and after a test, by which time the menus built in its
 * body have been destroyed.
 */
#include "brx/controls/image_menu.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "brx/controls/image_menu_support.h"
#include "platform/gui/image_list.h"
#include "platform/gui/resources.h"

namespace {

using platform::MenuTemplateItem;

constexpr UINT kPlayerMenu = 130;

void RegisterMenu(UINT id, const std::vector<MenuTemplateItem>& items)
{
    platform::RegisterResource(RT_MENU, id, platform::BuildMenuTemplate(items));
}

// Gives the record pointer stored with the item in the menu handle. The structure starts out
// zeroed, so a position that does not exist gives null.
ImageMenuItem* DataOf(HMENU menu, int position)
{
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    GetMenuItemInfo(menu, static_cast<UINT>(position), TRUE, &info);
    return reinterpret_cast<ImageMenuItem*>(info.dwItemData);
}

// Reads the type flags from the handle and not from the record, which shows what the system was
// really told. A plain text item has type 0.
UINT TypeOf(HMENU menu, int position)
{
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE;
    GetMenuItemInfo(menu, static_cast<UINT>(position), TRUE, &info);
    return info.fType;
}

class ImageMenuTest : public testing::Test {
protected:
    void SetUp() override
    {
        liveBefore_ = platform::LiveMenuCount();
        // The popup has five items: two commands, a separator written as an empty text with id 0,
        // a submenu of two commands at position 3, and a grayed command. Tests that load it count
        // on these positions.
        RegisterMenu(kPlayerMenu, {{u"Player", 0, 0,
                                    {{u"Name", 1900, 0, {}},
                                     {u"Details", 1901, 0, {}},
                                     {u"", 0, 0, {}},
                                     {u"More", 0, 0, {{u"Level", 1902, 0, {}}, {u"Score", 1903, 0, {}}}},
                                     {u"Call", 1905, MF_GRAYED, {}}}}});
    }
    // The menus are locals of the test body and are destroyed before this runs, so a difference
    // means that a handle was not freed.
    void TearDown() override { EXPECT_EQ(platform::LiveMenuCount(), liveBefore_) << "menus left behind"; }
    int liveBefore_ = 0;
};

TEST_F(ImageMenuTest, TemplateBuildsPlainTopLevelAndOwnerDrawnPopups)
{
    CImageMenu menu;
    ASSERT_TRUE(menu.LoadFromResource(kPlayerMenu));
    ASSERT_EQ(GetMenuItemCount(menu.m_hMenu), 1);
    // The top level is left for the system to draw as an ordinary menu bar. Owner drawing begins
    // with the popups below it.
    EXPECT_EQ(TypeOf(menu.m_hMenu, 0) & MF_OWNERDRAW, 0u);
    char text[32];
    GetMenuString(menu.m_hMenu, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Player");
    ASSERT_EQ(menu.Items().size(), 1u);
    EXPECT_EQ(menu.Items()[0]->flags, MF_BYPOSITION | MF_POPUP);

    auto* popup = dynamic_cast<CImageMenu*>(menu.GetSubImageMenu(0));
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(GetMenuItemCount(popup->m_hMenu), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(TypeOf(popup->m_hMenu, i) & MF_OWNERDRAW, 0u) << i;
        // Drawing and measuring receive nothing but this pointer, so it has to be the record at
        // the same position.
        EXPECT_EQ(DataOf(popup->m_hMenu, i), popup->Items()[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(popup->Items()[2]->command, 0u);
    EXPECT_NE(popup->Items()[2]->flags & MF_SEPARATOR, 0u);
    EXPECT_NE(popup->Items()[4]->flags & MF_GRAYED, 0u);
    EXPECT_EQ(popup->Items()[1]->text, u"Details");

    int position = -1;
    // The search starts at the top and goes down through the submenus. It returns the menu that
    // directly holds the command and the position within that menu, here the second item of the
    // submenu at position 3.
    EXPECT_EQ(menu.FindItemMenu(1903, &position), popup->GetSubImageMenu(3));
    EXPECT_EQ(position, 1);
    EXPECT_EQ(menu.FindItemMenu(4242, &position), nullptr);
    // A failed search sets the position back to -1, so the 1 from the previous search does not
    // remain.
    EXPECT_EQ(position, -1);
}

TEST_F(ImageMenuTest, MissingOrCutTemplateBuildsNothing)
{
    CImageMenu menu;
    EXPECT_FALSE(menu.LoadFromResource(999));
    EXPECT_EQ(menu.m_hMenu, nullptr);
    std::vector<BYTE> bytes = platform::BuildMenuTemplate({{u"P", 0, 0, {{u"a", 7, 0, {}}, {u"b", 8, 0, {}}}}});
    // The header takes 4 bytes, so 2 cuts the header and 5 cuts the flags of the first item. One
    // byte less than the whole breaks the last text's terminator. Eight bytes less removes "b"
    // entirely (flags, id, letter and terminator, 2 bytes each), so the item that carries the end
    // mark never comes.
    for (size_t cut : {size_t(2), size_t(5), bytes.size() - 1, bytes.size() - 8}) {
        // One menu object is used for all the cuts. A failed load leaves neither a handle nor
        // records behind, so the next attempt starts from nothing.
        EXPECT_FALSE(menu.LoadMenuTemplateBytes(bytes.data(), cut)) << cut;
        EXPECT_EQ(menu.m_hMenu, nullptr);
        EXPECT_TRUE(menu.Items().empty());
    }
}

TEST_F(ImageMenuTest, TemplateBytesAsTheResourceCompilerWritesThem)
{
    // Header with an offset of 2 (two filler bytes), a popup P holding "a" and
    // a last popup S with "b", then a plain top-level command Q ending the menu.
    const std::vector<BYTE> bytes = {
        0, 0, 2, 0, 0xEE, 0xEE,      // version 0, offset 2, filler
        0x10, 0, 'P', 0, 0, 0,       // popup
        0x00, 0, 7, 0, 'a', 0, 0, 0,  // command 7
        0x90, 0, 'S', 0, 0, 0,       // popup, last of P
        0x81, 0, 8, 0, 'b', 0, 0, 0,  // grayed command 8, last of S
        0x80, 0, 9, 0, 'Q', 0, 0, 0,  // command 9, last of the top level
    };
    CImageMenu menu;
    ASSERT_TRUE(menu.LoadMenuTemplateBytes(bytes.data(), bytes.size()));
    // P and Q are the top level. The end marks on S and "b" close the two inner levels, so Q must
    // not land inside P.
    ASSERT_EQ(GetMenuItemCount(menu.m_hMenu), 2);
    EXPECT_EQ(GetMenuItemID(menu.m_hMenu, 1), 9u);
    char text[8];
    GetMenuString(menu.m_hMenu, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Q");
    EXPECT_EQ(menu.Items()[1]->flags, MF_BYPOSITION);
    EXPECT_EQ(TypeOf(menu.m_hMenu, 1) & MF_OWNERDRAW, 0u);

    auto* p = dynamic_cast<CImageMenu*>(menu.GetSubImageMenu(0));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(GetMenuItemCount(p->m_hMenu), 2);
    EXPECT_EQ(p->Items()[0]->text, u"a");
    EXPECT_EQ(p->Items()[0]->command, 7u);
    auto* sub = dynamic_cast<CImageMenu*>(p->GetSubImageMenu(1));
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(GetMenuItemCount(sub->m_hMenu), 1);
    // The end mark is not passed on; the other flags are.
    EXPECT_EQ(sub->Items()[0]->flags, MF_GRAYED | MF_OWNERDRAW);
    EXPECT_EQ(p->Items()[1]->flags, MF_POPUP | MF_OWNERDRAW);
    int position = -1;
    // Command 8 is two popups down, and the position is counted within the menu that holds it.
    EXPECT_EQ(menu.FindItemMenu(8, &position), sub);
    EXPECT_EQ(position, 0);
}

TEST_F(ImageMenuTest, AcceleratorsArePaddedToTheWidestCommandWord)
{
    RegisterMenu(131, {{u"P", 0, 0, {{u"Go\tCtrl+G", 1, 0, {}}, {u"Much longer words", 2, 0, {}}}}});
    CImageMenu menu;
    ASSERT_TRUE(menu.LoadFromResource(131));
    auto* popup = dynamic_cast<CImageMenu*>(menu.GetSubImageMenu(0));
    ASSERT_NE(popup, nullptr);
    const std::u16string& first = popup->Items()[0]->text;
    size_t tab = first.find(u'\t');
    ASSERT_NE(tab, std::u16string::npos);
    EXPECT_EQ(first.substr(tab), u"\tCtrl+G");
    EXPECT_EQ(first.substr(0, 2), u"Go");
    // Between the command word and the tab there may be nothing but blanks. The accelerators line
    // up because the words before them are made equally wide.
    EXPECT_EQ(first.substr(2, tab - 2), std::u16string(tab - 2, u' '));

    LOGFONT font{};
    GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont f;
    f.CreateFontIndirect(&font);
    dc.SelectObject(&f);
    int padded = dc.GetTextExtent(MenuTextToGbk(first.substr(0, tab))).cx;
    // The trailing blank belongs to the target width, so even the widest word is followed by a
    // gap.
    int widest = dc.GetTextExtent("Much longer words ").cx;
    EXPECT_GE(padded, widest);
    // With one blank fewer the text falls short of the target, which shows that padding stops at
    // the first width that is enough.
    EXPECT_LT(dc.GetTextExtent(MenuTextToGbk(first.substr(0, tab - 1))).cx, widest);
    // A text without a tab counts towards the widest word but gets no blanks itself.
    EXPECT_EQ(popup->Items()[1]->text, u"Much longer words");
}

TEST_F(ImageMenuTest, PaddingEndsForATextThatDoesNotWiden)
{
    // U+009C has no GBK form: the measured text does not grow with the blanks.
    RegisterMenu(132, {{u"P", 0, 0, {{u"\u009c\tX", 1, 0, {}}, {u"A much longer command word", 2, 0, {}}}}});
    CImageMenu menu;
    ASSERT_TRUE(menu.LoadFromResource(132));
    auto* popup = dynamic_cast<CImageMenu*>(menu.GetSubImageMenu(0));
    ASSERT_NE(popup, nullptr);
    const std::u16string& first = popup->Items()[0]->text;
    EXPECT_EQ(first.substr(first.find(u'\t')), u"\tX");
    // Padding until the measured width is reached would never end for this text, so the number of
    // blanks needs a limit of its own.
    EXPECT_LT(first.size(), 200u);
}

// A template of popups nested `levels` deep, each holding one command at the
// bottom.
std::vector<BYTE> NestedTemplate(size_t levels)
{
    // Header of 4 bytes: version 0 and offset 0, so the items follow directly.
    std::vector<BYTE> bytes = {0, 0, 0, 0};
    const auto word = [&](WORD w) {
        bytes.push_back(BYTE(w));
        bytes.push_back(BYTE(w >> 8));
    };
    for (size_t i = 0; i < levels; ++i) {
        // Every popup here is the sole item of its level and therefore also its last, so it
        // carries the end mark. One level takes 6 bytes and the command at the bottom 8, so a
        // single level makes a template of 4 + 6 + 8 = 18 bytes.
        word(MF_POPUP | MF_END);
        word(u'p');
        word(0);
    }
    word(MF_END);
    word(7);
    word(u'c');
    word(0);
    return bytes;
}

TEST_F(ImageMenuTest, NestingIsBoundedAndDeepTreesFreeWithoutRecursion)
{
    struct Case {
        size_t levels;
        bool accepted;
    } cases[] = {{1, true}, {kMostMenuLevels, true}, {kMostMenuLevels + 1, false}, {200000, false}};
    for (const Case& c : cases) {
        const std::vector<BYTE> bytes = NestedTemplate(c.levels);
        CImageMenu menu;
        EXPECT_EQ(menu.LoadMenuTemplateBytes(bytes.data(), bytes.size()) != 0, c.accepted) << c.levels;
        if (c.accepted) {
            int position = -1;
            EXPECT_NE(menu.FindItemMenu(7, &position), nullptr) << c.levels;
        } else {
            EXPECT_EQ(menu.m_hMenu, nullptr) << c.levels;
        }
    }
    // A deep tree built by hand (the reader's bound does not apply) goes
    // without a deep stack, handles and objects alike.
    {
        CImageMenu root;
        root.CreatePopupMenu();
        HMENU parent = root.m_hMenu;
        std::vector<HMENU> chain;
        for (int i = 0; i < 200000; ++i) {
            HMENU sub = CreatePopupMenu();
            // With MF_POPUP the parent takes over the new menu, so the chain belongs to the root
            // alone. It is freed when root leaves the block, and freeing 200000 levels by
            // recursion could exhaust the stack.
            AppendMenu(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "p");
            parent = sub;
        }
    }
}

TEST_F(ImageMenuTest, EditingByCommandReachesIntoSubmenus)
{
    CImageMenu menu;
    ASSERT_TRUE(menu.LoadFromResource(kPlayerMenu));
    auto* popup = dynamic_cast<CImageMenu*>(menu.GetSubImageMenu(0));
    auto* more = dynamic_cast<CImageMenu*>(popup->GetSubImageMenu(3));
    ASSERT_NE(more, nullptr);

    // The command sits two menus down, yet the call is made on the top menu. The narrow text is
    // kept as UTF-16 in the record, so it is converted back for the comparison.
    EXPECT_TRUE(menu.SetItemText(1903, "积分：100分", MF_BYCOMMAND));
    EXPECT_EQ(MenuTextToGbk(more->Items()[1]->text), "积分：100分");
    EXPECT_EQ(more->Items()[0]->text, u"Level");
    EXPECT_FALSE(menu.SetItemText(4242, "x", MF_BYCOMMAND));
    // The popup has five items, so position 5 is the first one past the end and is refused.
    EXPECT_FALSE(popup->SetItemText(5, "x", MF_BYPOSITION));
    EXPECT_TRUE(popup->SetItemText(4, "Call him", MF_BYPOSITION));

    // Insert before a command inside a submenu, and an owner-drawn separator by position.
    EXPECT_TRUE(menu.InsertItemA(1902, MF_STRING, 1904, "", -1));
    ASSERT_EQ(GetMenuItemCount(more->m_hMenu), 3);
    EXPECT_EQ(GetMenuItemID(more->m_hMenu, 0), 1904u);
    EXPECT_EQ(DataOf(more->m_hMenu, 0), more->Items()[0]);
    EXPECT_FALSE(menu.InsertItemA(4242, MF_STRING, 1, "x", -1));
    // The order is now 1904, separator, 1902, 1903.
    EXPECT_TRUE(more->InsertItemA(1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr, -1));
    EXPECT_EQ(TypeOf(more->m_hMenu, 1) & (MF_SEPARATOR | MF_OWNERDRAW), MF_SEPARATOR | MF_OWNERDRAW);
    EXPECT_EQ(more->Items()[1]->flags, MF_BYPOSITION | MF_SEPARATOR | MF_OWNERDRAW);

    // Remove by command from the submenu that holds it.
    menu.RemoveItem(1904, MF_BYCOMMAND);
    EXPECT_EQ(GetMenuItemCount(more->m_hMenu), 3);
    // The separator has moved to the front, and separators have id 0.
    EXPECT_EQ(GetMenuItemID(more->m_hMenu, 0), 0u);
    EXPECT_EQ(more->Items().size(), 3u);
    // After two insertions and a removal, the handle and the records must still agree position by
    // position.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(DataOf(more->m_hMenu, i), more->Items()[static_cast<size_t>(i)]);
}

TEST_F(ImageMenuTest, RemovingAPopupTakesItsSubtree)
{
    CImageMenu menu;
    ASSERT_TRUE(menu.LoadFromResource(kPlayerMenu));
    auto* popup = dynamic_cast<CImageMenu*>(menu.GetSubImageMenu(0));
    // The handle is fetched before the removal, because afterwards the popup can no longer be
    // asked for it.
    HMENU moreHandle = GetSubMenu(popup->m_hMenu, 3);
    int live = platform::LiveMenuCount();
    popup->RemoveItem(3, MF_BYPOSITION);
    EXPECT_FALSE(IsMenu(moreHandle));
    // The submenu holds no further popups, so exactly one handle disappears.
    EXPECT_EQ(platform::LiveMenuCount(), live - 1);
    EXPECT_EQ(GetMenuItemCount(popup->m_hMenu), 4);
    EXPECT_EQ(popup->Items().size(), 4u);
    EXPECT_TRUE(popup->Submenus().empty());
    // The grayed command moves up from position 4 to 3 to close the gap.
    EXPECT_EQ(GetMenuItemID(popup->m_hMenu, 3), 1905u);
}

TEST_F(ImageMenuTest, ModifyWithPictureOnlyChangesEveryItemWithTheCommand)
{
    CImageMenu menu;
    ASSERT_TRUE(menu.LoadFromResource(kPlayerMenu));
    auto* popup = dynamic_cast<CImageMenu*>(menu.GetSubImageMenu(0));
    auto* more = dynamic_cast<CImageMenu*>(popup->GetSubImageMenu(3));
    // Gives the submenu a second item with command 1900, so one change has to reach two items in
    // two different menus.
    more->AppendItemA(MF_STRING, 1900, "Name again", -1);

    CImageList portraits;
    ASSERT_TRUE(portraits.Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1));
    CBitmap strip;
    std::vector<DWORD> pixels(16 * 16, 0x00FF0000);
    strip.CreateBitmap(16, 16, 1, 32, pixels.data());
    ASSERT_EQ(portraits.Add(&strip, CLR_NONE), 0);

    // The null text means that the captions stay, which matters because the two items have
    // different ones.
    EXPECT_TRUE(menu.ModifyItemA(nullptr, 1900, &portraits, 0));
    ImageMenuItem* first = popup->Items()[0];
    ImageMenuItem* second = more->Items()[2];
    for (ImageMenuItem* record : {first, second}) {
        // The source tells where a picture came from: 0 for an image list passed in, as here, a
        // toolbar's id for its bitmap, and -1 for no picture.
        EXPECT_EQ(record->source, 0);
        EXPECT_EQ(record->imageIndex, 0);
        EXPECT_NE(record->picture, nullptr);
        EXPECT_NE(record->flags & MF_OWNERDRAW, 0u);
    }
    EXPECT_EQ(first->text, u"Name");
    EXPECT_EQ(second->text, u"Name again");
    // Each item still carries its own record.
    EXPECT_EQ(DataOf(popup->m_hMenu, 0), first);
    EXPECT_EQ(DataOf(more->m_hMenu, 2), second);

    // This time there is a text and no image list, so the caption changes and the picture is taken
    // away.
    EXPECT_TRUE(menu.ModifyItemA("Plain", 1900, nullptr, 0));
    EXPECT_EQ(first->source, -1);
    EXPECT_EQ(first->picture, nullptr);
    EXPECT_EQ(first->text, u"Plain");
    size_t records = more->Items().size();
    EXPECT_FALSE(menu.ModifyItemA("x", 4242, nullptr, 0));
    // An unknown command changes nothing, and in particular no new item is added for it.
    EXPECT_EQ(more->Items().size(), records);
}

// A bottom-up bitmap file of width x height pixels: 32 bits, or 4 bits with
// the 16 standard colours when the pixels are all among them.
std::vector<unsigned char> BitmapFile(int width, int height, const std::vector<COLORREF>& pixels, bool fourBits)
{
    static const COLORREF kVga[16] = {RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),   RGB(128, 128, 0),
                                      RGB(0, 0, 128),     RGB(128, 0, 128),   RGB(0, 128, 128), RGB(192, 192, 192),
                                      RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),   RGB(255, 255, 0),
                                      RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255), RGB(255, 255, 255)};
    const int bits = fourBits ? 4 : 32;
    // Bitmap rows are padded to a multiple of 4 bytes. For 16 pixels of 4 bits, (64 + 31) / 32 = 2
    // words, so 8 bytes.
    const int stride = ((width * bits + 31) / 32) * 4;
    const int palette = fourBits ? 16 * 4 : 0;
    // File header, info header and palette come before the pixels: 14 + 40 + 64 = 118 bytes with 4
    // bits, 54 with 32 bits.
    const int offset = 14 + 40 + palette;
    std::vector<unsigned char> out(static_cast<size_t>(offset + stride * height), 0);
    // Writes a number low byte first, as the format requires, whatever the byte order of the
    // machine. Fields that are never written keep the 0 from the buffer.
    const auto put = [&out](size_t at, unsigned value, int bytes) {
        for (int i = 0; i < bytes; ++i) out[at + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put(2, static_cast<unsigned>(out.size()), 4);
    put(10, static_cast<unsigned>(offset), 4);
    put(14, 40, 4);
    put(18, static_cast<unsigned>(width), 4);
    put(22, static_cast<unsigned>(height), 4);
    put(26, 1, 2);
    put(28, static_cast<unsigned>(bits), 2);
    for (int i = 0; fourBits && i < 16; ++i) {
        // Palette entries are stored as blue, green, red and a zero byte, starting right after the
        // two headers at 54.
        out[54 + 4 * i] = GetBValue(kVga[i]);
        out[55 + 4 * i] = GetGValue(kVga[i]);
        out[56 + 4 * i] = GetRValue(kVga[i]);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixels[static_cast<size_t>(y * width + x)];
            // The rows are stored from the bottom up, so y = 0 goes into the last row of the file.
            const size_t row = static_cast<size_t>(offset + (height - 1 - y) * stride);
            if (fourBits) {
                // A colour missing from the table would give 16, which does not fit into four
                // bits, so the caller must use the listed colours when asking for 4 bits.
                const int index = static_cast<int>(std::find(kVga, kVga + 16, c) - kVga);
                // Two pixels share a byte, the left one in the high half. The buffer starts
                // zeroed, so the halves can be combined with OR.
                out[row + static_cast<size_t>(x / 2)] |= static_cast<unsigned char>(x % 2 ? index : index << 4);
            } else {
                put(row + static_cast<size_t>(4 * x), GetBValue(c) | GetGValue(c) << 8 | GetRValue(c) << 16, 4);
            }
        }
    return out;
}

// The colour an item's picture shows at (x, y), drawn on white.
COLORREF PictureAt(const ImageMenuItem* record, int x, int y)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap canvas;
    canvas.CreateBitmap(16, 15, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&canvas);
    // On the white ground, transparent pixels read back as white, which is how the tests recognise
    // them.
    dc.FillSolidRect(0, 0, 16, 15, RGB(255, 255, 255));
    dc.DrawIconEx(0, 0, record->picture, 16, 15, DI_NORMAL);
    const COLORREF c = dc.GetPixel(x, y) & 0xFFFFFF;
    // The canvas is destroyed before the DC, so it has to be deselected first.
    dc.SelectObject(old);
    return c;
}

TEST_F(ImageMenuTest, ToolbarResourcesGiveItemsTheirButtonsPictures)
{
    // Toolbar 300: buttons 1901, a separator, 1902 and 1903 over a strip of
    // three 16 x 15 images: red, green, blue, each with a light grey corner.
    constexpr UINT kToolbar = 300;
    platform::RegisterResource(RT_TOOLBAR, kToolbar, platform::BuildToolbarResource(16, 15, {1901, 0, 1902, 1903}));
    const COLORREF kColours[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    std::vector<COLORREF> strip(48 * 15);
    // Each image is 16 pixels wide, so x / 16 picks its colour and x % 16 is the column inside it.
    // The light grey corner is 2 x 2 pixels.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 48; ++x)
            strip[static_cast<size_t>(y * 48 + x)] = x % 16 < 2 && y < 2 ? RGB(192, 192, 192) : kColours[x / 16];
    platform::RegisterResource(RT_BITMAP, kToolbar, BitmapFile(48, 15, strip, false));

    struct Row {
        UINT command;
        bool found;
        // A separator has no image, so it is skipped in the count: 1902 is the third entry of the
        // toolbar but has image 1. Its command 0 is not found either.
        int index;
    } rows[] = {{1901, true, 0}, {1902, true, 1}, {1903, true, 2}, {4242, false, -1}, {0, false, -1}};
    for (const Row& r : rows) {
        int index = -1;
        EXPECT_EQ(FindToolbarImage(r.command, kToolbar, &index), r.found) << r.command;
        EXPECT_EQ(index, r.index) << r.command;
    }
    int index = -1;
    EXPECT_FALSE(FindToolbarImage(1901, 301, &index)) << "no such toolbar";

    CImageMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendItemA(MF_STRING, 1901, "Name", kToolbar);
    menu.AppendItemA(MF_STRING, 1903, "Score", kToolbar);
    menu.AppendItemA(MF_STRING, 4242, "Other", kToolbar);
    menu.AppendItemA(MF_STRING, 1902, "Level", 301);  // no bitmap: no picture
    const auto& items = menu.Items();
    EXPECT_EQ(items[0]->imageIndex, 0);
    EXPECT_EQ(items[0]->source, int(kToolbar));
    // (8, 8) lies outside the grey corner, so it shows the image's own colour.
    EXPECT_EQ(PictureAt(items[0], 8, 8), RGB(255, 0, 0));
    EXPECT_EQ(items[1]->imageIndex, 2);
    EXPECT_EQ(PictureAt(items[1], 8, 8), RGB(0, 0, 255));
    EXPECT_EQ(items[2]->imageIndex, -1) << "a command the toolbar lacks has no picture";
    EXPECT_EQ(items[2]->picture, nullptr);
    EXPECT_EQ(items[3]->source, -1);
    EXPECT_EQ(items[3]->picture, nullptr);
    // The button face is transparent only when it is the light grey.
    if (GetSysColor(COLOR_BTNFACE) == RGB(192, 192, 192)) {
        EXPECT_EQ(PictureAt(items[0], 0, 0), RGB(255, 255, 255));
    }
}

TEST_F(ImageMenuTest, SixteenColourToolbarBitmapsTakeTheSystemsButtonColours)
{
    // One 16 x 15 image: light grey ground (the button face) with a black
    // square (the button text) in its middle.
    constexpr UINT kToolbar = 310;
    platform::RegisterResource(RT_TOOLBAR, kToolbar, platform::BuildToolbarResource(16, 15, {2001}));
    // Light grey and black are both among the 16 standard colours, as the 4-bit form needs.
    std::vector<COLORREF> pixels(16 * 15, RGB(192, 192, 192));
    for (int y = 5; y < 10; ++y)
        for (int x = 5; x < 10; ++x) pixels[static_cast<size_t>(y * 16 + x)] = RGB(0, 0, 0);
    platform::RegisterResource(RT_BITMAP, kToolbar, BitmapFile(16, 15, pixels, true));
    CImageList list;
    ASSERT_TRUE(list.Create(16, 15, ILC_MASK | ILC_COLOR, 1, 1));
    ASSERT_TRUE(AddImageFromResource(&list, kToolbar));
    EXPECT_EQ(list.GetImageCount(), 1);
    EXPECT_FALSE(AddImageFromResource(&list, 311)) << "no such bitmap";
    CImageMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendItemA(MF_STRING, 2001, "Go", kToolbar);
    const ImageMenuItem* item = menu.Items()[0];
    ASSERT_NE(item->picture, nullptr);
    // (7, 7) is inside the square, which covers 5 to 9 in both directions. The black stored in the
    // file has been replaced by the system's button text colour.
    EXPECT_EQ(PictureAt(item, 7, 7), GetSysColor(COLOR_BTNTEXT) & 0xFFFFFF);
    EXPECT_EQ(PictureAt(item, 1, 1), RGB(255, 255, 255)) << "the mapped face is transparent";
}

TEST_F(ImageMenuTest, RemovingOneOfTwoItemsWithACommandKeepsTheOthersRecord)
{
    CImageMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendItemA(MF_STRING, 77, "first", -1);
    menu.AppendItemA(MF_STRING, 78, "between", -1);
    menu.AppendItemA(MF_STRING, 77, "second", -1);
    ImageMenuItem* first = menu.Items()[0];
    // Items 0 and 2 share command 77. The record to delete has to be found by position, since
    // looking it up by command would hit the first item and leave its handle entry pointing to
    // freed memory.
    menu.RemoveItem(2, MF_BYPOSITION);
    ASSERT_EQ(menu.Items().size(), 2u);
    EXPECT_EQ(menu.Items()[0], first);
    EXPECT_EQ(DataOf(menu.m_hMenu, 0), first);
    EXPECT_EQ(first->text, u"first");
    menu.RemoveItem(1, MF_BYPOSITION);  // a separator's or a plain item's record goes with it
    EXPECT_EQ(menu.Items().size(), 1u);
    // Destroys the menu by hand. The destructor still runs afterwards on the emptied object, and
    // the live count is checked after that.
    menu.DestroyImageMenu();
}

TEST(LightenColor, MovesEachChannelTowardsWhite)
{
    // Each channel moves by the given share of its distance to 255, and the fraction is cut off: 0
    // + 255 * 0.7 = 178.5 gives 178, and 128 + 127 * 0.7 = 216.9 gives 216.
    EXPECT_EQ(LightenColor(RGB(0, 0, 128), 0.7), RGB(178, 178, 216));
    EXPECT_EQ(LightenColor(RGB(0, 0, 128), 0.0), RGB(0, 0, 128));
    // A share above 1 is out of range and leaves the colour unchanged, instead of being taken as
    // 1.
    EXPECT_EQ(LightenColor(RGB(0, 0, 128), 1.5), RGB(0, 0, 128));
    // The top byte is no part of the colour and does not appear in the result.
    EXPECT_EQ(LightenColor(0x01000080u, 1.0), RGB(255, 255, 255));
}

}  // namespace
