// A hand on the table from scripted notifications and replies: the deal
// and the openings, a running hand laid out for a looker-on and a player,
// the stored state checked and asked for again, the discard's conditions,
// the claim offers, the chi request's groups, the sweeps, and notifications
// that name seats off the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "client/chi_panel.h"
#include "client/hand_flow.h"
#include "engine/runtime/button_frame.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/image_state_button.h"
#include "engine/runtime/text_button.h"
#include "tests/client/flow_fixture.h"
#include "tools/game_server/game_records.h"

namespace {

using flowtest::Body;
using flowtest::Bytes;
using flowtest::FlowTest;

// The own hand of the deal: twenty cards, none three times.
constexpr std::int32_t kOwnDeal[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};

// Builds a sound deal that a test then spoils or extends. The hand number 3 is what the deal test
// looks for in the chat line 【第3局】, and the turn seconds 15 are what the clock shows when the
// first turn begins.
DealRecord MakeDeal(int banker)
{
    DealRecord deal{};
    deal.start.handCount = 3;
    deal.start.depositUnit = 500;
    deal.start.base = 20;
    deal.start.banker = banker;
    deal.start.turnSeat = banker;
    deal.start.status = 1;
    deal.start.turnSeconds = 15;
    deal.start.actionSeconds = 9;
    // Card ids start at 0, so a zeroed slot would name a real card. Slots without a card must hold
    // -1, which is why the fill comes before the copy.
    std::fill(std::begin(deal.hand), std::end(deal.hand), -1);
    std::copy(std::begin(kOwnDeal), std::end(kOwnDeal), deal.hand);
    // Card 55 is not among the twenty of kOwnDeal, so a test can tell the banker's extra card from
    // the dealt ones.
    deal.bankerExtraCard = 55;
    // The swept fours are three seats by four cards. The fill walks them as one run of 12 words,
    // so a change to either dimension must change the 12 too.
    std::fill(&deal.firstSweptFour[0][0], &deal.firstSweptFour[0][0] + 12, -1);
    std::fill(&deal.secondSweptFour[0][0], &deal.secondSweptFour[0][0] + 12, -1);
    return deal;
}

// Notifications reach the scene as raw bytes. Body(size, pairs) makes a body of that many bytes
// and puts a 32-bit word at each byte offset named, so {4, 33} is the value 33 at offset 4. A
// change to a record's layout therefore has to be followed in the offsets used here.
class HandFlow : public FlowTest {
protected:
    // The deal is drawn over time, so the frames run for 9000 ms to bring it to rest before a test
    // looks. A test of the steps in between has to call Notify itself.
    void Deal(const DealRecord& deal)
    {
        Notify(211040, flowtest::RecordBytes(deal));
        RunFrames(9000);
    }
    // Joins the chat lines into one string, so that a search does not depend on which line holds
    // the text.
    std::string Chat() const
    {
        std::string all;
        for (const std::string& line : frame->chat.lines)
            all += line;
        return all;
    }
};

// A name board shows who sits at its chair now, also one who came or went
// after the table was laid out.
TEST_F(HandFlow, ANameBoardFollowsWhoSitsAtItsChair)
{
    // The chair is emptied before the scene starts, so the board is laid out without a name and
    // the later name can come from the notification alone.
    std::memset(app->GetSeatRecord(2), 0, sizeof(UserRecord));
    StartScene();
    EXPECT_STREQ(Scene().Seat(2)->GetName(), "");
    SeatEntry entry{};
    entry.userId = 777;
    entry.tableNo = 5;
    entry.chair = 2;
    std::strcpy(entry.name, "北风");
    Notify(211011, flowtest::RecordBytes(entry));
    EXPECT_STREQ(Scene().Seat(2)->GetName(), "北风");
    EXPECT_STREQ(Scene().Seat(1)->GetName(), "南风");
    // The leaving notice has the user id at offset 0, the chair at 4 and the table at 28. The
    // three values repeat those of the entry above, so it is the same user who goes.
    Bytes left(32, 0);
    const std::int32_t words[] = {777, 2, 5};
    std::memcpy(left.data(), &words[0], 4);
    std::memcpy(left.data() + 4, &words[1], 4);
    std::memcpy(left.data() + 28, &words[2], 4);
    Notify(211010, left);
    EXPECT_STREQ(Scene().Seat(2)->GetName(), "");
}

// The own seat is the banker, so its hand is 20 dealt cards and the extra one, 21. The others hold
// 20 each, which leaves 80 - 21 - 20 - 20 = 19 in the wall.
TEST_F(HandFlow, TheDealGivesEverySeatItsCardsAndTheBankerTheTurn)
{
    StartScene();
    Deal(MakeDeal(0));
    EXPECT_EQ(Scene().m_phase, kPhaseDiscard);
    EXPECT_EQ(Store().GetActiveSeat(), 0);
    const auto own = CardsOf(0, kCardStateHand);
    ASSERT_EQ(own.size(), 21u);
    for (CardEntity* card : own)
        EXPECT_TRUE(card->IsFaceUp()) << card->GetCardId();
    EXPECT_TRUE(std::any_of(own.begin(), own.end(), [](CardEntity* c) { return c->GetCardId() == 55; }));
    // The other hands are counted but lie face down: the deal record has a card list for the own
    // seat alone.
    for (int seat : {1, 2}) {
        const auto hidden = CardsOf(seat, kCardStateHand);
        ASSERT_EQ(hidden.size(), 20u) << seat;
        EXPECT_TRUE(std::none_of(hidden.begin(), hidden.end(), [](CardEntity* c) { return c->IsFaceUp(); }));
    }
    EXPECT_EQ(CountWallCards(Scene()), 19);
    EXPECT_EQ(Scene().m_wallCounter->GetValue(), 19);
    EXPECT_TRUE(Scene().m_clock->IsVisible());
    EXPECT_EQ(Scene().m_clock->GetValue(), 15);
    EXPECT_TRUE(Scene().m_sortButton->IsVisible());
    EXPECT_NE(Chat().find("【第3局】"), std::string::npos) << Chat();
    // The banker's first move is a discard the player has to choose, so the deal must not send a
    // request by itself.
    EXPECT_TRUE(game.sent.empty());
}

// Guards the order of two animations: the stack may slide only after the last flight to a hand has
// ended. Notify is used in place of Deal, whose 9000 ms would run past the moment to be looked at.
TEST_F(HandFlow, TheWallGathersOnlyWhenEveryDealtCardHasLanded)
{
    StartScene();
    Notify(211040, flowtest::RecordBytes(MakeDeal(1)));
    // Frame by frame until the wall's stack starts to slide.
    Entity* stack = Scene().m_cardStack;
    const auto at = [&] { return std::make_pair(stack->GetX(), stack->GetY()); };
    const auto placed = at();
    // Steps of 30 ms stop close to the first movement of the stack. The 9000 ms limit ends the
    // loop if it stays put, and the assertion after it reports that.
    for (int t = 0; t < 9000 && at() == placed; t += 30)
        RunFrames(30);
    ASSERT_NE(at(), placed) << "the stack never slid";
    for (int seat : {0, 1, 2}) {
        const auto hand = CardsOf(seat, kCardStateHand);
        // Seat 1 is the banker and still counts 20 here, so its extra card has not yet joined the
        // hand when the stack starts to slide.
        ASSERT_EQ(hand.size(), 20u) << seat;
        for (CardEntity* card : hand)
            EXPECT_FALSE(Scene().World().HasApplyOnEntity(card->Sprite()->GetId()))
                << "seat " << seat << ": a dealt card still flies";
    }
}

// Opening flags change who acts first. Opening fours of the banker pass the turn on, those of
// another seat leave it with the banker, and an opening hu starts no turn clock. The turn runs 0,
// 2, 1 and back to 0, so after banker 1 comes the own seat.
TEST_F(HandFlow, OpeningsDecideTheFirstTurn)
{
    StartScene();
    struct Case {
        const char* what;
        int banker;
        std::int32_t flags[3];
        int phase;
        std::vector<int> sent;
        // Read from the clock's visibility, which is why the loop hides the clock before each
        // case.
        bool turnShown;
    };
    const std::vector<Case> cases = {
        // The seat after banker 1 is the own seat 0, which draws at once.
        {"banker's opening fours", 1, {0, 0x4000000, 0}, kPhaseCardOpen, {kReqDraw}, true},
        {"another seat's opening fours", 0, {0, 0, 0x4000000}, kPhaseDiscard, {}, true},
        {"another seat's opening hu", 2, {0, 0x1000000, 0}, kPhaseDiscard, {}, false},
        {"own opening hu", 0, {0x2000000, 0, 0}, kPhaseDiscard, {kReqHu}, false},
    };
    for (const Case& c : cases) {
        // The cases share one scene. Without the reset, the hidden clock and the emptied request
        // list, a case could pass on what the one before it left.
        Scene().ResetTable();
        Scene().m_clock->Hide();
        game.sent.clear();
        DealRecord deal = MakeDeal(c.banker);
        for (int s = 0; s < 3; ++s) {
            deal.openingFlag[s] = c.flags[s];
            if (c.flags[s] == 0x4000000)
                for (int i = 0; i < 4; ++i) {
                    // The two fours share one value: 9, 19, 29, 39 are its small cards and 49, 59,
                    // 69, 79 its big ones. Together they make the 8 meld cards expected below.
                    deal.firstSweptFour[s][i] = 9 + 10 * i;
                    deal.secondSweptFour[s][i] = 49 + 10 * i;
                }
        }
        Deal(deal);
        EXPECT_EQ(Scene().m_phase, c.phase) << c.what;
        EXPECT_EQ(game.Ids(), c.sent) << c.what;
        EXPECT_EQ(Scene().m_clock->IsVisible() != 0, c.turnShown) << c.what;
        for (int s = 0; s < 3; ++s) {
            if (c.flags[s] == 0x4000000) {
                EXPECT_EQ(CardsOf(s, kCardStateMeld).size(), 8u) << c.what;
            }
        }
        // An own opening hu is sent without a click. The request repeats the opening flag at
        // offset 24, with 0 at 16 and -1 at 20.
        if (c.sent == std::vector<int>{kReqHu}) {
            EXPECT_EQ(game.sent[0].Word(16), 0);
            EXPECT_EQ(game.sent[0].Word(20), -1);
            EXPECT_EQ(game.sent[0].Word(24), 0x2000000);
        }
    }
}

// A running hand in the store: seat 2 turned up card 33 and the own seat
// may chi it or pass.
void StoreRunningHand(TableStateRecord& r)
{
    // The record is reset first, so a test may spoil it and call this again to get the same sound
    // state back.
    r = TableStateRecord{};
    r.start.handCount = 4;
    r.start.banker = 1;
    r.start.turnSeat = 1;
    r.start.status = 1 | 0x400;
    r.start.turnSeconds = 15;
    r.start.actionSeconds = 9;
    // The counts have to agree with the lists below: the own seat's 14 matches the 14 ids. A
    // mismatch would make SetupHand ask for the state again.
    const int hands[3] = {14, 17, 16};
    std::copy(hands, hands + 3, r.handCount);
    std::fill(std::begin(r.hand), std::end(r.hand), -1);
    // Deliberately out of order, so that a test of the sorted hand cannot pass on the order of the
    // record.
    const std::int32_t own[14] = {44, 4, 0, 10, 41, 1, 2, 12, 5, 45, 6, 9, 46, 49};
    std::copy(own, own + 14, r.hand);
    for (auto& seat : r.melds.melds)
        for (auto& meld : seat)
            std::fill(std::begin(meld.cards), std::end(meld.cards), -1);
    // The third word tells how the meld was made. The 16 of seat 0 is the sweep bit 0x10, whose
    // cards a looker-on sees face down; the 2 of seat 1 is a peng, which lies face up.
    r.melds.melds[0][0] = WireMeld{{3, 13, 23, -1}, 0, 16, 3};
    r.melds.melds[1][0] = WireMeld{{50, 60, 70, -1}, 2, 2, 3};
    r.melds.meldCount[0] = 1;
    r.melds.meldCount[1] = 1;
    r.melds.discards[1][0] = 7;
    r.melds.discards[2][0] = 8;
    // The open card 33 is also the last entry in its seat's discards. The record counts two
    // discards for seat 2, but the table shows one discard and one open card.
    r.melds.discards[2][1] = 33;
    r.melds.discardCount[1] = 1;
    r.melds.discardCount[2] = 2;
    r.melds.offerSeat = 2;
    r.melds.offerCard = 33;
    // Bit 0x1 offers a chi and 0x4 a pass, here to the own seat.
    r.melds.claimOptions[0] = 0x1 | 0x4;
}

// The stored hand is laid out by StartScene itself here, with no call to SetupHand. The own seat's
// cards must stay face down as well, although the record lists their ids.
TEST_F(HandFlow, ALookerOnEnteringARunningHandSeesItFaceDown)
{
    SeatAsLookerOn(true);
    StoreRunningHand(State());
    app->store.handRunning = 1;
    StartScene();
    for (int seat = 0; seat < 3; ++seat) {
        const auto hand = CardsOf(seat, kCardStateHand);
        EXPECT_EQ(int(hand.size()), State().handCount[seat]) << seat;
        EXPECT_TRUE(std::none_of(hand.begin(), hand.end(), [](CardEntity* c) { return c->IsFaceUp(); })) << seat;
    }
    const auto sweep = CardsOf(0, kCardStateMeld);
    ASSERT_EQ(sweep.size(), 3u);
    EXPECT_FALSE(sweep[0]->IsFaceUp());
    const auto peng = CardsOf(1, kCardStateMeld);
    ASSERT_EQ(peng.size(), 3u);
    EXPECT_TRUE(peng[0]->IsFaceUp());
    EXPECT_EQ(CardsOf(2, kCardStateDiscard).size(), 1u);  // the open card is not a discard
    CardEntity* open = FindOpenCard(Scene());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->GetCardId(), 33);
    EXPECT_EQ(open->GetOwner(), 2);
    EXPECT_TRUE(Scene().m_halo->IsVisible());
    EXPECT_EQ(Scene().m_phase, kPhaseCardOpen);
    // The stored turn seat is 1, but with a card open the active seat is the one PrevTurnSeat
    // gives for it.
    EXPECT_EQ(Store().GetActiveSeat(), Scene().PrevTurnSeat(1));
    // A looker-on gets the button that asks for the cards in place of the player's sort button,
    // auto-play button and action bar.
    EXPECT_TRUE(Scene().m_askCardsButton->IsVisible());
    EXPECT_FALSE(Scene().m_sortButton->IsVisible());
    EXPECT_FALSE(Scene().m_autoPlayButton->IsVisible());
    EXPECT_FALSE(Scene().m_actionBar->IsVisible());
    // From 80 cards go the three hands, two melds of three, two discards and the open card: 80 -
    // 47 - 6 - 2 - 1 = 24.
    EXPECT_EQ(CountWallCards(Scene()), 80 - 14 - 17 - 16 - 6 - 2 - 1);
}

// The same record as for the looker-on, now laid out for the player: the own cards are face up and
// sorted, and the stored claim word brings the buttons back.
TEST_F(HandFlow, APlayerReenteringSeesTheOwnHandInOrderAndItsClaims)
{
    StoreRunningHand(State());
    StartScene();
    Scene().SetupHand();
    auto hand = CardsOf(0, kCardStateHand);
    ASSERT_EQ(hand.size(), 14u);
    // The ids are compared in the order CardsOf returns them, without sorting, because the order
    // is what is tested. The last digit of an id is the value, and ids from 40 up are big: 4 and
    // 44 are neighbours, 4 first.
    std::vector<std::int32_t> ids;
    for (CardEntity* card : hand) {
        EXPECT_TRUE(card->IsFaceUp());
        ids.push_back(card->GetCardId());
    }
    // The cards took the ids in key order, small before big of each value.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{0, 10, 1, 41, 2, 12, 4, 44, 5, 45, 6, 46, 9, 49}));
    EXPECT_TRUE(ButtonOn(kActionChi));
    EXPECT_TRUE(ButtonOn(kActionPass));
    EXPECT_FALSE(ButtonOn(kActionPeng));
    EXPECT_TRUE(Scene().m_actionBar->IsVisible());
    EXPECT_TRUE(Scene().m_sortButton->IsVisible());
    // A state that adds up is laid out as it is, without asking the server.
    EXPECT_EQ(game.stateQueries, 0);
}

// Two rules: a spoiled state causes exactly one query, and what is laid out in the meantime stays
// within the limits of the table.
TEST_F(HandFlow, AStoredStateThatDoesNotAddUpIsClampedAndAskedForAgain)
{
    StartScene();
    struct Case {
        const char* what;
        // Changes one thing in a sound record, so that a failing case points to one check.
        std::function<void(TableStateRecord&)> spoil;
        int queries;
    };
    const std::vector<Case> cases = {
        {"sound", [](TableStateRecord&) {}, 0},
        {"hand size", [](TableStateRecord& r) { r.handCount[1] = 400; }, 1},
        {"negative hand size", [](TableStateRecord& r) { r.handCount[2] = -3; }, 1},
        {"meld count", [](TableStateRecord& r) { r.melds.meldCount[2] = 9; }, 1},
        {"discard count", [](TableStateRecord& r) { r.melds.discardCount[0] = 50; }, 1},
        {"open card seat", [](TableStateRecord& r) { r.melds.offerSeat = 5; }, 1},
        {"open card id", [](TableStateRecord& r) { r.melds.offerCard = 90; }, 1},
        {"own list shorter than the hand", [](TableStateRecord& r) { r.hand[9] = -1; }, 1},
    };
    for (const Case& c : cases) {
        StoreRunningHand(State());
        c.spoil(State());
        game.stateQueries = 0;
        // Without a callback the query brings no new state. SetupHand has to go on with the
        // spoiled record, and so the limits checked below show its clamping.
        game.onStateQuery = nullptr;
        Scene().SetupHand();
        EXPECT_EQ(game.stateQueries, c.queries) << c.what;
        // Counts the hand cards of the three seats. A hand count of 400 taken as it stands would
        // exceed the 80 cards there are.
        int placed = 0;
        for (int seat = 0; seat < 3; ++seat) {
            SeatEntity* s = Scene().Seat(seat);
            EXPECT_LE(s->GetMeldCount(), 7) << c.what;
            EXPECT_LE(s->GetDiscardCount(), 32) << c.what;
            placed += int(CardsOf(seat, kCardStateHand).size());
        }
        EXPECT_LE(placed, 80) << c.what;
    }
    // The state asked for again is the one laid out.
    StoreRunningHand(State());
    State().handCount[1] = 400;
    // The callback repairs the record while SetupHand is still running, so the layout must read
    // the state after the query. Seat 1 then has its 17 cards and not a clamped 400.
    game.onStateQuery = [&] { StoreRunningHand(State()); };
    Scene().SetupHand();
    EXPECT_EQ(CardsOf(1, kCardStateHand).size(), 17u);
    EXPECT_EQ(FindOpenCard(Scene())->GetCardId(), 33);
}

// Covers both halves of a discard: the conditions checked before sending, and the drawing, which
// waits for the server's consent. A refused or unanswered request is sent but leaves card, phase,
// turn and halo as they were.
TEST_F(HandFlow, ADiscardNeedsTheTurnThePhaseAndACardThatIsNoKan)
{
    StartScene();
    struct Case {
        const char* what;
        int phase;
        int active;
        std::int32_t card;
        // Forcing a discard gets past a running animation but not past the kan rule, as the cases
        // with 1 here show.
        int forced;
        bool animating;
        int reply;
        bool sent;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"a loose card", kPhaseDiscard, 0, 44, 0, false, kReplyOk, true, true},
        {"while a card flies", kPhaseDiscard, 0, 44, 0, true, kReplyOk, false, false},
        {"forced while a card flies", kPhaseDiscard, 0, 44, 1, true, kReplyOk, true, true},
        {"another seat's turn", kPhaseDiscard, 1, 44, 0, false, kReplyOk, false, false},
        {"a card lies open", kPhaseCardOpen, 0, 44, 0, false, kReplyOk, false, false},
        {"a kan card", kPhaseDiscard, 0, 4, 0, false, kReplyOk, false, false},
        {"a kan card, forced", kPhaseDiscard, 0, 14, 1, false, kReplyOk, false, false},
        {"refused by the server", kPhaseDiscard, 0, 44, 0, false, 10200, true, false},
        {"no reply", kPhaseDiscard, 0, 44, 0, false, kReplyRequestFailed, true, false},
    };
    for (const Case& c : cases) {
        Scene().ResetTable();
        // The halo's visibility is one of the results, so it is put out before each case.
        Scene().ShowEntity(Scene().m_halo, 0);
        RunFrames(30);
        game.sent.clear();
        game.replies[kReqMove] = c.reply;
        // Cards 4, 14 and 24 are three of one kind, a kan, and may not be thrown. Card 44 has the
        // same value but is big, so it is loose.
        GiveHand(0, {4, 14, 24, 44, 1, 11});
        Scene().m_phase = c.phase;
        Store().SetActiveSeat(c.active);
        if (c.animating) {
            Entity* flying = Scene().Card(70)->Sprite();
            // The flight lasts 1.0 second and 100 ms of it have run when the discard is tried.
            // Card 70 is not in the hand, so a card flying elsewhere on the table is enough to
            // hold a discard back.
            Scene().ApplyMoveTo(flying, 0, 10, 10, 1.0, 0, 0, MessageData{}, 0);
            RunFrames(100);
        }
        CardEntity* card = Scene().Seat(0)->FindCard(c.card, kCardStateHand);
        ASSERT_EQ(card->GetCardId(), c.card);
        Scene().Discard(card, c.forced);
        // This has to be an assertion that stops the test, since the lines below read the first
        // request.
        ASSERT_EQ(game.sent.size(), c.sent ? 1u : 0u) << c.what;
        if (c.sent) {
            EXPECT_EQ(game.sent[0].id, kReqMove);
            EXPECT_EQ(game.sent[0].Word(100), 1);
            EXPECT_EQ(game.sent[0].Word(104), c.card);
        }
        EXPECT_EQ(card->GetState(), c.drawn ? kCardStateOpen : kCardStateHand) << c.what;
        EXPECT_EQ(Scene().m_phase, c.drawn ? kPhaseCardOpen : c.phase) << c.what;
        // After a discard by the own seat 0 the turn goes to seat 2, the next in order.
        EXPECT_EQ(Store().GetActiveSeat(), c.drawn ? 2 : c.active) << c.what;
        EXPECT_EQ(Scene().m_halo->IsVisible() != 0, c.drawn) << c.what;
    }
}

// The option words of the seats lie at offsets 12, 16 and 20, for seats 0, 1 and 2. The own word
// decides buttons, phase and delayed calls. The other seat's word matters for the clock: 15
// seconds while somebody may claim, 2 when nobody may.
TEST_F(HandFlow, TheOwnOptionWordOffersItsClaims)
{
    StartScene();
    // With recording on, the delayed requests appear in calls by name, so the test can see which
    // one came due.
    Scene().record = true;
    State().start.turnSeconds = 15;
    State().start.actionSeconds = 11;
    struct Case {
        const char* what;
        std::int32_t own, other;
        std::vector<int> buttons;  // enabled, in button order
        int phase;
        int clock;
        // Calls that must not have happened when the notification returns, but must be there after
        // 2100 ms of frames.
        std::vector<std::string> later;
    };
    const std::vector<Case> cases = {
        {"nothing", 0, 0x1, {}, kPhaseCardOpen, 15, {}},
        {"no seat may claim", 0, 0, {}, kPhaseCardOpen, 2, {}},
        {"pass alone", 0x4, 0, {}, kPhaseCardOpen, 15, {}},
        {"chi or pass", 0x1 | 0x4, 0, {kActionPass, kActionChi}, kPhaseCardOpen, 15, {}},
        {"peng or pass", 0x2 | 0x4, 0, {kActionPass, kActionPeng}, kPhaseCardOpen, 15, {}},
        {"hu or pass", 0x8 | 0x4, 0, {kActionPass, kActionHu}, kPhaseCardOpen, 15, {}},
        {"hu beside a four", 0x8 | 0x200, 0, {kActionHu}, kPhaseFour512, 11, {}},
        {"hu beside a four on a meld", 0x8 | 0x400, 0, {kActionHu}, kPhaseFour1024, 11, {}},
        {"a four alone", 0x200, 0, {}, kPhaseCardOpen, 15, {"RequestFour512"}},
        {"a four on a peng alone", 0x100, 0, {}, kPhaseCardOpen, 15, {"RequestFour256"}},
    };
    for (const Case& c : cases) {
        Scene().ResetTable();
        Scene().calls.clear();
        Notify(229160, Body(40, {{0, 2}, {4, 33}, {12, c.own}, {16, c.other}, {20, 0}, {24, -1}, {28, -1}}));
        std::vector<int> on;
        for (int i = 0; i < kActionButtons; ++i)
            if (ButtonOn(i))
                on.push_back(i);
        EXPECT_EQ(on, c.buttons) << c.what;
        EXPECT_EQ(Scene().m_actionBar->IsVisible() != 0, !c.buttons.empty()) << c.what;
        EXPECT_EQ(Scene().m_phase, c.phase) << c.what;
        // A hu beside a four leaves the choice to the player, so the phase names the four and a
        // request counts as pending. The comparison relies on the phases of the fours being
        // numbered at or above kPhaseFour512 and kPhaseCardOpen below it.
        EXPECT_EQ(Scene().m_requestPending, c.phase >= kPhaseFour512 ? 1 : 0) << c.what;
        EXPECT_EQ(Scene().m_clock->GetValue(), c.clock) << c.what;
        ASSERT_NE(FindOpenCard(Scene()), nullptr);
        EXPECT_EQ(FindOpenCard(Scene())->GetOwner(), 2);
        EXPECT_TRUE(Scene().calls.empty()) << c.what;
        // A four offered alone needs no button: the scene asks for it by itself within this time.
        // With a hu beside it the list stays empty, as the player has yet to decide.
        RunFrames(2100);
        EXPECT_EQ(Scene().calls, c.later) << c.what;
    }
}

// Card 33 of seat 2 is still open when seat 1's discard arrives. The new card takes its place, and
// 33 moves to the discards of its owner, not to those of the seat that played next.
TEST_F(HandFlow, OneCardLiesOpenAtATime)
{
    StartScene();
    GiveHand(1, {-1, -1, -1});
    Notify(229160, Body(40, {{0, 2}, {4, 33}}));
    Notify(221170, Body(88, {{4, 1}, {84, 7}}));
    CardEntity* open = FindOpenCard(Scene());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->GetCardId(), 7);
    EXPECT_EQ(open->GetOwner(), 1);
    const auto passed = CardsOf(2, kCardStateDiscard);
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0]->GetCardId(), 33);
    EXPECT_EQ(CardsOf(1, kCardStateHand).size(), 2u);
}

// Seat numbers come from the wire and are used to pick a seat, so a number outside 0 to 2 must
// drop the whole notification. The table is not reset between cases: a trace left by one would
// show in the checks that follow.
TEST_F(HandFlow, NotificationsNamingSeatsOffTheTableAreDropped)
{
    StartScene();
    GiveHand(1, {-1, -1, -1, -1});
    OpenCard(2, 33);
    Scene().m_phase = kPhaseCardOpen;
    const std::vector<std::pair<int, Bytes>> cases = {
        {221170, Body(88, {{4, 3}, {84, 7}})},
        {221170, Body(88, {{4, -1}, {84, 7}})},
        {229160, Body(40, {{0, 3}, {4, 34}})},
        {229185, Body(32, {{12, 5}, {24, 3}, {28, 13}})},
        {229190, Body(64, {{12, -2}, {24, 31}, {28, 32}})},
        // A seat on the table, but more further triples than a chi has.
        {229190, Body(64, {{12, 1}, {24, 31}, {28, 32}, {60, 3}})},
        {229195, Body(40, {{12, 9}, {20, 33}})},
        {229199, Body(40, {{12, 3}, {20, 33}})},
        {201160, Body(16, {{12, 3}})},
    };
    for (const auto& [id, body] : cases) {
        Notify(id, body);
        CardEntity* open = FindOpenCard(Scene());
        ASSERT_NE(open, nullptr) << id;
        EXPECT_EQ(open->GetCardId(), 33) << id;
        EXPECT_EQ(Scene().m_phase, kPhaseCardOpen) << id;
        EXPECT_EQ(CardsOf(1, kCardStateHand).size(), 4u) << id;
        EXPECT_EQ(CardsOf(1, kCardStateMeld).size(), 0u) << id;
        EXPECT_EQ(Scene().m_readyFlags, (std::array<int32_t, 3>{0, 0, 0})) << id;
    }
    // Four cards in seat 1's hand and the one open card have left the wall, and the nine
    // notifications took none.
    EXPECT_EQ(CountWallCards(Scene()), 80 - 5);
}

// Follows a chi from the button through both rows of the panel to the request, then through the
// two replies: waiting for other seats, which draws nothing, and accepted, which lays the cards
// down.
TEST_F(HandFlow, AChiRequestCarriesItsFurtherGroups)
{
    StartScene();
    // Card 1 (small 2) lies open; the hand holds another small 2 that must
    // go into a further group.
    GiveHand(0, {0, 2, 11, 10, 12, 6, 44});
    OpenCard(2, 1);
    Scene().m_phase = kPhaseCardOpen;
    OfferClaims(Scene(), 0x1 | 0x4);
    Scene().OnChiButton();
    ChiChoicePanel& panel = *Scene().m_chiPanel;
    EXPECT_TRUE(panel.IsVisible());
    ASSERT_EQ(panel.choiceCount, 1);
    // Hands the panel the message its button would send. The panel's answer to the scene is
    // queued, so PumpMessages has to follow before a result can be seen.
    const auto click = [&](int slot, uint32_t code) {
        ControlMessage message{code, MessageData::Word(panel.ButtonAt(slot)->GetControlId()), panel.GetControlId()};
        panel.OnMessage(&message);
    };
    game.replies[kReqChi] = kReplyWaitingForSeats;
    click(0, kChiFirstRowClick);
    Scene().PumpMessages();
    // Choosing the run is not enough, because the further group with card 11 is still to be
    // chosen.
    EXPECT_TRUE(game.sent.empty());
    // The chosen combination reaches the scene as its event.
    click(6, kChiSecondRowClick);
    Scene().PumpMessages();
    ASSERT_EQ(game.Ids(), std::vector<int>{kReqChi});
    const flowtest::SentRequest& chi = game.sent[0];
    // Offset 16 holds the seat the card came from and 20 the open card. The run follows from 24
    // with the open card last: 0, 2, 1. Further groups start at 36, unused places hold -1, and 60
    // counts those groups.
    const std::pair<int, std::int32_t> words[] = {{16, 2},  {20, 1},  {24, 0},  {28, 2},  {32, 1},  {36, 11}, {40, 10},
                                                  {44, 12}, {48, -1}, {52, -1}, {56, -1}, {60, 1}};
    for (const auto& [offset, value] : words)
        EXPECT_EQ(chi.Word(offset), value) << offset;
    EXPECT_EQ(chi.bytes.size(), sizeof(ChiRequest));
    // Waiting for the other seats: nothing is drawn yet.
    EXPECT_EQ(Scene().m_phase, kPhaseChiWaits);
    EXPECT_EQ(Scene().m_requestPending, 1);
    EXPECT_TRUE(Scene().m_waitTip->IsVisible());
    EXPECT_FALSE(panel.IsVisible());
    EXPECT_EQ(CardsOf(0, kCardStateMeld).size(), 0u);

    // Accepted at once: the run and its group are laid down.
    game.sent.clear();
    game.replies[kReqChi] = kReplyOk;
    // Here the open card comes first, followed by the two from the hand, unlike in the request,
    // where it is third. Two triples make the six meld cards expected below.
    const std::int32_t combination[9] = {1, 0, 2, 11, 10, 12, -1, -1, -1};
    Scene().RequestChi(combination);
    ASSERT_EQ(game.sent.size(), 1u);
    EXPECT_EQ(CardsOf(0, kCardStateMeld).size(), 6u);
    EXPECT_EQ(FindOpenCard(Scene()), nullptr);
    EXPECT_EQ(Scene().m_phase, kPhaseDiscard);
    EXPECT_EQ(Store().GetActiveSeat(), 0);
}

// The checks are made before sending, so a refused combination leaves neither a request nor a
// meld.
TEST_F(HandFlow, AChiTheRulesRefuseIsNeverSent)
{
    StartScene();
    struct Case {
        const char* what;
        std::vector<std::int32_t> hand;
        std::int32_t combination[9];
        const char* chat;
    };
    // In the first case card 11 is of the open card's kind and no further group takes it. In the
    // second, taking 0 and 2 leaves the kan 4, 14, 24, which cannot be discarded. In the last, 21
    // is of the same kind as the open 1, but it is not the card on the table.
    const std::vector<Case> cases = {
        {"keeps a card of the open kind", {0, 2, 11, 6, 44}, {1, 0, 2, -1, -1, -1, -1, -1, -1}, "吃牌必须下火"},
        {"leaves nothing to discard", {0, 2, 4, 14, 24}, {1, 0, 2, -1, -1, -1, -1, -1, -1}, nullptr},
        {"names a card the hand lacks", {0, 2, 6, 44}, {1, 0, 3, -1, -1, -1, -1, -1, -1}, nullptr},
        {"names another open card", {0, 2, 6, 44}, {21, 0, 2, -1, -1, -1, -1, -1, -1}, nullptr},
    };
    for (const Case& c : cases) {
        Scene().ResetTable();
        frame->chat.lines.clear();
        game.sent.clear();
        for (const std::int32_t id : c.hand)
            GiveHand(0, {id});
        OpenCard(2, 1);
        Scene().RequestChi(c.combination);
        EXPECT_TRUE(game.sent.empty()) << c.what;
        std::string chat;
        for (const std::string& line : frame->chat.lines)
            chat += line;
        // Where no message is expected, the search is for 吃 alone, so a chat line with that
        // character fails the case.
        EXPECT_EQ(chat.find(c.chat ? c.chat : "吃") != std::string::npos, c.chat != nullptr) << c.what << chat;
        EXPECT_EQ(CardsOf(0, kCardStateMeld).size(), 0u) << c.what;
    }
}

// The hands of other seats are face down with unknown ids, so the notice has to name the cards. A
// peng lists two and the open card makes three; a quad lists three and makes four.
TEST_F(HandFlow, ClaimsOfOtherSeatsAndTheirQuads)
{
    StartScene();
    struct Case {
        const char* what;
        int id;
        Bytes body;
        std::size_t melds;
        int phase;
    };
    const std::vector<Case> cases = {
        {"peng", 229185, Body(32, {{12, 1}, {24, 13}, {28, 23}}), 3, kPhaseDiscard},
        {"chi with a further group", 229190,
         Body(64, {{12, 1}, {24, 43}, {28, 53}, {36, 63}, {40, 64}, {44, 65}, {60, 1}}), 6, kPhaseDiscard},
        {"quad from the hand, turn stays open", 229195, Body(40, {{12, 1}, {20, 33}, {24, 3}, {28, 13}, {32, 23}, {36, 0x800}}),
         4, kPhaseCardOpen},
        {"quad for another card", 229195, Body(40, {{12, 1}, {20, 34}, {24, 3}, {28, 13}, {32, 23}}), 0,
         kPhaseCardOpen},
    };
    for (const Case& c : cases) {
        Scene().ResetTable();
        GiveHand(1, {-1, -1, -1, -1, -1, -1, -1});
        OpenCard(2, 33);
        Scene().m_phase = kPhaseCardOpen;
        Notify(c.id, c.body);
        EXPECT_EQ(CardsOf(1, kCardStateMeld).size(), c.melds) << c.what;
        EXPECT_EQ(Scene().m_phase, c.phase) << c.what;
        if (c.melds) {
            EXPECT_EQ(FindOpenCard(Scene()), nullptr) << c.what;
            EXPECT_EQ(Store().GetActiveSeat(), 1) << c.what;
        }
        // Lets the timed steps of a claim run out before the next case resets the table.
        RunFrames(2500);
    }
    // A quad on a shown triple: the open card joins that meld.
    Scene().ResetTable();
    GiveHand(1, {-1, -1});
    CardEntity* a = TakeWallCard(Scene());
    CardEntity* b = TakeWallCard(Scene());
    CardEntity* c = TakeWallCard(Scene());
    // Builds a triple with known ids by hand: wall cards get their ids, go into seat 1's hand and
    // are then melded with no fourth card.
    for (auto [card, id] : {std::pair{a, 3}, std::pair{b, 13}, std::pair{c, 23}}) {
        card->SetCardId(id);
        card->SetState(kCardStateHand);
        Scene().Seat(1)->TakeCard(card, kCardStateHand, 0, 0);
    }
    Scene().Seat(1)->AddMeld(a, b, c, nullptr);
    OpenCard(2, 33);
    Notify(229199, Body(40, {{12, 1}, {20, 33}, {24, 3}, {28, 13}, {32, 23}}));
    const auto meld = CardsOf(1, kCardStateMeld);
    ASSERT_EQ(meld.size(), 4u);
    // Still one meld, and its four cards share position 0: the quad widened the shown triple and
    // did not open a second meld.
    EXPECT_EQ(Scene().Seat(1)->GetMeldCount(), 1);
    for (CardEntity* card : meld)
        EXPECT_EQ(card->GetPosition(), 0);
    EXPECT_EQ(Scene().m_phase, kPhaseDiscard);
}

// A sweep needs no claim: the turned card goes with cards from the same seat's hand. Phase, clock
// and wall counter change at once, while the meld is looked at after the frames have run.
TEST_F(HandFlow, SweepsTakeTheTurnedCardIntoAHiddenMeld)
{
    StartScene();
    // The delayed steps have to run for real here, since they make the meld.
    Scene().record = false;
    struct Case {
        const char* what;
        std::int32_t word;
        std::size_t melds;
        int phase;
        int clock;
    };
    const std::vector<Case> cases = {
        {"sweep", 0x10, 3, kPhaseDiscard, 15},
        {"sweep, turn stays open", 0x10 | 0x800, 3, kPhaseCardOpen, 2},
        {"passed sweep", 0x20, 3, kPhaseDiscard, 15},
        {"sweep through", 0x40, 4, kPhaseDiscard, 15},
    };
    State().start.turnSeconds = 15;
    for (const Case& c : cases) {
        Scene().ResetTable();
        GiveHand(1, {-1, -1, -1, -1, -1});
        const int wall = CountWallCards(Scene());
        Notify(229160, Body(40, {{0, 1}, {4, 33}, {16, c.word}, {24, 3}, {28, 13}, {32, 23}, {36, -1}}));
        EXPECT_EQ(Scene().m_phase, c.phase) << c.what;
        EXPECT_EQ(Scene().m_clock->GetValue(), c.clock) << c.what;
        EXPECT_EQ(FindOpenCard(Scene()), nullptr) << c.what;
        // The turned card comes from the wall, so the counter drops by one whatever the kind of
        // sweep.
        EXPECT_EQ(Scene().m_wallCounter->GetValue(), wall - 1) << c.what;
        RunFrames(4000);
        const auto meld = CardsOf(1, kCardStateMeld);
        EXPECT_EQ(meld.size(), c.melds) << c.what;
        EXPECT_TRUE(std::any_of(meld.begin(), meld.end(), [](CardEntity* k) { return k->GetCardId() == 33; }))
            << c.what;
        // One meld card is the turned one and the rest come from the hand. A sweep of three leaves
        // 5 - 2 = 3 cards, a sweep through of four leaves 5 - 3 = 2.
        EXPECT_EQ(CardsOf(1, kCardStateHand).size(), 5 - (c.melds - 1)) << c.what;
    }
}

// The meld follows the card's flight a second later; another seat's sweep
// announced meanwhile does not take it over.
TEST_F(HandFlow, TwoSweepsInOneSecondEachMakeTheirSeatsMeld)
{
    StartScene();
    Scene().record = false;
    GiveHand(1, {-1, -1, -1, -1, -1});
    GiveHand(2, {-1, -1, -1, -1, -1});
    Notify(229160, Body(40, {{0, 1}, {4, 33}, {16, 0x10}, {24, 3}, {28, 13}, {32, 33}, {36, -1}}));
    // 300 ms is well inside the second the first meld waits, so two melds are pending at the same
    // time and their cards must be kept apart.
    RunFrames(300);
    // Seat 2's sweep word is at offset 20, where seat 1's was at 16.
    Notify(229160, Body(40, {{0, 2}, {4, 34}, {20, 0x10}, {24, 4}, {28, 14}, {32, 34}, {36, -1}}));
    RunFrames(4000);
    for (const auto& [seat, ids] : {std::pair{1, std::vector<int>{3, 13, 33}}, std::pair{2, std::vector<int>{4, 14, 34}}}) {
        std::vector<int> meld;
        for (CardEntity* card : CardsOf(seat, kCardStateMeld))
            meld.push_back(card->GetCardId());
        // Sorted because the test is about which cards each meld has, not about their order in it.
        std::sort(meld.begin(), meld.end());
        EXPECT_EQ(meld, ids) << "seat " << seat;
    }
}

// The own seat is marked ready by its button, seat 2 by a notification with the seat at offset 12.
// Seat 1 must stay unmarked.
TEST_F(HandFlow, TheReadyButtonAndTheSeatsGettingReady)
{
    StartScene();
    Scene().OnStartButton();
    EXPECT_EQ(game.starts, 1);
    EXPECT_FALSE(Scene().m_startButton->IsVisible());
    EXPECT_EQ(Scene().m_readyFlags[0], 1);
    EXPECT_EQ(Scene().m_phase, kPhaseDiscard);
    Notify(201160, Body(16, {{12, 2}}));
    EXPECT_EQ(Scene().m_readyFlags[2], 1);
    EXPECT_EQ(Scene().m_readyFlags[1], 0);
}

// The notice has the seat at offset 4, the count at 8 and the ids from 12 on. The accepted case
// comes last because it changes the ids that the refused ones must leave alone.
TEST_F(HandFlow, AReorderedOwnHandOnlyWhenItsCountMatches)
{
    StartScene();
    GiveHand(0, {0, 1, 2});
    struct Case {
        const char* what;
        Bytes body;
        bool applied;
    };
    const std::vector<Case> cases = {
        {"another seat", Body(24, {{4, 1}, {8, 3}, {12, 40}, {16, 41}, {20, 42}}), false},
        {"another count", Body(20, {{4, 0}, {8, 2}, {12, 40}, {16, 41}}), false},
        {"the own hand", Body(24, {{4, 0}, {8, 3}, {12, 40}, {16, 41}, {20, 42}}), true},
    };
    for (const Case& c : cases) {
        Notify(221200, c.body);
        std::vector<std::int32_t> ids;
        for (CardEntity* card : CardsOf(0, kCardStateHand))
            ids.push_back(card->GetCardId());
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.applied ? (std::vector<std::int32_t>{40, 41, 42}) : (std::vector<std::int32_t>{0, 1, 2}))
            << c.what;
    }
}

// Sets up a full table for a picture. With card 1 open, 0 and 2 allow a chi and 11 and 21 a peng,
// so the buttons offered suit the hand shown.
TEST_F(HandFlow, AClaimOfferOnScreen)
{
    StartScene();
    GiveHand(0, {0, 10, 2, 11, 21, 6, 44, 45, 46, 47, 8, 48, 9, 49});
    GiveHand(1, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
    GiveHand(2, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
    TableScene::ShowControl(Scene().m_startButton, 0);
    State().start.turnSeconds = 15;
    Scene().m_clock->Show();
    Notify(229160, Body(40, {{0, 2}, {4, 1}, {12, 0x1 | 0x2 | 0x4}, {24, -1}}));
    RunFrames(600);
    Shot("claim_offer.png");
    EXPECT_TRUE(Scene().m_actionBar->IsVisible());
}

}  // namespace

namespace {

// The records as the stand-in game server writes them reach the fields the
// scene reads.
// The server's notice of seat 1's chi of 31 and 32 on seat 2's open 33.
Bytes ChiOfSeat1On33()
{
    // The claimed card stands third in the list, after the two from the hand, as in the chi
    // request. The further groups are filled with -1, since 0 would name a card.
    ZiPaiClaimRecord chi{};
    chi.claimant = 1;
    chi.source = 2;
    chi.card = 33;
    chi.listed[0] = 31;
    chi.listed[1] = 32;
    chi.listed[2] = 33;
    for (auto& group : chi.further)
        std::fill(std::begin(group), std::end(group), -1);
    // The notice is given the size of a ChiRequest, so the scene can read it by the offsets of
    // that record.
    return gameserver::ClaimRecordBody(chi, sizeof(ChiRequest));
}

// Plays one sequence on a single table, each step building on the one before: a shown card, a chi
// by seat 1, its discard, and a four by seat 2. The order of the notices therefore matters.
TEST_F(HandFlow, TheServersRecordsDrawTheirMoves)
{
    StartScene();
    GiveHand(1, {-1, -1, -1, -1, -1, -1});
    GiveHand(2, {-1, -1, -1, -1, -1, -1});
    const int none[4] = {-1, -1, -1, -1};
    const int offer[3] = {0x1 | 0x4, 0, 0};
    Notify(229160, gameserver::ShownCardRecord(2, 33, offer, none));
    ASSERT_NE(FindOpenCard(Scene()), nullptr);
    EXPECT_EQ(FindOpenCard(Scene())->GetCardId(), 33);
    EXPECT_TRUE(ButtonOn(kActionChi));
    EXPECT_TRUE(ButtonOn(kActionPass));

    Notify(229190, ChiOfSeat1On33());
    EXPECT_EQ(CardsOf(1, kCardStateMeld).size(), 3u);
    // The chi of another seat ends the own offer, so its button must go off without a click.
    EXPECT_FALSE(ButtonOn(kActionChi));
    EXPECT_EQ(Scene().m_phase, kPhaseDiscard);
    EXPECT_EQ(Store().GetActiveSeat(), 1);

    const int quiet[3] = {0, 0, 0};
    Notify(221170, gameserver::DiscardRecord(501, 5, 1, quiet, 7));
    ASSERT_NE(FindOpenCard(Scene()), nullptr);
    EXPECT_EQ(FindOpenCard(Scene())->GetOwner(), 1);
    // No seat may claim card 7, so the clock gets the short 2 seconds.
    EXPECT_EQ(Scene().m_clock->GetValue(), 2);

    ZiPaiClaimRecord four{};
    four.claimant = 2;
    four.source = 1;
    four.card = 7;
    const int three[3] = {17, 27, 37};
    // Cards 17, 27 and 37 join the open 7. The 0x800 keeps the phase at the open card while the
    // turn goes to seat 2.
    Notify(229195, gameserver::FourRecord(four, three, 0x800));
    EXPECT_EQ(CardsOf(2, kCardStateMeld).size(), 4u);
    EXPECT_EQ(Scene().m_phase, kPhaseCardOpen);
    EXPECT_EQ(Store().GetActiveSeat(), 2);
}

// The claim's stamp runs before its meld and the new layout of the hand; a
// discard that comes meanwhile lies at once where the halo shows it, and
// stays there once the hand's layout has run.
TEST_F(HandFlow, ADiscardDuringTheClaimsStampLiesUnderTheHalo)
{
    StartScene();
    GiveHand(1, {-1, -1, -1, -1, -1, -1, -1});
    // Lets the dealt hand come to rest, so that later movement belongs to the claim.
    RunFrames(1000);
    OpenCard(2, 33);
    Scene().m_phase = kPhaseCardOpen;
    Notify(229190, ChiOfSeat1On33());
    // The stamp is still running at 200 ms, so the discard arrives before the meld and the new
    // layout of the hand.
    RunFrames(200);
    const int quiet[3] = {0, 0, 0};
    Notify(221170, gameserver::DiscardRecord(501, 5, 1, quiet, 7));
    const POINT slot = OpenSlot(Scene().Seat(1)->Frame());
    // The first look, after 60 ms, shows that the card did not fly in slowly. The second, 3000 ms
    // later, shows that the layout of the hand did not carry it off.
    for (const int ms : {60, 3000}) {
        RunFrames(ms);
        CardEntity* open = FindOpenCard(Scene());
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->Sprite()->GetX(), slot.x) << ms;
        EXPECT_EQ(open->Sprite()->GetY(), slot.y) << ms;
        EXPECT_TRUE(Scene().m_halo->IsVisible());
        EXPECT_EQ(Scene().m_halo->GetX(), slot.x) << ms;
        EXPECT_EQ(Scene().m_halo->GetY(), slot.y) << ms;
    }
    EXPECT_EQ(CardsOf(1, kCardStateMeld).size(), 3u);
}

}  // namespace

namespace {

// The values lie just past either end of the seats 0 to 2. The whole deal must be dropped: the
// wall keeps its 80 cards, no clock starts and no request goes out.
TEST_F(HandFlow, AHandWhoseBankerIsOffTheTableIsNotDealt)
{
    StartScene();
    for (const int banker : {3, -1}) {
        Deal(MakeDeal(banker));
        EXPECT_EQ(CountWallCards(Scene()), 80) << banker;
        EXPECT_FALSE(Scene().m_clock->IsVisible()) << banker;
        EXPECT_TRUE(game.sent.empty()) << banker;
    }
}

}  // namespace
