// The last class of the rules chain: the Zi Pai game for three seats with the
// 80-card deck. Each seat is dealt 20 cards, the banker 21; seats chi, peng and
// make fours on discards and turned-up cards, and win with at least 15 hu-xi
// (10 under the ten-hu-xi rule). The host drives it; the client builds one only
// for the card callbacks its constructor installs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "rules/meld_table.h"
#include "rules/zipai_rules_evaluation.h"
#include "rules/zipai_rules_scoring.h"
#include "rules/zipai_state_records.h"

// A claim as the Zi Pai layer reads it: the meld layer's first nine ints, then
// for a chi up to two further combinations (one card of the offered kind and
// two hand cards each) with their number; for a four, int 9 is the move word.
struct ZiPaiClaimRecord {
    std::int32_t head[3];
    std::int32_t claimant;
    std::int32_t source;
    std::int32_t card;
    std::int32_t listed[3];
    std::int32_t further[2][3];  // further[0][0] is the move word of a four
    std::int32_t furtherCount;
};
static_assert(sizeof(ZiPaiClaimRecord) == 16 * 4);

ClaimRecord ToClaimRecord(const ZiPaiClaimRecord& claim);

// Appends a random order of 0..n+extra-1 to the list; returns 1.
int ShuffleCards(std::vector<int>& list, int n, int salt, int extra);
// A hook that would keep a card out of the shuffled deck; never in this game.
int IsCardExcluded(int index, int unused);
// Sorts n ints ascending.
int SortInts(int* list, int n);

// Opening flags of a dealt hand.
constexpr int kOpeningDealtWin = 0x1000000;
constexpr int kOpeningManySets = 0x2000000;  // three fours or five threes
constexpr int kOpeningDoubleSweep = 0x4000000;

// Refused-claim types.
constexpr int kRefusePeng = 0;
constexpr int kRefuseChi = 1;
constexpr int kRefuseHu = 2;

// Own-card meld options written into the seat's option word.
constexpr int kOwnOptionThree = 16;
constexpr int kOwnOptionThreeAfterPass = 32;
constexpr int kOwnOptionFourFromThree = 0x40;
constexpr int kOwnOptionFourFromOwnThree = 0x80;
constexpr int kOwnOptionManyFours = 0x800;

// A four's move word gets this mark when its maker does not discard next.
constexpr int kMoveNoDiscard = 0x800;

// First chair flag word bit: the ten-hu-xi rule.
constexpr DWORD kChairFlagTenHuXi = 0x8;

constexpr int kZiPaiCardsPerSeat = 20;
constexpr int kZiPaiBankerExtraPosition = 60;
constexpr int kZiPaiRefusedKinds = 21;
constexpr int kGameMessageFirst = 19840324;
constexpr int kGameMessageLast = 19840335;

class ZiPaiRules : public MeldTable {
public:
    ZiPaiRules(int tableId, int roomCode, int levelScale, int chairCount, DWORD options, int reserved,
               int chairCounterCap, int deckSize, int copiesPerKind, int handCapacity, int setAsideCount,
               int kindBoundA, int valuesPerShape, int kindBoundB, const int* extraTable, int turnSeconds,
               int reportA, int reportB, int bidTop, int bidBottom, int bidDefault, int actionSeconds,
               int reportValue, int scoreOptions, int scoreOptions2, const CardCallbacks& callbacks);
    ~ZiPaiRules() override;

    // Overrides of earlier layers: hand frame, bankers, records.
    void Reset(int full) override;
    int AfterDeal() override;
    int GetTableStateSize() override;
    int FillTableState(void* record, int size, int chair, int flag) override;
    int GetDealRecordSize() override;
    int FillDealRecord(void* record, int size, int chair, int flag) override;
    int GetResultSize() override;
    int FillResult(ResultRecord* record, int hostA, int hostB) override;  // a HandEndRecord
    int AssignTeams() override;
    int Equals(int a, int b) override;
    int IsPlaying() override;
    int GiveTurnToBanker() override;
    int ChooseFirstBanker() override;
    DWORD MarkPlaying() override;
    int SettleScores(ResultRecord* record, int hostA, int hostB, int* points) override;
    int IsWinnerSide(const ResultRecord* record, int hostA, int chair) override;
    int NextFirstReceiver(const ResultRecord* record, int hostB) override;
    int FillStartInfo(void* record) override;
    int FillMeldList(void* record) override;
    int ChooseNextBanker(const ResultRecord* record, int hostB) override;
    int Negate(int value) override;

    // The deck and the deal: the whole deal runs from wall position 0.
    int WallStart() override;
    int IndicatorIndex() override;
    int IndicatorCard() override;
    int CardsPerSeat() override;
    int Deal() override;
    int Shuffle() override;
    int CheckDeck() override;
    int RemoveCards(int seat, const int* list) override;
    int ShapeOf(int id) override;
    int ValueOf(int id) override;
    int DrawCard(int seat) override;
    virtual int CardsPerDealRound();
    virtual int DealCards();
    virtual int BuildCardArrayFromHands(const int hands[3][32], const int* wall);

    // Turn and claim state.
    DWORD EnterWaitForDraw() override;
    int AdvanceTurn() override;
    int CanDraw(int seat) override;
    int MayActOnCard(int seat, int source) override;
    int CopyCounts(int first, const int* source, int third, int fourth, int* target) override;
    int CloseRobbingWindow() override;

    // Claim options and tests.
    int ClaimOptions(int seat, int card, WinResult* scratch, int request) override;
    int CanPeng(int seat, int card) override;
    int FourMoveOption(int seat, int card, int which) override;
    int CanChi(int seat, int card) override;
    virtual int IsClaimAllowed(int seat, int card, int type);
    virtual int PassedPengOn(int seat, int card);

    // Waiting and validation.
    int MustWaitPeng(const ClaimRecord* record) override;
    int MustWaitAction(const ClaimRecord* record) override;
    int MustWaitFour512(const ClaimRecord* record) override;
    int MustWaitFourMove(const ClaimRecord* record) override;
    virtual int MustWaitChi(const ClaimRecord* record);
    int ValidatePeng(const ClaimRecord* record) override;
    int ValidateChiSimple(const ClaimRecord* record) override;
    virtual int ValidateChi(const ZiPaiClaimRecord* record);
    int ValidateFourFromThree(const ClaimRecord* record) override;
    int ValidateFourFromShown(const ClaimRecord* record) override;
    int ValidateHuClaim(const ClaimRecord* record) override;
    int AfterPeng(const ClaimRecord* record) override;
    int AfterFourFromThree(const ClaimRecord* record) override;
    virtual int RecordClaimSource(const ClaimRecord* record);

    // Priority, pass and executions.
    virtual int ClaimPriority(int seat, int source, int bits);
    int Pass(int seat, int source) override;
    int ExecutePeng(const ClaimRecord* record) override;
    virtual int ExecuteChiCombos(const ZiPaiClaimRecord* record);
    int ExecuteFourFromThree(const ClaimRecord* record) override;
    int ExecuteFourFromShown(const ClaimRecord* record) override;
    virtual int ExecuteFourFromHand(int card, int seat);
    virtual int ExecuteFourFromOwnThree(int index, int seat, int card);
    int LayAsideBonusCard(const ClaimRecord* record) override;
    virtual int ShowDrawnCard(int seat, int card);
    virtual int MeldOwnThree(int card, int seat);

    // Melds of a seat.
    virtual int AddMeld(int seat, const MeldRecord& meld);
    virtual int OwnCardMeldOption(int seat, int card);
    virtual int OpeningDoubleSweep(int seat, int* fourA, int* fourB);
    virtual int OpeningSweep(int seat, int kind, int* four);
    virtual int CheckOpeningHands();
    virtual int CountFours(int seat);
    virtual int OtherHandCardsOfKind(int* out, int card, int seat);
    virtual int WallCards(int* out, int capacity);
    virtual int CountWinnerCardsOfKind(int card);
    virtual int HasLooseCard(int seat);
    virtual int SeatCards(int seat, int* out, int capacity);
    virtual int CountWithMelds(int seat, int* out, int flags);
    virtual int SortAscending(int* list, int n);
    virtual int AddMeldKinds(WinResult* result, int type, int a, int b, int c, int d);

    // Winning hands.
    int IsDealtHandWin(int seat, int card) override;
    int IsBasicWin(int seat, int card, WinResult* result, int situation) override;
    int IsWin(int seat, int card, WinResult* result, int situation) override;
    int EvaluateWin(int seat, int card, WinResult* result, int situation) override;
    int EvaluateClaimWin(int seat, int card, WinResult* result, int situation) override;
    int ScoreWin(int seat, int card, WinResult* result, int situation) override;
    int WinSituation() override;
    int SettleHuClaim(const ClaimRecord* record) override;
    int SeatsThatCanWin(const ClaimRecord* record, int* out) override;
    int ScoreConcealedHand(int seat, int card, WinResult* result, int situation) override;
    int ScoreAllShownWin(int seat, int card, WinResult* result, int situation) override;
    int ApplyPayForAll(ResultRecord* record, int hostA, int hostB, int* points) override;
    int SettleFinalHook(ResultRecord* record, int hostA, int hostB, int* points) override;
    virtual int CountHuXi(int seat, int card, WinResult* result, int situation);
    virtual int EvaluateHand(const int* counts, int card, WinResult* best, int flags, int seat);
    // One level of the winning-hand search (counts changed and restored in
    // place, current the melds laid so far): every complete split is scored
    // with CountHuXi and the best kept in best and *bestScore. Returns
    // kZiPaiTargetReached once a split reached target; otherwise the best score
    // at the top level and 0 below it. *depth counts the levels (a damaged
    // vector stops at kZiPaiDepthBound).
    virtual int DecomposeHand(int* counts, WinResult* best, int* bestScore, int pairUsed, int seat, int card,
                              WinResult* current, int flags, int target, int* depth);
    virtual int AddShownMeldsToResult(int seat, WinResult* result, int lists);
    virtual int BestWinOverAllCards(int seat, WinResult* out);
    virtual int IsPlayOpen();
    virtual int DeclareSelfDrawnWin(int seat);
    virtual int DeclareWin(int seat, int unused, int owner, int onDiscard);
    virtual int ScoreConcealedSets(int seat, int unused, WinResult* result, int situation);

    // Records and small queries.
    virtual int FillWinnerBlock(int seat, WinnerBlock* block, const WinResult* result);
    virtual int CountFourMelds(const WinResult* result);
    virtual int WeightedFourCount(int seat);
    virtual int IsGameMessageCode(int code);
    virtual int PointsProduct(const int* record, int n);
    virtual int SameWinMeld(WinMeld a, WinMeld b);
    virtual int AllSeatValuesZeroCode();
    virtual int ApplyHandResult(ResultRecord* record, int a, int b, int c, int d);
    virtual std::string ServerIniPath();
    virtual int Reserved311();
    virtual int Reserved330();
    virtual int Reserved334();

    // Fields of the Zi Pai layer (three seats).
    int m_shownHuXi[kMeldSeats] = {};
    std::vector<MeldRecord> m_shownMelds[kZiPaiSeats];
    MeldKindRecord m_meldKinds[kZiPaiSeats][kMeldKindSlots] = {};
    int m_meldCount[kZiPaiSeats] = {};
    int m_lastMeldCards[4] = {-1, -1, -1, -1};
    int m_bonusCount = 0;
    int m_pendingPriority[kMeldSeats] = {};
    int m_noOption[kMeldSeats] = {};
    int m_offerCard = -1;
    int m_offerSeat = -1;
    int m_passedPeng[kZiPaiSeats][kZiPaiRefusedKinds] = {};
    int m_openingFlag[kZiPaiSeats] = {};
    int m_replacementCard[kZiPaiSeats] = {-1, -1, -1};
    int m_sweptFours[kZiPaiSeats][2][4] = {};
    int m_lastDepositChange[kZiPaiSeats] = {};
    int m_totalDepositChange[kZiPaiSeats] = {};
    int m_refused[kZiPaiSeats][kZiPaiRefusedKinds][3] = {};
    int m_claimSources[kZiPaiSeats][4] = {};
    int m_searchTarget = kZiPaiSearchTarget;
    int m_situation = 0;
    // The move word of the last four laid, with kMoveNoDiscard when its maker
    // does not discard next (the claim record reaches the executions read-only).
    int m_lastFourMove = 0;

protected:
    bool ZiPaiSeat(int seat) const { return seat >= 0 && seat < kZiPaiSeats && seat < m_chairCount; }
    bool TenHuXiRule() const;
    int KindOfCard(int card) const;
    // -1 (no card) or the id of a card of the deck: what the win tests take.
    bool CardOrNone(int card) const;
    int* SeatCounts(int seat);
    ZiPaiHandQuery QueryFor(int seat, int card, int flags) const;
    void ClearClaimState();
    // What an offer of a card by the offering seat (a discard, or a card it
    // turned up) asks ClaimOptions for on behalf of seat.
    int OfferRequest(int seat, int offering, bool turnedUp);
    // The claim options the claim's card gave its claimant when it was
    // offered, hu left out (0 when the card is not on offer from the source).
    int OfferedBits(const ClaimRecord& record);
    // The claimant's counts without the kinds it holds three or four times
    // (never broken up for a chi or a peng).
    void CountsWithoutSets(int seat, int* out);
    void SetRefused(int seat, int kind, int type);
    bool DiscardsHoldOtherOfKind(int seat, int card);
    bool ChiVetoed(int seat, int card);
    int MustWaitWithClass(const ClaimRecord* record, int classBits, bool actionOnly);
    int ShownMeldIndexOfKind(int seat, int kind, int type) const;
    int ShownThreeBonus(int kind, int type) const;
    bool SeatHoldsListed(int seat, const int* cards, int n);
    bool PlayOpenForClaim();
    bool CardOnOffer(int card, int source);
    // P, S and O of a claim of the class, with both seats in range and the
    // class among the options the card's offer gave the claimant.
    bool ClaimIsSound(const ClaimRecord* record, int classBits);
    int ValidateChiClaim(const ZiPaiClaimRecord* record, bool checkTurn);
    void AfterFourTurn(int seat);
    void TakeClaimedIntoThree(const ClaimRecord& record, int handState, int claimedState, int type, int list);
    void MarkHandThreeForFour(int* three, int card, int seat);
    void MarkShownThreeForFour(const int* cards);
};
