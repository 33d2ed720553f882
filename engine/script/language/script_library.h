// The loader: cuts a source text into script blocks, lowers and compiles
// each and keeps the results as templates under their names, beside the
// global variables that every instance shares.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "engine/script/language/script_instance.h"
#include "engine/script/language/script_lowering.h"
#include "engine/script/script_value.h"

struct ScriptBlock {
    ScriptValue text;             // from 脚本开始 through the ';' behind 脚本结束; type 0 when none is left
    std::size_t start = 0;        // where the block begins in the source
    bool endBeforeStart = false;  // a 脚本结束 stands before the next 脚本开始
};

// The next block at or after position; position moves behind it.
ScriptBlock ExtractBlock(std::string_view source, std::size_t& position);

class ScriptLibrary : public ScriptLowering {
public:
    ScriptLibrary() = default;

    // Loads every block of a source text: the number of blocks handled (a
    // second block of a registered name is dropped, and counted), or -1 at
    // the first block that fails, which has been reported with its line.
    int LoadScripts(const ScriptValue& source);

    const ScriptInstance* FindScript(std::string_view name) const;
    int GetLoadedCount() const { return static_cast<int>(m_scripts.size()); }
    ScriptVariables& Globals() { return m_globals; }
    const ScriptVariables& Globals() const { return m_globals; }
    // A fresh instance of a registered script; its globals are this library's.
    bool MakeInstance(std::string_view name, ScriptInstance& instance) const;

private:
    std::map<std::string, ScriptInstance, std::less<>> m_scripts;
    ScriptVariables m_globals;
};
