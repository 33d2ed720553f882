// The resource registry: registration, lookup, loading on demand, release,
// re-registration, hash collisions, palettes, managed memory, timer ids.
#include <algorithm>
#include <cstdio>
#include <vector>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unordered_map>

#include "engine/foundation/engine_log.h"
#include "engine/foundation/name_hash.h"
#include "engine/foundation/resource_manager.h"
#include "engine/foundation/script_loader.h"
#include "engine/script/script_value.h"
#include "platform/base/clock.h"
#include "platform/base/paths.h"
#include "platform/core/message_queue.h"
#include "platform/gui/message_box.h"
#include "tests/engine/foundation/foundation_test_support.h"
#include "tools/pps/pps_encoder.h"

namespace {

namespace fs = std::filesystem;
using pps::Bytes;

// A small colour package of the given size.
Bytes Package(int width, int height, std::uint32_t flags = 0, const std::string& paletteName = "", int colours = -1)
{
    pps::Picture p;
    p.codec = 5;
    p.flags = flags;
    // The picture stores its sides in 16 bits, so sizes passed in must stay below 65536.
    p.width = static_cast<std::uint16_t>(width);
    p.height = static_cast<std::uint16_t>(height);
    p.paletteName = paletteName;
    p.colourCount = colours;
    // One frame with each byte set to 7. Its length must match the pixel size that the flags
    // imply: an 8 x 4 picture with n bytes per pixel gets 32 * n bytes.
    p.frames.push_back(pps::Frame{Bytes(std::size_t(width) * height * pps::PixelSizeOf(flags), 7)});
    return pps::EncodePps(p);
}

// Every case starts with an empty registry whose base directory is a fresh
// folder, and a day of its own in the engine log.
class Registry : public ::testing::Test {
protected:
    // The registry is one object shared by the whole process, so whatever a case leaves in it
    // would reach the next one unless TearDown clears it.
    ResourceManager& rm = ResourceManager::Instance();
    fs::path root;
    std::string logPath;

    void SetUp() override
    {
        // The log day is fixed before anything else, so messages from the setup already land in
        // the file that Log() reads.
        logPath = foundation_test::UseLogDay(2033, 3, 4);
        // A short relative folder keeps the logged paths within their 99 bytes.
        root = "regfiles";
        // A run that ended early can leave files behind, and these would satisfy lookups for names
        // a case expects to be missing.
        fs::remove_all(root);
        fs::create_directories(root);
        rm.SetBaseDir("regfiles/");
        // The hook answers IDOK and displays nothing; cases that need the text install their own
        // hook.
        platform::SetMessageBoxHook([](const char*, const char*, UINT) { return IDOK; });
    }
    void TearDown() override
    {
        // Drops surplus references down to one; the Release after the loop then clears the
        // registry. A case that took no reference stands at 0 and skips the loop, and that single
        // Release must still empty everything, as ManagedMemory also relies on.
        while (rm.GetRefCount() > 1)
            rm.Release();
        rm.Release();
        platform::SetMessageBoxHook(nullptr);
        std::remove(logPath.c_str());
        platform::UseSystemClock();
    }
    // Reads the file anew on each call, so a later call also sees lines logged since the previous
    // one.
    std::string Log() const { return foundation_test::ReadText(logPath); }
};

TEST_F(Registry, RegistersWithoutLoadingAndLoadsOnFirstUse)
{
    foundation_test::WriteBytes(root / "skins" / "Common" / "Card.PPS", Package(8, 4));
    // The program spells the folder in another case than the disk.
    DWORD id = rm.RegisterFile("skins\\common\\Card.pps", nullptr, ".imge", FALSE, 1);
    // With no name given, the stem of the file name is used and the type suffix is appended before
    // hashing: "Card.pps" becomes "Card.imge".
    EXPECT_EQ(id, HashRS("Card.imge"));
    EXPECT_EQ(rm.FindImageId("Card"), id);
    ResourceRecord* record = rm.GetRecord(id);
    ASSERT_NE(record, nullptr);
    // Only the registered part is lowered, and its backslashes stay; the base directory is kept as
    // given. Opening "Common/Card.PPS" through this path therefore depends on a lookup that
    // ignores case and accepts both separators.
    EXPECT_EQ(record->path, root.string() + "/skins\\common\\card.pps");
    // The file was registered with FALSE, so the data found here was loaded by GetRecord itself.
    auto* image = static_cast<ImageData*>(record->data);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->resId, id);
    EXPECT_EQ(rm.GetImageByName("Card"), image);  // loaded once
    // Stems keep their case.
    EXPECT_EQ(rm.FindImageId("card"), 0u);
    EXPECT_EQ(rm.GetImageByName("card"), nullptr);
    EXPECT_EQ(rm.GetResourceCount(), 1);
}

TEST_F(Registry, LoadNowLoadsAtRegistration)
{
    foundation_test::WriteBytes(root / "a.pps", Package(3, 3));
    DWORD id = rm.RegisterFile("a.pps", "A", ".imge", TRUE, 1);
    // GetRecord also loads on demand, so data alone would not prove that registration loaded it;
    // the flag below does. The pointer is kept because asking for the record again after the
    // unload would load it once more.
    auto found = rm.GetRecord(id);
    ASSERT_NE(found->data, nullptr);
    EXPECT_TRUE(found->flags & kResLoadNow);
    rm.UnloadResource(id);
    EXPECT_EQ(found->data, nullptr);
    EXPECT_FALSE(found->flags & kResLoadNow);
    EXPECT_NE(rm.GetResData(id), nullptr);  // loaded again on the next access
}

TEST_F(Registry, ReleaseUnloadsOnlyWithTheLastReference)
{
    foundation_test::WriteBytes(root / "a.pps", Package(3, 3));
    DWORD id = rm.RegisterFile("a.pps", "A", ".imge", TRUE, 1);
    // Two references, one released: the count stands at 1 and nothing may be unloaded yet.
    rm.AddRef();
    rm.AddRef();
    rm.Release();
    EXPECT_EQ(rm.GetResourceCount(), 1);
    EXPECT_NE(rm.GetRecord(id)->data, nullptr);
    // Adds a timer id and a memory block, so the last release has these to clear as well as the
    // image record.
    rm.NewTimerId();
    rm.NewMemRes(10, nullptr);
    rm.Release();
    EXPECT_EQ(rm.GetRefCount(), 0);
    EXPECT_EQ(rm.GetResourceCount(), 0);
    EXPECT_EQ(rm.GetMemResTotal(), 0);
    EXPECT_EQ(rm.NewTimerId(), kFirstEngineTimerId);
    // The registry is usable again after reaching zero, and the same name gives the same id.
    EXPECT_EQ(rm.RegisterFile("a.pps", "A", ".imge", FALSE, 1), id);
    EXPECT_EQ(rm.GetResourceCount(), 1);
}

TEST_F(Registry, RegisteringANameAgainReplacesTheRecord)
{
    foundation_test::WriteBytes(root / "one.pps", Package(3, 3));
    foundation_test::WriteBytes(root / "two.pps", Package(5, 2));
    DWORD id = rm.RegisterFile("one.pps", "Pic", ".imge", TRUE, 1);
    // Forces the 3-wide picture into the record, so the new registration has loaded data to throw
    // away. If it survived, the last check would see 3 instead of 5.
    ASSERT_EQ(rm.GetImageByName("Pic")->width, 3);
    EXPECT_EQ(rm.RegisterFile("two.pps", "Pic", ".imge", FALSE, 1), id);
    EXPECT_EQ(rm.GetResourceCount(), 1);
    EXPECT_EQ(rm.GetRecord(id)->path, root.string() + "/two.pps");
    EXPECT_EQ(rm.GetImageByName("Pic")->width, 5);
}

// Two names with one HashRS value, found by a birthday search.
std::pair<std::string, std::string> CollidingNames()
{
    // Maps each hash to the first name that produced it. For an evenly spread 32-bit hash, about
    // 77,000 names give an even chance of a collision, so the search stays short.
    std::unordered_map<DWORD, std::string> seen;
    // Has no upper bound, but must end: the names differ and a DWORD has finitely many values.
    for (int i = 0;; ++i) {
        std::string name = "n" + std::to_string(i) + ".imge";
        auto [at, inserted] = seen.emplace(HashRS(name.c_str()), name);
        // On a taken key emplace keeps the old entry, so at->second is the earlier name and name
        // the later one.
        if (!inserted)
            return {at->second, name};
    }
}

TEST_F(Registry, NamesWithOneHashAreKeptApartAndReplacedCleanly)
{
    auto [first, second] = CollidingNames();
    ASSERT_EQ(HashRS(first.c_str()), HashRS(second.c_str()));
    foundation_test::WriteBytes(root / "one.pps", Package(3, 3));
    foundation_test::WriteBytes(root / "two.pps", Package(5, 2));
    // Cuts the 5 characters of ".imge", because RegisterFile appends the suffix again before
    // hashing.
    std::string stem1 = first.substr(0, first.size() - 5), stem2 = second.substr(0, second.size() - 5);
    DWORD id1 = rm.RegisterFile("one.pps", stem1.c_str(), ".imge", FALSE, 1);
    DWORD id2 = rm.RegisterFile("two.pps", stem2.c_str(), ".imge", FALSE, 1);
    EXPECT_EQ(id1, HashRS(first.c_str()));
    // The first key is held by another name, so the second record moves on to its HashJS value.
    // Lookups must compare names as well as hashes, or both stems would return the 3-wide picture.
    EXPECT_EQ(id2, HashJS(second.c_str()));
    EXPECT_EQ(rm.GetImageByName(stem1.c_str())->width, 3);
    EXPECT_EQ(rm.GetImageByName(stem2.c_str())->width, 5);
    // The second name again, under its second key: replaced, not doubled.
    EXPECT_EQ(rm.RegisterFile("one.pps", stem2.c_str(), ".imge", FALSE, 1), id2);
    EXPECT_EQ(rm.GetResourceCount(), 2);
    EXPECT_EQ(rm.GetImageByName(stem2.c_str())->width, 3);
}

TEST_F(Registry, RawFilesAreBytesAndAMissingOneOnlyLogs)
{
    foundation_test::WriteBytes(root / "sound" / "hit.WAV", Bytes{'R', 'I', 'F', 'F'});
    DWORD id = rm.RegisterFile("sound\\hit.wav", "hit", ".sound", FALSE, 1);
    auto* bytes = static_cast<const char*>(rm.GetResData(id));
    ASSERT_NE(bytes, nullptr);
    // Building a string from the pointer needs a zero after the fourth byte, while the recorded
    // length counts only the 4 bytes of the file.
    EXPECT_EQ(std::string(bytes), "RIFF");
    EXPECT_EQ(rm.GetRecord(id)->length, 4u);

    // A missing raw file yields null and a log line, whereas a missing picture ends the program.
    // Both accesses below fail, and each has to leave its own line.
    DWORD missing = rm.RegisterFile("sound\\gone.wav", "gone", ".sound", FALSE, 1);
    EXPECT_EQ(rm.GetResData(missing), nullptr);
    EXPECT_EQ(rm.GetResDataByName("gone.sound"), nullptr);
    std::string line = "文件" + root.string() + "/sound\\gone.wav 打开失败!";
    std::string log = Log();
    std::size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find(line, first + 1), std::string::npos);  // every access tries again
}

// A script engine that records the text it is given and answers with a chosen result: 0 accepts
// the script, and -1 makes the registry end the program.
class FakeScripts : public ScriptLoader {
public:
    int result = 0;
    std::string text;
    int LoadScripts(const ScriptValue& value) override
    {
        text = value.Text();
        return result;
    }
};

TEST_F(Registry, PalettesAndScriptsKeepNoDataInTheirRecords)
{
    foundation_test::WriteBytes(root / "pal.quad", pps::EncodeQuad("table", {1, 2, 3, 4, 5, 6}));
    foundation_test::WriteBytes(root / "go.qns", Bytes{'a', 'b'});
    DWORD quad = rm.RegisterFile("pal.quad", nullptr, ".quad", FALSE, 1);
    // Null does not mean failure here. The colours go into the palette map, under the name stored
    // inside the file (\"table\") and not under the stem \"pal\".
    EXPECT_EQ(rm.GetResData(quad), nullptr);
    ASSERT_NE(rm.FindPalette("table"), nullptr);
    EXPECT_EQ(rm.GetPaletteCount(), 1);
    FakeScripts scripts;
    rm.SetScriptEngine(&scripts);
    DWORD script = rm.RegisterFile("go.qns", nullptr, ".script", FALSE, 1);
    EXPECT_EQ(rm.GetResData(script), nullptr);
    EXPECT_EQ(scripts.text, "ab");
    // Emptied so that a second run of the script would show. As the record holds no data, null
    // data cannot serve as the sign that loading is still due.
    scripts.text.clear();
    rm.GetResData(script);
    EXPECT_EQ(scripts.text, "");  // loaded once
    // The fake engine is a local object while the registry lives on, so the pointer has to be
    // withdrawn before the case ends.
    rm.SetScriptEngine(nullptr);
}

TEST_F(Registry, GlobalPaletteIsBorrowedFromThePaletteMap)
{
    foundation_test::WriteBytes(root / "pal.quad", pps::EncodeQuad("table", Bytes(200 * 3, 9)));
    // The palette must be in the map before the picture loads, since the picture refers to it by
    // name and brings no colours of its own.
    ASSERT_NE(rm.LoadPaletteFile("pal.quad", 1), nullptr);
    foundation_test::WriteBytes(root / "idx.pps", Package(2, 2, 0x2 | 0x4, "table", 200));
    ImageData* image = rm.GetImageByName("idx") ? nullptr : nullptr;
    rm.RegisterFile("idx.pps", nullptr, ".imge", FALSE, 1);
    image = rm.GetImageByName("idx");
    ASSERT_NE(image, nullptr);
    // Compares addresses, not contents: the image points straight into the palette's own array.
    EXPECT_EQ(image->palette, rm.FindPalette("table")->colours);
    // Unloading (flags 2 and 4 together) leaves the borrowed colours alone.
    rm.UnloadResource(rm.FindImageId("idx"));
    EXPECT_EQ(rm.FindPalette("table")->colours[0], 9);
}

TEST_F(Registry, SecondPaletteOfOneNameKeepsTheFirstAndBrokenOnesAreNotStored)
{
    foundation_test::WriteBytes(root / "a.quad", pps::EncodeQuad("same", {1, 1, 1}));
    foundation_test::WriteBytes(root / "b.quad", pps::EncodeQuad("same", {2, 2, 2}));
    Bytes broken = pps::EncodeQuad("bad", {3, 3, 3});
    // One byte short of its single entry, so loading must refuse it and log the path.
    broken.pop_back();
    foundation_test::WriteBytes(root / "c.quad", broken);
    QuadPalette* first = rm.LoadPaletteFile("a.quad", 1);
    // The map keeps the first palette of a name and hands it back for the second file, so pointers
    // already borrowed by pictures stay valid.
    EXPECT_EQ(rm.LoadPaletteFile("b.quad", 1), first);
    EXPECT_EQ(first->colours[0], 1);
    EXPECT_EQ(rm.LoadPaletteFile("c.quad", 1), nullptr);
    EXPECT_EQ(rm.LoadPaletteFile("missing.quad", 1), nullptr);
    EXPECT_EQ(rm.GetPaletteCount(), 1);
    EXPECT_NE(Log().find("c.quad"), std::string::npos);
}

// Lives at file scope because the callback is a plain function that can carry no state of its own.
int g_callbackFrees = 0;
void CountingFree(void* memory)
{
    ++g_callbackFrees;
    // The callback releases the block as a char array, so NewMemRes has to allocate it as one.
    delete[] static_cast<char*>(memory);
}

TEST_F(Registry, ManagedMemory)
{
    // Reset here so that repeated runs within one process start from zero.
    g_callbackFrees = 0;
    void* a = rm.NewMemRes(100, nullptr);
    void* b = rm.NewMemRes(28, &CountingFree);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(rm.GetMemResTotal(), 128);
    EXPECT_EQ(rm.FreeMemRes(a), 100);
    EXPECT_EQ(rm.GetMemResTotal(), 28);
    EXPECT_EQ(rm.FreeMemRes(new char[5]), 0);  // not managed: freed, 0
    // This block is left unfreed on purpose: it is the one the final Release must hand to its
    // callback, raising the count from 1 to 2.
    rm.NewMemRes(1, &CountingFree);
    EXPECT_EQ(rm.FreeMemRes(b), 28);
    EXPECT_EQ(g_callbackFrees, 1);
    rm.Release();  // the last release frees the rest through its callback
    EXPECT_EQ(g_callbackFrees, 2);
    EXPECT_EQ(rm.GetMemResTotal(), 0);
}

TEST_F(Registry, FailedAllocationTellsTheUserAndAsksToQuit)
{
    std::string shown;
    platform::SetMessageBoxHook([&](const char* text, const char*, UINT) {
        shown = text;
        return IDOK;
    });
    // A negative size makes the allocation fail without using up real memory.
    EXPECT_EQ(rm.NewMemRes(-1, nullptr), nullptr);
    EXPECT_EQ(shown, "系统内存不足!请重新启动您的电脑。");
    EXPECT_NE(Log().find("ResourceManager::NewMemRes,内存申请失败"), std::string::npos);
    EXPECT_EQ(rm.GetMemResTotal(), 0);
    MSG msg;
    // PM_REMOVE also takes the quit message out of the queue, so it cannot reach a later case.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(Registry, TimerIdsCountUpAndTheListGrows)
{
    EXPECT_EQ(rm.NewTimerId(), 19840323u);
    EXPECT_EQ(rm.NewTimerId(), 19840324u);
    EXPECT_EQ(rm.NewTimerId(), 19840325u);
    // Three ids are already out; seven more fill the list to its capacity of 10. The eleventh,
    // 19840323 + 10, then makes it grow to 20.
    for (int i = 3; i < 10; ++i)
        rm.NewTimerId();
    EXPECT_EQ(rm.GetTimerIdCapacity(), 10);
    EXPECT_EQ(rm.NewTimerId(), 19840333u);
    EXPECT_EQ(rm.GetTimerIdCapacity(), 20);
    EXPECT_EQ(rm.GetTimerIdCount(), 11);
    rm.ClearTimerIds();
    EXPECT_EQ(rm.NewTimerId(), kFirstEngineTimerId);
}

TEST_F(Registry, DefaultTextRendererDrawsAndOutlivesTheLastRelease)
{
    rm.GetTextRenderer().SetFont(16, 400, "宋体", 0, 0);
    // Drawing comes after the registry was cleared, so the renderer and its font may not be freed
    // with the resources.
    rm.Release();
    std::vector<std::uint8_t> pixels(64 * 32 * 4, 0);
    rm.GetTextRenderer().RenderText(pixels.data(), 64, 32, 0, 0, "Ab");
    // Fewer zeros than bytes means something was drawn; exact shapes are not compared because they
    // depend on the font present.
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), 0), static_cast<long>(pixels.size()));
}

TEST_F(Registry, BaseDirectoryAndPathsAreCutTo259)
{
    rm.SetBaseDir(std::string(300, 'd').c_str());
    // 259 characters and the terminating zero fill a 260-byte buffer, the size that callers such
    // as the one below provide.
    EXPECT_EQ(std::string(rm.GetBaseDir()).size(), 259u);
    char out[260];
    rm.SetBaseDir("/base/Dir/");
    rm.MakeBasePath(out, "Skins\\COMMON\\X.pps");
    EXPECT_STREQ(out, "/base/Dir/skins\\common\\x.pps");
}

// ---- what ends the process -------------------------------------------------

// Echoes the ASCII part of a message box's text, for the death tests' patterns.
int AnswerAndEcho(const char* text, const char*, UINT)
{
    std::string ascii;
    // The cast matters where char is signed: bytes of the Chinese text would be negative there and
    // pass the comparison.
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x80)
            ascii.push_back(*p);
    std::fprintf(stderr, "box:%s\n", ascii.c_str());
    return IDOK;
}

using RegistryDeath = Registry;

TEST_F(RegistryDeath, MissingPictureEndsTheProgramWithAFailure)
{
    // In this style the child process starts the test program again and runs this case up to the
    // death statement, so SetUp and the file writes above a statement happen in the child too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::SetMessageBoxHook(&AnswerAndEcho);
            DWORD id = rm.RegisterFile("nothing.pps", nullptr, ".imge", FALSE, 1);
            rm.GetRecord(id);
        },
        testing::ExitedWithCode(1), "box:.*nothing.pps");
}

TEST_F(RegistryDeath, BrokenPackageIsRefusedAtLoadNow)
{
    Bytes file = Package(4, 4);
    // Takes 3 bytes off the end, so the package holds less than its header promises.
    file.resize(file.size() - 3);
    foundation_test::WriteBytes(root / "cut.pps", file);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::SetMessageBoxHook(&AnswerAndEcho);
            rm.RegisterFile("cut.pps", nullptr, ".imge", TRUE, 1);
        },
        testing::ExitedWithCode(1), "box:.*cut.pps");
    // The child exits without running TearDown, so the log it wrote is still there for the parent
    // to read.
    EXPECT_NE(Log().find("pps:文件" + root.string() + "/cut.pps已损坏"), std::string::npos);
}

TEST_F(RegistryDeath, GlobalPaletteMissingOrTooShortFailsThePicture)
{
    foundation_test::WriteBytes(root / "pal.quad", pps::EncodeQuad("short", Bytes(200 * 3, 1)));
    foundation_test::WriteBytes(root / "a.pps", Package(2, 2, 0x2, "short", 256));
    foundation_test::WriteBytes(root / "b.pps", Package(2, 2, 0x2, "absent", 16));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The loaded palette has 200 entries: a.pps asks for 256 under the same name, and b.pps names
    // a palette that was not loaded. Each case checks its own log line.
    const std::pair<const char*, std::string> cases[] = {
        {"a.pps", "pps:结构加载错误,全局调色板short长度不匹配!"},
        {"b.pps", "pps:结构加载错误,全局调色板absent未在内存中!"},
    };
    for (const auto& [file, line] : cases) {
        EXPECT_EXIT(
            {
                platform::SetMessageBoxHook(&AnswerAndEcho);
                rm.LoadPaletteFile("pal.quad", 1);
                rm.RegisterFile(file, nullptr, ".imge", TRUE, 1);
            },
            testing::ExitedWithCode(1), file);
        EXPECT_NE(Log().find(line), std::string::npos);
    }
}

// A resource may be stored under any of three keys, tried in turn. The first three calls occupy 1,
// 2 and 3 with their first choice, which leaves "full" nowhere to go.
TEST_F(RegistryDeath, AllThreeKeysTakenEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::SetMessageBoxHook(&AnswerAndEcho);
            rm.RegisterResource(1, 50, 60, "x", 0, 0, 0, 0, 0);
            rm.RegisterResource(2, 70, 80, "y", 0, 0, 0, 0, 0);
            rm.RegisterResource(3, 90, 99, "z", 0, 0, 0, 0, 0);
            rm.RegisterResource(1, 2, 3, "full", 0, 0, 0, 0, 0);
        },
        testing::ExitedWithCode(1), "box:.*full,1,2,3");
}

TEST_F(RegistryDeath, ScriptWithoutEngineOrRefusedEndsTheProgram)
{
    // The same script file fails in two ways: first with no engine set, then with an engine that
    // answers -1.
    foundation_test::WriteBytes(root / "go.qns", Bytes{'x'});
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::SetMessageBoxHook(&AnswerAndEcho);
            rm.GetResData(rm.RegisterFile("go.qns", nullptr, ".script", FALSE, 1));
        },
        testing::ExitedWithCode(1), "go.qns");
    EXPECT_EXIT(
        {
            platform::SetMessageBoxHook(&AnswerAndEcho);
            FakeScripts refusing;
            refusing.result = -1;
            rm.SetScriptEngine(&refusing);
            rm.GetResData(rm.RegisterFile("go.qns", nullptr, ".script", FALSE, 1));
        },
        testing::ExitedWithCode(1), "go.qns");
}

}  // namespace
