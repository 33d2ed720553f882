/*
 * Runs one seat of the table: its name board, its marks and the cards it holds as child controls.
 * RegisterHandlers makes the board, SetSide gives it angle, size and name, and Frame later reads
 * the board's place for slots and markers. Cards come in through TakeCard and leave through
 * RemoveCard or Clear, which keep the child list, the parent id in the card's record and the
 * sprite's tie to the board in step. A card's state says which group it lies in, so counts and
 * searches walk the children and test it.
 */
#include "client/seat_entity.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "client/card_entity.h"
#include "client/card_faces.h"
#include "engine/foundation/engine_log.h"
#include "engine/foundation/text_renderer.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_manager.h"
#include "engine/runtime/image_frames.h"
#include "engine/runtime/text_entity.h"
#include "engine/runtime/zuzo_zizo_system.h"

namespace {

constexpr int kBoardLayer = 4;
constexpr uint32_t kCardFollow = 0x1C06F;
constexpr int32_t kNameHeight = 20;

void CopyText(char* out, std::size_t size, const char* text)
{
    // Cuts a text that is too long and still ends it with a zero; null becomes an empty text.
    std::snprintf(out, size, "%s", text ? text : "");
}

double SideAngle(int32_t side)
{
    switch (side) {
    case kSideLeft: return 270.0;
    case kSideTop: return 180.0;
    case kSideRight: return 90.0;
    // The bottom side, or an unknown one, is not turned.
    default: return 0.0;
    }
}

}  // namespace

SeatEntity::SeatEntity(ZuzoZizoSystem& core, const SeatSetup& setup) : m_core(core), m_setup(setup) {}

void SeatEntity::RegisterHandlers()
{
    // Begins as a 1 by 1 canvas off the screen; SetSide gives it its real size and shows it.
    Entity* board = m_world->CreateEntity(kEntityText, "姓名板", -100, -100, 1, 1, 0.0, 0, 0, 1.0);
    if (!board)
        return;
    TextEntity::CreateCanvas(*board, 1, 1, 0, kNoTint);
    board->Place(m_world->GetScreen(), kBoardLayer);
    m_world->BindControl(m_record, board, kRecordBindFlags);
    // The world takes ownership of the counter. Only its id is kept, and Counter looks it up
    // afresh on each call.
    auto* counter = m_world->RegisterObject(std::make_unique<DigitCounter>());
    m_counter = counter->GetControlId();
    if (Entity* anchor = counter->GetAnchor())
        m_world->AddChildEntity(board, anchor, kCardFollow);
}

DigitCounter* SeatEntity::Counter() const
{
    ControlRecord* record = m_counter && m_world ? m_world->FindControl(m_counter) : nullptr;
    // Null when the id is unset, the record is gone or it belongs to another kind of object.
    return record ? dynamic_cast<DigitCounter*>(record->object) : nullptr;
}

Entity* SeatEntity::Board() const { return m_record ? m_record->entity : nullptr; }

// Id 0 stands for a mark that was not set up; callers must expect null.
Entity* SeatEntity::MarkEntity(int32_t id) const { return id ? m_world->FindEntity(id) : nullptr; }

CardEntity* SeatEntity::CardAt(int i) { return CardOfControl(*m_world, GetChild(i)); }

void SeatEntity::LogOverflow(const char* what) { WriteGameLog("座位%d的%s超出上限,多出的牌未列入", m_seat, what); }

void SeatEntity::SetSide(int32_t seat, int32_t side, const char* name, int32_t width, int32_t height)
{
    // Seat, side, angle and name are stored before the board is looked up, so they hold even
    // without one.
    m_seat = seat;
    m_side = side;
    m_angle = SideAngle(side);
    CopyText(m_name, sizeof m_name, name);
    Entity* board = Board();
    if (!board)
        return;
    board->SetAngle(m_angle);
    TextEntity::CreateCanvas(*board, width, height, 0, kNoTint);
    TextEntity::SetRenderer(*board, m_core.GetTextRenderer(), 1);
    if (TextCanvas* canvas = TextEntity::Canvas(*board)) {
        std::string text = m_name;
        const std::uint64_t origin = FitTextInBox(width, height, text, canvas->style, 0, 0, kNameHeight);
        // The fitted text is written back, so m_name is what SetNameBoard draws.
        CopyText(m_name, sizeof m_name, text.c_str());
        // The origin comes packed, x in the low 32 bits and y in the high: 0x0000000500000010
        // means x 16, y 5.
        m_nameOrigin = POINT{int32_t(origin & 0xffffffffu), int32_t(origin >> 32)};
    }
    SetNameBoard();
    if (!board->IsVisible())
        m_core.ShowEntity(board, 1);
}

// Redraws the whole board from the stored settings. An image takes precedence over a background
// colour, kNoTint means no colour or border, and the name is drawn last so that it lies on top.
void SeatEntity::SetNameBoard()
{
    Entity* board = Board();
    if (!board)
        return;
    TextEntity::Clear(*board);
    TextEntity::SetFontStyle(*board, m_nameColour);
    if (m_background.imageId)
        TextEntity::DrawImage(*m_world, *board, 0, 0, m_background, 0, 0, 0.0, 1.0, kNoTint);
    else if (m_backgroundColour != kNoTint)
        TextEntity::SetBackground(*board, m_backgroundColour);
    if (m_borderColour != kNoTint)
        TextEntity::DrawBorder(*board, m_borderColour);
    TextEntity::DrawText(*board, m_nameOrigin.x, m_nameOrigin.y, m_name);
    // A redraw also hides the banker mark, so ShowBankerMarker has to come after it.
    if (Entity* banker = MarkEntity(m_marks.banker))
        m_core.ShowEntity(banker, 0);
}

void SeatEntity::SetVoiceFolder(const std::string& folder, int32_t voiceGroup)
{
    CopyText(m_voiceFolder, sizeof m_voiceFolder, folder.c_str());
    m_voiceGroup = voiceGroup;
}

void SeatEntity::PlayVoice(const char* file)
{
    if (!file)
        return;
    // Folder and file name are joined as they are, so the folder must bring its own closing
    // separator.
    const std::string path = std::string(m_voiceFolder) + file;
    m_world->GetSoundPlayer().PlayEffect(path.c_str());
}

void SeatEntity::PlayCardVoice(int32_t card)
{
    const int kind = CardKindOf(card);
    // A card without a kind has no voice. Kind 7 plays "7.mp3".
    if (!kind)
        return;
    char file[16];
    std::snprintf(file, sizeof file, "%d.mp3", kind);
    PlayVoice(file);
}

// A snapshot for the slot functions. It takes the stored hand and column counts as they are, so
// those must be up to date before the call.
SeatFrame SeatEntity::Frame() const
{
    SeatFrame frame;
    frame.side = m_side;
    if (const Entity* board = Board())
        frame.anchor = SeatAnchor(m_side, board->GetX(), board->GetY(), board->GetHeight());
    frame.viewWidth = m_core.GetViewWidth();
    frame.viewHeight = m_core.GetViewHeight();
    frame.handCount = m_handCount;
    frame.columnCount = m_columnCount;
    return frame;
}

POINT SeatEntity::SlotOf(const CardEntity& card) const
{
    const SeatFrame frame = Frame();
    switch (card.GetState()) {
    case kCardStateHand: return HandSlot(frame, card.GetPosition(), card.GetRow());
    case kCardStateMeld: return MeldSlot(frame, card.GetPosition(), card.GetRow());
    case kCardStateDiscard: return DiscardSlot(frame, card.GetPosition());
    case kCardStateOpen: return OpenSlot(frame);
    default: return frame.anchor;
    }
}

void SeatEntity::TakeCard(CardEntity* card, int32_t state, int32_t meld, int32_t place)
{
    if (!card)
        return;
    // Removing first means a card the seat already holds is not listed twice when it is taken
    // again.
    RemoveCard(card);
    if (ControlRecord* record = card->GetRecord(); record && m_record) {
        // If the record still names another seat as parent, that seat drops the card first, which
        // also unties its sprite from that seat's board.
        if (record->parent)
            if (ControlRecord* previous = m_world->FindControl(record->parent))
                if (auto* seat = dynamic_cast<SeatEntity*>(previous->object); seat && seat != this)
                    seat->RemoveCard(card);
        AddChild(card->GetControlId());
        m_world->AddChildControl(m_record, record);
    }
    if (Entity* board = Board(); board && card->Sprite())
        m_world->AddChildEntity(board, card->Sprite(), kCardFollow);
    card->SetOwner(m_seat);
    card->SetSide(m_side);
    card->SetState(state);
    card->UpdateFace();
    switch (state) {
    case kCardStateHand:
        // The state is already set, so the count includes the new card: with 20 others in hand it
        // becomes 21 and the position is 20.
        CountHand();
        card->SetPosition(m_handCount - 1);
        break;
    case kCardStateMeld:
        card->SetPosition(meld);
        card->SetRow(place);
        // Meld numbers start at 0: meld 3 raises the count to at least 4, while a card added to an
        // earlier meld leaves it alone.
        m_meldCount = std::max(m_meldCount, meld + 1);
        break;
    case kCardStateDiscard:
        // The old count is the position, so the first discard gets 0.
        card->SetPosition(m_discardCount++);
        break;
    case kCardStateOpen: card->SetPosition(0); break;
    default: break;
    }
    OnChildrenChanged();
}

void SeatEntity::TakeMeldCard(CardEntity* card, int mode, double speed, uint32_t sequence)
{
    if (!card)
        return;
    // Passes the card's own state and place back in, so that only its seat changes.
    TakeCard(card, card->GetState(), card->GetPosition(), card->GetRow());
    if (card->GetState() == kCardStateHand) {
        // Replaces the position TakeCard gave: the card becomes the first of a new column behind
        // the existing ones.
        card->SetPosition(m_columnCount);
        card->SetRow(0);
        const POINT slot = HandSlot(Frame(), card->GetPosition(), 0);
        card->AnimateTo(slot.x, slot.y, mode, speed, sequence);
        if (Entity* sprite = card->Sprite(); sprite && Board()) {
            // Columns lie 4 layers apart: position 5 over a board on layer 4 gives 4 + 20 + 104 =
            // 128.
            sprite->SetLayer(Board()->GetLayer() + 4 * card->GetPosition() + 104);
            sprite->Redraw();
        }
    } else if (card->GetState() == kCardStateOpen) {
        PutOpen(card);
    }
}

void SeatEntity::RemoveCard(CardEntity* card)
{
    // RemoveChild fails for a card that is not this seat's, and then nothing else is touched.
    if (!card || !RemoveChild(card->GetControlId()))
        return;
    // The parent is cleared only if it still names this seat, so a link to another seat survives.
    if (ControlRecord* record = card->GetRecord(); record && m_record && record->parent == m_record->controlId)
        record->parent = 0;
    if (Entity* board = Board(); board && card->Sprite())
        m_world->RemoveChildEntity(board->GetId(), card->Sprite()->GetId());
    OnChildrenChanged();
}

void SeatEntity::Clear()
{
    // Reset before the loop, because OnChildrenChanged runs after each removal and should not meet
    // the old counts.
    m_meldCount = m_discardCount = m_handCount = m_columnCount = 0;
    m_columns = {};
    m_dragCard = 0;
    while (GetChildCount() > 0) {
        // Looked up before RemoveChild, as index 0 means another child afterwards. A child that is
        // no card is still removed, so the loop ends.
        CardEntity* card = CardAt(0);
        const int32_t id = GetChild(0);
        RemoveChild(id);
        OnChildrenChanged();
        if (!card)
            continue;
        if (ControlRecord* record = card->GetRecord(); record && m_record && record->parent == m_record->controlId)
            record->parent = 0;
        if (Entity* board = Board(); board && card->Sprite())
            m_world->RemoveChildEntity(board->GetId(), card->Sprite()->GetId());
    }
}

void SeatEntity::PutOpen(CardEntity* card)
{
    if (!card)
        return;
    // The state changes before the columns are rebuilt, so the card no longer counts as a hand
    // card there.
    card->SetState(kCardStateOpen);
    card->SetPosition(0);
    RebuildColumns();
    LayoutHand();
}

void SeatEntity::DiscardFromHand(int32_t card)
{
    if (!IsCardId(card))
        return;
    CardEntity* held = FindCard(card, kCardStateHand);
    if (!held)
        return;
    // FindCard may have returned a substitute with another id, so the card is given the one
    // actually discarded.
    held->SetCardId(card);
    // A move of the hand's layout that still waits (behind a claim's stamp)
    // would hold the card where it lay in the hand, away from the halo.
    if (Entity* sprite = held->Sprite())
        m_world->CancelEntityApplies(sprite->GetId(), 3, kCancelFreeMessage);
    PutOpen(held);
}

void SeatEntity::OpenToDiscardRow()
{
    bool moved = false;
    ForEachCard([&](CardEntity& card) {
        if (card.GetState() != kCardStateOpen)
            return;
        card.SetState(kCardStateDiscard);
        // Each open card takes the next place in the row: with 6 discards there, two open cards
        // get 6 and 7.
        card.SetPosition(m_discardCount++);
        card.UpdateFace();
        moved = true;
    });
    if (moved)
        LayoutHand();
}

void SeatEntity::AssignHandCards(const int32_t* cards, int n)
{
    if (!cards)
        return;
    int given = 0;
    ForEachCard([&](CardEntity& card) {
        // Ids are dealt out in child order. With fewer ids than hand cards the rest stay as they
        // are; surplus ids are ignored.
        if (given >= n || card.GetState() != kCardStateHand)
            return;
        card.SetCardId(cards[given++]);
        card.SetFaceUp(1);
        card.UpdateFace();
    });
}

int SeatEntity::CountKind(int32_t card)
{
    const int kind = CardKindOf(card);
    // Kind 0 must stop here, or cards without a kind would all match each other.
    if (!kind)
        return 0;
    int n = 0;
    ForEachCard([&](CardEntity& c) { n += c.GetState() == kCardStateHand && CardKindOf(c.GetCardId()) == kind; });
    return n;
}

int SeatEntity::ListHandCards(int32_t list[kSeatCardList])
{
    // Entries behind the returned count stay -1. With 3 hand cards, entries 0 to 2 are filled.
    for (int i = 0; i < kSeatCardList; ++i)
        list[i] = -1;
    int n = 0;
    ForEachCard([&](CardEntity& card) {
        if (card.GetState() == kCardStateHand && n < kSeatCardList)
            list[n++] = card.GetCardId();
    });
    return n;
}

// Also stores the result, which TakeCard uses for the new card's position and Frame passes on.
int SeatEntity::CountHand()
{
    int n = 0;
    ForEachCard([&](CardEntity& card) { n += card.GetState() == kCardStateHand; });
    m_handCount = n;
    return n;
}

int SeatEntity::CountMeldQuads()
{
    int n = 0;
    // Places in a meld start at 0, so a card at 3 is the fourth and stands for one meld of four.
    ForEachCard([&](CardEntity& card) { n += card.GetState() == kCardStateMeld && card.GetRow() == 3; });
    return n;
}

// An exact id wins at once. Otherwise the result is the last card whose position is at least the
// number of matching-state cards before it: positions 0, 1, 2 give the third card, positions 2, 0,
// 1 the first.
CardEntity* SeatEntity::FindCard(int32_t card, int32_t state)
{
    CardEntity* fallback = nullptr;
    int before = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        CardEntity* c = CardAt(i);
        if (!c || c->GetState() != state)
            continue;
        if (c->GetCardId() == card)
            return c;
        if (c->GetPosition() >= before)
            fallback = c;
        ++before;
    }
    return fallback;
}

// The same walk as FindCard's substitute, for hand cards and without an id; null for an empty
// hand.
CardEntity* SeatEntity::FindLastHandCard()
{
    CardEntity* last = nullptr;
    int before = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        CardEntity* c = CardAt(i);
        if (!c || c->GetState() != kCardStateHand)
            continue;
        if (c->GetPosition() >= before)
            last = c;
        ++before;
    }
    return last;
}

void SeatEntity::ShowLoopingMark(int32_t id, POINT at, int on)
{
    Entity* mark = MarkEntity(id);
    if (!mark)
        return;
    // Stops what still runs on the mark, so an old animation neither goes on while it is hidden
    // nor overlaps the new one.
    m_core.StopEntityApplies(id, 3, kCancelFreeMessage);
    if (!on) {
        m_core.ShowEntity(mark, 0);
        return;
    }
    m_core.MoveEntityTo(mark, at.x, at.y);
    m_core.ShowEntity(mark, 1);
    // A picture with a single frame is just shown.
    if (ImageEntity::GetFrameCount(*m_world, *mark) > 1)
        m_core.ApplyFrameAnimation(mark, 0, -1, 0, 0, 0, MessageData{}, 0);
}

void SeatEntity::ShowAutoPlayMarker(int on)
{
    const POINT base = MarkerBase(Frame());
    // The offset is mirrored for the left side: from a base x of 200 the mark goes to 240 there
    // and to 160 elsewhere.
    ShowLoopingMark(m_marks.autoPlay, POINT{base.x + (m_side == kSideLeft ? 40 : -40), base.y}, on);
}

void SeatEntity::ShowOfflineMarker(int on)
{
    const POINT base = MarkerBase(Frame());
    // Twice the auto-play mark's offset, so the two stand 40 apart and can show together.
    ShowLoopingMark(m_marks.offline, POINT{base.x + (m_side == kSideLeft ? 80 : -80), base.y}, on);
}

void SeatEntity::ShowReadyMarker()
{
    Entity* mark = MarkEntity(m_marks.ready);
    if (!mark)
        return;
    const SeatFrame frame = Frame();
    // The bottom seat's mark goes to the middle of the view, 160 above its lower edge: (640, 560)
    // in a view of 1280 by 720.
    const POINT at = m_side == kSideBottom ? POINT{frame.viewWidth / 2, frame.viewHeight - 160} : frame.anchor;
    m_core.MoveEntityTo(mark, at.x, at.y);
    m_core.ShowEntity(mark, 1);
}

void SeatEntity::HideReadyMarker()
{
    if (Entity* mark = MarkEntity(m_marks.ready))
        m_core.ShowEntity(mark, 0);
}

void SeatEntity::ShowBankerMarker()
{
    Entity* mark = MarkEntity(m_marks.banker);
    if (!mark)
        return;
    const POINT at = MarkerBase(Frame());
    m_core.MoveEntityTo(mark, at.x, at.y);
    // Made fully transparent before it is shown, so it does not flash up ahead of the fade.
    mark->SetAlpha(0.0);
    m_core.ShowEntity(mark, 1);
    m_core.ApplyFade(mark, 0.02, 1.0, 0, 0, 0, MessageData{}, 0, 0);
}
