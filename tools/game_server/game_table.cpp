/*
 * Runs the hands of one table as a state machine over phase_, with the rules library holding
 * cards, turn and claim options. The third ready deals a hand; from then on Request, Tick and
 * SeatLeft drive it, and AfterMove, OpenOffer and EnterDraw choose the next phase. A discard or an
 * unmelded draw opens an offer, whose claims run at once or wait in held_ until Settle picks one.
 * A hu or a used-up wall leads to EndHand and back to Idle. Messages are appended to out in the
 * order they happen, so state changes and Emit calls must keep their order.
 */
#include "tools/game_server/game_table.h"

#include <algorithm>
#include <climits>

#include "platform/base/clock.h"
#include "tools/game_server/game_claims.h"

namespace gameserver {

namespace {

// The opening flags that end a hand before the first move; other bits of m_openingFlag are masked
// out with this.
constexpr int kOpeningWins = kOpeningDealtWin | kOpeningManySets;
constexpr int kFourOnOwnThreeFlag = 0x400;

// Request recognises a refusal by this code alone, so a handler that returns it gets the refusal
// logged and leaves serial_ as it was.
GameReply Refused()
{
    return GameReply{kReplyRequestFailed, {}};
}

GameReply Accepted(Bytes data = {})
{
    return GameReply{kReplyAccepted, std::move(data)};
}

// The signed difference keeps the comparison right when the 32-bit tick counter wraps: with at
// 0xFFFFFFF0 and now 5 the difference is 21, so it is due. This holds while the two ticks lie less
// than 2^31 ms (about 24 days) apart.
bool Due(DWORD now, DWORD at)
{
    return static_cast<LONG>(now - at) >= 0;
}

bool SameClaim(const ZiPaiClaimRecord& a, const ZiPaiClaimRecord& b)
{
    return RecordBytes(a) == RecordBytes(b);
}

std::string Hex(int v)
{
    // Room for the longest result: "0x", eight digits and the terminator take 11 characters. A
    // negative value prints as its unsigned form, so -1 gives 0xffffffff.
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(v));
    return text;
}

}  // namespace

GameTable::GameTable(ZiPaiRules& rules, int tableNo, Logger log) : rules_(rules), tableNo_(tableNo), log_(std::move(log))
{
}

bool GameTable::IsReady(int chair) const
{
    return Seat(chair) && ready_[chair];
}

bool GameTable::HoldsClaim(int chair) const
{
    return Seat(chair) && held_[chair].on;
}

// Gives 0 for a chair without a user, so callers can put the result in a record without a check of
// their own.
int GameTable::UserOf(int chair)
{
    const TableUser* user = rules_.ChairUser(chair);
    return user ? static_cast<int>(user->userId) : 0;
}

void GameTable::Log(const std::string& line)
{
    if (log_)
        log_("table " + std::to_string(tableNo_) + " " + line);
}

void GameTable::Emit(std::vector<Outgoing>* out, Audience to, int chair, std::uint32_t id, Bytes data)
{
    out->push_back(Outgoing{to, chair, id, std::move(data)});
}

// With m_actionSeconds at 15 this gives 14000 ms; at 1 or less the lower bound still leaves 1000
// ms.
DWORD GameTable::ClaimWindowMs() const
{
    // The rules' own window: a claim stops waiting a second before the
    // action time-out, as the seats' clocks run out.
    return static_cast<DWORD>(std::max(rules_.m_actionSeconds - 1, 1)) * 1000;
}

// A second ready from the same chair, or one during a hand, is dropped without a message. The note
// about the seat goes out before StartHand can add the deal, so clients see the last ready first.
void GameTable::Ready(int chair, int userId, int roomId, std::vector<Outgoing>* out)
{
    if (phase_ != HandPhase::Idle || !Seat(chair) || ready_[chair] || !rules_.ChairUser(chair))
        return;
    ready_[chair] = true;
    ++serial_;
    Log("chair " + std::to_string(chair) + " ready");
    Emit(out, Audience::Everyone, -1, kNoteSeatReady, ReadyRecord(userId, roomId, tableNo_, chair));
    // The first chair that is empty or not ready ends the call, so only the ready that completes
    // the table reaches StartHand.
    for (int c = 0; c < kZiPaiSeats; ++c)
        if (!ready_[c] || !rules_.ChairUser(c))
            return;
    StartHand(out);
}

void GameTable::StartHand(std::vector<Outgoing>* out)
{
    // Cleared before the rules are asked: if StartGame fails, the phase stays Idle and every seat
    // has to get ready again.
    std::fill(std::begin(ready_), std::end(ready_), false);
    turnUpSeat_ = -1;
    StartParameters params;
    // The widest values an int can hold, so that neither scores nor the number of hands sets a
    // practical limit here.
    params.minScore = INT_MIN;
    params.maxScore = INT_MAX;
    params.maxConsecutiveStarts = INT_MAX;
    params.maxHandsPerSeries = INT_MAX;
    int chair = -1;
    const int started = rules_.StartGame(&chair, params);
    if (started != kStartOk) {
        Log("hand not started: code " + std::to_string(started) + " chair " + std::to_string(chair));
        return;
    }
    ++hands_;
    dealtAt_ = GetTickCount();
    for (Held& h : held_)
        h = Held{};
    Log("hand " + std::to_string(rules_.m_handCount) + " dealt, banker " + std::to_string(rules_.m_banker));
    // Each chair gets its own pair of records, one for its player and one for those looking on,
    // told apart by the last argument. They must not be merged into one message for everyone,
    // since each is filled for a single chair and audience.
    for (int c = 0; c < kZiPaiSeats; ++c) {
        DealRecord seat{};
        rules_.FillDealRecord(&seat, sizeof seat, c, 0);
        Emit(out, Audience::Player, c, kNoteHandStart, RecordBytes(seat));
        DealRecord looker{};
        rules_.FillDealRecord(&looker, sizeof looker, c, 1);
        Emit(out, Audience::LookersOf, c, kNoteHandStart, RecordBytes(looker));
    }
    // A dealt win ends the hand first: the first such seat from the banker on.
    openingSeat_ = -1;
    // The count i only bounds the walk; s follows the rules' seat order. The banker is looked at
    // first, so its dealt win comes before that of any other seat.
    for (int i = 0, s = rules_.m_banker; i < kZiPaiSeats; ++i, s = rules_.NextChair(s)) {
        if (rules_.m_openingFlag[s] & kOpeningWins) {
            openingSeat_ = s;
            break;
        }
    }
    if (openingSeat_ >= 0) {
        phase_ = HandPhase::OpeningHu;
        // No card was offered yet, so this window counts from now; OpenOffer counts its own from
        // the rules' m_removeTick.
        deadline_ = GetTickCount() + ClaimWindowMs();
        Log("chair " + std::to_string(openingSeat_) + " holds a dealt win");
        return;
    }
    AfterMove(out);
}

// The common gate for seat requests: the user and chair named in the body must match those the
// caller passes in. Whatever is not a discard, draw or hu goes to Claim, where ClaimIsValid turns
// down ids it doesn't know.
GameReply GameTable::Request(int chair, int userId, std::uint32_t id, const Bytes& body, std::vector<Outgoing>* out)
{
    SeatRequest request;
    GameReply reply;
    // The order matters: request holds nothing to compare until ParseSeatRequest has succeeded.
    if (phase_ == HandPhase::Idle || !Seat(chair) || !ParseSeatRequest(id, body, &request) ||
        request.userId != userId || request.chair != chair) {
        reply = Refused();
    } else if (id == kReqDiscard) {
        reply = Discard(chair, request.card, out);
    } else if (id == kReqDraw) {
        reply = Draw(chair, out);
    } else if (id == kReqHu) {
        reply = Hu(chair, request.claim, out);
    } else {
        reply = Claim(chair, request, out);
    }
    // A waiting claim counts as a change just as an accepted one does, so both move serial_ on.
    if (reply.code == kReplyRequestFailed)
        Log("chair " + std::to_string(chair) + " refused " + std::to_string(id));
    else
        ++serial_;
    return reply;
}

GameReply GameTable::Discard(int chair, int card, std::vector<Outgoing>* out)
{
    if (phase_ != HandPhase::Discard || chair != rules_.GetTurnChair())
        return Refused();
    // The range is tested first so that a card id from the client never reaches the rules' lookups
    // when it is outside the deck.
    if (card < 0 || card >= kDeckCards || rules_.HolderOf(card) != chair || rules_.CardState(card) != kCardInHand)
        return Refused();
    // A kind held three times or more is a set: none of it may go.
    if (rules_.m_seatCounts[chair][rules_.KindOf(card)] >= 3)
        return Refused();
    // RemoveCards takes a whole list of slots; here one card stands in the first and -1 fills the
    // rest.
    int list[kSeatCardSlots];
    FillWithMinusOne(list, kSeatCardSlots);
    list[0] = card;
    rules_.RemoveCards(chair, list);
    rules_.SetStatusBit100();
    rules_.AdvanceTurn();
    Log("chair " + std::to_string(chair) + " discards " + std::to_string(card));
    // Must come before OpenOffer: with no claim possible and the wall used up, that call ends the
    // hand, and its end note has to follow the discard.
    Emit(out, Audience::Everyone, -1, kNoteDiscard,
         DiscardRecord(UserOf(chair), tableNo_, chair, rules_.m_claimOptions, card));
    OpenOffer(out);
    return Accepted();
}

GameReply GameTable::Draw(int chair, std::vector<Outgoing>* out)
{
    if (phase_ != HandPhase::Draw || chair != rules_.GetTurnChair() || !rules_.CanDraw(chair))
        return Refused();
    const int position = rules_.DrawCard(chair);
    if (position < 0) {
        rules_.SetDrawOutcome(0);
        EndHand(out);
        return Refused();
    }
    const int card = rules_.CardAt(position);
    Log("chair " + std::to_string(chair) + " draws " + std::to_string(card));
    // Stays all -1 when the card isn't melded, and goes into the shown-card record like that.
    int meld[4] = {-1, -1, -1, -1};
    if (rules_.OwnCardMeldOption(chair, card)) {
        // The card makes a meld with the seat's own cards at once.
        std::copy(std::begin(rules_.m_lastMeldCards), std::end(rules_.m_lastMeldCards), meld);
        if ((rules_.m_status & kStatusOwnTurn) && !rules_.HasLooseCard(chair)) {
            // Nothing left it may discard: the turn goes on, as after a
            // second four.
            rules_.ClearStatusBits(kStatusOwnTurn);
            // AfterMove looks only at kStatusOwnTurn. With that bit gone and the turn moved on, it
            // leads to the next seat's draw instead of waiting for a discard that can't be made.
            rules_.SetStatusBits(kStatusClaimWait);
            rules_.SetTurnChair(rules_.NextChair(chair));
        }
        // The seat's word tells the table whether the turn goes on (a four
        // that leaves no loose card passes it, whatever the count of fours).
        if ((rules_.m_status & kStatusOwnTurn) == 0)
            rules_.m_claimOptions[chair] |= kOwnOptionManyFours;
        Bytes shown = ShownCardRecord(chair, card, rules_.m_claimOptions, meld);
        Log("chair " + std::to_string(chair) + " melds it: " + Hex(rules_.m_claimOptions[chair]));
        Emit(out, Audience::Everyone, -1, kNoteCardShown, shown);
        AfterMove(out);
        // The table's note was given a copy, so the bytes can be moved into the reply now; the
        // drawing seat gets the same record both ways.
        return Accepted(std::move(shown));
    }
    // A card that makes no meld of the seat's own is laid open and offered like a discard, and the
    // turn has moved on before the claims open.
    rules_.ShowDrawnCard(chair, card);
    rules_.AdvanceTurn();
    Bytes shown = ShownCardRecord(chair, card, rules_.m_claimOptions, meld);
    Emit(out, Audience::Everyone, -1, kNoteCardShown, shown);
    OpenOffer(out);
    return Accepted(std::move(shown));
}

bool GameTable::ClaimIsValid(std::uint32_t id, int chair, const ZiPaiClaimRecord& claim)
{
    const ClaimRecord record = ToClaimRecord(claim);
    switch (id) {
    case kReqPeng: return rules_.ValidatePeng(&record) != 0;
    // A chi must leave the seat a card to discard.
    case kReqChi: return rules_.ValidateChi(&claim) && LeavesCardToDiscard(rules_, chair, claim);
    // The client must leave fourKind at 0 for this request; any other kind is refused before the
    // rules are asked.
    case kReqFourFromHand: return record.fourKind == 0 && rules_.ValidateFourFromThree(&record) != 0;
    case kReqFourOnMeld: return rules_.ValidateFourFromShown(&record) != 0;
    default: return false;
    }
}

// Called only after ClaimIsValid accepted the same id, so the default case stands for
// kReqFourOnMeld.
bool GameTable::ClaimMustWait(std::uint32_t id, const ZiPaiClaimRecord& claim)
{
    const ClaimRecord record = ToClaimRecord(claim);
    switch (id) {
    case kReqPeng: return rules_.MustWaitPeng(&record) != 0;
    case kReqChi: return rules_.MustWaitChi(&record) != 0;
    case kReqFourFromHand: return rules_.MustWaitFour512(&record) != 0;
    default: return rules_.MustWaitFourMove(&record) != 0;
    }
}

GameReply GameTable::Claim(int chair, const SeatRequest& request, std::vector<Outgoing>* out)
{
    const ZiPaiClaimRecord& claim = request.claim;
    // Ties the claim to the card now open: one sent for an earlier card or another seat's card
    // arrives too late and is refused.
    if (phase_ != HandPhase::Offer || claim.source != rules_.m_offerSeat || claim.card != rules_.m_offerCard)
        return Refused();
    // A held claim can't be swapped or withdrawn: a different claim, and even a pass, is refused
    // while it waits.
    if (held_[chair].on) {
        // A client resends the claim it is waiting on when its clock runs out.
        const bool resent = held_[chair].id == request.id && SameClaim(held_[chair].claim, claim);
        return resent ? GameReply{kReplyWaiting, {}} : Refused();
    }
    if (rules_.m_noOption[chair])
        return Refused();  // answered already, or nothing to claim
    if (request.id == kReqPass) {
        Log("chair " + std::to_string(chair) + " passes");
        // When Pass returns true the offer is decided, and Settle may then carry out a claim that
        // another seat has waiting.
        if (rules_.Pass(chair, claim.source))
            Settle(out);
        return Accepted();
    }
    if (!ClaimIsValid(request.id, chair, claim))
        return Refused();
    if (ClaimMustWait(request.id, claim)) {
        // Stored before Settle can run, because Settle chooses from held_. The reply is "waiting"
        // even if the claim goes ahead within this call; the seat learns of that from the note in
        // out.
        held_[chair] = Held{true, request.id, claim};
        Log("chair " + std::to_string(chair) + " claim " + std::to_string(request.id) + " waits");
        if (ClaimsSettled())
            Settle(out);
        return GameReply{kReplyWaiting, {}};
    }
    // A claim that needn't wait goes ahead at once. Lower claims still held are dropped, since
    // Execute ends in AfterMove or EndHand and both clear held_.
    Execute(chair, request.id, claim, out);
    return Accepted();
}

// A hu is never held: it is settled in this call or refused. A dealt win has no open card, so it
// must name the seat itself as source and -1 as card.
GameReply GameTable::Hu(int chair, const ZiPaiClaimRecord& claim, std::vector<Outgoing>* out)
{
    if (phase_ == HandPhase::OpeningHu) {
        if (chair != openingSeat_ || claim.source != chair || claim.card != -1)
            return Refused();
    } else if (phase_ == HandPhase::Offer) {
        if (claim.source != rules_.m_offerSeat || claim.card != rules_.m_offerCard || rules_.m_noOption[chair] ||
            held_[chair].on)
            return Refused();
    } else {
        return Refused();
    }
    const ClaimRecord record = ToClaimRecord(claim);
    if (!rules_.ValidateHuClaim(&record) || !rules_.SettleHuClaim(&record))
        return Refused();
    rules_.WinSituation();
    // The winner is read from the rules and not taken from chair, as the two can differ; the log
    // names both.
    Log("hu by chair " + std::to_string(rules_.m_huFirstWinner) + " on " + std::to_string(claim.card) +
        ", claimed by chair " + std::to_string(chair));
    EndHand(out);
    return Accepted();
}

void GameTable::Execute(int chair, std::uint32_t id, const ZiPaiClaimRecord& claim, std::vector<Outgoing>* out)
{
    const ClaimRecord record = ToClaimRecord(claim);
    Log("chair " + std::to_string(chair) + " claim " + std::to_string(id) + " on " + std::to_string(claim.card));
    switch (id) {
    case kReqPeng:
        rules_.ExecutePeng(&record);
        Emit(out, Audience::Everyone, -1, kNotePeng, ClaimRecordBody(claim, kPengSize));
        break;
    case kReqChi:
        rules_.ExecuteChiCombos(&claim);
        Emit(out, Audience::Everyone, -1, kNoteChi, ClaimRecordBody(claim, kChiSize));
        break;
    case kReqFourFromHand: {
        rules_.ExecuteFourFromThree(&record);
        const int* three = rules_.m_lastMeldCards;  // the seat's three, then the card
        Emit(out, Audience::Everyone, -1, kNoteFourFromHand,
             FourRecord(claim, three, rules_.m_lastFourMove & kMoveNoDiscard));
        break;
    }
    default: {
        // A four on a shown three that completes the seat's hand is its
        // win (it ranked as a hu): the rules settle it with the four added.
        ClaimRecord hu = record;
        // Works on a copy in the form of a hu claim, with no listed cards and no four. record
        // stays as it was for the ordinary four below.
        std::fill(std::begin(hu.listed), std::end(hu.listed), -1);
        hu.fourKind = 0;
        if (rules_.SettleHuClaim(&hu)) {
            rules_.WinSituation();
            Log("the four completes a hu: chair " + std::to_string(rules_.m_huFirstWinner) + " wins");
            EndHand(out);
            // EndHand has already set the phase to Idle; going on to AfterMove would open a new
            // turn in a finished hand.
            return;
        }
        rules_.ExecuteFourFromShown(&record);
        const int flags = (record.fourKind == kZiPaiClaimFourFromOwnThree ? kFourOnOwnThreeFlag : 0) |
                          (rules_.m_lastFourMove & kMoveNoDiscard);
        Emit(out, Audience::Everyone, -1, kNoteFourOnMeld, FourRecord(claim, claim.listed, flags));
        break;
    }
    }
    AfterMove(out);
}

// Claims left from the previous card are cleared first. The options in m_claimOptions must be up
// to date by now, since they alone decide whether the table stops for claims.
void GameTable::OpenOffer(std::vector<Outgoing>* out)
{
    for (Held& h : held_)
        h = Held{};
    bool any = false;
    for (int s = 0; s < kZiPaiSeats; ++s)
        any = any || rules_.m_claimOptions[s] != 0;
    if (!any) {
        EnterDraw(out);  // nobody can claim it: the clients' short clock leads to the draw
        return;
    }
    phase_ = HandPhase::Offer;
    deadline_ = rules_.m_removeTick + ClaimWindowMs();
}

bool GameTable::ClaimsSettled()
{
    // As the rules' pass decides it: the best seat by its held claim or by
    // its options; settled when nobody is left or the best claim is held.
    int best = -1;
    int bestValue = 0;
    for (int c = 0; c < kZiPaiSeats; ++c) {
        const int pending = rules_.m_pendingPriority[c];
        const int value = pending ? pending : rules_.ClaimPriority(c, rules_.m_offerSeat, rules_.m_claimOptions[c]);
        // Strictly greater, so a seat with value 0 is never chosen and equal values go to the
        // lower chair. If chair 0 holds a claim worth 2 and chair 1 still has an option worth 3,
        // best is chair 1 with nothing pending, and the claims are not settled.
        if (value > bestValue) {
            bestValue = value;
            best = c;
        }
    }
    return best < 0 || rules_.m_pendingPriority[best] != 0;
}

void GameTable::Settle(std::vector<Outgoing>* out)
{
    int best = -1;
    for (int c = 0; c < kZiPaiSeats; ++c)
        if (held_[c].on && (best < 0 || rules_.m_pendingPriority[c] > rules_.m_pendingPriority[best]))
            best = c;
    if (best >= 0) {
        // A copy, because Execute clears held_ before it returns and would wipe a claim it was
        // given by reference.
        const Held held = held_[best];
        Execute(best, held.id, held.claim, out);
        return;
    }
    Log("claims on " + std::to_string(rules_.m_offerCard) + " settled without a move");
    // With the wall used up the hand ends at once: told to draw, a client
    // would ask for a card that no longer exists.
    if (!rules_.IsWallExhausted(rules_.GetTurnChair()))
        Emit(out, Audience::Everyone, -1, kNotePassed, PassedRecord(rules_.m_offerSeat, rules_.m_offerCard));
    EnterDraw(out);
}

// Answers for the silent seats in a fixed order: those without a four pass, then the fours are
// tried, then the rest pass and Settle decides. Seats that have answered or hold a claim are not
// in the list.
void GameTable::CloseOffer(std::vector<Outgoing>* out)
{
    Log("claim window on " + std::to_string(rules_.m_offerCard) + " ran out");
    constexpr int kFours = kZiPaiClaimFourFromThree | kZiPaiClaimFourFromPeng | kZiPaiClaimFourFromOwnThree;
    std::vector<int> order;
    for (int c = 0; c < kZiPaiSeats; ++c)
        if (!rules_.m_noOption[c] && !held_[c].on)
            order.push_back(c);
    std::sort(order.begin(), order.end(), [this](int a, int b) {
        return rules_.ClaimPriority(a, rules_.m_offerSeat, rules_.m_claimOptions[a]) >
               rules_.ClaimPriority(b, rules_.m_offerSeat, rules_.m_claimOptions[b]);
    });
    // The seats without a four let the card go (a hu not claimed in time is
    // passed, so that no four settled as a hu can make it win after all).
    for (int c : order)
        if ((rules_.m_claimOptions[c] & kFours) == 0)
            rules_.Pass(c, rules_.m_offerSeat);
    // A seat offered a four makes it, as its own clock would; the best first.
    for (int c : order) {
        ZiPaiClaimRecord claim{};
        std::uint32_t id = 0;
        if (rules_.m_noOption[c] || !FourClaim(rules_, c, rules_.m_claimOptions[c], &claim, &id))
            continue;
        // Execute puts this record into the note to the table, so it needs the user and table
        // number before it goes on.
        claim.head[0] = UserOf(c);
        claim.head[2] = tableNo_;
        if (ClaimIsValid(id, c, claim) && !ClaimMustWait(id, claim)) {
            Execute(c, id, claim, out);
            return;
        }
    }
    for (int c : order)
        rules_.Pass(c, rules_.m_offerSeat);
    Settle(out);
}

// Makes the hu for the seat, with itself as source, -1 as card and the win flags in the first
// listed slot. If the rules turn it down, the hand goes on as if there had been no dealt win.
void GameTable::SettleOpeningHu(std::vector<Outgoing>* out)
{
    ZiPaiClaimRecord claim{};
    claim.claimant = claim.source = openingSeat_;
    claim.card = -1;
    std::fill(std::begin(claim.listed), std::end(claim.listed), -1);
    claim.listed[0] = rules_.m_openingFlag[openingSeat_] & kOpeningWins;
    const ClaimRecord record = ToClaimRecord(claim);
    Log("chair " + std::to_string(openingSeat_) + " let its dealt win wait too long");
    if (rules_.ValidateHuClaim(&record) && rules_.SettleHuClaim(&record)) {
        rules_.WinSituation();
        EndHand(out);
        return;
    }
    openingSeat_ = -1;
    AfterMove(out);
}

// Sets no deadline: a table waiting for a discard or a draw isn't timed, and NextDue reports
// nothing for it.
void GameTable::AfterMove(std::vector<Outgoing>* out)
{
    for (Held& h : held_)
        h = Held{};
    if (rules_.m_status & kStatusOwnTurn) {
        phase_ = HandPhase::Discard;
        return;
    }
    EnterDraw(out);
}

void GameTable::EnterDraw(std::vector<Outgoing>* out)
{
    rules_.EnterWaitForDraw();
    // Checked on the way into the phase, so the table never waits for a draw from a used-up wall.
    // The outcome is set before EndHand, which builds the result from the rules' state.
    if (rules_.IsWallExhausted(rules_.GetTurnChair())) {
        rules_.SetDrawOutcome(0);
        EndHand(out);
        return;
    }
    phase_ = HandPhase::Draw;
}

void GameTable::EndHand(std::vector<Outgoing>* out)
{
    HandEndRecord end{};
    // The rules fill the end record through a ResultRecord pointer to its start, so the two
    // layouts must agree from the first byte.
    auto* result = reinterpret_cast<ResultRecord*>(&end);
    rules_.FillResult(result, 0, 0);
    rules_.ApplyHandResult(result, 0, 0, 0, 0);
    Log("hand " + std::to_string(rules_.m_handCount) + " ends: outcome " + Hex(end.meld.card.table.outcome) +
        ", winner " + std::to_string(end.meld.huWinnerCount > 0 ? end.meld.huFirstWinner : -1));
    // The note and turnUpSeat_ are both taken from the record before the rules' EndHand is given
    // the same storage.
    Emit(out, Audience::Everyone, -1, kNoteHandEnd, RecordBytes(end));
    const bool won = (end.meld.card.table.outcome & kZiPaiOutcomeDrawn) == 0 && end.meld.huWinnerCount > 0;
    // Needs a real winner and cards left in the wall: a drawn hand, or a win with undrawnCount 0,
    // gives -1.
    turnUpSeat_ = won && end.undrawnCount > 0 && Seat(end.meld.huFirstWinner) ? end.meld.huFirstWinner : -1;
    rules_.EndHand(result, 0);
    phase_ = HandPhase::Idle;
    openingSeat_ = -1;
    std::fill(std::begin(ready_), std::end(ready_), false);
    for (Held& h : held_)
        h = Held{};
}

void GameTable::Tick(DWORD now, std::vector<Outgoing>* out)
{
    DWORD due = 0;
    // NextDue writes due only when it returns true, so it has to be asked first. One call handles
    // one deadline at most.
    if (!NextDue(&due) || !Due(now, due))
        return;
    if (phase_ == HandPhase::OpeningHu)
        SettleOpeningHu(out);
    else
        CloseOffer(out);
    ++serial_;
}

bool GameTable::NextDue(DWORD* due) const
{
    if (phase_ != HandPhase::OpeningHu && phase_ != HandPhase::Offer)
        return false;
    *due = deadline_;
    return true;
}

// Between hands only the seat's ready is lost. During a hand the rules are reset and the table
// gets the closing note alone, without a result or a hand-end note.
void GameTable::SeatLeft(int chair, int userId, std::vector<Outgoing>* out)
{
    if (!Seat(chair))
        return;
    ready_[chair] = false;
    ++serial_;
    if (phase_ == HandPhase::Idle)
        return;
    Log("chair " + std::to_string(chair) + " left the running hand: the table's game is over");
    rules_.Reset(0);
    phase_ = HandPhase::Idle;
    openingSeat_ = -1;
    std::fill(std::begin(ready_), std::end(ready_), false);
    for (Held& h : held_)
        h = Held{};
    Emit(out, Audience::Everyone, -1, kNoteTableClosed, TableClosedRecord(userId, chair, tableNo_));
}

}  // namespace gameserver
