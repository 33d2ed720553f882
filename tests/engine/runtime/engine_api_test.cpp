// The engine API's entities, controls, mouse slots and resources: factories
// that make entities hidden, showing and moving with the hover re-check,
// deletes for later, image references, picture packages with colour keys and
// whole folders of them, and pictures drawn into text entities.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/foundation/engine_log.h"
#include "engine/foundation/engine_paths.h"
#include "engine/foundation/game_screen.h"
#include "engine/runtime/apply_actions.h"
#include "engine/runtime/image_entity.h"
#include "engine/runtime/image_frames.h"
#include "engine/runtime/text_entity.h"
#include "platform/base/paths.h"
#include "tests/engine/runtime/core_fixture.h"
#include "tests/engine/runtime/world_fixture.h"

namespace {

using namespace core_test;

// Each test runs on an attached screen of 200 by 150, with entity positions and pointer positions
// in the same coordinates.
class Api : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        Attach(200, 150);
    }
    // A shown text entity bound to a control whose enter and leave slots
    // post 1000 + its number and 2000 + its number to the engine.
    Entity* Hoverable(int number, int32_t x, int32_t y, int32_t z = 1)
    {
        Entity* e = core.CreateTextEntity(1, x, y, 20, 20, RGB(50, 50, 50), "");
        // Where two of these overlap, the higher layer is the one the pointer finds.
        e->SetLayer(z);
        core.ShowEntity(e, 1);
        ControlRecord* record = core.CreateControlForEntity(e->GetId(), kRecordBindFlags);
        record->SetEventSlot(kSlotEnter, uint32_t(1000 + number), 0, {});
        record->SetEventSlot(kSlotLeave, uint32_t(2000 + number), 0, {});
        return e;
    }
    std::vector<uint32_t> Pumped()
    {
        // Clearing first makes the result the events of this pump alone. Messages posted since the
        // last pump are still waiting in the queue and are included.
        core.events.clear();
        core.PumpMessages();
        return core.events;
    }
};

TEST_F(Api, FactoriesMakeEntitiesHiddenOnTheirLayer)
{
    const uint32_t id = AddPlainPicture("api_card", 32, 126, Opaque(1, 2, 3));
    // A width of 0 and a height of -1 both mean the picture's own size, 32 by 126. That needs a
    // picture to ask; without one the two values stay on the entity as they were passed.
    const struct {
        uint32_t image;
        int32_t width, height, wantWidth, wantHeight;
    } cases[] = {
        {id, 0, -1, 32, 126},
        {id, 10, 20, 10, 20},
        {0, 0, -1, 0, -1},  // no picture: the sizes stay
    };
    for (const auto& c : cases) {
        Entity* e = core.CreateImageEntity(2, 40, 50, c.image, 0, 0, c.width, c.height, 77, "card", RGB(9, 9, 9));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetKind(), kEntityImage);
        EXPECT_EQ(e->GetWidth(), c.wantWidth);
        EXPECT_EQ(e->GetHeight(), c.wantHeight);
        // The screen layer is the factory's first argument. The entity's own layer is a separate
        // number that starts at 1 for an image entity and at 0 for an empty one.
        EXPECT_EQ(e->GetScreenLayer(), 2);
        EXPECT_FALSE(e->IsVisible());
        EXPECT_EQ(e->GetLayer(), 1);
        EXPECT_DOUBLE_EQ(e->GetAlpha(), 1.0);
        ASSERT_NE(ImageEntity::Payload(*e), nullptr);
        EXPECT_EQ(ImageEntity::Payload(*e)->imageId, c.image);
        EXPECT_EQ(ImageEntity::GetTint(*e), RGB(9, 9, 9));
        EXPECT_EQ(e->GetPicture()->mode, RGB(9, 9, 9));
    }
    Entity* empty = core.CreateEmptyEntity(3, "集合");
    EXPECT_EQ(empty->GetKind(), kEntityPlain);
    EXPECT_EQ(empty->GetScreenLayer(), 3);
    EXPECT_EQ(empty->GetLayer(), 0);
    EXPECT_EQ(empty->GetWidth(), 0);

    // A blank text entity gets its canvas at once, so it can be drawn on before it holds any text.
    Entity* text = core.CreateBlankTextEntity(4, 10, 10, 60, 30, RGB(0, 0, 255));
    ASSERT_NE(TextEntity::Canvas(*text), nullptr);
    EXPECT_EQ(TextEntity::Canvas(*text)->renderer, core.GetTextRenderer());
    EXPECT_EQ(TextEntity::Canvas(*text)->style.height, 15);  // the canvas's own style, not the renderer's
    EXPECT_EQ(text->GetScreenLayer(), 4);
    EXPECT_FALSE(text->IsVisible());
}

TEST_F(Api, ImageReferencesPickTheFrameAndCarryNoPointer)
{
    // The four frames lie below one another, 50 rows each, so frame 3 starts at row 150.
    const uint32_t id = AddPlainPicture("api_frames", 40, 50, Opaque(4, 5, 6), 4);
    // Frame numbers wrap both ways: 5 counts as 1 and gives row 50, -1 counts as 3 and gives row
    // 150. The remainder operator alone would leave -1 negative, so a change here has to keep the
    // second case in mind.
    const struct {
        int32_t frame, sourceY;
    } cases[] = {{0, 0}, {3, 150}, {5, 50}, {-1, 150}};
    for (const auto& c : cases) {
        const ImageRef ref = core.GetImageRef(id, c.frame);
        EXPECT_EQ(ref.imageId, id);
        EXPECT_EQ(ref.sourceX, 0);
        EXPECT_EQ(ref.sourceY, c.sourceY) << c.frame;
        EXPECT_EQ(ref.width, 40);
        EXPECT_EQ(ref.height, 50);
        EXPECT_EQ(ref.word, 0u);
    }
    EXPECT_EQ(core.GetImageRefByName("api_frames", 5).sourceY, 50);
    // An id of 0, an unknown id and an unknown name must give the same empty reference.
    for (const ImageRef& none :
         {core.GetImageRef(0, 0), core.GetImageRef(0x7777, 1), core.GetImageRefByName("nope", 0)}) {
        EXPECT_EQ(none.imageId, 0u);
        // The fields are joined by OR, so the result is 0 only if each of them is.
        EXPECT_EQ(none.width | none.height | none.sourceX | none.sourceY | int32_t(none.word), 0);
    }
    EXPECT_EQ(core.GetImageData(0x7777), nullptr);
    EXPECT_EQ(core.SetBackgroundImage(nullptr), 0);
    const ImageRef ref = core.GetImageRef(id, 0);
    EXPECT_EQ(core.SetBackgroundImage(&ref), kEngineDone);
}

TEST_F(Api, MovingTheHoveredEntityAwayLooksAgainUnderThePointer)
{
    // Both entities lie under (50, 50), since b reaches from 42 to 62. The higher layer lets a
    // hide b from the pointer, so only a's enter event is expected.
    Entity* a = Hoverable(1, 50, 50, 2);
    Entity* b = Hoverable(2, 52, 52, 1);
    core.OnMouseMove(0, 50, 50);
    EXPECT_EQ(Pumped(), (std::vector<uint32_t>{1001}));
    // No mouse message follows the move: the call itself looks again and finds b. The hovered
    // entity changes at once, the events wait for the pump, and the leave of a comes before the
    // enter of b.
    EXPECT_FALSE(core.MoveEntityTo(a, 150, 120));
    EXPECT_EQ(Mouse().State().hoveredEntity, b->GetId());
    EXPECT_EQ(Pumped(), (std::vector<uint32_t>{2001, 1002}));
    // Back under the pointer: the move looks no further; the pointer now
    // rests on it only once the controller looks again.
    EXPECT_FALSE(core.MoveEntityBy(a, -100, -70));
    EXPECT_EQ(Pumped(), std::vector<uint32_t>{});
    // b moves away with nothing under the pointer left but a.
    EXPECT_FALSE(core.MoveEntityTo(b, 10, 140));
    EXPECT_EQ(Pumped(), (std::vector<uint32_t>{2002, 1001}));
    // Here the hovered entity moves by one pixel and is still under the pointer, the one move in
    // this test that returns true. It returned false where the entity left the pointer, was not
    // the hovered one or was null.
    EXPECT_TRUE(core.MoveEntityBy(a, 1, 1));
    EXPECT_FALSE(core.MoveEntityTo(nullptr, 1, 1));
    EXPECT_FALSE(core.MoveEntityBy(nullptr, 1, 1));
}

TEST_F(Api, ShowingAndHidingLooksAgainOnlyWhereThePointerIs)
{
    Entity* a = Hoverable(1, 50, 50);
    Entity* b = Hoverable(2, 150, 50);
    // Both are hidden before the pointer arrives, so the mouse move finds nothing to enter.
    core.ShowEntity(a, 0);
    core.ShowEntity(b, 0);
    core.OnMouseMove(0, 50, 50);
    EXPECT_EQ(Pumped(), std::vector<uint32_t>{});
    core.ShowEntity(b, 1);  // not under the pointer: no look
    EXPECT_EQ(Pumped(), std::vector<uint32_t>{});
    // The pointer already rests at (50, 50). Showing a must send the enter event without a further
    // mouse move, and hiding it below must send the leave event in the same way.
    core.ShowEntity(a, 1);
    EXPECT_EQ(Pumped(), (std::vector<uint32_t>{1001}));
    core.ShowEntity(b, 0);  // not the hovered one
    EXPECT_EQ(Pumped(), std::vector<uint32_t>{});
    core.ShowEntity(a, 0);
    EXPECT_EQ(Pumped(), (std::vector<uint32_t>{2001}));
    core.ShowEntity(nullptr, 1);
    // An entity that takes no mouse input never makes the controller look.
    Entity* plain = core.CreateTextEntity(1, 150, 50, 20, 20, 0, "");
    core.OnMouseMove(0, 150, 50);
    core.ShowEntity(plain, 1);
    EXPECT_EQ(Pumped(), std::vector<uint32_t>{});
}

TEST_F(Api, QueuedDeletesStopTheEntitysActionsAndDeleteItAFrameLater)
{
    Entity* e = core.CreateTextEntity(1, 10, 10, 8, 8, 0, "");
    const int32_t id = e->GetId();
    // The move carries a message for its end. If it outlived its entity, the message would turn up
    // in core.events.
    core.ApplyMoveTo(e, 0, 190, 10, 1.0, 30, 777, MessageData::Text("never"), 0);
    RunFrames(30);
    core.QueueEntityDelete(id);
    // An id without an entity must not disturb the queue or the deletion of the one queued before
    // it.
    core.QueueEntityDelete(4242);  // gone already: nothing
    core.DeleteQueuedEntities();
    EXPECT_TRUE(core.PendingDeletes().empty());
    // The first call has emptied the queue, so the second finds nothing to do. The entity can
    // still be looked up until the next frame has run.
    core.DeleteQueuedEntities();
    ASSERT_NE(core.FindEntity(id), nullptr);
    RunFrames(30);
    EXPECT_EQ(core.FindEntity(id), nullptr);
    EXPECT_TRUE(core.events.empty());  // the move's message went with it
}

TEST_F(Api, MouseSlotsBeyondTheLastAreRefused)
{
    ControlRecord* record = Mouse().GetRecord();
    // 29 is the last slot. The codes differ for each number, 4030 for 29, 4031 for 30, 4000 for -1
    // and 4101 for 100, so finding 4030 in slot 29 shows that no refused call was written there.
    for (int slot : {29, 30, -1, 100})
        core.SetMouseEventSlot(slot, 4000 + uint32_t(slot + 1), 0);
    ASSERT_NE(record->GetEventSlot(29), nullptr);
    EXPECT_EQ(record->GetEventSlot(29)->code, 4030u);
    // The other slots stay empty, which rules out that a number out of range is wrapped or clamped
    // to a valid one.
    for (int slot = 0; slot < 29; ++slot)
        EXPECT_EQ(record->GetEventSlot(slot), nullptr) << slot;
    EXPECT_EQ(core.GetMouseState(), Mouse().GetState());
    EXPECT_EQ(core.PostControlMessage(nullptr, 0), 0);
}

// The working folder, as the resource API names it: beside the program.
std::string FolderBesideProgram(const std::string& name)
{
    // Folder names are taken from the program's folder, while the test writes its files into the
    // working folder. The name is therefore the way from the first to the second, with
    // backslashes: from /a/bin to /a/work it is "..\work\packages".
    const std::filesystem::path module = platform::NativePath(GetModuleDir());
    const std::filesystem::path here = std::filesystem::current_path() / name;
    std::string relative = std::filesystem::relative(here, module).string();
    for (char& c : relative)
        if (c == '/')
            c = '\\';
    return relative;
}

// Writes a package with one frame of 2 by 2 pixels in a single colour.
void WritePackage(const std::filesystem::path& path, uint32_t colour)
{
    pps::Picture picture;
    picture.flags = 0x8;
    picture.width = picture.height = 2;
    pps::Frame frame;
    // Four pixels of four bytes each, the lowest byte of the colour first.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            frame.pixels.push_back(uint8_t(colour >> (8 * k)));
    picture.frames.push_back(frame);
    WriteFile(path.string(), pps::EncodePps(picture));
}

TEST_F(Api, AFolderLoadTakesEveryPackageOnceAndNothingElse)
{
    const std::filesystem::path folder = "packages";
    // Leftovers of an earlier run would be loaded too, so the folder starts empty.
    std::filesystem::remove_all(folder);
    // A folder that is named like a package must be passed over and not opened.
    std::filesystem::create_directories(folder / "d.pps");
    // The extension counts in capitals too, but it has to be exactly .pps with its dot: "fc.ppsx"
    // and "fepps" are not packages.
    WritePackage(folder / "fa.PPS", Opaque(1, 1, 1));
    WritePackage(folder / "fb.pps", Opaque(2, 2, 2));
    WritePackage(folder / "fc.ppsx", Opaque(3, 3, 3));
    WritePackage(folder / "fepps", Opaque(4, 4, 4));
    ResourceManager& registry = ResourceManager::Instance();
    // A base folder is set that does not hold the packages. The load must find them from the
    // program's folder and leave this setting as it was.
    registry.SetBaseDir("elsewhere\\");
    const std::string name = FolderBesideProgram("packages");
    core.LoadFolderPackages(name.c_str(), 1);
    EXPECT_STREQ(registry.GetBaseDir(), "elsewhere\\");
    ASSERT_NE(registry.FindImageId("fa"), 0u);
    ASSERT_NE(registry.FindImageId("fb"), 0u);
    EXPECT_EQ(registry.FindImageId("fc"), 0u);
    EXPECT_EQ(registry.FindImageId("d"), 0u);
    EXPECT_EQ(registry.FindImageId("fepps"), 0u);
    // This name would appear if an ending of "pps" without the dot were cut off as an extension.
    EXPECT_EQ(registry.FindImageId("fe"), 0u);

    // Again, with the background on one of them: what is registered stays,
    // pixels and all.
    const ImageRef ref = core.GetImageRefByName("fa", 0);
    ASSERT_EQ(core.SetBackgroundImage(&ref), kEngineDone);
    // The record and the address of its pixels are both remembered, so a second load that kept the
    // record but decoded the pixels anew would be noticed. The background still refers to this
    // picture.
    const ImageData* before = registry.GetImageByName("fa");
    const BYTE* pixels = before->pixels;
    // A trailing backslash names the same folder as the name without one.
    core.LoadFolderPackages((name + "\\").c_str(), 0);
    EXPECT_EQ(registry.GetImageByName("fa"), before);
    EXPECT_EQ(registry.GetImageByName("fa")->pixels, pixels);
    std::filesystem::remove_all(folder);
}

TEST_F(Api, RegisteringAnImageByNameTakesTheOneThereIs)
{
    const uint32_t id = AddPlainPicture("api_named", 4, 4, Opaque(7, 7, 7));
    // A given name decides alone, whatever the path says. Without a name it is taken from the
    // path, with folder and extension removed, so both calls find the picture registered above.
    EXPECT_EQ(core.RegisterImage("pictures/other.pps", "api_named", 0, 0), id);
    EXPECT_EQ(core.RegisterImage("pictures/api_named.pps", nullptr, 0, 0), id);
}

TEST_F(Api, AColourKeyMakesItsPixelsTransparentAndTheOthersDrawn)
{
    // A true-colour picture: green, green without alpha, red without alpha, blue.
    std::filesystem::create_directories("pictures");
    pps::Picture colour;
    colour.width = 4, colour.height = 1;
    colour.flags = 0x8;
    // The bytes of a pixel are blue, green, red and alpha.
    colour.frames.push_back(pps::Frame{{0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 128}});
    WriteFile("pictures/keyed.pps", pps::EncodePps(colour));
    const uint32_t id = core.LoadImagePackage("pictures/keyed.pps", 1, "keyed", RGB(0, 255, 0), 0);
    const ImageData* image = core.GetImageData(id);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->flags & (kImageTransparent | kImageAlpha), kImageTransparent | kImageAlpha);
    EXPECT_EQ(image->colourKey, RGB(0, 255, 0));
    // The alpha is the fourth byte of each pixel. Green gets 0 whether it was opaque or not; red,
    // which had 0 and would not be drawn, gets 255; blue keeps its 128, since an alpha above 0 on
    // another colour is left alone.
    const BYTE alphas[] = {image->pixels[3], image->pixels[7], image->pixels[11], image->pixels[15]};
    EXPECT_EQ(std::vector<int>(alphas, alphas + 4), (std::vector<int>{0, 0, 255, 128}));

    // A palette picture with an alpha plane: the nearest entry is the key.
    pps::Picture indexed;
    indexed.width = 3, indexed.height = 1;
    indexed.flags = 0x4 | 0x8;
    // The entries are (0, 0, 0), (10, 250, 10) and (200, 0, 0). None is exactly the key (0, 255,
    // 0), and entry 1 is the closest.
    indexed.palette = {0, 0, 0, 10, 250, 10, 200, 0, 0};
    // Each pixel is an index followed by its alpha: 1 with 200, 2 with 0 and 0 with 77.
    indexed.frames.push_back(pps::Frame{{1, 200, 2, 0, 0, 77}});
    WriteFile("pictures/keyed_index.pps", pps::EncodePps(indexed));
    const ImageData* paletted =
        core.GetImageData(core.LoadImagePackage("pictures/keyed_index.pps", 1, "keyed_index", RGB(0, 255, 0), 0));
    ASSERT_NE(paletted, nullptr);
    // For a palette picture the key is stored as an index and not as a colour. The alphas follow
    // the rule above: index 1 drops from 200 to 0, index 2 rises from 0 to 255, and 77 stays.
    EXPECT_EQ(paletted->colourKey, 1u);
    EXPECT_TRUE(paletted->flags & kImageTransparent);
    EXPECT_EQ(std::vector<int>({paletted->pixels[1], paletted->pixels[3], paletted->pixels[5]}),
              (std::vector<int>{0, 255, 77}));

    // The default key leaves the picture as it was.
    const ImageData* plain = core.GetImageData(core.LoadImagePackage("pictures/keyed.pps", 1, "unkeyed", 0xff00ff, 0));
    // The same file under a new name is a picture of its own, so the key used for the first one
    // does not carry over.
    EXPECT_FALSE(plain->flags & kImageTransparent);
    EXPECT_EQ(plain->pixels[7], 0);
}

TEST_F(Api, PicturesDrawnIntoATextEntitysCanvas)
{
    const uint32_t id = AddPlainPicture("api_stamp", 10, 10, Opaque(0, 0, 255));
    Entity* text = core.CreateTextEntity(1, 50, 50, 40, 30, 0xff00ff, "");
    Entity* image = core.CreateImageEntity(1, 50, 50, id, 0, 0, 0, 0, 0, "", 0xff00ff);
    // Positions are the picture's centre. At x -6 a width of 10 reaches from -11 to -1 and misses
    // the canvas. Turned, the same picture is judged by the square around its diagonal, about 7 to
    // each side, and that reaches in. At x 46 it starts at 41, past the width of 40.
    const struct {
        int32_t entity, x, y, width, height;
        uint32_t image;
        double angle;
        int result;
    } cases[] = {
        {text->GetId(), 5, 5, 0, 0, id, 0.0, kEngineDone},      // the source's size
        {text->GetId(), -6, 5, 10, 10, id, 0.0, 0},            // wholly left of the canvas
        {text->GetId(), -6, 5, 10, 10, id, 30.0, kEngineDone}, // turned: its square reaches in
        {text->GetId(), 46, 5, 10, 10, id, 0.0, 0},
        {text->GetId(), 5, 5, 10, 10, 0x7777, 0.0, 0},
        {image->GetId(), 5, 5, 10, 10, id, 0.0, 0},            // not a text entity
        {4242, 5, 5, 10, 10, id, 0.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core.DrawImageOnEntityCentred(c.entity, c.x, c.y, c.width, c.height, c.image, 0, 0, 10, 10, 0,
                                                c.angle, 1.0, 0xff00ff, 0),
                  c.result)
            << c.entity << " " << c.x << " " << c.angle;
    const uint32_t* pixels = TextEntity::GetPixels(*text);
    // The mask drops the alpha byte, so only the colour is compared. The opposite corner is still
    // 0, as the draws so far stayed near the left edge.
    EXPECT_EQ(pixels[5 * 40 + 5] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixels[29 * 40 + 39], 0u);
    // The corner form: (left, top) plus the half size.
    EXPECT_EQ(core.DrawImageOnEntity(text->GetId(), 30, 20, 10, 10, id, 0, 0, 10, 10, 0, 0.0, 1.0, 0xff00ff, 0),
              kEngineDone);
    // From (30, 20) the picture covers exactly the last ten columns and rows, so its first and
    // last pixels are checked. The pointer taken before the draw still serves, as the canvas is
    // painted in place.
    EXPECT_EQ(pixels[20 * 40 + 30] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixels[29 * 40 + 39] & 0xFFFFFF, 0x0000FFu);
}

TEST_F(Api, ManagedArraysStartEmptyWithTheirGrowthStep)
{
    const int before = ResourceManager::Instance().GetMemResTotal();
    // No storage is taken for elements yet, but the array itself is entered in the manager's
    // total, which must grow.
    MemArray* array = core.NewMemArray(10);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->data, nullptr);
    EXPECT_EQ(array->count, 0);
    EXPECT_EQ(array->capacity, 0);
    EXPECT_EQ(array->growthStep, 10);
    EXPECT_GT(ResourceManager::Instance().GetMemResTotal(), before);
}

}  // namespace
