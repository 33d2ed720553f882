// The program's own start-up, before its application runs: an engine core
// made afterwards, attached as the table pane attaches it, has the script
// interpreter, and a script that reaches it as a resource runs and works on
// the engine's world.
#include <gtest/gtest.h>

#include <fstream>

#include "client/client_program.h"
#include "engine/script/script_engine.h"
#include "tests/engine/runtime/core_fixture.h"

namespace {

class ClientProgram : public core_test::CoreTest {
protected:
    void TearDown() override
    {
        CoreTools().createScriptEngine = nullptr;
        CoreTest::TearDown();
    }

    // The entity of the world at that place, or null.
    Entity* EntityAt(int32_t x, int32_t y)
    {
        for (int32_t id = 1; id <= World().GetEntityCount() + 64; ++id) {
            Entity* entity = World().FindEntity(id);
            if (entity && entity->GetX() == x && entity->GetY() == y)
                return entity;
        }
        return nullptr;
    }
};

TEST_F(ClientProgram, AnEngineMadeAfterTheStartUpRunsTheScriptsItIsHanded)
{
    PrepareClientProgram();
    Attach(200, 150);
    auto* engine = dynamic_cast<ScriptEngine*>(core.GetScriptEngine());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(ResourceManager::Instance().GetScriptEngine(), engine);

    std::ofstream("table.script", std::ios::binary) << "脚本开始 摆放();\n"
                                                       "    平面 = 创建平面(20, 10);\n"
                                                       "    等待(50);\n"
                                                       "    操作实体(平面, 坐标, 30, 40, 显示);\n"
                                                       "脚本结束;\n";
    ASSERT_NE(ResourceManager::Instance().RegisterFile("table.script", "table", ".script", TRUE, 0), 0u);
    EXPECT_EQ(engine->GetLoadedCount(), 1);
    const int entities = World().GetEntityCount();
    EXPECT_EQ(engine->RunScriptByName(ScriptValue::FromText("摆放"), ScriptValue()), SCRIPT_SUSPENDED);
    EXPECT_EQ(World().GetEntityCount(), entities + 1);
    EXPECT_EQ(EntityAt(30, 40), nullptr) << "placed only after the wait";
    RunFrames(90);
    EXPECT_EQ(engine->GetRunningCount(), 0);
    Entity* plane = EntityAt(30, 40);
    ASSERT_NE(plane, nullptr);
    EXPECT_TRUE(plane->IsVisible());
}

}  // namespace
