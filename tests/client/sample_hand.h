// A hand in the middle of play, laid on the table through the seats, for
// the screenshots and the frame benchmark.
#pragma once
#include <cstdint>

#include "client/card_entity.h"
#include "client/seat_entity.h"
#include "client/table_scene.h"
#include "engine/runtime/text_button.h"

// Lays a hand on the table through the seats: the own seat's hand of 18
// with a kan, a meld and discards; both other seats with hidden hands,
// melds and discards; one card open.
inline void LayAHand(TableScene& scene)
{
    int next = 0;
    const auto take = [&](SeatEntity* seat, int32_t id, int32_t state, bool faceUp) {
        CardEntity* card = scene.Card(next++);
        card->SetCardId(id);
        card->SetFaceUp(faceUp);
        seat->TakeCard(card, state, 0, 0);
        return card;
    };
    SeatEntity* own = scene.Seat(0);
    SeatEntity* left = scene.Seat(1);
    SeatEntity* right = scene.Seat(2);
    for (const int32_t id : {0, 10, 20, 1, 41, 2, 12, 43, 4, 44, 5, 6, 46, 7, 8, 48, 9, 49})
        take(own, id, kCardStateHand, true);
    own->SortHand();
    // Laid out before the meld: laying a meld rebuilds the columns from where
    // the cards stand.
    own->LayoutHandColumns();
    CardEntity* a = take(own, 13, kCardStateHand, true);
    CardEntity* b = take(own, 23, kCardStateHand, true);
    CardEntity* c = take(own, 33, kCardStateHand, true);
    own->AddMeld(a, b, c, nullptr);
    for (const int32_t id : {15, 56, 77})
        take(own, id, kCardStateDiscard, true);
    for (SeatEntity* other : {left, right}) {
        for (int i = 0; i < 14; ++i)
            take(other, -1, kCardStateHand, false);
        CardEntity* m1 = take(other, other == left ? 50 : 51, kCardStateHand, true);
        CardEntity* m2 = take(other, other == left ? 60 : 61, kCardStateHand, true);
        CardEntity* m3 = take(other, other == left ? 70 : 71, kCardStateHand, true);
        other->AddMeld(m1, m2, m3, nullptr);
        for (const int32_t id : {16, 26, 57, 67, 78, 38, 17, 27, 58})
            take(other, other == left ? id : (id + 1) % 80, kCardStateDiscard, true);
        other->RebuildColumns();
    }
    CardEntity* open = take(right, 3, kCardStateHand, true);
    right->PutOpen(open);
    for (SeatEntity* seat : {own, left, right})
        seat->LayoutHandColumns();
    // A hand is running: the start button has gone.
    TableScene::ShowControl(scene.m_startButton, 0);
}
