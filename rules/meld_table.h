// The third class of the rules chain: a game of the mahjong family on top of
// the card table. Seats discard, claim discards into melds (peng, chi, fours),
// lay down concealed fours, lay aside bonus cards with replacements from the
// wall's tail, and win on a discard, on their own draw or by robbing a four.
// The host calls the entry operations in the order of play.
#pragma once
#include <vector>

#include "rules/card_table.h"
#include "rules/cards.h"
#include "rules/meld_records.h"
#include "rules/meld_state_records.h"
#include "rules/meld_table_records.h"
#include "rules/win_result.h"

// Adds the claiming, melding and winning rules of a hand on top of the card table, as virtual
// steps that a further layer can replace one by one. A claim arrives as a ClaimRecord and has
// separate operations for validation, waiting on other seats, execution and follow-up work.
// Per-seat claim options and the robbing fields carry state between those calls. A win claim goes
// through ValidateHuClaim and then SettleHuClaim, which leaves scores and results per seat for
// WinSituation to read. Hand tests work on counts per kind, together with the indicator card, the
// second wildcard card and the option bits.
class MeldTable : public CardTable {
public:
    MeldTable(int tableId, int roomCode, int levelScale, int chairCount, DWORD options, int reserved,
              int chairCounterCap, int deckSize, int copiesPerKind, int handCapacity, int setAsideCount,
              int kindBoundA, int valuesPerShape, int kindBoundB, const int* extraTable, int turnSeconds,
              int reportA, int reportB, int bidTop, int bidBottom, int bidDefault, int actionSeconds,
              int reportValue, int scoreOptions, int scoreOptions2, const CardCallbacks& callbacks);
    ~MeldTable() override;

    // Overrides of earlier layers.
    void Reset(int full) override;
    int AfterDeal() override;
    int RollDice() override;
    int StartGame(int* outChair, const StartParameters& params) override;
    int GetStateSize() override;
    int FillState(void* record, int size, int chair, int flag) override;
    int GetResultSize() override;
    int FillResult(ResultRecord* record, int hostA, int hostB) override;  // record of 832 bytes
    int ChooseFirstBanker() override;
    int NextBanker(const ResultRecord* record, int hostB) override;
    DWORD MarkPlaying() override;
    int SettleScores(ResultRecord* record, int hostA, int hostB, int* points) override;
    int IsWinnerSide(const ResultRecord* record, int hostA, int chair) override;
    int AdjustResults(ResultRecord* record, int hostA, int* scoreChanges, int* depositChanges) override;
    int Negate(int value) override;
    int PrepareRecord(void* record) override;  // kMoveRecordInts ints
    int WallStart() override;
    int IndicatorIndex() override;
    int IndicatorCard() override;
    int FirstReceiver() override;
    int CardsPerSeat() override;
    int Deal() override;
    int RemoveCards(int seat, const int* list) override;
    int IsIndicatorKind(int id) override;
    int ShapeOf(int id) override;
    int ValueOf(int id) override;
    DWORD SetStatusBit100() override;
    int AdvanceTurnToCards() override;
    int IsTurnTimedOut() override;
    int CopyCounts(int first, const int* source, int third, int fourth, int* target) override;

    // Records (slots 195, 196): MeldStartInfo and MeldListRecord in this layer.
    virtual int FillStartInfo(void* record);
    virtual int FillMeldList(void* record);
    // Bankers (197, 198): the record is the 832-byte MeldResultRecord.
    virtual int ChooseNextBanker(const ResultRecord* record, int hostB);
    virtual int CountBankerRepeat(const ResultRecord* record, int hostB);
    virtual int WildcardAfter(int card);
    virtual int CountSeatWildcards(int seat);
    virtual int TestBonusCard(int card);

    // Turn phases (202..210).
    virtual DWORD EnterWaitForDraw();
    virtual int AdvanceTurn();
    virtual DWORD EnterPengPhase(int seat);
    virtual int GiveTurnAfterPeng(int seat);
    virtual DWORD EnterChiPhase(int seat);
    virtual int GiveTurnAfterChi(int seat);
    virtual DWORD EnterFourPhase(int seat);
    virtual int GiveTurnAfterFour(int seat);
    virtual int IsActionTimedOut(int seat, DWORD* elapsed);

    // Draws (211..213).
    virtual int CanDraw(int seat);
    virtual int DrawCard(int seat);  // a deck index, -1
    virtual int BurnCard();

    // Claims: validations and waits (214..236).
    virtual int MayActOnCard(int seat, int source);
    // Looks at the stopped bit of m_status alone and ignores the record; CheckPlayOpenB gives its
    // answer by the same test.
    virtual int CheckPlayOpenA(const ClaimRecord* record);
    virtual int ValidateFour(const ClaimRecord* record);
    virtual int CheckPlayOpenB(const ClaimRecord* record);
    virtual int ValidatePeng(const ClaimRecord* record);
    virtual int ValidateChiSimple(const ClaimRecord* record);
    virtual int ValidateFourFromThree(const ClaimRecord* record);
    virtual int ValidateConcealedFour(const ClaimRecord* record);
    virtual int ValidateFourFromShown(const ClaimRecord* record);
    virtual int ValidateBonusCard(const ClaimRecord* record);
    // A result of 1 is temporary: it can turn to 0 through the passing of time alone, once the
    // claim window has run out, so the same claim may be asked about again.
    virtual int MustWaitPeng(const ClaimRecord* record);
    virtual int MustWaitAction(const ClaimRecord* record);
    virtual int MustWaitFour512(const ClaimRecord* record);
    virtual int MustWaitFourMove(const ClaimRecord* record);
    virtual int ValidateHuClaim(const ClaimRecord* record);
    // For an exposed four the robbed card still lies on the table as the source's discard; for an
    // added four, tested by CanRobAddedFour, it is still in the maker's hand.
    virtual int CanRobExposedFour(int claimant, int source, int card);
    virtual int CanRobAddedFour(int claimant, int source, int card);
    virtual int CanWinOnDiscard(int claimant, int source, int card);
    virtual int CanWinSelfDrawn(int claimant, int source, int card);
    // Returns 0 and leaves the claim options as they are, so passing does not by itself release
    // seats that wait on this one.
    virtual int Pass(int seat, int source);
    virtual int Reserved234(const ClaimRecord* record);
    // Stores the card, its source, the four's maker and the start tick that the robbing checks
    // compare against. It returns 0 even after opening a window, whereas CloseRobbingWindow
    // returns 1.
    virtual int OpenRobbingWindow(const ClaimRecord* record);
    virtual int Reserved236(const ClaimRecord* record);

    // Executions (237..251).
    virtual int ExecutePeng(const ClaimRecord* record);
    virtual int ExecuteChi(const ClaimRecord* record);
    virtual int ExecuteFourFromThree(const ClaimRecord* record);
    virtual int ExecuteConcealedFour(const ClaimRecord* record);
    virtual int ExecuteFourFromShown(const ClaimRecord* record);
    virtual int LayAsideBonusCard(const ClaimRecord* record);
    virtual int DrawFromTail(int seat);  // a card id, -1
    virtual int FirstBonusCardOfSeat(int seat);
    virtual int ReplaceBonusCard(int seat, int card);
    virtual int AfterPeng(const ClaimRecord* record);
    virtual int AfterChi(const ClaimRecord* record);
    virtual int AfterFourFromThree(const ClaimRecord* record);
    virtual int AfterConcealedFour(const ClaimRecord* record);
    virtual int AfterFourFromShown(const ClaimRecord* record);
    virtual int AfterBonusCard(const ClaimRecord* record);

    // Hu settlement (252..256).
    virtual int SettleHuClaim(const ClaimRecord* record);
    // Needs the robbing window still open, because the four's maker is read from m_robFourSeat,
    // which CloseRobbingWindow sets to -1.
    virtual int SettleRobbedExposedFour(int claimant, int source, int card);
    virtual int SettleRobbedAddedFour(int claimant, int source, int card);
    // The claimant argument is ignored: one claim makes all seats other than the source be scored,
    // so a seat that sent no claim can win too.
    virtual int SettleWinOnDiscard(int claimant, int source, int card);
    virtual int SettleSelfDrawnWin(int claimant, int source, int card);

    // Discards and the wall (257..261).
    virtual int OnWildcardDiscarded(int seat, int card);
    virtual int OnOtherDiscarded(int seat, int card);
    virtual int IsWallExhausted(int seat);
    virtual int IsTailExhausted(int seat);
    virtual int KongEndsTurn(int seat);

    // Options and win tests (262..275).
    virtual int ClaimOptions(int seat, int card, WinResult* scratch, int request);
    // Returns a value that ClaimOptions ORs with those of the other claim tests, so a replacement
    // must return bits that do not collide with theirs.
    virtual int CanPeng(int seat, int card);
    // Tests 1, then 4, then 2 in `which` and answers for the first one found; the answers are not
    // combined. With 5, the three-in-hand test runs and the concealed one does not.
    virtual int FourMoveOption(int seat, int card, int which);
    // The row packs a list and a seat as list times kMeldSeats plus seat, so a plain seat number
    // means list 0.
    virtual int HasShownMeldOfKind(int row, int card);
    virtual int CanChi(int seat, int card);
    virtual int CanLayAsideBonus(int seat, int card);
    virtual int IsDealtHandWin(int seat, int card);
    // Accepts a null result, in which case the details go to a local and just the return value
    // remains.
    virtual int IsBasicWin(int seat, int card, WinResult* result, int situation);
    virtual int IsWin(int seat, int card, WinResult* result, int situation);
    // Returns the best score found rather than a yes or no, and 0 when no pattern scores above 0.
    virtual int EvaluateWin(int seat, int card, WinResult* result, int situation);
    // Settlement scores hands through this call, so an override can change or refuse a claimed win
    // while EvaluateWin stays as it is.
    virtual int EvaluateClaimWin(int seat, int card, WinResult* result, int situation);
    virtual int ScoreWin(int seat, int card, WinResult* result, int situation);
    // Rebuilds m_outcome from the scores and results of the last settlement, so it must run after
    // SettleHuClaim and before the next one.
    virtual int WinSituation();
    virtual int ClaimReplyCode(int seat);

    // Settlement additions (276..278); changes are the record's settlement ints.
    virtual int SettleWinHook(ResultRecord* record, int hostA, int hostB, int* changes);
    virtual int ApplyPayForAll(ResultRecord* record, int hostA, int hostB, int* changes);
    virtual int SettleFinalHook(ResultRecord* record, int hostA, int hostB, int* changes);

    // Claim state and shown melds (279..286).
    virtual int CloseRobbingWindow();
    virtual int ClearClaimOptions();
    virtual int SeatsThatCanWin(const ClaimRecord* record, int* out);  // out of 8
    virtual int ShowsThree(int seat, const int* cards, int n);
    virtual int RemoveShownThree(int seat, const int* cards, int n);
    virtual int ShowsAddedFour(int seat, const int* cards, int n);
    virtual int IsSameKind(int cardA, int cardB);
    virtual int FindInList(const std::vector<int>& list, int card);

    // Shapes (287..293); a shape vector has 5 ints.
    virtual int CountShapes(const int* shapes);
    virtual int ShapeOfKind(int kind, int flag);
    virtual int CountResultShapes(int seat, int card, const WinResult* result, int situation, int flag, int* shapes);
    virtual int CountShownShapes(int seat, int flag, int* shapes);
    virtual int HasShownMelds(int seat);
    virtual int ShownAll258(int seat);
    // The word goes to AnyWinPattern and to the win testers as their last argument, which is how
    // melds on the table can influence the patterns that count.
    virtual int ShownMeldPermissions(int seat);

    // Scoring extras (294..310): each returns its bit (also OR-ed into the
    // result's flag word) or 0.
    virtual int ScoreHeavenlyHand(int seat, int card, WinResult* result, int situation);
    virtual int ScoreEarthlyHand(int seat, int card, WinResult* result, int situation);
    virtual int ScoreBankerWin(int seat, int card, WinResult* result, int situation);
    virtual int ScoreAllThrees(int seat, int card, WinResult* result, int situation);
    virtual int ScoreOneSuit(int seat, int card, WinResult* result, int situation);
    virtual int ScoreMixedOneSuit(int seat, int card, WinResult* result, int situation);
    virtual int ScoreHonoursOnly(int seat, int card, WinResult* result, int situation);
    virtual int ScoreNoWildcard(int seat, int card, WinResult* result, int situation);
    virtual int ScoreWildcardsInPlace(int seat, int card, WinResult* result, int situation);
    virtual int ScoreThreeWildcards(int seat, int card, WinResult* result, int situation);
    virtual int ScoreFourWildcards(int seat, int card, WinResult* result, int situation);
    virtual int ScoreAfterFour(int seat, int card, WinResult* result, int situation);
    virtual int ScoreSingleCardWait(int seat, int card, WinResult* result, int situation);
    virtual int ScoreLastWallCard(int seat, int card, WinResult* result, int situation);
    virtual int ScoreWildcardStreak(int seat, int card, WinResult* result, int situation);
    virtual int ScoreConcealedHand(int seat, int card, WinResult* result, int situation);
    virtual int ScoreAllShownWin(int seat, int card, WinResult* result, int situation);

    // Construction parameters.
    int m_actionSeconds;
    int m_reportValue;
    int m_scoreOptions;  // also the pattern word of the win evaluation
    int m_scoreOptions2;
    int m_zeroReported[2] = {};

    // Hand fields.
    int m_anyChairBit1 = 0;
    int m_bankerRepeat = 1;
    // Passed beside m_indicatorCard to the tests on counts and on listed cards; -1 until it is
    // set.
    int m_wildcardCardB = -1;
    int m_frontTaken = 0;
    int m_tailTaken = 0;
    int m_frontPos = 0;
    // Bits per seat, 0 meaning that the seat has no claim open. Another seat's nonzero entry can
    // block MayActOnCard, hold up a claim or keep the next seat from drawing.
    int m_claimOptions[kMeldSeats] = {};
    int m_claimFlags[kMeldSeats] = {};
    // -1 while no robbing window is open. The robbing checks accept card ids from 0 up, so -1
    // cannot match a claim.
    int m_robCard = -1;
    // Seat making the four: it may not rob the card, and it is booked as the loser if another seat
    // does.
    int m_robFourSeat = -1;
    // Seat the robbed card comes from: the discarder for an exposed four, the maker itself for an
    // added one.
    int m_robSource = -1;
    int m_wildDiscards[kMeldSeats] = {};
    // Together with m_streakCount and kOptionWildcardRun it makes RunRuleBlocks refuse peng, chi
    // and fours on a discard; -1 means no streak.
    int m_streakSeat = -1;
    int m_streakCount = 0;
    int m_fourChain = 0;
    // Start of the wait in MustWaitFourMove; the other waits count from m_removeTick.
    DWORD m_robTick = 0;
    // The outer index is the list and the inner one the seat. The test for adding a card to a
    // shown three looks in list 0.
    std::vector<MeldRecord> m_meldLists[kMeldListCount][kMeldSeats];
    std::vector<int> m_discardList[kMeldSeats];
    std::vector<int> m_bonusList[kMeldSeats];
    int m_pengFed[kMeldSeats][kMeldSeats] = {};  // [source][claimant]
    int m_chiFed[kMeldSeats][kMeldSeats] = {};
    int m_fourFed[kMeldSeats][kMeldSeats] = {};
    int m_drawCount[kMeldSeats] = {};
    // Above 0 means the seat won. SettleHuClaim zeroes all entries first, so an old winner cannot
    // be counted again.
    int m_winScore[kMeldSeats] = {};
    // Read an entry as a win just when the same seat's score is above 0; a settlement without a
    // winner puts the earlier contents back.
    WinResult m_winResult[kMeldSeats] = {};
    int m_huLoser = -1;
    // Lowest chair number among the winners, which need not be the winner nearest to the loser.
    int m_huFirstWinner = -1;
    int m_huWinnerCount = 0;
    int m_huCard = -1;

protected:
    // A seat that may index the per-seat arrays of this layer.
    bool MeldSeat(int seat) const { return seat >= 0 && seat < kMeldSeats && seat < m_chairCount; }
    // The seat's counts with a 65th int for the card's kind; situation bit 2
    // takes the card out of the hand first.
    void PrepareCounts(int seat, int card, int situation, int* counts65);
    void AppendMeldRecord(int list, int seat, const int* cards, int n, int fromSeat);
    void RemoveFromDiscards(int seat, int card);
    // Takes a card from the seat's counts; negative ids are no card and are ignored.
    void TakeCard(int seat, int card);
    // A discard keeps its discarder as holder, so the holder and the card state must both match.
    bool CardOnTable(int card, int source);
    bool CardInHand(int card, int seat);
    bool RunRuleBlocks() const;
    bool WithinClaimWindow(DWORD since) const;
    // Leaves out the claimant but not the source, and goes by the stored options without
    // evaluating a hand.
    int OtherSeatHoldsOption(const ClaimRecord* record, int options);
    // Evaluates the other hands afresh instead of reading m_claimOptions, and leaves out both
    // claimant and source.
    int OtherSeatCanRobFour(const ClaimRecord* record, DWORD since);
};
