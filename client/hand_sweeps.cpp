// The automatic sweep moves: the card turned up from the wall has flown to
// the seat, which makes a hidden triple or quad of it with its own cards.
// A hand the client may not see gives its hidden cards the named ids.
#include "client/card_entity.h"
#include "client/hand_flow.h"
#include "client/seat_entity.h"
#include "client/table_scene.h"

namespace {

// The flown card joins the seat's meld face down or up, with its id.
void Prepare(CardEntity& flown, int32_t card, bool faceUp)
{
    flown.SetCardId(card);
    flown.SetState(kCardStateMeld);
    flown.SetFaceUp(faceUp);
    flown.UpdateFace();
}

// Stamp first, then the meld: the sequence the sweeps share.
template <class Meld>
void Sweep(TableScene& scene, int seat, int32_t stamp, Meld meld)
{
    const uint32_t sequence = scene.BeginSequence();
    ShowMeldStamp(scene, seat, stamp);
    scene.NextSequenceStep();
    meld();
    scene.EndSequence();
    scene.PlaySequence(sequence);
}

}  // namespace

void TableScene::AnimateSao(int seat, int card, CardEntity* flown)
{
    SeatEntity* s = Seat(seat);
    if (!s || !flown)
        return;
    s->PlayVoice("扫.mp3");
    Sweep(*this, seat, kMeldSao, [&] {
        Prepare(*flown, card, false);
        CardEntity* pair[2] = {};
        TakeFromHand(*s, m_pendingCards.data(), 2, false, pair);
        s->AddMeld(flown, pair[0], pair[1], nullptr);
        if (IsSeatOpen(*this, seat)) {
            const int32_t ids[4] = {card, m_pendingCards[0], m_pendingCards[1], -1};
            s->ShowMeld(kMeldSao, ids);
        }
    });
}

void TableScene::AnimateGuoSao(int seat, int card, CardEntity* flown)
{
    SeatEntity* s = Seat(seat);
    if (!s)
        return;
    s->PlayVoice("过扫.mp3");
    if (!flown)
        return;
    Sweep(*this, seat, kMeldSao, [&] {
        Prepare(*flown, card, true);
        CardEntity* pair[2] = {};
        TakeFromHand(*s, m_pendingCards.data(), 2, false, pair);
        s->AddMeld(pair[0], flown, pair[1], nullptr);
        const int32_t ids[4] = {card, -1, -1, -1};
        s->ShowMeld(kMeldSao, ids);
    });
}

void TableScene::AnimateSaoChuan(int seat, int card, CardEntity* flown)
{
    SeatEntity* s = Seat(seat);
    if (!s || !flown)
        return;
    s->PlayVoice("扫穿.mp3");
    Sweep(*this, seat, kMeldSaoChuan, [&] {
        Prepare(*flown, card, false);
        CardEntity* three[3] = {};
        TakeFromHand(*s, m_pendingCards.data(), 3, false, three);
        s->AddMeld(flown, three[0], three[1], three[2]);
        if (IsSeatOpen(*this, seat)) {
            const int32_t ids[4] = {card, -1, -1, -1};
            s->ShowMeld(kMeldSaoChuan, ids);
        }
    });
}

void TableScene::AnimateSaoChuanMeld(int seat, int card, CardEntity* flown)
{
    SeatEntity* s = Seat(seat);
    if (!s || !flown)
        return;
    CardEntity* held = s->FindCard(m_pendingCards[0], kCardStateMeld);
    if (!held || held->GetCardId() != m_pendingCards[0])
        return;
    s->PlayVoice("扫穿.mp3");
    Sweep(*this, seat, kMeldSaoChuan, [&] {
        const int32_t meld = held->GetPosition();
        s->TakeCard(flown, kCardStateMeld, meld, 3);
        flown->SetCardId(card);
        flown->SetFaceUp(0);
        flown->UpdateFace();
        const POINT at = MeldSlot(s->Frame(), meld, 3);
        flown->AnimateTo(at.x, at.y, kMoveTimedRedraw, 10.0, 0);
        s->LayoutHand();
        if (IsSeatOpen(*this, seat)) {
            const int32_t ids[4] = {card, -1, -1, -1};
            s->ShowMeld(kMeldSaoChuanOnMeld, ids);
        }
    });
}
