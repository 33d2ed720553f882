/*
 * Limits script runs by nesting depth and by a statement budget that an outermost run shares with
 * the runs nested in it. RunStatements belongs between an Enter that returned true and its Leave.
 */
#include "engine/script/language/script_run.h"

#include <string>

#include "engine/script/language/script_lexer.h"
#include "engine/script/language/script_texts.h"

bool ScriptRunBounds::Enter(ScriptInstance& instance)
{
    if (m_depth >= kMaxDepth) {
        instance.SetErrorText(FormatScriptText(script_text::kMsgRunsTooDeep,
                                               {instance.GetName().View(), std::to_string(kMaxDepth)}));
        instance.SetStatus(SCRIPT_ERROR);
        return false;
    }
    if (m_depth++ == 0) {
        m_spent = 0;
    }
    return true;
}

void ScriptRunBounds::Leave()
{
    if (m_depth > 0) {
        --m_depth;
    }
}

ScriptStatus ScriptRunBounds::RunStatements(ScriptInstance& instance)
{
    for (;;) {
        // Tested before the dispatch: statement 1000000 still runs, and the next one ends the
        // script with an error.
        if (m_spent >= kStatementBudget) {
            instance.SetErrorText(FormatScriptText(script_text::kMsgStatementBudget, {instance.GetName().View()}));
            instance.SetStatus(SCRIPT_ERROR);
            return SCRIPT_ERROR;
        }
        ++m_spent;
        const ScriptStatus status = instance.DispatchStatement();
        if (status != SCRIPT_NEXT) {
            return status;
        }
    }
}
