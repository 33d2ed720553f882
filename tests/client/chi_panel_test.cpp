// The chi panel: the ways it lists to chi an open card, the further groups
// it asks for, the event it sends with the chosen cards, its hovers and
// drags, the faces on its buttons, and a screenshot with several choices.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/chi_panel.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/mouse_state.h"
#include "rules/client_rules.h"
#include "tests/client/flow_fixture.h"

namespace {

using flowtest::FlowTest;

std::vector<ChiTriple> Triples(int32_t open, std::vector<int32_t> hand)
{
    ClientRules();  // the card kinds come from the rules' card callbacks
    ChiChoice choices[kChiRowButtons];
    const int n = ListChiChoices(open, hand.data(), int(hand.size()), choices);
    std::vector<ChiTriple> out;
    for (int i = 0; i < n; ++i)
        out.push_back(choices[i].triple);
    return out;
}

// Ids: small value v is v-1 + 10k, big value v is 39+v + 10k (k = 0..3).
TEST(ChiChoices, EachKindPairOnceInHandOrder)
{
    struct Case {
        const char* what;
        int32_t open;
        std::vector<int32_t> hand;
        std::vector<ChiTriple> choices;
    };
    const std::vector<Case> cases = {
        {"fewer than two cards outside a kan", 0, {1, 11, 21, 2}, {}},
        {"no pair chis", 0, {5, 46}, {}},
        {"two copies each of 2 and 3 list the run once", 0, {1, 11, 2, 12}, {{0, 1, 2}}},
        {"2-7-10 and the run", 1, {6, 9, 0, 2}, {{1, 6, 9}, {1, 0, 2}}},
        {"one value of both shapes", 0, {40, 50, 44}, {{0, 40, 50}}},
        {"a kan of the open kind takes no part", 0, {10, 20, 30, 1, 2}, {{0, 1, 2}}},
        {"no open card", -1, {1, 2}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Triples(c.open, c.hand), c.choices) << c.what;
}

TEST(ChiChoices, FurtherCopiesOfTheOpenKindMustBeUsedUp)
{
    ClientRules();
    ChiChoice choices[kChiRowButtons];
    // One more small 1 (10) beside 2, 3 and a second 2, 3: each run leaves
    // a run for the copy.
    const int32_t hand[] = {1, 2, 10, 11, 12};
    ASSERT_EQ(ListChiChoices(0, hand, 5, choices), 1);
    EXPECT_EQ(choices[0].triple, (ChiTriple{0, 1, 2}));
    ASSERT_EQ(choices[0].extraCount, 1);
    EXPECT_EQ(choices[0].extras[0], (ChiTriple{10, 11, 12}));
    // The copy cannot be chi'd with what is left: no choice at all.
    const int32_t stuck[] = {1, 2, 10, 46};
    EXPECT_EQ(ListChiChoices(0, stuck, 4, choices), 0);
}

class ChiPanel : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        StartScene();
        Scene().record = true;
    }
    ChiChoicePanel& Panel() { return *Scene().m_chiPanel; }
    void Send(int slot, uint32_t code)
    {
        ControlMessage message{code, MessageData::Word(Panel().ButtonAt(slot)->GetControlId()), Panel().GetControlId()};
        Panel().OnMessage(&message);
        Scene().PumpMessages();
    }
    void List(int32_t open, std::vector<int32_t> hand)
    {
        hand.resize(kChiHandRoom, -1);
        Panel().ListChoices(open, hand.data(), int(std::count_if(hand.begin(), hand.end(), [](int32_t id) { return id >= 0; })));
    }
    std::vector<int> ShownSlots()
    {
        std::vector<int> shown;
        for (int i = 0; i < kChiPanelButtons; ++i)
            if (Panel().ButtonAt(i)->IsShown())
                shown.push_back(i);
        return shown;
    }
};

TEST_F(ChiPanel, AChoiceWithoutGroupsIsSentOnItsClick)
{
    Panel().Show();
    List(0, {1, 2, 5, 46});
    ASSERT_EQ(Panel().choiceCount, 1);
    Send(0, kChiFirstRowClick);
    EXPECT_EQ(Scene().calls, std::vector<std::string>{"RequestChi 0,-1"});
    EXPECT_EQ(Panel().selection, (ChiSelection{0, 1, 2, -1, -1, -1, -1, -1, -1}));
}

TEST_F(ChiPanel, OneFurtherGroupIsAskedForThenSent)
{
    Panel().Show();
    List(0, {1, 2, 10, 11, 12, 46});
    ASSERT_EQ(Panel().choiceCount, 1);
    // Hovering previews the group; leaving hides it.
    Send(0, kChiFirstRowEnter);
    EXPECT_EQ(ShownSlots(), (std::vector<int>{0, 6}));
    Send(0, kChiFirstRowLeave);
    EXPECT_EQ(ShownSlots(), std::vector<int>{0});
    Send(0, kChiFirstRowClick);
    EXPECT_TRUE(Scene().calls.empty());
    EXPECT_EQ(Panel().secondRowFlag, 1);
    EXPECT_EQ(ShownSlots(), (std::vector<int>{0, 6}));
    // While it waits, leaving the choice keeps the group.
    Send(0, kChiFirstRowLeave);
    EXPECT_EQ(ShownSlots(), (std::vector<int>{0, 6}));
    EXPECT_EQ(Panel().HasOpenSubChoice(), 1);
    Send(6, kChiSecondRowClick);
    EXPECT_EQ(Scene().calls, std::vector<std::string>{"RequestChi 0,-1"});
    EXPECT_EQ(Panel().selection, (ChiSelection{0, 1, 2, 10, 11, 12, -1, -1, -1}));
    EXPECT_EQ(Panel().HasOpenSubChoice(), 0);
}

TEST_F(ChiPanel, TwoFurtherCopiesNeedTwoGroups)
{
    Panel().Show();
    // Open small 1 with two more small 1s (10, 20) in the hand.
    List(0, {1, 2, 10, 40, 50, 20, 11, 12});
    ASSERT_GE(Panel().choiceCount, 2);
    ASSERT_EQ(Panel().ButtonAt(0)->triple, (ChiTriple{0, 1, 2}));
    Send(0, kChiFirstRowClick);
    ASSERT_EQ(Panel().ButtonAt(0)->extraCount, 3);
    EXPECT_EQ(Panel().ButtonAt(6)->triple, (ChiTriple{10, 40, 50}));
    Send(6, kChiSecondRowClick);
    // The groups whose kinds are used up are disabled; the one left now
    // stands for the last copy.
    EXPECT_TRUE(Scene().calls.empty());
    EXPECT_FALSE(Panel().ButtonAt(6)->IsClickable());
    EXPECT_FALSE(Panel().ButtonAt(7)->IsClickable());
    EXPECT_TRUE(Panel().ButtonAt(8)->IsClickable());
    EXPECT_EQ(Panel().ButtonAt(8)->triple, (ChiTriple{20, 11, 12}));
    Send(8, kChiSecondRowClick);
    EXPECT_EQ(Scene().calls, std::vector<std::string>{"RequestChi 0,12"});
    EXPECT_EQ(Panel().selection, (ChiSelection{0, 1, 2, 10, 40, 50, 20, 11, 12}));
}

TEST_F(ChiPanel, ASecondRowClickBeforeAChoiceDoesNothing)
{
    Panel().Show();
    List(0, {1, 2, 10, 11, 12});
    Send(0, kChiFirstRowEnter);
    Send(6, kChiSecondRowClick);
    EXPECT_TRUE(Scene().calls.empty());
    EXPECT_EQ(Panel().selection[3], -1);
}

TEST_F(ChiPanel, DraggingMovesThePanelWithItsButtons)
{
    Panel().Show();
    List(0, {1, 2});
    Entity* plane = Panel().GetPlane();
    Entity* button = Panel().ButtonAt(0)->GetEntity();
    const int32_t x = plane->GetX(), y = plane->GetY(), bx = button->GetX(), by = button->GetY();
    MouseState drag{};
    drag.dx = 25;
    drag.dy = -10;
    ControlMessage message{kChiPanelDrag, MessageData::CopyOf(drag), Panel().GetControlId()};
    EXPECT_EQ(Panel().OnMessage(&message), 1);
    EXPECT_EQ(plane->GetX(), x + 25);
    EXPECT_EQ(plane->GetY(), y - 10);
    EXPECT_EQ(button->GetX(), bx + 25);
    EXPECT_EQ(button->GetY(), by - 10);
}

TEST_F(ChiPanel, SeveralChoicesOnScreen)
{
    GiveHand(kOwnChair, {6, 9, 0, 2, 40, 41, 44, 45});
    OpenCard(2, 1);
    Scene().m_phase = kPhaseCardOpen;
    OfferClaims(Scene(), 0x1 | 0x4);
    Scene().record = false;
    Scene().OnChiButton();
    EXPECT_TRUE(Panel().IsVisible());
    EXPECT_GE(Panel().choiceCount, 2);
    Send(0, kChiFirstRowEnter);
    Shot("chi_panel.png");
    EXPECT_EQ(Panel().ButtonAt(0)->triple[0], 1);
}

}  // namespace
