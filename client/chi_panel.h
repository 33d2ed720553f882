// The chi choice panel: when the player may chi the open card, it lists
// every distinct way of doing it with the own hand (one button per pair of
// hand kinds, showing its three faces), asks in a second row for the
// further groups that must use up the other copies of the open card's
// kind, and sends the scene event 210032 with the nine chosen card ids.
// User-interface thread only.
#pragma once
#include <array>
#include <cstdint>

#include "engine/runtime/button_frame.h"
#include "engine/runtime/text_button.h"

constexpr int kChiRowButtons = 6;
constexpr int kChiPanelButtons = 2 * kChiRowButtons;
constexpr int kChiHandRoom = 32;
constexpr int32_t kChiButtonWidth = 32;
constexpr int32_t kChiButtonHeight = 186;

// Codes the buttons send the panel.
enum : uint32_t {
    kChiPanelDrag = 10,
    kChiFirstRowClick = 200001,
    kChiSecondRowClick = 200002,
    kChiFirstRowEnter = 200003,
    kChiFirstRowLeave = 200004,
};
constexpr uint32_t kChiChosenEvent = 210032;

using ChiTriple = std::array<int32_t, 3>;
using ChiGroups = std::array<ChiTriple, kChiRowButtons>;
using ChiSelection = std::array<int32_t, 9>;

// One way to chi: the open card and two hand cards, and the further groups
// that may follow it.
struct ChiChoice {
    ChiTriple triple{-1, -1, -1};
    ChiGroups extras{};
    int32_t extraCount = 0;
};

// Every distinct chi of the open card with the n cards of hand (kan cards
// take no part), in hand order of their first pair; at most six.
int ListChiChoices(int32_t openCard, const int32_t* hand, int n, ChiChoice out[kChiRowButtons]);

class ChiChoiceButton : public TextButton {
public:
    void RegisterHandlers() override;
    int OnMessage(ControlMessage* message) override;

    void Reset();
    // The three faces, ascending by kind, 30 pixels apart; the card equal
    // to the triple's first id green at alpha 0.7.
    void DrawCards(const ChiTriple& triple);
    void SetFacePicture(uint32_t picture) { m_facePicture = picture; }

    int32_t extraCount = 0;
    ChiTriple triple{-1, -1, -1};
    ChiGroups extras{};

private:
    uint32_t m_facePicture = 0;
};

class ChiChoicePanel : public BUTTONFRAME {
public:
    ChiChoicePanel();

    void RegisterHandlers() override;
    int OnMessage(ControlMessage* message) override;
    ControlRecord* OnButton(int i, ControlRecord* button) override;

    void Reset();
    void ListChoices(int32_t openCard, const int32_t hand[kChiHandRoom], int handCount);
    void AddChoice(const ChiTriple& triple, const ChiGroups& extras, int32_t extraCount);
    // 1 while a second-row button can still be clicked.
    int HasOpenSubChoice();
    void PostChoice();
    // The button in that slot, or null.
    ChiChoiceButton* ButtonAt(int slot);

    std::array<int32_t, kChiRowButtons> firstRowIds{};
    int32_t choiceCount = 0;
    int32_t secondRowFlag = 0;
    std::array<int32_t, kChiHandRoom> hand{};
    int32_t handCount = 0;
    int32_t openCard = -1;
    ChiSelection selection{};

private:
    void OnFirstRowClick(ChiChoiceButton& button);
    void OnSecondRowClick(ChiChoiceButton& button);
    void PreviewExtras(ChiChoiceButton& button, bool show);
    void ShowExtras(const ChiChoiceButton& button);
    // The hand without the selected cards, and its kind counts.
    void RemainingHand(std::array<int32_t, kChiHandRoom>& rest, int32_t counts[21]) const;
    void UpdateSubChoices();
    int CountSubChoices();
    ChiChoiceButton* SenderOf(const ControlMessage& message);
};
