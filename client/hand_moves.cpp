// The player's moves: discard, draw, pass, chi (through the chi panel),
// peng, hu and the three four-of-a-kind moves. The client checks what it
// can before it sends; the server decides. An accepted own discard, chi or
// peng is drawn on its reply; a reply that refuses leaves the table as it
// was. Only a seated player sends moves, never a looker-on.
#include <algorithm>
#include <cstring>

#include "brx/log.h"
#include "brx/machine_id.h"
#include "client/card_entity.h"
#include "client/card_faces.h"
#include "client/chi_panel.h"
#include "client/hand_flow.h"
#include "client/seat_entity.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/text_button.h"
#include "framework/text_format.h"

namespace {

// Moves start from the own seat and, apart from the discard and the draw, from the one open card
// that FindOpenCard returns. A handler gathers the ids it needs, fills a request with the
// connection's identity and acts on the reply code. For chi and peng an accepted reply runs
// LayClaim and then TurnToClaimer, while a reply that other seats must decide first goes to
// WaitForSeats and draws nothing. Draw, pass, hu and the fours lay no cards here; their results
// come as later notifications.
constexpr int32_t kChiCellClosed = 40;
// The picture offset doubles as the record of the panel's state: SetChiCell writes it and
// ChiPanelOpen reads it back, so changing the picture elsewhere would also change what the next
// press does.
constexpr int32_t kChiCellOpen = 160;
// A COLORREF keeps red in the low byte and blue in the third, so 255 is red and 0xff0000 is blue;
// both go into the chat tag as decimal numbers.
constexpr COLORREF kSystemName = 255;
constexpr COLORREF kSystemText = 0xff0000;

void SystemLine(const char* text) { AddSystemChat(FormatText("<c=%d>[系统]：<c=%d>%s\r\n", kSystemName, kSystemText, text).c_str()); }

// The own seat when this client may send moves for it.
SeatEntity* PlayingSeat(TableScene& scene)
{
    return scene.IsLookerOn() ? nullptr : scene.Seat(scene.OwnChair());
}

void SetChiCell(TextButton* chi, int32_t x)
{
    if (!chi)
        return;
    TextButtonState state{};
    chi->SaveState(state);
    // Work on a copy of the current picture so that only the source offset changes and the rest of
    // the image reference is kept.
    ImageRef cell = state.picture;
    cell.sourceX = x;
    chi->SetImage(&cell, 0.0, 1.0, 1);
}

bool ChiPanelOpen(TextButton* chi)
{
    if (!chi)
        return false;
    TextButtonState state{};
    chi->SaveState(state);
    // Any offset other than 40 counts as open, not just 160; a missing button counts as closed.
    return state.picture.sourceX != kChiCellClosed;
}

// Used when the server has taken a claim but other seats still have to answer. The pending flag
// stays set until a notification that settles the card clears it.
void WaitForSeats(TableScene& scene, int32_t phase)
{
    if (scene.m_waitTip)
        scene.ShowEntity(scene.m_waitTip, 1);
    scene.m_requestPending = 1;
    scene.m_phase = phase;
}

// Whether every id is an own hand card (state 2) of the seat.
bool InOwnHand(SeatEntity& seat, const int32_t* ids, int n)
{
    for (int i = 0; i < n; ++i) {
        // IsCardId goes first so that an empty slot of -1 is refused without a lookup, and the id
        // of the found card is compared again below, so a card returned under another id does not
        // count.
        const CardEntity* card = IsCardId(ids[i]) ? seat.FindCard(ids[i], kCardStateHand) : nullptr;
        if (!card || card->GetCardId() != ids[i])
            return false;
    }
    return true;
}

}  // namespace

// A forced discard skips only the animation check; turn, phase, ownership and card rules still
// apply to it.
void TableScene::Discard(CardEntity* card, int forced)
{
    SeatEntity* seat = PlayingSeat(*this);
    CZiPaiDataStore* store = GetDataStore();
    CZiPaiConnection* connection = GameConnection(*this);
    if (!card || !seat || !store || !connection || card->GetOwner() != seat->GetSeat())
        return;
    // A kind the seat counts three or more times may not be discarded. RequestChi relies on the
    // same rule when it looks for a kind left with one or two cards.
    if (card->GetOwner() != store->GetActiveSeat() || m_phase != kPhaseDiscard ||
        card->GetState() != kCardStateHand || seat->CountKind(card->GetCardId()) >= 3 || !IsCardId(card->GetCardId()))
        return;
    if (!forced && IsAnimating())
        return;
    CZiPaiApp* app = GetApp();
    MoveRequest request{};
    request.header = connection->MakeIdentity();
    request.tableNo = app->GetTableNo();
    request.chair = app->GetChairNo();
    request.userId = app->GetUserId();
    GetMachineId(request.machineId);
    request.one = 1;
    // Unused card slots carry -1, so the fill must come before the first slot is set.
    std::fill(std::begin(request.cards), std::end(request.cards), -1);
    request.count = 1;
    request.cards[0] = card->GetCardId();
    std::string text;
    // Nothing on the table has changed up to here, so a refusal can simply return with the card
    // still in the hand.
    if (connection->SendMove(text, request) != kReplyOk)
        return;
    DropDiscardHighlights(*this);
    // Older open cards are retired before this card leaves the hand, the same order OnDiscard uses
    // for the other seats.
    RetireOpenCards(*this);
    // OnDiscard returns early for the own seat of a player, so hand, halo, turn, clock and phase
    // must all be brought up to date here.
    seat->DiscardFromHand(card->GetCardId());
    World().GetSoundPlayer().PlayEffectFile("打出牌.wav");
    seat->PlayCardVoice(card->GetCardId());
    PlaceHalo(*this, seat->GetSeat());
    SetTurnSeat(*this, NextTurnSeat(seat->GetSeat()));
    SetClock(*this, TurnSeconds(*this));
    m_phase = kPhaseCardOpen;
}

void TableScene::RequestDraw()
{
    CZiPaiConnection* connection = GameConnection(*this);
    CZiPaiApp* app = GetApp();
    if (!connection || !app || !PlayingSeat(*this))
        return;
    DrawRequest request{};
    request.header = connection->MakeIdentity();
    request.tableNo = app->GetTableNo();
    request.chair = app->GetChairNo();
    request.userId = app->GetUserId();
    std::string text;
    BYTE reply[kDrawReplySize];
    // The reply bytes are not read and no card moves here; the turned-up card is drawn by
    // OnCardShown.
    connection->SendDraw(text, request, reply);
}

void TableScene::OnPassButton()
{
    // The offer is taken away before the checks, so the buttons are gone even when there is no
    // open card to pass on.
    HideActionButtons(*this);
    CardEntity* open = FindOpenCard(*this);
    if (!open) {
        SystemLine("过牌失败,没有可操作牌!");
        return;
    }
    CZiPaiConnection* connection = GameConnection(*this);
    if (!connection || !PlayingSeat(*this))
        return;
    PassRequest request{connection->MakeIdentity(), open->GetOwner(), open->GetCardId(), {}};
    std::string text;
    connection->SendPass(text, request);
}

// The button is a toggle: the first press opens the panel and lists the choices, the next one
// closes it. RequestChi calls it to close the panel after a choice it refuses.
void TableScene::OnChiButton()
{
    CardEntity* open = FindOpenCard(*this);
    if (!open) {
        SystemLine("吃牌失败,没有可操作牌!");
        return;
    }
    TextButton* chi = m_actionButtons[kActionChi];
    SeatEntity* seat = PlayingSeat(*this);
    // Without a playing seat the else branch runs, so a looker-on can close the panel but never
    // open it.
    if (!ChiPanelOpen(chi) && seat) {
        SetChiCell(chi, kChiCellOpen);
        if (m_chiPanel)
            m_chiPanel->Show();
        seat->PlayVoice("吃.mp3");
        int32_t hand[kSeatCardList];
        const int n = seat->ListHandCards(hand);
        if (m_chiPanel)
            m_chiPanel->ListChoices(open->GetCardId(), hand, n);
    } else {
        SetChiCell(chi, kChiCellClosed);
        if (m_chiPanel)
            m_chiPanel->Hide();
    }
}

// The nine ids are three triples: the open card and two hand cards, then up to two further triples
// from the hand, with -1 in the first slot of a triple that is not used.
void TableScene::RequestChi(const int32_t combination[9])
{
    SeatEntity* seat = PlayingSeat(*this);
    if (!combination || !seat)
        return;
    int32_t hand[kSeatCardList];
    const int n = seat->ListHandCards(hand);
    int32_t counts[kKindVectorSize] = {};
    // Count by kind what stays in the hand, leaving out cards by id, so a second card of a kind
    // that is not itself named still counts.
    for (int i = 0; i < n; ++i)
        if (std::find(combination, combination + 9, hand[i]) == combination + 9)
            ++counts[CardKindOf(hand[i])];
    // Kind 0 is no real kind; clearing it keeps such cards out of the test for the open card's
    // kind below.
    counts[0] = 0;
    // After the chi the hand must keep a card it may discard.
    if (std::none_of(counts + 1, counts + kKindVectorSize, [](int c) { return c == 1 || c == 2; })) {
        OnChiButton();
        return;
    }
    CardEntity* open = FindOpenCard(*this);
    if (!open)
        return;
    // Cards of the open card's kind may not stay behind. With two more of that kind in the hand
    // both must be named, which takes the two further triples if each holds one.
    if (counts[CardKindOf(open->GetCardId())] > 0) {
        SystemLine("吃牌必须下火!");
        OnChiButton();
        return;
    }
    // The combination names the open card and own hand cards only.
    const int extraCount = combination[6] != -1 ? 2 : combination[3] != -1 ? 1 : 0;
    // The count covers the pair and the further triples: 2 ids with none, 5 with one and 8 with
    // two, which ends at the last of the nine entries.
    if (combination[0] != open->GetCardId() || !InOwnHand(*seat, combination + 1, 2 + 3 * extraCount)) {
        LogPrintf("chi refused: the combination names cards the own hand does not hold");
        return;
    }
    CZiPaiConnection* connection = GameConnection(*this);
    if (!connection)
        return;
    ChiRequest request{};
    request.header = connection->MakeIdentity();
    request.pendingSeat = open->GetOwner();
    request.pendingCard = open->GetCardId();
    request.handCards[0] = combination[1];
    request.handCards[1] = combination[2];
    request.pendingAgain = open->GetCardId();
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < 3; ++i)
            request.extra[g][i] = combination[3 + 3 * g + i];
    request.extraCount = extraCount;
    std::string text;
    int code = 0;
    connection->SendChi(text, request, &code);
    if (code == kReplyWaitingForSeats) {
        HideActionButtons(*this);
        WaitForSeats(*this, kPhaseChiWaits);
        return;
    }
    // The buttons go on a refusal too, so a refused chi is not offered again from here.
    HideActionButtons(*this);
    if (code != kReplyOk)
        return;
    // The layout of the combination is passed on as it stands: the pair starts at entry 1 and the
    // further triples at entry 3, with extraCount saying how many of them are read.
    LayClaim(*this, *seat, *open, combination + 1, kMeldRun, combination + 3, extraCount);
    TurnToClaimer(*this, seat->GetSeat());
}

void TableScene::OnPengButton()
{
    if (SeatEntity* seat = PlayingSeat(*this))
        seat->PlayVoice("碰.mp3");
    HideActionButtons(*this);
    RequestPeng(*this);
}

// Repeats the seat and card checks itself, so it does not depend on the button handler having run
// them.
void RequestPeng(TableScene& scene)
{
    SeatEntity* seat = scene.IsLookerOn() ? nullptr : scene.Seat(scene.OwnChair());
    CardEntity* open = FindOpenCard(scene);
    CZiPaiConnection* connection = GameConnection(scene);
    if (!seat || !open || !connection)
        return;
    const int kind = CardKindOf(open->GetCardId());
    int32_t pair[2] = {-1, -1};
    int found = 0;
    // Takes the first two hand cards of the open card's kind and stops there; kind 0 never
    // matches, so an open card without a kind finds no pair.
    for (int i = 0; i < seat->GetChildCount() && found < 2; ++i)
        if (CardEntity* card = seat->CardAt(i);
            card && card->GetState() == kCardStateHand && kind && CardKindOf(card->GetCardId()) == kind)
            pair[found++] = card->GetCardId();
    if (found < 2)
        return;
    PengRequest request{connection->MakeIdentity(), open->GetOwner(), open->GetCardId(), {pair[0], pair[1]}, -1, {}};
    std::string text;
    int code = 0;
    connection->SendPeng(text, request, &code);
    if (code == kReplyWaitingForSeats) {
        WaitForSeats(scene, kPhasePengWaits);
        return;
    }
    if (code != kReplyOk)
        return;
    LayClaim(scene, *seat, *open, pair, kMeldPeng, nullptr, 0);
    TurnToClaimer(scene, seat->GetSeat());
}

// The checks come before the buttons are hidden, so the offer stays up when no request can be
// made.
void TableScene::OnHuButton()
{
    CardEntity* open = FindOpenCard(*this);
    CZiPaiConnection* connection = GameConnection(*this);
    if (!open || !connection || !PlayingSeat(*this))
        return;
    HideActionButtons(*this);
    HuRequest request{connection->MakeIdentity(), open->GetOwner(), open->GetCardId(), 0, {}};
    std::string text;
    connection->SendHu(text, request);
}

namespace {

// The open card made a four with three own cards of its kind: any own card
// for the move from the hand, meld cards only for a four on a shown meld.
void RequestFour(TableScene& scene, int requestId, int32_t meldType, bool meldCardsOnly, int32_t phase)
{
    SeatEntity* seat = scene.IsLookerOn() ? nullptr : scene.Seat(scene.OwnChair());
    CardEntity* open = FindOpenCard(scene);
    CZiPaiConnection* connection = GameConnection(scene);
    if (!seat || !open || !connection)
        return;
    const int kind = CardKindOf(open->GetCardId());
    int32_t three[3] = {-1, -1, -1};
    int found = 0;
    for (int i = 0; i < seat->GetChildCount(); ++i) {
        CardEntity* card = seat->CardAt(i);
        if (!card || !kind || CardKindOf(card->GetCardId()) != kind)
            continue;
        // A four on a shown meld must not count a matching card still in the hand, so that move
        // looks at meld cards alone.
        const bool own = meldCardsOnly ? card->GetState() == kCardStateMeld
                                       : card->GetState() == kCardStateHand || card->GetState() == kCardStateMeld;
        if (!own)
            continue;
        if (found < 3)
            three[found] = card->GetCardId();
        // Counting goes on past three while the array is no longer written, so four matches give 4
        // and fail the exact test below instead of passing as three.
        ++found;
    }
    if (found != 3)
        return;
    FourRequest request{connection->MakeIdentity(), open->GetOwner(), open->GetCardId(), {three[0], three[1], three[2]},
                        meldType, {}};
    std::string text;
    int code = 0;
    connection->SendFourMove(text, requestId, request, 0, &code);
    // An accepted four is not drawn here: OnSao draws it for the own seat as for the others and
    // clears the pending flag.
    if (code == kReplyWaitingForSeats)
        WaitForSeats(scene, phase);
}

}  // namespace

// Only this move may use hand cards, and it sends meld type 0; the other two share one request id
// and are told apart by their meld type.
void TableScene::RequestFour512() { RequestFour(*this, kReqFourMove, 0, false, kPhaseFour512); }
void TableScene::RequestFour256() { RequestFour(*this, kReqFourOnMeld, kMeldFourOnPeng, true, kPhaseFour256); }
void TableScene::RequestFour1024() { RequestFour(*this, kReqFourOnMeld, kMeldFourOnSao, true, kPhaseFour1024); }

void MoveCardToSeat(TableScene& scene, int seat, int card)
{
    SeatEntity* s = scene.Seat(seat);
    if (!s || !IsCardId(card))
        return;
    // Take the card before retiring the open ones, so that an empty wall leaves the table
    // unchanged.
    CardEntity* taken = TakeWallCard(scene);
    if (!taken)
        return;
    RetireOpenCards(scene);
    taken->SetCardId(card);
    taken->SetFaceUp(1);
    taken->SetState(kCardStateOpen);
    s->TakeMeldCard(taken, kMoveAtOnce, 0.0, 0);
}
