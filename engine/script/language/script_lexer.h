// The lexical readers that the lowering and the statement interpreter share.
// Each reads from the start of the text it is handed; a failed read gives a
// value of type 0 and, for the readers that take an error value, a message
// naming the whole text handed in.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/script/script_value.h"

// Byte classes of the language.
inline bool IsBlank(char c) { return c == '\n' || c == '\r' || c == ' '; }  // line feed, carriage return, blank
bool IsDelimiter(char c);       // terminating zero, blank, ( ) , ; =
bool IsOperatorByte(char c);    // ! % & * + - / < = > |
bool IsOperatorText(std::string_view text);  // + - * / % > < == >= <= && || & | !=
bool IsBareKeyword(std::string_view text);   // keywords that stand alone, with the braces

struct ScriptRead {
    ScriptValue value;  // type 5 when something was read, type 0 when not
    std::size_t consumed = 0;
};

// How a view reader ended: text read, nothing but blanks to read, or a limit exceeded.
enum class ReadOutcome { Read, Blank, TooLong };

struct TextRead {
    std::string_view text;
    std::size_t consumed = 0;
    ReadOutcome outcome = ReadOutcome::Blank;
    bool ok() const { return outcome == ReadOutcome::Read; }
};

constexpr std::size_t kKeywordLimit = 16;
constexpr std::size_t kFunctionNameLimit = 32;
constexpr std::size_t kPrefixLimit = 256;
constexpr std::size_t kSuffixLimit = 1024;
constexpr std::size_t kConditionLimit = 1024;

// The view readers: what they return lies inside the text handed in.
// A keyword: a lone brace, or the bytes up to a blank, ';', '(' or '{';
// consumes one blank or ';' behind a word.
TextRead ReadKeywordText(std::string_view text);
// The bytes up to a delimiter; not the delimiter.
TextRead ReadFunctionNameText(std::string_view text);
// The bytes up to '=' or ';' without trailing blanks; consumes the '=' or ';'.
TextRead ReadPrefixText(std::string_view text);
// The bytes up to a ';' outside double quotes without trailing blanks
// outside quotes; consumes the ';'.
TextRead ReadSuffixText(std::string_view text);
// The bytes between the first '(' and the ')' that closes it; consumes
// through that ')'. No '(' or no closing ')' reads nothing.
TextRead ReadConditionText(std::string_view text);

// The value readers, with their messages written into error when given.
ScriptRead ReadKeyword(std::string_view text);
ScriptRead ReadFunctionName(std::string_view text, ScriptValue* error);
ScriptRead ReadPrefix(std::string_view text, ScriptValue* error);
ScriptRead ReadSuffix(std::string_view text, ScriptValue* error);
ScriptRead ReadCondition(std::string_view text, ScriptValue* error);

// Number of arguments in the text between a call's parentheses.
int CountArguments(std::string_view list);
// Index of the ')' that closes a '(' standing just before the text, -1 when none.
int FindClosingParen(std::string_view text);
// Whether a '-' at index stands where a sign goes: at the start, or behind an
// operator byte, '(' or ',' (blanks between are passed over).
bool IsUnaryPosition(std::string_view text, std::size_t index);
// Whether an '=' that belongs to no operator stands outside double quotes
// before the first stop byte outside quotes.
bool HasAssignment(std::string_view text, char stop);

struct ExpressionRead {
    ScriptValue token;
    int kind = -1;  // -1 an operand; otherwise how many operands the token takes
    std::size_t consumed = 0;  // 0 when nothing could be read
};
// The expression lexer: operators, punctuation, operands and calls (a call's
// '(' is consumed with its name; its kind is its argument count).
ExpressionRead ReadExpressionToken(std::string_view text);

// Fills the %s and %d of a message in order; the arguments are never read as
// patterns themselves.
std::string FormatScriptText(std::string_view pattern, std::initializer_list<std::string_view> args);
