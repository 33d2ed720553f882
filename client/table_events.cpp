// The game's engine events: what the table's buttons, cards, seats, the chi
// panel and the timed steps send the scene, routed by range to the step
// they stand for. Events name cards by their control ids and carry copies
// of what they describe (a key, a drag, a chi combination), never pointers.
#include <array>

#include "client/card_entity.h"
#include "client/seat_entity.h"
#include "client/hand_flow.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "engine/runtime/control.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/mouse_state.h"
#include "engine/runtime/image_state_button.h"
#include "engine/runtime/text_button.h"
#include "framework/game_table_view.h"

namespace {

constexpr int32_t kSpaceKey = 32;

}  // namespace

// The three ranges adjoin: each begins just after the last code of the one before, so the order of
// the kEv codes decides which handler gets an event. A code outside them is ignored and answered
// with 1.
int TableScene::OnEvent(ControlMessage& message)
{
    const uint32_t code = message.code;
    if (code >= kEvFirst && code <= kEvLastButton)
        return OnButtonEvent(code, message.data);
    if (code > kEvLastButton && code <= kEvLastMove)
        return OnMoveEvent(code, message.data);
    if (code > kEvLastMove && code <= kEvLast)
        return OnFlowEvent(code, message.data);
    return 1;
}

int TableScene::OnButtonEvent(uint32_t code, const MessageData& data)
{
    switch (code) {
    case kEvStart: OnStartButton(); break;
    case kEvAskSeeCards: AskToSeeCards(); break;
    case kEvPass: OnPassButton(); break;
    case kEvChi: OnChiButton(); break;
    case kEvPeng: OnPengButton(); break;
    case kEvHu: OnHuButton(); break;
    case kEvSort: ToggleSort(); break;
    case kEvNextMusic: NextMusic(); break;
    case kEvAutoPlay: ToggleAutoPlay(); break;
    case kEvSpaceKey: OnSpaceKey(data); break;
    case kEvScreenshot: SaveScreenshot(); break;
    case kEvRelief: ClaimRelief(); break;
    default: break;
    }
    return 1;
}

int TableScene::OnMoveEvent(uint32_t code, const MessageData& data)
{
    // The seat is coded into the event itself: kEvDealtToSeat + 1 means seat 1. The codes must
    // therefore stay consecutive for all kTableSeats seats.
    if (code >= kEvDealtToSeat && code < kEvDealtToSeat + kTableSeats) {
        // The card is looked up only now, when its flight has ended; if the control id no longer
        // finds one, the event is used up without effect.
        if (CardEntity* card = CardOfControlId(data.AsWord()))
            OnCardDealt(int(code - kEvDealtToSeat), card);
        return 0;
    }
    if (code == kEvViewDiscards)
        SetPlayCursor();
    else if (code == kEvDragSettlement)
        DragSettlementBox(data);
    return 1;
}

int TableScene::OnFlowEvent(uint32_t code, const MessageData& data)
{
    // Looked up before the code is known. The discards and the fanxin click use it, and so does a
    // sweep that carries no note; the other cases ignore it.
    CardEntity* card = CardOfControlId(data.AsWord());
    switch (code) {
    case kEvPlayMusic: PlayMusic(); return 1;
    case kEvDrawCard: DealBankerCard(); return 1;
    case kEvStartPlay: StartPlay(); return 1;
    case kEvShowTurn: ShowTurn(); return 1;
    case kEvDiscard:
    case kEvAutoDiscard:
        // Both discards take the same path and differ only in the last argument, 1 for the
        // automatic one. A card that is gone by now is not discarded.
        if (card)
            Discard(card, code == kEvAutoDiscard ? 1 : 0);
        return 0;
    case kEvTurnTimeout: OnTurnTimeout(); return 1;
    case kEvDraw: RequestDraw(); return 1;
    case kEvChiChosen:
        // The nine numbers travel inside the event, so the request does not depend on the chi
        // panel still being open. Data of another type sends no request.
        if (const auto* combination = data.As<std::array<int32_t, 9>>())
            RequestChi(combination->data());
        return 0;
    case kEvSao:
    case kEvGuoSao:
    case kEvSaoChuan:
    case kEvSaoChuanMeld:
        // The sweep the step was timed for, not the last one announced.
        if (const auto* note = data.As<SweepNote>()) {
            m_pendingSeat = note->seat;
            m_pendingCard = note->card;
            m_pendingCards = note->ids;
            card = CardOfControlId(note->control);
        }
        if (code == kEvSao)
            AnimateSao(m_pendingSeat, m_pendingCard, card);
        else if (code == kEvGuoSao)
            AnimateGuoSao(m_pendingSeat, m_pendingCard, card);
        else if (code == kEvSaoChuan)
            AnimateSaoChuan(m_pendingSeat, m_pendingCard, card);
        else
            AnimateSaoChuanMeld(m_pendingSeat, m_pendingCard, card);
        return 0;
    case kEvFour256: RequestFour256(); return 1;
    case kEvFour1024: RequestFour1024(); return 1;
    case kEvFour512: RequestFour512(); return 1;
    case kEvFanXinPhase: EnterFanXinPhase(); return 1;
    case kEvFanXinClick:
        if (card)
            TurnUpFanXin(card);
        return 0;
    case kEvSettlement: ShowSettlement(); return 1;
    case kEvNextHand: PrepareNextHand(); return 1;
    case kEvOnlineFollowup: SendOnlineMessage(kGmOnlineFollowup); return 1;
    case kEvOnlineList: SendOnlineMessage(kGmOnlineList); return 1;
    case kEvToFront: BringToFront(); return 1;
    default: return 1;
    }
}

// Picks at most one button, in a fixed order: start, then pass, then the settlement's OK. The
// start button only has to be visible, while the other two must also be clickable.
Control* TableScene::SpaceKeyTarget()
{
    if (m_startButton && m_startButton->IsVisible())
        return m_startButton;
    if (TextButton* pass = m_actionButtons[0]; pass && pass->IsVisible() && pass->IsClickable())
        return pass;
    if (m_settlementOk && m_settlementOk->IsVisible() && m_settlementOk->IsClickable()) {
        // While the box or its button is still moving, the key finds no target here, so the
        // settlement cannot be dismissed before it has come to rest.
        const bool moving = (m_settlementBox && World().HasApplyOnEntity(m_settlementBox->GetId())) ||
                            World().HasApplyOnEntity(m_settlementOk->GetEntityId());
        if (!moving)
            return m_settlementOk;
    }
    return nullptr;
}

void TableScene::OnSpaceKey(const MessageData& data)
{
    const MouseState* state = data.As<MouseState>();
    if (!state || state->keyDown != kSpaceKey)
        return;
    Control* button = SpaceKeyTarget();
    if (!button)
        return;
    // Press, release and click, straight to the button.
    for (const uint32_t code : {uint32_t(kSlotLeftDown), uint32_t(kSlotLeftUp), uint32_t(kSlotClick)}) {
        // Each step gets a fresh message carrying the button's own control id, so nothing a
        // handler changes in one reaches the next.
        ControlMessage message{code, MessageData{}, button->GetControlId()};
        World().DeliverToObject(button, &message);
    }
}

// Sends the claim under the store's current relief id, then hides the button so that it cannot be
// pressed again for the same offer. The button goes even when no claim could be sent.
void TableScene::ClaimRelief()
{
    CGameTableView* pane = GetTableView();
    CZiPaiDataStore* store = GetDataStore();
    if (pane && store)
        pane->RequestWelfareClaim(store->GetReliefId(), 0);
    if (m_reliefButton)
        ShowControl(m_reliefButton, 0);
}

void TableScene::OnCardDealt(int seat, CardEntity* card)
{
    SeatEntity* s = Seat(seat);
    if (!s || !card)
        return;
    // Only the own cards are turned face up and make the dealing sound; the other seats' cards
    // keep the side they show.
    const bool own = seat == OwnChair();
    if (own) {
        card->SetFaceUp(1);
        card->SetDragging(0);
    }
    // The sprite takes the seat's angle before TakeCard puts the card into the hand.
    if (Entity* sprite = card->Sprite())
        sprite->SetAngle(s->GetAngle());
    s->TakeCard(card, kCardStateHand, 0, 0);
    if (own)
        World().GetSoundPlayer().PlayEffectFile("发牌.wav");
}

void TableScene::DragSettlementBox(const MessageData& data)
{
    const MouseState* state = data.As<MouseState>();
    // A box that is still sliding is not dragged, since the slide and the pointer would both be
    // setting its position.
    if (!state || !m_settlementBox || !m_settlementBox->IsVisible() ||
        World().HasApplyOnEntity(m_settlementBox->GetId()))
        return;
    MoveEntityBy(m_settlementBox, state->dx, state->dy);
}

void TableScene::SendOnlineMessage(int subCode)
{
    // The cast finds the game's own connection type, the one used here for SendServerMessage. With
    // no app or another kind of connection nothing is sent. The message is its sub code alone,
    // without a body.
    if (CZiPaiApp* app = GetApp())
        if (auto* connection = dynamic_cast<CZiPaiConnection*>(app->GetConnection()))
            connection->SendServerMessage(subCode, 0, nullptr, 0);
}
