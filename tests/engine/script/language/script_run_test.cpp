/*
 * Checks the limits that ScriptRunBounds puts on running scripts: a statement budget for one
 * outermost run and a nesting depth. ScriptRunScope enters on construction and leaves on
 * destruction, so the lifetime of the scopes decides which runs are nested and when a budget
 * starts afresh.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/script/language/script_test_support.h"

namespace {

using script_test::RecordingLibrary;

// Expects one block named t. It can be repeated on one library, since the count is of blocks and a
// second t leaves the first registered.
ScriptInstance Load(RecordingLibrary& library, const std::string& source)
{
    ScriptInstance instance;
    EXPECT_EQ(library.LoadScripts(ScriptValue(source, ScriptValue::kString)), 1);
    EXPECT_TRUE(library.MakeInstance("t", instance));
    return instance;
}

TEST(ScriptRunTest, ALoopThatNeverWaitsSpendsTheBudgetAndFails)
{
    RecordingLibrary library;
    ScriptInstance instance = Load(library, "脚本开始 t(); 当 (1) { x = 1; } 脚本结束;");
    ScriptRunBounds bounds;
    ScriptRunScope scope(bounds, instance);
    EXPECT_EQ(bounds.RunStatements(instance), SCRIPT_ERROR);
    EXPECT_EQ(instance.GetErrorText().Text(), "脚本t连续运行的语句过多,可能陷入了死循环!");
    // The run stops exactly at the budget, not some statements past it.
    EXPECT_EQ(bounds.GetStatementsSpent(), ScriptRunBounds::kStatementBudget);
}

TEST(ScriptRunTest, TheBudgetIsSharedInsideOneRunAndFreshForTheNext)
{
    RecordingLibrary library;
    // About 12 statements a pass: 50000 passes stay inside one budget.
    const std::string source = "脚本开始 t(); 从 (i = 0; i < 50000; i = i + 1) { x = i; } 脚本结束;";
    ScriptRunBounds bounds;
    for (int run = 0; run < 3; ++run) {
        ScriptInstance instance = Load(library, source);
        // Destroyed at the end of each pass, so the next pass is an outermost run again.
        ScriptRunScope scope(bounds, instance);
        EXPECT_EQ(bounds.RunStatements(instance), SCRIPT_ENDED) << instance.GetErrorText().Text();
        EXPECT_GT(bounds.GetStatementsSpent(), 500000u);
    }
    // Two of them nested in one outermost run spend one budget together.
    ScriptInstance outer = Load(library, source);
    ScriptInstance inner = Load(library, source);
    // Stays alive to the end of the test, which makes the inner run a nested one. Each run takes
    // over 500000 statements, so together they exceed the budget that one fits into.
    ScriptRunScope outerScope(bounds, outer);
    EXPECT_EQ(bounds.RunStatements(outer), SCRIPT_ENDED);
    ScriptRunScope innerScope(bounds, inner);
    EXPECT_EQ(bounds.RunStatements(inner), SCRIPT_ERROR);
}

TEST(ScriptRunTest, RunsNestAtMostSixtyFourDeep)
{
    RecordingLibrary library;
    ScriptInstance instance = Load(library, "脚本开始 t(); 脚本结束;");
    ScriptRunBounds bounds;
    for (int depth = 1; depth <= ScriptRunBounds::kMaxDepth; ++depth) {
        ASSERT_TRUE(bounds.Enter(instance)) << depth;
    }
    EXPECT_FALSE(bounds.Enter(instance));
    EXPECT_EQ(instance.GetErrorText().Text(), "脚本t嵌套运行超过64层!");
    // A refused Enter leaves the depth as it was and must not be paired with a Leave.
    EXPECT_EQ(bounds.GetDepth(), ScriptRunBounds::kMaxDepth);
    bounds.Leave();
    {
        ScriptRunScope scope(bounds, instance);
        EXPECT_TRUE(scope);
        ScriptRunScope refused(bounds, instance);
        EXPECT_FALSE(refused);
    }
    // One scope entered and left, the other was refused; had its destructor left as well, the
    // depth would be one lower.
    EXPECT_EQ(bounds.GetDepth(), ScriptRunBounds::kMaxDepth - 1);
}

}  // namespace
