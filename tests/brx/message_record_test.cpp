/*
 * Checks who owns a record's data and how its head travels. A copy gets a heap block of its own,
 * and freeing clears the pointer, so a filled source and its copy each need one free. The six head
 * words and the signed length go over the wire without the data, and refused input leaves the
 * target as it was.
 */
#include "brx/message_record.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

MessageRecord MakeRecord(const char* text)
{
    MessageRecord r{};
    // Six different values, so that a swapped or skipped word shows.
    for (DWORD i = 0; i < 6; ++i)
        r.head[i] = 0x01020304u * (i + 1);
    r.length = static_cast<std::int32_t>(std::strlen(text));
    r.data = NewMessageData(static_cast<std::size_t>(r.length));
    if (r.length)
        std::memcpy(r.data, text, static_cast<std::size_t>(r.length));
    return r;
}

TEST(MessageRecord, CopyGivesTheDestinationItsOwnData)
{
    MessageRecord src = MakeRecord("hello");
    MessageRecord dst{};
    EXPECT_EQ(CopyMessageRecord(&dst, &src), 5);
    EXPECT_EQ(std::memcmp(dst.head, src.head, sizeof dst.head), 0);
    ASSERT_NE(dst.data, nullptr);
    EXPECT_NE(dst.data, src.data);
    EXPECT_EQ(std::memcmp(dst.data, "hello", 5), 0);
    FreeMessageData(&src);
    FreeMessageData(&dst);
}

TEST(MessageRecord, CopyOfAnEmptyRecordHasNoDataBlock)
{
    MessageRecord src = MakeRecord("");
    MessageRecord dst{};
    // Copying does not free what the destination held: this pointer never came from the heap. A
    // destination that owns data must be freed before it is reused.
    dst.data = reinterpret_cast<unsigned char*>(&dst);  // stale pointer, overwritten
    EXPECT_EQ(CopyMessageRecord(&dst, &src), 0);
    EXPECT_EQ(dst.data, nullptr);
    EXPECT_EQ(MessageId(dst), src.head[1]);
}

TEST(MessageRecord, CopyRefusesMalformedSourcesAndLeavesTheDestination)
{
    MessageRecord negative{};
    negative.length = -4;
    MessageRecord missingData{};
    missingData.length = 4;
    MessageRecord dst{};
    dst.head[1] = 77;
    // A negative length and a positive length without data both give -1, which keeps a refusal
    // apart from the 0 of an empty record.
    for (const MessageRecord* src : {&negative, &missingData}) {
        EXPECT_EQ(CopyMessageRecord(&dst, src), -1);
        EXPECT_EQ(dst.head[1], 77u);
        EXPECT_EQ(dst.data, nullptr);
    }
    EXPECT_EQ(CopyMessageRecord(nullptr, &negative), -1);
    EXPECT_EQ(CopyMessageRecord(&dst, nullptr), -1);
}

TEST(MessageRecord, FreeDataIsSafeOnNullAndEmptyRecords)
{
    FreeMessageData(nullptr);
    MessageRecord empty{};
    FreeMessageData(&empty);
    EXPECT_EQ(empty.data, nullptr);
    MessageRecord full = MakeRecord("abc");
    FreeMessageData(&full);
    EXPECT_EQ(full.data, nullptr);
    FreeMessageData(&full);  // twice is harmless
}

TEST(MessageRecord, HeadTravelsLittleEndianAndRoundTrips)
{
    MessageRecord r{};
    r.head[0] = 0x11223344u;
    r.head[1] = 221080;
    r.length = 0x01020304;
    unsigned char wire[kMessageHeadWireSize];
    WriteMessageHead(r, wire);
    const unsigned char first[4] = {0x44, 0x33, 0x22, 0x11};
    const unsigned char length[4] = {0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(std::memcmp(wire, first, 4), 0);
    // Six words of 4 bytes put the length at offset 24.
    EXPECT_EQ(std::memcmp(wire + 24, length, 4), 0);

    MessageRecord back{};
    ASSERT_TRUE(ReadMessageHead(wire, &back));
    EXPECT_EQ(std::memcmp(back.head, r.head, sizeof r.head), 0);
    EXPECT_EQ(back.length, r.length);
    EXPECT_EQ(MessageId(back), 221080u);
}

TEST(MessageRecord, ReadingANegativeLengthIsRefused)
{
    MessageRecord r{};
    r.length = -1;
    unsigned char wire[kMessageHeadWireSize];
    // Writing does not check the length, so a bad one can be put on the wire for the reader to
    // refuse.
    WriteMessageHead(r, wire);
    MessageRecord back{};
    back.head[1] = 5;
    EXPECT_FALSE(ReadMessageHead(wire, &back));
    EXPECT_EQ(back.head[1], 5u);
    EXPECT_EQ(back.length, 0);
}

}  // namespace
