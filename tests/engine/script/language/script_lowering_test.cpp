/*
 * Checks the translation of script statements into the flat lines an instance executes. An
 * expression becomes steps that pass operands with 传出, apply 运算 or 函数, and take the result with 传入
 * into a variable or one of five temporaries named 缓存0 onward. LowerScript walks a block, finds
 * the line of a failure through BlockLines and reports it; LowerExpression and LowerAssignment do
 * the same work for one piece without reporting. Further tests pin the operator ranking, the stack
 * bounds and the comment removal that these depend on.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/script/language/script_lowering.h"
#include "tests/engine/script/language/script_test_support.h"

namespace {

using script_test::RecordingLibrary;
using script_test::ShortLines;

// Gives a failure its own text, because an empty result is valid: a lone semicolon lowers to no
// lines. Indentation and line ends are left out of the comparison and have their own test.
std::string Lower(RecordingLibrary& library, const char* source)
{
    const ScriptValue lowered = library.LowerScript(ScriptValue(source, ScriptValue::kString));
    if (lowered.GetType() == ScriptValue::kNone) {
        return "<failed>";
    }
    return ShortLines(lowered.View());
}

TEST(ScriptLoweringTest, StatementsLowerToTheirExactLines)
{
    // In "x = a + b * d" the product is worked out first and kept in 缓存0, then a and 缓存0 are added
    // into x. A sign is lowered as a subtraction from 0. A temporary is free again once it has
    // been passed on, so "2 * -3 + 1" needs just 缓存0 for both intermediate results.
    struct Case {
        const char* source;
        // The step of a 从 loop stands between %ForStart% and %ForBeGin%, ahead of the condition,
        // so the first pass has to enter behind it. 当 and 从 write a closing brace line but no
        // opening one, unlike 如果, and the code that runs or skips blocks relies on that
        // difference.
        const char* lines;
    } cases[] = {
        {"x = a + b * d;", "传出 b,d; 运算 *; 传入 缓存0; 传出 a,缓存0; 运算 +; 传入 x;"},
        {"y = -x;", "传出 0,x; 运算 -; 传入 y;"},
        {"x = 5;", "传出 5; 传入 x;"},
        {"f(a, g(b));", "传出 b; 函数 g; 传入 缓存0; 传出 a,缓存0; 函数 f;"},
        {"等待(1000);", "传出 1000; 函数 等待;"},
        {"如果 (a == 1) { x = 1; } 否则 { x = 2; }",
         "传出 a,1; 运算 ==; 传入 缓存0; 如果 缓存0; {; 传出 1; 传入 x; }; 否则; {; 传出 2; 传入 x; };"},
        {"当 (i < 3) { i = i + 1; }", "%WhileStart%; 传出 i,3; 运算 <; 传入 缓存0; 当 缓存0; 传出 i,1; 运算 +; 传入 i; };"},
        {"从 (i = 0; i < 3; i = i + 1) { f(i); }",
         "传出 0; 传入 i; %ForStart%; 传出 i,1; 运算 +; 传入 i; %ForBeGin%; 传出 i,3; 运算 <; 传入 缓存0; %ForIF% 缓存0; "
         "传出 i; 函数 f; };"},
        // A sign binds tighter than the operator before it.
        {"x = a - -b;", "传出 0,b; 运算 -; 传入 缓存0; 传出 a,缓存0; 运算 -; 传入 x;"},
        {"x = 2 * -3 + 1;", "传出 0,3; 运算 -; 传入 缓存0; 传出 2,缓存0; 运算 *; 传入 缓存0; 传出 缓存0,1; 运算 +; 传入 x;"},
        {"x = -f(a);", "传出 a; 函数 f; 传入 缓存0; 传出 0,缓存0; 运算 -; 传入 x;"},
        {"x = (a + b) * c;", "传出 a,b; 运算 +; 传入 缓存0; 传出 缓存0,c; 运算 *; 传入 x;"},
        {"x = a - b - c;", "传出 a,b; 运算 -; 传入 缓存0; 传出 缓存0,c; 运算 -; 传入 x;"},
        {"x = a || b && c == d;",
         "传出 a,b; 运算 ||; 传入 缓存0; 传出 c,d; 运算 ==; 传入 缓存1; 传出 缓存0,缓存1; 运算 &&; 传入 x;"},
        // A parenthesised argument is an argument.
        {"f((a));", "传出 a; 函数 f;"},
        // A call without arguments passes none.
        {"f();", "传出 ; 函数 f;"},
        {"x = f();", "传出 ; 函数 f; 传入 x;"},
        {"x = f() + 1;", "传出 ; 函数 f; 传入 缓存0; 传出 缓存0,1; 运算 +; 传入 x;"},
        {"x = \"a, b\" + \"c;d\";", "传出 \"a, b\",\"c;d\"; 运算 +; 传入 x;"},
        {"x != y;", "传出 x,y; 运算 !=;"},
        {"x;", "传出 x;"},
        {";", ""},
        {"变量 s = \"a;b\" ;", "变量 s = \"a;b\" ;"},
        {"函数 f; 跳转 a; 标记 a; 返回;", "函数 f; 跳转 a; 标记 a; 返回;"},
        {"并行; 整数; 小数; 句柄; 字符; 默认类型; 跳出;", "并行; 整数; 小数; 句柄; 字符; 默认类型; 跳出;"},
        {"匹配 x; 标记 1; y = 1; 匹配完毕;", "匹配 x; 标记 1; 传出 1; 传入 y; 匹配完毕;"},
        {"如果 (a) { } 或者 (b) { } 否则 { }",
         "传出 a; 传入 缓存0; 如果 缓存0; {; }; 传出 b; 传入 缓存0; 或者 缓存0; {; }; 否则; {; };"},
        // A word longer than a keyword starts an expression statement.
        {"abcdefghijklmnopq = 1;", "传出 1; 传入 abcdefghijklmnopq;"},
        {"x = a\r\n + b;", "传出 a,b; 运算 +; 传入 x;"},
        {"从 (; i < 3; ) { }", "%ForStart%; %ForBeGin%; 传出 i,3; 运算 <; 传入 缓存0; %ForIF% 缓存0; };"},
    };
    for (const Case& c : cases) {
        // A new library for each row keeps its reports apart from those of other rows.
        RecordingLibrary library;
        EXPECT_EQ(Lower(library, c.source), c.lines) << c.source;
        EXPECT_TRUE(library.reports.empty()) << c.source;
    }
}

TEST(ScriptLoweringTest, LinesCarryTheirIndentationAndLineEnds)
{
    RecordingLibrary library;
    // The source has bare line feeds, but the lowered lines end in CR LF. Statements are indented
    // by seven spaces, the header and the end marker aren't.
    const ScriptValue lowered = library.LowerScript(
        ScriptValue("脚本开始 s(a);\n  x = a;\n脚本结束;", ScriptValue::kString));
    EXPECT_EQ(lowered.Text(), "脚本开始 s(a);\r\n       传出 a;\r\n       传入 x;\r\n脚本结束;\r\n");
    EXPECT_EQ(lowered.GetType(), ScriptValue::kString);
}

TEST(ScriptLoweringTest, ExpressionsThatCannotBeLoweredFailWithTheirLine)
{
    // The nested sum needs a sixth temporary: a*b, c*d, e*f, g*h and i*j each hold one while
    // waiting for the sum to their right, and k*l finds none left. A condition must have its own
    // parentheses, so those of a later f(1) don't serve, and a missing body brace gives the same
    // message as missing parentheses.
    struct Case {
        const char* source;
        // Quotes the statement up to its semicolon, or the rest of the text when there is none.
        const char* report;
    } cases[] = {
        {"x = 1;\ny = a + ;", "第2行:表达式无法转换:y = a + "},
        {"x = a + ;", "第1行:表达式无法转换:x = a + "},
        {"x = f(a;", "第1行:表达式无法转换:x = f(a"},
        {"x = a = b;", "第1行:表达式无法转换:x = a = b"},
        {"= 5;", "第1行:表达式无法转换:= 5"},
        {"\n\nx = a*b+(c*d+(e*f+(g*h+(i*j+k*l))));",
         "第3行:表达式需要的临时变量超过五个:x = a*b+(c*d+(e*f+(g*h+(i*j+k*l))))"},
        {"x = ;", "第1行:表达式无法转换:x = "},
        {"如果 a == 1 { }", "第1行:条件缺少括号:如果 a == 1 { }"},
        {"如果 x { } f(1);", "第1行:条件缺少括号:如果 x { } f(1)"},
        {"当 (a < 1) x = 1; 如果 (b) { }", "第1行:条件缺少括号:当 (a < 1) x = 1"},
        {"从 (i = 0; i < 3) { }", "第1行:循环条件缺少分号:从 (i = 0"},
    };
    for (const Case& c : cases) {
        RecordingLibrary library;
        EXPECT_EQ(Lower(library, c.source), "<failed>") << c.source;
        ASSERT_EQ(library.reports.size(), 1u) << c.source;
        EXPECT_EQ(library.reports[0], c.report);
    }
}

TEST(ScriptLoweringTest, StacksAndReadersStayInsideTheirBounds)
{
    struct Case {
        std::string source;
        // The message continues with long source text, so its start is enough to tell which bound
        // was hit.
        const char* reportStart;
    } cases[] = {
        {"x = " + std::string(41, '(') + "a" + std::string(41, ')') + ";", "第1行:表达式过长,运算栈溢出:"},
        {[] {
             std::string s = "x = a0";
             // Builds a flat sum of 61 names, a0 to a60, which overflows without a single
             // parenthesis.
             for (int i = 1; i < 61; ++i) {
                 s += "+a" + std::to_string(i);
             }
             return s + ";";
         }(),
         "第1行:表达式过长,运算栈溢出:"},
        {"x = " + std::string(1025, 'a') + ";", "第1行:后缀超长:"},
        {"如果 (" + std::string(1025, 'a') + ") { }", "第1行:条件超长:"},
        {std::string(257, 'a') + " = 1;", "第1行:前缀超长:"},
        {"如果 (a", "第1行:条件缺少括号:"},
    };
    for (const Case& c : cases) {
        RecordingLibrary library;
        EXPECT_EQ(Lower(library, c.source.c_str()), "<failed>") << c.source;
        ASSERT_EQ(library.reports.size(), 1u) << c.source;
        EXPECT_EQ(library.reports[0].rfind(c.reportStart, 0), 0u) << library.reports[0];
    }
    // Just inside the bounds: 40 open parentheses, 256 bytes of target.
    RecordingLibrary library;
    // Parentheses leave no lines of their own, so 40 pairs lower like "x = a;"; the 41 pairs above
    // are one too many.
    EXPECT_EQ(Lower(library, ("x = " + std::string(40, '(') + "a" + std::string(40, ')') + ";").c_str()),
              "传出 a; 传入 x;");
    EXPECT_NE(Lower(library, (std::string(256, 'a') + " = 1;").c_str()), "<failed>");
    EXPECT_TRUE(library.reports.empty());
}

TEST(ScriptLoweringTest, AClosingParenthesisWithoutOpeningIsReportedAndLoweringGoesOn)
{
    RecordingLibrary library;
    // The stray parenthesis still closes off a + b, so the lines equal those of "(a + b) * c". A
    // report alone therefore doesn't mean that lowering failed; the returned type tells.
    EXPECT_EQ(Lower(library, "\nx = a + b) * c;"), "传出 a,b; 运算 +; 传入 缓存0; 传出 缓存0,c; 运算 *; 传入 x;");
    ASSERT_EQ(library.reports.size(), 1u);
    EXPECT_EQ(library.reports[0], "第2行:运算格式括号不匹配!");
}

// True means that the operator on the stack is applied before the incoming one is pushed. Equal
// ranks pop, which makes "a - b - c" subtract from left to right. A semicolon empties the stack
// down to an open parenthesis, and a function on top is called before an operator after it.
TEST(ScriptLoweringTest, PopsBeforeRanksOperators)
{
    struct Case {
        const char* top;
        const char* incoming;
        bool pops;
    } cases[] = {
        {"(", ";", false}, {"+", ";", true},  {"*", "+", true},  {"+", "*", false}, {"+", "-", true},
        {"==", "&&", true}, {"&&", "==", false}, {"&", "|", true}, {"f", "+", true},  {"+", "f", false},
        {",", ",", true},  {"+", ",", true},  {"f", "g", true},  {";", ";", true},
    };
    for (const Case& c : cases) {
        const ExpressionToken top{ScriptValue(c.top, ScriptValue::kString), 2, false};
        EXPECT_EQ(ScriptLowering::PopsBefore(top, c.incoming), c.pops) << c.top << " before " << c.incoming;
    }
    // The last field marks a sign. It is applied before a following product, but waits for a
    // function, so "-f(a)" calls f first and negates the result.
    const ExpressionToken sign{ScriptValue("-", ScriptValue::kString), 2, true};
    EXPECT_TRUE(ScriptLowering::PopsBefore(sign, "*"));
    EXPECT_FALSE(ScriptLowering::PopsBefore(sign, "f"));
}

TEST(ScriptLoweringTest, CommentsAreCutToTheEndOfTheirLine)
{
    // The line feed goes with the comment, which joins the next line to the text before it. Quotes
    // don't shield two slashes, so a string can't contain them.
    struct Case {
        const char* block;
        const char* stripped;
    } cases[] = {
        {"a; // note\nb;", "a; b;"},
        {"a; // last line", "a; "},
        {"s = \"x//y\";\nb;", "s = \"xb;"},
        {"a;///\n//\nb;", "a;b;"},
        {"a/ //x\n/b", "a/ /b"},
        {"no comment", "no comment"},
    };
    for (const Case& c : cases) {
        // The flag of 3 must survive the change of text.
        ScriptValue block(c.block, ScriptValue::kString, 3);
        StripComments(block);
        EXPECT_EQ(block.Text(), c.stripped) << c.block;
        EXPECT_EQ(block.GetFlag(), 3);
    }
}

TEST(ScriptLoweringTest, LinesAreCountedAcrossRemovedComments)
{
    ScriptValue block("a; // one\n// two\nb;\n c = ;", ScriptValue::kString);
    // The first line of the block has number 10 in its source.
    BlockLines lines(10);
    // Removal has to record the cut line feeds in lines, since the remaining text no longer shows
    // them.
    StripComments(block, &lines);
    ASSERT_EQ(block.Text(), "a; b;\n c = ;");
    EXPECT_EQ(lines.LineAt(block.View(), 0), 10);
    EXPECT_EQ(lines.LineAt(block.View(), 3), 12);
    EXPECT_EQ(lines.LineAt(block.View(), 7), 13);
    RecordingLibrary library;
    EXPECT_EQ(library.LowerScript(block, lines).GetType(), ScriptValue::kNone);
    ASSERT_EQ(library.reports.size(), 1u);
    EXPECT_EQ(library.reports[0], "第13行:表达式无法转换:c = ");
}

TEST(ScriptLoweringTest, AssignmentsAndExpressionsLowerOnTheirOwn)
{
    RecordingLibrary library;
    EXPECT_EQ(ShortLines(library.LowerExpression("a + b;").View()), "传出 a,b; 运算 +;");
    // An assignment needs no semicolon here, which suits the parts of a loop header; without an
    // equals sign it is lowered as a plain expression.
    EXPECT_EQ(ShortLines(library.LowerAssignment(" i = i + 1").View()), "传出 i,1; 运算 +; 传入 i;");
    EXPECT_EQ(ShortLines(library.LowerAssignment("f(i)").View()), "传出 i; 函数 f;");
    EXPECT_EQ(library.LowerExpression("a + ;").GetType(), ScriptValue::kNone);
    EXPECT_EQ(library.LowerAssignment(std::string(257, 't') + " = 1").GetType(), ScriptValue::kNone);
    // Both failures above show only in the kNone type. LowerScript is what adds a line number and
    // reports.
    EXPECT_TRUE(library.reports.empty());
}

TEST(ScriptLoweringTest, TemporariesAreTheFirstFreeOnes)
{
    RecordingLibrary library;
    library.ResetExpressionStacks();
    EXPECT_EQ(library.NewTemporary().Text(), "缓存0");
    // An operand that is itself a temporary's name keeps that name taken.
    EXPECT_EQ(Lower(library, "x = 缓存0 + a * b;"),
              "传出 a,b; 运算 *; 传入 缓存1; 传出 缓存0,缓存1; 运算 +; 传入 x;");
}

}  // namespace
