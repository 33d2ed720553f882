// The statement interpreter: one keyword statement of the lowered text at a time.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "engine/script/language/script_instance.h"
#include "engine/script/language/script_lexer.h"
#include "engine/script/language/script_texts.h"

namespace {

// Empty stands for a word of no bytes, which the dispatcher steps over; Unknown stands for a word
// outside the table, which is an error.
enum class Keyword {
    Variable, GlobalVariable, TakeIn, PutOut, Function, Jump, Label, Compute, ScriptStart, ScriptEnd,
    Interpreter, Match, If, ElseIf, Else, WhileStart, While, Break, ForStart, ForBegin, ForIf, OpenBrace,
    CloseBrace, Return, Parallel, DefaultMode, IntegerMode, DoubleMode, TextMode, HandleMode, MatchEnd,
    Empty, Unknown,
};

struct KeywordEntry {
    std::string_view text;
    Keyword keyword;
};

constexpr std::array<KeywordEntry, 32> kKeywords = {{
    {script_text::kPutOut, Keyword::PutOut},
    {script_text::kTakeIn, Keyword::TakeIn},
    {script_text::kCompute, Keyword::Compute},
    {script_text::kFunction, Keyword::Function},
    {"}", Keyword::CloseBrace},
    {"{", Keyword::OpenBrace},
    {script_text::kIf, Keyword::If},
    {script_text::kForIf, Keyword::ForIf},
    {script_text::kForBegin, Keyword::ForBegin},
    {script_text::kWhile, Keyword::While},
    {script_text::kVariable, Keyword::Variable},
    {script_text::kGlobalVariable, Keyword::GlobalVariable},
    {script_text::kJump, Keyword::Jump},
    {script_text::kLabel, Keyword::Label},
    {script_text::kScriptStart, Keyword::ScriptStart},
    {script_text::kScriptEnd, Keyword::ScriptEnd},
    {script_text::kInterpreter, Keyword::Interpreter},
    {script_text::kMatch, Keyword::Match},
    {script_text::kElseIf, Keyword::ElseIf},
    {script_text::kElse, Keyword::Else},
    {script_text::kWhileStart, Keyword::WhileStart},
    {script_text::kBreak, Keyword::Break},
    {script_text::kForStart, Keyword::ForStart},
    {script_text::kReturn, Keyword::Return},
    {script_text::kParallel, Keyword::Parallel},
    {script_text::kDefaultMode, Keyword::DefaultMode},
    {script_text::kIntegerMode, Keyword::IntegerMode},
    {script_text::kDoubleMode, Keyword::DoubleMode},
    {script_text::kTextMode, Keyword::TextMode},
    {script_text::kHandleMode, Keyword::HandleMode},
    {script_text::kMatchEnd, Keyword::MatchEnd},
    {"", Keyword::Empty},
}};

// Keywords of up to eight bytes packed into one word, for a lookup by
// integer compares.
constexpr std::uint64_t Pack(std::string_view text)
{
    std::uint64_t packed = 0;
    for (std::size_t i = 0; i < text.size() && i < 8; ++i) {
        // Byte i lands in bits 8*i and up, so "AB" packs to 0x4241. The cast to unsigned char
        // matters where char is signed: a byte above 0x7F would otherwise fill the higher bits
        // with ones.
        packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    }
    return packed;
}

// The size is kept beside the packed word because Pack ignores what follows the eighth byte: a
// longer keyword with the same first eight bytes would otherwise match a short word.
struct PackedKeyword {
    std::uint64_t packed;
    std::uint8_t size;
    Keyword keyword;
};

constexpr std::array<PackedKeyword, kKeywords.size()> PackKeywords()
{
    std::array<PackedKeyword, kKeywords.size()> packed{};
    for (std::size_t i = 0; i < kKeywords.size(); ++i) {
        packed[i] = {Pack(kKeywords[i].text), static_cast<std::uint8_t>(kKeywords[i].text.size()), kKeywords[i].keyword};
    }
    return packed;
}

// Built at compile time from kKeywords and in the same order, so a new keyword needs an entry in
// that table alone.
constexpr auto kPackedKeywords = PackKeywords();

// The keywords are distinct texts, so the order of the table only matters
// for speed: the statements of loops come first.
Keyword FindKeyword(std::string_view word)
{
    // Pack would cut such a word, so it is compared as text.
    if (word.size() > 8) {
        for (const KeywordEntry& entry : kKeywords) {
            if (entry.text == word) {
                return entry.keyword;
            }
        }
        return Keyword::Unknown;
    }
    const std::uint64_t packed = Pack(word);
    for (const PackedKeyword& entry : kPackedKeywords) {
        if (entry.packed == packed && entry.size == word.size()) {
            return entry.keyword;
        }
    }
    return Keyword::Unknown;
}

// Prepares one operand of a computation according to the script's current mode. It changes the
// value in place, so Compute calls it on operands it has already moved out of m_values. The
// default mode detects a type for each operand; the others force the same type on both.
void ApplyNumberMode(ScriptValue& value, ScriptNumberMode mode)
{
    switch (mode) {
    case kNumberDefault:
        value.DetectType();
        break;
    case kNumberInteger:
        value.SetType(ScriptValue::kInteger, 0);
        break;
    case kNumberHandle:
        value.SetType(ScriptValue::kUnsigned, 0);
        break;
    case kNumberDouble:
        value.SetType(ScriptValue::kDouble, 0);
        break;
    case kNumberText:
        value.SetType(ScriptValue::kString, 0);
        break;
    }
}

// The mark that a branch of an if chain has run: CloseBlock and Condition put a copy into
// m_values, and Else pops it to decide whether to skip its block.
const ScriptValue& TrueText()
{
    static const ScriptValue value("TRUE", ScriptValue::kString, 0);
    return value;
}

// Whether text at offset holds a case label of exactly the given name: the
// label keyword, blanks, the name, blanks and the statement's ';'.
bool IsWholeLabel(std::string_view text, std::size_t offset, std::string_view name)
{
    std::size_t i = offset + script_text::kLabel.size();
    const std::size_t blanks = i;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    // At least one blank must follow the keyword; otherwise it is just the front of a longer word.
    if (i == blanks || text.substr(i, name.size()) != name) {
        return false;
    }
    i += name.size();
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    // The ';' makes the match exact: for the name 1, a label "1 ;" fits, while "12;" stops here at
    // the '2'.
    return i < text.size() && text[i] == ';';
}

// How a byte of the lowered text changes the brace depth of a forward scan.
// A loop writes no '{' for its body but does write its '}', so its start
// marker opens the body instead; quoted texts count for nothing.
class BraceScan {
public:
    explicit BraceScan(std::string_view text) : m_text(text) {}
    // Returns the change in depth at byte i. The quote state carries over from call to call, so
    // one scan must be fed its bytes in ascending order, starting outside quotes.
    int Step(std::size_t& i)
    {
        const char c = m_text[i];
        if (c == '"') {
            m_quoted = !m_quoted;
            return 0;
        }
        if (m_quoted) {
            return 0;
        }
        if (c == '{') {
            return 1;
        }
        if (c == '}') {
            return -1;
        }
        // The loop markers are looked for at a '%' alone, so a marker text has to begin with one.
        // i is left on the marker's last byte, and the caller's ++i then goes behind it.
        if (c == '%') {
            for (const std::string_view marker : {script_text::kWhileStart, script_text::kForStart}) {
                if (m_text.substr(i, marker.size()) == marker) {
                    i += marker.size() - 1;
                    return 1;
                }
            }
        }
        return 0;
    }

private:
    std::string_view m_text;
    bool m_quoted = false;
};

}  // namespace

std::string_view ScriptInstance::Rest() const
{
    // Also keeps the unsigned subtraction below from wrapping when the position has reached the
    // end.
    if (m_position >= m_length) {
        return {};
    }
    return {m_textStart + m_position, m_length - m_position};
}

// A ';' at from itself counts. Without any ';' the position becomes m_length, which the next
// dispatch reports as the end of the script.
void ScriptInstance::MoveBehindNextSemicolon(std::uint32_t from)
{
    const std::string_view text(m_textStart, m_length);
    const std::size_t semicolon = FindOutsideQuotes(text, ';', std::min<std::size_t>(from, m_length));
    m_position = static_cast<std::uint32_t>(std::min<std::size_t>(semicolon + 1, m_length));
}

ScriptStatus ScriptInstance::Error(std::string text)
{
    SetErrorText(std::move(text));
    m_status = SCRIPT_ERROR;
    return SCRIPT_ERROR;
}

// False means that Error has already been called, so callers just return SCRIPT_ERROR; the
// position has not moved then. The name handed out is a view into the script's text and not a
// copy.
bool ScriptInstance::ReadPrefixInto(std::string_view& out)
{
    const std::string_view rest = Rest();
    const TextRead read = ReadPrefixText(rest);
    if (read.outcome == ReadOutcome::TooLong) {
        Error(FormatScriptText(script_text::kMsgPrefixTooLong, {rest}));
        return false;
    }
    out = read.text;
    m_position += static_cast<std::uint32_t>(read.consumed);
    return true;
}

// Runs the one statement at m_position. The position is moved behind the keyword first; the
// handler reads its operands from there and leaves the position where the next statement is to be
// read. Handlers that return SCRIPT_NEXT rely on m_status having been set to it here.
ScriptStatus ScriptInstance::DispatchStatement()
{
    // The end is tested before the status, so a stopped script that stands at its end becomes
    // ended.
    if (m_position >= m_length) {
        m_status = SCRIPT_ENDED;
        return m_status;
    }
    if (m_status == SCRIPT_STOPPED || m_status == SCRIPT_ENDED) {
        return m_status;
    }
    m_status = SCRIPT_NEXT;
    const TextRead read = ReadKeywordText(Rest());
    m_position += static_cast<std::uint32_t>(read.consumed);
    const Keyword keyword = FindKeyword(read.text);
    std::string_view name;
    switch (keyword) {
    case Keyword::PutOut:
        return PutValues();
    case Keyword::TakeIn:
        return TakeNames();
    case Keyword::Compute:
        return Compute();
    case Keyword::Function:
        if (!ReadPrefixInto(name)) {
            return SCRIPT_ERROR;
        }
        // With '@' the rest of the name is evaluated and the result is the function to call, so a
        // script can choose the function at run time.
        if (!name.empty() && name.front() == '@') {
            m_callText = EvaluateName(ScriptValue::FromText(name.substr(1)));
        } else {
            m_callText = ScriptValue::FromText(name);
        }
        // SCRIPT_CALL ends the statement loop with the function's text in m_callText. The position
        // is already behind the name, so the next dispatch goes on after the call.
        m_status = SCRIPT_CALL;
        return SCRIPT_CALL;
    case Keyword::CloseBrace:
        return CloseBlock();
    case Keyword::OpenBrace:
        // Entry 0 marks a plain block. CloseBlock and Break tell it from a loop by that value, as
        // a loop's entry is a position behind its marker and so above 0.
        if (!PushBlock(0)) {
            return Error(m_errorText.Text());
        }
        MoveBehindNextSemicolon(m_position);
        return SCRIPT_NEXT;
    case Keyword::If:
        return Condition(false);
    case Keyword::ElseIf:
        return Condition(true);
    case Keyword::Else:
        return Else();
    case Keyword::While:
        return LoopCondition(false);
    case Keyword::ForIf:
        return LoopCondition(true);
    // Later passes of a for loop come through the begin marker after the step and simply go on to
    // the condition.
    case Keyword::ForBegin:
    case Keyword::MatchEnd:
        return SCRIPT_NEXT;
    case Keyword::WhileStart:
    case Keyword::ForStart:
        // The entry is the position behind the marker, where CloseBlock returns for every further
        // pass: to the condition's lines in a while loop, to the step in a for loop.
        if (!PushBlock(m_position)) {
            return Error(m_errorText.Text());
        }
        if (keyword == Keyword::ForStart) {
            // The first pass skips the step.
            const std::size_t begin = std::string_view(m_textStart, m_length).find(script_text::kForBegin, m_position);
            m_position = begin == std::string_view::npos
                             ? m_length
                             : static_cast<std::uint32_t>(begin + script_text::kForBegin.size());
        }
        return SCRIPT_NEXT;
    case Keyword::Break:
        return Break();
    case Keyword::Variable:
        return DefineVariable(false);
    case Keyword::GlobalVariable:
        return DefineVariable(true);
    case Keyword::Jump: {
        const std::string_view rest = Rest();
        const TextRead label = ReadPrefixText(rest);
        if (label.outcome == ReadOutcome::TooLong) {
            return Error(FormatScriptText(script_text::kMsgPrefixTooLong, {rest}));
        }
        // A label is a local variable holding the position behind its statement. The jump forgets
        // all open blocks, so at a target inside a block the closing '}' would be reported as
        // unmatched.
        if (const ScriptValue* target = FindLocal(label.text)) {
            m_blockCount = 0;
            m_position = std::min(static_cast<std::uint32_t>(target->ToInt()), m_length);
        } else {
            // A name that is not known as a local is no error: the script goes on behind the jump.
            m_position += static_cast<std::uint32_t>(label.consumed);
        }
        return SCRIPT_NEXT;
    }
    case Keyword::Label:
        if (!ReadPrefixInto(name)) {
            return SCRIPT_ERROR;
        }
        // Stored after the name was read, so a jump continues behind the label and does not run it
        // again.
        SetVariable(name, ScriptValue::FromUnsigned(m_position, 0));
        return SCRIPT_NEXT;
    case Keyword::ScriptStart:
        return ScriptHeader();
    case Keyword::ScriptEnd:
    case Keyword::Return:
        // The caller is told of the end while the instance is rewound: a later dispatch starts at
        // the first statement again, which a stored SCRIPT_ENDED would prevent.
        m_status = static_cast<ScriptStatus>(0);
        m_position = 0;
        return SCRIPT_ENDED;
    case Keyword::Interpreter: {
        if (!ReadPrefixInto(name)) {
            return SCRIPT_ERROR;
        }
        const ScriptValue version = ScriptValue::FromText(name);
        if (version > 1.0) {
            return Error(std::string(script_text::kMsgVersionTooHigh));
        }
        m_version = version.ToDouble();
        return SCRIPT_NEXT;
    }
    case Keyword::Match:
        return Match();
    case Keyword::Parallel:
        ++m_parallelCount;
        return SCRIPT_NEXT;
    case Keyword::DefaultMode:
        m_numberMode = kNumberDefault;
        return SCRIPT_NEXT;
    case Keyword::IntegerMode:
        m_numberMode = kNumberInteger;
        return SCRIPT_NEXT;
    case Keyword::DoubleMode:
        m_numberMode = kNumberDouble;
        return SCRIPT_NEXT;
    case Keyword::TextMode:
        m_numberMode = kNumberText;
        return SCRIPT_NEXT;
    case Keyword::HandleMode:
        m_numberMode = kNumberHandle;
        return SCRIPT_NEXT;
    case Keyword::Empty:
        // Moves over one byte so that the script advances even though the word had no bytes.
        m_position = std::min(m_position + 1, m_length);
        return SCRIPT_NEXT;
    case Keyword::Unknown:
        break;
    }
    return Error(FormatScriptText(script_text::kMsgUnknownSymbol, {read.text}));
}

ScriptStatus ScriptInstance::DefineVariable(bool global)
{
    std::string_view name;
    const std::uint32_t start = m_position;
    if (!ReadPrefixInto(name)) {
        return SCRIPT_ERROR;
    }
    // Without '=' the name reader stopped at the ';': the variable is empty.
    ScriptValue value;
    // The name reader consumes its stop byte, so the byte before the new position tells whether a
    // value follows: for "a=5;" it is the '='. The first test keeps this from looking at a byte in
    // front of the name.
    if (m_position > start && m_textStart[m_position - 1] == '=') {
        const std::string_view rest = Rest();
        const TextRead suffix = ReadSuffixText(rest);
        if (suffix.outcome == ReadOutcome::TooLong) {
            return Error(FormatScriptText(script_text::kMsgSuffixTooLong, {rest}));
        }
        value = ScriptValue::FromText(suffix.text);
        m_position += static_cast<std::uint32_t>(suffix.consumed);
    }
    if (!global) {
        SetVariable(name, value);
        return SCRIPT_NEXT;
    }
    // Unlike a local, a global may be defined just once. The map is shared between instances, so a
    // second instance running the same definition gets the error as well.
    if (m_globals == nullptr) {
        return Error(FormatScriptText(script_text::kMsgNoGlobals, {m_name.View()}));
    }
    if (m_globals->find(name) != m_globals->end()) {
        return Error(FormatScriptText(script_text::kMsgGlobalRedefined, {m_name.View(), name}));
    }
    m_globals->emplace(std::string(name), std::move(value));
    return SCRIPT_NEXT;
}

// Reads the script's name and leaves the parameter list to TakeNames, so parameters are filled
// from the passed values just as a take-in statement fills its names.
ScriptStatus ScriptInstance::ScriptHeader()
{
    const std::string_view rest = Rest();
    const TextRead name = ReadFunctionNameText(rest);
    if (name.outcome == ReadOutcome::TooLong) {
        return Error(FormatScriptText(script_text::kMsgFunctionNameTooLong, {rest}));
    }
    m_name = ScriptValue::FromText(name.text);
    m_position += static_cast<std::uint32_t>(name.consumed);
    if (name.text.empty()) {
        return Error(std::string(script_text::kMsgEmptyScriptName));
    }
    return TakeNames();
}

// Gives the passed values to the names by position: each ',' raises the index, and the first word
// between two commas is the name. "a x, b;" hands value 0 to a, ignores x and hands value 1 to b.
// The list ends at ';' or ')'.
ScriptStatus ScriptInstance::TakeNames()
{
    int index = 0;
    bool takenSinceComma = false;
    bool skipping = false;  // a name was taken: the rest up to the next ',' is ignored
    std::uint32_t nameStart = 0;
    std::uint32_t nameLength = 0;
    std::uint32_t i = m_position;
    for (; i < m_length; ++i) {
        const char c = m_textStart[i];
        const bool stop = c == ';' || c == ')';
        if (stop || IsDelimiter(c) || IsBlank(c)) {
            if (nameLength > 0) {
                if (!GetParamValue(index, std::string_view(m_textStart + nameStart, nameLength))) {
                    return Error(m_errorText.Text());
                }
                nameLength = 0;
                takenSinceComma = true;
                skipping = true;
            }
            if (stop) {
                break;
            }
            if (c == ',') {
                // Tested at commas only: "a,,b" is an error, while an empty list and a comma right
                // before the end pass.
                if (!takenSinceComma) {
                    return Error(std::string(script_text::kMsgEmptyParameterName));
                }
                ++index;
                takenSinceComma = false;
                skipping = false;
            }
            continue;
        }
        if (skipping) {
            continue;
        }
        if (nameLength == 0) {
            nameStart = i;
        }
        ++nameLength;
    }
    // A name that runs up to the end of the text met no stop byte in the loop and is taken here.
    if (nameLength > 0 && !GetParamValue(index, std::string_view(m_textStart + nameStart, nameLength))) {
        return Error(m_errorText.Text());
    }
    MoveBehindNextSemicolon(i);
    return SCRIPT_NEXT;
}

// Replaces m_values with the values of this statement. Pieces are split at delimiters and blanks
// outside quotes, so "a b" puts out two values; a quoted piece keeps its quotes, blanks and ';'.
ScriptStatus ScriptInstance::PutValues()
{
    m_values.clear();
    bool quoted = false;
    bool pieceSinceComma = false;
    std::uint32_t pieceStart = 0;
    std::uint32_t pieceLength = 0;
    std::uint32_t i = m_position;
    const auto endPiece = [&] {
        if (pieceLength > 0) {
            PushNameValue(std::string_view(m_textStart + pieceStart, pieceLength));
            pieceLength = 0;
            pieceSinceComma = true;
        }
    };
    for (; i < m_length; ++i) {
        const char c = m_textStart[i];
        if (!quoted) {
            if (c == ';') {
                break;
            }
            if (IsDelimiter(c) || IsBlank(c)) {
                endPiece();
                if (c == ',') {
                    // Two commas without a piece between them put out an empty value, so that
                    // later values keep their index: "a,,b;" gives a, an empty value and b.
                    if (!pieceSinceComma) {
                        m_values.emplace_back();
                    }
                    pieceSinceComma = false;
                }
                continue;
            }
        }
        if (c == '"') {
            quoted = !quoted;
        }
        if (pieceLength == 0) {
            pieceStart = i;
        }
        ++pieceLength;
    }
    endPiece();
    MoveBehindNextSemicolon(i);
    return SCRIPT_NEXT;
}

// Takes the first two values put out before it and leaves the result as the single value. Further
// values are dropped, and after an unknown operator none is left.
ScriptStatus ScriptInstance::Compute()
{
    if (m_values.size() < 2) {
        return Error(FormatScriptText(script_text::kMsgComputeTooFewValues, {Rest()}));
    }
    const std::string_view rest = Rest();
    const TextRead read = ReadSuffixText(rest);
    if (!read.ok()) {
        return Error(read.outcome == ReadOutcome::TooLong ? FormatScriptText(script_text::kMsgSuffixTooLong, {rest})
                                                          : std::string());
    }
    m_position += static_cast<std::uint32_t>(read.consumed);
    ScriptValue left = std::move(m_values[0]);
    ScriptValue right = std::move(m_values[1]);
    ApplyNumberMode(left, m_numberMode);
    ApplyNumberMode(right, m_numberMode);
    m_values.clear();
    const std::string_view op = read.text;
    if (op.size() == 1) {
        switch (op[0]) {
        case '+':
            return PushComputed(left + right);
        case '-':
            m_values.push_back(left - right);
            return SCRIPT_NEXT;
        case '*':
            return PushComputed(left * right);
        case '/':
            m_values.push_back(left / right);
            return SCRIPT_NEXT;
        case '%':
            m_values.push_back(ScriptValue::FromInt(SafeRemainder(left.ToInt(), right.ToInt()), 0));
            return SCRIPT_NEXT;
        case '>':
            // An integer comparison whatever the types.
            m_values.push_back(ScriptValue::FromBool(left.ToInt() > right.ToInt(), 0));
            return SCRIPT_NEXT;
        // Compares the values themselves, unlike '>' above, so turning a > b into b < a can change
        // a result.
        case '<':
            m_values.push_back(ScriptValue::FromBool(left < right, 0));
            return SCRIPT_NEXT;
        case '&':
            m_values.push_back(ScriptValue::FromUnsigned(static_cast<std::uint32_t>(left.ToInt() & right.ToInt()), 0));
            return SCRIPT_NEXT;
        case '|':
            m_values.push_back(ScriptValue::FromUnsigned(static_cast<std::uint32_t>(left.ToInt() | right.ToInt()), 0));
            return SCRIPT_NEXT;
        default:
            break;
        }
    } else if (op == ">=") {
        m_values.push_back(ScriptValue::FromBool(left >= right, 0));
        return SCRIPT_NEXT;
    } else if (op == "==") {
        m_values.push_back(ScriptValue::FromBool(left == right, 0));
        return SCRIPT_NEXT;
    } else if (op == "<=") {
        m_values.push_back(ScriptValue::FromBool(left < right || left == right, 0));
        return SCRIPT_NEXT;
    } else if (op == "!=") {
        m_values.push_back(ScriptValue::FromBool(left != right, 0));
        return SCRIPT_NEXT;
    } else if (op == "&&") {
        // Both operands were put out before this statement, so the right one has been evaluated
        // even when the left decides the result.
        m_values.push_back(ScriptValue::FromBool(left.ToBool() != 0 && right.ToBool() != 0, 0));
        return SCRIPT_NEXT;
    } else if (op == "||") {
        m_values.push_back(ScriptValue::FromBool(left.ToBool() != 0 || right.ToBool() != 0, 0));
        return SCRIPT_NEXT;
    }
    return Error(FormatScriptText(script_text::kMsgUnknownOperator, {op}));
}

ScriptStatus ScriptInstance::PushComputed(ScriptValue result)
{
    // Texts that join themselves in a loop double each pass: they end the
    // script before they take the program's memory.
    if (result.GetLength() > kMaxComputedText) {
        // A length of exactly kMaxComputedText still passes. Compute sends the results of '+' and
        // '*' through this test and stores the others directly.
        return Error(FormatScriptText(script_text::kMsgTextTooLong,
                                      {m_name.View(), std::to_string(kMaxComputedText)}));
    }
    m_values.push_back(std::move(result));
    return SCRIPT_NEXT;
}

// Moves to the label that equals the value and runs on from there. Later labels do not end the
// case: they are ordinary statements that are passed through, as is the end marker.
ScriptStatus ScriptInstance::Match()
{
    std::string_view name;
    const std::string_view rest = Rest();
    const TextRead read = ReadPrefixText(rest);
    if (read.outcome == ReadOutcome::TooLong) {
        return Error(FormatScriptText(script_text::kMsgPrefixTooLong, {rest}));
    }
    const ScriptValue value = EvaluateName(ScriptValue::FromText(read.text));
    if (value.GetType() == ScriptValue::kNone) {
        return Error(std::string(script_text::kMsgMatchEmpty));
    }
    m_position += static_cast<std::uint32_t>(read.consumed);
    const std::string_view body = Rest();
    const std::size_t end = body.find(script_text::kMatchEnd);
    if (end == std::string_view::npos) {
        return Error(std::string(script_text::kMsgMatchWithoutEnd));
    }
    // The 1 covers the ';' behind the marker: a marker of 8 bytes at offset 40 gives 49. Labels
    // from there on do not belong to this match, and without a fitting label the script continues
    // there.
    const std::size_t switchEnd = end + script_text::kMatchEnd.size() + 1;
    for (std::size_t at = body.find(script_text::kLabel); at != std::string_view::npos && at < switchEnd;
         at = body.find(script_text::kLabel, at + 1)) {
        if (IsWholeLabel(body, at, value.View())) {
            MoveBehindNextSemicolon(m_position + static_cast<std::uint32_t>(at));
            return SCRIPT_NEXT;
        }
    }
    m_position = std::min(m_position + static_cast<std::uint32_t>(switchEnd), m_length);
    return SCRIPT_NEXT;
}

ScriptStatus ScriptInstance::Condition(bool elseIf)
{
    std::string_view name;
    if (!ReadPrefixInto(name)) {
        return SCRIPT_ERROR;
    }
    // Indexed by the number of open blocks, so chains nested in a branch use other slots. An
    // else-if is met after the '}' of the branch before it was popped and finds the slot of its
    // own chain. The value in m_values could not serve here, since the lines that compute the
    // else-if's condition have replaced it.
    bool& taken = m_branchTaken[m_blockCount];
    if (elseIf && taken) {
        // An earlier branch of this chain ran: neither this one nor the
        // 否则 behind it runs.
        m_values.clear();
        m_values.push_back(TrueText());
        return SkipBlock(0, 0, script_text::kMsgIfBraces);
    }
    // A plain if overwrites the slot and so starts a new chain. When the condition is false,
    // m_values is left as it is for a following else.
    taken = EvaluateName(ScriptValue::FromText(name)).ToBool() != 0;
    if (!taken) {
        return SkipBlock(0, 0, script_text::kMsgIfBraces);
    }
    return SCRIPT_NEXT;
}

// A true value means that a branch of the chain has run and this block is skipped; a false one
// lets the block run. The value is popped either way.
ScriptStatus ScriptInstance::Else()
{
    if (m_values.empty()) {
        return Error(FormatScriptText(script_text::kMsgElseWithoutCondition, {Rest()}));
    }
    if (PopValue().ToBool() == 0) {
        return SCRIPT_NEXT;
    }
    return SkipBlock(0, 0, script_text::kMsgElseBraces);
}

// Runs at the head of each pass. While the condition holds, the body follows and its '}' leads
// back here by way of the loop's entry.
ScriptStatus ScriptInstance::LoopCondition(bool forLoop)
{
    std::string_view name;
    if (!ReadPrefixInto(name)) {
        return SCRIPT_ERROR;
    }
    if (EvaluateName(ScriptValue::FromText(name)).ToBool() != 0) {
        return SCRIPT_NEXT;
    }
    const ScriptStatus status = forLoop ? SkipBlock(0, -1, script_text::kMsgIfBraces)
                                        : SkipBlock(1, 0, script_text::kMsgWhileBraces);
    // The skipped '}' was not executed and could not remove the entry anyway, so the loop is taken
    // off the block stack here.
    if (status == SCRIPT_NEXT && m_blockCount > 0) {
        --m_blockCount;  // the loop's own entry
    }
    return status;
}

// Moves behind the '}' that brings the depth to stopDepth. An if starts at 0 before its '{' and
// goes 1, 2, 1, 0 over one nested block. A loop body has no '{' in the text, so its scan starts as
// if inside: from 1 to 0 for while and, to the same effect, from 0 to -1 for for.
ScriptStatus ScriptInstance::SkipBlock(int depth, int stopDepth, std::string_view message)
{
    BraceScan scan(std::string_view(m_textStart, m_length));
    for (std::size_t i = m_position; i < m_length; ++i) {
        const int step = scan.Step(i);
        depth += step;
        if (step < 0 && depth == stopDepth) {
            MoveBehindNextSemicolon(static_cast<std::uint32_t>(i));
            return SCRIPT_NEXT;
        }
    }
    m_position = m_length;
    return Error(FormatScriptText(message, {std::string_view()}));
}

// Closes the open blocks from the inside out until one is a loop. For a break in an if in a loop,
// the first '}' that falls below 0 pops the if's entry 0 and the depth starts over; the next one
// pops the loop's entry, and the script continues behind it. Outside any block it does nothing.
ScriptStatus ScriptInstance::Break()
{
    if (m_blockCount == 0) {
        return SCRIPT_NEXT;
    }
    int depth = 0;
    BraceScan scan(std::string_view(m_textStart, m_length));
    for (std::size_t i = m_position; i < m_length; ++i) {
        const int step = scan.Step(i);
        depth += step;
        if (step < 0 && depth < 0) {
            if (m_blockCount == 0) {
                break;  // every open block is closed and none was a loop
            }
            const std::uint32_t entry = m_blocks[--m_blockCount];
            if (entry != 0) {
                m_position = static_cast<std::uint32_t>(i + 1);
                return SCRIPT_NEXT;
            }
            depth = 0;
        }
    }
    return Error(FormatScriptText(script_text::kMsgBreakFailed, {std::string_view()}));
}

ScriptStatus ScriptInstance::CloseBlock()
{
    if (m_blockCount == 0) {
        return Error(std::string(script_text::kMsgUnmatchedBrace));
    }
    const std::uint32_t entry = m_blocks[m_blockCount - 1];
    // The entry stays on the stack for the next pass; LoopCondition or Break removes it.
    if (entry != 0) {
        m_position = entry;  // the loop's next pass
        return SCRIPT_NEXT;
    }
    // Tells a following 否则 that a branch ran.
    m_values.clear();
    m_values.push_back(TrueText());
    // Lowers the count back to that of the if, so that a following else-if reads the right slot of
    // m_branchTaken.
    --m_blockCount;
    return SCRIPT_NEXT;
}
