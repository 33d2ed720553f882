// The hand's end: the notification, the drawn hand, the hu display and the
// next hand's preparation. The turn-up step and the settlement box are in
// fan_xin.cpp and settlement_box.cpp.
#include "client/hand_end.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "client/card_entity.h"
#include "client/card_faces.h"
#include "client/hand_flow.h"
#include "client/seat_entity.h"
#include "client/seat_layout.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "client/zipai_data_store.h"
#include "engine/foundation/engine_log.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/image_state_button.h"
#include "engine/runtime/text_button.h"
#include "framework/game_app.h"

namespace {

// Offsets of the hand-end area's fields that the hand end reads.
constexpr int kFirstValues = 288;
// Byte offsets from the start of the hand-end area. Fields kept per seat are consecutive 32-bit
// words, so the score change of seat 2 is at 320 + 8 = 328.
constexpr int kScoreChanges = 320;
constexpr int kHuMarks = 660;
constexpr int kDiscarder = 676;
// The ids run up to the count at 1308, which leaves 80 bytes or 20 ids; kUndrawnMax must not
// exceed that.
constexpr int kUndrawnIds = 1228;
constexpr int kUndrawnCount = 1308;

constexpr double kFlySpeed = 20.0;

int32_t WordAt(const BYTE* area, int offset)
{
    int32_t value;
    // Copying the bytes avoids any demand on the alignment of the area.
    std::memcpy(&value, area + offset, 4);
    return value;
}

int32_t CheckedSeat(int32_t seat, const char* what)
{
    // The value -1 is a regular answer meaning no seat and passes without a log line. Other values
    // outside the table are logged and turned into -1, so callers have one case to test.
    if (seat >= -1 && seat < kTableSeats)
        return seat;
    WriteGameLog("结算记录的%s座位%d不在桌上,不用", what, seat);
    return -1;
}

}  // namespace

// Builds a new view from the store's buffer at each call and brings doubtful values into range on
// the way: seats, the undrawn count, card ids and meld kinds. The callers index and loop with
// these results without checking them again.
HandEndView ReadHandEnd(CZiPaiDataStore& store)
{
    const BYTE* end = store.GetBuffer() + kHandEndArea;
    HandEndView view;
    view.flags = WordAt(end, end_offset::kFlags);
    for (int s = 0; s < kTableSeats; ++s) {
        view.firstValue[std::size_t(s)] = WordAt(end, kFirstValues + 4 * s);
        view.scoreChange[std::size_t(s)] = WordAt(end, kScoreChanges + 4 * s);
        view.huMark[std::size_t(s)] = WordAt(end, kHuMarks + 4 * s);
    }
    view.discarder = CheckedSeat(WordAt(end, kDiscarder), "点炮");
    view.winner = CheckedSeat(WordAt(end, end_offset::kWinnerSeat), "胡家");
    int32_t count = WordAt(end, kUndrawnCount);
    // A count of -4 becomes 0 and one above the limit becomes kUndrawnMax, so the loop below stays
    // inside the id array.
    if (count < 0 || count > kUndrawnMax) {
        WriteGameLog("结算记录的剩余牌数%d超出范围,按%d张算", count, count < 0 ? 0 : kUndrawnMax);
        count = count < 0 ? 0 : kUndrawnMax;
    }
    view.undrawnCount = count;
    // Entries behind the count remain -1. An invalid id also becomes -1 in its own place, so the
    // following ids do not move up to another card.
    view.undrawn.fill(-1);
    for (int i = 0; i < count; ++i) {
        const int32_t id = WordAt(end, kUndrawnIds + 4 * i);
        view.undrawn[std::size_t(i)] = IsCardId(id) ? id : -1;
    }
    WinnerBlock block;
    std::memcpy(&block, store.GetBuffer() + kWinnerArea, sizeof block);
    for (int m = 0; m < kWinnerMelds; ++m) {
        view.melds[std::size_t(m)] = block.melds[m];
        // The cleaning is done on the view's melds; the record in the store stays as it was
        // received.
        for (int32_t& kind : view.melds[std::size_t(m)].kinds)
            if (!IsCardKind(kind))
                kind = 0;
    }
    view.fanXinBonus = block.bonusCount;
    view.huXiTotal = block.winScore;
    return view;
}

namespace {

// Holds a 64-bit result to the 32-bit range by stopping at the nearer end instead of wrapping.
int32_t Bounded(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

}  // namespace

// In a five-point room 10 gives 1 and 17 gives 7 / 5 + 1 = 2; in the other kind 15 gives 1 and 18
// gives 2. The subtraction is done in 64 bits because it could overflow for a total near the
// lowest int32_t.
int32_t SettlementPoints(int32_t huXiTotal, bool fivePointRoom)
{
    const int64_t total = huXiTotal;
    // C++ division truncates toward zero, as the table's rule does.
    return Bounded(fivePointRoom ? (total - 10) / 5 + 1 : (total - 15) / 3 + 1);
}

// One operand is widened before the addition; widening the finished sum would come too late.
int32_t BoundedSum(int32_t a, int32_t b) { return Bounded(int64_t(a) + b); }

std::string SeatUserName(TableScene& scene, int seat)
{
    CZiPaiApp* app = scene.GetApp();
    return app ? app->GetSeatUserName(seat) : std::string();
}

// Clears the controls of the running hand, then starts the drawn or the hu display and writes the
// chat line. The record passed in is not read: the results come from the data store, which must
// hold them before this call.
void TableScene::OnHandEnd(const HandEndRecord&)
{
    HideActionButtons(*this);
    if (m_halo)
        ShowEntity(m_halo, 0);
    // Set before the displays start, because EnterFanXinPhase, raised by a timer of the hu
    // display, and CutHandEndShort both test for it.
    m_phase = kPhaseHandEnded;
    ShowControl(m_sortButton, 0);
    ShowControl(m_autoPlayButton, 0);
    if (m_clock) {
        m_clock->ClearReady();
        m_clock->Hide();
    }
    if (m_wallLabel)
        ShowEntity(m_wallLabel, 0);
    if (m_wallCounter)
        m_wallCounter->Hide();
    if (IsLookerOn())
        ShowControl(m_askCardsButton, 0);
    for (SeatEntity* seat : m_seats)
        if (seat)
            seat->HideReadyMarker();
    // Flags set from now on belong to the next hand; ClearLastHand replays them on the cleared
    // table.
    m_readyFlags.fill(0);

    CZiPaiDataStore* store = GetDataStore();
    if (!store)
        return;
    const int hand = store->GetHandNumber();
    std::string line;
    if (store->IsDrawnGame()) {
        line = "【第" + std::to_string(hand) + "局】荒庄。<>\r\n";
        ShowDrawnGame(*this);
    } else {
        const HandEndView view = ReadHandEnd(*store);
        std::string names;
        // More than one seat can carry a hu mark. The names are joined with a comma behind each,
        // so "A,B," loses its last character below; the test for empty is needed since pop_back on
        // an empty string is undefined.
        for (int s = 0; s < kTableSeats; ++s)
            if (view.huMark[std::size_t(s)] > 0)
                names += SeatUserName(*this, s) + ",";
        if (!names.empty())
            names.pop_back();
        line = "【第" + std::to_string(hand) + "局】胡：<c=255>" + names + " <>\r\n";
        ShowHu(*this);
    }
    CGameApp::AddChatText(line.c_str());
}

// Sends the cards that have left the wall out over the edge on their holder's side, changing one
// coordinate and keeping the other. In a view 1000 wide a card on the right heads for x = 1200.
// The callers have a sequence open, so the moves become part of its current step.
void FlyCardsOff(TableScene& scene)
{
    const int32_t w = scene.GetViewWidth(), h = scene.GetViewHeight();
    for (CardEntity* card : scene.m_cards) {
        Entity* sprite = card ? card->Sprite() : nullptr;
        // Wall cards stay where they are, since the turn-up step still needs them.
        if (!sprite || !scene.Seat(card->GetOwner()) || card->GetState() == kCardStateWall)
            continue;
        POINT to{sprite->GetX(), sprite->GetY()};
        switch (card->GetSide()) {
        case kSideBottom: to.y = h + 200; break;
        case kSideRight: to.x = w + 200; break;
        case kSideLeft: to.x = -200; break;
        // Here continue belongs to the for loop, so a card on another side gets no move.
        default: continue;
        }
        scene.ApplyMoveTo(sprite, 0, to.x, to.y, kFlySpeed, 0, 0, MessageData{}, 0);
    }
}

void ShowDrawnGame(TableScene& scene)
{
    scene.StopClock();
    if (CZiPaiApp* app = scene.GetApp())
        app->RefreshPlayerList();
    if (SeatEntity* own = scene.Seat(scene.OwnChair()))
        own->PlayVoice("荒牌.mp3");
    Entity* mark = scene.m_drawnHandMark;
    if (!mark)
        return;
    // Made transparent before it is shown, so it does not flash up at full strength ahead of the
    // fade.
    mark->SetAlpha(0.0);
    scene.ShowEntity(mark, 1);
    const uint32_t sequence = scene.BeginSequence();
    // The three changes finish together: the width falls from 480 to 160 by 16, the height from
    // 270 to 90 by 9 and the alpha rises to 1.0 by 0.05, each in 20 steps. Change one of them and
    // the others need adjusting.
    scene.ApplyResize(mark, 480, 270, 160, 90, -16, -9, 0, 0, 0, MessageData{}, 0);
    scene.ApplyFade(mark, 0.05, 1.0, 0, 0, 0, MessageData{}, 0, 0);
    scene.NextSequenceStep();
    scene.ApplyWait(1000, 0, MessageData{}, 0, 0);
    scene.NextSequenceStep();
    // The cards leave while the mark fades out, in the same step.
    FlyCardsOff(scene);
    scene.ApplyFade(mark, -0.03, 0.0, 0, 0, 0, MessageData{}, 0, 0);
    // A looker-on's table waits for the next hand's start.
    if (!scene.IsLookerOn())
        scene.ApplyTimer(1500, kEvNextHand, MessageData{}, 0, 0);
    scene.EndSequence();
    scene.PlaySequence(sequence);
}

void TableScene::PrepareNextHand()
{
    CZiPaiApp* app = GetApp();
    // A late request must not wipe a table that is already in use, so it counts only while the
    // phase is idle and the application has no hand running.
    if ((app && app->IsHandRunning()) || m_phase != kPhaseIdle)
        return;
    ClearLastHand(*this);
}

// The order matters: leftovers of the last hand go first, then the table is reset, and only then
// are the seats that became ready in the meantime shown on it.
void ClearLastHand(TableScene& scene)
{
    if (scene.m_settlementBox)
        scene.ShowEntity(scene.m_settlementBox, 0);
    // Among the queued entities are the hu and discard pictures that ShowHu registered.
    scene.DeleteQueuedEntities();
    scene.ResetTable();
    for (int seat = 0; seat < kTableSeats; ++seat)
        if (scene.m_readyFlags[std::size_t(seat)])
            scene.OnSeatReady(seat);
    if (!scene.IsLookerOn())
        scene.ShowControl(scene.m_startButton, 1);
    scene.CheckRelief();
}

// Ends the hu display or the turn-up step before its time and does at once what the skipped steps
// would have done. In other phases there is nothing to cut.
void CutHandEndShort(TableScene& scene)
{
    if (scene.m_phase != kPhaseHandEnded && scene.m_phase != kPhaseFanXin)
        return;
    // The scores reach the board at the turn-up or the settlement box,
    // which this hand end will not get to.
    if (CZiPaiDataStore* store = scene.GetDataStore())
        AddHandScores(ReadHandEnd(*store));
    if (scene.m_fanXinWaitMark)
        scene.ShowEntity(scene.m_fanXinWaitMark, 0);
    // Takes back the cursor that EnterFanXinPhase may have set.
    scene.SetCursorResource("标准");
    scene.StopClock();
    if (CZiPaiApp* app = scene.GetApp())
        app->RefreshPlayerList();
}

namespace {

// Where a seat's hu picture lands: the stamp point of the own side, the
// hu point of the others.
POINT HuTarget(const SeatEntity& seat)
{
    const SeatFrame frame = seat.Frame();
    return seat.GetSide() == kSideBottom ? MeldTargetPoint(frame) : TurnPoint(frame);
}

Entity* NewPicture(TableScene& scene, uint32_t picture, POINT at)
{
    const ImageRef ref = scene.GetImageRef(picture, 0);
    return scene.CreateImageEntity(4, at.x, at.y, ref.imageId, ref.sourceX, ref.sourceY, ref.width, ref.height, 0,
                                   "", kNoTint);
}

// The slide of the hu pictures: slow at first, ever faster.
constexpr float kHuSlide[9] = {0.1f, 0.0f, 0.0f, 0.0f, 1.005f, 1.003f, 1.001f, 0.0f, 0.0f};
constexpr int32_t kRowStep = 32;

}  // namespace

// Plays the hu display as one sequence: two copies of the picture slide together at the winner,
// the cards fly off, the undrawn cards form a row, the pictures shrink and move to the score
// places, and a timer leads on to the next phase. Winner and discarder may both be missing, so
// each use of them is guarded.
void ShowHu(TableScene& scene)
{
    CZiPaiDataStore* store = scene.GetDataStore();
    if (!store)
        return;
    const HandEndView view = ReadHandEnd(*store);
    SeatEntity* winner = scene.Seat(view.winner);
    SeatEntity* discarder = nullptr;
    ScenePicture picture = kPicStampHu;
    // The self-drawn flag is tested first and wins if both flags are set. The discarder is looked
    // up only in the discard case, so the other cases have no picture at a discarder.
    if (view.flags & kEndSelfDrawn) {
        if (winner)
            winner->PlayVoice("自摸.mp3");
        picture = kPicZiMoEffect;
    } else if (view.flags & kEndOnDiscard) {
        scene.World().GetSoundPlayer().PlayEffectFile("点炮.wav");
        discarder = scene.Seat(view.discarder);
    } else if (winner) {
        winner->PlayVoice("胡.mp3");
    }
    for (SeatEntity* seat : scene.m_seats)
        if (seat && seat->Counter())
            seat->Counter()->Hide();

    Entity* copies[2] = {};
    Entity* fangPao = nullptr;
    POINT target{scene.GetViewWidth() / 2, scene.GetViewHeight() / 2};
    if (winner) {
        target = HuTarget(*winner);
        // The copies start 200 to the right and to the left of the target and close in on it.
        copies[0] = NewPicture(scene, scene.Picture(picture), POINT{target.x + 200, target.y});
        copies[1] = NewPicture(scene, scene.Picture(picture), POINT{target.x - 200, target.y});
    }
    if (discarder && (fangPao = NewPicture(scene, scene.Picture(kPicFangPaoEffect), HuTarget(*discarder)))) {
        fangPao->BringToFront(0);
        // Registered for deletion right after creation, so ClearLastHand can remove the picture
        // even if the sequence is cut short.
        scene.QueueEntityDelete(fangPao->GetId());
    }
    for (Entity* copy : copies)
        if (copy) {
            scene.QueueEntityDelete(copy->GetId());
            // Nearly transparent before it is shown; the fade below then raises it by 0.01 a step,
            // about 100 steps to full strength.
            copy->SetAlpha(0.001);
            scene.ShowEntity(copy, 1);
            copy->BringToFront(0);
        }

    const uint32_t sequence = scene.BeginSequence();
    for (Entity* copy : copies)
        if (copy) {
            scene.ApplyFade(copy, 0.01, 1.0, 0, 0, 0, MessageData{}, 0, 0);
            scene.StartMoveAnim(copy, 0, target.x, target.y, kHuSlide);
        }
    if (fangPao)
        scene.ShowEntity(fangPao, 1);
    scene.NextSequenceStep();
    FlyCardsOff(scene);
    scene.NextSequenceStep();
    // The undrawn wall cards, the last ones of the deck, in one row.
    int wall = 0;
    // Hides the cards that have left the wall and counts the rest in the same pass.
    for (CardEntity* card : scene.m_cards)
        if (card && card->GetState() != kCardStateWall)
            card->Hide();
        else if (card)
            ++wall;
    // The smaller number counts, since the record and the table can disagree: 5 undrawn cards in
    // the record with 4 in the wall make a row of 4.
    const int n = std::min(view.undrawnCount, wall);
    const int32_t w = scene.GetViewWidth(), h = scene.GetViewHeight();
    // With a view 1000 wide and n = 4 the row starts at 500 - 64 + 32 = 468 and continues at 500,
    // 532 and 564.
    int32_t x = w / 2 - (n / 2) * kRowStep + kRowStep;
    // The undrawn cards are the last n of the deck. The position advances in the loop header, so a
    // missing card leaves a gap and does not shift its neighbours.
    for (int i = kTableCards - n; i < kTableCards; ++i, x += kRowStep)
        if (CardEntity* card = scene.Card(i); card && card->Sprite())
            scene.ApplyMoveTo(card->Sprite(), 0, x, h / 3, 5.0, 0, 0, MessageData{}, 0);
    scene.NextSequenceStep();
    if (copies[0] && winner) {
        // The picture ends as high as half the seat's board height and twice as wide. Without a
        // board its own height serves as the measure.
        const int32_t boardHeight = winner->Board() ? winner->Board()->GetHeight() : copies[0]->GetHeight();
        const POINT score = HuBase(winner->Frame());
        scene.ApplyResize(copies[0], copies[0]->GetWidth(), copies[0]->GetHeight(), boardHeight, boardHeight / 2, -2,
                          -2, 0, 0, 0, MessageData{}, 0);
        scene.ApplyMoveTo(copies[0], 0, score.x, score.y, 10.0, 0, 0, MessageData{}, 0);
    }
    // Both copies have met at the same point by now, so one is enough to travel on to the score
    // place.
    if (copies[1])
        scene.ApplyDeleteEntity(copies[1], 0, 0, 0, MessageData{});
    if (fangPao && discarder) {
        const int32_t boardHeight = discarder->Board() ? discarder->Board()->GetHeight() : fangPao->GetHeight();
        const POINT score = HuBase(discarder->Frame());
        scene.ApplyResize(fangPao, fangPao->GetWidth(), fangPao->GetHeight(), boardHeight, boardHeight / 2, -2, -2,
                          0, 0, 0, MessageData{}, 0);
        scene.ApplyMoveTo(fangPao, 0, score.x, score.y, 10.0, 0, 0, MessageData{}, 0);
    }
    scene.NextSequenceStep();
    // Without undrawn cards the settlement follows at once; the box stops the clock.
    scene.ApplyTimer(1, n > 0 ? kEvFanXinPhase : kEvSettlement, MessageData{}, 0, 0);
    scene.EndSequence();
    scene.PlaySequence(sequence);
}
