/*
 * Checks ScriptValue, a text that carries a numeric type and a flag byte, together with the free
 * integer helpers. Nearly every test walks a table: it builds a value, applies one operation and
 * compares the outcome with the row, streaming the input or row name so that a failure can be
 * traced. The type numbers mean the same throughout: 10 and 40 are integers, 20 is a boolean, 30
 * is floating and 0 and 5 are text. For binary operators the left operand's type decides how both
 * texts are read, which is why the same two texts can give different results.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "engine/script/script_value.h"

namespace {

// Keeps the operand tables short. Rows give a nonzero flag where they show which operand's flag
// reaches the result.
ScriptValue Val(const char* text, std::uint8_t type, std::uint8_t flag = 0) { return ScriptValue(text, type, flag); }

TEST(ScriptValueTest, DetectTypeReadsTheLookOfTheText)
{
    // Detection is stricter than conversion. An empty text and a lone sign still count as
    // integers, and any number of dots gives 30, but a sign after the digits, a leading space or
    // an exponent makes the whole text type 5.
    struct Case {
        const char* text;
        std::uint8_t type;
    } cases[] = {
        {"", 10}, {"-", 10}, {"12", 10}, {"+7", 10}, {"7+", 5}, {"1.5", 30}, {"1.2.3", 30}, {".", 30},
        {" 5", 5}, {"abc", 5}, {"五", 5}, {"-3.25", 30}, {"1e5", 5}, {"--1", 5},
    };
    for (const Case& c : cases) {
        // Starting with flag 7 shows that detection changes the type alone; a reset flag would
        // read 0.
        ScriptValue v(c.text, 5, 7);
        v.DetectType();
        EXPECT_EQ(v.GetType(), c.type) << c.text;
        EXPECT_EQ(v.GetFlag(), 7) << "the flag is kept for " << c.text;
        EXPECT_EQ(v.Text(), c.text);
    }
}

TEST(ScriptValueTest, ConversionsReadThePrefixAndSaturate)
{
    // ToInt stops at the first character that is no digit, so "-0.5e2abc" is 0 as an integer but
    // -50.0 as a double, and "1e400" is 1 against DBL_MAX. Values out of range stick at the
    // nearest limit instead of wrapping: "2147483648" gives INT_MAX.
    struct Case {
        const char* text;
        int asInt;
        double asDouble;
        // An int, not a bool, because ToBool hands back the integer reading: "42" gives 42. The
        // one exception is the exact text "TRUE", which gives 1 where ToInt gives 0; lower-case
        // "true" stays 0.
        int asBool;
    } cases[] = {
        {"", 0, 0.0, 0},
        {"42", 42, 42.0, 42},
        {"  -17xyz", -17, -17.0, -17},
        {"\t+8", 8, 8.0, 8},
        {"3.75", 3, 3.75, 3},
        {"-0.5e2abc", 0, -50.0, 0},
        {"1e", 1, 1.0, 1},
        {".5", 0, 0.5, 0},
        {"abc", 0, 0.0, 0},
        {"TRUE", 0, 0.0, 1},
        {"FALSE", 0, 0.0, 0},
        {"true", 0, 0.0, 0},
        {"inf", 0, 0.0, 0},
        {"0x1A", 0, 0.0, 0},
        {"2147483647", INT_MAX, 2147483647.0, INT_MAX},
        {"2147483648", INT_MAX, 2147483648.0, INT_MAX},
        {"99999999999999999999", INT_MAX, 1e20, INT_MAX},
        {"-2147483648", INT_MIN, -2147483648.0, INT_MIN},
        {"-99999999999999999999", INT_MIN, -1e20, INT_MIN},
        {"1e400", 1, DBL_MAX, 1},
        {"-1e999999999999", -1, -DBL_MAX, -1},
        {"1e-400", 1, 0.0, 1},
        {"12345678901234567890e-10", INT_MAX, 1234567890.1234567890, INT_MAX},
    };
    for (const Case& c : cases) {
        const ScriptValue v(c.text, 10);
        EXPECT_EQ(v.ToInt(), c.asInt) << c.text;
        // Compares within a few units in the last place, so rows with more digits than a double
        // can hold don't depend on the final rounding.
        EXPECT_DOUBLE_EQ(v.ToDouble(), c.asDouble) << c.text;
        EXPECT_EQ(v.ToBool(), c.asBool) << c.text;
    }
}

TEST(ScriptValueTest, ConstructorsGiveTextTypeAndFlag)
{
    // FromDouble always writes six decimals, so -0.0000004 loses its digits but keeps its sign as
    // "-0.000000".
    struct Case {
        ScriptValue value;
        const char* text;
        std::uint8_t type;
        std::uint8_t flag;
    } cases[] = {
        {ScriptValue::MakeEmpty(), "", 0, 0},
        {ScriptValue::FromInt(-12, 3), "-12", 10, 3},
        {ScriptValue::FromInt(INT_MIN), "-2147483648", 10, 0},
        {ScriptValue::FromBool(true), "TRUE", 20, 0},
        {ScriptValue::FromBool(false, 9), "FALSE", 20, 9},
        {ScriptValue::FromDouble(2), "2.000000", 30, 0},
        {ScriptValue::FromDouble(-0.0000004, 1), "-0.000000", 30, 1},
        {ScriptValue::FromDouble(1.0 / 3.0), "0.333333", 30, 0},
        {ScriptValue::FromUnsigned(4294967295u, 2), "4294967295", 40, 2},
        {ScriptValue::FromText("五 x"), "五 x", 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.Text(), c.text);
        EXPECT_EQ(c.value.GetType(), c.type) << c.text;
        EXPECT_EQ(c.value.GetFlag(), c.flag) << c.text;
    }
    // Row 1 is FromInt(-12, 3); the checks below depend on its place in the table.
    const ScriptValue copy = cases[1].value;
    EXPECT_EQ(copy.Text(), "-12");
    EXPECT_EQ(copy.GetType(), 10);
    EXPECT_EQ(copy.GetFlag(), 3);
}

TEST(ScriptValueTest, TypeAssignmentAndAppendingFollowTheirTable)
{
    struct Case {
        const char* name;
        // Append takes both type and flag from the appended value, while the AppendInt family and
        // AppendChars set only the type. AssignString clears the flag where AssignChars keeps it.
        std::function<void(ScriptValue&)> apply;
        const char* text;
        std::uint8_t type;
        std::uint8_t flag;
    } cases[] = {
        {"SetType", [](ScriptValue& v) { v.SetType(40, 6); }, "x", 40, 6},
        {"ClearType", [](ScriptValue& v) { v.ClearType(); }, "x", 0, 4},
        {"Assign", [](ScriptValue& v) { v.Assign(ScriptValue("7", 10, 1)); }, "7", 10, 1},
        {"AssignString", [](ScriptValue& v) { v.AssignString("ab"); }, "ab", 5, 0},
        {"AssignChars", [](ScriptValue& v) { v.AssignChars("ab"); }, "ab", 5, 4},
        {"Append", [](ScriptValue& v) { v.Append(ScriptValue("1.5", 30, 9)); }, "x1.5", 30, 9},
        {"AppendChars", [](ScriptValue& v) { v.AppendChars("yz"); }, "xyz", 5, 4},
        {"AppendInt", [](ScriptValue& v) { v.AppendInt(7); }, "x7", 10, 4},
        {"AppendInt then AppendChars",
         [](ScriptValue& v) {
             // The last append decides the type: the 7 makes it 10, then the comma turns it back
             // to 5.
             v.AppendInt(7);
             v.AppendChars(",");
         },
         "x7,", 5, 4},
        {"AppendDouble", [](ScriptValue& v) { v.AppendDouble(0.5); }, "x0.500000", 30, 4},
        {"AppendUnsigned", [](ScriptValue& v) { v.AppendUnsigned(3000000000u); }, "x3000000000", 40, 4},
    };
    for (const Case& c : cases) {
        // A fresh value for each row. No row sets flag 4 itself, so a 4 in the result means the
        // operation left the flag alone.
        ScriptValue v("x", 5, 4);
        c.apply(v);
        EXPECT_EQ(v.Text(), c.text) << c.name;
        EXPECT_EQ(v.GetType(), c.type) << c.name;
        EXPECT_EQ(v.GetFlag(), c.flag) << c.name;
    }
}

TEST(ScriptValueTest, ArithmeticTakesItsKindFromTheLeftType)
{
    using Op = ScriptValue (*)(const ScriptValue&, const ScriptValue&);
    // Lambdas without captures convert to plain function pointers, which lets all four operators
    // share one table column.
    const Op add = [](const ScriptValue& a, const ScriptValue& b) { return a + b; };
    const Op sub = [](const ScriptValue& a, const ScriptValue& b) { return a - b; };
    const Op mul = [](const ScriptValue& a, const ScriptValue& b) { return a * b; };
    const Op div = [](const ScriptValue& a, const ScriptValue& b) { return a / b; };
    // Integer results are always type 10, even from 40 or 20, and wrap: 65536 * 65536 is 2^32,
    // which leaves 0. "TRUE" counts as 0 here, so TRUE + 1 is 1. With text on the left, + and *
    // join, while - and / search: a hit returns the right text with flag 0, a miss returns the
    // left value unchanged with its own type and flag.
    struct Case {
        ScriptValue left;
        const char* op;
        Op apply;
        ScriptValue right;
        const char* text;
        std::uint8_t type;
        std::uint8_t flag;
    } cases[] = {
        // Integer kind: 10, 40 and 20 on the left; L's flag.
        {Val("3", 10, 1), "+", add, Val("4", 5, 2), "7", 10, 1},
        {Val("3", 40, 1), "-", sub, Val("5", 10, 2), "-2", 10, 1},
        {Val("TRUE", 20), "+", add, Val("1", 10), "1", 10, 0},
        {Val("2", 10), "+", add, Val("1.5", 30, 3), "3", 10, 0},
        {Val("-6", 10), "*", mul, Val("7", 10), "-42", 10, 0},
        {Val("7", 10), "/", div, Val("-2", 10), "-3", 10, 0},
        {Val("7", 10, 5), "/", div, Val("0", 10), "0", 10, 5},
        {Val("7", 10), "/", div, Val("abc", 5), "0", 10, 0},
        {Val("2147483647", 10), "+", add, Val("1", 10), "-2147483648", 10, 0},
        {Val("-2147483648", 10), "-", sub, Val("1", 10), "2147483647", 10, 0},
        {Val("65536", 10), "*", mul, Val("65536", 10), "0", 10, 0},
        {Val("-2147483648", 10), "/", div, Val("-1", 10), "-2147483648", 10, 0},
        // Floating kind: R's flag.
        {Val("1.5", 30, 1), "+", add, Val("2", 10, 8), "3.500000", 30, 8},
        {Val("1.5", 30), "-", sub, Val("0.25", 5), "1.250000", 30, 0},
        {Val("1.5", 30), "*", mul, Val("4", 10), "6.000000", 30, 0},
        {Val("1", 30), "/", div, Val("4", 10), "0.250000", 30, 0},
        {Val("1", 30), "/", div, Val("0", 10), "inf", 30, 0},
        // Text kind: 0 and 5 on the left.
        {Val("3", 5, 6), "+", add, Val("4", 10, 2), "34", 5, 6},
        {Val("ab", 0), "*", mul, Val("cd", 5), "abcd", 5, 0},
        {Val("abc", 5, 6), "-", sub, Val("b", 5, 2), "b", 5, 0},
        {Val("abc", 5, 6), "-", sub, Val("x", 5, 2), "abc", 5, 6},
        {Val("abc", 0, 6), "-", sub, Val("x", 5), "abc", 0, 6},
        {Val("abc", 5, 6), "/", div, Val("bc", 5), "bc", 5, 0},
        {Val("abc", 5, 6), "-", sub, Val("", 5), "", 5, 0},
    };
    for (const Case& c : cases) {
        const ScriptValue r = c.apply(c.left, c.right);
        // The op string is only for this label; the function pointer does the work.
        const std::string what = c.left.Text() + " " + c.op + " " + c.right.Text();
        EXPECT_EQ(r.Text(), c.text) << what;
        EXPECT_EQ(r.GetType(), c.type) << what;
        EXPECT_EQ(r.GetFlag(), c.flag) << what;
    }
}

TEST(ScriptValueTest, ComparisonsTakeTheirKindFromTheLeftType)
{
    // "10" against "9" is greater as integers but less as text, since '1' sorts before '9'. "TRUE"
    // equals "0" because type 20 compares by the integer reading.
    struct Case {
        ScriptValue left;
        ScriptValue right;
        bool equal, less, greaterOrEqual;
    } cases[] = {
        {Val("10", 10), Val("9", 5), false, false, true},
        {Val("10", 5), Val("9", 10), false, true, false},
        {Val("007", 40), Val("7", 5), true, false, true},
        {Val("TRUE", 20), Val("0", 10), true, false, true},
        {Val("1.5", 30), Val("1.50", 5), true, false, true},
        {Val("1.5", 30), Val("2", 10), false, true, false},
        {Val("ab", 5), Val("abc", 5), false, true, false},
        {Val("\xB0\xA1", 5), Val("z", 5), false, false, true},  // bytes compare unsigned
        {Val("", 0), Val("", 5), true, false, true},
    };
    for (const Case& c : cases) {
        const std::string what = c.left.Text() + " vs " + c.right.Text();
        EXPECT_EQ(c.left == c.right, c.equal) << what;
        EXPECT_EQ(c.left != c.right, !c.equal) << what;
        EXPECT_EQ(c.left < c.right, c.less) << what;
        EXPECT_EQ(c.left >= c.right, c.greaterOrEqual) << what;
    }
}

TEST(ScriptValueTest, OperationsWithPlainCharacters)
{
    // With plain characters in front the result is type 5 with flag 0; nothing but the text comes
    // from the right operand.
    const ScriptValue joined = "前" + ScriptValue("12", 10, 3);
    EXPECT_EQ(joined.Text(), "前12");
    EXPECT_EQ(joined.GetType(), 5);
    EXPECT_EQ(joined.GetFlag(), 0);
    EXPECT_TRUE(ScriptValue("abc", 10) == "abc");
    // Plain characters compare as text whatever the type: as integers both sides would read 5 and
    // be equal.
    EXPECT_TRUE(ScriptValue("5", 10) != "5.0");
    // A double on the right forces a numeric reading even for type 5, and "abc" then reads as 0.0.
    EXPECT_TRUE(ScriptValue("1.1", 5) > 1.0);
    EXPECT_FALSE(ScriptValue("1.0", 5) > 1.0);
    EXPECT_FALSE(ScriptValue("abc", 5) > 0.0);
}

TEST(ScriptValueTest, FindOutsideQuotesSkipsQuotedStretches)
{
    // A miss returns the text's length, also when the start lies past the end: "ab" from 7 gives
    // 2. An unclosed quote hides everything after it. The quote character itself can be searched
    // for, and is found at both ends of a stretch.
    struct Case {
        const char* text;
        char byte;
        std::size_t start;
        std::size_t found;
    } cases[] = {
        {"a\";\"b;c", ';', 0, 5},
        {"abc", ';', 0, 3},
        {"a;b;c", ';', 2, 3},
        {"x\"y\"z", '"', 0, 1},
        {"x\"y\"z", '"', 2, 3},
        {"\"unclosed;", ';', 0, 10},
        {"ab", ';', 7, 2},
        {"", ';', 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScriptValue(c.text, 5).FindOutsideQuotes(c.byte, c.start), c.found) << c.text;
    }
    EXPECT_EQ(ScriptValue("ab", 5).CharAt(1), 'b');
}

TEST(ScriptValueTest, IntegerHelpersNeverFault)
{
    // Quotients round toward zero and the remainder takes the sign of the dividend: -7 is 2 * -3 -
    // 1. A zero divisor gives 0 for both. INT_MIN / -1 would be 2147483648, which doesn't fit, so
    // it stays INT_MIN with remainder 0.
    struct Case {
        int a, b, quotient, remainder;
    } cases[] = {
        {7, 2, 3, 1},       {-7, 2, -3, -1},        {7, -2, -3, 1},         {5, 0, 0, 0},
        {INT_MIN, -1, INT_MIN, 0}, {INT_MIN, 1, INT_MIN, 0}, {INT_MAX, INT_MIN, 0, INT_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SafeDivide(c.a, c.b), c.quotient) << c.a << " / " << c.b;
        EXPECT_EQ(SafeRemainder(c.a, c.b), c.remainder) << c.a << " % " << c.b;
    }
    // Both results are taken modulo 2^32, where plain signed arithmetic would be undefined: 2^31
    // becomes INT_MIN again and -2^32 becomes 0.
    EXPECT_EQ(WrappingMultiply(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(WrappingAdd(INT_MIN, INT_MIN), 0);
}

}  // namespace
