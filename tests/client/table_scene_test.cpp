// The table scene's start on a skin, its layout at the view's size, the
// logical screen of low windows, the seats' sides, and screenshots of the
// table at rest with cards in hand, melds and discards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/card_entity.h"
#include "client/card_faces.h"
#include "client/seat_entity.h"
#include "client/table_scene.h"
#include "engine/foundation/resource_manager.h"
#include "engine/runtime/button_frame.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/image_state_button.h"
#include "engine/runtime/mouse_controller.h"
#include "engine/runtime/text_button.h"
#include "platform/gui/gdi.h"
#include "tests/client/sample_hand.h"
#include "tests/client/scene_fixture.h"

namespace {

using scenetest::SceneTest;

// Starts the table scene on a skin and compares what the start, a resize and the layout leave
// behind with expected sizes, positions and visible controls. Role, chair and running hand come
// from the app and its store, so tests set these before StartScene or before they ask for sides.
// After a resize, OnLayout places the controls anew, and the expected points are computed from the
// view's size. Some tests use the small test skin, whose pictures can be told by colour, while
// others use the skin built with the client, which also has the cursors. The last two lay out a
// sample hand and take screenshots.
class TableSceneTest : public SceneTest {};

TEST_F(TableSceneTest, ALowWindowGetsATallLogicalScreen)
{
    UseTestSkin();
    // Pretends a 1366 x 768 screen. The fixed logical width of 1280 below equals 1366 * 720 / 768,
    // rounded down.
    platform::SetSystemMetricForTest(SM_CXSCREEN, 1366);
    platform::SetSystemMetricForTest(SM_CYSCREEN, 768);
    StartScene(1366, 700);
    struct Case {
        int32_t height;
        int32_t logicalWidth, logicalHeight, fixed;
    };
    // The limit lies between 649 and 650: a lower window gets the fixed 1280 x 720 screen, and
    // from 650 on the logical size is the window's own. The rows switch back and forth, so a fixed
    // screen must also be given up again when the window grows.
    const Case cases[] = {{649, 1280, 720, 1}, {650, 1366, 650, 0}, {500, 1280, 720, 1}, {900, 1366, 900, 0}};
    for (const Case& c : cases) {
        MemoryCanvas dc(1366, c.height, 0);
        Scene().OnResize(&dc.dc, 1366, c.height);
        EXPECT_EQ(Scene().GetLogicalWidth(), c.logicalWidth) << c.height;
        EXPECT_EQ(Scene().GetLogicalHeight(), c.logicalHeight) << c.height;
        EXPECT_EQ(Scene().IsLogicalSizeFixed(), c.fixed) << c.height;
        // The device height stays the real window's height even while the logical screen is fixed
        // at 720.
        EXPECT_EQ(Scene().GetDeviceHeight(), c.height);
    }
    // The system metrics outlive the scene, so they are put back before another test reads them.
    platform::ResetSystemTables();
}

TEST_F(TableSceneTest, ASmallScreenGetsAFixedLogicalScreenFromTheStart)
{
    // The height is faked only around NewApp and put back before the scene starts, so for the fake
    // to count, the app has to read it while it is being made.
    platform::SetSystemMetricForTest(SM_CYSCREEN, 600);
    NewApp();
    platform::ResetSystemTables();
    UseTestSkin();
    StartScene(1024, 600);
    EXPECT_EQ(Scene().GetLogicalWidth(), 780);
    EXPECT_EQ(Scene().GetLogicalHeight(), 720);
    EXPECT_EQ(Scene().IsLogicalSizeFixed(), 1);
}

TEST_F(TableSceneTest, SeatsSitOnTheirSidesFromTheOwnChair)
{
    struct Case {
        int own;
        int left, right;
    };
    // From the own chair the left seat is the next number and the right seat the one after that,
    // wrapping at three: chair 1 has 2 on its left and 0 on its right.
    for (const Case c : {Case{0, 1, 2}, Case{1, 2, 0}, Case{2, 0, 1}}) {
        // The own chair comes from the launch string, so it is formatted and parsed again for each
        // case. Sides need no started scene.
        LaunchFields fields = fwtest::PlayerFields(0, kUserId, c.own);
        app->SetCommandLine(FormatLaunchString(fields));
        ASSERT_EQ(app->ParseLaunchString(), 1);
        EXPECT_EQ(Scene().SeatToSide(c.own), kSideBottom);
        EXPECT_EQ(Scene().SeatToSide(c.left), kSideLeft) << c.own;
        EXPECT_EQ(Scene().SeatToSide(c.right), kSideRight) << c.own;
        EXPECT_EQ(Scene().SideToSeat(kSideLeft), c.left);
        EXPECT_EQ(Scene().SideToSeat(kSideRight), c.right);
        EXPECT_EQ(Scene().SideToSeat(kSideBottom), c.own);
        // Three seats leave the top side empty, and the answer for it is -1 and not a seat.
        EXPECT_EQ(Scene().SideToSeat(kSideTop), -1);
        EXPECT_EQ(Scene().SeatToSide(3), -1);
        // The turn passes to the right: after chair 1 comes chair 0, and before it came chair 2.
        EXPECT_EQ(Scene().NextTurnSeat(c.own), c.right);
        EXPECT_EQ(Scene().PrevTurnSeat(c.own), c.left);
    }
    // A chair off this table (a launch string naming chair 5) seats nobody.
    LaunchFields fields = fwtest::PlayerFields(0, kUserId, 5);
    app->SetCommandLine(FormatLaunchString(fields));
    ASSERT_EQ(app->ParseLaunchString(), 1);
    // The launch string still parses, but its chair is turned into -1, and without an own chair no
    // seat has a side. Callers must therefore expect -1 from both functions.
    EXPECT_EQ(Scene().OwnChair(), -1);
    EXPECT_EQ(Scene().SeatToSide(0), -1);
    EXPECT_EQ(Scene().Seat(5), nullptr);
    EXPECT_EQ(Scene().Seat(-1), nullptr);
    // Cards run from 0 to 79, so 80 is the first index past the end.
    EXPECT_EQ(Scene().Card(80), nullptr);
    EXPECT_EQ(Scene().Card(-1), nullptr);
}

TEST_F(TableSceneTest, LayoutPointsFollowTheView)
{
    UseTestSkin();
    StartScene(1024, 768);
    struct Size {
        int32_t w, h;
    };
    // The second size shows that the points are worked out again at each layout and not kept from
    // the start.
    for (const Size s : {Size{1024, 768}, Size{1280, 1000}}) {
        MemoryCanvas dc(s.w, s.h, 0);
        Scene().OnResize(&dc.dc, s.w, s.h);
        Scene().OnLayout();
        const int32_t w = s.w, h = s.h;
        // At both heights the view is as large as the window, so the points below can be given in
        // window pixels.
        ASSERT_EQ(Scene().GetViewWidth(), w);
        ASSERT_EQ(Scene().GetViewHeight(), h);
        struct Point {
            const char* what;
            const Entity* entity;
            int32_t x, y;
        };
        const Entity* askButton = Scene().m_askCardsButton->GetEntity();
        // The divisions are whole-number ones and their order counts: at a width of 1024 the base
        // score label stands at 2 * 1024 / 5 - 30 = 379. The wall takes 2 pixels a card to the
        // left, so card 79 is 79 * 2 = 158 pixels left of card 0, at 434 against 592.
        const std::vector<Point> points = {
            {"own seat", Scene().Seat(0)->Board(), w / 2, h - 25},
            {"left seat", Scene().Seat(1)->Board(), 25, 150},
            {"right seat", Scene().Seat(2)->Board(), w - 25, 150},
            {"start button", Scene().m_startButton->GetEntity(), w / 2, h - 160},
            {"ask-to-see button", askButton, askButton->GetWidth() / 2, h - askButton->GetHeight() / 2},
            {"wait tip", Scene().m_waitTip, w / 2, h / 2},
            {"auto-play banner", Scene().m_autoPlayBanner, w / 2, h / 2},
            {"drawn-hand mark", Scene().m_drawnHandMark, w / 2, h / 3 + 63},
            {"turn-up mark", Scene().m_fanXinWaitMark, w / 2, h / 3 - 103},
            {"base score", Scene().m_baseScoreLabel, 2 * w / 5 - 30, 15},
            {"base silver", Scene().m_baseSilverLabel, 3 * w / 5 - 10, 15},
            {"screenshot button", Scene().m_screenshotButton->GetEntity(), w - 33, h - 15},
            {"sort button", Scene().m_sortButton->GetEntity(), w - 100, h - 15},
            {"auto-play button", Scene().m_autoPlayButton->GetEntity(), w - 167, h - 15},
            {"wall label", Scene().m_wallLabel, w / 2 - 50, h / 3 - 103},
            {"second wall label", Scene().m_wallLabel2, w / 2 + 50, h / 3 - 103},
            {"wall counter", Scene().m_wallCounter->GetAnchor(), w / 2 - 18, h / 3 - 103},
            {"seal", Scene().m_sealPicture, w / 2, h / 3 + 129},
            {"relief button", Scene().m_reliefButton->GetEntity(), w / 2, h / 2},
            {"base score counter", Scene().m_baseScoreCounter->GetAnchor(), 2 * w / 5, 15},
            {"first wall card", Scene().Card(0)->Sprite(), w / 2 + 80, h / 3},
            {"last wall card", Scene().Card(79)->Sprite(), w / 2 + 80 - 158, h / 3},
        };
        for (const Point& p : points) {
            ASSERT_NE(p.entity, nullptr) << p.what;
            EXPECT_EQ(p.entity->GetX(), p.x) << p.what << " at " << w << " x " << h;
            EXPECT_EQ(p.entity->GetY(), p.y) << p.what << " at " << w << " x " << h;
        }
        // The action bar: beside the own hand, above the own seat.
        const Entity* bar = Scene().m_actionBar->GetEntity();
        const SeatEntity* own = Scene().Seat(0);
        // The bar's position depends on its own size. A bar 200 pixels wide in a view of 1024
        // would stand at 512 + (200 + 126) / 2 + 20 = 695. Vertically half its height is rounded
        // up and taken from the own seat's top edge together with 231.
        EXPECT_EQ(bar->GetX(), w / 2 + (bar->GetWidth() + 126) / 2 + 20);
        EXPECT_EQ(bar->GetY(), own->Board()->GetTop() - (bar->GetHeight() + 1) / 2 - 231);
        // The wall keeps its order: the lowest index stays rightmost.
        EXPECT_GT(Scene().Card(0)->Sprite()->GetX(), Scene().Card(1)->Sprite()->GetX());
    }
}

TEST_F(TableSceneTest, StartShowsTheStartButtonToAPlayerBetweenHands)
{
    UseTestSkin();
    StartScene();
    EXPECT_TRUE(Scene().m_startButton->IsVisible());
    EXPECT_FALSE(Scene().m_askCardsButton->IsVisible());
    EXPECT_TRUE(Scene().m_screenshotButton->IsVisible());
    EXPECT_FALSE(Scene().m_sortButton->IsVisible());
    EXPECT_FALSE(Scene().m_actionBar->IsVisible());
    // With no hand running, every card lies in the wall and can be seen.
    for (CardEntity* card : Scene().m_cards) {
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->GetState(), kCardStateWall);
        EXPECT_TRUE(card->Sprite()->IsVisible());
    }
    // The names on the seats must be those of the app's seat records, with the seat number as the
    // index of both.
    for (int seat = 0; seat < kTableSeats; ++seat)
        EXPECT_STREQ(Scene().Seat(seat)->GetName(), app->GetSeatRecord(seat)->name);
}

TEST_F(TableSceneTest, TheStartShowsWhatTheRoleAndTheRunningHandAllow)
{
    struct Case {
        const char* name;
        int lookerOn, inProgress, handRunning;
        bool laidOut, startButton, askCardsButton;
    };
    // The third row keeps the two flags apart: a game in progress is enough to hide the start
    // button, but only a running hand gets laid out. The ask button needs both a looker-on and a
    // running hand.
    const Case cases[] = {
        {"a player between hands", 0, 0, 0, false, true, false},
        {"a player in a running hand", 0, 1, 1, true, false, false},
        {"a player whose game runs between hands", 0, 1, 0, false, false, false},
        {"a looker-on between hands", 1, 0, 0, false, false, false},
        {"a looker-on in a running hand", 1, 0, 1, true, false, true},
    };
    UseTestSkin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchFields fields = fwtest::PlayerFields(0, kUserId, kOwnChair);
        fields.lookerOn = c.lookerOn;
        app->SetCommandLine(FormatLaunchString(fields));
        // The role is part of the launch string, so it has to be parsed before the start that
        // depends on it.
        ASSERT_EQ(app->ParseLaunchString(), 1);
        app->SetGameInProgress(c.inProgress);
        app->store.handRunning = c.handRunning;
        // Set before StartScene here, so that the SetupHand made by the start itself is recorded.
        Scene().record = true;
        Scene().calls.clear();
        Scene().events.clear();
        StartScene();
        EXPECT_EQ(Scene().calls, c.laidOut ? std::vector<std::string>{"SetupHand"} : std::vector<std::string>{});
        EXPECT_EQ(Scene().m_startButton->IsVisible(), c.startButton);
        EXPECT_EQ(Scene().m_askCardsButton->IsVisible(), c.askCardsButton);
        // The window comes to the front again three seconds after the start.
        RunFrames(2940);
        EXPECT_EQ(std::count(Scene().events.begin(), Scene().events.end(), uint32_t(kEvToFront)), 0);
        RunFrames(90);
        EXPECT_EQ(std::count(Scene().events.begin(), Scene().events.end(), uint32_t(kEvToFront)), 1);
        // Ends this start, since the next row starts the same scene again with another role.
        Scene().Cleanup();
    }
}

TEST_F(TableSceneTest, MissingCursorsAndSoundsDoNotStopTheTable)
{
    // The test skin has neither cursors nor sounds: both are logged or
    // skipped, and the table starts.
    UseTestSkin();
    StartScene();
    // A cursor the skin lacks is looked up as null, so code that sets a cursor has to be ready for
    // that.
    EXPECT_EQ(ResourceManager::Instance().FindCursor("标准"), nullptr);
    RunFrames(300);
    EXPECT_TRUE(Scene().IsInitialised());
}

TEST_F(TableSceneTest, AMissingPackageEndsTheProgramWithAMessage)
{
    UseTestSkin();
    // The name on disk is in UTF-8, hence the conversion, while the box's text is searched for the
    // literal as it stands.
    std::filesystem::remove(std::filesystem::path(programDir) / "skins" / "Common" /
                            platform::GbkToUtf8("等待操作.pps"));
    // The box that says so, where the dying run can show it.
    platform::SetMessageBoxHook([](const char* text, const char*, UINT) {
        // The hook prints to stderr because the death test compares that stream. If the box does
        // not name the package it prints a different text, and the match fails.
        std::fprintf(stderr, "%s\n", text && std::strstr(text, "等待操作.pps") ? "box names the package" : "box");
        return IDOK;
    });
    // EXPECT_EXIT runs the start in a child process and requires exit code 1 together with the
    // printed text, so the test program itself goes on.
    EXPECT_EXIT(StartScene(), testing::ExitedWithCode(1), "box names the package");
}

TEST_F(TableSceneTest, ThePlayCursorShowsOnlyWhenTheOwnDiscardIsDue)
{
    const std::filesystem::path client = CLIENT_BUILD_DIR;
    // The test skin has no cursors, so this test takes the skin built with the client, and the
    // module directory has to point there too.
    app->OverrideModuleDir(client.string() + "/");
    UseSkinAt(client / "skins" / "Common");
    StartScene();
    HCURSOR play = ResourceManager::Instance().FindCursor("出牌");
    HCURSOR standard = ResourceManager::Instance().FindCursor("标准");
    ASSERT_NE(play, nullptr);
    // If both names gave the same cursor, the comparison below would pass whatever the scene did.
    ASSERT_NE(play, standard);
    struct Case {
        const char* what;
        int activeSeat;
        int32_t phase;
        bool playCursor;
    };
    // The first row meets both conditions, the own seat active and the discard phase; each other
    // row breaks just one of them.
    const Case cases[] = {
        {"the own discard is due", kOwnChair, kPhaseDiscard, true},
        {"a card lies open", kOwnChair, kPhaseCardOpen, false},
        {"another seat discards", kOwnChair + 1, kPhaseDiscard, false},
        {"no hand", kOwnChair, kPhaseIdle, false},
    };
    for (const Case& c : cases) {
        // Changing the seat and the phase is not enough by itself; the event posted below makes
        // the scene choose the cursor again.
        app->store.SetActiveSeat(c.activeSeat);
        Scene().m_phase = c.phase;
        // As a card reports the end of a drag.
        World().PostMessage(kEvViewDiscards, MessageData{});
        Scene().PumpMessages();
        EXPECT_EQ(Scene().GetMouseController()->GetCursor(), c.playCursor ? play : standard) << c.what;
    }
}

TEST_F(TableSceneTest, NoPictureButtonOfTheTableHasATip)
{
    UseTestSkin();
    StartScene();
    const ImageStateButton* buttons[] = {Scene().m_screenshotButton, Scene().m_autoPlayButton, Scene().m_sortButton,
                                         Scene().m_reliefButton};
    for (const ImageStateButton* button : buttons) {
        ASSERT_NE(button, nullptr);
        const ControlRecord* record = button->GetRecord();
        ASSERT_NE(record, nullptr);
        const ControlMessage* hover = record->GetEventSlot(kSlotHover);
        const ControlMessage* leave = record->GetEventSlot(kSlotLeave);
        // A slot may be empty or hold another message; what must not be there is code 91 on hover
        // or 92 on leave.
        EXPECT_TRUE(!hover || hover->code != 91) << button->GetControlId();
        EXPECT_TRUE(!leave || leave->code != 92) << button->GetControlId();
        EXPECT_TRUE(button->GetTipText().IsEmpty());
    }
}

TEST_F(TableSceneTest, ASeatsFireworkPlaysAtEachShowAndThenGoes)
{
    UseTestSkin();
    StartScene();
    SeatEntity* seat = Scene().Seat(1);
    // The seat keeps the effect's id among its marks, and the entity is looked up once before the
    // first show.
    Entity* firework = World().FindEntity(seat->Marks().huEffect);
    ASSERT_NE(firework, nullptr);
    // The second round uses the same entity pointer, so the firework has to be hidden after a show
    // and not destroyed, or it could not play again.
    for (int show = 1; show <= 2; ++show) {
        seat->ShowHuPoints(3);
        // It is visible 60 ms after the show and gone 600 ms later.
        RunFrames(60);
        EXPECT_TRUE(firework->IsVisible()) << "show " << show << " plays";
        RunFrames(600);
        EXPECT_FALSE(firework->IsVisible()) << "show " << show << " leaves nothing on the table";
    }
}

TEST_F(TableSceneTest, TheTableAtRestOnTheTestSkin)
{
    UseTestSkin();
    StartScene(1024, 768);
    LayAHand(Scene());
    Scene().m_actionBar->Show();
    for (TextButton* button : Scene().m_actionButtons)
        button->Show();
    const QImage shot = Shot("table_test_skin.png");
    // Each picture where it belongs: a face of the own hand, a back of the
    // left hand, the own first discard and the open card.
    const auto near = [&](QPoint p, uint32_t colour) {
        // Splits the 0xRRGGBB colour into its channels and allows each a difference of up to 23.
        // For an expected red of 32, a pixel with 55 passes and one with 56 does not.
        const QRgb c = shot.pixel(p);
        const int r = int(colour >> 16 & 0xff), g = int(colour >> 8 & 0xff), b = int(colour & 0xff);
        return std::abs(qRed(c) - r) < 24 && std::abs(qGreen(c) - g) < 24 && std::abs(qBlue(c) - b) < 24;
    };
    const SeatEntity* own = Scene().Seat(0);
    // The expected places come from the same slot functions and seat frames as the cards use, so
    // the check moves with the layout. The pixel is taken 40 below the slot's point, on the card's
    // face.
    const POINT slot = HandSlot(own->Frame(), 0, 0);
    EXPECT_TRUE(near(QPoint(slot.x, slot.y + 40), testskin::FaceColour(1))) << "a small 1 at the left of the hand";
    const POINT back = Scene().Seat(1)->Frame().anchor;
    // The stack's last card lies on top, 21 pixels above the anchor; its
    // middle is clear of the rims of the cards below.
    EXPECT_TRUE(near(QPoint(back.x, back.y - 30), testskin::PictureColour(testskin::IndexOf("大字牌背面3"))))
        << "a back on top of the left hand";
    // Slot 0 is the first discard; the expected colour is that of card 15's kind, as the sample
    // hand discards that card first.
    const POINT discard = DiscardSlot(own->Frame(), 0);
    EXPECT_TRUE(near(QPoint(discard.x, discard.y + 40), testskin::FaceColour(CardKindOf(15))))
        << "the own first discard at the right edge";
    const POINT open = OpenSlot(Scene().Seat(2)->Frame());
    EXPECT_TRUE(near(QPoint(open.x, open.y), testskin::FaceColour(CardKindOf(3)))) << "the right seat's open card";
}

TEST_F(TableSceneTest, TheTableAtRestOnTheGeneratedSkin)
{
    const std::filesystem::path client = CLIENT_BUILD_DIR;
    // Stops here if the skin has not been built, before the lookups below fail one by one.
    ASSERT_TRUE(std::filesystem::exists(client / "skins" / "Common" / "pal.quad"));
    app->OverrideModuleDir(client.string() + "/");
    UseSkinAt(client / "skins" / "Common");
    StartScene(1024, 768);
    // Everything the scene asks of the skin is there: looked up directly, as
    // the log beside the programs is shared by every test that runs.
    for (int i = 0; i < kScenePictureCount; ++i)
        EXPECT_NE(Scene().Picture(ScenePicture(i)), 0u) << kScenePackages[i];
    for (const char* name : {named_picture::kTeaCup, named_picture::kOffline, named_picture::kHalo,
                             named_picture::kWallLeft, named_picture::kWallCards, named_picture::kWallDigits,
                             named_picture::kSeal, named_picture::kScreenshotButton, named_picture::kAutoPlayButton,
                             named_picture::kSortButton, named_picture::kReliefButton})
        EXPECT_NE(Scene().GetImageRefByName(name, 0).imageId, 0u) << name;
    for (const SceneCursor& cursor : kSceneCursors)
        EXPECT_NE(ResourceManager::Instance().FindCursor(cursor.name), nullptr) << cursor.name;
    LayAHand(Scene());
    Shot("table_generated_skin.png");
    for (TextButton* button : Scene().m_actionButtons) {
        // Shown and enabled without a real claim, so that the second picture has the whole action
        // bar on it.
        button->Show();
        button->SetEnabled(1);
    }
    Scene().m_actionBar->Show();
    Scene().Seat(0)->ShowHuCounter();
    Scene().Seat(0)->ShowHuPoints(12);
    // Lets the points and their effects run on for 900 ms before the picture is taken.
    RunFrames(900);
    Shot("table_generated_skin_claim.png");
    // 649 is just below the limit of 650, so the third picture shows the table on the fixed
    // logical screen.
    MemoryCanvas small(1000, 649, 0);
    Scene().OnResize(&small.dc, 1000, 649);
    // The resize changes the logical size, and OnLayout then moves the controls to it before the
    // picture is taken.
    Scene().OnLayout();
    Shot("table_generated_skin_low.png");
}

}  // namespace
