// A hand from the ready button to the first turn: the ready seats, the hand
// start with its banner and deal, the banker's extra card, the opening hu
// and the opening fours, the first turn; the sort toggle and the server's
// re-ordering of the own hand.
#include <cstring>

#include "brx/log.h"
#include "client/card_entity.h"
#include "client/card_faces.h"
#include "client/hand_end.h"
#include "client/hand_flow.h"
#include "client/seat_entity.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/image_state_button.h"
#include "engine/runtime/text_button.h"
#include "engine/runtime/text_entity.h"
#include "framework/game_table_view.h"
#include "framework/text_format.h"
#include "platform/gui/message_box.h"

namespace {

constexpr COLORREF kReadyColour = 0xffff00;
constexpr uint32_t kStackFollow = 98338;
constexpr int kDealPasses = 20;
// Twenty passes over three seats make 60 dealt cards, so with a full wall the cards from index 60
// on are those left undealt.
constexpr int kDealtCards = kDealPasses * kTableSeats;
constexpr int32_t kFlipStep = 3;
constexpr double kTakeSpeed = 30.0;

// Reads one 32-bit word of the state area at a byte offset. Without a store, or when the four
// bytes would not lie wholly inside the area, the result is 0, which callers cannot tell from a
// stored 0; for flag words it reads as no flag set.
int32_t StateWord(TableScene& scene, int offset)
{
    CZiPaiDataStore* store = scene.GetDataStore();
    if (!store || offset < 0 || offset + 4 > kStateAreaSize)
        return 0;
    int32_t value;
    // Copied as bytes, so the offset need not be aligned for an int32_t.
    std::memcpy(&value, store->GetBuffer() + offset, 4);
    return value;
}

bool IsSeat(int seat) { return seat >= 0 && seat < kTableSeats; }

// The flags are one word per seat in a row: seat 2 is read 8 bytes past the base. The seat is not
// checked here, so pass one that is on the table.
int32_t OpeningFlags(TableScene& scene, int seat) { return StateWord(scene, state_offset::kOpeningFlags + 4 * seat); }

// The banker as the store has it, or -1 for a seat off the table.
int BankerSeat(TableScene& scene)
{
    CZiPaiDataStore* store = scene.GetDataStore();
    const int banker = store ? store->GetBankerSeat() : -1;
    // A missing store ends up here as well, since it leaves the seat at -1. Callers must expect
    // -1: OnHandStart then deals nothing and StartPlay goes no further than the clock.
    if (!IsSeat(banker)) {
        LogPrintf("hand ignored: banker seat %d is off the table", banker);
        return -1;
    }
    return banker;
}

// Sorts before laying out, so that the positions follow the new order. Use it when no card is on
// its way to the hand; while one flies, the callers here sort without the layout.
void SortAndLayOut(SeatEntity* seat)
{
    if (!seat)
        return;
    seat->SortHand();
    seat->LayoutHand();
}

// The label is cleared before it is drawn, because the same entity is used again for every hand.
void DrawLabel(TableScene& scene, Entity* label, ScenePicture picture)
{
    if (!label)
        return;
    TextEntity::Clear(*label);
    TextEntity::DrawImage(scene.World(), *label, 0, 7, scene.GetImageRef(scene.Picture(picture), 0), 57, 16, 0.0, 1.0,
                          kNoTint);
    scene.ShowEntity(label, 1);
}

void ShowCounter(DigitCounter* counter, int32_t value)
{
    if (!counter)
        return;
    counter->SetValue(value);
    counter->Show();
}

void FadeIn(TableScene& scene, ImageStateButton* button)
{
    if (!button)
        return;
    // Transparent before it is shown, so the button does not flash up at full strength before the
    // fade begins.
    button->SetAlpha(0.0);
    button->Show();
    scene.ApplyFade(button->GetEntity(), 0.05, 1.0, 0, 0, 0, MessageData{}, 0, 0);
}

// One card of the deal: it appears at the seat's far hand slot, turned to
// the seat, and fades in while it flies to its own slot.
void DealOneCard(TableScene& scene, CardEntity& card, SeatEntity& seat, int pass, int seatIndex)
{
    Entity* sprite = card.Sprite();
    if (!sprite)
        return;
    const SeatFrame frame = seat.Frame();
    const POINT start = DealSlot(frame, kHandColumns);
    const POINT end = DealSlot(frame, pass);
    const uint32_t sequence = scene.BeginSequence();
    // The delay grows with pass and seat, so the cards leave in a ripple: pass 0 of seat 0 waits
    // 0, pass 1 of seat 0 and pass 0 of seat 1 both wait 50, and pass 19 of seat 2 waits 1050.
    scene.ApplyWait(50 * (pass + seatIndex), 0, MessageData{}, 0, 0);
    scene.NextSequenceStep();
    // The card is made invisible in a step of its own before it is moved and turned, so its jump
    // from the wall to the starting slot is not seen.
    scene.ApplyFade(sprite, -1.0, 0.0, 0, 0, 0, MessageData{}, 0, 0);
    scene.NextSequenceStep();
    scene.ApplyMoveTo(sprite, 0, start.x, start.y, 1000.0, 0, 0, MessageData{}, 0);
    scene.ApplyRotate(sprite, 360.0, 0.0, seat.GetAngle(), 0, 0, 0, MessageData{}, 0);
    scene.NextSequenceStep();
    scene.ApplyFade(sprite, 0.08, 1.0, 0, 0, 0, MessageData{}, 0, 0);
    // The arrival event is numbered by seat, so the ids from kEvDealtToSeat on must stay free for
    // every seat index. The control id tells the handler which card landed, as several are in the
    // air at once.
    scene.ApplyMoveTo(sprite, 0, end.x, end.y, 80.0, 0, kEvDealtToSeat + uint32_t(seatIndex),
                      MessageData::Word(card.GetControlId()), 0);
    scene.EndSequence();
    scene.PlaySequence(sequence);
}

// The cards that stay in the wall gather under the stack, which slides to
// the table's middle.
void GatherWall(TableScene& scene)
{
    Entity* stack = scene.m_cardStack;
    // This card lends its position only: the stack is put there before the others are attached to
    // it.
    CardEntity* middle = scene.Card(69);
    if (!stack || !middle || !middle->Sprite())
        return;
    scene.MoveEntityTo(stack, middle->Sprite()->GetX(), middle->Sprite()->GetY());
    // AnimateDeal has already taken its cards when this runs, so the state tells which ones
    // remain. The check also leaves out a card beyond index 60 that is no longer in the wall.
    for (int i = kDealtCards; i < kTableCards; ++i)
        if (CardEntity* card = scene.Card(i); card && card->Sprite() && card->GetState() == kCardStateWall)
            scene.AddChildEntity(stack, card->Sprite(), kStackFollow);
    scene.ApplyMoveTo(stack, 0, scene.GetViewWidth() / 2, scene.GetViewHeight() / 3, 10.0, 0, 0, MessageData{}, 0);
}

}  // namespace

void TableScene::OnSeatReady(int chair)
{
    SeatEntity* seat = Seat(chair);
    if (!seat)
        return;
    // Recorded before the test for the settlement box, so a seat that gets ready while the box is
    // up is not lost.
    m_readyFlags[std::size_t(chair)] = 1;
    // The settlement box redraws the marks when it closes.
    if (m_settlementBox && m_settlementBox->IsVisible())
        return;
    seat->SetNameColour(kReadyColour);
    seat->SetNameBoard();
    seat->ShowReadyMarker();
}

// Sends the ready message and, if that succeeds, marks the own seat without waiting for an answer.
// A failed send is shown to the user and closes the main window. A looker-on gets no further than
// hiding the relief button.
void TableScene::OnStartButton()
{
    ShowControl(m_reliefButton, 0);
    if (IsLookerOn())
        return;
    CZiPaiApp* app = GetApp();
    CGameConnection* connection = app ? app->GetConnection() : nullptr;
    if (!connection)
        return;
    std::string text;
    if (!connection->SendStart(text)) {
        AfxMessageBox(text.c_str(), MB_ICONINFORMATION);
        // Posted rather than sent, so this handler returns before the window handles the close.
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_CLOSE);
        return;
    }
    ShowControl(m_startButton, 0);
    OnSeatReady(OwnChair());
    if (m_drawnHandMark)
        ShowEntity(m_drawnHandMark, 0);
    m_phase = kPhaseDiscard;
}

void TableScene::OnHandStart()
{
    ShowControl(m_reliefButton, 0);
    CZiPaiDataStore* store = GetDataStore();
    if (store && store->GetReliefId() > 0)
        if (CGameTableView* pane = GetTableView())
            pane->RequestWelfareConfig(store->GetReliefId());
    // The new deal clears the last hand whatever of its end is still on the
    // table: a looker-on's may wait for a word of the winner that never
    // came, and the hand's timer already runs.
    if (IsLookerOn() || (m_settlementBox && m_settlementBox->IsVisible())) {
        // The cut comes first because it stops the running display and puts the last hand's scores
        // on the board; clearing then takes the pictures and cards away.
        CutHandEndShort(*this);
        ClearLastHand(*this);
    }
    m_phase = kPhaseDiscard;
    ShowControl(m_startButton, 0);
    // Checked after the old hand is cleared, so a bad banker seat leaves a clean table with no
    // banner and no deal.
    if (BankerSeat(*this) < 0)
        return;
    ShowRoundBanner(*this);
    AnimateDeal(*this);
}

void ShowRoundBanner(TableScene& scene)
{
    CZiPaiDataStore* store = scene.GetDataStore();
    CZiPaiApp* app = scene.GetApp();
    const int banker = store ? store->GetBankerSeat() : -1;
    if (store && app) {
        // A banker off the table gives an empty name, and the chat line still appears.
        const std::string name = IsSeat(banker) ? app->GetSeatUserName(banker) : std::string();
        AddSystemChat(FormatText("【第%d局】庄：<c=255>%s <>\r\n舵：<c=255>%d<> 两\r\n", store->GetHandNumber(),
                                 name.c_str(), store->GetBaseSilver())
                          .c_str());
    }
    for (int s = 0; s < kTableSeats; ++s) {
        SeatEntity* seat = scene.Seat(s);
        if (!seat)
            continue;
        // Every seat gets the colour a ready seat has, while the ready marker itself goes.
        seat->SetNameColour(kReadyColour);
        seat->SetNameBoard();
        seat->HideReadyMarker();
        seat->ShowHuCounter();
        if (s == banker)
            seat->ShowBankerMarker();
    }
    DrawLabel(scene, scene.m_baseScoreLabel, kPicBaseScoreLabel);
    ShowCounter(scene.m_baseScoreCounter, store ? store->GetBaseScore() : 0);
    DrawLabel(scene, scene.m_baseSilverLabel, kPicBaseSilverLabel);
    ShowCounter(scene.m_baseSilverCounter, store ? store->GetBaseSilver() : 0);
}

void AnimateDeal(TableScene& scene)
{
    CZiPaiDataStore* store = scene.GetDataStore();
    int32_t own[kCardListSize];
    // Without a store the own cards keep the id -1.
    std::fill(std::begin(own), std::end(own), -1);
    if (store)
        store->GetCardList(own);
    const int ownSeat = scene.OwnChair();
    const uint32_t sequence = scene.BeginSequence();
    // Passes outside, seats inside: with a full wall, pass 2 of seat 1 takes the card at index 2 *
    // 3 + 1 = 7.
    for (int r = 0; r < kDealPasses; ++r)
        for (int s = 0; s < kTableSeats; ++s) {
            SeatEntity* seat = scene.Seat(s);
            // Taken before the seat is checked, so a missing seat still uses up its card and the
            // others get the same cards as before.
            CardEntity* card = TakeWallCard(scene);
            if (!card || !seat)
                continue;
            card->SetState(kCardStateHand);
            // The own list is indexed by pass, so kDealPasses must not exceed kCardListSize. Cards
            // of other seats are given no id here.
            if (s == ownSeat)
                card->SetCardId(own[r]);
            DealOneCard(scene, *card, *seat, r, s);
        }
    // The flights are all started in the first step; the pause, the gathering of the wall and the
    // timer event each follow in a later one.
    scene.NextSequenceStep();
    scene.ApplyWait(200, 0, MessageData{}, 0, 0);
    scene.NextSequenceStep();
    GatherWall(scene);
    scene.NextSequenceStep();
    scene.ApplyTimer(200, kEvDrawCard, MessageData{}, 0, 0);
    scene.EndSequence();
    scene.PlaySequence(sequence);
}

// The banker's 21st card: turned up from the wall, then into the banker's hand.
void TableScene::DealBankerCard()
{
    const int banker = BankerSeat(*this);
    SeatEntity* seat = Seat(banker);
    SeatEntity* own = Seat(OwnChair());
    const bool lookerOn = IsLookerOn();
    const bool ownBanker = banker == OwnChair() && !lookerOn;
    // Nothing is taken from the wall when there is no banker seat to give it to.
    CardEntity* card = seat ? TakeWallCard(*this) : nullptr;
    if (!card)
        return;
    const int32_t id = StateWord(*this, state_offset::kBankerCard);
    card->SetState(kCardStateHand);
    card->SetFaceUp(0);
    card->SetCardId(id);
    card->UpdateFace();
    // A player who is not the banker has the own hand sorted now, as no card is flying to it. The
    // banker's own client sorts further down, once the new card belongs to the hand.
    if (!ownBanker && !lookerOn)
        SortAndLayOut(own);
    const uint32_t sequence = BeginSequence();
    // The face is shown to everyone at the table; only afterwards does the card go face down into
    // a hand that is not the viewer's own.
    StartStretchAnim(card->Sprite(), 0, card->GetFaceCell(id), kFlipStep, 0, MessageData{}, 0);
    NextSequenceStep();
    ApplyWait(200, 0, MessageData{}, 0, 0);
    NextSequenceStep();
    if (lookerOn && own)
        own->CountHand();
    if (ownBanker)
        seat->CountHand();
    seat->TakeMeldCard(card, ownBanker ? kMoveThenFaceUp : kMoveThenFaceDown, kTakeSpeed, 0);
    // The hand is laid out when the card arrives: a second move now would
    // pull the flying card another way.
    if (ownBanker)
        seat->SortHand();
    NextSequenceStep();
    ApplyTimer(200, kEvStartPlay, MessageData{}, 0, 0);
    EndSequence();
    PlaySequence(sequence);
}

namespace {

// The seat's opening four pair laid down as two hidden melds, and a
// replacement card from the wall when the seat is not the banker.
void LayOpeningFours(TableScene& scene, int seat, int banker)
{
    SeatEntity* s = scene.Seat(seat);
    if (!s)
        return;
    const bool own = seat == scene.OwnChair();
    ShowMeldStamp(scene, seat, kStampOpeningFours);
    const CZiPaiApp* app = scene.GetApp();
    s->PlayVoice(app && app->GetLanguage() == 1 ? "八张.mp3" : "开舵.mp3");
    for (const int base : {state_offset::kFirstFours, state_offset::kSecondFours}) {
        // Each four in a step of its own: two layouts in one frame would
        // send the same cards two ways at once.
        scene.NextSequenceStep();
        std::array<CardEntity*, 4> four{};
        int32_t ids[4];
        for (int i = 0; i < 4; ++i) {
            // Each seat has four ids of 4 bytes, 16 in all: the last id of seat 2 lies 16 * 2 + 4
            // * 3 = 44 bytes past the base.
            ids[i] = StateWord(scene, base + 16 * seat + 4 * i);
            CardEntity* card = IsCardId(ids[i]) ? s->FindCard(ids[i], kCardStateHand) : nullptr;
            if (!card)
                continue;
            // Leaving the hand state at once keeps the next search, which asks for hand cards,
            // from finding this card again. An id without a card leaves a null in its place in the
            // meld.
            card->SetState(kCardStateMeld);
            card->SetFaceUp(0);
            card->SetCardId(ids[i]);
            four[std::size_t(i)] = card;
        }
        s->AddMeld(four[0], four[1], four[2], four[3]);
        if (own)
            s->ShowMeld(kMeldSaoChuan, ids);
    }
    // The banker already holds the 21st card: 21 less the 8 laid down is 13. Another seat has 20 -
    // 8 = 12 and reaches 13 with the replacement.
    if (seat == banker)
        return;
    scene.NextSequenceStep();
    CardEntity* card = TakeWallCard(scene);
    if (!card)
        return;
    card->SetState(kCardStateHand);
    if (own)
        card->SetCardId(StateWord(scene, state_offset::kReplacementCards + 4 * seat));
    s->TakeMeldCard(card, own ? kMoveThenFaceUp : kMoveTimedRedraw, kTakeSpeed, 0);
    // Sorted without a layout, for the card is still flying in, as in DealBankerCard.
    s->SortHand();
}

}  // namespace

// Settles how the hand opens. Opening hu is looked for at all seats before any fours are laid,
// since it ends the hand; otherwise the fours are shown seat by seat and a timer event brings on
// the first turn.
void TableScene::StartPlay()
{
    StartTurnClock(*this);
    const int banker = BankerSeat(*this);
    if (banker < 0)
        return;
    using namespace option_bit;
    // The search goes in turn order from the banker, so when two seats hold an opening hu the one
    // nearer the banker counts.
    for (int k = 0, seat = banker; k < kTableSeats; ++k, seat = NextTurnSeat(seat)) {
        const int32_t flags = OpeningFlags(*this, seat);
        if (!(flags & (kOpeningHuA | kOpeningHuB)))
            continue;
        // The server ends the hand; only the winner's own client claims it.
        if (seat == OwnChair() && !IsLookerOn())
            if (CZiPaiConnection* connection = GameConnection(*this)) {
                HuRequest request{connection->MakeIdentity(), seat, -1, flags, {}};
                std::string text;
                connection->SendHu(text, request);
            }
        // Every client stops here, whether or not it sent the claim, so neither fours nor a first
        // turn are shown.
        return;
    }
    const uint32_t sequence = BeginSequence();
    for (int k = 0, seat = banker; k < kTableSeats; ++k, seat = NextTurnSeat(seat)) {
        if (!(OpeningFlags(*this, seat) & kOpeningKaiDuo))
            continue;
        // This adds its steps to the sequence opened above, so it must be called between
        // BeginSequence and EndSequence.
        LayOpeningFours(*this, seat, banker);
        NextSequenceStep();
    }
    // Only the banker's own fours change the phase. ShowTurn reads it later to choose the first
    // seat, so it has to be set before that event comes.
    m_phase = (OpeningFlags(*this, banker) & kOpeningKaiDuo) ? kPhaseCardOpen : kPhaseDiscard;
    NextSequenceStep();
    ApplyTimer(100, kEvShowTurn, MessageData{}, 0, 0);
    EndSequence();
    PlaySequence(sequence);
}

// Shows the clock, the seat to act, the buttons and the wall count. With the banker off the table
// no turn is set, but the rest still appears.
void TableScene::ShowTurn()
{
    CZiPaiDataStore* store = GetDataStore();
    const int banker = BankerSeat(*this);
    if (m_clock) {
        m_clock->SetValue(store ? store->GetTurnSeconds() : 0);
        m_clock->Show();
    }
    if (banker >= 0) {
        // A banker who laid down fours is passed over and the next seat begins; otherwise the
        // banker does.
        const int seat = m_phase == kPhaseCardOpen ? NextTurnSeat(banker) : banker;
        SetTurnSeat(*this, seat);
        // The draw is asked for by the acting player's own client, so the other clients and
        // lookers-on send nothing.
        if (m_phase == kPhaseCardOpen && !IsLookerOn() && seat == OwnChair())
            RequestDraw();
    }
    if (IsLookerOn()) {
        ShowControl(m_askCardsButton, 1);
    } else {
        FadeIn(*this, m_sortButton);
        FadeIn(*this, m_autoPlayButton);
    }
    ShowWallCount(*this, CountWallCards(*this));
}

void TableScene::ToggleSort()
{
    // Flips between 0 and 1, so the mode must hold no other value.
    m_sortMode = 1 - m_sortMode;
    SortAndLayOut(Seat(OwnChair()));
}

// Takes the server's order of the own hand. The body has the seat at byte 4, the count at byte 8
// and the ids from byte 12; a message that fails a check is dropped whole.
void TableScene::OnHandResync(const BYTE* body, int length)
{
    if (!body || length < 12)
        return;
    int32_t seat, count;
    std::memcpy(&seat, body + 4, 4);
    std::memcpy(&count, body + 8, 4);
    SeatEntity* own = Seat(OwnChair());
    // The order matters: the count is bounded before it is multiplied and before the ids are
    // copied into the fixed array. A count of 13 needs 12 + 4 * 13 = 64 bytes. It must also equal
    // the cards now in the hand, so a list that no longer fits the table changes nothing.
    if (!own || seat != OwnChair() || count < 0 || count > kCardListSize || length < 12 + 4 * count ||
        count != own->CountHand())
        return;
    int32_t ids[kCardListSize];
    std::memcpy(ids, body + 12, std::size_t(4 * count));
    own->AssignHandCards(ids, count);
    SortAndLayOut(own);
    if (IsLookerOn() && m_askCardsButton) {
        // Effects still running on the button are stopped before it is hidden, so that none goes
        // on working on it afterwards.
        StopEntityApplies(m_askCardsButton->GetEntityId(), 3, kCancelFreeMessage);
        ShowControl(m_askCardsButton, 0);
    }
}
