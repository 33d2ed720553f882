/*
 * Checks how source text becomes registered scripts. ExtractBlock cuts one block at a time and
 * moves a position forward through the source; LoadScripts registers the blocks by name until the
 * text ends or a block fails. Results are read from the returned count, the library's loaded count
 * and the messages collected by RecordingLibrary.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/script/language/script_test_support.h"

namespace {

using script_test::RecordingLibrary;

TEST(ScriptLibraryTest, ExtractBlockCutsFromStartThroughTheEndsSemicolon)
{
    const std::string source = "head 脚本开始 a(); x = 1; 脚本结束 ; tail 脚本开始 b(); 脚本结束;";
    // Read and advanced by ExtractBlock, so the same variable must be passed on for the next block
    // to be found.
    std::size_t position = 0;
    const ScriptBlock first = ExtractBlock(source, position);
    EXPECT_EQ(first.text.Text(), "脚本开始 a(); x = 1; 脚本结束 ;");
    // The five bytes of "head " come before the start marker.
    EXPECT_EQ(first.start, 5u);
    const ScriptBlock second = ExtractBlock(source, position);
    EXPECT_EQ(second.text.Text(), "脚本开始 b(); 脚本结束;");
    EXPECT_EQ(position, source.size());
    EXPECT_EQ(ExtractBlock(source, position).text.GetType(), ScriptValue::kNone);

    // An end marker closes a block only with its semicolon, and one standing before the start
    // marker sets endBeforeStart. The last row asks whether a block is found, not where it is cut.
    struct Case {
        const char* source;
        bool block;
        bool endBeforeStart;
    } cases[] = {
        {"脚本开始 a(); 脚本结束", false, false},
        {"脚本开始 a();", false, false},
        {"no block", false, false},
        {"脚本结束; 脚本开始 a(); 脚本结束;", false, true},
        {"脚本开始 a(); // 脚本结束; x = 1; 脚本结束;", true, false},
    };
    for (const Case& c : cases) {
        std::size_t at = 0;
        const ScriptBlock block = ExtractBlock(c.source, at);
        EXPECT_EQ(block.text.GetType() != ScriptValue::kNone, c.block) << c.source;
        EXPECT_EQ(block.endBeforeStart, c.endBeforeStart) << c.source;
    }
}

TEST(ScriptLibraryTest, LoadRegistersEveryBlockOnceUnderItsName)
{
    RecordingLibrary library;
    const char* source =
        "脚本开始 a(); x = 1; 脚本结束;\n"
        "脚本开始 b(p); 返回; 脚本结束;\n"
        "脚本开始 a(); x = 2; 脚本结束;\n";
    // Counts blocks, not names: the second a is included here but adds nothing to the loaded count
    // of 2.
    EXPECT_EQ(library.LoadScripts(ScriptValue(source, ScriptValue::kString)), 3);
    EXPECT_EQ(library.GetLoadedCount(), 2);
    EXPECT_TRUE(library.reports.empty());
    ASSERT_NE(library.FindScript("b"), nullptr);
    EXPECT_EQ(library.FindScript("b")->GetParameterCount(), 1);
    // The same address, not an equal copy: scripts share the globals their library owns.
    EXPECT_EQ(library.FindScript("b")->GetGlobals(), &library.Globals());
    ScriptInstance a;
    ASSERT_TRUE(library.MakeInstance("a", a));
    script_test::RunToEnd(a);
    EXPECT_EQ(a.FindLocal("x")->Text(), "1");  // the first block of a name stays
    EXPECT_FALSE(library.MakeInstance("c", a));
    // Text without a block yields 0; -1 is kept for a load that failed.
    EXPECT_EQ(library.LoadScripts(ScriptValue("nothing here", ScriptValue::kString)), 0);
}

TEST(ScriptLibraryTest, AFailingBlockEndsTheLoadWithItsSourceLine)
{
    struct Case {
        const char* source;
        const char* report;
        int loaded;  // scripts registered before the failure
    } cases[] = {
        {"脚本开始 a(); 脚本结束;\n\n脚本开始 b();\n  // note\n  x = (1 + ;\n脚本结束;", "第5行:表达式无法转换:x = (1 + ", 1},
        {"\n脚本结束;\n脚本开始 a(); 脚本结束;", "第2行:脚本结束出现在脚本开始之前!", 0},
        {"x\n\n脚本开始 (p); 脚本结束;", "第3行:脚本名为空!", 0},
        {"脚本开始 nameless; 脚本结束;", "第1行:脚本nameless缺少参数表!", 0},
    };
    for (const Case& c : cases) {
        RecordingLibrary library;
        EXPECT_EQ(library.LoadScripts(ScriptValue(c.source, ScriptValue::kString)), -1) << c.source;
        ASSERT_EQ(library.reports.size(), 1u) << c.source;
        EXPECT_EQ(library.reports[0], c.report);
        EXPECT_EQ(library.GetLoadedCount(), c.loaded) << c.source;
    }
    RecordingLibrary library;
    // One byte over the 32 a name may have. The message goes on with source text, so only its
    // beginning is compared.
    const std::string longName = "脚本开始 " + std::string(33, 'n') + "(); 脚本结束;";
    EXPECT_EQ(library.LoadScripts(ScriptValue(longName, ScriptValue::kString)), -1);
    ASSERT_EQ(library.reports.size(), 1u);
    EXPECT_EQ(library.reports[0].rfind("第1行:函数名超长:", 0), 0u) << library.reports[0];
}

}  // namespace
