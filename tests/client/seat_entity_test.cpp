// The seat: its reference points, the own hand in columns (sorting,
// columns from positions, dragging), melds and their hu-xi, the open card,
// and the automatic discard.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "client/meld_points.h"
#include "engine/foundation/engine_log.h"
#include "engine/foundation/random_chance.h"
#include "engine/runtime/image_entity.h"
#include "tests/client/card_table_fixture.h"

namespace {

using cardtest::CardTableTest;

// Checks the seat geometry as plain functions, without an engine or a scene. SeatAnchor moves the
// given seat point 88 pixels toward the middle of the table, and the other reference points are
// then worked out from the anchor and the counts in the SeatFrame.
TEST(SeatLayout, ReferencePointsBySide)
{
    // The last two numbers are the counts a row is centred by. Ten columns of 32 pixels put column
    // 0 at half of 9 * 32, that is 144, left of the anchor; twenty dealt cards put card 0 half of
    // 19 * 32, that is 304, left of it.
    SeatFrame own{kSideBottom, SeatAnchor(kSideBottom, 512, 743, 50), 1024, 768, 20, 10};
    SeatFrame left{kSideLeft, SeatAnchor(kSideLeft, 25, 150, 50), 1024, 768, 20, 0};
    SeatFrame right{kSideRight, SeatAnchor(kSideRight, 999, 150, 50), 1024, 768, 20, 0};
    EXPECT_EQ(own.anchor.x, 512);
    EXPECT_EQ(own.anchor.y, 743 - 88);
    EXPECT_EQ(left.anchor.x, 25 + 88);
    EXPECT_EQ(right.anchor.x, 999 - 88);
    // There is no seat at the top, so SeatAnchor answers with the zero point whatever position it
    // is given.
    const POINT top = SeatAnchor(kSideTop, 500, 40, 50);
    EXPECT_EQ(top.x, 0);
    EXPECT_EQ(top.y, 0);

    // Each expected point is written as anchor plus offsets, so that a failing case shows which
    // part of the sum has moved.
    struct Case {
        const char* what;
        POINT got, want;
    };
    // The left and right seats mirror each other, so their offsets carry opposite signs. Discard 9
    // lies 32 + 9 * 21 = 221 pixels from the anchor, to the right for the left seat (113 + 221)
    // and to the left for the right seat (911 - 221).
    const Case cases[] = {
        {"own hand column 0", HandSlot(own, 0, 0), {512 - 144, 655}},
        {"own hand column 9 row 3", HandSlot(own, 9, 3), {512 + 288 - 144, 655 - 90}},
        {"left hand card 0", HandSlot(left, 0, 0), {113, 150 + 30}},
        {"left hand card 10", HandSlot(left, 10, 0), {113, 150 + 30 - 32}},
        {"right hand card 10", HandSlot(right, 10, 0), {911, 150 - 30 + 32}},
        {"own meld 2 place 1", MeldSlot(own, 2, 1), {96, 655 - 30}},
        {"left meld 1 place 2", MeldSlot(left, 1, 2), {113 + 60, 150 + 32 + 98}},
        {"right meld 1 place 2", MeldSlot(right, 1, 2), {911 - 60, 150 + 32 + 98}},
        {"own discard 9", DiscardSlot(own, 9), {1024 - 64, 655 - 60}},
        {"left discard 9", DiscardSlot(left, 9), {113 + 32 + 189, 150 + 30}},
        {"right discard 9", DiscardSlot(right, 9), {911 - 32 - 189, 150 + 30}},
        {"own open card", OpenSlot(own), {512, 655 - 184}},
        {"left open card", OpenSlot(left), {113 + 118, 150}},
        {"right open card", OpenSlot(right), {911 - 118, 150}},
        {"own drawn card", DrawSlot(own), {512, 655 - 226}},
        {"own turn point", TurnPoint(own), {512 - 103, 655 - 182}},
        {"left turn point", TurnPoint(left), {113 + 118, 150 - 93}},
        {"own meld target", MeldTargetPoint(own), {512, 655 - 242}},
        {"own dealt card 3", DealSlot(own, 3), {512 + 96 - 304, 655}},
        {"left dealt card 10", DealSlot(left, 10), {113, 150 + 30 - 32}},
        {"right dealt card 10", DealSlot(right, 10), {911, 150 - 30 + 32}},
        {"own marks", MarkerBase(own), {512 - 125, 768 - 25}},
        {"left marks", MarkerBase(left), {25, 25}},
        {"right marks", MarkerBase(right), {1024 - 25, 25}},
        {"own hu display", HuBase(own), {512 + 125, 768 - 25}},
        {"right hu display", HuBase(right), {1024 - 25, 275}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.x, c.want.x) << c.what;
        EXPECT_EQ(c.got.y, c.want.y) << c.what;
    }
}

// Scores melds through MeldHuXi alone, with no seat or card objects. The table pins both the score
// per meld type and the inputs that must come out as 0 rather than fail: an unknown type, empty
// places and an id outside the deck.
TEST(MeldPoints, HuXiByTypeAndSize)
{
    ClientRules();
    // Ids: small value v is v - 1, big value v is 40 + v - 1.
    struct Case {
        int32_t type;
        // Ten ids make one run of values, so adding 10 gives another copy of the same card: 4, 14,
        // 24 and 34 are the four small 5s, 44, 54, 64 and 74 the four big ones. A place without a
        // card holds -1.
        int32_t cards[4];
        // Whose meld it is changes the score for some types. Four big 5s as kMeldFourOnSao count 3
        // for the own seat and 9 for another, so the flag must not be dropped when the score is
        // passed on.
        bool own;
        int32_t points;
    };
    const Case cases[] = {
        {kMeldRun, {1, 6, 9, -1}, true, 3},      // small 2-7-10
        {kMeldRun, {41, 46, 49, -1}, true, 6},   // big 2-7-10
        {kMeldRun, {0, 1, 2, -1}, true, 3},      // small 1-2-3
        {kMeldRun, {40, 41, 42, -1}, true, 6},   // big 1-2-3
        {kMeldRun, {3, 4, 5, -1}, true, 0},      // 4-5-6
        {kMeldRun, {4, 14, 44, -1}, true, 0},    // two small and a big five
        {kMeldPeng, {4, 14, 24, -1}, true, 1},
        {kMeldPeng, {44, 54, 64, -1}, true, 3},
        {kMeldSao, {4, 14, 24, -1}, true, 3},
        {kMeldSao, {44, 54, 64, -1}, true, 6},
        {kMeldSaoChuan, {4, 14, 24, 34}, true, 9},
        {kMeldSaoChuan, {44, 54, 64, 74}, true, 12},
        {kMeldSaoChuanOnMeld, {4, 14, 24, 34}, true, 6},
        {kMeldFourOnPeng, {4, 14, 24, 34}, true, 5},
        {kMeldFourOnPeng, {44, 54, 64, 74}, true, 6},
        {kMeldKaiDuo, {4, 14, 24, 34}, true, 6},
        {kMeldKaiDuo, {44, 54, 64, 74}, false, 9},
        {kMeldFourOnSao, {44, 54, 64, 74}, true, 3},
        {kMeldFourOnSao, {44, 54, 64, 74}, false, 9},
        {kMeldFourOnSao, {4, 14, 24, 34}, false, 6},
        {4, {4, 14, 24, 34}, true, 0},           // no such type
        {kMeldPeng, {-1, -1, -1, -1}, true, 0},  // no card
        {kMeldRun, {1, 6, 80, -1}, true, 0},     // an id past the deck counts as none
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeldHuXi(c.type, c.cards, c.own), c.points)
            << c.type << ": " << c.cards[0] << "," << c.cards[1] << "," << c.cards[2];
}

// Helpers that turn a seat's column table into plain vectors, so that a whole hand can be compared
// in one expectation and a failure prints every column.
class SeatEntityTest : public CardTableTest {
protected:
    // Column contents as card ids, left to right, row 0 first.
    static std::vector<std::vector<int32_t>> Columns(const SeatEntity& seat)
    {
        std::vector<std::vector<int32_t>> out;
        // Only the first count rows of a column are read; what the places behind them hold is not
        // looked at.
        for (int c = 0; c < seat.GetColumnCount(); ++c) {
            std::vector<int32_t> ids;
            for (int r = 0; r < seat.Column(c).count; ++r)
                ids.push_back(seat.Column(c).cards[std::size_t(r)]->GetCardId());
            out.push_back(ids);
        }
        return out;
    }
    // The lock flags in the same left-to-right order as Columns, so index i of both results speaks
    // of the same column.
    static std::vector<int32_t> Locks(const SeatEntity& seat)
    {
        std::vector<int32_t> out;
        for (int c = 0; c < seat.GetColumnCount(); ++c)
            out.push_back(seat.Column(c).locked);
        return out;
    }
    static std::string LogText()
    {
        // The file is read afresh on each call. If it can't be opened the result is empty, and a
        // search for a message then finds nothing, so the expectation fails instead of passing by
        // accident.
        std::ifstream in(GameLogPathForToday(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// SortHand has to group cards of one kind, lock a column of three or four alike, and let small and
// big cards of one value share a column as long as neither is locked.
TEST_F(SeatEntityTest, SortHandGroupsKindsAndLocksKan)
{
    struct Case {
        const char* what;
        std::vector<int32_t> hand;
        std::vector<std::vector<int32_t>> columns;
        std::vector<int32_t> locks;
    };
    const std::vector<Case> cases = {
        // Four small 1s, three small 3s, two big 5s.
        {"kan of four, of three, a pair", {0, 10, 20, 30, 2, 12, 22, 44, 54},
         {{0, 10, 20, 30}, {2, 12, 22}, {44, 54}}, {1, 1, 0}},
        // Two small 5s and a big 5: the big card first.
        {"one value shares a column", {4, 14, 44}, {{44, 4, 14}}, {0}},
        // Three big 2s lock; the small 2 stands apart.
        {"a locked big kind keeps the small apart", {41, 51, 61, 1}, {{1}, {41, 51, 61}}, {0, 1}},
        {"values in order", {9, 0, 45}, {{0}, {45}, {9}}, {0, 0, 0}},
    };
    // The expected columns hold the cards of this case alone, so every round relies on OwnSeat
    // handing back a seat with an empty hand.
    for (const Case& c : cases) {
        SeatEntity* seat = OwnSeat();
        for (const int32_t id : c.hand)
            Deal(*seat, id);
        seat->SortHand();
        EXPECT_EQ(Columns(*seat), c.columns) << c.what;
        EXPECT_EQ(Locks(*seat), c.locks) << c.what;
        // The lock also has to reach the cards themselves: a card in a locked column takes no
        // input, which is what keeps the player from pulling a kan apart.
        for (int col = 0; col < seat->GetColumnCount(); ++col)
            for (int r = 0; r < seat->Column(col).count; ++r)
                EXPECT_EQ(seat->Column(col).cards[std::size_t(r)]->IsInputEnabled(), !seat->Column(col).locked)
                    << c.what;
    }
}

TEST_F(SeatEntityTest, SortByKindsApartKeepsSmallAndBigInTheirOwnColumns)
{
    // Must be set before SortHand, which reads the mode. In the mode of the test above, the big 1
    // would come first and the 5s would share a column as 44, 4, 14; here small cards come before
    // big ones and the kinds stay apart.
    sortMode = 0;
    SeatEntity* seat = OwnSeat();
    for (const int32_t id : {44, 4, 14, 40})
        Deal(*seat, id);
    seat->SortHand();
    EXPECT_EQ(Columns(*seat), (std::vector<std::vector<int32_t>>{{4, 14}, {40}, {44}}));
}

// Hands that can't occur in a proper game must not write past the column table. The seat clamps
// and leaves a line in the log, and the two limits have messages of their own, so each check
// proves its own clamp.
TEST_F(SeatEntityTest, ImpossibleHandsAreClampedAndLogged)
{
    // Five cards of one kind (the same id dealt twice) and 25 columns from
    // positions: the column table of 21 x 4 is never overrun.
    SeatEntity* seat = OwnSeat();
    for (const int32_t id : {0, 10, 20, 30, 0})
        Deal(*seat, id);
    seat->SortHand();
    // The fifth small 1 does not fit into four rows and is not dropped: it opens a second column,
    // which gives counts of 4 and 1.
    ASSERT_EQ(seat->GetColumnCount(), 2);
    EXPECT_EQ(seat->Column(0).count, 4);
    EXPECT_EQ(seat->Column(1).count, 1);
    EXPECT_NE(LogText().find("座位0的同类手牌超出上限"), std::string::npos);

    SeatEntity* wide = OwnSeat();
    for (int i = 0; i < 25; ++i) {
        CardEntity* card = Deal(*wide, i);
        // The cards stand 40 pixels apart, from x 20 to x 980, which is wider than the 32 pixels
        // between laid-out columns, so RebuildColumns would need 25 columns for them.
        core.MoveEntityTo(card->Sprite(), 20 + 40 * i, 600);
    }
    wide->RebuildColumns();
    EXPECT_EQ(wide->GetColumnCount(), kHandColumns);
    // The cards beyond the last column are gathered in it until its rows are full. With 20 single
    // columns before it, five cards are left for four rows, so one card ends up without a place in
    // the table.
    EXPECT_EQ(wide->Column(kHandColumns - 1).count, kColumnRows);
    EXPECT_NE(LogText().find("座位0的手牌列超出上限"), std::string::npos);
    // Laying out must also cope with the clamped table, where a card of the hand has no column
    // entry. Nothing is compared afterwards; the calls only have to get through.
    wide->LayoutHand();
    Settle();
}

// RebuildColumns works from where the sprites stand and not from the ids: x decides the column and
// y the row, with the lowest card on the screen (the largest y) as row 0.
TEST_F(SeatEntityTest, ColumnsFromPositionsLockOnlyOneKind)
{
    SeatEntity* seat = OwnSeat();
    // Two columns of three. The first holds one kind, small 1s; the second has one value but two
    // kinds, small 4s (3, 13) and a big 4 (43). Only the first may lock.
    const int32_t ids[] = {0, 10, 20, 3, 13, 43};
    const int32_t xs[] = {300, 300, 300, 340, 340, 340};
    const int32_t ys[] = {600, 570, 540, 600, 570, 540};
    for (int i = 0; i < 6; ++i) {
        CardEntity* card = Deal(*seat, ids[i]);
        core.MoveEntityTo(card->Sprite(), xs[i], ys[i]);
    }
    seat->RebuildColumns();
    EXPECT_EQ(Columns(*seat), (std::vector<std::vector<int32_t>>{{0, 10, 20}, {3, 13, 43}}));
    EXPECT_EQ(Locks(*seat), (std::vector<int32_t>{1, 0})) << "a small and a big 4 are no kan";
}

// Drives a drag through the card's own message handler and checks where the card ends up. A drop
// may join a column that has room, or open a new one at the edge or between two; a locked or full
// column refuses the card, which goes back to where it was.
TEST_F(SeatEntityTest, DropRules)
{
    // Columns: small 1s (a kan), two small 2s, two big and two small 3s
    // (full), a small 5.
    struct Case {
        const char* what;
        int dragged;      // index into the dealt cards
        // Column k is taken to stand at 42 + 32 * k. So 42 + 32 + 3 = 77 is 3 pixels off column 1
        // at 74, while 42 + 32 + 16 = 90 is halfway between column 1 and column 2 at 106.
        int32_t dropX;    // relative to the hand area's left edge
        std::vector<std::vector<int32_t>> columns;
    };
    // Index 9 is the small 5, alone in the last column. When it moves elsewhere that column
    // disappears, which is why joining the pair leaves three columns and a drop between two
    // columns still leaves four.
    const std::vector<int32_t> hand = {0, 10, 20, 1, 11, 2, 12, 42, 52, 4};
    const std::vector<Case> cases = {
        {"5 pixels inside the left edge: a new leftmost column", 9, 5,
         {{4}, {0, 10, 20}, {1, 11}, {42, 52, 2, 12}}},
        {"onto the full column: back", 9, 42 + 2 * 32 + 3, {{0, 10, 20}, {1, 11}, {42, 52, 2, 12}, {4}}},
        {"onto the locked column: back", 9, 20 + 10, {{0, 10, 20}, {1, 11}, {42, 52, 2, 12}, {4}}},
        {"onto the pair's column", 9, 42 + 32 + 3, {{0, 10, 20}, {1, 11, 4}, {42, 52, 2, 12}}},
        {"between two columns: a column of its own", 9, 42 + 32 + 16,
         {{0, 10, 20}, {1, 11}, {4}, {42, 52, 2, 12}}},
    };
    for (const Case& c : cases) {
        SeatEntity* seat = OwnSeat();
        std::vector<CardEntity*> dealt;
        for (const int32_t id : hand)
            dealt.push_back(Deal(*seat, id));
        seat->SortHand();
        // The cards have to stand in their columns before the drag, because the drop is judged
        // against positions on the screen and the columns are later rebuilt from them.
        seat->LayoutHandColumns();
        ASSERT_EQ(seat->GetColumnCount(), 4) << c.what;
        CardEntity* card = dealt[std::size_t(c.dragged)];
        // Taken after the layout, so that the offsets of the cases are measured from the hand area
        // as it now lies.
        const RECT area = seat->GetHandArea();
        // The drag as the card reports it, then the drop.
        MouseState state;
        state.x = area.left + c.dropX;
        state.y = area.top + 20;
        ControlMessage drag{kSlotRightDrag, MessageData::CopyOf(state), card->GetControlId()};
        card->OnMessage(&drag);
        EXPECT_TRUE(card->IsDragging());
        EXPECT_EQ(card->Sprite()->GetLayer(), 3000);
        // The release carries no position, so the drop lands where the last drag message put the
        // card.
        ControlMessage up{kSlotRightUp, MessageData{}, card->GetControlId()};
        card->OnMessage(&up);
        EXPECT_FALSE(card->IsDragging());
        // The order matters: RebuildColumns reads the sprite positions, so the cards must have
        // come to rest before it is called.
        Settle();
        seat->RebuildColumns();
        EXPECT_EQ(Columns(*seat), c.columns) << c.what;
    }
}

// AutoDiscard picks by chance, so one run proves little. Each hand is tried with 40 fixed seeds,
// which also makes a failure repeatable.
TEST_F(SeatEntityTest, AutomaticDiscardNeverBreaksAKan)
{
    struct Case {
        const char* what;
        std::vector<int32_t> hand;
        bool posts;
    };
    const std::vector<Case> cases = {
        {"kan beside loose cards", {0, 10, 20, 5, 45, 41, 51, 61, 9}, true},
        {"a kan of four and one loose card", {3, 13, 23, 33, 47}, true},
        {"nothing but kan", {0, 10, 20, 41, 51, 61, 71}, false},
    };
    for (const Case& c : cases) {
        SeatEntity* seat = OwnSeat();
        for (const int32_t id : c.hand)
            Deal(*seat, id);
        seat->SortHand();
        // The hand is dealt once for all 40 rounds. AutoDiscard therefore may only post an event
        // and must leave the card in the hand; otherwise the case with 47 as its single loose card
        // would have nothing to post in the second round.
        for (unsigned seed = 1; seed <= 40; ++seed) {
            SeedRandomChance(seed);
            seat->AutoDiscard();
            // Empties the queue each round, so that the count below speaks of a single AutoDiscard
            // call.
            const auto queued = TakeQueued();
            if (!c.posts) {
                EXPECT_TRUE(queued.empty()) << c.what;
                continue;
            }
            ASSERT_EQ(queued.size(), 1u) << c.what;
            EXPECT_TRUE(queued[0].first == kEventDiscard || queued[0].first == kEventAutoDiscard) << c.what;
            // The second half of a queued entry is the control id of the chosen card, not its card
            // id, so the card has to be looked up in the world first.
            CardEntity* chosen = CardOfControl(World(), queued[0].second);
            ASSERT_NE(chosen, nullptr);
            // A kind held three or more times is a kan. In the first hand this leaves 5, 45 and 9
            // as possible choices: 5 and 45 share a value but are different kinds, each held once.
            EXPECT_LT(seat->CountKind(chosen->GetCardId()), 3) << c.what << ": " << chosen->GetCardId();
        }
    }
}

// Opening a card does not clear the one already lying open; the caller first sends the open cards
// of the seats to their discard rows and then discards.
TEST_F(SeatEntityTest, AtMostOneCardLiesOpen)
{
    SeatEntity* own = OwnSeat();
    SeatEntity* left = NewSeat(1, kSideLeft, 25, 150);
    for (const int32_t id : {0, 1, 2})
        Deal(*own, id);
    for (const int32_t id : {40, 41})
        Deal(*left, id);
    own->DiscardFromHand(1);
    ASSERT_EQ(own->FindCard(1, kCardStateOpen)->GetState(), kCardStateOpen);
    // An open card still belongs to the seat but no longer counts as part of the hand: three
    // dealt, one opened, two left.
    EXPECT_EQ(own->CountHand(), 2);
    // The next discard: every seat's open card goes to its discard row first.
    own->OpenToDiscardRow();
    // This seat has no open card yet, and the call must do nothing then, so that a caller can run
    // it over the seats without asking first.
    left->OpenToDiscardRow();
    left->DiscardFromHand(99);  // refused: no such card
    left->DiscardFromHand(41);
    // Counted over the cards of both seats, because the rule holds for the table and not for each
    // seat.
    int open = 0;
    for (CardEntity* card : cards)
        open += card->GetState() == kCardStateOpen;
    EXPECT_EQ(open, 1);
    EXPECT_EQ(own->FindCard(1, kCardStateDiscard)->GetPosition(), 0);
    EXPECT_EQ(own->GetDiscardCount(), 1);
    // The card travels to its row, so its position is compared only after the movement has
    // finished.
    Settle();
    const POINT slot = DiscardSlot(own->Frame(), 0);
    EXPECT_EQ(own->FindCard(1, kCardStateDiscard)->Sprite()->GetX(), slot.x);
    EXPECT_EQ(own->FindCard(1, kCardStateDiscard)->Sprite()->GetY(), slot.y);
}

// Follows one card through owner changes. Taking a card must remove it from its former seat and
// update owner, side and the parent in its control record together, or the card would be drawn and
// clicked as part of the wrong seat.
TEST_F(SeatEntityTest, CardsMoveBetweenSeatsAndMelds)
{
    SeatEntity* own = OwnSeat();
    SeatEntity* right = NewSeat(2, kSideRight, kViewW - 25, 150);
    CardEntity* a = Deal(*own, 4);
    CardEntity* b = Deal(*own, 14);
    CardEntity* c = Deal(*own, 9);
    right->TakeCard(c, kCardStateHand, 0, 0);
    EXPECT_EQ(own->GetChildCount(), 2);
    EXPECT_EQ(right->GetChildCount(), 1);
    EXPECT_EQ(c->GetOwner(), 2);
    EXPECT_EQ(c->GetSide(), kSideRight);
    EXPECT_EQ(c->GetRecord()->parent, right->GetControlId());

    // A peng of 5s with a card from the right seat.
    right->PutOpen(c);
    // The card was a small 10 (id 9). As 24 it is the third small 5, so that it forms a peng with
    // 4 and 14 from the own hand.
    c->SetCardId(24);
    own->AddMeld(c, a, b, nullptr);
    // AddMeld takes the open card out of the right seat by itself; the caller does not have to
    // detach it first.
    EXPECT_EQ(right->GetChildCount(), 0);
    EXPECT_EQ(own->GetMeldCount(), 1);
    EXPECT_EQ(own->CountHand(), 0);
    for (CardEntity* card : {c, a, b}) {
        EXPECT_EQ(card->GetState(), kCardStateMeld);
        // For a card in a meld the position is the number of the meld, not the place inside it, so
        // all three have 0.
        EXPECT_EQ(card->GetPosition(), 0);
        EXPECT_FALSE(card->IsInputEnabled());
    }
    const int32_t ids[4] = {24, 4, 14, -1};
    own->ShowMeld(kMeldPeng, ids);
    own->ShowMeld(kMeldRun, ids);  // no run: nothing more
    // The points add up over the calls: 1 for three small cards as a peng, then 0 for the same
    // cards taken as a run.
    EXPECT_EQ(own->GetHuPoints(), 1);

    // Hovering a meld card shows the whole meld's faces.
    a->SetFaceUp(0);
    // Both cards are turned down first, so that the message sent to one of them makes a visible
    // difference on the other.
    b->SetFaceUp(0);
    a->UpdateFace();
    b->UpdateFace();
    ControlMessage enter{kSlotEnter, MessageData{}, a->GetControlId()};
    a->OnMessage(&enter);
    EXPECT_EQ(Shown(*b->Sprite()).imageId, faces);
    ControlMessage leave{kSlotLeave, MessageData{}, a->GetControlId()};
    a->OnMessage(&leave);
    EXPECT_EQ(Shown(*b->Sprite()).imageId, back);

    own->Clear();
    // Clear detaches the cards without destroying them: the card and its sprite can still be asked
    // afterwards and report no parent.
    EXPECT_EQ(own->GetChildCount(), 0);
    EXPECT_EQ(own->GetMeldCount(), 0);
    EXPECT_EQ(a->GetRecord()->parent, 0);
    EXPECT_EQ(a->Sprite()->GetParent(), nullptr);
}

// Walks one discard row per side through the viewer's three messages, highlight, spread and
// restore, and checks that the row ends exactly as it was laid out.
TEST_F(SeatEntityTest, TheDiscardViewerSpreadsTheRowAndPutsItBack)
{
    // Spread: card k lies at the last card's slot, 32 pixels a card from it
    // (dx, dy per step of k - count + 1).
    struct Case {
        const char* what;
        int32_t side, x, y;
        int32_t dx, dy;
    };
    const Case cases[] = {
        {"own seat: up the screen", kSideBottom, kViewW / 2, kViewH - 25, 0, 32},
        {"left seat: toward the middle", kSideLeft, 25, 150, -32, 0},
        {"right seat: toward the middle", kSideRight, kViewW - 25, 150, 32, 0},
    };
    constexpr int kRow = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeatEntity* seat = NewSeat(c.side == kSideBottom ? 0 : c.side == kSideLeft ? 1 : 2, c.side, c.x, c.y);
        std::vector<CardEntity*> row;
        for (int k = 0; k < kRow; ++k) {
            // The index grows with the cards made so far, so the rows of the later cases don't
            // reuse the cards of earlier ones.
            CardEntity* card = NewCard(int32_t(cards.size()));
            card->SetCardId(k);
            card->SetFaceUp(1);
            seat->TakeCard(card, kCardStateDiscard, 0, 0);
            row.push_back(card);
        }
        seat->LayoutHandColumns();
        // Drops what the setup queued, so that the counts below cover the viewer's messages alone.
        TakeQueued();
        // The angle the layout gave this side is remembered, because closing the view has to bring
        // back this very angle.
        const double restAngle = row[0]->Sprite()->GetAngle();
        const auto at = [&](CardEntity* card) { return POINT{card->Sprite()->GetX(), card->Sprite()->GetY()}; };
        // Sends one message to the seat and returns only the events that this message queued.
        const auto send = [&](uint32_t code, MessageData data) {
            ControlMessage message{code, std::move(data), seat->GetControlId()};
            seat->OnMessage(&message);
            return TakeQueued();
        };

        // Highlight: tinted and see-through where they lie, the viewer's cursor asked for.
        EXPECT_EQ(send(kSeatViewHighlight, MessageData{}).size(), 1u);
        for (int k = 0; k < kRow; ++k) {
            const POINT slot = DiscardSlot(seat->Frame(), k);
            EXPECT_EQ(at(row[k]).x, slot.x);
            EXPECT_EQ(at(row[k]).y, slot.y);
            // A COLORREF keeps red in its lowest byte, so 255 is pure red.
            EXPECT_EQ(ImageEntity::GetTint(*row[k]->Sprite()), COLORREF(255));
            EXPECT_NEAR(row[k]->Sprite()->GetAlpha(), 0.7, 1e-6);
        }
        send(kSeatViewSpread, MessageData{});
        const POINT last = DiscardSlot(seat->Frame(), kRow - 1);
        // The last card stays where it is and the others move away from it. For the left seat card
        // 0 gets -32 * (0 - 5 + 1) = 128 pixels to the right; for the own seat it gets 32 * -4,
        // that is 128 pixels up.
        for (int k = 0; k < kRow; ++k) {
            EXPECT_EQ(at(row[k]).x, last.x + c.dx * (k - kRow + 1)) << k;
            EXPECT_EQ(at(row[k]).y, last.y + c.dy * (k - kRow + 1)) << k;
        }
        // Leaving for another card of the row keeps the view open.
        EXPECT_TRUE(send(kSeatViewRestore, MessageData::Word(row[2]->GetControlId())).empty());
        EXPECT_EQ(at(row[0]).x, last.x - c.dx * (kRow - 1));
        // Leaving the row: the cursor is reset and the row lies as laid out.
        const auto queued = send(kSeatViewRestore, MessageData{});
        ASSERT_EQ(queued.size(), 1u);
        // Opening and closing the view each queue a single event; on closing, the view is told to
        // end through kEventViewDiscards.
        EXPECT_EQ(queued[0].first, kEventViewDiscards);
        for (int k = 0; k < kRow; ++k) {
            const POINT slot = DiscardSlot(seat->Frame(), k);
            EXPECT_EQ(at(row[k]).x, slot.x);
            EXPECT_EQ(at(row[k]).y, slot.y);
            EXPECT_EQ(ImageEntity::GetTint(*row[k]->Sprite()), kNoTint);
            EXPECT_DOUBLE_EQ(row[k]->Sprite()->GetAlpha(), 1.0);
            EXPECT_DOUBLE_EQ(row[k]->Sprite()->GetAngle(), restAngle);
        }
    }
}

// The group with its list open to the test and its change hook counted.
class CountingGroup : public CardGroup {
public:
    using CardGroup::AddChild;
    // Counts the calls in place of the base class's handling, so the test can tell a change of the
    // current child from a message that was ignored.
    void OnChildrenChanged() override { ++changes; }
    int changes = 0;
};

// The group keeps one current child. Code 33 makes the named child current, code 34 moves on to
// the next one, and each posts that child's own event slot.
TEST_F(SeatEntityTest, ACardGroupFollowsThePointerOverItsChildren)
{
    // The world owns the group from here on; the pointer is only borrowed and must not be deleted.
    auto* group = World().RegisterObject(std::make_unique<CountingGroup>());
    std::vector<CardEntity*> children;
    for (int i = 0; i < 3; ++i) {
        CardEntity* card = NewCard(i);
        group->AddChild(card->GetControlId());
        // The event numbers tell slot and child apart: 501 can only be slot 27 of child 1, and 602
        // only slot 28 of child 2.
        card->GetRecord()->SetEventSlot(27, 500 + uint32_t(i), 0, MessageData{});
        card->GetRecord()->SetEventSlot(28, 600 + uint32_t(i), 0, MessageData{});
        card->GetRecord()->SetEnabled(0);  // the group enables a child before it posts its slot
        children.push_back(card);
    }
    TakeQueued();
    using Queue = std::vector<std::pair<uint32_t, int32_t>>;
    const auto send = [&](uint32_t code, MessageData data) {
        ControlMessage message{code, std::move(data), group->GetControlId()};
        // OnMessage returns 1 even for a control that is not a child, so the return value does not
        // say whether anything changed.
        EXPECT_EQ(group->OnMessage(&message), 1);
        return TakeQueued();
    };
    // Entering a child: it becomes the current one, posts slot 27 and is disabled again.
    EXPECT_EQ(send(33, MessageData::Word(children[1]->GetControlId())), (Queue{{501, 0}}));
    EXPECT_EQ(group->GetCurrent(), 1);
    EXPECT_EQ(children[1]->GetRecord()->enabled, 0);
    // Leaving: the next child, cyclically, posts slot 28 and stays enabled.
    EXPECT_EQ(send(34, MessageData{}), (Queue{{602, 0}}));
    EXPECT_EQ(group->GetCurrent(), 2);
    EXPECT_EQ(children[2]->GetRecord()->enabled, 1);
    // From child 2 the step wraps round: (2 + 1) % 3 = 0, so slot 28 of child 0 posts 600.
    EXPECT_EQ(send(34, MessageData{}), (Queue{{600, 0}}));
    EXPECT_EQ(group->GetCurrent(), 0);
    // One change for each of the three messages; adding the children did not count.
    EXPECT_EQ(group->changes, 3);
    // A control that is no child changes nothing.
    EXPECT_TRUE(send(33, MessageData::Word(999999)).empty());
    EXPECT_EQ(group->GetCurrent(), 0);
    EXPECT_EQ(group->changes, 3);
}

// The cards of another seat are hidden and carry no id, so a search by id can't match. For the
// hand FindCard then gives the last card, which lets a move of that seat be shown with some card;
// for a state without cards it gives null.
TEST_F(SeatEntityTest, FindCardFallsBackToTheLastInItsColumnOrder)
{
    SeatEntity* left = NewSeat(1, kSideLeft, 25, 150);
    for (int i = 0; i < 4; ++i) {
        CardEntity* card = NewCard(i);
        left->TakeCard(card, kCardStateHand, 0, 0);  // hidden: no id
    }
    // The fallback goes by column order, so the columns have to be built before the search.
    left->RebuildColumns();
    EXPECT_EQ(left->FindCard(33, kCardStateHand), CardOfControl(World(), left->GetChild(3)));
    EXPECT_EQ(left->FindLastHandCard(), CardOfControl(World(), left->GetChild(3)));
    EXPECT_EQ(left->FindCard(33, kCardStateMeld), nullptr);
    int32_t list[kSeatCardList];
    // The count is the only way to know where the list ends: a hidden card is written as -1, and
    // the place behind the last card holds -1 as well.
    EXPECT_EQ(left->ListHandCards(list), 4);
    EXPECT_EQ(list[0], -1);
    EXPECT_EQ(list[4], -1);
}

}  // namespace
