// The strong automatic player's decision: the own discard, or whether to
// claim a card that lies open, chosen by searching the own hand (ai_search.h).
// The scene gathers what the player may know into a StrongPlayerView and
// plays the choice through the same buttons and requests as the player.
// Plain data: no scene, no clock.
#pragma once
#include <span>

#include "client/ai_search.h"

// The chat line the scene shows when no discard could be chosen.
inline constexpr char kStrongPlayerFailedLine[] = "要你命3000计算失败!#@$&(*&(\r\n";

struct StrongPlayerView {
    int shownHuXi = 0;           // what the own seat's hu-xi counter shows
    std::span<const int> hand;   // the own hand card ids in the scene's card order
    AiKindCounts seen{};         // per kind, the scene's cards out of the wall with an id (CountCardsByKind)
    bool discardTurn = false;    // the own seat must discard
    int openCard = -1;           // otherwise the card that lies open, -1 none
    bool huClickable = false;
    bool pengClickable = false;
    bool chiClickable = false;
    bool passClickable = false;
};

enum class StrongAction {
    Discard,        // discard card (not forced)
    DiscardFailed,  // show kStrongPlayerFailedLine and let the own seat discard automatically
    Hu,             // the hu button
    Peng,           // the peng button
    Chi,            // the chi button, then a combination as the simple player picks one
    Pass,           // the pass button
    Wait,           // nothing this time; the turn clock acts when it runs out
};

struct StrongChoice {
    StrongAction action = StrongAction::Wait;
    int card = -1;  // the card to discard
};

// Adds one per card id of this deck to its kind; empty (-1) and unknown ids
// count nowhere.
AiKindCounts CountCardsByKind(std::span<const int> cards);

// One decision of the strong player.
StrongChoice ChooseStrongMove(const StrongPlayerView& view);
