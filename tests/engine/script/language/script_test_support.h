// Helpers of the script language tests: a library that keeps what it
// reports, the lowered lines in their short form, and a runner that records
// the calls a script makes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/language/script_library.h"
#include "engine/script/language/script_run.h"

namespace script_test {

class RecordingLibrary : public ScriptLibrary {
public:
    int ReportError(const ScriptValue& text) override
    {
        reports.push_back(text.Text());
        return 1;
    }
    std::vector<std::string> reports;
};

// The lowered lines without their indentation and line ends, joined by one
// blank: "传出 b,d; 运算 *; 传入 x;".
inline std::string ShortLines(std::string_view lowered)
{
    std::string out;
    std::size_t start = 0;
    while (start < lowered.size()) {
        std::size_t end = lowered.find("\r\n", start);
        if (end == std::string_view::npos) {
            end = lowered.size();
        }
        std::string_view line = lowered.substr(start, end - start);
        while (!line.empty() && line.front() == ' ') {
            line.remove_prefix(1);
        }
        if (!out.empty()) {
            out.push_back(' ');
        }
        out.append(line);
        start = end + 2;
    }
    return out;
}

struct Call {
    std::string name;
    std::vector<std::string> arguments;
};

struct RunResult {
    ScriptStatus status = SCRIPT_NEXT;
    std::string error;
    std::vector<Call> calls;
};

// Runs an instance to its end or its first error. A call is recorded with
// its arguments and answers with the value of its first argument, as a
// function that echoes would.
inline RunResult RunToEnd(ScriptInstance& instance)
{
    RunResult result;
    ScriptRunBounds bounds;
    ScriptRunScope scope(bounds, instance);
    for (;;) {
        const ScriptStatus status = bounds.RunStatements(instance);
        if (status == SCRIPT_CALL) {
            Call call{instance.GetCallText().Text(), {}};
            for (const ScriptValue& v : instance.Values()) {
                call.arguments.push_back(v.Text());
            }
            const ScriptValue first = instance.GetValue(0);
            instance.ClearValues();
            instance.PushValue(first);
            result.calls.push_back(std::move(call));
            continue;
        }
        result.status = status;
        result.error = instance.GetErrorText().Text();
        return result;
    }
}

// Loads one source into a fresh library and runs the script of that name.
struct LoadedRun {
    RecordingLibrary library;
    ScriptInstance instance;
    RunResult result;
    int loaded = 0;

    std::string Variable(std::string_view name) const
    {
        const ScriptValue* v = instance.FindLocal(name);
        return v != nullptr ? v->Text() : std::string("<none>");
    }
};

inline void LoadAndRun(LoadedRun& run, std::string_view source, std::string_view name,
                       std::string_view arguments = {})
{
    run.loaded = run.library.LoadScripts(ScriptValue(std::string(source), ScriptValue::kString));
    if (!run.library.MakeInstance(name, run.instance)) {
        run.result.status = SCRIPT_ERROR;
        run.result.error = "not loaded";
        return;
    }
    run.instance.ClearValues();
    run.instance.SplitValues(arguments);
    run.result = RunToEnd(run.instance);
}

}  // namespace script_test
