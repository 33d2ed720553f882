// The meld layer's winning-hand evaluation and claim tests: free functions on
// 64-entry count vectors for a general draw-and-discard tile game (three suits
// 1-9, 11-19, 21-29, honours 31-37, bonus kinds from 40, up to two wildcard
// cards). They read the installed card callbacks and never change the
// caller's vectors. R is the table's option word, P the pattern word that
// enables special hands, E the evaluation flags of the win.
#pragma once
#include "platform/base/win_types.h"
#include "rules/win_result.h"

// Option bits of R read by the evaluation.
constexpr DWORD kRuleWildcards = 0x1;
constexpr DWORD kRuleSubstitute = 0x4;
constexpr DWORD kRuleWildcardAsFace = 0x8;
constexpr DWORD kRuleHonourRuns = 0x20;
constexpr DWORD kRuleNoChi = 0x100;
constexpr DWORD kRuleNoWinOnDiscard = 0x200;
constexpr DWORD kRuleNoWinOnRobbed = 0x400;
constexpr DWORD kRuleSingleWaitNoWildOnRob = 0x4000;
constexpr DWORD kRuleSevenHonoursNoWild = 0x400000;
constexpr DWORD kRuleSingleWaitWildSelfOnly = 0x1000000;
constexpr DWORD kRulePairToThreeWildSelfOnly = 0x2000000;
constexpr DWORD kRuleClosedWaitWildSelfOnly = 0x4000000;
constexpr DWORD kRuleEdgeWaitWildSelfOnly = 0x8000000;

// Results of the claim tests.
constexpr int kClaimTestPeng = 1;
constexpr int kClaimTestFour = 2;
constexpr int kClaimTestChi = 4;
constexpr int kClaimTestWin = 8;
constexpr int kClaimTestBonus = 16;

// --- Card and count functions ----------------------------------------------

void ClearCardQuad(int* four);
// Shape × 10 + value of a card, or 0 when it has no valid shape or value.
int CardKindOrZero(int card, DWORD R);
// The smallest card id 0..167 of the kind, else -1.
int FirstCardOfKind(int kind, DWORD R);
int SameKind(int cardA, int cardB, DWORD R);
int CollectSameKind(const int* list, int n, int card, int* out, int capacity, DWORD R);
int CollectKind(const int* list, int n, int kind, int* out, int capacity, DWORD R);
int IsWildcardCard(int card, int A, int B, DWORD R);
// Count at wildcard kind A (0 without wildcards); adds the count at kind B to *countB.
int CountWildcardsHeld(const int* counts, int A, int B, int* countB, DWORD R);
int WildcardKinds(int A, int B, int* kindA, int* kindB, DWORD R);

// --- Claim tests and their list forms ---------------------------------------

int CanPengCounts(const int* counts, int card, int A, int B, DWORD R);
int CanKongCounts(const int* counts, int card, int A, int B, DWORD R);
int FindConcealedFour(const int* counts, int A, int B, DWORD R, int* kind);
int IsBonusCardHeld(const int* counts, int card, int A, int B, DWORD R);
int CanChiCounts(const int* counts, int card, int A, int B, DWORD R);

// Each fills out (n entries) with -1 first, then with the cards found.
int PengCardsFromList(const int* list, int n, int card, int* out, int A, int B, DWORD R);
int KongCardsFromList(const int* list, int n, int card, int* out, int A, int B, DWORD R);
int ConcealedFourFromList(const int* list, int n, int* out, int A, int B, DWORD R);
int ChiPairsFromList(const int* list, int n, int card, int* out, int A, int B, DWORD R);

// --- Small tests --------------------------------------------------------------

int IsBonusCard(int card, int A, int B, DWORD R);
int IsSubstituteCard(int card, int A, int B, DWORD R);
int SumBonusCounts(const int* counts, int A, int B, DWORD R);
int IsPairKind258(int kind);
int WildcardTotal(int freeA, int freeB);
int CountFourMelds(const WinResult& result);
int CountWildcardSlots(const WinResult& result);
int IsMeldValidAsNatural(const WinMeld& meld, int A, int B, DWORD R);
int CountNaturalValidWildcardMelds(const WinResult& result, int A, int B, DWORD R);
// Tail positions in stacks of two counted back from start; a position equal
// to skip is passed over (*skipped = 1). Advances *step.
int NextTailWallIndex(int start, int skip, int wallLength, int* step, int* skipped);

// --- Free wildcards and meld lists ------------------------------------------

// Adds the card (when it has a valid kind) and moves the wildcards out into
// the free piles; returns free A. counts is the caller's working copy.
int ExtractWildcards(int* counts, int card, int A, int B, int* winningKind, DWORD R, bool asCards, int* freeB);
int TakeWildcards(int n, int* freeA, int* freeB);
int TakeOneWildcard(int* usedA, int* usedB, int kindA, int kindB);
int AppendMeld(WinResult& result, int type, int kind, int usedA, int usedB, int kindA, int kindB, int wildcardPosition,
               int runGap);
int AppendMeldKinds(WinResult& result, int type, int slot1, int slot2, int slot3, int slot4);
int AppendWildcardMeld(WinResult& result, int type, int usedA, int usedB, int kindA, int kindB);
void MergeWinResult(WinResult& into, const WinResult& from);

// --- Evaluation -----------------------------------------------------------------

int DecomposeHand(const int* counts, int freeA, int freeB, int kindA, int kindB, int winningKind, DWORD R, DWORD P,
                  WinResult& result, int pairUsed);
int DecomposeWinShape(const int* counts, int freeA, int freeB, int A, int B, int winningKind, DWORD R, DWORD P,
                      WinResult& result, DWORD E);
// counts without the winning card; card -1 for none.
int IsWinningHand(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E);

// The eleven testers, in the order the evaluation runs them; each returns 8
// and sets its flag, or 0. permissions matters to the last two only.
using WinTester = int (*)(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E,
                          DWORD permissions);
int WaitPairedWithWildcard(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E,
                           DWORD permissions);
int WaitSingle(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E,
               DWORD permissions);
int WaitPairToThree(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E,
                    DWORD permissions);
int WaitClosed(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E,
               DWORD permissions);
int WaitEdge(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E,
             DWORD permissions);
int WaitTwoSided(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E,
                 DWORD permissions);
int HandSevenPairs(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E,
                   DWORD permissions);
int HandThirteenApart(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E,
                      DWORD permissions);
int HandSevenHonours(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E,
                     DWORD permissions);
int HandAllHonours(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E,
                   DWORD permissions);
int HandAll258(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E,
               DWORD permissions);

constexpr int kWinTesterCount = 11;
extern const WinTester kWinTesters[kWinTesterCount];
// The first six testers accept only when the whole hand wins (IsWinningHand
// with the same arguments): a caller that runs them all may test it once.
constexpr int kWaitTesterCount = 6;

// 8 at the first tester that accepts (its record in result), else 0.
int AnyWinPattern(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E,
                  DWORD permissions);
