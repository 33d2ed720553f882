// The card: its face cells, its input by state and side, the discard click
// and its timed moves.
#include <gtest/gtest.h>

#include "engine/runtime/control_record.h"
#include "tests/client/card_table_fixture.h"

namespace {

using cardtest::CardTableTest;

// Maps card ids and kinds to cells of the face strip. Ids 0 to 79 run through ten values four
// times for the small cards, then four times for the big ones, and the cell starts at (kind - 1) *
// 32: id 39 is kind 10 at 288, id 40 is kind 11 at 320, id 79 is kind 20 at 608. Anything outside
// gives kind 0 and the back at 0.
TEST(CardFaces, CellsOfIdsAndKinds)
{
    // The kinds are taken from the rules' card callbacks, so the rules are set up before any id is
    // looked up.
    ClientRules();
    struct Case {
        int card;
        int32_t x;
        bool face;
    };
    const Case cases[] = {{0, 0, true},     {9, 288, true},   {39, 288, true}, {40, 320, true},
                          {79, 608, true},  {80, 0, false},   {-1, 0, false},  {1000, 0, false},
                          {-80, 0, false}};
    for (const Case& c : cases) {
        // 7 and 9 are merely two different image ids, one for the faces and one for the back, so
        // the result tells which picture was chosen.
        const ImageRef cell = FaceCell(7, 9, c.card);
        EXPECT_EQ(cell.imageId, c.face ? 7u : 9u) << c.card;
        EXPECT_EQ(cell.sourceX, c.x) << c.card;
        EXPECT_EQ(cell.width, 32);
        EXPECT_EQ(cell.height, 126);
        EXPECT_EQ(CardKindOf(c.card) != 0, c.face) << c.card;
    }
    EXPECT_EQ(CardKindOf(39), 10);
    EXPECT_EQ(CardKindOf(40), 11);
    EXPECT_EQ(CardKindOf(79), 20);
    // Kinds count from 1, so kind 1 is the first cell and kind 20 the last, at 19 * 32 = 608.
    // Kinds 0 and 21 are the nearest ones outside and both give the back.
    EXPECT_EQ(KindCell(7, 9, 1).sourceX, 0);
    EXPECT_EQ(KindCell(7, 9, 20).sourceX, 608);
    EXPECT_EQ(KindCell(7, 9, 0).imageId, 9u);
    EXPECT_EQ(KindCell(7, 9, 21).imageId, 9u);
}

class CardEntityTest : public CardTableTest {};

// Either word is enough to show the face, but only for a card with an id: at -1 the back stays
// even when the card is face up or hovered in a meld.
TEST_F(CardEntityTest, FaceOrBackByIdAndWords)
{
    CardEntity* card = NewCard();
    struct Case {
        int32_t id;
        int32_t faceUp, meldHover;
        bool face;
        int32_t x;
    };
    const Case cases[] = {{39, 1, 0, true, 288}, {40, 0, 1, true, 320}, {79, 1, 0, true, 608},
                          {12, 0, 0, false, 0},  {-1, 1, 0, false, 0},  {-1, 0, 1, false, 0}};
    for (const Case& c : cases) {
        card->SetCardId(c.id);
        card->SetFaceUp(c.faceUp);
        card->SetMeldHover(c.meldHover);
        // The setters are followed by UpdateFace before the sprite is read, here as in the input
        // test below.
        card->UpdateFace();
        const ImagePayload shown = Shown(*card->Sprite());
        EXPECT_EQ(shown.imageId, c.face ? faces : back) << c.id;
        EXPECT_EQ(shown.sourceX, c.x) << c.id;
        EXPECT_EQ(card->Sprite()->GetWidth(), 32);
        EXPECT_EQ(card->Sprite()->GetHeight(), 126);
    }
    card->SetCardId(80);
    EXPECT_EQ(card->GetCardId(), -1) << "an id past the face strip is refused";
}

// One card goes through all the cases, so slots set for an earlier state must be taken away again:
// the meld case follows the hand case and would fail if a click or drag slot were left over. Only
// the bottom side gets input, and a discarded card gets none there either.
TEST_F(CardEntityTest, InputSlotsFollowStateAndSide)
{
    CardEntity* card = NewCard();
    struct Case {
        int32_t side, state;
        std::vector<int> wanted;
    };
    const Case cases[] = {
        {kSideBottom, kCardStateHand, {kSlotEnter, kSlotLeave, kSlotLeftUp, kSlotRightUp, kSlotRightDrag}},
        {kSideBottom, kCardStateMeld, {kSlotEnter, kSlotLeave}},
        {kSideBottom, kCardStateDiscard, {}},
        {kSideLeft, kCardStateHand, {}},
        {kSideRight, kCardStateHand, {}},
        {kSideRight, kCardStateMeld, {}},
    };
    for (const Case& c : cases) {
        card->SetSide(c.side);
        card->SetState(c.state);
        card->UpdateFace();
        const ControlRecord* record = card->GetRecord();
        std::vector<int> set;
        // Each slot found must send its own number as the code and the card as the target, since
        // OnMessage tells the inputs apart by that code. The sprite takes the mouse exactly when
        // at least one slot is set.
        for (int slot = 1; slot < 30; ++slot)
            if (const ControlMessage* m = record->GetEventSlot(slot)) {
                set.push_back(slot);
                EXPECT_EQ(m->target, card->GetControlId());
                EXPECT_EQ(m->code, uint32_t(slot));
            }
        std::sort(set.begin(), set.end());
        std::vector<int> want = c.wanted;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(set, want) << c.side << "/" << c.state;
        EXPECT_EQ(card->Sprite()->TakesMouse() != 0, !want.empty()) << c.side << "/" << c.state;
    }
}

// The result and the posting are separate. A card in the bottom hand answers 1 even when input is
// off, it lies face down or it has no id, while a card on another side or in a meld answers 0.
// Only the first case posts, and the event carries the control id, not the card id.
TEST_F(CardEntityTest, LeftClickPlaysOnlyAPlayableCard)
{
    CardEntity* card = NewCard();
    struct Case {
        int32_t id, faceUp, input, side, state;
        int result;
        bool posted;
    };
    const Case cases[] = {
        {12, 1, 1, kSideBottom, kCardStateHand, 1, true},
        {12, 1, 0, kSideBottom, kCardStateHand, 1, false},  // input off: nothing at all
        {12, 0, 1, kSideBottom, kCardStateHand, 1, false},
        {-1, 1, 1, kSideBottom, kCardStateHand, 1, false},
        {12, 1, 1, kSideLeft, kCardStateHand, 0, false},    // may not be played
        {12, 1, 1, kSideBottom, kCardStateMeld, 0, false},
    };
    for (const Case& c : cases) {
        card->SetCardId(c.id);
        card->SetFaceUp(c.faceUp);
        card->SetInputEnabled(c.input);
        card->SetSide(c.side);
        card->SetState(c.state);
        ControlMessage click{kSlotLeftUp, MessageData{}, card->GetControlId()};
        EXPECT_EQ(card->OnMessage(&click), c.result) << c.id << "/" << c.side << "/" << c.state;
        // Taking the messages also empties the queue, so a discard posted by one case cannot be
        // counted in the next.
        const auto queued = TakeQueued();
        if (c.posted)
            EXPECT_EQ(queued, (std::vector<std::pair<uint32_t, int32_t>>{{kEventDiscard, card->GetControlId()}}));
        else
            EXPECT_TRUE(queued.empty());
    }
}

TEST_F(CardEntityTest, MovesTurnTheCardOnArrivalOnly)
{
    CardEntity* card = NewCard();
    card->SetCardId(5);
    // Puts the sprite straight on the spot the next move aims for. That move then has no way to
    // go, and the turn that would follow an arrival does not happen either.
    core.MoveEntityTo(card->Sprite(), 100, 100);
    card->AnimateTo(100, 100, kMoveThenFaceUp, 30, 0);
    Settle();
    EXPECT_FALSE(card->IsFaceUp()) << "a move to where the card stands does nothing";

    card->AnimateTo(400, 300, kMoveThenFaceUp, 30, 0);
    // Part of the way there the card must still show its back; the turn belongs to the arrival,
    // which Settle waits for.
    RunFrames(30);
    EXPECT_FALSE(card->IsFaceUp());
    Settle();
    EXPECT_EQ(card->Sprite()->GetX(), 400);
    EXPECT_EQ(card->Sprite()->GetY(), 300);
    EXPECT_TRUE(card->IsFaceUp());
    EXPECT_EQ(Shown(*card->Sprite()).imageId, faces);

    card->AnimateTo(200, 300, kMoveThenFaceDown, 30, 0);
    Settle();
    EXPECT_FALSE(card->IsFaceUp());
    EXPECT_EQ(Shown(*card->Sprite()).imageId, back);

    // Asked again on its way there, the move runs once: each arrival asks
    // the seat for a relayout, which would ask for every move again.
    const int before = World().GetNewApplyCount();
    // Three equal requests add one apply, not three.
    for (int ask = 0; ask < 3; ++ask)
        card->AnimateTo(300, 200, kMoveTimedRedraw, 30, 0);
    EXPECT_EQ(World().GetNewApplyCount(), before + 1);
    // Once frames have run, the new applies have been taken up and the count is 0. The same
    // request made during the move must leave it at 0, so the running move is recognised by its
    // target and not started afresh.
    RunFrames(30);
    card->AnimateTo(300, 200, kMoveTimedRedraw, 30, 0);
    EXPECT_EQ(World().GetNewApplyCount(), 0);
    Settle();
    EXPECT_EQ(card->Sprite()->GetX(), 300);

    // This mode places the card inside the call, so the position is read without running a frame.
    card->AnimateTo(250, 250, kMoveAtOnce, 30, 0);
    EXPECT_EQ(card->Sprite()->GetX(), 250);
    // An unknown mode is ignored altogether: the card stays at 250 instead of jumping or moving to
    // 10.
    card->AnimateTo(10, 10, 3, 30, 0);  // no such mode
    Settle();
    EXPECT_EQ(card->Sprite()->GetX(), 250);
}

}  // namespace
