// Hashes, text helpers, array growth, the block pool and random chances.
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/foundation/engine_utils.h"

namespace {

// Checks small helpers with tables of inputs and results worked out by hand, each test standing
// alone. The text helpers write into a buffer or list supplied by the caller, so the tests also
// fix what happens to content already there. For the array and pool helpers the point is
// ownership: which pointer is still good after a call, and who frees it.
struct HashCase {
    const char* text;
    std::uint32_t rs, js, h31;
};

TEST(NameHash, KnownValues)
{
    // For "abc" the last value is 97 * 31 * 31 + 98 * 31 + 99 = 96354. For empty text each hash
    // gives its start value, which for HashJS is not zero.
    const HashCase cases[] = {
        {"abc", 822160044u, 446371745u, 96354u},
        {"", 0u, 1315423911u, 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HashRS(c.text), c.rs);
        EXPECT_EQ(HashJS(c.text), c.js);
        EXPECT_EQ(Hash31(c.text), c.h31);
    }
}

TEST(NameHash, HighBytesAreSignedForTwoHashesAndUnsignedForThird)
{
    // One byte 0xC8 (-56 signed, 200 unsigned).
    const char text[] = "\xC8";
    // The byte is added to 0 as -56, which is 0xFFFFFFC8 in 32 bits; clearing the top bit leaves
    // 0x7FFFFFC8. Read as unsigned it would give 200.
    EXPECT_EQ(HashRS(text), 0x7fffffffu & static_cast<std::uint32_t>(-56));
    std::uint32_t h = 1315423911u;
    // One step of the hash written out, with the byte spelled as -56 so that the expectation does
    // not depend on whether char is signed.
    h ^= (h << 5) + static_cast<std::uint32_t>(-56) + (h >> 2);
    EXPECT_EQ(HashJS(text), h & 0x7fffffffu);
    EXPECT_EQ(Hash31(text), 200u);
    // Two bytes: the second is added after the multiplier has moved on.
    const char two[] = "a\xC8";
    // The first byte is only added, giving 97. The multiplier then becomes 63689 * 378551, wrapped
    // to 32 bits, and is used on the 97 before the second byte is added.
    EXPECT_EQ(HashRS(two), (97u * (63689u * 378551u) + static_cast<std::uint32_t>(-56)) & 0x7fffffffu);
    EXPECT_EQ(Hash31(two), 97u * 31u + 200u);
}

TEST(NameHash, Hash31KeepsTopBit)
{
    // Long enough text wraps past 2^31 somewhere; the value is the plain product.
    const char* text = "zzzzzzzzzzzz";
    // Unsigned arithmetic wraps by definition, so this loop gives the full 32-bit value to compare
    // with.
    std::uint32_t h = 0;
    for (const char* p = text; *p; ++p)
        h = h * 31 + static_cast<unsigned char>(*p);
    EXPECT_EQ(Hash31(text), h);
    // These two hashes clear the top bit, so their values also fit a signed int; a value of Hash31
    // may not.
    EXPECT_EQ(HashRS(text) & 0x80000000u, 0u);
    EXPECT_EQ(HashJS(text) & 0x80000000u, 0u);
}

TEST(LowerAscii, Cases)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Skins\\COMMON\\Card.PPS", "skins\\common\\card.pps"},
        // The second byte of a double-byte character lies in 'A'..'Z' and stays.
        {"\x81\x41" "Ab", "\x81\x41" "ab"},
        // A lead byte right before the end stops the walk without reading on.
        {"AB\x81", "ab\x81"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char buffer[64];
        // LowerAscii changes the text in place, so the literal is first copied to a writable
        // buffer.
        std::strcpy(buffer, c.in);
        LowerAscii(buffer);
        EXPECT_STREQ(buffer, c.out);
    }
}

TEST(PathParts, ExtensionAndStem)
{
    struct Case {
        const char* path;
        const char* ext;
        const char* stem;
    };
    // A dot counts only after the last separator, so "dir.v2/readme" has no extension, and with
    // several dots the last one decides. The extension keeps its dot and is lowered, while the
    // stem keeps its case.
    const Case cases[] = {
        {"skins\\Common\\Card.PPS", ".pps", "Card"},
        {"dir.v2/readme", "", "readme"},
        {"a/b.tar.GZ", ".gz", "b.tar"},
        {"noext", "", "noext"},
        {"trailing.", ".", "trailing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char out[260];
        GetFileExtLower(c.path, out);
        EXPECT_STREQ(out, c.ext);
        GetFileStem(c.path, out);
        EXPECT_STREQ(out, c.stem);
    }
}

TEST(ModuleDir, CutsAfterLastSeparator)
{
    char out[260];
    ModuleDirOf("D:\\games\\table\\client.exe", out);
    EXPECT_STREQ(out, "D:\\games\\table\\");
    ModuleDirOf("/opt/zipai/client", out);
    EXPECT_STREQ(out, "/opt/zipai/");
    std::string dir = GetModuleDir();
    ASSERT_FALSE(dir.empty());
    // The folder ends with its separator, so a file name can be appended directly, as the next
    // check does.
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(std::string(GetPathBesideExe("x.txt")), dir + "x.txt");
}

TEST(GetPathBesideExe, LongNameIsCutToTheBuffer)
{
    std::string name(400, 'n');
    // The buffer holds 260 characters with the closing zero, so 259 of the path remain and the
    // rest is dropped without an error.
    EXPECT_EQ(std::strlen(GetPathBesideExe(name.c_str())), 259u);
}

TEST(SplitByComma, Cases)
{
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    };
    // An empty piece between or before commas is kept, but nothing is added after a final comma.
    // So "1,2," gives two pieces, "," gives one empty piece and "" gives none.
    const Case cases[] = {
        {"1,,3", {"1", "", "3"}},
        {"1,2,", {"1", "2"}},
        {"", {}},
        {",", {""}},
        {"one", {"one"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> list{"before"};
        // Pieces are appended to what the list already holds, and the return value is the new size
        // of the list, hence the 1 for "before".
        EXPECT_EQ(SplitByComma(c.text, list), static_cast<int>(c.pieces.size()) + 1);
        list.erase(list.begin());
        EXPECT_EQ(list, c.pieces);
    }
}

TEST(QuotedText, Cases)
{
    EXPECT_EQ(QuotedText("\"name\""), "name");
    // The text between the first and the last quote is taken, so inner quotes stay in the result.
    EXPECT_EQ(QuotedText("x=\"a\"b\"c\""), "a\"b\"c");
    // With fewer than two quotes the text comes back whole.
    EXPECT_EQ(QuotedText("single\"quote"), "single\"quote");
    EXPECT_EQ(QuotedText("none"), "none");
    EXPECT_EQ(QuotedText("\"\""), "");
}

TEST(GrowArray, DoublesOrAddsAndKeepsOldElements)
{
    int capacity = 10;
    // Allocated with calloc because the grown block is released with std::free, so the memory has
    // to come from the C allocator.
    auto* block = static_cast<int*>(std::calloc(10, sizeof(int)));
    for (int i = 0; i < 10; ++i)
        block[i] = i + 1;
    // With an extra of 0 the capacity doubles from 10 to 20. The old pointer must not be used
    // after success, so the result replaces it.
    block = static_cast<int*>(GrowArray(block, sizeof(int), &capacity, 0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(capacity, 20);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(block[i], i + 1);
    // The added half is zeroed, so callers can rely on new elements being empty.
    for (int i = 10; i < 20; ++i)
        EXPECT_EQ(block[i], 0);
    // A positive extra is added instead of doubling: 20 + 5 = 25.
    block = static_cast<int*>(GrowArray(block, sizeof(int), &capacity, 5));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(capacity, 25);
    EXPECT_EQ(block[9], 10);
    std::free(block);
}

TEST(GrowArray, ZeroCapacityWithoutExtraStaysZero)
{
    int capacity = 0;
    void* block = GrowArray(nullptr, 4, &capacity, 0);
    EXPECT_EQ(capacity, 0);
    // The result may be null or an empty block, and free accepts both.
    std::free(block);
}

TEST(GrowArray, OverflowingSizeKeepsTheOldBlock)
{
    // Doubling 2^30 gives 2^31, one more than an int can hold. The real block has just 4 bytes, so
    // the request has to be refused before anything is copied.
    int capacity = 1 << 30;
    void* old = std::malloc(4);
    EXPECT_EQ(GrowArray(old, 8, &capacity, 0), nullptr);
    EXPECT_EQ(capacity, 1 << 30);
    // After a failure the old block still belongs to the caller, who has to free it.
    std::free(old);
}

TEST(BlockPool, InitMakesOneZeroedBlockWithItsFirstCell)
{
    BlockPool pool;
    ASSERT_TRUE(pool.Init(16, 32));
    // 768 is 32 * (16 + 8), so each cell of 16 bytes has 8 more counted with it.
    EXPECT_EQ(pool.blockSize, 768u);
    EXPECT_EQ(pool.blockCount, 1u);
    ASSERT_NE(pool.first, nullptr);
    EXPECT_EQ(pool.first->size, 768u);
    EXPECT_EQ(pool.first->next, nullptr);
    EXPECT_EQ(pool.first->firstFree, BlockPool::Data(pool.first));
    auto* cell = reinterpret_cast<PoolCell*>(pool.first->firstFree);
    // One cell spans the whole new block: 768 less its own 8 bytes leaves 760 free.
    EXPECT_EQ(cell->freeBytes, 760u);
    EXPECT_EQ(cell->next, 0u);
    // The check starts behind the cell's header, whose free count is not zero.
    for (std::uint32_t i = sizeof(PoolCell); i < 768; ++i)
        ASSERT_EQ(BlockPool::Data(pool.first)[i], 0);
}

TEST(BlockPool, FreeChainCutsTheChainBeforeTheFreedBlock)
{
    BlockPool pool;
    ASSERT_TRUE(pool.Init(4, 2));
    PoolBlock* second = pool.NewBlock(-1);
    PoolBlock* third = pool.NewBlock(100);
    ASSERT_NE(third, nullptr);
    // A block can have a size of its own, here 100, while staying in the same chain.
    EXPECT_EQ(third->size, 100u);
    EXPECT_EQ(pool.blockCount, 3u);
    EXPECT_EQ(pool.first->next, second);
    pool.FreeChain(second);  // frees second and third
    // The link has to be cut, otherwise FreeAll would go on into the blocks already freed. second
    // and third must not be used from here on.
    EXPECT_EQ(pool.first->next, nullptr);
    pool.FreeAll();
    EXPECT_EQ(pool.first, nullptr);
}

TEST(RandomChance, FixedAnswersAtTheEdges)
{
    // Repeated because a single draw could match by luck even if the answer were really random.
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(RandomChance(3, 2), 0);
        EXPECT_EQ(RandomChance(5, 0), 1);
        EXPECT_EQ(RandomChance(0, -1), 0);
        EXPECT_EQ(RandomChance(-4, 1), 0);
    }
}

TEST(RandomChance, DrawsVaryWithinOneSecond)
{
    // Reseeding per call from the tick count would repeat one answer for a
    // whole millisecond; one seeded source gives both answers quickly.
    SeedRandomChance(7);
    int ones = 0;
    for (int i = 0; i < 1000; ++i)
        ones += RandomChance(100, 50);
    // About 500 ones are expected with a deviation near 16, so 350 to 650 leaves ample room, while
    // a source stuck on one answer would give 0 or 1000.
    EXPECT_GT(ones, 350);
    EXPECT_LT(ones, 650);
}

}  // namespace
