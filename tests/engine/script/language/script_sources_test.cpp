/*
 * Runs whole script files through loading, lowering and execution, and compares the calls they
 * make. ReadSource fetches the bytes, a library loads them, and RunScript starts one script by
 * name and turns its calls into text lines. The table ties each file to its block count, its
 * script count and the expected lines of several runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/script/language/script_test_support.h"

namespace {

using script_test::RecordingLibrary;

// The .script sources of these tests, in GBK as the engine reads them.
std::string ReadSource(const char* name)
{
    const std::filesystem::path path = std::filesystem::path(SCRIPT_TEST_SOURCES) / name;
    // Binary mode keeps the GBK bytes and line ends as they are stored.
    std::ifstream in(path, std::ios::binary);
    // A missing file fails the test but doesn't end it; the text is then empty and the counts of
    // the caller fail too.
    EXPECT_TRUE(in) << path;
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What a script reported through its calls, one "name: arguments" a call.
std::vector<std::string> RunScript(const ScriptLibrary& library, const char* script, const char* arguments)
{
    ScriptInstance instance;
    if (!library.MakeInstance(script, instance)) {
        return {"not loaded"};
    }
    // Values left in the instance would otherwise shift the arguments, which SplitValues cuts from
    // one comma-separated text.
    instance.ClearValues();
    instance.SplitValues(arguments);
    const script_test::RunResult result = script_test::RunToEnd(instance);
    std::vector<std::string> calls;
    for (const script_test::Call& call : result.calls) {
        std::string line = call.name + ":";
        for (const std::string& argument : call.arguments) {
            line += " " + argument;
        }
        calls.push_back(line);
    }
    // An error is added as a last line, so one comparison covers both the calls and the way the
    // run ended.
    if (result.status != SCRIPT_ENDED) {
        calls.push_back("error " + result.error);
    }
    return calls;
}

TEST(ScriptSourcesTest, OurSourcesLoadAndRunToTheirResults)
{
    struct Script {
        const char* name;
        const char* arguments;
        std::vector<std::string> calls;
    };
    struct Source {
        const char* file;
        // Counts blocks in the file, while scripts counts distinct names: values.script has 4
        // blocks but registers 3.
        int blocks;
        int scripts;
        std::vector<Script> runs;
    } sources[] = {
        {"loops.script", 4, 4,
         {{"求和", "10", {"结果: 总数 55"}},
          {"找第一个", "50", {"结果: 根 8"}},
          {"乘法表", "", {"结果: 格数 45"}},
          {"倒数", "", {"结果: n 3", "结果: n 2", "结果: n 1"}}}},
        {"branches.script", 3, 3,
         {{"分级", "95", {"结果: 等级 优"}},
          {"分级", "75", {"结果: 等级 中"}},
          {"分级", "30", {"结果: 等级 差"}},
          {"牌名", "1", {"结果: 名 壹"}},
          {"牌名", "10", {"结果: 名 拾"}},
          {"牌名", "2", {"结果: 名 贰"}},
          {"牌名", "5", {"结果: 名 无"}},
          {"嵌套", "3, 2", {"结果: 大 x"}},
          {"嵌套", "1, 5", {"结果: 大 y"}},
          {"嵌套", "-1, 5", {"结果: 大 负"}}}},
        {"values.script", 4, 3,
         {{"运算", "7, 2",
           {"结果: 和 9", "结果: 连 72", "结果: 比 TRUE", "结果: 商 3.500000", "结果: 整商 3", "结果: 余 1",
            "结果: 负 9"}},
          {"文本", "", {"结果: 甲乙 \"带 空格\"", "结果: 含 乙"}},
          {"全局", "", {"结果: 全局 七"}}}},
        {"calls.script", 1, 1,
         {{"调用", "", {"内部: 2 3", "外部: 1 2", "结果: x 2", "等待: 100", "名字: 100"}}}},
    };
    for (const Source& source : sources) {
        // Shared by all runs of one file, so they see the same globals, but not by different
        // files.
        RecordingLibrary library;
        EXPECT_EQ(library.LoadScripts(ScriptValue(ReadSource(source.file), ScriptValue::kString)), source.blocks)
            << source.file;
        EXPECT_EQ(library.GetLoadedCount(), source.scripts) << source.file;
        // The message operands are evaluated only when the check fails, so front() is reached only
        // with at least one report present.
        EXPECT_TRUE(library.reports.empty()) << source.file << ": " << library.reports.front();
        for (const Script& script : source.runs) {
            EXPECT_EQ(RunScript(library, script.name, script.arguments), script.calls)
                << source.file << " " << script.name << "(" << script.arguments << ")";
        }
    }
}

}  // namespace
