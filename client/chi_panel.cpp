// The chi panel's buttons and its handling of clicks, hovers and drags.
#include "client/chi_panel.h"

#include <algorithm>

#include "client/card_faces.h"
#include "engine/foundation/engine_log.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_manager.h"
#include "engine/runtime/mouse_state.h"
#include "engine/runtime/text_entity.h"
#include "engine/runtime/zuzo_zizo_system.h"

namespace {

constexpr int32_t kPlaneWidth = 450;
constexpr int32_t kPlaneHeight = 500;
constexpr COLORREF kPlaneColour = 0xff00ff;
constexpr int32_t kFrameSlots = 42;
// The rows lie 198 apart, 12 more than a button's height of 186, so they cannot overlap; a taller
// button needs a wider gap here.
constexpr int32_t kFirstRowY = -77;
constexpr int32_t kSecondRowY = 121;
constexpr int32_t kSlotStep = 46;
// Columns run from here in steps of 46: -64, -18, 28, 74, 120 and 166. Buttons are 32 wide, which
// leaves 14 between neighbours.
constexpr int32_t kSlotLeft = -64;
// The buttons follow the plane; its hiding hides only the visible ones
// and brings exactly those back.
constexpr uint32_t kButtonFollow = 102507;
constexpr double kRestAlpha = 0.8;
constexpr COLORREF kOpenCardTint = 0xff00;
constexpr double kOpenCardAlpha = 0.7;
constexpr int32_t kFaceStep = 30;

// An id of -1 marks an empty place in triples, hand and selection alike, so the tests for -1 in
// this code depend on it.
const ChiTriple kNoTriple{-1, -1, -1};

}  // namespace

// The button.

void ChiChoiceButton::RegisterHandlers()
{
    TextButton::RegisterHandlers();
    extraCount = 0;
}

int ChiChoiceButton::OnMessage(ControlMessage* message) { return TextButton::OnMessage(message); }

// Clears the choice but keeps the face picture, which is set once when the button is made and
// needed by later drawing.
void ChiChoiceButton::Reset()
{
    triple = kNoTriple;
    for (ChiTriple& group : extras)
        group = kNoTriple;
    extraCount = 0;
    SetEnabled(1);
    SetAlpha(kRestAlpha);
}

// Sorts a copy, because the first id of the triple has a meaning of its own: it picks the tinted
// card wherever sorting puts it. The comparison is by id, so a second card of the same kind stays
// untinted. On a canvas 186 high the faces are centred at 63, 93 and 123.
void ChiChoiceButton::DrawCards(const ChiTriple& cards)
{
    Redraw();
    Entity* canvas = GetCanvas();
    if (!canvas || !m_world)
        return;
    ChiTriple sorted = cards;
    std::stable_sort(sorted.begin(), sorted.end(), [](int32_t a, int32_t b) { return CardKindOf(a) < CardKindOf(b); });
    const int32_t x = canvas->GetWidth() / 2;
    const int32_t y = canvas->GetHeight() / 2 - kFaceStep;
    for (int i = 0; i < 3; ++i) {
        const int32_t id = sorted[std::size_t(i)];
        if (!IsCardId(id))
            continue;
        const ImageRef face{m_facePicture, FaceCellX(id), 0, kCardWidth, kCardHeight, 0};
        const bool open = id == cards[0];
        TextEntity::DrawImageCentred(*m_world, *canvas, x, y + kFaceStep * i, face, kCardWidth, kCardHeight, 0.0,
                                     open ? kOpenCardAlpha : 1.0, open ? kOpenCardTint : kPlaneColour);
    }
    canvas->Redraw();
}

// The panel.

ChiChoicePanel::ChiChoicePanel()
{
    hand.fill(-1);
    selection.fill(-1);
}

// Slots 0 to 5 form the first row and 6 to 11 the second. The first-row ids start at 0 and are
// filled in by the scene as it makes the buttons; until then AddChoice has no button to look up by
// id.
void ChiChoicePanel::RegisterHandlers()
{
    InitCanvas(kFrameSlots, kPlaneWidth, kPlaneHeight, kPlaneColour, 0);
    for (int i = 0; i < kChiPanelButtons; ++i) {
        const int column = i % kChiRowButtons;
        SetSlot(i, kSlotLeft + kSlotStep * column, i < kChiRowButtons ? kFirstRowY : kSecondRowY, kChiButtonWidth,
                kChiButtonHeight, 0);
    }
    if (m_record)
        m_record->SetEventSlot(kSlotLeftDrag, kChiPanelDrag, GetControlId(), MessageData{});
    firstRowIds.fill(0);
    Reset();
    selection.fill(-1);
}

// Puts a button in a slot, hangs it on the plane two layers up so that it moves and hides with the
// panel, and returns the record that held the slot before. A bad slot or a null button changes
// nothing and gives null.
ControlRecord* ChiChoicePanel::OnButton(int i, ControlRecord* button)
{
    if (!ValidSlot(i, "BUTTONFRAME::OnButton()错误,一个越界的请求") || !button)
        return nullptr;
    ControlRecord* previous = GetButton(i);
    if (previous == button)
        return button;
    ButtonSlot& slot = m_slots[std::size_t(i)];
    slot.record = button;
    slot.controlId = button->controlId;
    Entity* plane = GetPlane();
    if (Entity* entity = button->entity; entity && plane && m_world) {
        entity->SetLayer(plane->GetLayer() + 2);
        m_world->AddChildEntity(plane, entity, kButtonFollow);
    }
    PlaceButtons();
    return previous;
}

// Gives null for an empty slot or one holding another type of control, so callers test the result
// before using it.
ChiChoiceButton* ChiChoicePanel::ButtonAt(int slot)
{
    if (slot < 0 || slot >= kChiPanelButtons || slot >= GetSlotCount())
        return nullptr;
    ControlRecord* record = GetButton(slot);
    return record ? dynamic_cast<ChiChoiceButton*>(record->object) : nullptr;
}

// Returns the panel to the state before any listing. The selection is left alone here; the next
// first-row click starts it afresh.
void ChiChoicePanel::Reset()
{
    for (int i = 0; i < kChiPanelButtons; ++i)
        if (ChiChoiceButton* button = ButtonAt(i)) {
            button->Reset();
            button->SetEnabled(1);
            button->SetAlpha(kRestAlpha);
            button->Hide();
        }
    hand.fill(-1);
    openCard = -1;
    handCount = 0;
    secondRowFlag = 0;
    choiceCount = 0;
}

void ChiChoicePanel::ListChoices(int32_t card, const int32_t cards[kChiHandRoom], int count)
{
    // The reset comes first because it wipes the hand. The array passed in must therefore not be
    // the panel's own hand, and it must hold all 32 entries, since the copy ignores the count.
    Reset();
    openCard = card;
    handCount = std::clamp(count, 0, kChiHandRoom);
    if (cards)
        std::copy(cards, cards + kChiHandRoom, hand.begin());
    ChiChoice choices[kChiRowButtons];
    const int n = ListChiChoices(openCard, hand.data(), handCount, choices);
    for (int i = 0; i < n; ++i)
        AddChoice(choices[i].triple, choices[i].extras, choices[i].extraCount);
}

// choiceCount is both the number of choices shown and the index of the next free first-row button.
// It grows only after a button was found and drawn, so a failed lookup leaves no gap in the row.
void ChiChoicePanel::AddChoice(const ChiTriple& triple, const ChiGroups& extras, int32_t extraCount)
{
    if (choiceCount < 0 || choiceCount >= kChiRowButtons || !m_world)
        return;
    ControlRecord* record = m_world->FindControl(firstRowIds[std::size_t(choiceCount)]);
    auto* button = record ? dynamic_cast<ChiChoiceButton*>(record->object) : nullptr;
    if (!button)
        return;
    button->extraCount = std::clamp(extraCount, 0, kChiRowButtons);
    button->triple = triple;
    button->extras = extras;
    button->DrawCards(triple);
    button->Show();
    ++choiceCount;
}

int ChiChoicePanel::HasOpenSubChoice()
{
    for (int i = kChiRowButtons; i < kChiPanelButtons; ++i)
        if (ChiChoiceButton* button = ButtonAt(i); button && button->IsClickable() && button->IsShown())
            return 1;
    return 0;
}

// Sends all nine ids, three per group; groups that were not chosen are still -1. With no further
// group, for example, the last six are -1.
void ChiChoicePanel::PostChoice()
{
    if (ZuzoZizoSystem* core = Core())
        core->SendControlMessage(kChiChosenEvent, MessageData::CopyOf(selection), 0, kDeliverNow);
}

// Each button was created with its own control id as message data, and that id is matched against
// the slots here. An unknown id gives null and the message is ignored.
ChiChoiceButton* ChiChoicePanel::SenderOf(const ControlMessage& message)
{
    const int32_t id = message.data.AsWord();
    for (int i = 0; i < kChiPanelButtons; ++i)
        if (ChiChoiceButton* button = ButtonAt(i); button && button->GetControlId() == id)
            return button;
    return nullptr;
}

int ChiChoicePanel::OnMessage(ControlMessage* message)
{
    if (!message)
        return 0;
    switch (message->code) {
    case kChiPanelDrag:
        if (const MouseState* pointer = message->data.As<MouseState>()) {
            MoveBy(pointer->dx, pointer->dy);
            if (Entity* plane = GetPlane())
                plane->Redraw();
        }
        return 1;
    case kChiFirstRowClick:
        if (ChiChoiceButton* button = SenderOf(*message))
            OnFirstRowClick(*button);
        return 0;
    case kChiSecondRowClick:
        if (ChiChoiceButton* button = SenderOf(*message))
            OnSecondRowClick(*button);
        return 0;
    case kChiFirstRowEnter:
    case kChiFirstRowLeave:
        if (ChiChoiceButton* button = SenderOf(*message))
            PreviewExtras(*button, message->code == kChiFirstRowEnter);
        return 0;
    default: return 0;
    }
}

// Hovering always changes the first-row button's alpha, but after a first-row click the second row
// belongs to the chosen button and hovering must not overwrite it.
void ChiChoicePanel::PreviewExtras(ChiChoiceButton& button, bool show)
{
    button.SetAlpha(show ? 1.0 : kRestAlpha);
    if (secondRowFlag)
        return;
    if (show) {
        for (int i = 0; i < button.extraCount && i < kChiRowButtons; ++i)
            if (ChiChoiceButton* extra = ButtonAt(kChiRowButtons + i)) {
                extra->triple = button.extras[std::size_t(i)];
                extra->DrawCards(extra->triple);
                extra->Show();
            }
    } else {
        for (int i = kChiRowButtons; i < kChiPanelButtons; ++i)
            if (ChiChoiceButton* extra = ButtonAt(i))
                extra->Hide();
    }
}

// Buttons are enabled again because picks made under an earlier first choice may have disabled
// them. With two extras, slots 6 and 7 are shown and 8 to 11 hidden.
void ChiChoicePanel::ShowExtras(const ChiChoiceButton& button)
{
    for (int i = 0; i < kChiRowButtons; ++i) {
        ChiChoiceButton* extra = ButtonAt(kChiRowButtons + i);
        if (!extra)
            continue;
        if (i < button.extraCount) {
            extra->SetEnabled(1);
            extra->triple = button.extras[std::size_t(i)];
            extra->DrawCards(extra->triple);
            extra->Show();
        } else {
            extra->Hide();
        }
    }
}

// The player may change the first choice: the selection restarts with the new triple, and the
// other first-row buttons become clickable again. A choice without further groups is complete and
// is sent at once.
void ChiChoicePanel::OnFirstRowClick(ChiChoiceButton& button)
{
    button.SetEnabled(0);
    secondRowFlag = 1;
    selection.fill(-1);
    std::copy(button.triple.begin(), button.triple.end(), selection.begin());
    for (int i = 0; i < kChiRowButtons; ++i)
        if (ChiChoiceButton* other = ButtonAt(i); other && other != &button && firstRowIds[std::size_t(i)] != 0)
            other->SetEnabled(1);
    ShowExtras(button);
    if (button.extraCount == 0)
        PostChoice();
}

void ChiChoicePanel::OnSecondRowClick(ChiChoiceButton& button)
{
    if (selection[0] == -1)
        return;
    // Two further groups are enough: kinds held three or more times are left out when choices are
    // listed, so at most two copies of the open card's kind remain, and each further group uses
    // one.
    if (selection[3] == -1)
        std::copy(button.triple.begin(), button.triple.end(), selection.begin() + 3);
    else if (selection[6] == -1)
        std::copy(button.triple.begin(), button.triple.end(), selection.begin() + 6);
    UpdateSubChoices();
    if (CountSubChoices() == 0)
        PostChoice();
}

// Removes selected cards by id, so other copies of the same kind stay in the hand. Removed cards
// become -1 in place, keeping the positions of the rest; index 0 of the counts is not a card kind
// and is cleared.
void ChiChoicePanel::RemainingHand(std::array<int32_t, kChiHandRoom>& rest, int32_t counts[kKindVectorSize]) const
{
    rest = hand;
    std::fill(counts, counts + kKindVectorSize, 0);
    for (int i = 0; i < kChiHandRoom; ++i) {
        int32_t& id = rest[std::size_t(i)];
        if (id != -1 && std::find(selection.begin(), selection.end(), id) != selection.end())
            id = -1;
        if (i < handCount)
            ++counts[CardKindOf(id)];
    }
    counts[0] = 0;
}

void ChiChoicePanel::UpdateSubChoices()
{
    std::array<int32_t, kChiHandRoom> rest;
    int32_t counts[kKindVectorSize];
    RemainingHand(rest, counts);
    for (int slot = kChiRowButtons; slot < kChiPanelButtons; ++slot) {
        ChiChoiceButton* button = ButtonAt(slot);
        if (!button || !button->IsShown() || !button->IsClickable())
            continue;
        // Counting down on a copy catches a triple that needs two cards of one kind. With one card
        // of kind 3 left and a triple of kinds 3, 3 and 13, the count goes to 0 and then -1, so
        // the button is disabled.
        int32_t left[kKindVectorSize];
        std::copy(counts, counts + kKindVectorSize, left);
        bool missing = false;
        for (const int32_t id : button->triple)
            if (const int kind = CardKindOf(id); kind && --left[kind] < 0)
                missing = true;
        if (missing)
            button->SetEnabled(0);
        // The button now stands for the next free copies of its kinds.
        std::array<bool, kChiHandRoom> taken{};
        // Buttons may share card ids, and a pick can use up one that another button holds.
        // Rebinding keeps an id from being sent twice, and taken stops two places of one triple
        // from getting the same card.
        for (int32_t& id : button->triple) {
            const int kind = CardKindOf(id);
            for (int i = 0; i < handCount; ++i)
                if (!taken[std::size_t(i)] && rest[std::size_t(i)] != -1 && CardKindOf(rest[std::size_t(i)]) == kind) {
                    taken[std::size_t(i)] = true;
                    id = rest[std::size_t(i)];
                    break;
                }
        }
    }
}

// Must run after UpdateSubChoices, which has already disabled triples short of a second copy; here
// only a count of zero is tested. A result of 0 means no further group can be picked, and the
// caller then sends the selection.
int ChiChoicePanel::CountSubChoices()
{
    std::array<int32_t, kChiHandRoom> rest;
    int32_t counts[kKindVectorSize];
    RemainingHand(rest, counts);
    int open = 0;
    for (int slot = kChiRowButtons; slot < kChiPanelButtons; ++slot) {
        ChiChoiceButton* button = ButtonAt(slot);
        if (!button || !button->IsShown() || !button->IsClickable())
            continue;
        const bool usedUp = std::any_of(button->triple.begin(), button->triple.end(),
                                        [&](int32_t id) { return counts[CardKindOf(id)] == 0; });
        if (usedUp)
            button->SetEnabled(0);
        else
            ++open;
    }
    return open;
}
