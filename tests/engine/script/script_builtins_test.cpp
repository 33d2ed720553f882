// The built-in functions, group by group, through .script sources of our
// own that the resource registry hands to the engine; and the failures of
// every function as single calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/engine_log.h"
#include "engine/foundation/engine_paths.h"
#include "engine/foundation/resource_manager.h"
#include "engine/runtime/engine_clock.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/image_frames.h"
#include "engine/runtime/text_entity.h"
#include "engine/script/script_resource_paths.h"
#include "platform/base/paths.h"
#include "platform/gui/sound.h"
#include "tests/engine/foundation/sound_files.h"
#include "tests/engine/script/script_engine_fixture.h"

namespace {

using namespace script_engine_test;
using core_test::AddPlainPicture;
using core_test::Opaque;
using Texts = std::vector<std::string>;

// Runs the built-in script functions inside real scripts and checks what they leave behind:
// recorded results, entities, canvas pixels, started waves and popups. The fixture begins with an
// attached core and registers four script sources as resources. A run passes a name and an
// argument text to the engine, the host function 结果 stores the values it is handed, and the test
// reads them back as joined text. Results and popups pile up in shared lists, so a test that runs
// several scripts has to empty them in between. The failure table near the end writes one small
// script per case and compares the exact popup.
class Builtins : public ScriptEngineTest {
protected:
    void SetUp() override
    {
        // The base has to go first: it attaches the core and creates the engine that is to receive
        // the sources registered below.
        ScriptEngineTest::SetUp();
        for (const char* source : {"core", "entities", "pictures", "resources"}) {
            const std::string path = std::string(SCRIPT_BUILTIN_SOURCES) + "/" + source + ".script";
            ASSERT_NE(ResourceManager::Instance().RegisterFile(path.c_str(), source, ".script", TRUE, 0), 0u);
        }
    }

    // The script's results, after a run that must end.
    Texts RunToEnd(const char* name, const std::string& arguments = "")
    {
        // The host only ever appends to its results, so without this the returned texts would
        // still hold those of earlier runs.
        engine->results.clear();
        EXPECT_EQ(Run(name, arguments.c_str()), SCRIPT_ENDED) << name << " " << arguments;
        // Popups() drains the message queue before it answers, so scripts that were only queued
        // have run by the time the results are read. It returns the whole list since the last
        // clearing, so a popup left by an earlier step of the same test fails here too.
        EXPECT_EQ(Popups(), Texts{}) << name;
        return engine->ResultTexts();
    }
    // The id that a script left as its first result.
    int32_t MadeId(const char* name, const std::string& arguments)
    {
        const Texts results = RunToEnd(name, arguments);
        // stoi stops at the first character that is no digit, so a result such as "12,13" gives
        // 12. A run without results gives 0 instead of indexing an empty list.
        return results.empty() ? 0 : std::stoi(results[0]);
    }
    // A canvas pixel within the blend's rounding (full weight gives 254).
    static testing::AssertionResult Near(uint32_t got, uint32_t want)
    {
        // The four bytes are compared one by one, the top one included, because a difference of 1
        // in a high byte would look huge in the whole number. The bytes are made signed first so
        // that a - b can go below zero: 254 against 255 passes, 253 does not.
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = int(got >> shift & 0xff), b = int(want >> shift & 0xff);
            if (a - b > 1 || b - a > 1)
                return testing::AssertionFailure() << std::hex << got << " is not near " << want;
        }
        return testing::AssertionSuccess();
    }
    static std::string Ids(int32_t a, int32_t b) { return std::to_string(a) + "," + std::to_string(b); }
};

TEST_F(Builtins, CoreColoursTheViewAndScriptsThatStartScripts)
{
    // In hexadecimal the four colours are 0xff, 0x100, 0x30201 and 0x100ff. One result holds all
    // four, since a single call of 结果 gives a single line.
    EXPECT_EQ(RunToEnd("颜色表"), Texts{"255,256,197121,65791"});
    for (const ScriptValue& colour : engine->results.at(0))
        EXPECT_EQ(colour.GetType(), ScriptValue::kUnsigned);
    // 200 and 150 are the view size that the fixture passes to Attach, so a change there has to be
    // repeated here.
    EXPECT_EQ(RunToEnd("屏幕"), Texts{"200,150"});
    EXPECT_EQ(RunToEnd("启动"), (Texts{"1,2", "启动后"}));
}

TEST_F(Builtins, CoreWaitsEvenForNothingAndGoesOnWithTheNextFrame)
{
    // A wait of 0 has to suspend just as one of 60 does. The 90 run below is longer than both, so
    // either script is awake after it.
    for (const char* ms : {"0", "60"}) {
        engine->results.clear();
        EXPECT_EQ(Run("歇一下", ms), SCRIPT_SUSPENDED) << ms;
        // Draining the queue alone must not wake the script. If a wait of 0 merely queued its own
        // resume message, the result would already be there now.
        core.PumpMessages();
        EXPECT_TRUE(engine->results.empty()) << ms;
        RunFrames(90);
        EXPECT_EQ(engine->ResultTexts(), Texts{"醒了"}) << ms;
        EXPECT_EQ(engine->GetRunningCount(), 0);
    }
}

TEST_F(Builtins, CoreLogLinesCarryTheEngineClockAndTheTextVerbatim)
{
    const std::string log = platform::NativePath(GameLogPathForToday());
    // The log of the day may hold lines from an earlier run, and one of those could satisfy the
    // search below.
    std::remove(log.c_str());
    // The text carries printf conversions on purpose. Used as a format string, it would have them
    // replaced or acted upon, and the line in the log would no longer match character for
    // character.
    EXPECT_EQ(RunToEnd("记下", "分数%s%d%n"), Texts{"记下了"});
    std::ifstream in(log, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The expected stamp is read after the run, so the check relies on the engine time standing
    // still between the writing of the line and this point. No frames may be run in between.
    EXPECT_NE(text.str().find(std::to_string(GetLastEngineTime()) + ":分数%s%d%n"), std::string::npos) << text.str();
}

TEST_F(Builtins, CoreSoundEffectsPlayFilesOfTheResourceFoldersOnly)
{
    // The test counts waves started through the platform layer, so it needs a sound player that
    // does not go through BASS.
    ASSERT_EQ(core.World().GetSoundPlayer().UsesBass(), 0);
    {
        // The inner block closes the stream, which puts the whole wave on disk before the script
        // asks for it.
        std::ofstream out("ding.wav", std::ios::binary);
        const auto wave = ToneWave(20);
        out.write(reinterpret_cast<const char*>(wave.data()), std::streamsize(wave.size()));
    }
    // The counter is compared with its value at this point and not with zero, so sounds started
    // earlier in the process do no harm.
    const int waves = platform::WavesStarted();
    EXPECT_EQ(Run("响", "ding.wav"), SCRIPT_ENDED);
    EXPECT_EQ(platform::WavesStarted(), waves + 1);
    platform::StopWave();
    // The same file name with a step to the parent folder has to be refused before anything is
    // played: the script fails, the count stays where it was and one popup appears.
    EXPECT_EQ(Run("响", "..\\ding.wav"), SCRIPT_ERROR);
    EXPECT_EQ(platform::WavesStarted(), waves + 1);
    EXPECT_EQ(Popups().size(), 1u);
}

TEST_F(Builtins, CreatePlanesAndPicturesOutsideTheViewOnTheirLayers)
{
    const uint32_t red = AddPlainPicture("red", 8, 6, Opaque(255, 0, 0), 3);
    struct Case {
        const char* script;
        const char* arguments;
        uint32_t kind;
        int layer;
        int32_t width, height;
        uint32_t background;  // planes
        // The offset of the chosen frame within the picture: frame 2 of a picture 6 high starts at
        // 2 * 6 = 12.
        int32_t sourceY;      // pictures
    } cases[] = {
        {"建平面", "100, 50", kEntityText, 4, 100, 50, 0xff00ff, 0},
        {"建彩色平面", "100, 50, 255, 2", kEntityText, 2, 100, 50, 255, 0},
        {"建图片", "red", kEntityImage, 4, 8, 6, 0, 0},
        {"建图片帧", "red, 2, 1", kEntityImage, 1, 8, 6, 0, 12},
        {"建图片", "没有这张图", kEntityImage, 4, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A picture name that nobody registered is no failure. The script still ends and leaves an
        // entity, only with size 0 x 0 and image id 0, which is why the checks below can treat
        // that row like the others.
        Entity* made = World().FindEntity(MadeId(c.script, c.arguments));
        ASSERT_NE(made, nullptr) << c.script << " " << c.arguments;
        EXPECT_EQ(made->GetKind(), c.kind) << c.arguments;
        EXPECT_EQ(made->GetScreenLayer(), c.layer) << c.arguments;
        // New entities start far outside the 200 x 150 view and hidden, so nothing shows up until
        // a script has placed and shown them.
        EXPECT_EQ(made->GetX(), -100000);
        EXPECT_EQ(made->GetY(), -100000);
        EXPECT_EQ(made->GetWidth(), c.width) << c.arguments;
        EXPECT_EQ(made->GetHeight(), c.height) << c.arguments;
        EXPECT_FALSE(made->IsVisible());
        if (c.kind == kEntityText) {
            EXPECT_EQ(TextEntity::Canvas(*made)->surface.background, c.background) << c.arguments;
        } else {
            const ImagePayload* payload = ImageEntity::Payload(*made);
            ASSERT_NE(payload, nullptr);
            // The width doubles as the mark of the unknown picture: 0 in the table means that no
            // image id is expected.
            EXPECT_EQ(payload->imageId, c.width ? red : 0u) << c.arguments;
            EXPECT_EQ(payload->sourceY, c.sourceY) << c.arguments;
        }
        EXPECT_EQ(engine->results[0][0].GetType(), ScriptValue::kUnsigned);
    }
}

TEST_F(Builtins, EntitiesAreMovedShownAndReadBack)
{
    Entity* game = core.CreateTextEntity(1, 0, 0, 8, 8, 0, "game");
    const std::string id = std::to_string(game->GetId());
    // The entity belongs to the game and not to a script, which does not keep scripts from moving
    // or reading it. Only deleting is refused, as a later test checks.
    EXPECT_EQ(RunToEnd("摆放", id),
              Texts{"10,20,-5,25,0,40,30,40,TRUE,0.500000,3,45.000000,4096,0"});
    EXPECT_EQ(game->GetX(), 10);
    // This script works on the entity as the previous one left it, at x 10, so the two runs cannot
    // change places without new expected values.
    EXPECT_EQ(RunToEnd("挪动", id), Texts{"15,15,32,38,55.000000,4,FALSE"});
    // With y growing downward, 0,-10 lies straight above the origin, which is where a quarter turn
    // counter-clockwise takes the point 10,0.
    EXPECT_EQ(RunToEnd("绕", id + ", 0, 0"), Texts{"0,-10"}) << "counter-clockwise on the screen";
}

TEST_F(Builtins, EntitiesAreLinkedWithTheirFollowOptionsAndUnlinked)
{
    Entity* parent = core.CreateTextEntity(1, 0, 0, 8, 8, 0, "parent");
    Entity* child = core.CreateTextEntity(1, 0, 0, 6, 4, 0, "child");
    const std::string pair = Ids(parent->GetId(), child->GetId());
    EXPECT_EQ(RunToEnd("连上", pair), (Texts{std::to_string(parent->GetId()), std::to_string(child->GetId()) + ",8"}));
    ASSERT_NE(parent->GetChildEntry(0), nullptr);
    EXPECT_EQ(parent->GetChildEntry(0)->flags, 0x1802eu);
    EXPECT_EQ(RunToEnd("带选项连上", pair), Texts{});
    // Linking the pair again with options leaves exactly those options. Had they been added to the
    // earlier flags, 0x1802e | 0xc would still be 0x1802e.
    EXPECT_EQ(parent->GetChildEntry(0)->flags, 0xcu);
    EXPECT_EQ(RunToEnd("断开", pair), Texts{"0"});
    EXPECT_EQ(parent->GetChildCount(), 0);
}

TEST_F(Builtins, ScriptsDeleteTheirOwnEntitiesAndNeverTheGames)
{
    const Texts made = RunToEnd("新平面带子", "10, 10");
    ASSERT_EQ(made.size(), 1u);
    const int32_t parent = std::stoi(made[0]);
    const int32_t child = std::stoi(made[0].substr(made[0].find(',') + 1));
    // The child has to exist before the deletion, otherwise finding it gone afterwards would prove
    // nothing.
    ASSERT_NE(World().FindEntity(child), nullptr);
    EXPECT_EQ(RunToEnd("删掉", std::to_string(parent)), Texts{"删了"});
    EXPECT_EQ(World().FindEntity(parent), nullptr);
    EXPECT_EQ(World().FindEntity(child), nullptr) << "deleted with its parent";

    Entity* game = core.CreateTextEntity(1, 0, 0, 8, 8, 0, "game");
    // Emptying the list lets the last check show that the script stopped at the refused deletion:
    // on success it goes on to leave a result, as the run above did.
    engine->results.clear();
    EXPECT_EQ(Run("删掉", std::to_string(game->GetId()).c_str()), SCRIPT_ERROR);
    EXPECT_NE(World().FindEntity(game->GetId()), nullptr);
    EXPECT_TRUE(engine->results.empty());
}

TEST_F(Builtins, PicturesAreDrawnOntoPlanes)
{
    AddPlainPicture("red", 4, 4, Opaque(255, 0, 0));
    AddPlainPicture("blue", 4, 4, Opaque(0, 0, 255));
    Entity* plane = World().FindEntity(MadeId("拼图", "red, blue"));
    ASSERT_NE(plane, nullptr);
    const TextCanvasSurface& canvas = TextEntity::Canvas(*plane)->surface;
    // The pixel indexes below are y * 40 + x, so they are only meaningful for a canvas of this
    // width, and a wrong width has to end the test.
    ASSERT_EQ(canvas.width, 40);
    EXPECT_TRUE(Near(canvas.pixels[5 * 40 + 5], Opaque(255, 0, 0))) << "stretched over the whole plane";
    EXPECT_TRUE(Near(canvas.pixels[10 * 40 + 30], Opaque(0, 0, 255))) << "20 x 20 at x 20";
    // Index 10 * 40 + 15 is x 15, just left of the blue square that begins at x 20. It is still
    // red, so the second picture covered only its own area.
    EXPECT_TRUE(Near(canvas.pixels[10 * 40 + 15], Opaque(255, 0, 0)));
}

TEST_F(Builtins, PlanesTakeTheirSubCommandsInTurn)
{
    AddPlainPicture("white", 4, 4, Opaque(255, 255, 255));
    Entity* plane = core.CreateTextEntity(1, 0, 0, 40, 20, 0xff00ff, "plane");
    EXPECT_EQ(RunToEnd("画板", std::to_string(plane->GetId()) + ", white"), Texts{});
    const TextCanvasSurface& canvas = TextEntity::Canvas(*plane)->surface;
    // The plane started as 40 x 20, so one of the sub-commands has resized it, and the rows below
    // are 20 pixels apart.
    EXPECT_EQ(canvas.width, 20);
    EXPECT_EQ(canvas.height, 10);
    EXPECT_EQ(canvas.background, 0xff0000u);
    EXPECT_EQ(canvas.tint, 255u);
    EXPECT_EQ(canvas.pixels[0], Opaque(0, 255, 0)) << "the border";
    // Index 5 * 20 + 3 is the point 3,5, inside the border. Plane colours keep red in the lowest
    // byte, so the background 0xff0000 comes out as blue.
    EXPECT_EQ(canvas.pixels[5 * 20 + 3], Opaque(0, 0, 255)) << "the background";
}

TEST_F(Builtins, PictureEntitiesChangeFramesPicturesTintsAndPlay)
{
    const uint32_t four = AddPlainPicture("four", 4, 4, Opaque(9, 9, 9), 4, {100});
    const uint32_t other = AddPlainPicture("other", 6, 3, Opaque(1, 2, 3), 2);
    Entity* picture = core.CreateImageEntity(1, 0, 0, four, 0, 0, 0, 0, 0, "picture", 0xff00ff);
    const std::string id = std::to_string(picture->GetId());
    RunToEnd("翻帧", id);
    EXPECT_EQ(ImageEntity::GetFrame(*picture), 3);
    RunToEnd("跳到", id + ", 1");
    EXPECT_EQ(ImageEntity::GetFrame(*picture), 1);

    struct Play {
        const char* arguments;
        // Without a count the value is -1. An unknown mode word such as 别的 does not fail the call:
        // it falls back to mode 0 and its 7 is ignored, the same outcome as with no words at all.
        int32_t mode, count;
    } plays[] = {
        {"", 0, -1}, {", 时间, 500", 2, 500}, {", 帧数, 3", 1, 3}, {", 轮数, 2", 0, 2}, {", 别的, 7", 0, -1},
    };
    for (const Play& p : plays) {
        // The search below takes the lowest apply id that targets the picture. An apply left from
        // the previous case would be found in place of the new one, so it is cancelled and a tick
        // run first.
        World().CancelEntityApplies(picture->GetId(), 100, kCancelFreeMessage);
        World().Tick();
        RunToEnd(*p.arguments ? "播" : "一直播", id + p.arguments);
        World().Tick();
        const Apply* found = nullptr;
        // The apply is found by trying the ids 1 to 99 in turn and comparing the target. A test
        // that creates more applies than that needs a higher bound.
        for (uint32_t applyId = 1; applyId < 100 && !found; ++applyId)
            if (const Apply* apply = World().FindActiveApply(applyId); apply && apply->target == picture->GetId())
                found = apply;
        ASSERT_NE(found, nullptr) << p.arguments;
        EXPECT_EQ(found->block.a[0], p.mode) << p.arguments;
        EXPECT_EQ(found->block.a[1], p.count) << p.arguments;
    }

    RunToEnd("换图", id + ", other");
    const ImagePayload* payload = ImageEntity::Payload(*picture);
    EXPECT_EQ(payload->imageId, other);
    // Frame 1 of the new picture starts at 1 * 3. An offset still reckoned with the old picture's
    // height of 4 would be 4.
    EXPECT_EQ(payload->sourceY, 3) << "frame 1";
    EXPECT_EQ(payload->tint, 255u);
}

TEST_F(Builtins, ResourcesComeFromTheResourceFoldersAndAFileThatWillNotLoadIsAFailedCall)
{
    ResourceManager& registry = ResourceManager::Instance();
    // The registry is one object for the whole process, so its base folder is copied here and put
    // back at the end; otherwise later tests would resolve their files against this one.
    const std::string savedBase = registry.GetBaseDir();
    EXPECT_EQ(RunToEnd("目录", "图片"), Texts{"设好了"});
    EXPECT_EQ(std::string(registry.GetBaseDir()), std::string(GetModuleDir()) + "图片\\");

    // The pictures of these tests lie in the working folder.
    AddPlainPicture("dyn1", 5, 5, Opaque(1, 1, 1));
    std::filesystem::copy_file("pictures/dyn1.pps", "pictures/dyn2.pps",
                               std::filesystem::copy_options::overwrite_existing);
    // The temporary stream is destroyed at the end of this statement, so the bytes are on disk
    // before a script tries to load them.
    std::ofstream("pictures/broken.pps", std::ios::binary) << "not a picture";
    registry.SetBaseDir("pictures\\");
    EXPECT_EQ(RunToEnd("加载", "dyn1.pps, dyn2.pps"), Texts{"载好了"});
    ASSERT_NE(registry.FindImageId("dyn2"), 0u);
    Entity* made = World().FindEntity(MadeId("建图片", "dyn2"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetWidth(), 5);

    struct Case {
        const char* arguments;
        // The two endings cannot be mistaken for each other by a search, because 失败 is followed by
        // a different character in each. A file that cannot be loaded gives the first, a path
        // outside the resource folders the second.
        const char* code;
    } failures[] = {
        {"dyn1.pps, missing.pps", "失败!"},
        {"dyn1.pps, broken.pps", "失败!"},
        {"..\\pictures\\dyn1.pps, dyn2.pps", "失败,参数不合法!"},
    };
    for (const Case& c : failures) {
        PopupTexts().clear();
        EXPECT_EQ(Run("加载", c.arguments), SCRIPT_ERROR) << c.arguments;
        const Texts popups = Popups();
        ASSERT_EQ(popups.size(), 1u) << c.arguments;
        EXPECT_NE(popups[0].find(c.code), std::string::npos) << popups[0];
    }
    // A file that failed to load must not leave its name behind in the registry.
    EXPECT_EQ(registry.FindImageId("broken"), 0u);
    registry.SetBaseDir(savedBase.c_str());
}

// The path is judged part by part, with both kinds of slash as separators. A part made of dots is
// refused, even with a blank after it, while dots inside a name such as a..b.pps pass. A leading
// slash and a colon anywhere are refused, and the empty path passes.
TEST(ScriptResourcePaths, OnlyNamesInsideTheResourceFoldersPass)
{
    struct Case {
        const char* path;
        bool allowed;
    } cases[] = {
        {"a.pps", true},          {"sub\\a.pps", true},        {"sub/a.pps", true},      {"a..b.pps", true},
        {"", true},               {"..", false},               {"..\\a.pps", false},     {"sub/../../a", false},
        {"sub\\..", false},       {"... \\a.pps", false},      {"\\a.pps", false},       {"/etc/passwd", false},
        {"c:\\a.pps", false},     {"a.pps:stream", false},     {"声音\\..\\a.wav", false}, {"声音\\a.wav", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsScriptResourcePath(c.path), c.allowed) << c.path;
}

// Every function's failures as single calls: P is a plane and I a picture
// entity that a script made, G an entity of the game's own.
TEST_F(Builtins, EachFunctionFailsWithItsCodeAndStopsTheScript)
{
    AddPlainPicture("red", 4, 4, Opaque(255, 0, 0));
    const std::string plane = std::to_string(MadeId("建平面", "10, 10"));
    const std::string picture = std::to_string(MadeId("建图片", "red"));
    const std::string game = std::to_string(core.CreateTextEntity(1, 0, 0, 8, 8, 0, "game")->GetId());
    struct Case {
        std::string call;
        const char* function;
        // 1 stands for too few arguments, 10 for a failed call and 20 for an argument that is not
        // allowed. An unknown sub-command gives 20 for entities and planes, but for 操作图片 the whole
        // function is reported as unsupported, hence its 0.
        int code;  // 0: not a function at all
    } cases[] = {
        {"等待()", "等待", 1},
        {"颜色(1, 2)", "颜色", 1},
        {"触发脚本()", "触发脚本", 1},
        {"时间戳()", "时间戳", 1},
        {"播放音效()", "播放音效", 1},
        {"播放音效(\"c:\\a.wav\")", "播放音效", 20},
        {"播放音效(\"/a.wav\")", "播放音效", 20},
        {"创建平面(5)", "创建平面", 1},
        {"创建平面(0, 5)", "创建平面", 10},
        {"创建平面(5000, 5)", "创建平面", 10},
        {"创建平面(5, 5, 0, 9)", "创建平面", 10},
        {"创建图片()", "创建图片", 1},
        {"操作实体(P)", "操作实体", 1},
        {"操作实体(99999, 显示)", "操作实体", 10},
        {"操作实体(P, 坐标, 10)", "操作实体", 1},
        {"操作实体(P, 飞)", "操作实体", 20},
        {"操作实体(G, 删除)", "操作实体", 20},
        {"读取实体(P)", "读取实体", 1},
        {"读取实体(99999, 坐标)", "读取实体", 10},
        {"读取实体(P, 儿子)", "读取实体", 1},
        {"读取实体(P, 儿子, -1)", "读取实体", 10},
        {"读取实体(P, 儿子, 0)", "读取实体", 10},
        {"读取实体(P, 飞)", "读取实体", 20},
        {"绑定实体(P)", "绑定实体", 1},
        {"绑定实体(P, 99999)", "绑定实体", 10},
        {"绑定实体(P, P)", "绑定实体", 10},
        {"绑定实体(P, G, 飞)", "绑定实体", 20},
        {"绑定实体(P, G, 删除)", "绑定实体", 20},
        {"绑定实体(P, G, 全部)", "绑定实体", 20},
        {"解除绑定(P)", "解除绑定", 1},
        {"解除绑定(0, P)", "解除绑定", 10},
        {"贴图(P)", "贴图", 1},
        {"贴图(I, red)", "贴图", 10},
        {"操作图片(I)", "操作图片", 1},
        {"操作图片(P, 切帧)", "操作图片", 10},
        {"操作图片(I, 载入)", "操作图片", 1},
        {"操作图片(I, 背景色)", "操作图片", 1},
        {"操作图片(I, 闪烁)", "操作图片", 0},
        {"操作平面(P)", "操作平面", 1},
        {"操作平面(I, 底色, 1)", "操作平面", 10},
        {"操作平面(P, 文字, 1, 2)", "操作平面", 1},
        {"操作平面(P, 飞)", "操作平面", 20},
        {"设置资源目录()", "设置资源目录", 1},
        {"设置资源目录(\"..\")", "设置资源目录", 20},
        {"动态加载()", "动态加载", 1},
    };
    int n = 0;
    for (Case& c : cases) {
        // Replaces the marks with real ids. A mark counts only right after a bracket or a blank,
        // so letters inside words stay. With plane id 7, "绑定实体(P, P)" becomes "绑定实体(7, 7)". The
        // ids are digits, so no replacement creates a new mark and the loop ends.
        for (auto [mark, id] : {std::pair{'P', plane}, {'I', picture}, {'G', game}})
            for (std::size_t at; (at = c.call.find(std::string("(") + mark)) != std::string::npos ||
                                 (at = c.call.find(std::string(" ") + mark)) != std::string::npos;)
                c.call.replace(at + 1, 1, id);
        // Each case gets a script name of its own, 试1, 试2 and so on, because all of them are
        // loaded into the same engine.
        const std::string script = "试" + std::to_string(++n);
        ASSERT_EQ(Load(("脚本开始 " + script + "();\n " + c.call + ";\n 结果(\"不到\");\n脚本结束;\n").c_str()), 1);
        PopupTexts().clear();
        engine->results.clear();
        EXPECT_EQ(Run(script.c_str()), SCRIPT_ERROR) << c.call;
        static const char* const kEndings[] = {"参数不足!", "失败!", "失败,参数不合法!"};
        const std::string head = "<color=255>脚本<rgb=0,0,255;>" + script + "<rgb=255,255,255>";
        const std::string want =
            c.code == 0 ? head + "调用了一个不支持的函数<rgb=0,255,0>" + c.function
                        : head + "调用函数<rgb=0,255,0>" + c.function + "<rgb=255,255,255>" +
                              kEndings[c.code == 1 ? 0 : c.code == 10 ? 1 : 2];
        EXPECT_EQ(Popups(), Texts{want}) << c.call;
        EXPECT_TRUE(engine->results.empty()) << c.call;
    }
}

TEST_F(Builtins, AFailedChainKeepsWhatItAppliedAndDoesNotRedraw)
{
    Entity* game = core.CreateTextEntity(1, 0, 0, 8, 8, 0, "game");
    // The sub-commands are carried out from left to right. 坐标 and 显示 have taken effect by the time
    // 飞 is found to be unknown, and nothing is rolled back.
    ASSERT_EQ(Load("脚本开始 半途(id);\n 操作实体(id, 坐标, 10, 20, 显示, 飞);\n脚本结束;\n"), 1);
    EXPECT_EQ(Run("半途", std::to_string(game->GetId()).c_str()), SCRIPT_ERROR);
    EXPECT_EQ(game->GetX(), 10);
    EXPECT_TRUE(game->IsVisible());
    EXPECT_TRUE(game->IsDirty()) << "moved but not redrawn";
}

TEST_F(Builtins, AGroupWhoseOptionIsClearNeverAnswers)
{
    struct Case {
        uint32_t option;
        const char* call;
        const char* function;
    } cases[] = {
        {kScriptCreateFunctions, "创建平面(5, 5)", "创建平面"},
        {kScriptEntityFunctions, "操作实体(1, 显示)", "操作实体"},
        {kScriptResourceFunctions, "设置资源目录(图片)", "设置资源目录"},
    };
    for (const Case& c : cases) {
        // The core's world takes ownership of the new engine. It stands beside the fixture's
        // engine and starts without any function group, so the three conditions below switch on
        // all but the one under test.
        HostEngine& partial = *World().RegisterObject(std::make_unique<HostEngine>(core));
        if (c.option != kScriptCreateFunctions)
            partial.EnableCreateFunctions();
        if (c.option != kScriptEntityFunctions)
            partial.EnableEntityFunctions();
        if (c.option != kScriptResourceFunctions)
            partial.EnableResourceFunctions();
        ASSERT_EQ(partial.LoadScripts(ScriptValue::FromText(std::string("脚本开始 试();\n ") + c.call + ";\n脚本结束;\n")),
                  1);
        PopupTexts().clear();
        EXPECT_EQ(partial.RunScriptByName(ScriptValue::FromText("试"), ScriptValue()), SCRIPT_ERROR);
        // A group that is switched off looks to the script just like a function that does not
        // exist. There is no failure code, and the arguments are not judged.
        EXPECT_EQ(Popups(), Texts{std::string("<color=255>脚本<rgb=0,0,255;>试<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>") +
                                  c.function});
    }
}

}  // namespace
