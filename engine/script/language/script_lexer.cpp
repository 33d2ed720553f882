/*
 * Cuts script text into keywords, names, the two sides of an assignment, conditions and expression
 * tokens by scanning bytes from the front of the view it is given. The view readers report the
 * text found, the bytes used and how the read ended; ToValue turns that into a script value and
 * words the message for an exceeded limit. No position is kept between calls, so the caller moves
 * on by the consumed count, after checking the outcome, because a read over its limit consumes 0.
 * For calls, ReadExpressionToken looks ahead to the closing parenthesis just to count arguments
 * and leaves them to be read as further tokens.
 */
#include "engine/script/language/script_lexer.h"

#include "engine/script/language/script_texts.h"

namespace {

// Gives text.size() when nothing but blanks is left, which the readers use as their test for blank
// input.
std::size_t SkipBlanks(std::string_view text, std::size_t i)
{
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    return i;
}

bool EndsKeyword(char c) { return c == ' ' || c == ';' || c == '(' || c == '\r' || c == '\n' || c == '{'; }

// Bytes that end an expression word outside double quotes.
bool EndsWord(char c)
{
    switch (c) {
    case '+': case '-': case '*': case '/': case '%': case '(': case ')': case '&':
    case '|': case '=': case '>': case '<': case '!': case ';': case ',':
        return true;
    default:
        return IsBlank(c);
    }
}

// Only an exceeded limit writes to error; a blank read leaves it as it was. The consumed count is
// passed on in either case.
ScriptRead ToValue(const TextRead& read, std::string_view whole, std::string_view message, ScriptValue* error)
{
    ScriptRead result;
    result.consumed = read.consumed;
    if (read.ok()) {
        result.value = ScriptValue::FromText(read.text);
    } else if (read.outcome == ReadOutcome::TooLong && error != nullptr && !message.empty()) {
        error->AssignString(FormatScriptText(message, {whole}));
    }
    return result;
}

}  // namespace

// Line feeds and carriage returns are not in this set, which is why CountArguments asks IsBlank as
// well.
bool IsDelimiter(char c)
{
    return c == '\0' || c == ' ' || c == '(' || c == ')' || c == ',' || c == ';' || c == '=';
}

bool IsOperatorByte(char c)
{
    switch (c) {
    case '!': case '%': case '&': case '*': case '+': case '-': case '/': case '<': case '=': case '>': case '|':
        return true;
    default:
        return false;
    }
}

// A single '=' or '!' is an operator byte but no operator text; these two count only within pairs
// such as "==" and "!=".
bool IsOperatorText(std::string_view text)
{
    if (text.size() == 1) {
        switch (text[0]) {
        case '+': case '-': case '*': case '/': case '%': case '>': case '<': case '&': case '|':
            return true;
        default:
            return false;
        }
    }
    return text == "==" || text == ">=" || text == "<=" || text == "&&" || text == "||" || text == "!=";
}

bool IsBareKeyword(std::string_view text)
{
    using namespace script_text;
    return text == "{" || text == "}" || text == kParallel || text == kIntegerMode || text == kDoubleMode ||
           text == kHandleMode || text == kTextMode || text == kDefaultMode || text == kMatchEnd || text == kBreak;
}

TextRead ReadKeywordText(std::string_view text)
{
    const std::size_t start = SkipBlanks(text, 0);
    if (start == text.size()) {
        return {{}, start, ReadOutcome::Blank};
    }
    // Braces are taken before the word scan: '{' ends a keyword and would give an empty word,
    // while '}' does not and would be joined to the bytes behind it.
    if (text[start] == '{' || text[start] == '}') {
        return {text.substr(start, 1), start + 1, ReadOutcome::Read};
    }
    std::size_t end = start;
    while (end < text.size() && !EndsKeyword(text[end])) {
        ++end;
    }
    // The limits in these readers count bytes, not characters; a word of exactly 16 bytes still
    // passes.
    if (end - start > kKeywordLimit) {
        return {{}, 0, ReadOutcome::TooLong};
    }
    std::size_t consumed = end;
    // A '(', a '{' or a line break is left unread. ReadConditionText needs that '(' to find where
    // its condition begins.
    if (end < text.size() && (text[end] == ' ' || text[end] == ';')) {
        ++consumed;
    }
    return {text.substr(start, end - start), consumed, ReadOutcome::Read};
}

// Text that begins with a delimiter, such as "(a)", counts as read but gives an empty name, so
// callers must test for that themselves, as CompileHeader does.
TextRead ReadFunctionNameText(std::string_view text)
{
    const std::size_t start = SkipBlanks(text, 0);
    if (start == text.size()) {
        return {{}, start, ReadOutcome::Blank};
    }
    std::size_t end = start;
    while (end < text.size() && !IsDelimiter(text[end])) {
        ++end;
    }
    if (end - start > kFunctionNameLimit) {
        return {{}, 0, ReadOutcome::TooLong};
    }
    return {text.substr(start, end - start), end, ReadOutcome::Read};
}

// For "  a b = 1;" the scan stops at the '=' at index 6, the blank before it is dropped, and the
// result is "a b" with 7 bytes consumed.
TextRead ReadPrefixText(std::string_view text)
{
    const std::size_t start = SkipBlanks(text, 0);
    if (start == text.size()) {
        return {{}, start, ReadOutcome::Blank};
    }
    std::size_t end = start;
    while (end < text.size() && text[end] != '=' && text[end] != ';') {
        ++end;
    }
    std::size_t last = end;
    while (last > start && IsBlank(text[last - 1])) {
        --last;
    }
    // Measured after trimming, so blanks around the text do not count towards the limit.
    if (last - start > kPrefixLimit) {
        return {{}, 0, ReadOutcome::TooLong};
    }
    const std::size_t consumed = end < text.size() ? end + 1 : end;
    return {text.substr(start, last - start), consumed, ReadOutcome::Read};
}

// A ';' inside quotes does not end the text: for "a;b" written in quotes and followed by a blank
// and ';', the five quoted bytes are kept, quotes included, and all 7 are consumed. Without a ';'
// the read runs to the end and still succeeds.
TextRead ReadSuffixText(std::string_view text)
{
    const std::size_t start = SkipBlanks(text, 0);
    if (start == text.size()) {
        return {{}, start, ReadOutcome::Blank};
    }
    bool quoted = false;
    std::size_t end = start;
    std::size_t last = start;  // one past the last byte that is kept
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c == ';' && !quoted) {
            break;
        }
        if (c == '"') {
            quoted = !quoted;
        }
        if (quoted || c == '"' || !IsBlank(c)) {
            last = end + 1;
        }
    }
    if (last - start > kSuffixLimit) {
        return {{}, 0, ReadOutcome::TooLong};
    }
    const std::size_t consumed = end < text.size() ? end + 1 : end;
    return {text.substr(start, last - start), consumed, ReadOutcome::Read};
}

TextRead ReadConditionText(std::string_view text)
{
    if (SkipBlanks(text, 0) == text.size()) {
        return {{}, text.size(), ReadOutcome::Blank};
    }
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos) {
        // Consumes 0, whereas text made up of blanks is consumed whole.
        return {{}, 0, ReadOutcome::Blank};
    }
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(') {
            // The depth falls only at a ')', and only the one that brings it to 0 ends the
            // condition: "(a(b))" gives "a(b)" and consumes 6 bytes.
            ++depth;
        } else if (text[i] == ')' && --depth == 0) {
            const std::size_t length = i - open - 1;
            if (length > kConditionLimit) {
                return {{}, 0, ReadOutcome::TooLong};
            }
            return {text.substr(open + 1, length), i + 1, ReadOutcome::Read};
        }
    }
    return {{}, 0, ReadOutcome::Blank};
}

ScriptRead ReadKeyword(std::string_view text) { return ToValue(ReadKeywordText(text), text, {}, nullptr); }

ScriptRead ReadFunctionName(std::string_view text, ScriptValue* error)
{
    return ToValue(ReadFunctionNameText(text), text, script_text::kMsgFunctionNameTooLong, error);
}

ScriptRead ReadPrefix(std::string_view text, ScriptValue* error)
{
    return ToValue(ReadPrefixText(text), text, script_text::kMsgPrefixTooLong, error);
}

ScriptRead ReadSuffix(std::string_view text, ScriptValue* error)
{
    return ToValue(ReadSuffixText(text), text, script_text::kMsgSuffixTooLong, error);
}

ScriptRead ReadCondition(std::string_view text, ScriptValue* error)
{
    return ToValue(ReadConditionText(text), text, script_text::kMsgConditionTooLong, error);
}

// Counts commas outside quotes and parentheses, then adds one when something follows the last of
// them. With a, "b,c" and f(1,2) as the list, two commas count and the result is 3. An empty list
// gives 0, an empty place between two commas still counts, and a comma at the end adds nothing.
int CountArguments(std::string_view list)
{
    int count = 0;
    int depth = 0;
    bool quoted = false;
    bool content = false;  // the current argument holds something
    for (const char c : list) {
        if (c == '"') {
            quoted = !quoted;
            // The closing quote of a text counts as content.
            if (!quoted && depth == 0) {
                content = true;
            }
            continue;
        }
        if (quoted) {
            continue;
        }
        if (c == '(') {
            ++depth;
            continue;
        }
        if (c == ')') {
            // A parenthesised argument is an argument too.
            if (depth > 0 && --depth == 0) {
                content = true;
            }
            continue;
        }
        if (depth > 0) {
            continue;
        }
        if (c == ',') {
            ++count;
            content = false;
        } else if (!IsDelimiter(c) && !IsBlank(c)) {
            content = true;
        }
    }
    return content ? count + 1 : count;
}

// The depth starts at 1 because the opening parenthesis has already been passed. In "a,f(b))+c"
// the ')' at 5 closes the inner call and the one at 6 is the result.
int FindClosingParen(std::string_view text)
{
    int depth = 1;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// In "a * -b" the byte before the '-', blanks passed over, is '*', so it is a sign; in "a - b" it
// is 'a', so it is a subtraction. A ')' before it also means subtraction. An index past the end is
// treated as the end.
bool IsUnaryPosition(std::string_view text, std::size_t index)
{
    std::size_t i = index < text.size() ? index : text.size();
    while (i > 0 && IsBlank(text[i - 1])) {
        --i;
    }
    if (i == 0) {
        return true;
    }
    const char c = text[i - 1];
    return IsOperatorByte(c) || c == '(' || c == ',';
}

bool HasAssignment(std::string_view text, char stop)
{
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) {
            continue;
        }
        if (c == stop) {
            return false;
        }
        if (c == '=') {
            const char before = i > 0 ? text[i - 1] : '\0';
            const char after = i + 1 < text.size() ? text[i + 1] : '\0';
            // Both neighbours are needed: in "a==b" the first '=' is ruled out by the byte after
            // it and the second by the byte before it. A missing neighbour counts as a zero byte
            // and rules out nothing.
            if (before != '>' && before != '<' && before != '=' && before != '!' && after != '=') {
                return true;
            }
        }
    }
    return false;
}

ExpressionRead ReadExpressionToken(std::string_view text)
{
    const std::size_t start = SkipBlanks(text, 0);
    if (start == text.size()) {
        return {{}, -1, 0};
    }
    // Pairs are tried first, or ">=" would be read as '>' and leave an '=' that forms no token.
    if (start + 1 < text.size()) {
        const std::string_view two = text.substr(start, 2);
        if (two == "==" || two == "&&" || two == "||" || two == ">=" || two == "<=" || two == "!=") {
            return {ScriptValue::FromText(two), 2, start + 2};
        }
    }
    const char c = text[start];
    switch (c) {
    case '+': case '-': case '*': case '/': case '%': case '&': case '|': case '>': case '<':
        // A '-' gets kind 2 here even where it is a sign; telling the two apart is the work of
        // IsUnaryPosition.
        return {ScriptValue::FromText(text.substr(start, 1)), 2, start + 1};
    case ';': case '(': case ')': case ',':
        return {ScriptValue::FromText(text.substr(start, 1)), 0, start + 1};
    default:
        break;
    }
    // Inside quotes no byte ends the word, so a quoted text with blanks or operators stays one
    // token and keeps its quotes.
    bool quoted = false;
    std::size_t end = start;
    for (; end < text.size(); ++end) {
        const char b = text[end];
        if (!quoted && EndsWord(b)) {
            break;
        }
        if (b == '"') {
            quoted = !quoted;
        }
    }
    if (end == start) {
        return {{}, -1, 0};  // a lone '=' or '!': no token
    }
    const std::string_view word = text.substr(start, end - start);
    // Tested before the look for '(', so a bare keyword followed by a parenthesis is not taken for
    // a call.
    if (IsBareKeyword(word)) {
        return {ScriptValue::FromText(word), 0, end};
    }
    const std::size_t next = SkipBlanks(text, end);
    if (next < text.size() && text[next] == '(') {
        const std::string_view inside = text.substr(next + 1);
        const int close = FindClosingParen(inside);
        if (close < 0) {
            return {{}, -1, 0};  // a call that is never closed
        }
        // For "max(a, 2)+1" the token is "max" with kind 2 and 4 bytes consumed, so the next read
        // starts at "a". A call without arguments has kind 0, the same as punctuation, and only
        // the token text tells them apart.
        return {ScriptValue::FromText(word), CountArguments(inside.substr(0, static_cast<std::size_t>(close))),
                next + 1};
    }
    return {ScriptValue::FromText(word), -1, end};
}

// A placeholder with no argument left is dropped and spare arguments are ignored. Any other '%' is
// copied as it stands, so "%%" stays two signs.
std::string FormatScriptText(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    std::string out;
    out.reserve(pattern.size() + 16);
    auto arg = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd')) {
            if (arg != args.end()) {
                out.append(*arg);
                ++arg;
            }
            ++i;
            continue;
        }
        out.push_back(pattern[i]);
    }
    return out;
}
