// The hand's score changes reach the score board when the settlement box
// follows the hu display without a card to turn up.
#include <gtest/gtest.h>

#include <cstring>

#include "client/ad_history_view.h"
#include "client/hand_end.h"
#include "client/zipai_data_store.h"
#include "tests/client/right_column_fixture.h"

namespace {

class HandScores : public coltest::RightColumnTest {
protected:
    void SetUp() override
    {
        RightColumnTest::SetUp();
        frame = OpenEnteredFrame();
        ASSERT_NE(frame, nullptr);
        const int zero[3] = {0, 0, 0};
        Board().SetHandScores(zero, zero);
    }
    CAdHistoryView& Board() { return *dynamic_cast<CAdHistoryView*>(frame->GetAdPane()); }
    // A hu with these score changes and undrawn cards, in the store.
    void EndHand(int undrawn)
    {
        HandEndRecord r{};
        const int32_t changes[3] = {240, -120, -120};
        std::memcpy(reinterpret_cast<BYTE*>(&r) + 320, changes, sizeof changes);
        r.undrawnCount = undrawn;
        app->GetDataStore()->SetHandEnd(r);
    }
    std::vector<int> Hand() { return std::vector<int>(Board().m_handScores, Board().m_handScores + 3); }
    CMainFrame* frame = nullptr;
};

TEST_F(HandScores, AHuWithoutUndrawnCardsStillReachesTheBoard)
{
    TableScene& scene = *app->GetScene();
    EndHand(0);
    scene.m_phase = kPhaseHandEnded;
    scene.ShowSettlement();
    EXPECT_EQ(Hand(), (std::vector<int>{240, -120, -120}));
}

}  // namespace
