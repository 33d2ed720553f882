// What every step of a hand uses on the table: the wall, the turn and its
// clock, the open card with its halo, the action buttons and their claim
// offer, and the meld stamps.
#include <cstring>

#include "client/card_entity.h"
#include "client/card_faces.h"
#include "client/chi_panel.h"
#include "client/hand_flow.h"
#include "client/seat_entity.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "engine/runtime/button_frame.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/text_button.h"
#include "framework/game_table_view.h"

namespace {

constexpr int32_t kActionCell = 40;
constexpr int kStampLayer = 4;
constexpr int32_t kStampGrowth = 36;
// The wait before a four is made on its own; OfferClaims uses it only when no hu is on offer
// beside the four.
constexpr int32_t kClaimedFourDelay = 2000;

// The picture returned with found false is only a filler, so a caller must test found before using
// it.
ScenePicture StampPicture(int32_t type, bool* found)
{
    *found = true;
    switch (type) {
    case kMeldRun: return kPicStampChi;
    case kMeldPeng: return kPicStampPeng;
    case kMeldSao: return kPicStampSao;
    case kMeldSaoChuan: return kPicStampSaoChuan;
    case kMeldKaiDuo: return kPicStampKaiDuo;
    case kStampOpeningFours: return kPicStampChongDuo;
    default: *found = false; return kPicTable;
    }
}

// One ring of the stamp: shown at full alpha, growing while it fades out,
// then gone.
void PlayStampRing(TableScene& scene, Entity* ring, int32_t wait)
{
    // Steps are only recorded until EndSequence and start to run with PlaySequence. LayClaim
    // reaches this while its own sequence is still being recorded, so sequences have to nest.
    const uint32_t sequence = scene.BeginSequence();
    if (wait) {
        scene.ApplyWait(wait, 0, MessageData{}, 0, 0);
        scene.NextSequenceStep();
    }
    scene.ApplyFade(ring, 1.0, 1.0, 0, 0, 0, MessageData{}, 0, 0);
    scene.NextSequenceStep();
    // The end size is fixed here, while recording: a ring 60 wide is to grow to 96. Resize and
    // fade share one step and so run side by side; the deletion stands in the next step because it
    // must wait for both.
    const int32_t w = ring->GetWidth(), h = ring->GetHeight();
    scene.ApplyResize(ring, w, h, w + kStampGrowth, h + kStampGrowth, 1, 1, 0, 0, 0, MessageData{}, 0);
    scene.ApplyFade(ring, -0.03, 0.0, 0, 0, 0, MessageData{}, 0, 0);
    scene.NextSequenceStep();
    scene.ApplyDeleteEntity(ring, 0, 0, 0, MessageData{});
    scene.EndSequence();
    scene.PlaySequence(sequence);
}

}  // namespace

// Takes the first wall card in the order of m_cards, or gives null when the wall is empty. The
// change of state is what removes the card from the wall: without it the next call would hand out
// the same card and CountWallCards would still count it.
CardEntity* TakeWallCard(TableScene& scene)
{
    for (CardEntity* card : scene.m_cards)
        if (card && card->GetState() == kCardStateWall) {
            card->SetState(kCardStateTaken);
            return card;
        }
    return nullptr;
}

int CountWallCards(TableScene& scene)
{
    int n = 0;
    for (CardEntity* card : scene.m_cards)
        n += card && card->GetState() == kCardStateWall;
    return n;
}

void ShowWallCount(TableScene& scene, int n)
{
    // The label is shown even when there is no counter; the number needs both, since its place is
    // reckoned from the label.
    if (scene.m_wallLabel)
        scene.ShowEntity(scene.m_wallLabel, 1);
    if (!scene.m_wallCounter || !scene.m_wallLabel)
        return;
    // A single digit stands 10 further right than a longer number: 9 goes to the label's x + 42,
    // 10 to x + 32.
    scene.m_wallCounter->MoveTo(scene.m_wallLabel->GetX() + (n > 9 ? 32 : 42), scene.m_wallLabel->GetY());
    scene.m_wallCounter->SetValue(n);
    scene.m_wallCounter->Show();
}

// A seat without an entity changes nothing at all, so clock, store and cursor stay with the
// previous turn. Clock and store are each optional and do not hold up the rest.
void SetTurnSeat(TableScene& scene, int seat)
{
    SeatEntity* s = scene.Seat(seat);
    if (!s)
        return;
    if (scene.m_clock) {
        const POINT at = TurnPoint(s->Frame());
        scene.m_clock->MoveTo(at.x, at.y);
    }
    if (CZiPaiDataStore* store = scene.GetDataStore())
        store->SetActiveSeat(seat);
    scene.SetPlayCursor();
}

void SetClock(TableScene& scene, int seconds)
{
    if (scene.m_clock)
        scene.m_clock->SetValue(seconds);
}

// Starts only the ticks, one each second; the number shown is set by SetClock. A timer needs a
// live window, so a pane without one is passed over. Starting again under the same timer id
// replaces the running timer.
void StartTurnClock(TableScene& scene)
{
    if (CGameTableView* pane = scene.GetTableView(); pane && pane->GetSafeHwnd())
        pane->SetTimer(kTurnClockTimer, 1000);
}

CardEntity* FindOpenCard(TableScene& scene)
{
    for (CardEntity* card : scene.m_cards)
        if (card && card->GetState() == kCardStateOpen)
            return card;
    return nullptr;
}

// True only for the own chair: a player sees that hand, a looker-on only while the store's watch
// flag is set. Negative seats are refused first, so that -1 cannot match an own chair that is
// itself -1.
bool IsSeatOpen(TableScene& scene, int seat)
{
    if (seat < 0 || seat != scene.OwnChair())
        return false;
    if (!scene.IsLookerOn())
        return true;
    const CZiPaiDataStore* store = scene.GetDataStore();
    return store && store->GetWatchFlag();
}

void PlaceHalo(TableScene& scene, int seat)
{
    SeatEntity* s = scene.Seat(seat);
    if (!s || !scene.m_halo)
        return;
    const POINT at = OpenSlot(s->Frame());
    // The halo is one entity shared by all seats, so its angle is set at each placing; otherwise
    // it would keep the turn of the seat it marked before.
    scene.m_halo->SetAngle(s->GetSide() == kSideBottom ? 90.0 : 0.0);
    scene.MoveEntityTo(scene.m_halo, at.x, at.y);
    scene.ShowEntity(scene.m_halo, 1);
}

void RetireOpenCards(TableScene& scene)
{
    for (SeatEntity* seat : scene.m_seats)
        if (seat)
            seat->OpenToDiscardRow();
}

void EnableActionButton(TableScene& scene, int button, int on)
{
    if (button < 0 || button >= kActionButtons)
        return;
    if (TextButton* b = scene.m_actionButtons[std::size_t(button)])
        b->SetEnabled(on);
    // Enabling a button also brings up the bar, but disabling one never hides it; that is left to
    // HideActionButtons.
    if (on && scene.m_actionBar && !scene.m_actionBar->IsVisible())
        scene.m_actionBar->Show();
}

void HideActionButtons(TableScene& scene)
{
    // The chi button's picture is brought back to its usual cell. Only sourceX changes in a copy
    // of the current picture, and a button already on that cell is left alone.
    if (TextButton* chi = scene.m_actionButtons[kActionChi]) {
        TextButtonState state{};
        chi->SaveState(state);
        if (state.picture.sourceX != kActionCell) {
            ImageRef cell = state.picture;
            cell.sourceX = kActionCell;
            chi->SetImage(&cell, 0.0, 1.0, 1);
        }
    }
    // Each button is disabled as well as hidden with the bar. The next EnableActionButton shows
    // the whole bar again, and a button left enabled here would come back as a claim that was not
    // offered.
    for (TextButton* button : scene.m_actionButtons)
        if (button)
            button->SetEnabled(0);
    if (scene.m_actionBar)
        scene.m_actionBar->Hide();
    if (scene.m_chiPanel) {
        scene.m_chiPanel->Reset();
        scene.m_chiPanel->Hide();
    }
    if (scene.m_waitTip)
        scene.ShowEntity(scene.m_waitTip, 0);
}

// Turns the option bits into enabled buttons, or into a four that makes itself. With kPeng and
// kPass set, both buttons come on; with kPass alone, none does.
void OfferClaims(TableScene& scene, int32_t word)
{
    using namespace option_bit;
    if (word & kChi)
        EnableActionButton(scene, kActionChi, 1);
    if (word & kPeng)
        EnableActionButton(scene, kActionPeng, 1);
    // Passing alone is no choice: it comes only beside another claim.
    if ((word & kPass) && (word & (kChi | kPeng | kHu)))
        EnableActionButton(scene, kActionPass, 1);
    if (word & kHu)
        EnableActionButton(scene, kActionHu, 1);
    struct Four {
        int32_t bit;
        int32_t phase;
        uint32_t event;
    };
    constexpr Four kFours[] = {{kFour512, kPhaseFour512, kEvFour512},
                               {kFour256, kPhaseFour256, kEvFour256},
                               {kFour1024, kPhaseFour1024, kEvFour1024}};
    // Each row is tested on its own, so with hu and two of these bits set the later row's phase is
    // the one that stays.
    for (const Four& four : kFours) {
        if (!(word & four.bit))
            continue;
        if (word & kHu) {
            // The player may still choose hu; the clock's time-out makes the four.
            scene.m_phase = four.phase;
            scene.m_requestPending = 1;
            CZiPaiDataStore* store = scene.GetDataStore();
            SetClock(scene, store ? store->GetClaimSeconds() : 0);
        } else {
            // Without hu there is nothing left to choose: buttons enabled further up are taken
            // back, and the four's event comes by itself after the delay. A word holding only
            // kFour256 ends here with kEvFour256 on the timer.
            HideActionButtons(scene);
            scene.ApplyTimer(kClaimedFourDelay, four.event, MessageData{}, 0, 0);
        }
    }
}

void ShowMeldStamp(TableScene& scene, int seat, int32_t type)
{
    SeatEntity* s = scene.Seat(seat);
    bool found = false;
    const ScenePicture picture = StampPicture(type, &found);
    if (!s || !found)
        return;
    const POINT at = MeldTargetPoint(s->Frame());
    const ImageRef ref = scene.GetImageRef(scene.Picture(picture), 0);
    // Two rings of the same picture start from the same point. The one made second starts at once
    // and the first follows after its wait of 300, like a second wave.
    for (const int32_t wait : {300, 0}) {
        Entity* ring = scene.CreateImageEntity(kStampLayer, at.x, at.y, ref.imageId, ref.sourceX, ref.sourceY,
                                               ref.width, ref.height, 0, "", kNoTint);
        if (!ring)
            continue;
        ring->BringToFront(0);
        // Made invisible before it is shown; otherwise the waiting ring would stand on the table
        // during its wait. Its sequence raises the alpha later.
        ring->SetAlpha(0.0);
        scene.ShowEntity(ring, 1);
        PlayStampRing(scene, ring, wait);
    }
}

// Null when there is no application, no connection, or a connection of another class, so callers
// need only one test.
CZiPaiConnection* GameConnection(TableScene& scene)
{
    CZiPaiApp* app = scene.GetApp();
    return app ? dynamic_cast<CZiPaiConnection*>(app->GetConnection()) : nullptr;
}

void AddSystemChat(const char* line) { CGameApp::AddChatText(line); }

// Moves the named cards from the hand into the meld state. out must have room for n entries and
// gets null wherever no card was found, so positions in ids and out stay matched.
void TakeFromHand(SeatEntity& seat, const int32_t* ids, int n, bool faceUp, CardEntity** out)
{
    for (int i = 0; i < n; ++i) {
        CardEntity* card = IsCardId(ids[i]) ? seat.FindCard(ids[i], kCardStateHand) : nullptr;
        // A card the client knows stands for no other id.
        if (card && card->GetCardId() != -1 && card->GetCardId() != ids[i])
            card = nullptr;
        out[i] = card;
        if (!card)
            continue;
        // A card still held as -1 learns its id here, before UpdateFace draws it. The new state
        // keeps the next search for a hand card from finding the same card again.
        card->SetCardId(ids[i]);
        card->SetState(kCardStateMeld);
        card->SetFaceUp(faceUp);
        card->UpdateFace();
    }
}

void DropDiscardHighlights(TableScene& scene)
{
    for (SeatEntity* seat : scene.m_seats)
        if (seat) {
            ControlMessage message{kSeatViewRestore, MessageData{}, seat->GetControlId()};
            seat->OnMessage(&message);
        }
}

// Reads four bytes in the machine's own byte order and leaves out untouched on failure. With
// length 8, offset 4 is the last that fits and 5 is refused. The copy is needed because the offset
// may not be aligned for an int32_t.
bool BodyWord(const unsigned char* body, int length, int offset, int32_t* out)
{
    if (!body || offset < 0 || offset + 4 > length)
        return false;
    std::memcpy(out, body + offset, 4);
    return true;
}

int TurnSeconds(TableScene& scene)
{
    CZiPaiDataStore* store = scene.GetDataStore();
    return store ? store->GetTurnSeconds() : 0;
}

namespace {

// Cards of the seat's hand laid down face up as one meld with the open card
// (or without one), registered with its hu-xi.
void MeldFromHand(SeatEntity& seat, CardEntity* open, const int32_t* ids, int n, int32_t type,
                  const int32_t registered[4])
{
    // There is room for three, so n may be at most 3: two cards beside an open one, or three
    // without. Entries not filled stay null.
    CardEntity* cards[3] = {};
    TakeFromHand(seat, ids, n, true, cards);
    if (open) {
        open->SetState(kCardStateMeld);
        open->SetFaceUp(1);
        open->UpdateFace();
        seat.AddMeld(open, cards[0], cards[1], nullptr);
    } else {
        seat.AddMeld(cards[0], cards[1], cards[2], nullptr);
    }
    seat.ShowMeld(type, registered);
}

}  // namespace

void LayClaim(TableScene& scene, SeatEntity& seat, CardEntity& open, const int32_t pair[2], int32_t type,
              const int32_t* extras, int extraCount)
{
    // The halo marks the open card's slot, and that card is about to leave it for the meld.
    if (scene.m_halo)
        scene.ShowEntity(scene.m_halo, 0);
    const uint32_t sequence = scene.BeginSequence();
    ShowMeldStamp(scene, seat.GetSeat(), type);
    scene.NextSequenceStep();
    // A run counts its three kinds; a peng only the open card's.
    const bool run = type == kMeldRun;
    // With open card 5 and pair 15, 25, a run registers 5, 15, 25, -1 and a peng 5, -1, -1, -1.
    // All three cards are laid down either way.
    const int32_t first[4] = {open.GetCardId(), run ? pair[0] : -1, run ? pair[1] : -1, -1};
    MeldFromHand(seat, &open, pair, 2, type, first);
    // Each further run gets its own step after the claimed meld. extras must hold three ids for
    // each run: g = 1 reads entries 3 to 5.
    for (int g = 0; g < extraCount && extras; ++g) {
        scene.NextSequenceStep();
        const int32_t* ids = extras + 3 * g;
        const int32_t registered[4] = {ids[0], ids[1], ids[2], -1};
        MeldFromHand(seat, nullptr, ids, 3, kMeldRun, registered);
    }
    scene.EndSequence();
    scene.PlaySequence(sequence);
}

void TurnToClaimer(TableScene& scene, int seat)
{
    // The claimer goes straight to the discard. The phase is set first, so whatever SetTurnSeat
    // calls already finds the new one.
    scene.m_phase = kPhaseDiscard;
    SetTurnSeat(scene, seat);
    SetClock(scene, TurnSeconds(scene));
}
