/*
 * Checks the script lexer's free functions with tables of source text and expected results. The
 * token readers share one checker, which compares value type, text, bytes consumed and error
 * message, so a row also fixes where the next read would start. The remaining tests call the
 * counting, position and character class functions directly. The byte counts expect string
 * literals in GBK, where a Chinese character takes two bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/script/language/script_lexer.h"

namespace {

struct ReaderCase {
    std::string text;
    // Rows pair 0 with an empty value and 5 with a text that was read, which may itself be empty,
    // as for a lone semicolon.
    std::uint8_t type;
    std::string value;
    // Counts from the start of text, including skipped blanks and a terminator the reader
    // swallows: two blanks, the four bytes of 变量 and one more blank make 7.
    std::size_t consumed;
    std::string error;  // empty: no message
};

using Reader = ScriptRead (*)(std::string_view, ScriptValue*);

void CheckReader(Reader read, const ReaderCase& c)
{
    ScriptValue error;
    const ScriptRead r = read(c.text, &error);
    EXPECT_EQ(r.value.GetType(), c.type) << c.text;
    EXPECT_EQ(r.value.Text(), c.value) << c.text;
    EXPECT_EQ(r.consumed, c.consumed) << c.text;
    EXPECT_EQ(error.Text(), c.error) << c.text;
}

TEST(ScriptLexerTest, ReadKeywordStopsAtItsBytesAndLimit)
{
    const std::string sixteen(16, 'k');
    const ReaderCase cases[] = {
        {"  变量 a = 1;", 5, "变量", 7, ""},
        {"如果(a)", 5, "如果", 4, ""},
        {"否则{", 5, "否则", 4, ""},
        {"{;\r\n", 5, "{", 1, ""},
        {"\r\n };", 5, "}", 4, ""},
        {"跳出;x", 5, "跳出", 5, ""},
        {";", 5, "", 1, ""},
        {"", 0, "", 0, ""},
        {" \r\n ", 0, "", 4, ""},
        {sixteen + ";", 5, sixteen, 17, ""},
        {sixteen + "k;", 0, "", 0, ""},
    };
    for (const ReaderCase& c : cases) {
        // ReadKeyword takes no error pointer, so a captureless lambda, which converts to Reader,
        // drops it; a 17-byte word therefore fails without a message.
        CheckReader([](std::string_view t, ScriptValue*) { return ReadKeyword(t); }, c);
    }
}

TEST(ScriptLexerTest, NameAndPartReadersKeepTheirLimits)
{
    // The limits are tried at the last accepted length and one byte beyond. Blanks after a prefix
    // don't count against it: 256 bytes, three blanks and the equals sign consume 260. A read
    // refused for length consumes nothing and quotes the whole text in its message.
    const std::string name32(32, 'n');
    const std::string prefix256(256, 'p');
    const std::string suffix1024(1024, 's');
    struct Case {
        Reader read;
        ReaderCase c;
    } cases[] = {
        {ReadFunctionName, {" abc(x);", 5, "abc", 4, ""}},
        {ReadFunctionName, {name32 + "(", 5, name32, 32, ""}},
        {ReadFunctionName, {name32 + "n(", 0, "", 0, "函数名超长:" + name32 + "n("}},
        {ReadFunctionName, {"  ", 0, "", 2, ""}},
        {ReadPrefix, {" x  = 5;", 5, "x", 5, ""}},
        {ReadPrefix, {"a b ;rest", 5, "a b", 5, ""}},
        {ReadPrefix, {"end", 5, "end", 3, ""}},
        {ReadPrefix, {prefix256 + "   =", 5, prefix256, 260, ""}},
        {ReadPrefix, {prefix256 + "p=", 0, "", 0, "前缀超长:" + prefix256 + "p="}},
        {ReadSuffix, {" \"a;b\" c ;d", 5, "\"a;b\" c", 10, ""}},
        {ReadSuffix, {"\"x \" ;", 5, "\"x \"", 6, ""}},
        {ReadSuffix, {"\"open; ", 5, "\"open; ", 7, ""}},
        {ReadSuffix, {suffix1024 + ";", 5, suffix1024, 1025, ""}},
        {ReadSuffix, {suffix1024 + "s;", 0, "", 0, "后缀超长:" + suffix1024 + "s;"}},
        {ReadCondition, {" (a == (b + 1)) {", 5, "a == (b + 1)", 15, ""}},
        {ReadCondition, {"x (\")\")", 5, "\"", 5, ""}},
        {ReadCondition, {"(a", 0, "", 0, ""}},
        {ReadCondition, {"a", 0, "", 0, ""}},
        {ReadCondition, {"(" + suffix1024 + ")", 5, suffix1024, 1026, ""}},
        {ReadCondition, {"(" + suffix1024 + "s)", 0, "", 0, "条件超长:(" + suffix1024 + "s)"}},
    };
    for (const Case& c : cases) {
        CheckReader(c.read, c.c);
    }
}

// A blank last piece isn't counted, but an empty piece before a comma is: "a," and "," both give
// 1, "a,,b" gives 3.
TEST(ScriptLexerTest, CountArgumentsCountsTopLevelPieces)
{
    struct Case {
        const char* list;
        int count;
    } cases[] = {
        {"a, b", 2}, {"a,", 1}, {"\"x, y\"", 1}, {"", 0}, {"  ", 0}, {"a, g(b, c)", 2},
        {",", 1},    {"(x)", 1}, {"(a), (b)", 2}, {"\"\"", 1}, {"a,,b", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountArguments(c.list), c.count) << c.list;
    }
}

TEST(ScriptLexerTest, PositionAndAssignmentTests)
{
    // The nearest byte before index that isn't blank decides: in "a - -b" the minus at 4 follows
    // an operator and is a sign, while the one at 2 follows a and subtracts.
    struct Unary {
        const char* text;
        std::size_t index;
        bool sign;
    } unary[] = {
        {"-x", 0, true}, {"a - -b", 4, true}, {"a - -b", 2, false}, {"f(-1", 2, true},
        {"a, -1", 3, true}, {"a  -1", 3, false}, {"a *\r\n-1", 5, true},
    };
    for (const Unary& c : unary) {
        EXPECT_EQ(IsUnaryPosition(c.text, c.index), c.sign) << c.text << " at " << c.index;
    }
    // A lone equals sign counts when it stands outside quotes and before the end byte; a text that
    // lacks the end byte is searched to its end.
    struct Assignment {
        const char* text;
        bool assigns;
    } assignments[] = {
        {"x = 5;", true}, {"x == 5;", false}, {"x != y;", false}, {"x >= 1;", false}, {"x <= 1;", false},
        {"f(\"a=b\");", false}, {"f(a); x = 1;", false}, {"a == b = c;", true}, {"x=", true},
    };
    for (const Assignment& c : assignments) {
        EXPECT_EQ(HasAssignment(c.text, ';'), c.assigns) << c.text;
    }
    // The text starts after the opening parenthesis. The pair around b and the quoted parenthesis
    // at 9 are passed over, which leaves 11.
    EXPECT_EQ(FindClosingParen("a, (b), \")\")x"), 11);
    EXPECT_EQ(FindClosingParen("a, (b"), -1);
}

TEST(ScriptLexerTest, ExpressionTokensAndTheirKinds)
{
    // An operator has kind 2, and a call has its argument count and consumes its opening
    // parenthesis. An operand has -1, as does a failed read, so a caller tells those two apart by
    // consumed being 0.
    struct Case {
        const char* text;
        const char* token;
        int kind;
        std::size_t consumed;
    } cases[] = {
        {" == b", "==", 2, 3},   {"&&", "&&", 2, 2},        {"<= 1", "<=", 2, 2},   {"< 1", "<", 2, 1},
        {"%", "%", 2, 1},        {";", ";", 0, 1},          {" (", "(", 0, 2},      {",x", ",", 0, 1},
        {"abc+1", "abc", -1, 3}, {"\"a b+c\" x", "\"a b+c\"", -1, 7}, {"12.5)", "12.5", -1, 4},
        {"f (a, b)", "f", 2, 3}, {"g()", "g", 0, 2},        {"跳出;", "跳出", 0, 4}, {"x\r\n+", "x", -1, 1},
        {"=", "", -1, 0},        {"!x", "", -1, 0},         {"f(a", "", -1, 0},     {"", "", -1, 0},
    };
    for (const Case& c : cases) {
        const ExpressionRead r = ReadExpressionToken(c.text);
        EXPECT_EQ(r.token.Text(), c.token) << c.text;
        EXPECT_EQ(r.kind, c.kind) << c.text;
        EXPECT_EQ(r.consumed, c.consumed) << c.text;
    }
}

TEST(ScriptLexerTest, ByteClassesAndTheMessageFiller)
{
    for (const char c : std::string("\n\r ")) {
        EXPECT_TRUE(IsBlank(c));
    }
    EXPECT_FALSE(IsBlank('\t'));
    // The NUL byte is a delimiter too; it is appended as a char because a C string would end
    // before it.
    for (const char c : std::string(" (),;=", 6) + '\0') {
        EXPECT_TRUE(IsDelimiter(c)) << int(c);
    }
    EXPECT_FALSE(IsDelimiter('\n'));
    for (const char c : std::string("!%&*+-/<=>|")) {
        EXPECT_TRUE(IsOperatorByte(c)) << c;
    }
    for (const char* op : {"+", "-", "*", "/", "%", ">", "<", "==", ">=", "<=", "&&", "||", "&", "|", "!="}) {
        EXPECT_TRUE(IsOperatorText(op)) << op;
    }
    // Both bytes may be part of an operator, yet neither is one by itself.
    EXPECT_FALSE(IsOperatorText("="));
    EXPECT_FALSE(IsOperatorText("!"));
    for (const char* k : {"并行", "整数", "小数", "句柄", "字符", "默认类型", "匹配完毕", "{", "}", "跳出"}) {
        EXPECT_TRUE(IsBareKeyword(k)) << k;
    }
    EXPECT_FALSE(IsBareKeyword("否则"));
    // Inserted text isn't scanned again, so the %s from the first argument survives, and the
    // placeholder left without an argument becomes empty.
    EXPECT_EQ(FormatScriptText("a%sb%dc%s", {"%s", "7"}), "a%sb7c");
}

}  // namespace
