// The turn-up step after a hu: the winner clicks one of the undrawn wall
// cards (or the clock turns one after three seconds), every client turns up
// the undrawn cards, the first one counting for the winner.
#include "client/card_entity.h"
#include "client/hand_end.h"
#include "client/game_pane_hooks.h"
#include "client/hand_flow.h"
#include "client/main_frame.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "client/zipai_connection.h"
#include "client/zipai_data_store.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/entity.h"

namespace {

constexpr int32_t kFanXinSeconds = 3;
// A COLORREF is laid out as 0x00bbggrr, so this is pure green.
constexpr COLORREF kTurnedTint = 0x00ff00;
constexpr int32_t kFlipStep = 3;

// The test for a winner of at least 0 matters because ReadHandEnd gives -1 when there is no usable
// winner seat, and an own chair of -1 would otherwise match it. A looker-on does not count as the
// winner even when the chairs agree.
bool IsOwnWin(TableScene& scene, const HandEndView& view)
{
    return !scene.IsLookerOn() && view.winner >= 0 && view.winner == scene.OwnChair();
}

// The id must be set before the animation starts, because the face cell is looked up from the id
// the card then holds. The chain is 0 for the clicked card, which turns at once, and the event id
// of a wait for the others.
void TurnFaceUp(TableScene& scene, CardEntity& card, int32_t id, uint32_t chain)
{
    card.SetCardId(id);
    card.SetState(kCardStateTurned);
    card.SetFaceUp(1);
    scene.StartStretchAnim(card.Sprite(), chain, card.GetFaceCell(card.GetCardId()), kFlipStep, 0, MessageData{}, 0);
}

}  // namespace

// Finds the score board through the main frame's advert pane. With no main window, a main window
// of another class or a pane without the hooks, a null comes out of the casts and the changes are
// dropped silently. The repaint comes after the loop, so the board is drawn once with the new
// values of the three seats.
void AddHandScores(const HandEndView& view)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    GameAdvertPaneHooks* board = frame ? GameAdvertHooksOf(frame->GetAdPane()) : nullptr;
    if (!board)
        return;
    for (int s = 0; s < kTableSeats; ++s)
        board->AddHandScore(s, view.scoreChange[std::size_t(s)]);
    board->RefreshScoreBoard();
}


// Reached through the timer event that ends the hu sequence. Cards still in the wall state become
// candidates in every client, but they receive mouse events only where the winner sits; the other
// clients wait for the winner's message.
void TableScene::EnterFanXinPhase()
{
    // Only from the hu display: a next deal may have cut it short.
    if (m_phase != kPhaseHandEnded)
        return;
    if (m_clock) {
        m_clock->MoveTo(GetViewWidth() / 2, GetViewHeight() / 2);
        m_clock->Show();
        m_clock->SetReady();
        m_clock->SetValue(kFanXinSeconds);
    }
    m_phase = kPhaseFanXin;
    SetCursorResource("翻信");
    if (m_fanXinWaitMark)
        ShowEntity(m_fanXinWaitMark, 1);
    CZiPaiDataStore* store = GetDataStore();
    // Worked out once for the whole row. Without a data store the cards are still laid out, but
    // none can be clicked.
    const bool clickable = store && IsOwnWin(*this, ReadHandEnd(*store));
    for (CardEntity* card : m_cards) {
        if (!card || card->GetState() != kCardStateWall)
            continue;
        // This state marks the candidates: TurnUpFanXin later picks the remaining cards by it.
        card->SetState(kCardStateFanXin);
        card->SetSide(kSideBottom);
        card->SetFaceUp(0);
        card->UpdateFace();
        ControlRecord* record = card->GetRecord();
        if (!clickable || !record)
            continue;
        const int32_t self = card->GetControlId();
        record->SetEventSlot(kSlotEnter, kSlotEnter, self, MessageData{});
        record->SetEventSlot(kSlotLeave, kSlotLeave, self, MessageData{});
        // Enter and leave are addressed to the card itself, while the click is addressed to 0 and
        // carries the card's control id as its data word, so that the receiver can tell which card
        // was meant.
        record->SetEventSlot(kSlotClick, kEvFanXinClick, 0, MessageData::Word(self));
    }
}

// Runs for a local choice and for the winner's kGmFanxinCard message alike. Whichever card was
// chosen shows undrawn[0], so the place clicked has no influence on the card that counts; the
// other cards take the remaining ids in order.
void TableScene::TurnUpFanXin(CardEntity* card)
{
    // Outside the step (also the own click coming back from the server).
    if (m_phase != kPhaseFanXin || !card)
        return;
    CZiPaiDataStore* store = GetDataStore();
    if (!store)
        return;
    const HandEndView view = ReadHandEnd(*store);
    AddHandScores(view);
    if (m_fanXinWaitMark)
        ShowEntity(m_fanXinWaitMark, 0);
    HideActionButtons(*this);
    StopClock();
    if (CZiPaiApp* app = GetApp())
        app->RefreshPlayerList();
    // The winner's client alone reports the choice. A client that arrives here because of that
    // message fails this test, which keeps the message from being sent round again.
    if (IsOwnWin(*this, view))
        if (CZiPaiConnection* connection = GameConnection(*this)) {
            const int32_t index = card->GetIndex();
            connection->SendGameMessage(kGameMessageTarget, kGmFanxinCard, sizeof index, &index, 0);
        }

    Entity* sprite = card->Sprite();
    card->SetTint(kTurnedTint);
    if (sprite) {
        sprite->SetAlpha(0.8);
        MoveEntityTo(sprite, sprite->GetX(), GetViewHeight() / 3);
        // Ten layers above the settlement box, or layer 10 when there is no box, so the counting
        // card is not covered by it.
        sprite->SetLayer((m_settlementBox ? m_settlementBox->GetLayer() : 0) + 10);
    }
    const uint32_t sequence = BeginSequence();
    TurnFaceUp(*this, *card, view.undrawn[0], 0);
    if (view.undrawnCount > 1) {
        NextSequenceStep();
        // Id 0 went to the chosen card. With undrawnCount 3 two more cards turn, showing
        // undrawn[1] after a wait of 60 and undrawn[2] after 90. The walk goes down from the end
        // of the deck, where the undrawn cards lie.
        int next = 1;
        int32_t delay = 60;
        for (int i = kTableCards - 1; i >= kTableCards - kUndrawnMax && next < view.undrawnCount; --i) {
            CardEntity* other = Card(i);
            // The chosen card is already in the turned state, so it is passed over here and uses
            // up neither an id nor a delay.
            if (!other || other->GetState() != kCardStateFanXin)
                continue;
            // The wait and the flip share this id, which ties the flip of this card to the end of
            // its own wait.
            const uint32_t chain = NewEventId();
            ApplyWait(delay, 0, MessageData{}, 0, chain);
            TurnFaceUp(*this, *other, view.undrawn[std::size_t(next++)], chain);
            delay += 30;
        }
    }
    NextSequenceStep();
    // Placed in a step of its own, so the second before the settlement is counted from the end of
    // the flips.
    ApplyTimer(1000, kEvSettlement, MessageData{}, 0, 0);
    EndSequence();
    PlaySequence(sequence);
}
