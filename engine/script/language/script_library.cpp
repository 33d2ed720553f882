/*
 * Cuts a source text into script blocks, compiles each one and keeps the results by name as
 * templates, from which MakeInstance copies instances to run. Each block has its comments stripped
 * and is lowered before it is compiled, with line numbers carried along for messages. The first
 * block that fails ends the load with -1, but templates stored from blocks before it stay in the
 * library.
 */
#include "engine/script/language/script_library.h"

#include <algorithm>

#include "engine/script/language/script_lexer.h"
#include "engine/script/language/script_texts.h"

// The position moves only when a whole block was cut out, up to just behind its closing ';'. A
// missing keyword or ';' gives a block without text, which LoadScripts takes as the end of the
// source.
ScriptBlock ExtractBlock(std::string_view source, std::size_t& position)
{
    ScriptBlock block;
    if (position >= source.size()) {
        return block;
    }
    const std::size_t start = source.find(script_text::kScriptStart, position);
    const std::size_t end = source.find(script_text::kScriptEnd, position);
    if (start == std::string_view::npos || end == std::string_view::npos) {
        return block;
    }
    if (end < start) {
        block.start = end;
        block.endBeforeStart = true;
        return block;
    }
    const std::size_t close = source.find(';', end);
    if (close == std::string_view::npos) {
        return block;
    }
    block.text = ScriptValue(std::string(source.substr(start, close + 1 - start)), ScriptValue::kString);
    block.start = start;
    position = close + 1;
    return block;
}

int ScriptLibrary::LoadScripts(const ScriptValue& source)
{
    const std::string_view text = source.View();
    // Counts only the line feeds since the previous call, so offsets must never go backwards.
    // Block starts meet this, as each search begins behind the block before it.
    auto lineOf = [&, counted = std::size_t{0}, line = 1](std::size_t offset) mutable {
        line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                            text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
        counted = offset;
        return line;
    };
    const auto report = [&](int line, std::string message) {
        ReportError(ScriptValue(FormatScriptText(script_text::kMsgAtLine, {std::to_string(line)}) + message,
                                ScriptValue::kString));
    };
    std::size_t position = 0;
    int count = 0;
    for (;;) {
        ScriptBlock block = ExtractBlock(text, position);
        if (block.endBeforeStart) {
            report(lineOf(block.start), std::string(script_text::kMsgEndBeforeStart));
            return -1;
        }
        if (block.text.GetType() == ScriptValue::kNone) {
            return count;
        }
        ++count;
        BlockLines lines(lineOf(block.start));
        StripComments(block.text, &lines);
        const ScriptValue lowered = LowerScript(block.text, lines);
        if (lowered.GetType() == ScriptValue::kNone) {
            return -1;
        }
        // The template and its copies all point to the globals of this library, so the library has
        // to outlive them.
        ScriptInstance compiled(&m_globals);
        if (!compiled.Compile(lowered)) {
            std::string message = compiled.GetErrorText().Text();
            if (message.empty()) {
                message = FormatScriptText(script_text::kMsgHeaderWithoutParameters, {compiled.GetName().View()});
            }
            report(lines.LineAt(block.text.View(), 0), std::move(message));
            return -1;
        }
        const std::string name = compiled.GetName().Text();
        // The first script of a name wins; a later one is compiled and counted but not stored.
        if (m_scripts.find(name) == m_scripts.end()) {
            m_scripts.emplace(name, std::move(compiled));
        }
    }
}

const ScriptInstance* ScriptLibrary::FindScript(std::string_view name) const
{
    const auto it = m_scripts.find(name);
    return it != m_scripts.end() ? &it->second : nullptr;
}

bool ScriptLibrary::MakeInstance(std::string_view name, ScriptInstance& instance) const
{
    const ScriptInstance* compiled = FindScript(name);
    if (compiled == nullptr) {
        return false;
    }
    // Overwrites everything the target held, its values and variables included, while the compiled
    // text is shared. When the name is unknown the target is left untouched.
    instance = *compiled;
    return true;
}
