// The executable's own resources: every wave is a whole PCM file that plays,
// every icon loads, and the templates the client's windows use are there.
#include <gtest/gtest.h>

#include <cstring>

#include "brx/gui_utilities.h"
#include "client/client_resources.h"
#include "client/settings_dlg.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "brx/controls/image_menu.h"
#include "platform/gui/resources.h"
#include "platform/gui/sound.h"

namespace {

// Looks each resource up by its id in the executable's own tables and checks what comes back: wave
// headers, icon sizes, dialog templates and the player list's menu. Each test registers the
// resources itself before its first lookup, so any one of them can run alone. The wave test reads
// its sizes with this helper, which copies four bytes, so the offset need not be aligned. The
// bytes are taken in the machine's own order, and the caller must know that at + 4 lies inside the
// block.
std::uint32_t Le32(const std::vector<unsigned char>& b, std::size_t at)
{
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST(ClientResources, EveryWaveIsAWholePcmFileThatPlays)
{
    RegisterClientResources();
    for (UINT id : {kWaveButtonHover, kWaveButtonClick, kWaveCalled, kWaveCalling, kWaveNotice, kWaveExitRequest}) {
        SCOPED_TRACE(id);
        const std::vector<unsigned char>* wave = platform::FindResourceBytes("sound", MAKEINTRESOURCE(id));
        ASSERT_NE(wave, nullptr);
        // The checks below read up to byte 43, so a shorter wave has to end the test here.
        ASSERT_GT(wave->size(), 44u);
        EXPECT_EQ(std::memcmp(wave->data(), "RIFF", 4), 0);
        EXPECT_EQ(Le32(*wave, 4), wave->size() - 8);
        EXPECT_EQ(std::memcmp(wave->data() + 8, "WAVEfmt ", 8), 0);
        // The data size counts what follows a 44-byte header: a wave of 1044 bytes holds 1000 here
        // and 1036 in the RIFF size at offset 4.
        EXPECT_EQ(Le32(*wave, 40), wave->size() - 44);
        EXPECT_EQ(PlayWaveResourceEx(id, SND_ASYNC), TRUE);
    }
    EXPECT_TRUE(ClientWave(1).empty());
}

TEST(ClientResources, IconsLoadAtTheirSize)
{
    RegisterClientResources();
    for (UINT id : {kMainFrameResource, kDefaultFaceIcon, kFaceButtonIcon}) {
        SCOPED_TRACE(id);
        HICON icon = LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(id));
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bm{};
        ASSERT_NE(GetObject(info.hbmColor, sizeof bm, &bm), 0);
        EXPECT_EQ(bm.bmWidth, 32);
        EXPECT_EQ(bm.bmHeight, 32);
        DestroyIcon(icon);
    }
    EXPECT_TRUE(ClientIcon(1).empty());
}

TEST(ClientResources, TheClientsTemplatesAreRegistered)
{
    RegisterClientResources();
    for (UINT id : {kSettingsTemplate, kOperateBarTemplate, kDialogBarTemplate})
        EXPECT_NE(platform::FindDialogTemplate(id), nullptr) << id;
    EXPECT_EQ(platform::FindDialogTemplate(kOperateBarTemplate)->items.size(), 4u);
}

TEST(ClientResources, ThePlayerListMenuHoldsTheListsItemsAndTheWatchItem)
{
    RegisterClientResources();
    CImageMenu menu;
    ASSERT_TRUE(menu.LoadFromResource(kPlayerListMenu));
    auto* items = dynamic_cast<CImageMenu*>(menu.GetSubImageMenu(0));
    ASSERT_NE(items, nullptr);
    std::vector<UINT_PTR> ids;
    std::u16string watch;
    for (const ImageMenuItem* item : items->Items()) {
        ids.push_back(item->command);
        if (item->command == kAllowWatchCommand)
            watch = item->text;
    }
    // The zero commands are compared too, so an item moved to another group fails as well as a
    // missing one.
    EXPECT_EQ(ids, (std::vector<UINT_PTR>{1900, 0, 1901, 0, 1902, 1903, 1904, 0, kAllowWatchCommand, 0, 1905}));
    EXPECT_EQ(watch, u"允许看牌");
    menu.DestroyImageMenu();
}

}  // namespace
