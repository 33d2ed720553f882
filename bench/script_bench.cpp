// The script language without the engine: statements per second of a
// loop-heavy script against the same loop written with the value operations
// alone, and loading 1 MB of source (many small scripts, or one large one)
// against only cutting its blocks and removing its comments.
//   script_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <string>

#include "engine/script/language/script_library.h"
#include "engine/script/language/script_run.h"

namespace {

class QuietLibrary : public ScriptLibrary {
public:
    int ReportError(const ScriptValue&) override { return 0; }
};

constexpr int kPasses = 10000;

const char kLoopScript[] =
    "脚本开始 循环(次数);\n"
    "    总数 = 0;\n"
    "    从 (i = 0; i < 次数; i = i + 1) {\n"
    "        如果 (i % 3 == 0) {\n"
    "            总数 = 总数 + i * 2;\n"
    "        } 否则 {\n"
    "            总数 = 总数 - 1;\n"
    "        }\n"
    "    }\n"
    "脚本结束;\n";

void InterpreterLoop(benchmark::State& state)
{
    QuietLibrary library;
    library.LoadScripts(ScriptValue(kLoopScript, ScriptValue::kString));
    std::uint64_t statements = 0;
    ScriptRunBounds bounds;
    for (auto _ : state) {
        ScriptInstance instance;
        library.MakeInstance("循环", instance);
        instance.ClearValues();
        instance.PushValue(ScriptValue::FromInt(kPasses));
        ScriptRunScope scope(bounds, instance);
        if (bounds.RunStatements(instance) != SCRIPT_ENDED) {
            state.SkipWithError("the loop did not end");
            break;
        }
        statements += bounds.GetStatementsSpent();
        benchmark::DoNotOptimize(instance.FindLocal("总数"));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(statements));
}

// The same passes with the operations that 运算 performs, without reading
// any statement.
void ValueOperationsLoop(benchmark::State& state)
{
    const ScriptValue one("1", ScriptValue::kInteger), two("2", ScriptValue::kInteger),
        three("3", ScriptValue::kInteger), zero("0", ScriptValue::kInteger);
    const ScriptValue passes = ScriptValue::FromInt(kPasses);
    for (auto _ : state) {
        ScriptValue total("0", ScriptValue::kInteger);
        for (ScriptValue i("0", ScriptValue::kInteger); i < passes; i = i + one) {
            if (ScriptValue::FromInt(SafeRemainder(i.ToInt(), three.ToInt())) == zero) {
                total = total + i * two;
            } else {
                total = total - one;
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kPasses);
}

// About 1 MB of source: many small scripts with comments, conditions, loops,
// calls and switches.
std::string MegabyteOfSource()
{
    std::string source;
    for (int n = 0; source.size() < (1u << 20); ++n) {
        const std::string name = "脚本" + std::to_string(n);
        source += "// " + name + ": 注释行\n"
                  "脚本开始 " + name + "(甲, 乙);\n"
                  "    变量 计数 = 0;   // 计数\n"
                  "    x = (甲 + 乙) * 2 - -甲 / 3;\n"
                  "    如果 (x > 10 && 乙 != 0) { y = f(x, g(乙)); } 或者 (x == 3) { y = 1; } 否则 { y = 0; }\n"
                  "    从 (i = 0; i < 甲; i = i + 1) { 计数 = 计数 + i; 当 (计数 > 100) { 跳出; } }\n"
                  "    匹配 y; 标记 1; 等待(100); 标记 0; 返回; 匹配完毕;\n"
                  "脚本结束;\n";
    }
    return source;
}

// About 1 MB in one script: the statements of the one above, again and again.
std::string MegabyteScript()
{
    std::string source = "脚本开始 大(甲, 乙);\n";
    while (source.size() < (1u << 20)) {
        source += "    x = (甲 + 乙) * 2 - -甲 / 3;   // 注释\n"
                  "    如果 (x > 10 && 乙 != 0) { y = f(x, g(乙)); } 或者 (x == 3) { y = 1; } 否则 { y = 0; }\n"
                  "    从 (i = 0; i < 甲; i = i + 1) { 计数 = 计数 + i; 当 (计数 > 100) { 跳出; } }\n";
    }
    return source + "脚本结束;\n";
}

void LoadMegabyte(benchmark::State& state)
{
    const ScriptValue source(state.range(0) == 0 ? MegabyteOfSource() : MegabyteScript(), ScriptValue::kString);
    for (auto _ : state) {
        QuietLibrary library;
        const int blocks = library.LoadScripts(source);
        if (blocks <= 0) {
            state.SkipWithError("the source did not load");
            break;
        }
        benchmark::DoNotOptimize(blocks);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.GetLength()));
}

void CutMegabyte(benchmark::State& state)
{
    const std::string source = MegabyteOfSource();
    for (auto _ : state) {
        std::size_t position = 0;
        std::size_t bytes = 0;
        for (ScriptBlock block = ExtractBlock(source, position); block.text.GetType() != ScriptValue::kNone;
             block = ExtractBlock(source, position)) {
            StripComments(block.text);
            bytes += block.text.GetLength();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}

}  // namespace

BENCHMARK(InterpreterLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(ValueOperationsLoop)->Unit(benchmark::kMillisecond);
// 0: many small scripts, 1: one large script.
BENCHMARK(LoadMegabyte)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CutMegabyte)->Unit(benchmark::kMillisecond);
