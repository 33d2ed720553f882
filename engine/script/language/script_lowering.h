// Lowering: a script block's source, source-to-source, into the lowered form
// that the statement interpreter walks: one keyword statement per line, with
// expressions unfolded into 传出 / 运算 / 函数 / 传入 lines over the
// temporaries 缓存0 to 缓存4.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/script_value.h"

// An element of the lowering's stacks.
struct ExpressionToken {
    ScriptValue token;
    int kind = 0;        // -1 an operand; otherwise the operands it takes when emitted
    bool sign = false;   // a sign minus: binds tighter than every two-operand operator
};

// Why an expression could not be lowered.
enum class LoweringFault {
    None,
    Unreadable,          // a token that reads nothing, a misplaced ';', an unclosed call
    OperandsShort,       // an operator or call without enough operands
    TooManyTemporaries,  // a sixth live temporary
    StacksFull,          // beyond the operator stack or the output queue or the operand stack
    TooLong,             // an expression over its length limit
    TargetTooLong,       // an assignment's target over its length limit
    ConditionTooLong,    // a condition over its length limit
    MalformedCondition,  // a condition without its parentheses
    MalformedFor,        // a for header without its two ';'
};

// Where the lines of a block stand in its source: the line of its first byte
// and the line feeds that the removal of comments took out.
class BlockLines {
public:
    explicit BlockLines(int firstLine = 1) : m_firstLine(firstLine) {}
    void NoteRemovedLineFeed(std::size_t offset) { m_removedLineFeeds.push_back(offset); }
    // The source line of an offset into the block as it is after the removal.
    int LineAt(std::string_view block, std::size_t offset) const;

private:
    int m_firstLine;
    std::vector<std::size_t> m_removedLineFeeds;  // offsets in the stripped block, ascending
};

// Removes every comment ("//" through the next line feed, or the rest of the
// block) in place; double quotes are not regarded.
void StripComments(ScriptValue& block, BlockLines* lines = nullptr);

class ScriptLowering {
public:
    static constexpr int kOperatorCapacity = 40;
    static constexpr int kOutputCapacity = 60;
    static constexpr int kOperandCapacity = 60;
    static constexpr int kTemporaryCount = 5;

    ScriptLowering() = default;
    ScriptLowering(const ScriptLowering&) = delete;
    ScriptLowering& operator=(const ScriptLowering&) = delete;
    virtual ~ScriptLowering() = default;

    // The lowered text of a block (comments already removed); type 0 when a
    // statement fails, which has then been reported with its line.
    ScriptValue LowerScript(const ScriptValue& block, const BlockLines& lines = BlockLines());
    // The lowered lines of one assignment, or of an expression when the text
    // holds no '=' outside double quotes; type 0 on failure.
    ScriptValue LowerAssignment(std::string_view text);
    // The lowered lines of one expression ending with ';'; type 0 on failure.
    ScriptValue LowerExpression(std::string_view text);

    // Hosts show the lowering's messages (and the loader's).
    virtual int ReportError(const ScriptValue& text) = 0;

    // The expression stacks, exposed for the loader and the tests.
    void ResetExpressionStacks();
    bool PushOperator(const ScriptValue& token, int kind, bool sign = false);
    bool EmitToken(const ScriptValue& token, int kind);
    static bool PopsBefore(const ExpressionToken& top, std::string_view incoming);
    ScriptValue NewTemporary() const;

private:
    bool LowerExpressionInto(std::string_view text, std::string& out);
    bool LowerAssignmentInto(std::string_view text, std::string& out);
    // The assignment (or, without one, the expression) at the start of text
    // through its ';'; consumed is how far that reached.
    bool LowerAssignmentPart(std::string_view text, bool assignment, std::size_t& consumed, std::string& out);
    bool EmitOutput(std::string& out);
    bool MoveTopToOutput();
    bool Fail(LoweringFault fault);
    bool LowerCondition(std::string_view keyword, std::string_view text, std::size_t& p, std::string& out);
    bool LowerFor(std::string_view text, std::size_t& p, std::string& out);
    bool LowerStatement(std::string_view text, std::size_t& p, std::string& out);
    void ReportAtLine(std::string_view message);
    void ReportFault(std::string_view text, std::size_t start);

    std::array<ExpressionToken, kOperatorCapacity> m_operators;
    int m_operatorCount = 0;
    std::array<ExpressionToken, kOutputCapacity> m_output;
    int m_outputCount = 0;
    std::array<ScriptValue, kOperandCapacity> m_operands;
    int m_operandCount = 0;
    LoweringFault m_fault = LoweringFault::None;
    // Inside LowerScript: the block, its lines and where the statement being
    // lowered starts, so that messages can name its line.
    const BlockLines* m_lines = nullptr;
    std::string_view m_block;
    std::size_t m_statementAt = 0;
};

// Appends one lowered line: the indentation, the parts and ";\r\n".
void AppendLoweredLine(std::string& out, std::string_view keyword, std::string_view operand = {});
void AppendPutOutLine(std::string& out, std::string_view operands);
