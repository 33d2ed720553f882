/*
 * Checks a growable byte buffer through its return values, capacity and contents. A buffer starts
 * without a block, grows in whole steps of 1024 bytes, is filled at either end by Append and
 * Prepend, and is emptied from the front by Read and Discard, which move the remaining bytes down.
 * Refused calls return 0 and leave the contents as they were, so the tests look at the return
 * value first and then at Contents.
 */
#include "brx/byte_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Copies the used bytes out. The length is tested first because GetAt(0) is null while the buffer
// has no block.
std::string Contents(const ByteBuffer& b)
{
    if (b.GetLength() == 0)
        return {};
    return std::string(reinterpret_cast<const char*>(b.GetAt(0)), b.GetLength());
}

TEST(ByteBuffer, NeverUsedBufferIsEmptyAndUnallocated)
{
    ByteBuffer b;
    EXPECT_EQ(b.GetLength(), 0u);
    EXPECT_EQ(b.GetCapacity(), 0u);
    EXPECT_EQ(b.GetAt(0), nullptr);
}

TEST(ByteBuffer, GrowthRoundsUpToWholeSteps)
{
    struct Case {
        unsigned need;
        unsigned capacity;
    };
    // 5000 bytes need five steps, as four hold only 4096, so the capacity is 5 * 1024 = 5120. 1024
    // fits one step exactly and 1025 starts a second.
    for (Case c : {Case{1, 1024}, Case{1024, 1024}, Case{1025, 2048}, Case{5000, 5120}}) {
        ByteBuffer b;
        std::vector<char> bytes(c.need, 'x');
        EXPECT_EQ(b.Append(bytes.data(), c.need), c.need);
        EXPECT_EQ(b.GetCapacity(), c.capacity) << c.need;
        EXPECT_EQ(b.GetLength(), c.need);
    }
}

TEST(ByteBuffer, AppendGrowsAndKeepsTheUsedBytes)
{
    ByteBuffer b;
    b.Append("a", 1);
    EXPECT_EQ(b.GetCapacity(), 1024u);
    std::string more(1024, 'b');
    b.Append(more.data(), 1024);
    EXPECT_EQ(b.GetCapacity(), 2048u);
    EXPECT_EQ(Contents(b), "a" + more);
}

TEST(ByteBuffer, ReadComparesWithTheCapacityNotTheLength)
{
    ByteBuffer b;
    b.Append("0123456789", 10);
    char out[1024] = {};
    // 5000 is above the capacity of 1024, so nothing is copied or consumed. 500 is above the
    // length of 10 but within the capacity, so the ten bytes present are returned.
    EXPECT_EQ(b.Read(out, 5000), 0u);
    EXPECT_EQ(Contents(b), "0123456789");
    EXPECT_EQ(b.Read(out, 500), 10u);
    EXPECT_EQ(std::string(out, 10), "0123456789");
    EXPECT_EQ(b.GetLength(), 0u);
}

TEST(ByteBuffer, TakingMoreThanTheLengthMovesTheEndOnlyByWhatWasTaken)
{
    ByteBuffer b;
    b.Append("abc", 3);
    EXPECT_EQ(b.Discard(100), 3u);
    EXPECT_EQ(b.GetLength(), 0u);
    // A later append must land at the start, not below it.
    b.Append("xy", 2);
    EXPECT_EQ(Contents(b), "xy");
}

TEST(ByteBuffer, ReadAndDiscardMoveTheRestDown)
{
    ByteBuffer b;
    b.Append("headbody", 8);
    char head[4];
    EXPECT_EQ(b.Read(head, 4), 4u);
    EXPECT_EQ(std::string(head, 4), "head");
    EXPECT_EQ(Contents(b), "body");
    EXPECT_EQ(b.Discard(2), 2u);
    EXPECT_EQ(Contents(b), "dy");
}

TEST(ByteBuffer, PrependPutsNewBytesInFront)
{
    ByteBuffer b;
    b.Append("old", 3);
    EXPECT_EQ(b.Prepend("new!", 4), 4u);
    EXPECT_EQ(Contents(b), "new!old");
    EXPECT_EQ(b.GetLength(), 7u);
}

TEST(ByteBuffer, PrependIntoAnExactlyFullBlockStaysInsideIt)
{
    // Moving more than the used bytes would write past the block here.
    ByteBuffer b;
    std::string body(1020, 'b');
    b.Append(body.data(), 1020);
    // 1020 + 4 fills the 1024-byte block exactly, so the capacity must not change.
    EXPECT_EQ(b.Prepend("HEAD", 4), 4u);
    EXPECT_EQ(b.GetCapacity(), 1024u);
    EXPECT_EQ(Contents(b), "HEAD" + body);
}

TEST(ByteBuffer, PrependGrowsWhenNeeded)
{
    ByteBuffer b;
    std::string body(1024, 'b');
    b.Append(body.data(), 1024);
    b.Prepend("H", 1);
    EXPECT_EQ(b.GetCapacity(), 2048u);
    EXPECT_EQ(Contents(b), "H" + body);
}

TEST(ByteBuffer, ClearKeepsTheBlock)
{
    ByteBuffer fresh;
    // Clear on a buffer without a block allocates one step, while a larger block keeps its size.
    fresh.Clear();
    EXPECT_EQ(fresh.GetCapacity(), 1024u);
    EXPECT_NE(fresh.GetAt(0), nullptr);

    ByteBuffer grown;
    EXPECT_EQ(grown.Grow(8000), 8192u);
    grown.Append("x", 1);
    grown.Clear();
    EXPECT_EQ(grown.GetCapacity(), 8192u);
    EXPECT_EQ(grown.GetLength(), 0u);
}

TEST(ByteBuffer, GrowAndReserveReportOnlyARealChange)
{
    ByteBuffer b;
    b.Append("abc", 3);
    EXPECT_EQ(b.Grow(1024), 0u);
    // A request below the length of 3 neither shrinks the block nor cuts the bytes.
    EXPECT_EQ(b.Reserve(2), 0u);
    EXPECT_EQ(b.Reserve(1024), 0u);
    EXPECT_EQ(b.Reserve(1025), 2048u);
    EXPECT_EQ(Contents(b), "abc");
    EXPECT_EQ(b.Grow(3000), 3072u);
    EXPECT_EQ(Contents(b), "abc");
}

TEST(ByteBuffer, SizesThatOverflowFailAndChangeNothing)
{
    ByteBuffer b;
    b.Append("abc", 3);
    // ceil to a whole step would pass 32 bits.
    EXPECT_EQ(b.Grow(UINT32_MAX), 0u);
    EXPECT_EQ(b.Reserve(UINT32_MAX - 10), 0u);
    // length + n would pass 32 bits; no byte is read from the source.
    EXPECT_EQ(b.Append("x", UINT32_MAX - 1), 0u);
    // In 32 bits 3 + UINT32_MAX wraps to 2, which would seem to fit the block, so the sum must be
    // checked before it is used.
    EXPECT_EQ(b.Prepend("x", UINT32_MAX), 0u);
    EXPECT_EQ(b.GetCapacity(), 1024u);
    EXPECT_EQ(Contents(b), "abc");
}

TEST(ByteBuffer, NullOrEmptyArgumentsChangeNothing)
{
    ByteBuffer b;
    b.Append("abc", 3);
    EXPECT_EQ(b.Append(nullptr, 5), 0u);
    EXPECT_EQ(b.Prepend(nullptr, 5), 0u);
    EXPECT_EQ(b.Read(nullptr, 2), 0u);
    EXPECT_EQ(b.Append("z", 0), 0u);
    EXPECT_EQ(Contents(b), "abc");
}

}  // namespace
