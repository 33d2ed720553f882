// The engine core: its life cycle, the three buffers and the stretch to the
// device, the frame, the message pump with the system messages and the input
// it passes to the mouse controller.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/foundation/engine_log.h"
#include "engine/foundation/game_screen.h"
#include "engine/foundation/script_loader.h"
#include "engine/runtime/image_entity.h"
#include "platform/base/paths.h"
#include "platform/gui/wnd.h"
#include "tests/engine/runtime/core_fixture.h"
#include "tests/engine/runtime/world_fixture.h"

namespace {

using namespace core_test;

// Each test drives the core through its public calls and then reads the buffers, the world or the
// lists of the recording fixture. Attach comes first, since it sets up the screen and the mouse
// controller that most of the checks need.
class Core : public CoreTest {};

// The colour within the blend's rounding (full weight gives 254).
testing::AssertionResult Near(COLORREF got, COLORREF want)
{
    // Testing the difference both ways makes the tolerance symmetric without abs: 254 against 255
    // gives -1 and 1, both within 2.
    const auto close = [](int a, int b) { return a - b <= 2 && b - a <= 2; };
    if (close(GetRValue(got), GetRValue(want)) && close(GetGValue(got), GetGValue(want)) &&
        close(GetBValue(got), GetBValue(want)))
        return testing::AssertionSuccess();
    // In hex a COLORREF reads blue, green, red from the left, so pure red prints as ff and pure
    // blue as ff0000.
    return testing::AssertionFailure() << std::hex << got << " is not near " << want;
}

// A script engine as the script library builds it: an engine object of the
// world that also takes ".script" resources.
class FakeScriptEngine : public EngineObject, public ScriptLoader {
public:
    // Nothing is loaded; the tests only need an object that the core and the resource manager can
    // both point to.
    int LoadScripts(const ScriptValue&) override { return 0; }
};

// Has the signature of the createScriptEngine hook. The world owns the object through the
// unique_ptr, so the returned pointer is a plain view of its ScriptLoader side and must not be
// deleted by the caller.
ScriptLoader* MakeFakeScriptEngine(ZuzoZizoSystem& core)
{
    return core.World().RegisterObject(std::make_unique<FakeScriptEngine>());
}

TEST_F(Core, InitRegistersTheMouseControllerHoldsTheRegistryAndSetsTheDefaults)
{
    // Taken before Attach, so the check counts only the reference this core adds, whoever else
    // holds the registry.
    const int references = ResourceManager::Instance().GetRefCount();
    // The hook must be in place before Attach, during which the core asks for its script engine.
    // It is cleared right after, because the tool table outlives this core and the next Attach
    // would build a fake engine too.
    CoreTools().createScriptEngine = &MakeFakeScriptEngine;
    Attach(200, 100);
    CoreTools().createScriptEngine = nullptr;
    EXPECT_EQ(ResourceManager::Instance().GetRefCount(), references + 1);
    ASSERT_NE(core.GetMouseController(), nullptr);
    EXPECT_EQ(core.GetMouseControllerObject(), core.GetMouseController());
    EXPECT_EQ(core.GetWorld(), &World());
    EXPECT_EQ(World().GetFrameInterval(), 30);
    EXPECT_EQ(core.GetMouseSpeed(), 5);
    EXPECT_EQ(World().GetObjectCount(), 2);  // the mouse controller and the script engine
    ASSERT_NE(core.GetScriptEngine(), nullptr);
    // The core and the resource manager must name the same engine, or resource loading would reach
    // a different one than the core reports.
    EXPECT_EQ(core.GetScriptEngine(), ResourceManager::Instance().GetScriptEngine());
    const TextStyle& font = core.GetTextRenderer()->Style();
    EXPECT_STREQ(font.face, "宋体");
    EXPECT_EQ(font.height, 20);
    EXPECT_EQ(font.weight, 400);
    EXPECT_EQ(font.wrap, 1);
    // Attach gets no logical size here, so the logical screen takes the window's 200 by 100.
    EXPECT_EQ(core.GetLogicalWidth(), 200);
    EXPECT_EQ(core.GetDeviceHeight(), 100);
    EXPECT_TRUE(core.IsInitialised());

    // World() is still queried after this call, so the clean-up empties the world but leaves the
    // object itself usable.
    core.Cleanup();
    EXPECT_EQ(hostView.killed, 1);
    EXPECT_EQ(ResourceManager::Instance().GetRefCount(), references);
    EXPECT_EQ(ResourceManager::Instance().GetScriptEngine(), nullptr);  // it went with the world
    EXPECT_EQ(World().GetControlCount(), 0);
    EXPECT_EQ(core.GetMouseController(), nullptr);
    // Input after the clean-up finds no controller and does nothing.
    core.OnMouseMove(0, 5, 5);
    core.OnLButtonDown(0, 5, 5);
}

TEST_F(Core, OnlyMovesAreTakenFromViewPixelsToLogicalOnes)
{
    // The wanted points are x * logicalW / deviceW cut to whole pixels: 512 * 780 / 1024 is 390,
    // and 1023 * 780 / 1024 is 779.2, so the last device pixel lands on 779, the last logical one,
    // and not outside the screen.
    const struct {
        int32_t deviceW, deviceH, logicalW, logicalH, x, y, wantX, wantY;
    } cases[] = {
        {1024, 768, 780, 720, 512, 384, 390, 360},
        {1024, 768, 780, 720, 1023, 767, 779, 719},
        {640, 480, 0, 0, 512, 384, 512, 384},  // the logical size follows the window
    };
    for (const auto& c : cases) {
        // A new core for each row keeps the pointer position and the fixed size of one case out of
        // the next.
        RecordingCore fresh;
        fresh.InitDefaults();
        // Zero stands for no fixed logical size. The size is set without a device context and
        // before InitScreen, so the first buffers are already built for it.
        if (c.logicalW)
            fresh.SetLogicalSize(nullptr, c.logicalW, c.logicalH, 1);
        fresh.Init();
        fresh.InitScreen(&window.dc, c.deviceW, c.deviceH);
        fresh.OnMouseMove(0, c.x, c.y);
        const MouseState& state = fresh.GetMouseController()->State();
        EXPECT_EQ(state.x, c.wantX) << c.deviceW << " " << c.logicalW;
        EXPECT_EQ(state.y, c.wantY) << c.deviceW << " " << c.logicalW;
        // A press reports where the last move went, whatever its own point.
        fresh.OnLButtonDown(0, c.x + 100, c.y + 100);
        // Had the press been converted from its own point, the first row would show 612 * 780 /
        // 1024 = 466 instead of 390.
        EXPECT_EQ(state.x, c.wantX);
        // The controller goes with the clean-up, so state may not be read past this point.
        fresh.Cleanup();
    }
}

TEST_F(Core, AWindowOfNothingNeitherDividesNorBuildsBuffers)
{
    Attach(0, 0);
    EXPECT_EQ(core.GetDeviceBuffer(), nullptr);
    EXPECT_EQ(core.GetLogicalBuffer(), nullptr);
    core.OnMouseMove(0, 300, 200);
    EXPECT_EQ(Mouse().State().x, 300);
    // A negative result means that no frame was drawn; here there is no buffer to draw into.
    EXPECT_LT(core.Render(), 0);
    core.Present(&window.dc);
    // A fixed logical size in a window of nothing: moves stay as they come.
    core.OnResize(&window.dc, 0, 0);
    // Scaling a move would now divide by a device width of 0, so 40 has to come through unscaled
    // although a logical width of 780 is set.
    core.SetLogicalSize(&window.dc, 780, 720, 1);
    core.OnMouseMove(0, 40, 50);
    EXPECT_EQ(Mouse().State().x, 40);
    EXPECT_EQ(core.GetDeviceBuffer(), nullptr);
}

TEST_F(Core, AFrameWithoutChangeKeepsThePreviousOutputAndPresentsItAgain)
{
    Attach(64, 48);
    GameScreen& screen = *core.GetScreen();
    screen.SetBackgroundColor(RGB(200, 10, 10), 0);
    ASSERT_EQ(core.Render(), 0);
    CDC* output = core.GetOutput();
    ASSERT_EQ(output, core.GetLogicalBuffer());  // the sizes agree: no stretch
    // The first call after a drawn frame answers 1 and uses up that news; a second call without a
    // new frame answers 0.
    EXPECT_EQ(core.OnAfterRender(), 1);
    EXPECT_EQ(core.OnAfterRender(), 0);

    // Nothing changed since the last frame, so Render draws nothing and reports a negative result.
    // The output pointer must survive this, because a repaint of the window still needs the old
    // picture.
    EXPECT_LT(core.Render(), 0);
    EXPECT_EQ(core.GetOutput(), output);
    EXPECT_EQ(core.OnAfterRender(), 0);
    // The view starts black, so the background colour can only come from Present; the far corner
    // checks that the whole size was copied.
    MemoryCanvas view(64, 48, RGB(0, 0, 0));
    core.Present(&view.dc);
    EXPECT_EQ(view.At(5, 5), RGB(200, 10, 10));
    EXPECT_EQ(view.At(63, 47), RGB(200, 10, 10));
}

TEST_F(Core, AHiddenMainWindowRunsFramesButDrawsNothing)
{
    Attach(64, 48);
    core.GetScreen()->SetBackgroundColor(RGB(0, 200, 0), 0);
    frame->ShowWindow(SW_HIDE);
    // The result is 0 as for a drawn frame, so the caller can't tell from it that drawing was
    // skipped; only the untouched pixel shows it.
    EXPECT_EQ(core.Render(), 0);
    EXPECT_NE(core.GetLogicalBuffer()->GetPixel(5, 5), RGB(0, 200, 0));
    frame->ShowWindow(SW_SHOW);
    // The background was changed while the window was visible, but no frame drew it. The change
    // has to stay pending over the hidden frame to appear now.
    EXPECT_EQ(core.Render(), 0);
    EXPECT_EQ(core.GetLogicalBuffer()->GetPixel(5, 5), RGB(0, 200, 0));
}

TEST_F(Core, TheLogicalScreenIsStretchedOverTheWholeDevice)
{
    // The two scales differ, 1024 / 780 across and 768 / 720 down, so the test also fails if the
    // stretch keeps the proportions.
    Attach(1024, 768, 780, 720);
    // Two pictures of 390 pixels centred on 195 and 585 cover columns 0 to 389 and 390 to 779, the
    // whole logical width without a gap.
    const uint32_t left = AddPlainPicture("stretch_left", 390, 720, Opaque(255, 0, 0));
    const uint32_t right = AddPlainPicture("stretch_right", 390, 720, Opaque(0, 0, 255));
    for (auto [id, x] : {std::pair{left, 195}, std::pair{right, 585}})
        core.ShowEntity(core.CreateImageEntity(1, x, 360, id, 0, 0, 0, 0, 0, "", 0xff00ff), 1);
    ASSERT_EQ(core.Render(), 0);
    // The logical and device sizes differ, so the output is the stretched device buffer and not
    // the logical one.
    ASSERT_EQ(core.GetOutput(), core.GetDeviceBuffer());
    MemoryCanvas view(1024, 768, RGB(0, 0, 0));
    core.Present(&view.dc);
    EXPECT_TRUE(Near(view.At(0, 0), RGB(255, 0, 0)));
    EXPECT_TRUE(Near(view.At(400, 700), RGB(255, 0, 0)));
    EXPECT_TRUE(Near(view.At(620, 100), RGB(0, 0, 255)));
    EXPECT_TRUE(Near(view.At(1023, 767), RGB(0, 0, 255)));
    // Where the halves meet the filter mixes them.
    const COLORREF seam = view.At(512, 384);
    // Logical column 390 maps to 390 * 1024 / 780 = 512, so this pixel lies right at the seam and
    // must hold some of both colours.
    EXPECT_GT(GetRValue(seam), 0);
    EXPECT_GT(GetBValue(seam), 0);
}

std::vector<uint32_t> Pixels(CDC& dc, int32_t width, int32_t height)
{
    // The bitmap selected in dc must be 32 bits deep and exactly this size, because GetBitmapBits
    // copies its rows one after another; another width would shift every following row. The cast
    // comes before the multiplication so that it runs in size_t.
    std::vector<uint32_t> pixels(std::size_t(width) * height);
    GetBitmapBits(*dc.GetCurrentBitmap(), LONG(pixels.size() * 4), pixels.data());
    // The fourth byte is no part of the colour and may differ between two equal pictures, so it is
    // cleared before they are compared.
    for (uint32_t& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

// The core stretches only the changed areas of each frame, and the result has to equal one stretch
// of the whole screen. HALFTONE mixes neighbouring source pixels, so a changed pixel also affects
// device pixels around it; an area cut too tightly would leave differences along its edges.
TEST_F(Core, StretchingWhereTheFrameChangedGivesTheWholeStretch)
{
    Attach(1024, 768, 780, 720);
    // The colours change from pixel to pixel, so a piece stretched with a slightly wrong offset or
    // scale can't look right by chance.
    const uint32_t felt = AddPicture("stretch_felt", 64, 48, 1, [](int, int x, int y) {
        return Opaque(uint8_t(x * 4), uint8_t(100 + y), uint8_t((x * y) % 256));
    });
    const ImageRef background = core.GetImageRef(felt, 0);
    core.SetBackgroundImage(&background);
    const uint32_t card = AddPicture("stretch_card", 31, 57, 1, [](int, int x, int y) {
        return (x + y) % 3 ? Opaque(250, 250, 240) : Opaque(200, 0, 0);
    });
    std::vector<Entity*> cards;
    for (int i = 0; i < 5; ++i) {
        cards.push_back(core.CreateImageEntity(1, 100 + i * 120, 300, card, 0, 0, 0, 0, 0, "", 0xff00ff));
        core.ShowEntity(cards.back(), 1);
    }
    ASSERT_EQ(core.Render(), 0);
    // The movement differs by card and by frame: card 0 goes 13 to the left each time and card 4
    // goes 15 to the right, while the vertical step grows from -6 to 19. Old and new places
    // overlap in many ways, and the growing rotation gives slanted outlines.
    for (int frame = 1; frame <= 6; ++frame) {
        for (std::size_t i = 0; i < cards.size(); ++i) {
            cards[i]->MoveBy(int32_t(i) * 7 - 13, frame * 5 - 11);
            cards[i]->RotateBy(frame * 3.0);
            cards[i]->Redraw();
        }
        ASSERT_EQ(core.Render(), 0);
    }
    // The reference is the final logical buffer stretched in one call with the same sizes and
    // filter, so any difference comes from the stretching in parts.
    MemoryCanvas whole(1024, 768, RGB(0, 0, 0));
    whole.dc.SetStretchBltMode(HALFTONE);
    whole.dc.StretchBlt(0, 0, 1024, 768, core.GetLogicalBuffer(), 0, 0, 780, 720, SRCCOPY);
    const std::vector<uint32_t> want = Pixels(whole.dc, 1024, 768);
    const std::vector<uint32_t> got = Pixels(*core.GetDeviceBuffer(), 1024, 768);
    // Differences are counted and checked once, since a check for each of the 786432 pixels could
    // flood the output.
    std::size_t differ = 0;
    for (std::size_t i = 0; i < want.size(); ++i)
        differ += want[i] != got[i];
    EXPECT_EQ(differ, 0u);
}

TEST_F(Core, AResizeWithAFixedLogicalSizeRebuildsOnlyTheDeviceBuffer)
{
    Attach(1024, 768, 780, 720);
    // The handle identifies the buffer, so an equal handle after the resize shows that the logical
    // buffer was kept.
    const HDC logical = core.GetLogicalBuffer()->GetSafeHdc();
    core.OnResize(&window.dc, 800, 600);
    EXPECT_EQ(core.GetLogicalBuffer()->GetSafeHdc(), logical);
    EXPECT_EQ(core.GetLogicalWidth(), 780);
    EXPECT_EQ(core.GetDeviceWidth(), 800);
    CBitmap* device = core.GetDeviceBuffer()->GetCurrentBitmap();
    BITMAP info{};
    // The size is read from the bitmap itself, because the stored device width could be updated
    // without a new buffer being built.
    ASSERT_TRUE(device && device->GetBitmap(&info));
    EXPECT_EQ(info.bmWidth, 800);
    EXPECT_EQ(info.bmHeight, 600);

    // Without a fixed size the logical screen follows the window.
    RecordingCore following;
    following.InitDefaults();
    following.Init();
    following.InitScreen(&window.dc, 300, 200);
    following.OnResize(&window.dc, 320, 240);
    EXPECT_EQ(following.GetLogicalWidth(), 320);
    EXPECT_EQ(following.GetLogicalHeight(), 240);
    following.Cleanup();
}

// Untargeted messages: which hook takes them, and whether the data is left
// to the message.
TEST_F(Core, UntargetedMessagesGoToTheEventHookOrTheSystemMessages)
{
    Attach(64, 48);
    // The codes stand on both sides of two borders: 31 and 96 are the first and last system
    // messages, while 30, 97 and 210047 lie outside and belong to the event hook.
    for (uint32_t code : {30u, 97u, 31u, 96u, 210047u})
        World().PostMessage(code, MessageData::Text("data"));
    core.PumpMessages();
    // The hook sees the three outer codes in the order they were posted; 31 and 96 are missing
    // because the system messages took them.
    EXPECT_EQ(core.events, (std::vector<uint32_t>{30, 97, 210047}));
    EXPECT_EQ(core.eventTexts, (std::vector<std::string>{"data", "data", "data"}));
    EXPECT_EQ(World().GetMessageCount(), 0);
}

TEST_F(Core, UnansweredSystemMessagesAreLoggedWhileLoggingIsOn)
{
    Attach(64, 48);
    SYSTEMTIME day{};
    day.wYear = 2031, day.wMonth = 7, day.wDay = 9;
    // The clock is set before the path is built, since the log's name depends on the day; a fixed
    // date keeps the test away from the log of the real day.
    platform::SetManualLocalTime(day);
    const std::string path = platform::NativePath(GameLogPathForToday());
    // A file left by an earlier run would break the check that no log is written while logging is
    // off.
    std::remove(path.c_str());
    World().PostMessage(31, {});
    core.PumpMessages();
    EXPECT_FALSE(std::ifstream(path).good());
    core.SetLogging(1);
    World().PostMessage(96, {});
    core.PumpMessages();
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    EXPECT_NE(text.str().find("警告：一个未响应的系统回调命令:96"), std::string::npos);
    // Message 31 was pumped before logging was switched on, and it must not be written afterwards
    // either.
    EXPECT_EQ(text.str().find(":31"), std::string::npos);
    core.SetLogging(0);
    std::remove(path.c_str());
}

// The message state the mouse controller sends, naming a control.
MouseState StateFor(int32_t control, int32_t x = 0, int32_t y = 0, int32_t dx = 0, int32_t dy = 0)
{
    MouseState state;
    state.hoveredControl = control;
    state.x = x, state.y = y, state.dx = dx, state.dy = dy;
    return state;
}

TEST_F(Core, MessagesOnTheNamedControlChangeItsEntity)
{
    Attach(200, 150);
    Entity* e = core.CreateTextEntity(1, 50, 50, 20, 20, RGB(1, 2, 3), "");
    ControlRecord* record = core.CreateControlForEntity(e->GetId(), kRecordBindFlags);
    // The rows run in order on one entity, so each row gives the state after it and builds on the
    // one before. All messages carry the movement 7, -3, but only 45 uses it: 50 + 7 is 57 and 50
    // - 3 is 47.
    const struct {
        uint32_t code;
        double alpha;
        int32_t x, y;
        // The result tells whether the message's data may go: 1 lets it be freed, 0 leaves it
        // alone.
        int result;
    } cases[] = {
        {39, 0.3, 50, 50, 1}, {37, 1.0, 50, 50, 1}, {38, 0.8, 50, 50, 1}, {40, 1.0, 50, 50, 1},
        {45, 1.0, 57, 47, 1}, {36, 1.0, 57, 47, 0},
    };
    for (const auto& c : cases) {
        ControlMessage m{c.code, MessageData::CopyOf(StateFor(record->controlId, 0, 0, 7, -3)), 0};
        EXPECT_EQ(core.OnSystemMessage(m), c.result) << c.code;
        EXPECT_DOUBLE_EQ(e->GetAlpha(), c.alpha) << c.code;
        EXPECT_EQ(e->GetX(), c.x) << c.code;
        EXPECT_EQ(e->GetY(), c.y) << c.code;
    }
    // No data, no such control, or a control without entity: nothing, and the data may go.
    ControlRecord* loose = World().CreateControl();
    // The three messages fail at different steps: no state to read, no control with the number
    // 999, and a control that exists but has no entity bound to it.
    for (MessageData data : {MessageData{}, MessageData::CopyOf(StateFor(999)),
                             MessageData::CopyOf(StateFor(loose->controlId))}) {
        ControlMessage m{39, std::move(data), 0};
        EXPECT_EQ(core.OnSystemMessage(m), 1);
    }
    // Code 39 set the alpha to 0.3 in the table above, so an alpha still at 1.0 shows that none of
    // the three reached this entity.
    EXPECT_DOUBLE_EQ(e->GetAlpha(), 1.0);

    // 43 delivers the control's slot 25; an empty slot sends nothing.
    std::vector<Received> log;
    Recorder* target = World().RegisterObject(std::make_unique<Recorder>(&log));
    ControlMessage action{43, MessageData::CopyOf(StateFor(record->controlId)), 0};
    // Sent once with slot 25 empty and once more after it is filled. The single entry in the log
    // must come from the second call, and it arrives within the call, without pumping.
    core.OnSystemMessage(action);
    record->SetEventSlot(25, 4711, target->GetControlId(), MessageData::Text("slot"));
    core.OnSystemMessage(action);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].code, 4711u);
    EXPECT_EQ(log[0].text, "slot");
}

TEST_F(Core, DragMovesTheEntityToThePointInItsLayersCoordinates)
{
    Attach(200, 150);
    // The scene is larger than the 200 by 150 view, so the camera has room to stand away from the
    // scene's start.
    core.GetScreen()->SetSceneSize(400, 300);
    core.SetCameraPosition(150, 100);  // layer 1 scrolls: view (0, 0) is scene (50, 25)
    Entity* scrolled = core.CreateTextEntity(1, 10, 10, 8, 8, 0, "");
    Entity* fixed = core.CreateTextEntity(4, 10, 10, 8, 8, 0, "");
    for (Entity* e : {scrolled, fixed}) {
        ControlRecord* record = core.CreateControlForEntity(e->GetId(), kRecordBindFlags);
        ControlMessage drag{83, MessageData::CopyOf(StateFor(record->controlId, 30, 40)), 0};
        EXPECT_EQ(core.OnSystemMessage(drag), 1);
    }
    // The view's corner is 150 - 100 = 50 and 100 - 75 = 25 in the scene, so the pointer at 30, 40
    // becomes 80, 65 on the scrolling layer. Layer 4 stays with the view and takes 30, 40 as it
    // is.
    EXPECT_EQ(scrolled->GetX(), 80);
    EXPECT_EQ(scrolled->GetY(), 65);
    EXPECT_EQ(fixed->GetX(), 30);
    EXPECT_EQ(fixed->GetY(), 40);
}

TEST_F(Core, EdgeScrollingMovesTheCursorInsideAndTheCameraByTheMouseSpeed)
{
    Attach(200, 100);
    GameScreen& screen = *core.GetScreen();
    screen.SetSceneSize(1000, 1000);
    core.SetWindowOrigin(1000, 500);
    const int32_t control = core.CreateControlForEntity(core.CreateEmptyEntity(1, "")->GetId(), 0)->controlId;
    // An edge zone is ten pixels deep: x below 10 or above 190, y below 10 or above 90. The cursor
    // goes to the inner border of the zone plus the window origin, so x 200 gives 190 + 1000 =
    // 1190, and the other axis only gets the origin. The position 200 itself still counts, 201
    // doesn't.
    const struct {
        int32_t x, y;
        POINT cursor;
        int32_t dx, dy;
    } cases[] = {
        {200, 50, {1190, 550}, 5, 0},  // the right edge
        {190, 50, {-1, -1}, 0, 0},     // ten pixels in: nothing
        {201, 50, {-1, -1}, 0, 0},     // outside the view
        {0, 50, {1010, 550}, -5, 0},
        {9, 50, {1010, 550}, -5, 0},
        {10, 50, {-1, -1}, 0, 0},
        {100, 0, {1100, 510}, 0, -5},
        {100, 100, {1100, 590}, 0, 5},
        {100, 91, {1100, 590}, 0, 5},
        {100, 90, {-1, -1}, 0, 0},
    };
    for (const auto& c : cases) {
        // The camera goes back to 500, 500 for each row, so the expected shift is one step of the
        // mouse speed, 5, and doesn't add up over the rows.
        core.SetCameraPosition(500, 500);
        // No scrolling case puts the cursor at -1, -1, so finding it there afterwards means that
        // it was not moved.
        SetCursorPos(-1, -1);
        ControlMessage m{86, MessageData::CopyOf(StateFor(control, c.x, c.y)), 0};
        EXPECT_EQ(core.OnSystemMessage(m), 1);
        POINT cursor;
        GetCursorPos(&cursor);
        EXPECT_EQ(cursor.x, c.cursor.x) << c.x << "," << c.y;
        EXPECT_EQ(cursor.y, c.cursor.y) << c.x << "," << c.y;
        ScreenCamera camera;
        core.GetCamera(&camera);
        EXPECT_EQ(camera.centreX, 500 + c.dx) << c.x << "," << c.y;
        EXPECT_EQ(camera.centreY, 500 + c.dy) << c.x << "," << c.y;
    }
    // A corner scrolls both ways; an unknown control nothing.
    core.SetCameraPosition(500, 500);
    ControlMessage corner{86, MessageData::CopyOf(StateFor(control, 0, 0)), 0};
    core.OnSystemMessage(corner);
    ControlMessage unknown{86, MessageData::CopyOf(StateFor(9999, 0, 0)), 0};
    core.OnSystemMessage(unknown);
    ScreenCamera camera;
    core.GetCamera(&camera);
    // The corner takes one step of 5 on both axes. The unknown control was sent after it, so 490
    // here would mean that it scrolled too.
    EXPECT_EQ(camera.centreX, 495);
    EXPECT_EQ(camera.centreY, 495);
}

TEST_F(Core, EdgeScrollingOnAStretchedScreenPlacesTheCursorInViewPixels)
{
    // Both scales are exactly 2, so a cursor placed in logical pixels would be off by half.
    Attach(1024, 768, 512, 384);
    core.GetScreen()->SetSceneSize(2000, 2000);
    core.SetCameraPosition(1000, 1000);
    const int32_t control = core.CreateControlForEntity(core.CreateEmptyEntity(1, "")->GetId(), 0)->controlId;
    ControlMessage m{86, MessageData::CopyOf(StateFor(control, 512, 100)), 0};
    core.OnSystemMessage(m);
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 1004);  // (512 - 10) * 2
    // 100 is far from the upper and lower edges, so y is not pulled inwards but still has to be
    // scaled.
    EXPECT_EQ(cursor.y, 200);
}

TEST_F(Core, MessagesThatNameWhatGoesByIdNeverFreeTheirData)
{
    Attach(200, 150);
    std::vector<Received> log;
    bool destroyed = false;
    Recorder* object = World().RegisterObject(std::make_unique<Recorder>(&log));
    // The object can't be asked once it is deleted, so it reports its end through a flag that
    // belongs to the test.
    object->m_destroyed = &destroyed;
    Entity* entity = core.CreateEmptyEntity(1, "");
    ControlRecord* control = World().CreateControl();
    // The ids are copied now because the pointers are dead after the loop.
    const int32_t entityId = entity->GetId(), controlId = control->controlId;
    const struct {
        uint32_t code;
        int32_t id;
    } cases[] = {{93, object->GetControlId()}, {94, entityId}, {95, controlId}};
    for (const auto& c : cases) {
        // The posted copy waits in the queue while the direct call deletes its target at once.
        // When the queue is pumped later, the same id arrives a second time and must find nothing.
        World().PostMessage(c.code, MessageData::Word(c.id));
        ControlMessage m{c.code, MessageData::Word(c.id), 0};
        EXPECT_EQ(core.OnSystemMessage(m), 0) << c.code;
    }
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(core.FindEntity(entityId), nullptr);
    EXPECT_EQ(World().FindControl(controlId), nullptr);
    core.PumpMessages();  // the same ids again: gone, nothing happens

    // 85 takes a constant text as the cursor's name and leaves it alone.
    static const char name[] = "标准";
    // Borrow leaves the text with its owner, here a static array; freeing it would be an error,
    // which is why the result has to be 0.
    ControlMessage cursor{85, MessageData::Borrow(name), 0};
    EXPECT_EQ(core.OnSystemMessage(cursor), 0);
    World().PostMessage(85, MessageData::Borrow(name));
    core.PumpMessages();
    EXPECT_STREQ(name, "标准");
}

TEST_F(Core, ToolsAndTipsAnswerTheirMessages)
{
    Attach(200, 150);
    // The hooks are plain function pointers, so their lambdas can't capture anything and can only
    // reach static lists. The lists keep their contents between runs of the test and are cleared
    // first.
    static std::vector<std::string> popups;
    static std::vector<int32_t> frames;
    popups.clear(), frames.clear();
    CoreTools().showMessagePopup = [](ZuzoZizoSystem&, const char* text, uint32_t flags, uint32_t duration,
                                      int32_t x, int32_t y, int32_t w, int32_t h, uint32_t a, uint32_t b,
                                      int32_t target) {
        // All arguments go into one line, so a single comparison checks their values and their
        // order.
        char line[200];
        std::snprintf(line, sizeof line, "%s %u %u %d %d %d %d %u %u %d", text, flags, duration, x, y, w, h, a, b,
                      target);
        popups.push_back(line);
    };
    CoreTools().resetPressedButtons = [](ZuzoZizoSystem&, int32_t frame) { frames.push_back(frame); };
    ControlMessage error{88, MessageData::Text("脚本错误"), 0};
    EXPECT_EQ(core.OnSystemMessage(error), 1);
    ControlMessage reset{67, MessageData::Word(12), 0};
    EXPECT_EQ(core.OnSystemMessage(reset), 0);
    // Without data there is no frame to pass on, so the tool isn't called and frames keeps only
    // the 12.
    ControlMessage none{67, {}, 0};
    EXPECT_EQ(core.OnSystemMessage(none), 0);
    CoreTools().showMessagePopup = nullptr;
    CoreTools().resetPressedButtons = nullptr;
    // A script error asks for flags 1, a duration of 1000, the position -1000, -1000, the size 100
    // by 80, and no codes or target for the buttons.
    EXPECT_EQ(popups, (std::vector<std::string>{"脚本错误 1 1000 -1000 -1000 100 80 0 0 0"}));
    EXPECT_EQ(frames, (std::vector<int32_t>{12}));
    // Unset tools are done without.
    EXPECT_EQ(core.OnSystemMessage(error), 1);
    EXPECT_EQ(core.OnChatCommand("/logon"), 0);

    ControlMessage show{91, MessageData::Text("tip"), 0};
    EXPECT_EQ(core.OnSystemMessage(show), 7);
    ControlMessage hide{92, {}, 0};
    EXPECT_EQ(core.OnSystemMessage(hide), 5);
    // Only the show message adds a text; hiding needs no data and leaves the list as it is.
    EXPECT_EQ(core.tips, (std::vector<std::string>{"tip"}));
    for (uint32_t code : {66u, 68u, 81u, 87u}) {
        ControlMessage quiet{code, {}, 0};
        EXPECT_EQ(core.OnSystemMessage(quiet), 0) << code;
    }
}

TEST_F(Core, ThePointerReportGoesToTheChat)
{
    Attach(200, 150);
    ControlMessage report{82, MessageData::CopyOf(StateFor(5, 12, 34)), 0};
    EXPECT_EQ(core.OnSystemMessage(report), 1);
    ControlMessage empty{82, {}, 0};
    EXPECT_EQ(core.OnSystemMessage(empty), 1);
    // The state gives two lines, first the point and then the number of the hovered control. The
    // empty message adds none but is still answered with 1.
    EXPECT_EQ(chat.lines, (std::vector<std::string>{"MousePoint:(12,34)\r\n", "GetObject:5\r\n"}));
}

TEST_F(Core, AGeometryChangeMakesTheControllerLookAgainUnderThePointer)
{
    Attach(200, 150);
    Entity* e = core.CreateTextEntity(1, 50, 50, 20, 20, RGB(9, 9, 9), "");
    core.ShowEntity(e, 1);
    World().CreateControlOnEntity(e->GetId(), kRecordBindFlags)->SetEventSlot(kSlotEnter, 500, 0, {});
    core.OnMouseMove(0, 100, 100);
    // The entity is centred on 50, 50 and 20 pixels wide, so it ends near 60 and the pointer at
    // 100, 100 misses it.
    EXPECT_EQ(Mouse().State().hoveredEntity, 0);
    e->MoveTo(100, 100);
    e->Redraw();
    // The entity now lies under a pointer that hasn't moved. Neither moving nor redrawing it makes
    // the controller look again, so the hover is out of date until message 84 is pumped.
    EXPECT_EQ(Mouse().State().hoveredEntity, 0);
    World().PostMessage(84, {});
    core.PumpMessages();
    EXPECT_EQ(Mouse().State().hoveredEntity, e->GetId());
}

}  // namespace
