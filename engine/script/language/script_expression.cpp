// Expression lowering: infix to postfix over the operator stack, then the
// postfix queue unfolded into statements over an operand stack.
#include <cstring>

#include "engine/script/language/script_lexer.h"
#include "engine/script/language/script_lowering.h"
#include "engine/script/language/script_texts.h"

namespace {

constexpr std::string_view kIndent = "       ";

// Ranks of what stands on the operator stack; higher binds tighter.
constexpr int kSignRank = 12;
// Calls rank above signs and signs above the binary operators: in -f(a)*b the call is done first,
// then the sign, then the product.
constexpr int kCallRank = 15;

// Operators in one group share a rank and so are taken from left to right, && and || included.
// Text that is not listed, such as a function name, gets the call rank; so does "(", which is why
// PopsBefore tests for it first.
int RankOf(std::string_view t)
{
    if (t.empty() || t == ";") {
        return 0;
    }
    if (t == ",") {
        return 1;
    }
    if (t == "&&" || t == "||") {
        return 2;
    }
    if (t == "&" || t == "|") {
        return 3;
    }
    if (t == ">" || t == "<" || t == "==" || t == ">=" || t == "<=" || t == "!=") {
        return 4;
    }
    if (t == "+" || t == "-") {
        return 5;
    }
    if (t == "*" || t == "/" || t == "%") {
        return 10;
    }
    return kCallRank;
}

// The rank above which an incoming token pops the stack top; -1 pops always.
int PopThreshold(std::string_view incoming)
{
    if (incoming.empty() || incoming == ";" || incoming == "(") {
        return -1;
    }
    // One less than the token's own rank makes equal ranks pop, which groups to the left: a-b-c
    // becomes a b - c -. An incoming "+" has threshold 4, so it pops "*" (10) and "-" (5) but
    // leaves "==" (4).
    return RankOf(incoming) - 1;
}

bool IsTerminator(std::string_view t) { return t == ";"; }

void Place(ExpressionToken& slot, const ScriptValue& token, int kind, bool sign)
{
    slot.token = token;
    slot.kind = kind;
    slot.sign = sign;
}

}  // namespace

void AppendLoweredLine(std::string& out, std::string_view keyword, std::string_view operand)
{
    out.append(kIndent);
    out.append(keyword);
    if (!operand.empty()) {
        out.push_back(' ');
        out.append(operand);
    }
    out.append(";\r\n");
}

// The 传出 line keeps its blank even without operands: "传出;" would make
// the statement read the next line's operands.
void AppendPutOutLine(std::string& out, std::string_view operands)
{
    out.append(kIndent);
    out.append(script_text::kPutOut);
    out.push_back(' ');
    out.append(operands);
    out.append(";\r\n");
}

// Keeps the first fault, so a later one cannot hide the cause. The result is false in every case,
// which lets callers return the call directly.
bool ScriptLowering::Fail(LoweringFault fault)
{
    if (m_fault == LoweringFault::None) {
        m_fault = fault;
    }
    return false;
}

// Only the counts go back to 0; old entries stay in their slots until they are overwritten.
void ScriptLowering::ResetExpressionStacks()
{
    m_operatorCount = 0;
    m_outputCount = 0;
    m_operandCount = 0;
}

bool ScriptLowering::PopsBefore(const ExpressionToken& top, std::string_view incoming)
{
    const std::string_view t = top.token.View();
    if (t == "(") {
        return false;
    }
    // A sign has the same text as a minus, so only its flag lifts it from rank 5 to 12.
    const int rank = top.sign ? kSignRank : RankOf(t);
    return rank > PopThreshold(incoming);
}

bool ScriptLowering::EmitToken(const ScriptValue& token, int kind)
{
    if (m_outputCount == kOutputCapacity) {
        return Fail(LoweringFault::StacksFull);
    }
    Place(m_output[static_cast<std::size_t>(m_outputCount++)], token, kind, false);
    return true;
}

// The caller makes sure the operator stack is not empty. The entry keeps its kind and sign flag,
// which EmitOutput reads later.
bool ScriptLowering::MoveTopToOutput()
{
    if (m_outputCount == kOutputCapacity) {
        return Fail(LoweringFault::StacksFull);
    }
    m_output[static_cast<std::size_t>(m_outputCount++)] = std::move(m_operators[static_cast<std::size_t>(--m_operatorCount)]);
    return true;
}

bool ScriptLowering::PushOperator(const ScriptValue& token, int kind, bool sign)
{
    const std::string_view t = token.View();
    if (t == ")") {
        // Everything since the matching "(" goes to the output, and then both parentheses vanish.
        // A function name below the "(" stays until a later token pops it.
        while (m_operatorCount > 0 && m_operators[static_cast<std::size_t>(m_operatorCount - 1)].token.View() != "(") {
            if (!MoveTopToOutput()) {
                return false;
            }
        }
        if (m_operatorCount == 0) {
            // Reported, and the lowering goes on with what it has.
            ReportAtLine(script_text::kMsgUnmatchedParenthesis);
        } else {
            --m_operatorCount;
        }
        return true;
    }
    // "(" and a sign bind to what follows: nothing pops before them.
    if (t != "(" && !sign) {
        // For a+b*c; the "*" leaves the "+" on the stack, and the ";" then pops "*" and "+",
        // giving a b c * +. Were a sign to pop here, a*-b would multiply a by the 0 put out for
        // the sign.
        while (m_operatorCount > 0 && PopsBefore(m_operators[static_cast<std::size_t>(m_operatorCount - 1)], t)) {
            if (!MoveTopToOutput()) {
                return false;
            }
        }
        // A comma only finishes the argument before it. It is not stored, since the function's
        // kind already says how many operands to take.
        if (t == ",") {
            return true;
        }
    }
    if (m_operatorCount == kOperatorCapacity) {
        return Fail(LoweringFault::StacksFull);
    }
    // A ";" is stored here as well, but it never reaches the output; its work was the popping
    // above.
    Place(m_operators[static_cast<std::size_t>(m_operatorCount++)], token, kind, sign);
    return true;
}

// Returns the lowest-numbered name that no waiting operand has, or an empty value when all are
// taken. The comparison is by text, so a name becomes free again once its operand has been used
// up.
ScriptValue ScriptLowering::NewTemporary() const
{
    for (int n = 0; n < kTemporaryCount; ++n) {
        std::string name(script_text::kTemporaryPrefix);
        name.push_back(static_cast<char>('0' + n));
        bool used = false;
        for (int i = 0; i < m_operandCount && !used; ++i) {
            used = m_operands[static_cast<std::size_t>(i)].View() == name;
        }
        if (!used) {
            return ScriptValue(std::move(name), ScriptValue::kString);
        }
    }
    return ScriptValue::MakeEmpty();
}

// Runs the postfix queue. A negative kind marks an operand, which waits on the stack; otherwise
// the kind is the number of operands taken. With kinds of 2, a b c * + puts out b,c, computes "*",
// takes the result into a temporary, then puts out a and that temporary and computes "+". Lines
// already appended stay in out when a later element fails.
bool ScriptLowering::EmitOutput(std::string& out)
{
    std::string list;
    for (int q = 0; q < m_outputCount; ++q) {
        const ExpressionToken& element = m_output[static_cast<std::size_t>(q)];
        if (element.kind < 0) {
            if (m_operandCount == kOperandCapacity) {
                return Fail(LoweringFault::StacksFull);
            }
            m_operands[static_cast<std::size_t>(m_operandCount++)] = element.token;
            continue;
        }
        // A bare keyword becomes a line of its own and leaves no operand behind.
        if (element.kind == 0 && IsBareKeyword(element.token.View())) {
            AppendLoweredLine(out, element.token.View());
            continue;
        }
        if (m_operandCount < element.kind) {
            return Fail(LoweringFault::OperandsShort);
        }
        // The operands are listed from the deepest up, which keeps the order in which they were
        // written.
        const int first = m_operandCount - element.kind;
        list.clear();
        for (int i = first; i < m_operandCount; ++i) {
            if (i > first) {
                list.push_back(',');
            }
            list.append(m_operands[static_cast<std::size_t>(i)].View());
        }
        // A call without arguments passes none, not what the value list held.
        AppendPutOutLine(out, list);
        // The used operands go before a temporary is chosen, so the result may reuse the name of
        // one of them.
        m_operandCount = first;
        const bool isOperator = IsOperatorText(element.token.View()) || element.sign;
        AppendLoweredLine(out, isOperator ? script_text::kCompute : script_text::kFunction, element.token.View());
        // The last result is not taken in when no operand waits, so that an assignment's own line
        // can fetch it. In a,b+c; the a still waits, so the sum gets a temporary and joins the
        // final list.
        if (q == m_outputCount - 1 && m_operandCount == 0) {
            continue;
        }
        ScriptValue temporary = NewTemporary();
        if (temporary.IsEmpty()) {
            return Fail(LoweringFault::TooManyTemporaries);
        }
        AppendLoweredLine(out, script_text::kTakeIn, temporary.View());
        m_operands[static_cast<std::size_t>(m_operandCount++)] = std::move(temporary);
    }
    // Operands no operator has used are put out together: a lone a; becomes just one such line.
    if (m_operandCount > 0) {
        list.clear();
        for (int i = 0; i < m_operandCount; ++i) {
            if (i > 0) {
                list.push_back(',');
            }
            list.append(m_operands[static_cast<std::size_t>(i)].View());
        }
        AppendPutOutLine(out, list);
    }
    return true;
}

// Reads tokens into the postfix queue and lets EmitOutput append the statements to out. The text
// must end in ";", because operators still on the stack at the end are not written. The fault is
// not cleared here; LowerExpression and LowerAssignment do that.
bool ScriptLowering::LowerExpressionInto(std::string_view text, std::string& out)
{
    ResetExpressionStacks();
    std::size_t p = 0;
    while (p < text.size()) {
        const std::string_view rest = text.substr(p);
        ExpressionRead read = ReadExpressionToken(rest);
        if (read.consumed == 0) {
            // Only blanks left ends the expression; anything else reads nothing.
            if (rest.find_first_not_of("\r\n ") == std::string_view::npos) {
                break;
            }
            return Fail(LoweringFault::Unreadable);
        }
        const std::string_view t = read.token.View();
        // The position of the token itself, past the blanks before it, from which a "-" is judged
        // to be a sign or a subtraction.
        const std::size_t at = p + rest.find_first_not_of("\r\n ");
        p += read.consumed;
        bool ok = true;
        if (read.kind == -1) {
            ok = EmitToken(read.token, -1);
        } else if (t == ";" || t == "(" || t == ")" || t == ",") {
            // The ';' ends the expression: one inside it is out of place.
            if (IsTerminator(t) && text.find_first_not_of("\r\n ", p) != std::string_view::npos) {
                return Fail(LoweringFault::Unreadable);
            }
            ok = PushOperator(read.token, 0);
        } else if (IsOperatorText(t) || IsBareKeyword(t)) {
            const bool sign = t == "-" && IsUnaryPosition(text, at);
            // The 0 goes out ahead of the sign's operand, so -a is computed as 0 - a.
            if (sign) {
                ok = EmitToken(ScriptValue("0", ScriptValue::kString), -1);
            }
            ok = ok && PushOperator(read.token, read.kind, sign);
        } else {
            // The "(" pushed over the name stops the popping inside the arguments, so the name
            // follows them in the output: f(a,b)*c becomes a b f c *.
            ok = PushOperator(read.token, read.kind) && PushOperator(ScriptValue("(", ScriptValue::kString), 0);
        }
        if (!ok) {
            return false;
        }
    }
    return EmitOutput(out);
}

// An empty value means failure, with the cause left in m_fault; lines produced before the failure
// are dropped.
ScriptValue ScriptLowering::LowerExpression(std::string_view text)
{
    m_fault = LoweringFault::None;
    std::string out;
    if (!LowerExpressionInto(text, out)) {
        return ScriptValue::MakeEmpty();
    }
    return ScriptValue(std::move(out), ScriptValue::kString);
}

// Lowers the right side first and then takes the result into the target: x=a+b puts out a,b,
// computes "+" and takes in x. On success consumed counts from the start of text, target included;
// on failure it is left as it was.
bool ScriptLowering::LowerAssignmentPart(std::string_view text, bool assignment, std::size_t& consumed,
                                         std::string& out)
{
    std::size_t q = 0;
    std::string_view target;
    if (assignment) {
        const TextRead prefix = ReadPrefixText(text);
        if (prefix.outcome == ReadOutcome::TooLong) {
            return Fail(LoweringFault::TargetTooLong);
        }
        if (prefix.text.empty()) {
            return Fail(LoweringFault::Unreadable);
        }
        target = prefix.text;
        q = prefix.consumed;
    }
    // Without an assignment q is still 0, so the whole text is read as the expression.
    const TextRead suffix = ReadSuffixText(text.substr(q));
    if (suffix.outcome == ReadOutcome::TooLong) {
        return Fail(LoweringFault::TooLong);
    }
    if (assignment && suffix.text.empty()) {
        return Fail(LoweringFault::Unreadable);  // nothing to assign
    }
    std::string expression(suffix.text);
    // The added ";" pops the operators that are still waiting; without it the "+" of a+b would
    // never reach the output.
    expression.push_back(';');
    if (!LowerExpressionInto(expression, out)) {
        return false;
    }
    if (assignment) {
        AppendLoweredLine(out, script_text::kTakeIn, target);
    }
    consumed = q + suffix.consumed;
    return true;
}

// An "=" inside quotes does not make the text an assignment. The consumed length is dropped, so a
// caller that needs to go on behind this part uses LowerAssignmentPart.
bool ScriptLowering::LowerAssignmentInto(std::string_view text, std::string& out)
{
    std::size_t consumed = 0;
    return LowerAssignmentPart(text, FindOutsideQuotes(text, '=', 0) < text.size(), consumed, out);
}

ScriptValue ScriptLowering::LowerAssignment(std::string_view text)
{
    m_fault = LoweringFault::None;
    std::string out;
    if (!LowerAssignmentInto(text, out)) {
        return ScriptValue::MakeEmpty();
    }
    return ScriptValue(std::move(out), ScriptValue::kString);
}
