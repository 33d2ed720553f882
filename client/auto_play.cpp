// The automatic players behind the clock's every-second action.
#include "client/auto_play.h"

#include <cstdlib>
#include <vector>

#include "client/card_entity.h"
#include "client/chi_panel.h"
#include "client/hand_flow.h"
#include "client/seat_entity.h"
#include "client/strong_player.h"
#include "client/table_scene.h"
#include "client/zipai_data_store.h"
#include "engine/foundation/random_chance.h"
#include "engine/runtime/button_frame.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/text_button.h"
#include "framework/game_app.h"
#include "platform/base/clock.h"

namespace {

// The first seconds of a turn belong to the player alone.
constexpr int32_t kHoldSeconds = 4;
constexpr int kMostSecondRowTries = 100;

// A button that doesn't exist counts as not clickable, so the players below can ask about any
// action without checking the array first.
bool Clickable(TableScene& scene, int button)
{
    TextButton* b = scene.m_actionButtons[std::size_t(button)];
    return b && b->IsVisible() && b->IsClickable();
}

bool ActionBarShown(TableScene& scene) { return scene.m_actionBar && scene.m_actionBar->IsVisible(); }

// A click on one of the chi panel's buttons, as the button sends it.
void ClickChiButton(TableScene& scene, ChiChoiceButton& button, uint32_t code)
{
    // Delivered at once, not queued: ChooseChiAtRandom reads the panel again right after each
    // click and would otherwise decide on its old state.
    scene.SendControlMessage(code, MessageData::Word(button.GetControlId()), scene.m_chiPanel->GetControlId(),
                             kDeliverNow);
}

// The chi button, then a random first-row choice and random second-row
// choices for as long as the panel waits for one.
void ChooseChiAtRandom(TableScene& scene)
{
    // The button comes first because the panel and its choice count are read only after it. No
    // panel, or a count of 0, ends the call here, which also keeps the modulo below from dividing
    // by zero.
    scene.OnChiButton();
    ChiChoicePanel* panel = scene.m_chiPanel;
    if (!panel || panel->choiceCount <= 0)
        return;
    std::srand(GetTickCount());
    if (ChiChoiceButton* first = panel->ButtonAt(std::rand() % panel->choiceCount); first && first->IsClickable())
        ClickChiButton(scene, *first, kChiFirstRowClick);
    // Each click uses up cards, so the second row runs out of choices; the
    // bound keeps a panel that never does from holding the thread.
    for (int tries = 0; tries < kMostSecondRowTries && panel->HasOpenSubChoice(); ++tries) {
        // Second-row buttons follow the first row in the same index, so the draw covers
        // kChiRowButtons up to 2 * kChiRowButtons - 1. A draw that hits a hidden or disabled
        // button just costs one try.
        ChiChoiceButton* second = panel->ButtonAt(std::rand() % kChiRowButtons + kChiRowButtons);
        if (second && second->IsClickable() && second->IsShown())
            ClickChiButton(scene, *second, kChiSecondRowClick);
    }
}

bool MustDiscard(TableScene& scene)
{
    CZiPaiDataStore* store = scene.GetDataStore();
    return scene.m_phase == kPhaseDiscard && store && store->GetActiveSeat() == scene.OwnChair();
}

}  // namespace

void AutoAct(TableScene& scene)
{
    CZiPaiDataStore* store = scene.GetDataStore();
    // This runs every second, so a request still waiting for its answer must block it, or the same
    // move could be sent twice.
    if (scene.IsLookerOn() || scene.m_requestPending || !store || !scene.m_clock)
        return;
    const int32_t turn = store->GetTurnSeconds();
    const int32_t shown = scene.m_clock->GetValue();
    // With a turn of 15 seconds, clock values 15 down to 12 return here and 11 is the first that
    // acts. A value above the turn length isn't held back.
    if (shown <= turn && shown > turn - kHoldSeconds)
        return;
    // Only the discard phase is tied to the active seat; in the card-open phase the action bar
    // decides, since a claim can fall in another seat's turn.
    if (scene.m_phase == kPhaseDiscard && store->GetActiveSeat() != scene.OwnChair())
        return;
    if (scene.m_phase == kPhaseCardOpen && !ActionBarShown(scene))
        return;
    if (scene.m_aiMode == 1)
        RunHiddenAi(scene);
    else
        SimpleAutoPlay(scene);
}

void SimpleAutoPlay(TableScene& scene)
{
    if (Clickable(scene, kActionPass) && RandomChance(100, 90)) {
        scene.OnPassButton();
    } else if (Clickable(scene, kActionHu)) {
        scene.OnHuButton();
    } else if (Clickable(scene, kActionPeng)) {
        // The branches run in order of preference and the first that holds ends the call. The
        // discard comes last, reached only when hu, peng and chi can't be clicked.
        scene.OnPengButton();
    } else if (Clickable(scene, kActionChi)) {
        ChooseChiAtRandom(scene);
    } else if (MustDiscard(scene)) {
        if (SeatEntity* own = scene.Seat(scene.OwnChair()))
            own->AutoDiscard();
    }
}

void RunHiddenAi(TableScene& scene)
{
    SeatEntity* own = scene.Seat(scene.OwnChair());
    if (!own)
        return;
    std::vector<int> hand;
    std::vector<int> known;
    // A card of the own hand goes into both lists, while a discard or meld card goes only into the
    // known ones. Wall cards and cards with id -1 count in neither, so the decision rests on what
    // this client has been shown.
    for (CardEntity* card : scene.m_cards) {
        if (!card)
            continue;
        if (card->GetOwner() == own->GetSeat() && card->GetState() == kCardStateHand && card->GetCardId() >= 0)
            hand.push_back(card->GetCardId());
        if (card->GetState() != kCardStateWall && card->GetCardId() >= 0)
            known.push_back(card->GetCardId());
    }
    StrongPlayerView view;
    view.shownHuXi = own->Counter() ? own->Counter()->GetValue() : 0;
    view.hand = hand;
    view.seen = CountCardsByKind(known);
    view.discardTurn = scene.m_phase == kPhaseDiscard;
    const CardEntity* open = FindOpenCard(scene);
    view.openCard = open ? open->GetCardId() : -1;
    view.huClickable = Clickable(scene, kActionHu);
    view.pengClickable = Clickable(scene, kActionPeng);
    view.chiClickable = Clickable(scene, kActionChi);
    view.passClickable = Clickable(scene, kActionPass);

    const StrongChoice choice = ChooseStrongMove(view);
    switch (choice.action) {
    case StrongAction::Discard:
        // If the chosen card is no longer in the hand, nothing is sent and a later clock second
        // can decide again.
        if (CardEntity* card = own->FindCard(choice.card, kCardStateHand))
            scene.Discard(card, 0);
        break;
    // With no usable answer the seat's own automatic discard takes over, after a line in the chat.
    case StrongAction::DiscardFailed:
        CGameApp::AddChatText(kStrongPlayerFailedLine);
        own->AutoDiscard();
        break;
    case StrongAction::Hu: scene.OnHuButton(); break;
    case StrongAction::Peng: scene.OnPengButton(); break;
    // The strong player decides only whether to chi; which cards are used is drawn at random, as
    // in SimpleAutoPlay.
    case StrongAction::Chi: ChooseChiAtRandom(scene); break;
    case StrongAction::Pass: scene.OnPassButton(); break;
    case StrongAction::Wait: break;
    }
}
