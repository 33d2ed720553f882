// Every seat's moves as the server announces them: discards, turned-up
// cards (with the automatic sweep moves they may start), settled claims,
// chi, peng and the four-of-a-kind moves. Each first clears the previous
// offer, then draws the move, then sets the phase, turn and clock, then
// offers the own claims. Seats named by the server are checked to 0..2; a
// notification naming another is dropped with a log line.
#include <cstring>

#include "brx/log.h"
#include "client/card_entity.h"
#include "client/card_faces.h"
#include "client/hand_flow.h"
#include "client/seat_entity.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "engine/runtime/entity.h"

namespace {

constexpr int kOpenClockSeconds = 2;
constexpr double kSweepFlightSpeed = 10.0;

// The seat at that word of the body, or null with a log line.
SeatEntity* NamedSeat(TableScene& scene, const BYTE* body, int length, int offset, int id)
{
    int32_t seat = -1;
    SeatEntity* s = BodyWord(body, length, offset, &seat) ? scene.Seat(seat) : nullptr;
    if (!s)
        LogPrintf("notification %d dropped: seat %d is off the table", id, seat);
    return s;
}

int32_t Word(const BYTE* body, int length, int offset)
{
    int32_t value = -1;
    BodyWord(body, length, offset, &value);
    return value;
}

void HideOffline(SeatEntity& seat) { seat.ShowOfflineMarker(0); }

// The own claims on the open card, for a player.
void OfferOwnClaims(TableScene& scene, const BYTE* body, int length, int firstWord)
{
    const int own = scene.OwnChair();
    if (scene.IsLookerOn() || own < 0)
        return;
    OfferClaims(scene, Word(body, length, firstWord + 4 * own));
}

bool NoSeatMayClaim(const BYTE* body, int length, int firstWord)
{
    for (int s = 0; s < kTableSeats; ++s)
        if (Word(body, length, firstWord + 4 * s) != 0)
            return false;
    return true;
}

struct SweepMove {
    int32_t bit;
    uint32_t event;
    int32_t delay;
};
constexpr SweepMove kSweepMoves[] = {
    {option_bit::kSao, kEvSao, 1000},
    {option_bit::kGuoSao, kEvGuoSao, 1000},
    {option_bit::kSaoChuan, kEvSaoChuan, 500},
    {option_bit::kSaoChuanMeld, kEvSaoChuanMeld, 500},
};

// A card from the wall flies to the seat's draw point; the sweep move
// follows it.
void FlyToSweep(TableScene& scene, SeatEntity& seat, const SweepMove& move)
{
    CardEntity* card = TakeWallCard(scene);
    if (!card)
        return;
    const POINT at = DrawSlot(seat.Frame());
    const uint32_t sequence = scene.BeginSequence();
    card->AnimateTo(at.x, at.y, kMoveTimedRedraw, kSweepFlightSpeed, 0);
    scene.NextSequenceStep();
    const SweepNote note{card->GetControlId(), scene.m_pendingSeat, scene.m_pendingCard, scene.m_pendingCards};
    scene.ApplyTimer(move.delay, move.event, MessageData::CopyOf(note), 0, 0);
    scene.EndSequence();
    scene.PlaySequence(sequence);
}

}  // namespace

void TableScene::OnDiscard(const BYTE* body, int length)
{
    SeatEntity* seat = NamedSeat(*this, body, length, 4, 221170);
    if (!seat)
        return;
    HideActionButtons(*this);
    m_requestPending = 0;
    DropDiscardHighlights(*this);
    const int32_t card = Word(body, length, 84);
    HideOffline(*seat);
    seat->PlayCardVoice(card);
    // The own discard was drawn on its reply.
    if (seat->GetSeat() == OwnChair() && !IsLookerOn())
        return;
    RetireOpenCards(*this);
    seat->DiscardFromHand(card);
    PlaceHalo(*this, seat->GetSeat());
    SetClock(*this, TurnSeconds(*this));
    m_phase = kPhaseCardOpen;
    if (NoSeatMayClaim(body, length, 24))
        SetClock(*this, kOpenClockSeconds);
    OfferOwnClaims(*this, body, length, 24);
}

void TableScene::OnCardShown(const BYTE* body, int length)
{
    SeatEntity* seat = NamedSeat(*this, body, length, 0, 229160);
    if (!seat)
        return;
    HideActionButtons(*this);
    m_requestPending = 0;
    DropDiscardHighlights(*this);
    if (m_halo)
        ShowEntity(m_halo, 0);
    HideOffline(*seat);
    RetireOpenCards(*this);
    ShowWallCount(*this, CountWallCards(*this) - 1);
    const int s = seat->GetSeat();
    const int32_t card = Word(body, length, 4);
    const int32_t word = Word(body, length, 12 + 4 * s);
    for (const SweepMove& move : kSweepMoves) {
        if (!(word & move.bit))
            continue;
        m_pendingSeat = s;
        m_pendingCard = card;
        for (int i = 0; i < 4; ++i)
            m_pendingCards[std::size_t(i)] = Word(body, length, 24 + 4 * i);
        FlyToSweep(*this, *seat, move);
        const bool staysOpen = word & option_bit::kTurnStaysOpen;
        m_phase = staysOpen ? kPhaseCardOpen : kPhaseDiscard;
        SetTurnSeat(*this, s);
        SetClock(*this, staysOpen ? kOpenClockSeconds : TurnSeconds(*this));
        return;
    }
    seat->PlayCardVoice(card);
    if (CardEntity* open = IsCardId(card) ? TakeWallCard(*this) : nullptr) {
        open->SetCardId(card);
        open->SetFaceUp(1);
        open->SetState(kCardStateOpen);
        seat->TakeMeldCard(open, kMoveAtOnce, 0.0, 0);
    }
    SetClock(*this, TurnSeconds(*this));
    m_phase = kPhaseCardOpen;
    SetTurnSeat(*this, s);
    PlaceHalo(*this, s);
    if (NoSeatMayClaim(body, length, 12))
        SetClock(*this, kOpenClockSeconds);
    OfferOwnClaims(*this, body, length, 12);
}

void TableScene::OnPass(const BYTE*, int)
{
    if (!IsLookerOn())
        World().GetSoundPlayer().PlayEffectFile("过.wav");
    // The turn goes on as the phase says: a discard, a draw, a waiting claim.
    OnTurnTimeout();
}

namespace {

// A claim of another seat (or the own one that waited for the others).
void DrawClaim(TableScene& scene, SeatEntity& seat, CardEntity& open, const int32_t pair[2], int32_t type,
               const int32_t* extras, int extraCount)
{
    // The server has settled the claims on the card: an own claim that
    // waited for the other seats waits no more.
    scene.m_requestPending = 0;
    LayClaim(scene, seat, open, pair, type, extras, extraCount);
    seat.PlayVoice(type == kMeldRun ? "吃.mp3" : "碰.mp3");
    TurnToClaimer(scene, seat.GetSeat());
    HideActionButtons(scene);
}

// The claiming seat (word 12) back online and the open card it claims;
// null for either when there is none.
CardEntity* ClaimedCard(TableScene& scene, const BYTE* body, int length, int id, SeatEntity** seat)
{
    *seat = NamedSeat(scene, body, length, 12, id);
    if (!*seat)
        return nullptr;
    HideOffline(**seat);
    return FindOpenCard(scene);
}

}  // namespace

void TableScene::OnChi(const BYTE* body, int length)
{
    SeatEntity* seat = nullptr;
    CardEntity* open = ClaimedCard(*this, body, length, 229190, &seat);
    if (!open)
        return;
    const int32_t extraCount = Word(body, length, 60);
    if (extraCount < 0 || extraCount > 2) {
        LogPrintf("notification 229190 dropped: %d further triples", extraCount);
        return;
    }
    const int32_t pair[2] = {Word(body, length, 24), Word(body, length, 28)};
    int32_t extras[2][3];
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < 3; ++i)
            extras[g][i] = Word(body, length, 36 + 12 * g + 4 * i);
    DrawClaim(*this, *seat, *open, pair, kMeldRun, &extras[0][0], extraCount);
}

void TableScene::OnPeng(const BYTE* body, int length)
{
    SeatEntity* seat = nullptr;
    CardEntity* open = ClaimedCard(*this, body, length, 229185, &seat);
    if (!open)
        return;
    const int32_t pair[2] = {Word(body, length, 24), Word(body, length, 28)};
    DrawClaim(*this, *seat, *open, pair, kMeldPeng, nullptr, 0);
}

void TableScene::OnSao(int id, const BYTE* body, int length)
{
    SeatEntity* seat = NamedSeat(*this, body, length, 12, id);
    CardEntity* open = FindOpenCard(*this);
    if (!seat || !open || open->GetCardId() != Word(body, length, 20))
        return;
    HideOffline(*seat);
    // As for a chi or peng: a four that waited for the other seats is made.
    m_requestPending = 0;
    if (m_halo)
        ShowEntity(m_halo, 0);
    const int s = seat->GetSeat();
    const int32_t three[3] = {Word(body, length, 24), Word(body, length, 28), Word(body, length, 32)};
    const int32_t flags = Word(body, length, 36);
    const uint32_t sequence = BeginSequence();
    const CZiPaiApp* app = GetApp();
    if (app && app->GetLanguage() == 1 && (flags & option_bit::kTurnStaysOpen))
        seat->PlayVoice(seat->CountMeldQuads() < 2 ? "八张.mp3" : "十二张.mp3");
    else
        seat->PlayVoice("开舵.mp3");
    ShowMeldStamp(*this, s, kMeldKaiDuo);
    NextSequenceStep();
    const int32_t openId = open->GetCardId();
    const int32_t registered[4] = {openId, -1, -1, -1};
    if (id == 229195) {
        // A quad of the open card and three hand cards.
        CardEntity* cards[3] = {};
        TakeFromHand(*seat, three, 3, true, cards);
        open->SetState(kCardStateMeld);
        open->SetFaceUp(1);
        open->UpdateFace();
        seat->AddMeld(cards[0], cards[1], cards[2], open);
        seat->ShowMeld(kMeldKaiDuo, registered);
    } else {
        // The open card joins the seat's shown triple.
        CardEntity* meld = seat->FindCard(three[0], kCardStateMeld);
        const int32_t index = meld ? meld->GetPosition() : -1;
        for (const int32_t card : three)
            if (CardEntity* c = seat->FindCard(card, kCardStateMeld); c && c->GetPosition() == index) {
                c->SetCardId(card);
                c->SetFaceUp(1);
                c->UpdateFace();
            }
        if (index >= 0) {
            seat->TakeCard(open, kCardStateMeld, index, 3);
            open->SetFaceUp(1);
            open->UpdateFace();
            const POINT at = MeldSlot(seat->Frame(), index, 3);
            open->AnimateTo(at.x, at.y, kMoveTimedRedraw, kSweepFlightSpeed, 0);
            const bool onSao = flags & option_bit::kFour1024;
            const CZiPaiDataStore* store = GetDataStore();
            if (IsLookerOn() && s == OwnChair() && !(store && store->GetWatchFlag()))
                seat->ShowMeld(onSao ? kMeldSao : kMeldPeng, registered);
            seat->ShowMeld(onSao ? kMeldFourOnSao : kMeldFourOnPeng, registered);
            seat->RebuildColumns();
            seat->LayoutHand();
        }
    }
    EndSequence();
    PlaySequence(sequence);
    const bool staysOpen = flags & option_bit::kTurnStaysOpen;
    m_phase = staysOpen ? kPhaseCardOpen : kPhaseDiscard;
    SetTurnSeat(*this, s);
    SetClock(*this, staysOpen ? kOpenClockSeconds : TurnSeconds(*this));
    HideActionButtons(*this);
}
