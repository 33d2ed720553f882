// Every card back to the wall and the hand's state cleared: at the start
// and between hands.
#include "client/card_entity.h"
#include "client/seat_entity.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "engine/runtime/entity.h"

namespace {

constexpr COLORREF kResetNameColour = 0x00ff00;

}  // namespace

// Needs the cards and seats already built, which is why OnGlobalInit calls it after the Create
// steps; missing seats or cards are skipped.
void TableScene::ResetTable()
{
    m_sortMode = 1;
    m_stallSeconds = 0;
    for (SeatEntity* seat : m_seats) {
        if (!seat)
            continue;
        seat->Clear();
        seat->SetNameColour(kResetNameColour);
        seat->SetNameBoard();
        seat->HideReadyMarker();
        seat->HideHuCounter();
        seat->ResetHuPoints();
    }
    const int32_t w = GetViewWidth(), h = GetViewHeight();
    for (int i = 0; i < kTableCards; ++i) {
        CardEntity* card = m_cards[std::size_t(i)];
        Entity* sprite = card ? card->Sprite() : nullptr;
        if (!sprite)
            continue;
        card->ClearFlags();
        card->SetState(kCardStateWall);
        card->SetOwner(-1);
        card->SetSide(-1);
        // Running Applies are stopped before the card is placed, so no earlier animation goes on
        // changing it afterwards.
        StopEntityApplies(sprite->GetId(), 7, kCancelFreeMessage);
        sprite->SetAngle(0.0);
        card->SetCardId(-1);
        card->SetTint(kNoTint);
        card->UpdateFace();
        // Card 0 gets layer 100 and card 79 layer 21, so every card has a layer of its own.
        sprite->SetLayer(100 - i);
        card->Show();
        sprite->SetAlpha(1.0);
        // Each card lies 2 left of the one before: at width 800, card 0 stands at x 480 and card
        // 79 at 322.
        MoveEntityTo(sprite, w / 2 + 80 - 2 * i, h / 3);
        sprite->Redraw();
    }
    // -1 means no seat or card is pending, since 0 is a valid index for both.
    m_pendingSeat = m_pendingCard = -1;
    m_pendingCards = {-1, -1, -1, -1};
    m_phase = kPhaseIdle;
    m_requestPending = 0;
    if (m_settlementBox)
        ShowEntity(m_settlementBox, 0);
    if (IsLookerOn())
        if (CZiPaiDataStore* store = GetDataStore())
            store->SetWatchFlag(0);
}
