// The table's extras: screenshots, the relief decision, the scene's own
// timed actions (flip, slide, colour flash), music, the tip, the play
// cursor and the hidden firework.
#include <gtest/gtest.h>

#include <cstdlib>

#include "client/table_animations.h"
#include "client/table_extras_rules.h"
#include "engine/foundation/resource_manager.h"
#include "engine/runtime/image_entity.h"
#include "engine/runtime/image_frames.h"
#include "engine/runtime/image_state_button.h"
#include "engine/runtime/mouse_controller.h"
#include "engine/runtime/text_entity.h"
#include "tests/client/scene_fixture.h"

namespace {

using scenetest::SceneTest;

// Checks two plain rules, the screenshot's name and the relief decision, with tables of inputs,
// and then the extras of a started table. The flip and the slide are tested at two levels. First
// the step routine is called by hand with an ApplyBlock, which carries the action's state from
// call to call, and the routine returns 0 until it has finished and 1 then. After that the same
// action is started through the scene, and RunFrames drives it until the entity has no apply left.
// The other tests go through the scene's methods or its events and read the state they leave.
TEST(ScreenshotName, NumbersWithoutLeadingZeros)
{
    struct Case {
        SYSTEMTIME time;
        const char* name;
    };
    // Fields that are not set, such as the milliseconds, stay 0 through the t{} initialiser.
    const auto at = [](int y, int mo, int d, int h, int mi, int s) {
        SYSTEMTIME t{};
        t.wYear = WORD(y), t.wMonth = WORD(mo), t.wDay = WORD(d), t.wHour = WORD(h), t.wMinute = WORD(mi),
        t.wSecond = WORD(s);
        return t;
    };
    // The expected names fit the year followed by month * 100 + day, and the time as hour * 10000
    // + minute * 100 + second. 5 January gives 2026 and 105, 9:05:03 gives 90503, and midnight
    // shrinks to a single 0.
    const Case cases[] = {
        {at(2026, 1, 5, 9, 5, 3), "kwtb_123_2026105_90503"},
        {at(2026, 12, 31, 23, 59, 59), "kwtb_123_20261231_235959"},
        {at(2025, 10, 1, 0, 0, 0), "kwtb_123_20251001_0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenshotName("kwtb", 123, c.time), c.name);
}

TEST(ReliefDecision, SilverHoursAndTerms)
{
    // With these terms 20 silver, no claims so far, the time 1500 and the hour 12 give ClaimNow;
    // the rows below mostly change one of these inputs.
    ReliefTerms terms;
    terms.silverThreshold = 100;
    terms.active = 1;
    terms.dailyLimit = 3;
    terms.startTime = 1000;
    terms.endTime = 2000;
    struct Case {
        const char* what;
        int64_t silver;
        int claims;
        int64_t now;
        int hour;
        ReliefOffer offer;
    };
    // The limits sit on the edges: 20 silver still claims at once, 21 gets the button and 100, the
    // threshold itself, gets nothing. Hours 2 to 5 are closed, while 1 and 6 are open. The start
    // and end times are excluded too, since 1000 and 2000 both give None, and 3 claims against a
    // daily limit of 3 count as used up.
    const Case cases[] = {
        {"20 silver claims at once", 20, 0, 1500, 12, ReliefOffer::ClaimNow},
        {"21 silver shows the button", 21, 0, 1500, 12, ReliefOffer::ShowButton},
        {"at 01:59", 20, 0, 1500, 1, ReliefOffer::ClaimNow},
        {"at 02:00", 20, 0, 1500, 2, ReliefOffer::None},
        {"at 05:59", 20, 0, 1500, 5, ReliefOffer::None},
        {"at 06:00", 20, 0, 1500, 6, ReliefOffer::ClaimNow},
        {"silver at the threshold", 100, 0, 1500, 12, ReliefOffer::None},
        {"today's claims used up", 20, 3, 1500, 12, ReliefOffer::None},
        {"before the start", 20, 0, 1000, 12, ReliefOffer::None},
        {"after the end", 20, 0, 2000, 12, ReliefOffer::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideRelief(c.silver, terms, c.claims, c.now, c.hour), c.offer) << c.what;
    // The same inputs gave ClaimNow in the first row, so only the inactive terms can turn the
    // answer to None.
    terms.active = 0;
    EXPECT_EQ(DecideRelief(20, terms, 0, 1500, 12), ReliefOffer::None);
}

class TableExtras : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        UseTestSkin();
        StartScene();
    }
    // Makes a visible card back, 126 pixels high and 32 wide unless told otherwise, for the timed
    // actions to work on.
    Entity* NewEntity(int32_t x, int32_t y, int32_t width = 32)
    {
        Entity* e = Scene().CreateImageEntity(4, x, y, Scene().Picture(kPicCardBack), 0, 0, width, 126, 0, "", kNoTint);
        Scene().ShowEntity(e, 1);
        return e;
    }
    // One call of the routine, as the world would make it.
    static int Call(ApplyCallback action, Entity* e, ApplyBlock& block, EntityManager& world)
    {
        return action(e, block, world, 0);
    }
};

TEST_F(TableExtras, AScreenshotIsWrittenIntoTheTempFolder)
{
    // With the folder gone, a picture found below must come from this call, and SaveScreenshot has
    // to create the folder itself.
    std::filesystem::remove_all(std::filesystem::path(programDir) / "temp");
    frame->chat.lines.clear();
    EXPECT_EQ(Scene().SaveScreenshot(), 1);
    std::filesystem::path written;
    // Accepts a file that ends in .jpg, is not empty and whose name begins with kwtb_123_; rfind
    // with position 0 tests just the beginning. The time part is left open, as it depends on the
    // clock.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(programDir) / "temp"))
        if (entry.path().extension() == ".jpg" && entry.file_size() > 0 &&
            entry.path().filename().string().rfind("kwtb_123_", 0) == 0)
            written = entry.path();
    ASSERT_FALSE(written.empty());
    // The line names the file where it is.
    ASSERT_EQ(frame->chat.lines.size(), 1u);
    EXPECT_NE(frame->chat.lines[0].find("游戏截图已保存到 " + written.string() + "。"), std::string::npos)
        << frame->chat.lines[0];
}

TEST_F(TableExtras, AFailedScreenshotIsReportedAndNotAnnounced)
{
    // "temp" is a file here: no folder, no picture.
    std::filesystem::remove_all(std::filesystem::path(programDir) / "temp");
    // The temporary stream creates the file and closes it at the end of the statement, so a plain
    // file already holds the folder's name when the screenshot is taken.
    std::ofstream(std::filesystem::path(programDir) / "temp") << "in the way";
    frame->chat.lines.clear();
    EXPECT_EQ(Scene().SaveScreenshot(), 0);
    EXPECT_TRUE(frame->chat.lines.empty());
    // Clears the way again, so that a later screenshot can create its folder.
    std::filesystem::remove(std::filesystem::path(programDir) / "temp");
}

TEST_F(TableExtras, AFlipNarrowsChangesThePictureAndWidensAgain)
{
    Entity* e = NewEntity(100, 100);
    ApplyBlock block;
    // The new picture starts at x 64 of its sheet, so sourceX tells it from the card back.
    const ImageRef face{Scene().Picture(kPicCardFaces), 64, 0, 32, 126, 0};
    // Traced with a step of 40 on a width of 32: the first call would go below zero and stops at
    // width 1, the second changes the picture, the third would reach 41 and stops at 32, and the
    // fourth returns 1.
    SetStretchWords(block, 32, 40, face);  // a step wider than the card
    EXPECT_EQ(Call(&StretchAnimStep, e, block, World()), 0);
    EXPECT_EQ(e->GetWidth(), 1);
    EXPECT_EQ(ImageEntity::Payload(*e)->imageId, Scene().Picture(kPicCardBack));
    EXPECT_EQ(Call(&StretchAnimStep, e, block, World()), 0);
    EXPECT_EQ(ImageEntity::Payload(*e)->imageId, face.imageId);
    EXPECT_EQ(ImageEntity::Payload(*e)->sourceX, 64);
    EXPECT_EQ(Call(&StretchAnimStep, e, block, World()), 0);
    EXPECT_EQ(e->GetWidth(), 32);
    EXPECT_EQ(Call(&StretchAnimStep, e, block, World()), 1);
    EXPECT_EQ(e->GetHeight(), 126) << "the height never changes";

    // Through the scene: done after the narrowing, the change and the widening.
    Entity* f = NewEntity(200, 100);
    // Without an entity nothing is started and the returned id is 0.
    EXPECT_EQ(Scene().StartStretchAnim(nullptr, 0, face, 3, 0, MessageData{}, 0), 0u);
    EXPECT_NE(Scene().StartStretchAnim(f, 0, face, 3, 0, MessageData{}, 0), 0u);
    RunFrames(2000);
    EXPECT_FALSE(World().HasApplyOnEntity(f->GetId()));
    EXPECT_EQ(f->GetWidth(), 32);
    EXPECT_EQ(ImageEntity::Payload(*f)->sourceX, 64);
}

TEST_F(TableExtras, ASlideMovesWholePixelsAndLandsOnItsTarget)
{
    Entity* e = NewEntity(300, 400);
    ApplyBlock block;
    block.targetX = 300;
    block.targetY = 100;
    // Word 0 holds the speed and word 8 the pixels saved up so far.
    SetWordFloat(block, 0, 7.0f);  // a steady 7 pixels a call
    SetWordFloat(block, 8, 0.5f);  // not a whole pixel yet
    // The budget of 0.5 is too small for a move, so the call only adds the speed, which makes 7.5.
    // The next call can then move 7 whole pixels, from 400 to 393.
    EXPECT_EQ(Call(&MoveAnimStep, e, block, World()), 0);
    EXPECT_EQ(e->GetY(), 400) << "below one pixel of budget nothing moves";
    EXPECT_FLOAT_EQ(WordFloat(block, 8), 7.5f);
    std::vector<int32_t> ys;
    // The call that lands on the target still returns 0, or its y of 100 would not be in the list;
    // a later call ends the action. The limit of 100 entries stops a slide that never arrives, as
    // 300 pixels at 7 a call need about 43.
    while (!Call(&MoveAnimStep, e, block, World())) {
        ys.push_back(e->GetY());
        ASSERT_EQ(e->GetX(), 300);
        ASSERT_GE(e->GetY(), 100) << "never past the target";
        ASSERT_LT(ys.size(), 100u);
    }
    EXPECT_EQ(ys.front(), 393);
    EXPECT_EQ(ys.back(), 100);

    // Accelerating: the speed grows by a factor that itself grows.
    ApplyBlock speedy;
    speedy.targetX = 900;
    speedy.targetY = 400;
    const float words[9] = {0.1f, 0, 0, 0, 1.005f, 1.003f, 1.001f, 0, 0};
    for (int i = 0; i < 9; ++i)
        SetWordFloat(speedy, i, words[i]);
    Entity* g = NewEntity(100, 400);
    Call(&MoveAnimStep, g, speedy, World());
    // The first call starts with an empty budget, so the entity stays put while the speed and the
    // factors already change.
    EXPECT_EQ(g->GetX(), 100);
    EXPECT_GT(WordFloat(speedy, 0), 0.1f);
    // Word 5 is multiplied by word 6 in a call, which gives 1.003 * 1.001 after the first one.
    EXPECT_FLOAT_EQ(WordFloat(speedy, 5), 1.003f * 1.001f);
    EXPECT_EQ(Scene().StartMoveAnim(nullptr, 0, 0, 0, words), 0u);
    ASSERT_NE(Scene().StartMoveAnim(g, 0, 900, 400, words), 0u);
    RunFrames(60000);
    EXPECT_EQ(g->GetX(), 900);
    EXPECT_FALSE(World().HasApplyOnEntity(g->GetId()));
}

TEST_F(TableExtras, TheBannerFlashesOnlyWhileAutoPlayIsOn)
{
    Entity* banner = Scene().m_autoPlayBanner;
    ASSERT_NE(banner, nullptr);
    // Fetched once and read again after the colour has changed, so the check relies on the flash
    // painting into this same buffer.
    const uint32_t* pixels = TextEntity::GetPixels(*banner);
    const int32_t count = banner->GetWidth() * banner->GetHeight();
    const auto redPixels = [&] {
        int n = 0;
        // The mask drops the top byte, so a pixel counts as red whatever its alpha is.
        for (int32_t i = 0; i < count; ++i)
            n += (pixels[i] & 0xFFFFFF) == 0xFF0000;
        return n;
    };
    const int red = redPixels();
    ASSERT_GT(red, 0);
    RunFrames(1000);
    EXPECT_EQ(redPixels(), red) << "held until auto-play starts";
    // The flash was set up with the scene but is held; StartApply releases it, as auto-play does.
    ASSERT_TRUE(World().StartApply(Scene().m_bannerFlash));
    RunFrames(300);
    EXPECT_EQ(redPixels(), 0) << "the letters took another colour";
    // The routine on its own: the letters take the colour the generator gives.
    ApplyBlock block;
    block.a[0] = 1, block.a[1] = 2, block.a[2] = 3;
    // Seeding twice with the same number repeats the sequence, so the three values drawn here are
    // the ones the step gets. This holds as long as the step draws three numbers in this order,
    // each modulo 256, before it uses the generator for anything else.
    std::srand(11);
    const int low = std::rand() % 256, middle = std::rand() % 256, high = std::rand() % 256;
    std::srand(11);
    EXPECT_EQ(ColorFlashStep(banner, block, World(), 0), 0);
    EXPECT_EQ(block.a[0], low);
    EXPECT_EQ(block.a[1], middle);
    EXPECT_EQ(block.a[2], high);
}

TEST_F(TableExtras, AFlightAddedSinceTheLastTickIsNotYetAnimating)
{
    CardEntity* card = Scene().Card(3);
    EXPECT_FALSE(Scene().IsAnimating());
    card->AnimateTo(10, 10, kMoveTimed, 30, 0);
    EXPECT_FALSE(Scene().IsAnimating());
    // AnimateTo has only handed the flight to the world; the tick takes it up, and from then on
    // IsAnimating sees it.
    World().Tick();
    EXPECT_TRUE(Scene().IsAnimating());
    RunFrames(3000);
    EXPECT_FALSE(Scene().IsAnimating());
}

TEST_F(TableExtras, MusicPlaysOnlyWithTracks)
{
    // With no tracks NextMusic must leave both the file name empty and the music setting off.
    app->Settings().musicCount = 0;
    app->Settings().music = 0;
    Scene().NextMusic();
    EXPECT_EQ(Scene().m_musicFile[0], 0);
    EXPECT_EQ(app->Settings().music, 0);
    app->Settings().musicCount = 3;
    World().PostMessage(210009, MessageData{});
    Scene().PumpMessages();
    // The track number goes straight into the file name, so track 2 plays BkSound2.mid. With three
    // tracks it runs from 0 to 2.
    EXPECT_EQ(std::string(Scene().m_musicFile), "BkSound" + std::to_string(Scene().m_musicTrack) + ".mid");
    EXPECT_GE(Scene().m_musicTrack, 0);
    EXPECT_LT(Scene().m_musicTrack, 3);
    EXPECT_EQ(app->Settings().music, 1);
}

TEST_F(TableExtras, TheTipFollowsThePointer)
{
    Scene().GetMouseController()->OnMouseMove(300, 200);
    EXPECT_EQ(Scene().OnShowTip(MessageData::Text("提示")), 0);
    EXPECT_TRUE(Scene().m_tipText->IsVisible());
    EXPECT_EQ(Scene().m_tipText->GetX(), 300);
    // Half of 48 is taken off the pointer's y, which gives 200 - 24 = 176.
    EXPECT_EQ(Scene().m_tipText->GetY(), 200 - 48 / 2);
    RunFrames(300);
    // The tip is translucent: its alpha has come to 0.8 after 300 ms and not to 1.
    EXPECT_NEAR(Scene().m_tipText->GetAlpha(), 0.8, 0.01);
    EXPECT_EQ(Scene().OnHideTip(), 1);
    EXPECT_FALSE(Scene().m_tipText->IsVisible());
}

TEST_F(TableExtras, TheHiddenFireworkComesAndGoes)
{
    // Comparing the entity count before and after shows that the effect removes its one entity by
    // itself when it is over.
    const int before = World().GetEntityCount();
    Scene().OnEffectCommand();
    EXPECT_EQ(World().GetEntityCount(), before + 1);
    RunFrames(60000);
    EXPECT_EQ(World().GetEntityCount(), before);
}

TEST_F(TableExtras, TheReliefCheckAsksNothingOfALookerOnOrWithoutAnActivity)
{
    // Emptied first, so that only claims made by the check below can show up.
    frame->pane.claims.clear();
    Scene().CheckRelief();  // no relief activity in the data store
    EXPECT_TRUE(frame->pane.claims.empty());
    EXPECT_FALSE(Scene().m_reliefButton->IsVisible());
}

}  // namespace
