// A running hand laid out from the stored table state: when a looker-on or
// a returning player enters the table, and after the recovery from a lost
// reply. The state comes from the server; every count and seat is checked
// against the record's room before it bounds a loop, and a state that does
// not add up is asked for again once.
#include <algorithm>
#include <cstring>

#include "brx/log.h"
#include "client/card_entity.h"
#include "client/card_faces.h"
#include "client/game_pane_hooks.h"
#include "client/hand_flow.h"
#include "client/main_frame.h"
#include "client/seat_entity.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/image_state_button.h"

namespace {

// SetupHand clears the table, and ReadLayout copies the stored record into a HandLayout with every
// count cut to its room and addsUp telling whether anything was wrong. If so, the server is asked
// once and the layout is read again. LaySeat then builds each seat from wall cards: hand,
// discards, melds and last the open card. Turn, phase, claims and the wall count follow, since
// they need the cards in place.
bool IsSeat(int seat) { return seat >= 0 && seat < kTableSeats; }

// The fields of the state the layout trusts, each within its room.
struct HandLayout {
    TableStateRecord record{};
    int handSize[kTableSeats] = {};
    int meldCount[kTableSeats] = {};
    int discardCount[kTableSeats] = {};
    // Open seat and open card are set or -1 together, so a seat matching openSeat has a valid card
    // to lay.
    int openSeat = -1;
    int32_t openCard = -1;
    int32_t ownList[kCardListSize] = {};
    int ownCount = 0;
    // The checks only ever lower this flag. It also stays true when there is no data store, so an
    // empty layout does not cause a new request.
    bool addsUp = true;
};

// Returns a count that is fit to bound a loop and notes when it had to change it: with room for 4,
// a count of 6 becomes 4 and -1 becomes 0, and both clear addsUp.
int Clamped(int value, int room, const char* what, int seat, bool* addsUp)
{
    if (value >= 0 && value <= room)
        return value;
    LogPrintf("table state: seat %d has %d %s, room for %d", seat, value, what, room);
    *addsUp = false;
    return std::clamp(value, 0, room);
}

// The own hand, small before big within a face value.
void OrderOwnList(int32_t* list, int n)
{
    // The last digit weighs more than the tens: ids 3, 13 and 4 get keys 30, 31 and 40 and stay in
    // that order.
    const auto key = [](int32_t id) { return (id % 10) * 10 + id / 10; };
    std::sort(list, list + n, [&](int32_t a, int32_t b) { return key(a) < key(b); });
}

HandLayout ReadLayout(TableScene& scene, bool player)
{
    HandLayout layout;
    CZiPaiDataStore* store = scene.GetDataStore();
    if (!store)
        return layout;
    std::memcpy(&layout.record, store->GetBuffer(), sizeof layout.record);
    const TableStateRecord& r = layout.record;
    const ZiPaiMeldListRecord& m = r.melds;
    int total = 0;
    for (int s = 0; s < kTableSeats; ++s) {
        layout.handSize[s] = Clamped(r.handCount[s], kCardListSize, "hand cards", s, &layout.addsUp);
        layout.meldCount[s] = Clamped(m.meldCount[s], kRecordMeldsPerSeat, "melds", s, &layout.addsUp);
        layout.discardCount[s] = Clamped(m.discardCount[s], kRecordDiscardsPerSeat, "discards", s, &layout.addsUp);
        total += layout.handSize[s] + layout.discardCount[s];
        for (int k = 0; k < layout.meldCount[s]; ++k)
            for (const int32_t id : m.melds[s][k].cards)
                total += IsCardId(id);
    }
    layout.openCard = m.offerCard;
    layout.openSeat = m.offerSeat;
    if (layout.openCard != -1 && (!IsCardId(layout.openCard) || !IsSeat(layout.openSeat))) {
        LogPrintf("table state: open card %d at seat %d dropped", layout.openCard, layout.openSeat);
        layout.addsUp = false;
        layout.openCard = -1;
    }
    if (layout.openCard == -1)
        layout.openSeat = -1;
    std::memcpy(layout.ownList, r.hand, sizeof layout.ownList);
    const int own = scene.OwnChair();
    // The own list is walked by the own hand size: it must hold that many ids.
    layout.ownCount = player && IsSeat(own) ? layout.handSize[own] : 0;
    // The list is cut at the first bad id. With 15 hand cards and a bad id at index 12, 12 are
    // shown and LaySeat lays the other 3 face down.
    for (int i = 0; i < layout.ownCount; ++i)
        if (!IsCardId(layout.ownList[i])) {
            LogPrintf("table state: own hand of %d cards lists only %d", layout.ownCount, i);
            layout.addsUp = false;
            layout.ownCount = i;
            break;
        }
    // Only too many cards are an error; a lower total is accepted.
    if (total > kTableCards) {
        LogPrintf("table state: %d cards placed, the deck has %d", total, kTableCards);
        layout.addsUp = false;
    }
    // Sorting comes after the cut, so no invalid id is mixed in among the good ones.
    OrderOwnList(layout.ownList, layout.ownCount);
    return layout;
}

CardEntity* TakeCardWithId(TableScene& scene, int32_t id, bool faceUp)
{
    CardEntity* card = TakeWallCard(scene);
    if (!card)
        return nullptr;
    card->SetCardId(id);
    card->SetFaceUp(faceUp);
    return card;
}

// Returns the type to register with the seat, or 0 for none. Hidden melds are registered for the
// own player alone, and both fours on a shown meld become kMeldKaiDuo.
int32_t RegisteredType(int32_t type, bool ownPlayer)
{
    switch (type) {
    case kMeldSao:
    case kMeldSaoChuan: return ownPlayer ? type : 0;
    case kMeldSaoChuanOnMeld: return ownPlayer ? kMeldSaoChuan : 0;
    case kMeldFourOnPeng:
    case kMeldFourOnSao: return kMeldKaiDuo;
    default: return type;
    }
}

void LaySeat(TableScene& scene, const HandLayout& layout, int s, bool player)
{
    SeatEntity* seat = scene.Seat(s);
    if (!seat)
        return;
    const bool ownPlayer = player && s == scene.OwnChair();
    const ZiPaiMeldListRecord& m = layout.record.melds;
    int next = 0;
    for (int i = 0; i < layout.handSize[s]; ++i) {
        // Cards of other seats, and own ones beyond the listed ids, are laid face down with id -1;
        // for a looker-on that is every hand.
        const bool shown = ownPlayer && next < layout.ownCount;
        CardEntity* card = TakeCardWithId(scene, shown ? layout.ownList[next++] : -1, shown);
        if (card)
            seat->TakeCard(card, kCardStateHand, 0, 0);
    }
    for (int i = 0; i < layout.discardCount[s]; ++i) {
        const int32_t id = m.discards[s][i];
        // The open card may also stand among the discards; it is skipped here because it is laid
        // as the open card below and would otherwise appear twice.
        if (!IsCardId(id) || id == layout.openCard)
            continue;
        if (CardEntity* card = TakeCardWithId(scene, id, true))
            seat->TakeCard(card, kCardStateDiscard, 0, 0);
    }
    for (int k = 0; k < layout.meldCount[s]; ++k) {
        const WireMeld& meld = m.melds[s][k];
        // These types are laid face down even for the own player, who still gets them registered
        // through ShowMeld.
        const bool hidden = meld.type == kMeldSao || meld.type == kMeldSaoChuan || meld.type == kMeldSaoChuanOnMeld;
        for (int i = 0; i < 4; ++i)
            if (IsCardId(meld.cards[i]))
                if (CardEntity* card = TakeCardWithId(scene, meld.cards[i], !hidden))
                    seat->TakeCard(card, kCardStateMeld, k, i);
        if (const int32_t type = RegisteredType(meld.type, ownPlayer))
            seat->ShowMeld(type, meld.cards);
    }
    if (s == layout.openSeat)
        if (CardEntity* card = TakeCardWithId(scene, layout.openCard, true)) {
            seat->TakeCard(card, kCardStateOpen, 0, 0);
            PlaceHalo(scene, s);
        }
    if (ownPlayer)
        seat->SortHand();
    else
        seat->RebuildColumns();
    seat->LayoutHandColumns();
}

}  // namespace

void TableScene::SetupHand()
{
    // The table is cleared first because the layout takes its cards from the wall.
    ResetTable();
    const bool player = !IsLookerOn();
    HandLayout layout = ReadLayout(*this, player);
    if (!layout.addsUp) {
        // Asked for once more; what comes back is laid out within its room.
        LogPrintf("table state does not add up: asking the server for it again");
        CZiPaiApp* app = GetApp();
        // If the query fails, the first layout is used, already cut to its room; a second one that
        // does not add up is not asked for again.
        if (CGameConnection* connection = app ? app->GetConnection() : nullptr; connection && connection->QueryTableState())
            layout = ReadLayout(*this, player);
    }
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        if (GameAdvertPaneHooks* board = GameAdvertHooksOf(frame->GetAdPane())) {
            board->SetHandScores(layout.record.lastDepositChange, layout.record.totalDepositChange);
            board->RefreshScoreBoard();
        }
    for (int s = 0; s < kTableSeats; ++s)
        LaySeat(*this, layout, s, player);

    CZiPaiDataStore* store = GetDataStore();
    ShowRoundBanner(*this);
    StartTurnClock(*this);
    if (player) {
        ShowControl(m_sortButton, 1);
        ShowControl(m_autoPlayButton, 1);
        ShowControl(m_screenshotButton, 1);
    }
    if (m_clock) {
        m_clock->SetValue(store ? store->GetTurnSeconds() : 0);
        m_clock->Show();
    }
    const int status = store ? store->GetStatusWord() : 0;
    const int active = store ? store->GetActiveSeat() : -1;
    // The seat is checked before PrevTurnSeat gets it; when it is off the table, neither turn nor
    // phase is set here.
    if (!IsSeat(active)) {
        LogPrintf("table state: seat to act %d is off the table", active);
    } else if (status & kStatusMustDiscard) {
        SetTurnSeat(*this, active);
        m_phase = kPhaseDiscard;
    } else if (status & kStatusCardOpen) {
        // While a card is open the turn is shown one seat before the stored active seat.
        SetTurnSeat(*this, PrevTurnSeat(active));
        m_phase = kPhaseCardOpen;
    }
    const int own = OwnChair();
    if (player && IsSeat(own))
        OfferClaims(*this, layout.record.melds.claimOptions[own]);
    OnLayout();
    // Counted after all seats are laid, when the wall holds only what is left.
    ShowWallCount(*this, CountWallCards(*this));
    if (SeatEntity* seat = Seat(own)) {
        seat->CountHand();
        // A looker-on's view of this seat is counted and laid out but not sorted.
        if (player)
            seat->SortHand();
        seat->LayoutHand();
    }
}
