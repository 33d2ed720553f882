// Script sources cut into blocks, stripped of comments, lowered and compiled;
// every block that lowers then runs a bounded number of statements.
#include <string>

#include "engine/script/language/script_library.h"
#include "fuzz/fuzz_input.h"

namespace {

class CountingLibrary : public ScriptLibrary {
public:
    // Counts the reports, so the target can check that a load answering -1 had also given a
    // message.
    int ReportError(const ScriptValue&) override { return ++reports; }
    int reports = 0;
};

// A script may loop for good, so the cap is what guarantees that a block's run ends.
constexpr int kStatementsPerBlock = 1000;

// A block that fails to lower or to compile ends here without running. The library is shared by
// the blocks of one input, so globals set by one block are there for the next.
void RunBlock(CountingLibrary& library, ScriptBlock& block)
{
    StripComments(block.text);
    const ScriptValue lowered = library.LowerScript(block.text);
    if (lowered.GetType() == ScriptValue::kNone) {
        return;
    }
    ScriptInstance instance(&library.Globals());
    if (!instance.Compile(lowered)) {
        return;
    }
    instance.SplitValues("1,\"2\",x");
    for (int i = 0; i < kStatementsPerBlock; ++i) {
        const ScriptStatus status = instance.DispatchStatement();
        fuzz::Check(instance.GetPosition() <= instance.GetText().GetLength(), "read position beyond the text");
        fuzz::Check(instance.GetBlockCount() <= ScriptInstance::kMaxBlocks, "block stack beyond its bound");
        if (status == SCRIPT_ENDED || status == SCRIPT_ERROR) {
            return;
        }
        if (status == SCRIPT_CALL) {
            // A function that answers with its first argument.
            const ScriptValue first = instance.GetValue(0);
            // The first argument is taken before this, because clearing drops the values it came
            // from; the pushed copy then stands as the call's answer.
            instance.ClearValues();
            instance.PushValue(first);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const ScriptValue source(std::string(in.Rest()), ScriptValue::kString);

    CountingLibrary loader;
    const int loaded = loader.LoadScripts(source);
    fuzz::Check(loaded >= -1, "a load count below -1");
    fuzz::Check(loaded != -1 || loader.reports > 0, "a failed load without a message");
    fuzz::Check(loaded == -1 || loader.GetLoadedCount() <= loaded, "more scripts than blocks");

    CountingLibrary runner;
    std::size_t position = 0;
    // ExtractBlock moves position on past each block it cuts, and a block whose text has type
    // kNone ends the loop.
    for (ScriptBlock block = ExtractBlock(source.View(), position); block.text.GetType() != ScriptValue::kNone;
         block = ExtractBlock(source.View(), position)) {
        RunBlock(runner, block);
    }
    return 0;
}
