// The game data store: where the hand-start and hand-end records land in
// its buffer, what a hand start leaves alone, and what the accessors read.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "client/zipai_data_store.h"

namespace {

// Copies the four bytes out instead of casting the pointer, so no alignment or aliasing rule is
// broken whatever the offset. Neither this nor PutWord checks a range: offset + 4 must stay within
// kGameDataSize.
std::int32_t WordAt(CZiPaiDataStore& store, int offset)
{
    std::int32_t v;
    std::memcpy(&v, store.GetBuffer() + offset, 4);
    return v;
}

void PutWord(CZiPaiDataStore& store, int offset, std::int32_t v) { std::memcpy(store.GetBuffer() + offset, &v, 4); }

// Every byte of the record numbered from first, so a misplaced copy shows.
template <class Record>
Record Numbered(int first)
{
    // The step of 7 shares no factor with 256, so two bytes of the record are equal only when they
    // lie a multiple of 256 apart. With first = 3 the bytes run 3, 10, 17 and so on.
    Record record;
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    for (std::size_t i = 0; i < sizeof record; ++i)
        bytes[i] = static_cast<unsigned char>(first + i * 7);
    return record;
}

TEST(DataStore, AHandStartPlacesTheDealRecordsFieldsAndKeepsTheRestOfTheState)
{
    CZiPaiDataStore store;
    // A previous table state in the whole buffer.
    for (int i = 0; i < kGameDataSize; ++i)
        store.GetBuffer()[i] = static_cast<BYTE>(0xA5 ^ i);
    // The snapshot has to be taken before SetHandStart, because it is the only reference for the
    // bytes the call must leave alone.
    std::vector<BYTE> before(store.GetBuffer(), store.GetBuffer() + kGameDataSize);

    const DealRecord deal = Numbered<DealRecord>(3);
    store.SetHandStart(deal);
    const auto* from = reinterpret_cast<const BYTE*>(&deal);
    const BYTE* to = store.GetBuffer();

    struct Piece {
        int from, to, size;
    };
    // Each row is source offset, target offset, size. The sources join without a gap from 0 to
    // 459. The start info keeps its place, and every later piece moves up by 1048, as in 196 to
    // 1244 and 412 to 1460.
    const Piece pieces[] = {
        {0, 0, 196},        // start info
        {196, 1244, 12},    // cards per seat
        {208, 1256, 128},   // own hand
        {336, 1384, 4},     // banker's opening card
        {340, 1388, 12},    // opening flags
        {352, 1400, 12},    // replacement cards
        {364, 1412, 48},    // first groups of four
        {412, 1460, 48},    // second groups of four
    };
    std::vector<bool> written(kGameDataSize, false);
    for (const Piece& p : pieces) {
        SCOPED_TRACE(p.from);
        EXPECT_EQ(std::memcmp(to + p.to, from + p.from, p.size), 0);
        for (int i = 0; i < p.size; ++i)
            written[p.to + i] = true;
    }
    // Everything else, among it the meld list from 196 and the exit
    // requests from 1532, is as it was.
    for (int i = 0; i < kGameDataSize; ++i) {
        // ASSERT rather than EXPECT, so that one misplaced block reports its first wrong byte and
        // stops instead of failing once per byte.
        if (!written[i]) {
            ASSERT_EQ(to[i], before[i]) << "byte " << i;
        }
    }
}

// The record splits at 1348: that much goes to 1560, and the 196 bytes after it go to 2908,
// directly behind. The second copy depends on the winner count at 724.
TEST(DataStore, AHandEndFillsTheHandEndAreaAndOneWinnerBlock)
{
    struct Case {
        std::int32_t winners;
        bool winnerCopied;
    };
    // The count is signed, and only a value above zero copies the block. Five winners still give
    // one block of 196 bytes, and -3 behaves like 0.
    const Case cases[] = {{1, true}, {0, false}, {5, true}, {-3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.winners);
        CZiPaiDataStore store;
        std::memset(store.GetBuffer(), 0xEE, kGameDataSize);
        HandEndRecord end = Numbered<HandEndRecord>(11);
        // Set after the numbering, which would otherwise leave an arbitrary count in this word.
        std::memcpy(reinterpret_cast<BYTE*>(&end) + 724, &c.winners, 4);
        store.SetHandEnd(end);
        const auto* from = reinterpret_cast<const BYTE*>(&end);
        EXPECT_EQ(std::memcmp(store.GetBuffer() + 1560, from, 1348), 0);
        const std::vector<BYTE> winner(store.GetBuffer() + 2908, store.GetBuffer() + 3104);
        // Without a winner the block must still hold the 0xEE fill, so a copy made regardless of
        // the count would show.
        EXPECT_EQ(winner, c.winnerCopied ? std::vector<BYTE>(from + 1348, from + 1544) : std::vector<BYTE>(196, 0xEE));
        // The state area stays.
        EXPECT_EQ(std::vector<BYTE>(store.GetBuffer(), store.GetBuffer() + 1560), std::vector<BYTE>(1560, 0xEE));
    }
}

TEST(DataStore, CardListsCountUpToTheFirstEmptyEntry)
{
    struct Case {
        int valid;
        int expected;
    };
    // A full list has no -1 to stop at, so the count must end at 32 by itself.
    const Case cases[] = {{20, 20}, {32, 32}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valid);
        CZiPaiDataStore store;
        for (int i = 0; i < 32; ++i) {
            // Own cards rise from 40 and the seat's cards fall from 79, so reading one list in
            // place of the other shows in the first entry.
            PutWord(store, 1256 + 4 * i, i < c.valid ? i + 40 : -1);
            // Seat lists start 844 into the hand-end area and take 128 bytes each, 32 words, so
            // seat 2 begins 256 further on.
            PutWord(store, 1560 + 844 + 256 + 4 * i, i < c.valid ? 79 - i : -1);
        }
        std::int32_t list[32];
        EXPECT_EQ(store.GetCardList(list), c.expected);
        // With no cards the first entry still comes back as -1: the list is filled even when the
        // count is 0.
        EXPECT_EQ(list[0], c.valid ? 40 : -1);
        EXPECT_EQ(store.GetSeatCards(2, list), c.expected);
        EXPECT_EQ(list[0], c.valid ? 79 : -1);
    }
}

TEST(DataStore, SeatIndexesOutsideTheTableReadNothing)
{
    CZiPaiDataStore store;
    // A non-zero fill makes the zeros expected below distinguishable from words read out of the
    // buffer.
    std::memset(store.GetBuffer(), 0x11, kGameDataSize);
    std::int32_t list[32];
    std::fill(std::begin(list), std::end(list), 7);
    // The nearest bad index on either side of seats 0 to 2, and one whose offset would fall far
    // outside the buffer.
    for (int seat : {-1, 3, 1000000}) {
        SCOPED_TRACE(seat);
        EXPECT_EQ(store.GetSeatCards(seat, list), 0);
        EXPECT_EQ(list[0], 7);
        EXPECT_EQ(store.GetSeatWord(seat), 0);
        EXPECT_EQ(store.GetExitRequests(seat), 0);
        store.AddExitRequest(seat);
    }
    // Compared after the loop, this proves that AddExitRequest wrote nothing for any of the three
    // seats.
    EXPECT_EQ(std::vector<BYTE>(store.GetBuffer(), store.GetBuffer() + kGameDataSize),
              std::vector<BYTE>(kGameDataSize, 0x11));
}

TEST(DataStore, AccessorsReadTheirWords)
{
    CZiPaiDataStore store;
    // Because a word's value is its offset plus 100000, a failed comparison tells which offset the
    // accessor really read.
    for (int i = 0; i < kGameDataSize / 4; ++i)
        PutWord(store, 4 * i, 100000 + 4 * i);  // each word holds its offset
    struct Case {
        const char* name;
        // The pointer type fits only non-const accessors that take nothing and return int; one
        // with another signature needs its own check, as the seat accessors have below.
        int (CZiPaiDataStore::*get)();
        int offset;
    };
    const Case cases[] = {
        {"hand number", &CZiPaiDataStore::GetHandNumber, 32},
        {"base silver", &CZiPaiDataStore::GetBaseSilver, 36},
        {"base score", &CZiPaiDataStore::GetBaseScore, 40},
        {"banker", &CZiPaiDataStore::GetBankerSeat, 44},
        {"word 48", &CZiPaiDataStore::GetStartWord48, 48},
        {"active seat", &CZiPaiDataStore::GetActiveSeat, 52},
        {"status", &CZiPaiDataStore::GetStatusWord, 56},
        {"turn seconds", &CZiPaiDataStore::GetTurnSeconds, 72},
        {"force-quit block", &CZiPaiDataStore::GetForceQuitBlock, 88},
        {"claim seconds", &CZiPaiDataStore::GetClaimSeconds, 156},
        {"word 160", &CZiPaiDataStore::GetStartWord160, 160},
        {"relief id", &CZiPaiDataStore::GetReliefId, 164},
        {"winner seat", &CZiPaiDataStore::GetWinnerSeat, 1560 + 680},
    };
    for (const Case& c : cases)
        EXPECT_EQ((store.*c.get)(), 100000 + c.offset) << c.name;
    // Seat words are four bytes apart: 1244 + 4 * 2 = 1252 here, and 1532 + 4 * 1 = 1536 for the
    // exit requests.
    EXPECT_EQ(store.GetSeatWord(2), 100000 + 1252);
    EXPECT_EQ(store.GetExitRequests(1), 100000 + 1536);
    EXPECT_EQ(store.GetStartInfo(), store.GetBuffer());
    EXPECT_EQ(store.GetStateTail(), store.GetBuffer() + 196);
    EXPECT_EQ(store.GetTableArea(), store.GetBuffer() + 1560);

    // The setters come last since they overwrite words that the table above reads.
    store.SetActiveSeat(2);
    EXPECT_EQ(WordAt(store, 52), 2);
    // The request is added to what the word holds, so 101532 becomes 101533 and not 1.
    store.AddExitRequest(0);
    EXPECT_EQ(WordAt(store, 1532), 100000 + 1532 + 1);
}

TEST(DataStore, StatusAndEndBitsFollowTheirWords)
{
    CZiPaiDataStore store;
    // The values set the tested bits alone, together and beside unrelated ones: 0x100 sets none of
    // them, 0x100002 sets bits 1 and 20, and -1 sets all.
    const std::int32_t words[] = {0, 1, 2, 3, 0x100, 0x101, 0x100000, 0x100002, -1};
    for (std::int32_t w : words) {
        SCOPED_TRACE(w);
        store.SetStatusWord(w);
        // The whole word must be stored, although IsHandRunning looks at bit 0 only.
        EXPECT_EQ(WordAt(store, 56), w);
        EXPECT_EQ(store.IsHandRunning(), w & 1);
        PutWord(store, 1560, w);
        EXPECT_EQ(store.IsDrawnGame(), (w >> 1) & 1);
        EXPECT_EQ(store.GetEndBit20(), (w >> 20) & 1);
    }
}

// The flag survives a buffer of nothing but zeros, so it is held outside those kGameDataSize bytes
// and has to be reset separately.
TEST(DataStore, ClearEmptiesTheBufferButNotTheWatchFlag)
{
    CZiPaiDataStore store;
    std::memset(store.GetBuffer(), 0x5A, kGameDataSize);
    store.SetWatchFlag(1);
    EXPECT_EQ(store.Clear(), 0);
    EXPECT_EQ(std::vector<BYTE>(store.GetBuffer(), store.GetBuffer() + kGameDataSize),
              std::vector<BYTE>(kGameDataSize, 0));
    EXPECT_EQ(store.GetWatchFlag(), 1);
}

}  // namespace
