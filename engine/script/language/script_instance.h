// A running script: a copy of a compiled template with its own read
// position, status, variables, value list and block stack. The interpreter
// walks the lowered text itself, one keyword statement at a time.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/script_value.h"

// Variables by name, in byte order of the names.
using ScriptVariables = std::map<std::string, ScriptValue, std::less<>>;

// How 运算 types its operands.
enum ScriptNumberMode : std::int32_t {
    kNumberDefault = 0,  // 默认类型: typed by the look of the text
    kNumberInteger = 1,  // 整数
    kNumberHandle = 2,   // 句柄
    kNumberDouble = 3,   // 小数
    kNumberText = 4,     // 字符
};

class ScriptInstance {
public:
    static constexpr int kMaxBlocks = 12;
    // The longest text that 运算 may make.
    static constexpr std::size_t kMaxComputedText = 65536;

    explicit ScriptInstance(ScriptVariables* globals = nullptr) : m_globals(globals) {}

    // Takes a lowered text as this template's text and reads its header.
    bool Compile(const ScriptValue& lowered);
    bool CompileHeader();
    void Reset();
    // Runs one statement.
    ScriptStatus DispatchStatement();

    // The value list: arguments and results.
    int GetValueCount() const { return static_cast<int>(m_values.size()); }
    ScriptValue GetValue(int index) const;
    const std::vector<ScriptValue>& Values() const { return m_values; }
    int PushValue(const ScriptValue& value);
    ScriptValue PopValue();
    void ClearValues() { m_values.clear(); }
    // Appends the comma-separated pieces of text (double-quoted commas stay
    // inside their piece); returns the count afterwards.
    int SplitValues(std::string_view text);
    ScriptValue JoinValues() const;

    // Variables.
    int SetVariable(std::string_view name, const ScriptValue& value);
    // The local variable of that name, else the global one, else the name.
    ScriptValue EvaluateName(const ScriptValue& name) const;
    int PushNameValue(std::string_view text);
    bool GetParamValue(int index, std::string_view name);
    const ScriptValue* FindLocal(std::string_view name) const;

    bool PushBlock(std::uint32_t entry);

    ScriptValue GetName() const { return m_name; }
    ScriptValue GetErrorText() const { return m_errorText; }
    ScriptValue GetCallText() const { return m_callText; }
    void SetErrorText(std::string text) { m_errorText = ScriptValue(std::move(text), ScriptValue::kString); }

    // What the script engine keeps on an instance.
    ScriptStatus GetStatus() const { return m_status; }
    void SetStatus(ScriptStatus status) { m_status = status; }
    int GetParallelCount() const { return m_parallelCount; }
    void SetParallelCount(int count) { m_parallelCount = count; }
    int GetParameterCount() const { return m_parameterCount; }
    ScriptInstance* GetCaller() const { return m_caller; }
    void SetCaller(ScriptInstance* caller) { m_caller = caller; }
    int GetTag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    int GetAwaitedTag() const { return m_awaitedTag; }
    void SetAwaitedTag(int tag) { m_awaitedTag = tag; }
    double GetVersion() const { return m_version; }
    std::uint32_t GetPosition() const { return m_position; }
    ScriptNumberMode GetNumberMode() const { return m_numberMode; }
    int GetBlockCount() const { return m_blockCount; }
    const ScriptValue& GetText() const;
    ScriptVariables* GetGlobals() const { return m_globals; }

private:
    std::string_view Rest() const;
    void MoveBehindNextSemicolon(std::uint32_t from);
    ScriptStatus Error(std::string text);
    ScriptStatus TakeNames();
    ScriptStatus PutValues();
    ScriptStatus Compute();
    ScriptStatus PushComputed(ScriptValue result);
    ScriptStatus Match();
    ScriptStatus Condition(bool elseIf);
    ScriptStatus Else();
    ScriptStatus LoopCondition(bool forLoop);
    ScriptStatus Break();
    ScriptStatus CloseBlock();
    ScriptStatus DefineVariable(bool global);
    ScriptStatus ScriptHeader();
    ScriptStatus SkipBlock(int depth, int stopDepth, std::string_view message);
    bool ReadPrefixInto(std::string_view& out);

    int m_parallelCount = 0;
    int m_parameterCount = 0;
    std::shared_ptr<const ScriptValue> m_text;  // shared with the template
    const char* m_textStart = nullptr;
    std::uint32_t m_length = 0;
    ScriptInstance* m_caller = nullptr;
    ScriptValue m_name;
    ScriptValue m_errorText;
    double m_version = 0.0;
    std::uint32_t m_position = 0;
    ScriptStatus m_status = static_cast<ScriptStatus>(0);
    int m_tag = 0;
    int m_awaitedTag = 0;
    ScriptNumberMode m_numberMode = kNumberDefault;
    std::array<std::uint32_t, kMaxBlocks> m_blocks{};
    std::uint8_t m_blockCount = 0;
    // Per open-block depth: whether a branch of the 如果 / 或者 chain that
    // stands at that depth has run, so that an 或者 behind it runs no branch.
    std::array<bool, kMaxBlocks + 1> m_branchTaken{};
    ScriptValue m_callText;
    std::vector<ScriptValue> m_values;
    ScriptVariables m_locals;
    ScriptVariables* m_globals = nullptr;
};
