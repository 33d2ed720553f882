/*
 * Checks how a Zi Pai table is built, dealt and started, and how the start information gets its
 * welfare id. The deal tests use the game's own shuffle and deal instead of the fixture's stacked
 * deck, then follow the cards through the deck records and the counts per seat. The last test
 * steers the lookup through an ini file that it changes step by step.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/base/ini_file.h"
#include "rules/cards.h"
#include "rules/random_source.h"
#include "rules/client_rules.h"
#include "rules/zipai_rules.h"
#include "tests/rules/zipai_rules_fixture.h"

namespace {

using zipai_test::ZiPaiTable;

TEST(ClientRules, BuildsTheTableAndInstallsTheCardCallbacks)
{
    ZiPaiRules& rules = ClientRules();
    EXPECT_EQ(&rules, &ClientRules());
    EXPECT_EQ(rules.m_chairCount, 3);
    EXPECT_EQ(rules.m_deckSize, 80);
    EXPECT_EQ(rules.m_actionSeconds, 30);
    // Ids 0 to 39 are small and 40 to 79 big, so the ends of both halves are probed: 39 is small
    // 10, 40 is big 1.
    EXPECT_EQ(CardKindIndex(0, 0), 1);
    EXPECT_EQ(CardKindIndex(39, 0), 10);
    EXPECT_EQ(CardKindIndex(40, 0), 11);
    EXPECT_EQ(CardKindIndex(79, 0), 20);
}


TEST_F(ZiPaiTable, DealsTwentyEachAndTheBankerTwentyOneFromPositionZero)
{
    // A real shuffle, then the game's own deal.
    rules = CreateClientRules();
    rules->m_banker = 0;
    rules->m_firstReceiver = 0;
    rules->Shuffle();
    ASSERT_EQ(rules->CheckDeck(), 1);
    rules->m_wallStart = rules->WallStart();
    ASSERT_EQ(rules->m_wallStart, 0);
    ASSERT_EQ(rules->CardsPerSeat(), 20);
    rules->Deal();
    // A reference, so the states read after DrawCard are current.
    const auto& deck = rules->m_deck;
    for (int p = 0; p < 60; ++p) {
        // The turn goes 0, 2, 1, so position 1 belongs to seat 2.
        const int expected = p % 3 == 0 ? 0 : p % 3 == 1 ? 2 : 1;
        EXPECT_EQ(deck[p].holder, expected) << p;
        EXPECT_EQ(deck[p].state, kCardInHand) << p;
    }
    EXPECT_EQ(deck[60].holder, 0);
    for (int p = 61; p < 80; ++p) EXPECT_EQ(deck[p].state, kCardInWall) << p;
    EXPECT_EQ(SumIntArray(rules->m_seatCounts[0], 64), 21);
    EXPECT_EQ(SumIntArray(rules->m_seatCounts[1], 64), 20);
    EXPECT_EQ(SumIntArray(rules->m_seatCounts[2], 64), 20);
    EXPECT_EQ(rules->DrawCard(2), 61);
    EXPECT_EQ(deck[61].state, -3);
    EXPECT_EQ(SumIntArray(rules->m_seatCounts[2], 64), 20);  // turned up, not taken
    // The wall moves on even though the first card was not taken.
    EXPECT_EQ(rules->DrawCard(2), 62);
}

TEST_F(ZiPaiTable, StartGameDealsTheZiPaiWayAndChecksTheOpening)
{
    rules = CreateClientRules();
    SeatUsers();
    // A fixed sequence: dice, deck and banker are all repeatable.
    SequenceRandomSource source({0});
    ScopedRandomSource installed(source);
    StartParameters params;
    params.maxScore = 1000000;
    params.maxConsecutiveStarts = 100;
    params.maxHandsPerSeries = 100;
    int chair = -1;
    ASSERT_EQ(rules->StartGame(&chair, params), kStartOk);
    ASSERT_EQ(rules->m_deck.size(), 80u);
    EXPECT_EQ(rules->CheckDeck(), 1);
    const int banker = rules->m_banker;
    // A concealed four has left the counts, so its 4 cards are added back. A seat other than the
    // banker with one such four and a replacement card counts 20 - 4 + 1 = 17, and 17 + 4 = 21.
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(SumIntArray(rules->m_seatCounts[s], 64) + 4 * static_cast<int>(rules->m_meldLists[kListConcealedFour][s].size()),
                  s == banker ? 21 : 20 + (rules->m_replacementCard[s] >= 0 ? 1 : 0))
            << s;
    EXPECT_EQ(rules->m_deck[60].holder, banker);
    EXPECT_EQ(rules->m_wallStart, 0);
    EXPECT_EQ(rules->m_indicatorIndex, -1);
    EXPECT_NE(rules->m_status & kStatusPlaying, 0u);
}

TEST(ZiPaiStartInfo, WelfareIdOnlyWhileTheWelfareIsActive)
{
    std::unique_ptr<ZiPaiRules> rules = CreateClientRules();
    rules->m_tableId = 7;
    const std::string ini = rules->ServerIniPath();
    std::remove(ini.c_str());
    // The same record is filled again each time, so the final -1 shows that FillStartInfo
    // overwrites an earlier 42.
    StartInfo info{};
    rules->FillStartInfo(&info);
    EXPECT_EQ(info.welfareId, -1);
    ASSERT_TRUE(WritePrivateProfileString("WelfareID", "7", "42", ini.c_str()));
    rules->FillStartInfo(&info);
    EXPECT_EQ(info.welfareId, -1);  // no "SoapWelfare" section
    WritePrivateProfileString("SoapWelfare", "IsActive", "1", ini.c_str());
    rules->FillStartInfo(&info);
    EXPECT_EQ(info.welfareId, 42);
    WritePrivateProfileString("SoapWelfare", "IsActive", "0", ini.c_str());
    rules->FillStartInfo(&info);
    EXPECT_EQ(info.welfareId, -1);
    std::remove(ini.c_str());
}

}  // namespace
