// Statement lowering of a block: keyword statements are copied, conditions
// and loops get their markers, assignments and expressions are unfolded.
#include <algorithm>
#include <string>

#include "engine/script/language/script_lexer.h"
#include "engine/script/language/script_lowering.h"
#include "engine/script/language/script_texts.h"

namespace {

// Goes in front of the copied keyword statements; the start and end lines of the script stand
// without it.
constexpr std::string_view kIndent = "       ";

// Statements with these keywords already have the form the interpreter reads, so LowerScript
// copies them through their ';' as written; an expression inside one is not unfolded.
bool IsCopiedKeyword(std::string_view k)
{
    using namespace script_text;
    return k == kInterpreter || k == kTakeIn || k == kPutOut || k == kVariable || k == kGlobalVariable ||
           k == kFunction || k == kJump || k == kLabel || k == kCompute || k == kReturn || k == kMatch;
}

bool IsAllBlank(std::string_view text) { return text.find_first_not_of("\r\n ") == std::string_view::npos; }

// The temporary that conditions are taken into.
std::string FirstTemporary()
{
    std::string name(script_text::kTemporaryPrefix);
    name.push_back('0');
    return name;
}

}  // namespace

int BlockLines::LineAt(std::string_view block, std::size_t offset) const
{
    offset = std::min(offset, block.size());
    const auto lineFeeds = std::count(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
    // upper_bound also counts a removal noted at the offset itself, because the byte now standing
    // there came behind the removed line feed.
    const auto removed = std::upper_bound(m_removedLineFeeds.begin(), m_removedLineFeeds.end(), offset) -
                         m_removedLineFeeds.begin();
    return m_firstLine + static_cast<int>(lineFeeds) + static_cast<int>(removed);
}

void StripComments(ScriptValue& block, BlockLines* lines)
{
    const std::string_view in = block.View();
    if (in.find("//") == std::string_view::npos) {
        return;
    }
    // One pass does what deleting the first comment again and again does: the
    // byte before a comment is never a '/', so no deletion makes a new "//".
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    for (;;) {
        const std::size_t comment = in.find("//", i);
        if (comment == std::string_view::npos) {
            out.append(in.substr(i));
            break;
        }
        out.append(in.substr(i, comment - i));
        const std::size_t lineFeed = in.find('\n', comment + 2);
        if (lineFeed == std::string_view::npos) {
            break;
        }
        // The length of the output so far is where the next kept byte will stand. It never
        // shrinks, which keeps the noted offsets ascending for the binary search in LineAt.
        if (lines != nullptr) {
            lines->NoteRemovedLineFeed(out.size());
        }
        i = lineFeed + 1;
    }
    // The view being read points into block, so block is replaced after the last read.
    block.AssignChars(out);
}

void ScriptLowering::ReportAtLine(std::string_view message)
{
    std::string text;
    if (m_lines != nullptr) {
        const int line = m_lines->LineAt(m_block, m_statementAt);
        text = FormatScriptText(script_text::kMsgAtLine, {std::to_string(line)});
    }
    text.append(message);
    ReportError(ScriptValue(std::move(text), ScriptValue::kString));
}

// Writes the lines of the expression, then a take-in of its result into temporary 0, then the
// keyword with that temporary. p must stand behind the keyword; it moves behind the condition on
// success and stays put on failure.
bool ScriptLowering::LowerCondition(std::string_view keyword, std::string_view text, std::size_t& p, std::string& out)
{
    const TextRead condition = ReadConditionText(text.substr(p));
    if (condition.outcome == ReadOutcome::TooLong) {
        return Fail(LoweringFault::ConditionTooLong);
    }
    // The condition's '(' must be the next thing: a later one belongs to
    // another statement.
    if (!condition.ok() || !IsAllBlank(text.substr(p, static_cast<std::size_t>(condition.text.data() - text.data()) - p - 1))) {
        return Fail(LoweringFault::MalformedCondition);
    }
    std::string expression(condition.text);
    expression.push_back(';');
    if (!LowerExpressionInto(expression, out)) {
        return false;
    }
    p += condition.consumed;
    const std::string temporary = FirstTemporary();
    AppendLoweredLine(out, script_text::kTakeIn, temporary);
    AppendLoweredLine(out, keyword, temporary);
    return true;
}

// Writes the parts in the order start, step, condition, unlike the header. The start assignment
// stands before the loop marker and so runs once; the '}' of the body returns to just behind the
// marker, where the step comes before the condition. The first pass jumps over the step to the
// begin marker.
bool ScriptLowering::LowerFor(std::string_view text, std::size_t& p, std::string& out)
{
    const TextRead header = ReadConditionText(text.substr(p));
    if (header.outcome == ReadOutcome::TooLong) {
        return Fail(LoweringFault::ConditionTooLong);
    }
    if (!header.ok() || !IsAllBlank(text.substr(p, static_cast<std::size_t>(header.text.data() - text.data()) - p - 1))) {
        return Fail(LoweringFault::MalformedCondition);
    }
    const std::string_view h = header.text;
    const std::size_t i = FindOutsideQuotes(h, ';', 0);
    // With "i=0;i<3;i=i+1" the two ';' are at 3 and 7: "i=0;" is the start, "i<3;" the condition
    // and "i=i+1" the step. If the first is missing, j is set to the end too, so one test covers
    // both.
    const std::size_t j = i < h.size() ? FindOutsideQuotes(h, ';', i + 1) : h.size();
    if (j >= h.size()) {
        return Fail(LoweringFault::MalformedFor);
    }
    if (!LowerAssignmentInto(h.substr(0, i + 1), out)) {
        return false;
    }
    AppendLoweredLine(out, script_text::kForStart);
    if (!LowerAssignmentInto(h.substr(j + 1), out)) {
        return false;
    }
    AppendLoweredLine(out, script_text::kForBegin);
    if (!LowerExpressionInto(h.substr(i + 1, j - i), out)) {
        return false;
    }
    const std::string temporary = FirstTemporary();
    AppendLoweredLine(out, script_text::kTakeIn, temporary);
    AppendLoweredLine(out, script_text::kForIf, temporary);
    p += header.consumed;
    return true;
}

bool ScriptLowering::LowerStatement(std::string_view text, std::size_t& p, std::string& out)
{
    const std::string_view rest = text.substr(p);
    std::size_t consumed = 0;
    if (!LowerAssignmentPart(rest, HasAssignment(rest, ';'), consumed, out)) {
        return false;
    }
    p += consumed;
    return true;
}

// m_lines points at the caller's object while this runs, so it is cleared on both ways out. After
// a fault the lines written so far are dropped.
ScriptValue ScriptLowering::LowerScript(const ScriptValue& block, const BlockLines& lines)
{
    using namespace script_text;
    const std::string_view text = block.View();
    std::string out;
    out.reserve(text.size() * 2);
    m_fault = LoweringFault::None;
    m_lines = &lines;
    m_block = text;
    std::size_t p = 0;
    while (p < text.size()) {
        const TextRead keyword = ReadKeywordText(text.substr(p));
        if (keyword.outcome == ReadOutcome::Blank) {
            break;
        }
        // The first byte behind the blanks, so that a message names the statement's line and not
        // that of a blank line before it.
        const std::size_t start = p + text.substr(p).find_first_not_of("\r\n ");
        m_statementAt = start;
        const std::string_view k = keyword.text;
        bool ok = true;
        if (keyword.ok() && (k == kScriptStart || k == kScriptEnd || IsCopiedKeyword(k))) {
            const std::size_t end = FindOutsideQuotes(text, ';', start);
            if (k != kScriptStart && k != kScriptEnd) {
                out.append(kIndent);
            }
            out.append(text.substr(start, end < text.size() ? end + 1 - start : end - start));
            out.append("\r\n");
            p = std::min(end + 1, text.size());
        } else if (keyword.ok() && (IsBareKeyword(k) || k == kElse)) {
            AppendLoweredLine(out, k);
            p += keyword.consumed;
        } else if (keyword.ok() && (k == kIf || k == kElseIf)) {
            p += keyword.consumed;
            ok = LowerCondition(k, text, p, out);
        } else if (keyword.ok() && (k == kWhile || k == kFor)) {
            p += keyword.consumed;
            std::string loop;
            if (k == kWhile) {
                AppendLoweredLine(loop, kWhileStart);
                ok = LowerCondition(kWhile, text, p, loop);
            } else {
                ok = LowerFor(text, p, loop);
            }
            // The body's '{' is not written; only blanks may stand before it.
            const std::size_t brace = FindOutsideQuotes(text, '{', p);
            // A written '{' would push a second block, and the body's '}' would close that one
            // instead of starting the loop's next pass. ok is tested first so that a fault of the
            // condition is kept.
            if (ok && (brace == text.size() || !IsAllBlank(text.substr(p, brace - p)))) {
                ok = Fail(LoweringFault::MalformedCondition);
            }
            out.append(loop);
            p = std::min(brace + 1, text.size());
        } else {
            ok = LowerStatement(text, p, out);
        }
        if (!ok) {
            ReportFault(text, start);
            m_lines = nullptr;
            return ScriptValue::MakeEmpty();
        }
    }
    m_lines = nullptr;
    return ScriptValue(std::move(out), ScriptValue::kString);
}

void ScriptLowering::ReportFault(std::string_view text, std::size_t start)
{
    using namespace script_text;
    std::string_view message;
    switch (m_fault) {
    case LoweringFault::None:
        return;  // reported where it happened
    case LoweringFault::TooManyTemporaries:
        message = kMsgTooManyTemporaries;
        break;
    case LoweringFault::StacksFull:
        message = kMsgExpressionTooLong;
        break;
    case LoweringFault::TooLong:
        message = kMsgSuffixTooLong;
        break;
    case LoweringFault::TargetTooLong:
        message = kMsgPrefixTooLong;
        break;
    case LoweringFault::ConditionTooLong:
        message = kMsgConditionTooLong;
        break;
    case LoweringFault::MalformedCondition:
        message = kMsgConditionMalformed;
        break;
    case LoweringFault::MalformedFor:
        message = kMsgForMalformed;
        break;
    case LoweringFault::Unreadable:
    case LoweringFault::OperandsShort:
        message = kMsgExpressionNotLowered;
        break;
    }
    // In a for statement the first ';' outside quotes lies in the header, so the message quotes
    // the text just up to the end of the start assignment.
    const std::size_t end = FindOutsideQuotes(text, ';', start);
    ReportAtLine(FormatScriptText(message, {text.substr(start, end - start)}));
}
