// The one value type of the engine's script language: a GBK byte text with a
// type byte and a flag byte. Numbers live as their decimal text and are
// converted whenever an operation needs them; the type is a tag, not a
// guarantee, so every conversion reads the text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// Result of statements, function calls and runs of the interpreter.
enum ScriptStatus : std::int32_t {
    SCRIPT_ENDED = 10000,        // ran to its end (返回, 脚本结束 or the end of its text)
    SCRIPT_NEXT = 10500,         // statement done; go on with the next one
    SCRIPT_SUSPENDED = 11000,    // waits for a timed wait or a waiting serial callee
    SCRIPT_CALL = 12000,         // a 函数 statement stored a name to call
    SCRIPT_ERROR = 13000,        // failed; the instance's error text tells which
    SCRIPT_STOPPED = 14000,      // stopped: a run returns at once, instance unchanged
    SCRIPT_NOT_HANDLED = 15000,  // a function group did not know the called name
};

// Index of the first byte at or after start that stands outside double
// quotes; the text's length when there is none.
std::size_t FindOutsideQuotes(std::string_view text, char byte, std::size_t start);

class ScriptValue {
public:
    enum Type : std::uint8_t {
        kNone = 0,
        kString = 5,
        kInteger = 10,
        kBoolean = 20,
        kDouble = 30,
        kUnsigned = 40,
    };

    ScriptValue() = default;
    ScriptValue(std::string text, std::uint8_t type, std::uint8_t flag = 0)
        : m_text(std::move(text)), m_type(type), m_flag(flag)
    {
    }

    static ScriptValue MakeEmpty() { return ScriptValue(); }
    static ScriptValue FromInt(int value, std::uint8_t flag = 0);
    static ScriptValue FromBool(bool value, std::uint8_t flag = 0);
    static ScriptValue FromDouble(double value, std::uint8_t flag = 0);
    static ScriptValue FromUnsigned(std::uint32_t value, std::uint8_t flag = 0);
    // A string value (type 5, flag 0).
    static ScriptValue FromText(std::string_view text) { return ScriptValue(std::string(text), kString); }

    std::uint8_t GetType() const { return m_type; }
    std::uint8_t GetFlag() const { return m_flag; }
    void SetType(std::uint8_t type, std::uint8_t flag)
    {
        m_type = type;
        m_flag = flag;
    }
    void ClearType() { m_type = kNone; }
    // Types the value from the look of its text: digits with an optional
    // leading sign are an integer, with a point a floating number, anything
    // else a string.
    void DetectType();

    std::string GetText() const { return m_text; }
    const std::string& Text() const { return m_text; }
    std::string_view View() const { return m_text; }
    std::size_t GetLength() const { return m_text.size(); }
    bool IsEmpty() const { return m_text.empty(); }
    // The byte at index, 0 past the end.
    char CharAt(std::size_t index) const { return index < m_text.size() ? m_text[index] : '\0'; }
    // Index of the first byte at or after start that stands outside double
    // quotes; the text's length when there is none.
    std::size_t FindOutsideQuotes(char byte, std::size_t start) const { return ::FindOutsideQuotes(m_text, byte, start); }

    // The conversions read the text whatever the type is; what is no number
    // gives 0, and numbers beyond the range saturate.
    int ToInt() const;
    double ToDouble() const;
    // 1 for exactly "TRUE", 0 for exactly "FALSE", otherwise ToInt.
    int ToBool() const;

    void Assign(const ScriptValue& other) { *this = other; }
    void AssignString(std::string_view text);
    void AssignChars(std::string_view text);

    void Append(const ScriptValue& other);
    void AppendChars(std::string_view text);
    void AppendInt(int value);
    void AppendDouble(double value);
    void AppendUnsigned(std::uint32_t value);

private:
    std::string m_text;
    std::uint8_t m_type = kNone;
    std::uint8_t m_flag = 0;
};

// Parsers of the value texts, shared with the interpreter's hot paths.
int ParseScriptInt(std::string_view text);
double ParseScriptDouble(std::string_view text);
bool IsScriptTrueText(std::string_view text);
bool IsScriptFalseText(std::string_view text);
std::uint8_t DetectScriptType(std::string_view text);

// The left value's type chooses the kind of an operation: 10, 40 and 20 are
// integers, 30 is floating, anything else is text. Integer arithmetic is
// 32-bit and wraps; an integer quotient by 0 is 0.
ScriptValue operator+(const ScriptValue& left, const ScriptValue& right);
ScriptValue operator-(const ScriptValue& left, const ScriptValue& right);
ScriptValue operator*(const ScriptValue& left, const ScriptValue& right);
ScriptValue operator/(const ScriptValue& left, const ScriptValue& right);
bool operator==(const ScriptValue& left, const ScriptValue& right);
bool operator!=(const ScriptValue& left, const ScriptValue& right);
bool operator<(const ScriptValue& left, const ScriptValue& right);
bool operator>=(const ScriptValue& left, const ScriptValue& right);

// Characters followed by the value's text, type 5, flag 0.
ScriptValue operator+(std::string_view characters, const ScriptValue& value);
// Text comparisons with plain characters.
bool operator==(const ScriptValue& value, std::string_view characters);
bool operator!=(const ScriptValue& value, std::string_view characters);
// The value read as a floating number is greater than the number.
bool operator>(const ScriptValue& value, double number);

// Wrapping 32-bit integer arithmetic of the language.
int WrappingAdd(int a, int b);
int WrappingSubtract(int a, int b);
int WrappingMultiply(int a, int b);
// Truncates toward zero; a divisor of 0 gives 0, the smallest integer by -1 wraps.
int SafeDivide(int a, int b);
// Takes the dividend's sign; a divisor of 0 gives 0.
int SafeRemainder(int a, int b);
