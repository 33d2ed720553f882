/*
 * Checks what statements do at run time by running small bodies to the end. Block wraps a body
 * into a loadable script, LoadAndRun loads and runs it, and the tests then look at the status, the
 * error text, the local variables and the recorded calls. The last two tests bypass the library:
 * they compile already lowered text and step an instance by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/script/language/script_test_support.h"

namespace {

using script_test::LoadAndRun;
using script_test::LoadedRun;
using script_test::RecordingLibrary;

// Puts the body on lines of its own between header and end marker; a different header gives the
// script parameters.
std::string Block(const std::string& body, const char* header = "t()")
{
    return std::string("脚本开始 ") + header + ";\n" + body + "\n脚本结束;";
}

struct Expected {
    const char* name;
    const char* value;  // "<none>" for a variable that must not exist
};

TEST(ScriptStatementsTest, ScriptsRunToTheirResults)
{
    // The loop "i < 4" adds 0, 1, 2 and 3 to make 6 and leaves i at 4, the value that failed the
    // condition. A 跳出 skips the step, so breaking at 2 leaves i at 2. It ends the innermost loop,
    // even from within a 如果, and the rest of the body is passed over.
    struct Case {
        // Without a mode word, 2 + 3 is an integer sum and 1.5 + 2 gives 3.500000; after 字符 the
        // same 2 + 3 joins to 23. 整数 cuts 2.5 down to 2. Integer sums wrap, so 2147483647 + 1
        // becomes -2147483648, while a literal that is too large is held at 2147483647. Division
        // and remainder by 0 give 0, and -7 % 3 keeps the sign of the 7.
        const char* body;
        // Values travel from 传出 to 传入 by position, and an empty place keeps its position: ",b"
        // gives p an empty value and q the 7. Quotes are dropped on this way, but 变量 stores its
        // text with them.
        std::vector<Expected> variables;
    } cases[] = {
        {"如果 (1) { x = 1; } 否则 { x = 2; }", {{"x", "1"}}},
        {"如果 (0) { x = 1; } 否则 { x = 2; }", {{"x", "2"}}},
        // An else-if chain runs exactly one branch.
        {"a = 1; 如果 (a == 1) { x = 1; } 或者 (a == 2) { x = 2; } 否则 { x = 3; }", {{"x", "1"}}},
        {"a = 2; 如果 (a == 1) { x = 1; } 或者 (a == 2) { x = 2; } 否则 { x = 3; }", {{"x", "2"}}},
        {"a = 3; 如果 (a == 1) { x = 1; } 或者 (a == 2) { x = 2; } 否则 { x = 3; }", {{"x", "3"}}},
        {"如果 (1) { x = 1; } 或者 (1) { y = 1; } 或者 (1) { z = 1; }", {{"x", "1"}, {"y", "<none>"}, {"z", "<none>"}}},
        {"如果 (1) { 如果 (0) { x = 1; } } 或者 (1) { y = 1; }", {{"x", "<none>"}, {"y", "<none>"}}},
        {"如果 (0) { 如果 (1) { x = 1; } } 或者 (1) { y = 1; }", {{"x", "<none>"}, {"y", "1"}}},
        {"如果 (1) { i = 0; 当 (i < 3) { i = i + 1; } z = 1; }", {{"i", "3"}, {"z", "1"}}},
        {"s = 0; 从 (i = 0; i < 4; i = i + 1) { s = s + i; }", {{"s", "6"}, {"i", "4"}}},
        {"n = 0; 当 (1) { n = n + 1; 跳出; 如果 (1) { y = 1; } } after = 1;",
         {{"n", "1"}, {"y", "<none>"}, {"after", "1"}}},
        {"i = 0; 当 (1) { i = i + 1; 如果 (i == 3) { 跳出; } } done = 1;", {{"i", "3"}, {"done", "1"}}},
        {"从 (i = 0; i < 9; i = i + 1) { 如果 (i == 2) { 跳出; } } x = i;", {{"x", "2"}}},
        // Loops write no '{' for their bodies; skips and breaks still pair their '}'.
        {"如果 (0) { 当 (1) { x = 1; } y = 1; } z = 1;", {{"x", "<none>"}, {"y", "<none>"}, {"z", "1"}}},
        {"n = 0; 从 (i = 0; i < 2; i = i + 1) { 从 (j = 0; j < 3; j = j + 1) { n = n + 1; } }", {{"n", "6"}}},
        {"从 (i = 0; i < 3; i = i + 1) { 当 (1) { 跳出; } 从 (j = 0; j < 1; j = j + 1) { } 如果 (i == 1) { 跳出; } } x = i;",
         {{"x", "1"}}},
        {"k = 0; 当 (k < 2) { k = k + 1; 如果 (0) { 当 (0) { } e = 1; } }", {{"k", "2"}, {"e", "<none>"}}},
        // Cases fall through to the end of the switch.
        {"x = 2; 匹配 x; 标记 1; y = 1; 标记 2; y = 2; 标记 3; z = 3; 匹配完毕; w = 1;",
         {{"y", "2"}, {"z", "3"}, {"w", "1"}}},
        {"x = 9; 匹配 x; 标记 1; y = 1; 匹配完毕; w = 1;", {{"y", "<none>"}, {"w", "1"}}},
        // Whole labels only: case 5 is not the label 50.
        {"x = 5; 匹配 x; 标记 50; a = 1; 标记 5; b = 1; 匹配完毕;", {{"a", "<none>"}, {"b", "1"}}},
        {"x = 2 + 3;", {{"x", "5"}}},
        {"字符; x = 2 + 3;", {{"x", "23"}}},
        {"字符; x = 10 > 9; y = 10 < 9;", {{"x", "TRUE"}, {"y", "TRUE"}}},
        {"x = 10 > 9; y = 10 < 9;", {{"x", "TRUE"}, {"y", "FALSE"}}},
        {"x = 3 <= 3; y = 2 <= 3; z = 4 <= 3;", {{"x", "TRUE"}, {"y", "TRUE"}, {"z", "FALSE"}}},
        {"x = 1.5 + 2; 整数; y = 1.5 + 1; 小数; z = 1 + 2; 句柄; w = 1 + 2;",
         {{"x", "3.500000"}, {"y", "2"}, {"z", "3.000000"}, {"w", "3"}}},
        {"x = 6 & 3; y = 6 | 3; z = 1 && 0; w = 0 || 2; v = -7 % 3;",
         {{"x", "2"}, {"y", "7"}, {"z", "FALSE"}, {"w", "TRUE"}, {"v", "-1"}}},
        {"a = 5; b = 3; x = a - -b; y = 2 * -3 + 1;", {{"x", "8"}, {"y", "-5"}}},
        {"x = 2147483647 + 1; y = 7 / 0; z = 7 % 0; w = 99999999999 + 0;",
         {{"x", "-2147483648"}, {"y", "0"}, {"z", "0"}, {"w", "2147483647"}}},
        {"b = 7; 传出 ,b; 传入 p, q;", {{"p", ""}, {"q", "7"}}},
        {"传出 a, \"x y\", 5; 传入 p, q, r;", {{"p", "a"}, {"q", "x y"}, {"r", "5"}}},
        // A label never stands in for the number it is named after.
        {"标记 1; x = 1 + 1; 如果 (1) { y = 1; }", {{"x", "2"}, {"y", "1"}}},
        {"x = 4; 标记 x;", {{"x", "<label>"}}},
        {"i = 0; 标记 top; i = i + 1; 如果 (i < 5) { 跳转 top; } j = i;", {{"i", "5"}, {"j", "5"}}},
        {"跳转 later; x = 1; 标记 later; y = 1;", {{"x", "1"}, {"y", "1"}}},
        {"x = 1; 返回; x = 2;", {{"x", "1"}}},
        {"变量 s = \"a b\"; 变量 v; 变量 w = ;", {{"s", "\"a b\""}, {"v", ""}, {"w", ""}}},
        {"解释器 1.0; x = 1;", {{"x", "1"}}},
        // A global is read by name (here by 匹配), never through 传出.
        {"全局变量 g = 1; 匹配 g; 标记 1; x = 1; 匹配完毕; 传出 g; 传入 y;", {{"x", "1"}, {"y", "g"}}},
    };
    for (const Case& c : cases) {
        // Holds library, instance and result together, so no variable or global passes from one
        // row to the next.
        LoadedRun run;
        LoadAndRun(run, Block(c.body), "t");
        EXPECT_EQ(run.result.status, SCRIPT_ENDED) << c.body << ": " << run.result.error;
        EXPECT_TRUE(run.library.reports.empty()) << c.body;
        for (const Expected& e : c.variables) {
            // Compared as text, through std::string, because two char pointers would compare
            // addresses. A label's number isn't fixed by the table, so the type alone is checked;
            // in "x = 4; 标记 x;" the label replaces the 4.
            if (std::string(e.value) == "<label>") {
                EXPECT_EQ(run.instance.FindLocal(e.name)->GetType(), ScriptValue::kUnsigned) << c.body;
                continue;
            }
            EXPECT_EQ(run.Variable(e.name), e.value) << c.body << ": " << e.name;
        }
    }
}

TEST(ScriptStatementsTest, ResultsKeepTheTypesOfTheirOperation)
{
    // An assignment without an operation keeps the literal as a string, so "x = 5" isn't an
    // integer. Comparisons give a boolean and bit operations an unsigned value. An empty place
    // passed on arrives without a type.
    struct Case {
        const char* body;
        std::uint8_t type;
    } cases[] = {
        {"x = 2 + 3;", ScriptValue::kInteger},   {"字符; x = 2 + 3;", ScriptValue::kString},
        {"x = 1.5 * 2;", ScriptValue::kDouble},  {"x = 1 == 1;", ScriptValue::kBoolean},
        {"x = 6 & 3;", ScriptValue::kUnsigned},  {"x = 5;", ScriptValue::kString},
        {"传出 ,; 传入 x;", ScriptValue::kNone},
    };
    for (const Case& c : cases) {
        LoadedRun run;
        LoadAndRun(run, Block(c.body), "t");
        // Ends the test before the next line would use a null pointer.
        ASSERT_NE(run.instance.FindLocal("x"), nullptr) << c.body;
        EXPECT_EQ(run.instance.FindLocal("x")->GetType(), c.type) << c.body;
    }
}

TEST(ScriptStatementsTest, NestingStopsAtTwelveOpenBlocks)
{
    // Opens and closes the given number of blocks around one assignment, so that x shows whether
    // the innermost block was reached.
    const auto nested = [](int depth) {
        std::string body;
        for (int i = 0; i < depth; ++i) {
            body += "如果 (1) {\n";
        }
        body += "x = 1;\n";
        for (int i = 0; i < depth; ++i) {
            body += "}\n";
        }
        return body;
    };
    LoadedRun twelve;
    LoadAndRun(twelve, Block(nested(12)), "t");
    EXPECT_EQ(twelve.result.status, SCRIPT_ENDED) << twelve.result.error;
    EXPECT_EQ(twelve.Variable("x"), "1");

    LoadedRun thirteen;
    LoadAndRun(thirteen, Block(nested(13)), "t");
    EXPECT_EQ(thirteen.result.status, SCRIPT_ERROR);
    EXPECT_EQ(thirteen.result.error, "段落嵌套过多!");
    // The thirteenth 如果 fails as it opens, before the assignment inside it runs.
    EXPECT_EQ(thirteen.Variable("x"), "<none>");

    // Twelve loops in a row, each with another inside, make 24 in total but at most two open at
    // once. They end normally only if every finished loop gives its block back; one kept per loop
    // would reach the limit.
    std::string loops;
    for (int i = 0; i < 12; ++i) {
        loops += "从 (i = 0; i < 2; i = i + 1) { 当 (0) { } }\n";
    }
    LoadedRun sequence;
    LoadAndRun(sequence, Block(loops), "t");
    EXPECT_EQ(sequence.result.status, SCRIPT_ENDED) << sequence.result.error;
    EXPECT_EQ(sequence.instance.GetBlockCount(), 0);
}

TEST(ScriptStatementsTest, FailingStatementsNameTheirCause)
{
    // A block that is skipped needs its closing brace as well, so bodies that don't run still fail
    // with their own message. An empty name in 传入 is refused, although an empty value in 传出 is
    // accepted.
    struct Case {
        const char* body;
        const char* header;
        // The row with header t(a, b) passes one value for two parameters and fails before any
        // statement of a body.
        const char* arguments;
        // Only the beginning is compared. The rows that grow s stop at the size limit, not at a
        // statement budget: joining "ab" to itself doubles it from 2 bytes to 65536 in 15 passes.
        const char* errorStart;
    } cases[] = {
        {"x = 1; }", "t()", "", "右括号匹配错误!少了一个左括号,大哥!"},
        {"如果 (1) { 跳出; }", "t()", "", "跳出失败!"},
        {"如果 (0) { x = 1;", "t()", "", "条件句括号匹配错误!"},
        {"当 (0) { x = 1;", "t()", "", "While条件句括号匹配错误!"},
        {"如果 (1) { } 否则 { x = 1;", "t()", "", "条件句Else括号匹配错误!"},
        {"从 (i = 0; i < 0; i = i + 1) { x = 1;", "t()", "", "条件句括号匹配错误!"},
        {"否则 { }", "t()", "", "Else语法错误，缺乏前置条件"},
        {"全局变量 g = 1; 全局变量 g = 2;", "t()", "", "脚本t全局变量g重复定义!"},
        {"", "t(a, b)", "1", "t:GetParamValue错误,传入参数不足!"},
        {"传入 a,,b;", "t()", "1,2,3", "传入：接受参数名不能为空!"},
        {"解释器 1.1;", "t()", "", "脚本版本号过高,请换用更高级的脚本解释器!"},
        {"传出 1,2; 运算 ^;", "t()", "", "无法匹配的运算操作符^!"},
        {"传出 1; 运算 +;", "t()", "", "运算传入参数不能小于2,+;"},
        {"匹配 x;", "t()", "", "匹配错误，没有正确的结束语."},
        {"s = \"ab\"; 当 (1) { s = s + s; }", "t()", "", "脚本t运算结果超过65536字节!"},
        {"s = \"ab\"; 当 (1) { s = s * s; }", "t()", "", "脚本t运算结果超过65536字节!"},
        {"传出 ,; 传入 e; 匹配 e; 匹配完毕;", "t()", "", "匹配语句不能匹配空."},
    };
    for (const Case& c : cases) {
        LoadedRun run;
        LoadAndRun(run, Block(c.body, c.header), "t", c.arguments);
        EXPECT_EQ(run.result.status, SCRIPT_ERROR) << c.body;
        EXPECT_EQ(run.result.error.rfind(c.errorStart, 0), 0u) << c.body << ": " << run.result.error;
    }
}

TEST(ScriptStatementsTest, CallsCarryTheirArguments)
{
    struct Case {
        const char* body;
        const char* arguments;
        // Calls are listed in the order they happen, arguments first: in "f(2, g(3)) + 1" g is
        // called before f, and its 3 becomes the second argument. The y of 3 follows from f giving
        // back 2. A call with empty parentheses gets no arguments, even right after 5 was passed
        // to x, and a quoted comma doesn't split an argument.
        std::vector<script_test::Call> calls;
        Expected result;
    } cases[] = {
        {"x = 4; f((x));", "", {{"f", {"4"}}}, {"x", "4"}},
        {"等待(1000);", "", {{"等待", {"1000"}}}, {"x", "<none>"}},
        {"y = f(2, g(3)) + 1;", "", {{"g", {"3"}}, {"f", {"2", "3"}}}, {"y", "3"}},
        {"变量 n = h; 函数 @n;", "", {{"h", {"0"}}}, {"n", "h"}},
        {"x = 5; f(); y = g() + 1;", "", {{"f", {}}, {"g", {}}}, {"y", "1"}},
        {"f(a, \"b, c\");", "7", {{"f", {"7", "b, c"}}}, {"a", "7"}},
    };
    for (const Case& c : cases) {
        LoadedRun run;
        // The header t(a) requires one value, so rows without arguments pass 0. That 0 is still
        // waiting when "函数 @n" calls h, the name held in n, and becomes its argument.
        LoadAndRun(run, Block(c.body, "t(a)"), "t", *c.arguments ? c.arguments : "0");
        EXPECT_EQ(run.result.status, SCRIPT_ENDED) << c.body << ": " << run.result.error;
        // Checked with ASSERT because the loop below indexes both lists by the expected count.
        ASSERT_EQ(run.result.calls.size(), c.calls.size()) << c.body;
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(run.result.calls[i].name, c.calls[i].name) << c.body;
            EXPECT_EQ(run.result.calls[i].arguments, c.calls[i].arguments) << c.body;
        }
        EXPECT_EQ(run.Variable(c.result.name), c.result.value) << c.body;
    }
}

TEST(ScriptStatementsTest, LoweredTextOfOurOwnRunsByKeyword)
{
    RecordingLibrary library;
    ScriptInstance instance(&library.Globals());
    // Already in lowered form, with no end marker. The unknown word passes Compile and is refused
    // when its statement is reached.
    ASSERT_TRUE(instance.Compile(ScriptValue("脚本开始 t();\r\n       并行;\r\n       并行;\r\n       乱码;\r\n",
                                             ScriptValue::kString)));
    EXPECT_EQ(instance.GetName().Text(), "t");
    // The version of a script that has no 解释器 statement.
    EXPECT_EQ(instance.GetVersion(), 1.0);
    const script_test::RunResult result = script_test::RunToEnd(instance);
    EXPECT_EQ(result.status, SCRIPT_ERROR);
    EXPECT_EQ(result.error, "脚本调用了一个无法识别的符号:乱码!");
    // Both 并行 lines took effect before the error and aren't undone by it.
    EXPECT_EQ(instance.GetParallelCount(), 2);
}

TEST(ScriptStatementsTest, EndedAndStoppedInstancesStayThere)
{
    ScriptInstance instance;
    ASSERT_TRUE(instance.Compile(ScriptValue("脚本开始 t();\r\n       整数;\r\n", ScriptValue::kString)));
    instance.SetStatus(SCRIPT_STOPPED);
    // A stopped instance returns its status without reading anything, hence the position of 0
    // below; setting SCRIPT_NEXT lets it go on from there.
    EXPECT_EQ(instance.DispatchStatement(), SCRIPT_STOPPED);
    EXPECT_EQ(instance.GetPosition(), 0u);
    instance.SetStatus(SCRIPT_NEXT);
    EXPECT_EQ(instance.DispatchStatement(), SCRIPT_NEXT);  // the header
    EXPECT_EQ(instance.DispatchStatement(), SCRIPT_NEXT);
    EXPECT_EQ(instance.GetNumberMode(), kNumberInteger);
    EXPECT_EQ(instance.DispatchStatement(), SCRIPT_NEXT);  // the line end
    EXPECT_EQ(instance.DispatchStatement(), SCRIPT_ENDED);
    // Dispatching past the end repeats the result, so a caller may ask again.
    EXPECT_EQ(instance.DispatchStatement(), SCRIPT_ENDED);
}

}  // namespace
