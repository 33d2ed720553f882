// Bounds of a run of scripts: how deep runs may nest (serial calls, scripts
// that start scripts) and how many statements one outermost run may take
// before it counts as a script that never waits.
#pragma once
#include <cstdint>

#include "engine/script/language/script_instance.h"
#include "engine/script/script_value.h"

class ScriptRunBounds {
public:
    static constexpr int kMaxDepth = 64;
    static constexpr std::uint32_t kStatementBudget = 1000000;

    // Enters a run of the instance; false, with the instance's error text
    // set, when it would nest deeper than kMaxDepth. An outermost run starts
    // a fresh statement budget.
    bool Enter(ScriptInstance& instance);
    void Leave();
    int GetDepth() const { return m_depth; }
    std::uint32_t GetStatementsSpent() const { return m_spent; }

    // Dispatches statements until one returns something other than
    // SCRIPT_NEXT; SCRIPT_ERROR, with the error text set, when the budget
    // runs out first.
    ScriptStatus RunStatements(ScriptInstance& instance);

private:
    int m_depth = 0;
    std::uint32_t m_spent = 0;
};

// Enters on construction and leaves on destruction when it entered.
class ScriptRunScope {
public:
    ScriptRunScope(ScriptRunBounds& bounds, ScriptInstance& instance)
        : m_bounds(bounds), m_entered(bounds.Enter(instance))
    {
    }
    ~ScriptRunScope()
    {
        if (m_entered) {
            m_bounds.Leave();
        }
    }
    ScriptRunScope(const ScriptRunScope&) = delete;
    ScriptRunScope& operator=(const ScriptRunScope&) = delete;
    explicit operator bool() const { return m_entered; }

private:
    ScriptRunBounds& m_bounds;
    bool m_entered;
};
