/*
 * Exercises ScriptInstance directly, with no interpreter around it. Values are pushed or split
 * into its list, joined or popped from it, and copied from it into local variables as parameters.
 * Names are looked up among those locals and then in an optional table of globals. Compile reads
 * the header into a name, a parameter count and an error text, after which DispatchStatement moves
 * through the statements. Each test builds its own instances, and the tables of cases print the
 * input with a failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/language/script_instance.h"

namespace {

// Reduces the list to its texts so that it can be compared in one go. The types are lost here and
// have to be checked separately.
std::vector<std::string> Texts(const ScriptInstance& instance)
{
    std::vector<std::string> texts;
    for (const ScriptValue& v : instance.Values()) {
        texts.push_back(v.Text());
    }
    return texts;
}

TEST(ScriptInstanceTest, SplitValuesCutsAtCommasOutsideQuotes)
{
    // Quotes stay in the piece and protect the commas and blanks between them. Blanks before a
    // piece are dropped, and so are those before a comma, but the last piece keeps its trailing
    // ones. A comma at the end adds no empty piece, yet a lone comma gives one.
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,\"b,c\",d", {"a", "\"b,c\"", "d"}},
        {"a,b,", {"a", "b"}},
        {"a ,b ", {"a", "b "}},
        {"  a,  ,b", {"a", "", "b"}},
        {",", {""}},
        {"", {}},
        {"\" x \"", {"\" x \""}},
    };
    for (const Case& c : cases) {
        ScriptInstance instance;
        // Splitting appends to the list, so this value must still come first afterwards.
        instance.PushValue(ScriptValue("kept", ScriptValue::kInteger));
        const int count = instance.SplitValues(c.text);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(Texts(instance), expected) << c.text;
        // The result is the size of the whole list, not the number of new pieces: "a,b," gives 3
        // with the kept value. Empty text gives 0 although the list still holds one.
        EXPECT_EQ(count, *c.text ? static_cast<int>(expected.size()) : 0) << c.text;
        for (int i = 1; i < instance.GetValueCount(); ++i) {
            EXPECT_EQ(instance.GetValue(i).GetType(), ScriptValue::kString);
        }
    }
}

TEST(ScriptInstanceTest, JoinValuesTakesTheLastType)
{
    ScriptInstance instance;
    EXPECT_EQ(instance.JoinValues().GetType(), ScriptValue::kNone);
    instance.PushValue(ScriptValue("1", ScriptValue::kInteger));
    instance.PushValue(ScriptValue("x", ScriptValue::kString));
    instance.PushValue(ScriptValue("2.5", ScriptValue::kDouble, 4));
    const ScriptValue joined = instance.JoinValues();
    EXPECT_EQ(joined.Text(), "1,x,2.5");
    EXPECT_EQ(joined.GetType(), ScriptValue::kDouble);
    EXPECT_EQ(joined.GetFlag(), 4);
    // The valid indices are 0 to 2. On either side the instance answers with a value of type
    // kNone, so callers can test the type instead of the range.
    EXPECT_EQ(instance.GetValue(-1).GetType(), ScriptValue::kNone);
    EXPECT_EQ(instance.GetValue(3).GetType(), ScriptValue::kNone);
    // Joining left the list as it was: the last value can still be popped, and two remain.
    EXPECT_EQ(instance.PopValue().Text(), "2.5");
    EXPECT_EQ(instance.GetValueCount(), 2);
}

TEST(ScriptInstanceTest, NamesResolveLocalThenGlobalThenThemselves)
{
    ScriptVariables globals;
    globals.emplace("g", ScriptValue("global", ScriptValue::kString));
    globals.emplace("both", ScriptValue("global", ScriptValue::kString));
    ScriptInstance instance(&globals);
    instance.SetVariable("both", ScriptValue("local", ScriptValue::kString));
    // Locals named like a number and like a quoted text. Both lookups must pass over them and
    // treat such names as literals.
    instance.SetVariable("7", ScriptValue("label", ScriptValue::kUnsigned));
    instance.SetVariable("\"q\"", ScriptValue("label", ScriptValue::kUnsigned));
    // The two lookups differ in more than globals: EvaluateName leaves the quotes on a literal,
    // while PushNameValue takes them off.
    struct Case {
        const char* name;
        const char* evaluated;
        const char* pushed;
    } cases[] = {
        {"both", "local", "local"},
        {"g", "global", "g"},  // 传出 does not read globals
        {"none", "none", "none"},
        {"7", "7", "7"},       // a number is never a variable
        {"\"q\"", "\"q\"", "q"},
        {"-1.5", "-1.5", "-1.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(instance.EvaluateName(ScriptValue(c.name, ScriptValue::kString)).Text(), c.evaluated) << c.name;
        // Without this the values would pile up and index 0 would still hold the first case's
        // result.
        instance.ClearValues();
        instance.PushNameValue(c.name);
        EXPECT_EQ(instance.GetValue(0).Text(), c.pushed) << c.name;
    }
}

TEST(ScriptInstanceTest, ParametersAndBlocksHaveTheirLimits)
{
    ScriptInstance instance;
    instance.PushValue(ScriptValue("5", ScriptValue::kString));
    // Copies the list value at that index into a local variable of the given name. An index past
    // the end gives false.
    EXPECT_TRUE(instance.GetParamValue(0, "a"));
    EXPECT_EQ(instance.FindLocal("a")->Text(), "5");
    EXPECT_FALSE(instance.GetParamValue(1, "b"));
    // Exactly kMaxBlocks blocks fit. The next push is refused and leaves an error text.
    for (int i = 0; i < ScriptInstance::kMaxBlocks; ++i) {
        EXPECT_TRUE(instance.PushBlock(0));
    }
    EXPECT_FALSE(instance.PushBlock(0));
    EXPECT_EQ(instance.GetErrorText().Text(), "段落嵌套过多!");
}

TEST(ScriptInstanceTest, CompileReadsTheHeader)
{
    // A closing line is not needed to compile. The last two cases have parentheses in a later
    // statement, which must not complete the header. They fail with an empty error text and the
    // name already set, so callers must go by the returned bool and not by the text.
    struct Case {
        const char* text;
        bool compiles;
        const char* name;
        int parameters;
        const char* error;
    } cases[] = {
        {"脚本开始 abc(x, y);\r\n脚本结束;\r\n", true, "abc", 2, ""},
        {"脚本开始 abc();\r\n", true, "abc", 0, ""},
        {"脚本开始 (x);\r\n", false, "", 0, "脚本名为空!"},
        {"脚本开始 abc;\r\n       传出 f(x);\r\n", false, "abc", 0, ""},
        {"脚本开始 abc(x;\r\n       传出 );\r\n", false, "abc", 0, ""},
    };
    for (const Case& c : cases) {
        ScriptInstance instance;
        EXPECT_EQ(instance.Compile(ScriptValue(c.text, ScriptValue::kString)), c.compiles) << c.text;
        EXPECT_EQ(instance.GetName().Text(), c.name) << c.text;
        EXPECT_EQ(instance.GetParameterCount(), c.parameters) << c.text;
        EXPECT_EQ(instance.GetErrorText().Text(), c.error) << c.text;
    }
    // Compiling again starts from a clean template.
    ScriptInstance instance;
    ASSERT_TRUE(instance.Compile(ScriptValue("脚本开始 a();\r\n", ScriptValue::kString)));
    instance.SetVariable("v", ScriptValue::FromInt(1));
    instance.PushValue(ScriptValue::FromInt(1));
    ASSERT_TRUE(instance.Compile(ScriptValue("脚本开始 b();\r\n", ScriptValue::kString)));
    EXPECT_EQ(instance.GetName().Text(), "b");
    EXPECT_EQ(instance.FindLocal("v"), nullptr);
    EXPECT_EQ(instance.GetValueCount(), 0);
}

TEST(ScriptInstanceTest, CopiesShareTheTextAndNothingElse)
{
    ScriptInstance compiled;
    ASSERT_TRUE(compiled.Compile(ScriptValue("脚本开始 a();\r\n       整数;\r\n", ScriptValue::kString)));
    ScriptInstance copy = compiled;
    // The addresses are compared, not the contents: a copy refers to the same text, which keeps
    // copying cheap.
    EXPECT_EQ(&copy.GetText(), &compiled.GetText());
    EXPECT_EQ(copy.DispatchStatement(), SCRIPT_NEXT);
    // The first call passes the header, and this one runs the statement that switches the copy to
    // integer mode.
    EXPECT_EQ(copy.DispatchStatement(), SCRIPT_NEXT);
    copy.SetVariable("x", ScriptValue::FromInt(1));
    EXPECT_EQ(copy.GetNumberMode(), kNumberInteger);
    EXPECT_EQ(compiled.GetNumberMode(), kNumberDefault);
    // The compiled instance has not moved from its start, so further copies can be made from it
    // and run from the beginning.
    EXPECT_EQ(compiled.GetPosition(), 0u);
    EXPECT_EQ(compiled.FindLocal("x"), nullptr);
}

}  // namespace
