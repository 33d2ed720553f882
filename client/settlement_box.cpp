// The settlement box: the winner's melds with their hu-xi, the totals and
// points, and every seat's result, drawn into the box's canvas and slid in
// from above the screen.
#include <cstdio>
#include <string>

#include "client/card_entity.h"
#include "client/card_faces.h"
#include "client/hand_end.h"
#include "client/seat_entity.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "client/zipai_data_store.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/text_entity.h"
#include "framework/game_app.h"

namespace {

// A COLORREF keeps red in its lowest byte, so 0xff0000 is blue and 0x00ffff is yellow.
constexpr COLORREF kTurnUpKindTint = 0xff0000;
constexpr COLORREF kGainColour = 0x00ffff;
constexpr COLORREF kLossColour = 0;
constexpr int32_t kFaceHeight = 100;
constexpr int32_t kMeldRows[4] = {121, 93, 65, 37};  // kinds 0..3 of a meld, bottom up
constexpr uint32_t kRoomFivePoints = 0x100;

// Puts a plus before gains; a negative value brings its own minus and 0 gets no sign, so 5 gives
// "+5" and -5 gives "-5". The longest int32_t text has 11 characters and fits the buffer with its
// terminator.
std::string Signed(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, value > 0 ? "+%d" : "%d", value);
    return text;
}

// Draws one column per meld, 40 pixels apart: meld 2 is centred on x = 130. The rows are 28 pixels
// apart but a face is 100 high, so the loop runs from the top row (k = 3, y = 37) down to y = 121
// and each card covers the lower part of the one above. Reversing the loop would hide the wrong
// parts.
void DrawMelds(TableScene& scene, Entity& box, const HandEndView& view, int32_t turnedKind)
{
    // Card 0 only lends its face pictures, which GetKindCell finds for whatever kind is asked.
    // Without it the faces are left out, but the hu-xi below each column is still written.
    CardEntity* faces = scene.Card(0);
    const ImageRef small = scene.GetImageRef(scene.Picture(kPicDigits4), 0);
    for (int m = 0; m < kWinnerMelds; ++m) {
        const WireMeldKinds& meld = view.melds[std::size_t(m)];
        const int32_t x = 50 + 40 * m;
        for (int k = 3; k >= 0; --k) {
            const int32_t kind = meld.kinds[k];
            if (kind <= 0 || !faces)
                continue;
            // The test is by kind, so every card in the melds that shares the turned-up card's
            // kind is marked, not a single one.
            const bool turned = kind == turnedKind;
            TextEntity::DrawImage(scene.World(), box, x - 17, kMeldRows[k], faces->GetKindCell(kind), kCardWidth,
                                  kFaceHeight, 0.0, turned ? 0.5 : 1.0, turned ? kTurnUpKindTint : kNoTint);
        }
        if (scene.m_scoreWriter)
            scene.m_scoreWriter->PaintOnto(&box, x, 237, meld.huXi, small, kPaintCentred);
    }
}

// Without a score writer this returns early, and the two bonus pictures are left out along with
// the numbers.
void DrawTotals(TableScene& scene, Entity& box, const HandEndView& view)
{
    DigitCounter* writer = scene.m_scoreWriter;
    if (!writer)
        return;
    const ImageRef small = scene.GetImageRef(scene.Picture(kPicDigits4), 0);
    const ImageRef large = scene.GetImageRef(scene.Picture(kPicDigits5), 0);
    const CZiPaiApp* app = scene.GetApp();
    // With no app to ask, the room option counts as off.
    const bool fivePoints = app && (app->GetRoomOptions() & kRoomFivePoints);
    const int32_t points = SettlementPoints(view.huXiTotal, fivePoints);
    writer->PaintOnto(&box, 337, 173, view.huXiTotal, large, kPaintCentred);
    writer->PaintOnto(&box, 76, 305, points, small, kPaintCentred);
    writer->PaintOnto(&box, 165, 305, view.fanXinBonus, small, kPaintCentred);
    writer->PaintOnto(&box, 251, 305, BoundedSum(points, view.fanXinBonus), large, kPaintCentred);
    // The two flags are tested independently. Both pictures can show at once: the first spans x
    // 275 to 305, the second starts at 310.
    if (view.flags & kEndSelfDrawn)
        TextEntity::DrawImage(scene.World(), box, 275, 263, scene.NamedPicture(named_picture::kZiMoBonus), 30, 59,
                              0.0, 1.0, kNoTint);
    if (view.flags & kEndLastCard)
        TextEntity::DrawImage(scene.World(), box, 310, 263, scene.NamedPicture(named_picture::kLastCardBonus), 30,
                              59, 0.0, 1.0, kNoTint);
}

void DrawResultLines(TableScene& scene, Entity& box, const HandEndView& view)
{
    TextEntity::SetFont(box, 15, 400, "黑体");
    for (int s = 0; s < kTableSeats; ++s) {
        const int32_t y = 375 + 23 * s;
        const int32_t first = view.firstValue[std::size_t(s)];
        const int32_t change = view.scoreChange[std::size_t(s)];
        // The score change takes the colour of the first value.
        TextEntity::SetFontStyle(box, first > 0 ? kGainColour : kLossColour);
        // A zero skips Signed and starts 8 pixels further right, at 196 instead of 188. The change
        // column below does the same with 300 and 292.
        TextEntity::DrawText(box, first ? 188 : 196, y, first ? Signed(first) : "0");
        TextEntity::DrawText(box, change ? 292 : 300, y, change ? Signed(change) : "0");
        TextEntity::DrawText(box, 50, y, SeatUserName(scene, s));
    }
}

}  // namespace

// Does the bookkeeping first, then clears the turned cards off the table, redraws the box from the
// stored hand end and slides it in. The box is repainted from an empty canvas on each call, so
// nothing of an earlier hand remains in it.
void TableScene::ShowSettlement()
{
    // A next deal that cut the hand end short leaves no box to show.
    if (m_phase != kPhaseHandEnded && m_phase != kPhaseIdle)
        return;
    CZiPaiDataStore* store = GetDataStore();
    // Straight from the hu display, without a card to turn up: the clock
    // stops here, and the hand's scores reach the score board here too.
    if (m_phase == kPhaseHandEnded) {
        if (store)
            AddHandScores(ReadHandEnd(*store));
        StopClock();
        if (CZiPaiApp* app = GetApp())
            app->RefreshPlayerList();
    }
    SetCursorResource("标准");
    for (CardEntity* card : m_cards)
        if (card && card->GetState() == kCardStateTurned) {
            // The tint is taken off and the face turned up before the fade, so the card disappears
            // in its plain look. From full opacity, steps of -0.02 take 50 steps to reach 0.
            card->SetTint(kNoTint);
            card->SetFaceUp(1);
            ApplyFade(card->Sprite(), -0.02, 0.0, 0, 0, 0, MessageData{}, 0, 0);
        }
    World().GetSoundPlayer().PlayEffectFile("结果框.wav");
    Entity* box = m_settlementBox;
    // The scores, the clock and the turned cards are already dealt with at this point; a missing
    // box or store drops only the display.
    if (!box || !store)
        return;
    const HandEndView view = ReadHandEnd(*store);
    TextEntity::Clear(*box);
    const ImageRef frame = GetImageRef(Picture(kPicSettlementBox), 0);
    TextEntity::DrawImage(World(), *box, 0, 0, frame, frame.width, frame.height, 0.0, 1.0, kNoTint);
    // The first undrawn card is the one turned up. With none left, -100 matches no meld card,
    // because DrawMelds skips kinds of 0 and below before it compares.
    const int32_t turnedKind = view.undrawnCount > 0 ? CardKindOf(view.undrawn[0]) : -100;
    DrawMelds(*this, *box, view, turnedKind);
    DrawTotals(*this, *box, view);
    DrawResultLines(*this, *box, view);

    // The box is placed wholly above the view before it is shown, so it does not flash up at its
    // old place. It then slides to two fifths of the view height, for example y = 240 in a view
    // 600 high.
    MoveEntityTo(box, GetViewWidth() / 2, -box->GetHeight() - 10);
    ShowEntity(box, 1);
    // The slide is the first step of the sequence and the seats' score changes share the second,
    // so they follow once the box has arrived.
    const uint32_t sequence = BeginSequence();
    ApplyMoveTo(box, 0, GetViewWidth() / 2, 2 * GetViewHeight() / 5, 20.0, 0, 0, MessageData{}, 0);
    NextSequenceStep();
    for (int s = 0; s < kTableSeats; ++s)
        if (SeatEntity* seat = Seat(s))
            seat->ShowScoreChange(view.scoreChange[std::size_t(s)]);
    EndSequence();
    PlaySequence(sequence);
}
