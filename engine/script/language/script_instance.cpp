// The instance record: value list, variables, blocks and compiling.
#include "engine/script/language/script_instance.h"

#include "engine/script/language/script_lexer.h"
#include "engine/script/language/script_texts.h"

namespace {

// Keeps a lone sign or point from passing as a number: "-" holds no digit, so IsLiteralName turns
// it down whatever type the detection gives it.
bool HasDigit(std::string_view text) { return text.find_first_of("0123456789") != std::string_view::npos; }

// Numbers and double-quoted texts stand for themselves: no variable, not
// even a label of the same name, stands in for them.
bool IsLiteralName(std::string_view name)
{
    // This check has to come first, since front() on an empty view is undefined.
    if (name.empty()) {
        return false;
    }
    if (name.front() == '"') {
        return true;
    }
    const char c = name.front();
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) {
        return false;
    }
    const std::uint8_t type = DetectScriptType(name);
    return (type == ScriptValue::kInteger || type == ScriptValue::kDouble) && HasDigit(name);
}

// The function-local static lets GetText hand out a reference that stays valid when the instance
// holds no text.
const ScriptValue& EmptyText()
{
    static const ScriptValue empty;
    return empty;
}

}  // namespace

// The reference points into the shared text, so it must not be kept across a Reset or Compile of
// the last instance that holds that text.
const ScriptValue& ScriptInstance::GetText() const { return m_text ? *m_text : EmptyText(); }

ScriptValue ScriptInstance::GetValue(int index) const
{
    if (index < 0 || index >= GetValueCount()) {
        return ScriptValue::MakeEmpty();
    }
    return m_values[static_cast<std::size_t>(index)];
}

int ScriptInstance::PushValue(const ScriptValue& value)
{
    m_values.push_back(value);
    return GetValueCount();
}

ScriptValue ScriptInstance::PopValue()
{
    if (m_values.empty()) {
        return ScriptValue::MakeEmpty();
    }
    // The value is moved out before pop_back destroys its slot; an empty list gives an empty value
    // instead.
    ScriptValue last = std::move(m_values.back());
    m_values.pop_back();
    return last;
}

// Blanks before a piece move start forward, and length stops at the last byte that is not a blank:
// "a , b" gives "a" and "b". Two commas in a row give an empty piece, while a comma at the very
// end adds none.
int ScriptInstance::SplitValues(std::string_view text)
{
    if (text.empty()) {
        return 0;
    }
    std::size_t start = 0;
    std::size_t length = 0;  // up to the piece's last byte that is not a blank
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',' && !quoted) {
            m_values.emplace_back(std::string(text.substr(start, length)), ScriptValue::kString, 0);
            start = i + 1;
            length = 0;
        } else if (c == ' ') {
            if (length == 0) {
                start = i + 1;
            }
        } else {
            length = i + 1 - start;
        }
        if (c == '"') {
            quoted = !quoted;
        }
    }
    if (start < text.size()) {
        m_values.emplace_back(std::string(text.substr(start)), ScriptValue::kString, 0);
    }
    return GetValueCount();
}

ScriptValue ScriptInstance::JoinValues() const
{
    ScriptValue joined;
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        if (i > 0) {
            joined.AppendChars(",");
        }
        joined.Append(m_values[i]);
    }
    return joined;
}

// Writes to the locals only, so a global of the same name keeps its value and is merely hidden
// from EvaluateName. The result is 1 for a new and for an existing name.
int ScriptInstance::SetVariable(std::string_view name, const ScriptValue& value)
{
    const auto it = m_locals.find(name);
    if (it != m_locals.end()) {
        it->second = value;
    } else {
        m_locals.emplace(std::string(name), value);
    }
    return 1;
}

// The pointer leads into a map node: adding other variables leaves it valid, but Reset, which
// clears the locals, does not.
const ScriptValue* ScriptInstance::FindLocal(std::string_view name) const
{
    const auto it = m_locals.find(name);
    return it != m_locals.end() ? &it->second : nullptr;
}

ScriptValue ScriptInstance::EvaluateName(const ScriptValue& name) const
{
    if (IsLiteralName(name.View())) {
        return name;
    }
    if (const ScriptValue* local = FindLocal(name.View())) {
        return *local;
    }
    if (m_globals != nullptr) {
        const auto it = m_globals->find(name.View());
        if (it != m_globals->end()) {
            return it->second;
        }
    }
    // An unknown name comes back unchanged, so the result alone does not tell a caller whether a
    // variable was found.
    return name;
}

// Unlike EvaluateName, this looks at the locals only and takes the quotes off a quoted text. A
// name without a local variable is pushed as its own text.
int ScriptInstance::PushNameValue(std::string_view text)
{
    // The size check keeps a lone quote, which is both front and back, from being taken as a pair
    // and pushed as an empty text.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        m_values.emplace_back(std::string(text.substr(1, text.size() - 2)), ScriptValue::kString, 0);
        return 1;
    }
    if (!IsLiteralName(text)) {
        if (const ScriptValue* local = FindLocal(text)) {
            m_values.push_back(*local);
            return 1;
        }
    }
    m_values.emplace_back(std::string(text), ScriptValue::kString, 0);
    return 1;
}

// The index counts from 0 into the value list. On failure the variable stays as it was and the
// error text names this script.
bool ScriptInstance::GetParamValue(int index, std::string_view name)
{
    if (index >= 0 && index < GetValueCount()) {
        SetVariable(name, m_values[static_cast<std::size_t>(index)]);
        return true;
    }
    SetErrorText(FormatScriptText(script_text::kMsgTooFewParameters, {m_name.View()}));
    return false;
}

bool ScriptInstance::PushBlock(std::uint32_t entry)
{
    if (m_blockCount == kMaxBlocks) {
        SetErrorText(std::string(script_text::kMsgNestingTooDeep));
        return false;
    }
    m_blocks[m_blockCount++] = entry;
    // The flag is cleared at the new depth, so a chain that ran earlier at the same depth has no
    // effect on this one. Depth 0 has a slot too: the twelfth block goes into m_blocks[11] and
    // clears m_branchTaken[12], which is why that array is one longer.
    m_branchTaken[m_blockCount] = false;
    return true;
}

void ScriptInstance::Reset()
{
    m_values.clear();
    m_locals.clear();
    m_position = 0;
    m_version = 0.0;
    m_callText.ClearType();
    // This gives up one share of the text; copies made from the instance keep theirs. m_textStart
    // points into it and has to be cleared along with it.
    m_text.reset();
    m_textStart = nullptr;
    m_length = 0;
}

bool ScriptInstance::Compile(const ScriptValue& lowered)
{
    if (m_text && !m_text->IsEmpty()) {
        Reset();
    }
    m_text = std::make_shared<const ScriptValue>(lowered);
    // The pointer leads into the shared object, not into this instance, so a copied instance can
    // use the same pointer for as long as it holds its share.
    m_textStart = m_text->View().data();
    m_length = static_cast<std::uint32_t>(m_text->GetLength());
    m_position = 0;
    m_status = static_cast<ScriptStatus>(0);
    m_version = 1.0;
    return CompileHeader();
}

// Fails in two ways: a bad name leaves an error text, while a missing parameter list leaves none,
// and LoadScripts then words the message itself.
bool ScriptInstance::CompileHeader()
{
    const std::string_view text = GetText().View();
    const std::size_t start = text.find(script_text::kScriptStart);
    // Without the start keyword this is the end of the text, so the name read below finds nothing
    // and the header fails as one with an empty name.
    const std::size_t behindKeyword = start == std::string_view::npos ? text.size() : start + script_text::kScriptStart.size();
    const TextRead name = ReadFunctionNameText(text.substr(behindKeyword));
    // A name over the limit also comes back with empty text, so this test must stand before the
    // one for an empty name.
    if (name.outcome == ReadOutcome::TooLong) {
        SetErrorText(FormatScriptText(script_text::kMsgFunctionNameTooLong, {text.substr(behindKeyword)}));
        return false;
    }
    if (name.text.empty()) {
        SetErrorText(std::string(script_text::kMsgEmptyScriptName));
        return false;
    }
    m_name = ScriptValue::FromText(name.text);
    // The parameter list belongs to the header statement.
    const std::size_t nameEnd = behindKeyword + name.consumed;
    const std::size_t headerEnd = FindOutsideQuotes(text, ';', nameEnd);
    const std::size_t open = text.find('(', nameEnd);
    if (open == std::string_view::npos || open > headerEnd) {
        return false;
    }
    const std::size_t close = text.find(')', open + 1);
    if (close == std::string_view::npos || close > headerEnd) {
        return false;
    }
    // An empty list counts as 0 parameters, "a, b" as 2.
    m_parameterCount = CountArguments(text.substr(open + 1, close - open - 1));
    return true;
}
