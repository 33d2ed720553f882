// The steps of a hand on the table that the scene's handlers share: the
// wall, the turn and its clock, the open card and its halo, the claim
// offer with the action buttons, and the meld stamps. The hand's end, the
// turn clock's own timer step and the automatic player call these too.
// User-interface thread only.
#pragma once
#include <array>
#include <cstdint>

class CardEntity;
class SeatEntity;
class CZiPaiConnection;
class TableScene;

// Option bits of a seat, in the state record and the notifications.
namespace option_bit {
constexpr int32_t kChi = 0x1;
constexpr int32_t kPeng = 0x2;
constexpr int32_t kPass = 0x4;
constexpr int32_t kHu = 0x8;
constexpr int32_t kSao = 0x10;
constexpr int32_t kGuoSao = 0x20;
constexpr int32_t kSaoChuan = 0x40;
constexpr int32_t kSaoChuanMeld = 0x80;
constexpr int32_t kFour256 = 0x100;
constexpr int32_t kFour512 = 0x200;
constexpr int32_t kFour1024 = 0x400;
constexpr int32_t kTurnStaysOpen = 0x800;
// Opening flags of a seat.
constexpr int32_t kOpeningHuA = 0x1000000;
constexpr int32_t kOpeningHuB = 0x2000000;
constexpr int32_t kOpeningKaiDuo = 0x4000000;
}  // namespace option_bit

// Status bits of the table state.
constexpr int32_t kStatusMustDiscard = 0x100;
constexpr int32_t kStatusCardOpen = 0x400;

// Action buttons.
enum : int { kActionPass = 0, kActionChi = 1, kActionPeng = 2, kActionHu = 3 };
// The meld stamp of an opening four pair.
constexpr int32_t kStampOpeningFours = 0x4000000;
// The table pane's turn-clock timer.
constexpr unsigned kTurnClockTimer = 10000;

// The first wall card (state 1) in index order, now taken (state 0); null
// when the wall is empty.
CardEntity* TakeWallCard(TableScene& scene);
int CountWallCards(TableScene& scene);
// The wall label and its counter showing n.
void ShowWallCount(TableScene& scene, int n);

// The clock at the seat's clock point, the data store's seat to act and
// the play cursor; nothing for a seat outside 0..2.
void SetTurnSeat(TableScene& scene, int seat);
void SetClock(TableScene& scene, int seconds);
// Window timer 10000 of the table pane, every second.
void StartTurnClock(TableScene& scene);

// The card lying open (state 5), or null.
CardEntity* FindOpenCard(TableScene& scene);
// Whether the client may show that seat's hidden cards: the own seat of a
// player, or the watched seat of a looker-on who got permission.
bool IsSeatOpen(TableScene& scene, int seat);
// The halo on the seat's open-card point (turned for the own side).
void PlaceHalo(TableScene& scene, int seat);
// Every seat's open card goes to its discard row: one card lies open at a time.
void RetireOpenCards(TableScene& scene);

void EnableActionButton(TableScene& scene, int button, int on);
void HideActionButtons(TableScene& scene);
// The buttons and four-of-a-kind moves the own option word offers.
void OfferClaims(TableScene& scene, int32_t word);
void ShowMeldStamp(TableScene& scene, int seat, int32_t type);

// What the timed step of a sweep carries: the flown card and the move it
// makes. Another seat's sweep may come before the step is due.
struct SweepNote {
    int32_t control = 0;  // the flown card's control id
    int32_t seat = -1;
    int32_t card = -1;
    std::array<int32_t, 4> ids{-1, -1, -1, -1};
};

// The hand banner: chat line, seat boards and marks, base score and silver.
void ShowRoundBanner(TableScene& scene);
void AnimateDeal(TableScene& scene);
void RequestPeng(TableScene& scene);
// Game message 19840326: a card from the wall as the seat's open card.
void MoveCardToSeat(TableScene& scene, int seat, int card);

// The game connection of the application, or null.
CZiPaiConnection* GameConnection(TableScene& scene);
// A chat line through the application.
void AddSystemChat(const char* line);

// The seat's hand cards with those ids (a hidden hand gives any of its
// cards the id) turned into meld cards, face up or down; null where the
// hand has no card left or the id is no card.
void TakeFromHand(SeatEntity& seat, const int32_t* ids, int n, bool faceUp, CardEntity** out);
// Every seat's discard row back from the viewer's highlight.
void DropDiscardHighlights(TableScene& scene);
// Reads the 32-bit word at offset of a notification body; false when the
// body is shorter.
bool BodyWord(const unsigned char* body, int length, int offset, int32_t* out);

// A claim laid down in one sequence: the stamp, then the open card with
// the seat's two cards as one meld (registered with type), then each
// further chi run of three hand cards (extras: 3 ids each) in its own step.
void LayClaim(TableScene& scene, SeatEntity& seat, CardEntity& open, const int32_t pair[2], int32_t type,
              const int32_t* extras, int extraCount);
// The claiming seat must discard now: phase, turn and clock.
void TurnToClaimer(TableScene& scene, int seat);
int TurnSeconds(TableScene& scene);
