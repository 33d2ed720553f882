// The script engine: registration with the engine core, runs by name,
// serial and parallel calls, waits and their messages, and the errors that
// leave as popups.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/foundation/resource_manager.h"
#include "engine/runtime/control_record.h"
#include "engine/script/script_engine_tool.h"
#include "tests/engine/script/script_engine_fixture.h"

namespace {

using namespace script_engine_test;
using Texts = std::vector<std::string>;

// Drives the script engine through whole runs and checks three things after each step: the status
// returned, the results recorded by the host and the number of instances still counted. A run by
// name goes on until the script ends, fails, stops or waits; waiting ones continue when a message
// with their tag is delivered, which happens only while the queue is drained or frames run. Ended
// instances leave the count, whereas failed and stopped ones stay in it. Errors reach the user as
// queued popups, so they are read after a drain. The last test builds the engine through the
// core's tool table instead.
class ScriptRuns : public ScriptEngineTest {};

TEST_F(ScriptRuns, ASerialCallThatWaitsSuspendsItsCallerUntilItEndsAndHandsItsResultsOverAsTexts)
{
    // 内层 waits 100, so both scripts are still alive after 60 and finished after 60 + 90 = 150. Its
    // 传出 n, 7 hands over 5 and 7, which 传入 stores in a and b.
    ASSERT_EQ(Load("脚本开始 外层();\n"
                   "    内层(5);\n"
                   "    传入 a, b;\n"
                   "    结果(a, b);\n"
                   "脚本结束;\n"
                   "脚本开始 内层(n);\n"
                   "    等待(100);\n"
                   "    传出 n, 7;\n"
                   "脚本结束;\n"),
              2);
    EXPECT_EQ(Run("外层"), SCRIPT_SUSPENDED);
    EXPECT_EQ(engine->GetRunningCount(), 2);
    RunFrames(60);
    EXPECT_TRUE(engine->results.empty());
    EXPECT_EQ(engine->GetRunningCount(), 2);
    RunFrames(90);
    ASSERT_EQ(engine->ResultTexts(), Texts{"5,7"});
    // Even the literal 7 arrives as a string, because results pass from callee to caller as texts.
    for (const ScriptValue& value : engine->results[0])
        EXPECT_EQ(value.GetType(), ScriptValue::kString);
    EXPECT_EQ(engine->GetRunningCount(), 0);
    EXPECT_TRUE(Popups().empty());
}

TEST_F(ScriptRuns, ParallelCallsStartAtTheNextDrainingOfTheQueueAndTheRestRunSerially)
{
    // Each 并行 makes one following call parallel. In 两个 there are two of them before three calls,
    // so 甲 and 乙 are put off and 丙 runs serially, before the caller's own result.
    ASSERT_EQ(Load("脚本开始 一个();\n 并行;\n 甲();\n 结果(\"主\");\n脚本结束;\n"
                   "脚本开始 两个();\n 并行;\n 并行;\n 甲();\n 乙();\n 丙();\n 结果(\"主\");\n脚本结束;\n"
                   "脚本开始 甲();\n 结果(\"甲\");\n脚本结束;\n"
                   "脚本开始 乙();\n 结果(\"乙\");\n脚本结束;\n"
                   "脚本开始 丙();\n 结果(\"丙\");\n脚本结束;\n"),
              5);
    struct Case {
        const char* script;
        Texts afterRun;
        int waiting;
        Texts afterDrain;
    } cases[] = {
        {"一个", {"主"}, 1, {"主", "甲"}},
        {"两个", {"丙", "主"}, 2, {"丙", "主", "甲", "乙"}},
    };
    for (const Case& c : cases) {
        engine->results.clear();
        // The caller counts as ended although its parallel calls have not begun. They are already
        // included in the running count and start when the queue is drained.
        EXPECT_EQ(Run(c.script), SCRIPT_ENDED) << c.script;
        EXPECT_EQ(engine->ResultTexts(), c.afterRun) << c.script;
        EXPECT_EQ(engine->GetRunningCount(), c.waiting) << c.script;
        core.PumpMessages();
        EXPECT_EQ(engine->ResultTexts(), c.afterDrain) << c.script;
        EXPECT_EQ(engine->GetRunningCount(), 0) << c.script;
    }
}

TEST_F(ScriptRuns, RunByNameSplitsTheArgumentTextIntoTheNewInstancesValues)
{
    // 函数 without an argument list calls 结果 with whatever values the instance holds, which makes
    // the split argument text visible. A comma inside quotes does not split, the quotes stay in
    // the value, and the blank after a separating comma is dropped.
    ASSERT_EQ(Load("脚本开始 原样();\n    函数 结果;\n脚本结束;\n"), 1);
    struct Case {
        const char* arguments;
        Texts values;
    } cases[] = {
        {"", {""}},
        {"1, 2", {"1,2"}},
        {"\"a,b\", c", {"\"a,b\",c"}},
    };
    for (const Case& c : cases) {
        engine->results.clear();
        EXPECT_EQ(Run("原样", c.arguments), SCRIPT_ENDED);
        EXPECT_EQ(engine->ResultTexts(), c.values) << c.arguments;
        for (const ScriptValue& value : engine->results.at(0))
            EXPECT_EQ(value.GetType(), ScriptValue::kString) << c.arguments;
    }
    EXPECT_EQ(Run("没有"), SCRIPT_ERROR);
    EXPECT_EQ(Popups(), Texts{"<break;break;>   脚本运行错误,没有不存在!<break;break>"});
    // An unknown name fails before any instance is kept, unlike a script that fails while running.
    EXPECT_EQ(engine->GetRunningCount(), 0);
}

TEST_F(ScriptRuns, FailuresLeaveAsPopupsAndTheFailedInstancesStayCounted)
{
    struct Case {
        const char* source;  // the script 试 and what it calls
        Texts popups;
        int running;
    } cases[] = {
        {"脚本开始 试();\n 飞(1);\n 结果(\"不到\");\n脚本结束;\n",
         {"<color=255>脚本<rgb=0,0,255;>试<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>飞"}, 1},
        {"脚本开始 试();\n 颜色(1, 2);\n脚本结束;\n",
         {"<color=255>脚本<rgb=0,0,255;>试<rgb=255,255,255>调用函数<rgb=0,255,0>颜色<rgb=255,255,255>参数不足!"}, 1},
        {"脚本开始 试();\n }\n脚本结束;\n", {"右括号匹配错误!少了一个左括号,大哥!"}, 1},
        // A serial caller fails with its callee.
        {"脚本开始 试();\n 坏();\n 结果(\"不到\");\n脚本结束;\n脚本开始 坏();\n 飞();\n脚本结束;\n",
         {"<color=255>脚本<rgb=0,0,255;>坏<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>飞"}, 2},
    };
    for (const Case& c : cases) {
        // A new engine for each case starts with a count of 0 and lets all cases use the same
        // script name 试. The popups still go through the shared core, hence the clearing below.
        ScriptEngine& fresh = *core.World().RegisterObject(std::make_unique<HostEngine>(core));
        auto& host = static_cast<HostEngine&>(fresh);
        PopupTexts().clear();
        ASSERT_GT(fresh.LoadScripts(ScriptValue::FromText(c.source)), 0) << c.source;
        EXPECT_EQ(fresh.RunScriptByName(ScriptValue::FromText("试"), ScriptValue()), SCRIPT_ERROR) << c.source;
        // In the serial case only the callee's error is shown, though both instances fail. Callers
        // get a popup of their own only when the callee fails after a wait, as the next test
        // shows.
        EXPECT_EQ(Popups(), c.popups) << c.source;
        EXPECT_EQ(fresh.GetRunningCount(), c.running) << c.source;
        EXPECT_TRUE(host.results.empty()) << c.source;
    }
}

TEST_F(ScriptRuns, ACallerWaitingForACalleeThatFailsLaterFailsToo)
{
    // Three levels deep: 上面 waits for 等着, which waits for 会失败. The inner call stands in an
    // assignment, which has to wait like a plain call.
    ASSERT_EQ(Load("脚本开始 等着();\n"
                   "    x = 会失败();\n"
                   "    结果(\"不该到这里\");\n"
                   "脚本结束;\n"
                   "脚本开始 上面();\n"
                   "    等着();\n"
                   "    结果(\"也不该到这里\");\n"
                   "脚本结束;\n"
                   "脚本开始 会失败();\n"
                   "    等待(10);\n"
                   "    飞();\n"
                   "脚本结束;\n"),
              3);
    EXPECT_EQ(Run("上面"), SCRIPT_SUSPENDED);
    EXPECT_EQ(engine->GetRunningCount(), 3);
    RunFrames(60);
    // The failure travels outward: first the popup with the cause, then one for each interrupted
    // caller, the nearest first.
    EXPECT_EQ(Popups(), (Texts{"<color=255>脚本<rgb=0,0,255;>会失败<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>飞",
                               "<color=255>调用脚本<rgb=0,0,255;>等着<rgb=255,255,255>失败,串行调用被打断!",
                               "<color=255>调用脚本<rgb=0,0,255;>上面<rgb=255,255,255>失败,串行调用被打断!"}));
    EXPECT_TRUE(engine->results.empty());
    EXPECT_EQ(engine->GetRunningCount(), 3);
    // Tags are given in the order of starting, from 1 on, and a failed instance can still be
    // looked up by its tag.
    for (int tag = 1; tag <= 3; ++tag) {
        ASSERT_NE(engine->FindInstance(tag), nullptr);
        EXPECT_EQ(engine->FindInstance(tag)->GetStatus(), SCRIPT_ERROR);
        // A failed instance never runs again, whatever message names it.
        ControlMessage resume{ENGINE_MSG_SCRIPT_RESUME, MessageData::Word(tag), engine->GetControlId()};
        engine->OnMessage(&resume);
    }
    RunFrames(60);
    EXPECT_TRUE(engine->results.empty());
}

TEST_F(ScriptRuns, MessagesFindTheirInstanceByTagAndResumeOnlyWhatWaitsForThem)
{
    ASSERT_EQ(Load("脚本开始 睡(名);\n 等待(1000);\n 结果(名);\n脚本结束;\n"
                   "脚本开始 挂(名);\n 挂起();\n 结果(名);\n脚本结束;\n"),
              2);
    EXPECT_EQ(Run("睡", "睡醒"), SCRIPT_SUSPENDED);
    EXPECT_EQ(Run("挂", "挂醒"), SCRIPT_SUSPENDED);
    const int sleeping = 1, hanging = 2;
    // Only 挂 suspends through the host function, so only its tag is recorded. 睡 waits through the
    // built-in 等待.
    ASSERT_EQ(engine->suspendedTags, std::vector<int>{hanging});
    struct Case {
        uint32_t code;
        int tag;
        Texts results;  // all results so far
    } cases[] = {
        {ENGINE_MSG_SCRIPT_RESUME, 99, {}},              // no such instance
        {ENGINE_MSG_SCRIPT_START, sleeping, {}},         // it does not wait to start
        {ENGINE_MSG_SCRIPT_RESUME, hanging, {"挂醒"}},  // a host's wait
        {ENGINE_MSG_SCRIPT_RESUME, sleeping, {"挂醒", "睡醒"}},
        {ENGINE_MSG_SCRIPT_RESUME, sleeping, {"挂醒", "睡醒"}},  // ended already
    };
    for (const Case& c : cases) {
        // Queuing succeeds whatever the tag is, since the message is addressed to the engine.
        // Whether an instance answers to it is decided on delivery. A resume for the sleeping
        // script ends its wait of 1000 early.
        EXPECT_EQ(core.SendControlMessage(c.code, MessageData::Word(c.tag), engine->GetControlId(), kDeliverQueued),
                  1);
        core.PumpMessages();
        EXPECT_EQ(engine->ResultTexts(), c.results) << c.code << " " << c.tag;
    }
    EXPECT_EQ(engine->GetRunningCount(), 0);
    // The timed wait still ends and names an instance that has gone.
    RunFrames(1100);
    EXPECT_EQ(engine->ResultTexts(), (Texts{"挂醒", "睡醒"}));
    EXPECT_TRUE(Popups().empty());
}

TEST_F(ScriptRuns, OnlyTheTwoScriptMessagesKeepTheirData)
{
    struct Case {
        uint32_t code;
        int result;
    } cases[] = {{ENGINE_MSG_SCRIPT_RESUME, 0}, {ENGINE_MSG_SCRIPT_START, 0}, {88, 1}, {1, 1}, {130, 1}};
    for (const Case& c : cases) {
        ControlMessage message{c.code, MessageData::Word(12345), engine->GetControlId()};
        // The tag 12345 belongs to no instance, so the answer depends on the message code alone: 0
        // for the two script messages and 1 for the others.
        EXPECT_EQ(engine->OnMessage(&message), c.result) << c.code;
    }
}

TEST_F(ScriptRuns, RunsThatNestTooDeepEndInAScriptError)
{
    // The limit is 64 nested runs and the 65th fails. With 触发脚本 the 64 outer runs go on and each
    // leaves a result, so one failed instance remains. With serial calls all 64 callers fail too,
    // giving no results and 64 + 1 = 65 instances.
    struct Case {
        const char* source;
        const char* name;
        std::size_t results;
        int running;
    } cases[] = {
        // Each start is a top-level instance of its own: only the deepest fails.
        {"脚本开始 自己();\n 触发脚本(自己);\n 结果(\"回\");\n脚本结束;\n", "自己", 64, 1},
        // Serial callers fail with their callee.
        {"脚本开始 递归();\n 递归();\n 结果(\"回\");\n脚本结束;\n", "递归", 0, 65},
    };
    for (const Case& c : cases) {
        HostEngine& fresh = *core.World().RegisterObject(std::make_unique<HostEngine>(core));
        PopupTexts().clear();
        ASSERT_EQ(fresh.LoadScripts(ScriptValue::FromText(c.source)), 1);
        // The status is not compared, because the outermost run ends normally in one case and
        // fails in the other.
        fresh.RunScriptByName(ScriptValue::FromText(c.name), ScriptValue());
        EXPECT_EQ(fresh.results.size(), c.results) << c.name;
        EXPECT_EQ(fresh.GetRunningCount(), c.running) << c.name;
        EXPECT_EQ(Popups(), Texts{std::string("脚本") + c.name + "嵌套运行超过64层!"}) << c.name;
        // The depth has to be back at 0 after an error as well, otherwise every failure would use
        // up part of the limit for later runs.
        EXPECT_EQ(fresh.RunBounds().GetDepth(), 0) << c.name;
    }
}

TEST_F(ScriptRuns, ALoopWithoutAWaitEndsInAScriptErrorAndTheNextRunHasAFreshBudget)
{
    ASSERT_EQ(Load("脚本开始 死循环();\n 当 (1) {\n }\n脚本结束;\n"
                   "脚本开始 数(n);\n i = 0;\n 当 (i < n) {\n  i = i + 1;\n }\n 结果(i);\n脚本结束;\n"
                   "脚本开始 慢慢数(n);\n i = 0;\n 当 (i < n) {\n  i = i + 1;\n  等待(0);\n }\n 结果(i);\n脚本结束;\n"),
              3);
    EXPECT_EQ(Run("死循环"), SCRIPT_ERROR);
    EXPECT_EQ(Popups(), Texts{"脚本死循环连续运行的语句过多,可能陷入了死循环!"});
    EXPECT_EQ(engine->GetRunningCount(), 1);
    // The same engine has just used up its budget on the endless loop. A thousand rounds still
    // pass, so the budget starts anew with the run.
    EXPECT_EQ(Run("数", "1000"), SCRIPT_ENDED);
    // Each frame's run is a fresh outermost run.
    EXPECT_EQ(Run("慢慢数", "3"), SCRIPT_SUSPENDED);
    RunFrames(300);
    EXPECT_EQ(engine->ResultTexts(), (Texts{"1000", "3"}));
}

TEST_F(ScriptRuns, AStoppedInstanceStaysAsItIsAndAnEndedOneQueuesItsCompletionMessage)
{
    // 停止 leaves its instance in the count without ending it. 完 sets its completion message while
    // it still has a statement to go, so the message must not go out at that point.
    ASSERT_EQ(Load("脚本开始 停();\n 停止();\n 结果(\"不到\");\n脚本结束;\n"
                   "脚本开始 完();\n 完成消息(210040);\n 结果(\"完\");\n脚本结束;\n"),
              2);
    EXPECT_EQ(Run("停"), SCRIPT_STOPPED);
    EXPECT_EQ(engine->GetRunningCount(), 1);
    EXPECT_EQ(Run("完"), SCRIPT_ENDED);
    EXPECT_EQ(engine->GetRunningCount(), 1);
    // Ending only queues the completion message. It is seen once the queue has been drained.
    EXPECT_TRUE(core.events.empty());
    core.PumpMessages();
    EXPECT_EQ(core.events, std::vector<uint32_t>{210040});
    EXPECT_EQ(engine->ResultTexts(), Texts{"完"});
}

TEST_F(ScriptRuns, ReportCallFailureHasATextForEachCodeAndNoneForOthers)
{
    ASSERT_EQ(Load("脚本开始 试();\n 函数 某函数;\n脚本结束;\n"), 1);
    ScriptInstance instance;
    // This instance is made by hand and stepped with DispatchStatement instead of being run. Two
    // steps are needed, past the header and onto the call, so that the instance knows the function
    // name the popups quote.
    ASSERT_TRUE(engine->MakeInstance("试", instance));
    ASSERT_EQ(instance.DispatchStatement(), SCRIPT_NEXT);  // the header
    ASSERT_EQ(instance.DispatchStatement(), SCRIPT_CALL);
    struct Case {
        int code;
        Texts popups;
    } cases[] = {
        {1, {"<color=255>脚本<rgb=0,0,255;>试<rgb=255,255,255>调用函数<rgb=0,255,0>某函数<rgb=255,255,255>参数不足!"}},
        {10, {"<color=255>脚本<rgb=0,0,255;>试<rgb=255,255,255>调用函数<rgb=0,255,0>某函数<rgb=255,255,255>失败!"}},
        {20,
         {"<color=255>脚本<rgb=0,0,255;>试<rgb=255,255,255>调用函数<rgb=0,255,0>某函数<rgb=255,255,255>失败,参数不合法!"}},
        {30, {"<color=255>调用脚本<rgb=0,0,255;>试<rgb=255,255,255>失败,串行调用被打断!"}},
        {2, {}},
    };
    for (const Case& c : cases) {
        PopupTexts().clear();
        // Every code gives SCRIPT_ERROR, even 2, which has no text and shows no popup. Code 30
        // names only the script, since it reports an interrupted caller and not a function.
        EXPECT_EQ(engine->ReportCallFailure(&instance, c.code), SCRIPT_ERROR);
        EXPECT_EQ(Popups(), c.popups) << c.code;
    }
}

// The engine as the program builds it, through the core's tool table.
class ScriptEngineTool : public core_test::CoreTest {
protected:
    void TearDown() override
    {
        // The tool table is shared by all tests, so the hook is taken out again; left in place,
        // later tests would get a script engine they did not ask for.
        CoreTools().createScriptEngine = nullptr;
        CoreTest::TearDown();
    }
};

TEST_F(ScriptEngineTool, TheCoreBuildsRegistersAndCountsItsScriptEngine)
{
    // This has to come before Attach, which creates the script engine from the hook found in the
    // table.
    UseScriptEngine();
    Attach(200, 150);
    ScriptLoader* loader = core.GetScriptEngine();
    // The core knows its engine only as a ScriptLoader. The cast checks that the tool built a real
    // ScriptEngine, whose options and control id are examined next.
    auto* engine = dynamic_cast<ScriptEngine*>(loader);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(ResourceManager::Instance().GetScriptEngine(), loader);
    EXPECT_EQ(engine->GetOptions(), kScriptCreateFunctions | kScriptEntityFunctions | kScriptResourceFunctions);
    EXPECT_EQ(engine->GetWorld(), &World());
    ControlRecord* record = World().FindControl(engine->GetControlId());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->object, engine);
    EXPECT_EQ(World().GetObjectCount(), 2);  // the mouse controller and the script engine

    // ".script" resources reach it through the registry.
    std::ofstream("scripts.script", std::ios::binary) << "脚本开始 等(); 等待(50); 脚本结束;\n"
                                                          "脚本开始 不等(); 脚本结束;\n";
    // Registering the file is enough to load both of its scripts: the loaded count becomes 2,
    // while nothing runs until it is started by name.
    ASSERT_NE(ResourceManager::Instance().RegisterFile("scripts.script", "scripts", ".script", TRUE, 0), 0u);
    EXPECT_EQ(loader->GetLoadedCount(), 2);
    EXPECT_EQ(loader->GetRunningCount(), 0);
    EXPECT_EQ(engine->RunScriptByName(ScriptValue::FromText("等"), ScriptValue()), SCRIPT_SUSPENDED);
    EXPECT_EQ(loader->GetRunningCount(), 1);
    RunFrames(90);
    EXPECT_EQ(loader->GetRunningCount(), 0);
}

}  // namespace
