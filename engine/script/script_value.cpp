/*
 * Implements the script language's values, whose numbers are kept as text: an arithmetic operation
 * parses its operands, computes in plain C++ types and formats the result back into text with a
 * type tag. The parsers take the longest numeric start of a text and ignore what follows, so bad
 * input gives a number instead of an error. KindOf turns the left operand's tag into integer,
 * floating or text, and the operators between two values follow it alone, so swapping the operands
 * can change the result.
 */
#include "engine/script/script_value.h"

#include <charconv>
#include <cfloat>
#include <climits>
#include <cstring>
#include <system_error>

namespace {

// The list is fixed because isspace depends on the locale and is undefined for the negative chars
// that GBK bytes become where char is signed.
bool IsSpaceByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigitByte(char c) { return c >= '0' && c <= '9'; }

// Where a number's digits start: behind leading white space and one sign.
std::size_t SkipSpaceAndSign(std::string_view text, bool& negative)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpaceByte(text[i])) {
        ++i;
    }
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

// The text of the format "%f" (six decimals), independent of the C locale.
void AppendFixed(std::string& out, double value)
{
    char buffer[400];  // the longest finite value has 309 integer digits
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out.append(buffer, result.ptr);
}

// long long holds every int and every uint32_t, so one routine serves both; the longest result has
// 20 characters.
void AppendDecimal(std::string& out, long long value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

enum class Kind { Integer, Floating, Text };

// An untyped value (kNone) lands in Text through the default, so an untyped "5" plus "3" joins to
// "53" instead of adding.
Kind KindOf(const ScriptValue& left)
{
    switch (left.GetType()) {
    case ScriptValue::kInteger:
    case ScriptValue::kUnsigned:
    case ScriptValue::kBoolean:
        return Kind::Integer;
    case ScriptValue::kDouble:
        return Kind::Floating;
    default:
        return Kind::Text;
    }
}

// Text kind of - and /: the piece of the left text that equals the right
// text when it occurs there, otherwise the left value unchanged.
ScriptValue TextPiece(const ScriptValue& left, const ScriptValue& right)
{
    // "abcd" minus "bc" is "bc"; "abcd" minus "x" stays "abcd" with its own type and flag. An
    // empty right text is found in any text and gives an empty string.
    if (left.View().find(right.View()) != std::string_view::npos) {
        return ScriptValue(right.Text(), ScriptValue::kString, 0);
    }
    return left;
}

// Serves + and * alike: the text "ab" times "2" is "ab2", not a repetition.
ScriptValue TextJoin(const ScriptValue& left, const ScriptValue& right)
{
    std::string text;
    text.reserve(left.GetLength() + right.GetLength());
    text.append(left.View());
    text.append(right.View());
    return ScriptValue(std::move(text), ScriptValue::kString, left.GetFlag());
}

}  // namespace

// Signed overflow is undefined in C++, so the sum is taken in unsigned arithmetic, which wraps:
// INT_MAX + 1 gives INT_MIN.
int WrappingAdd(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

int WrappingSubtract(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

int WrappingMultiply(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

int SafeDivide(int a, int b)
{
    if (b == 0) {
        return 0;
    }
    // The true quotient, 2147483648, does not fit an int, and the division would be undefined
    // behaviour.
    if (a == INT_MIN && b == -1) {
        return INT_MIN;
    }
    return a / b;
}

int SafeRemainder(int a, int b)
{
    // A remainder by -1 is 0 for any dividend; answering early avoids INT_MIN % -1, which is
    // undefined like the division.
    if (b == 0 || b == -1) {
        return 0;
    }
    return a % b;
}

// Stops at the first byte that is no digit: "12abc" is 12, "3.9" is 3, and "abc" or "+-5" is 0.
int ParseScriptInt(std::string_view text)
{
    bool negative = false;
    std::size_t i = SkipSpaceAndSign(text, negative);
    // Accumulate the magnitude up to one past the largest one an int can take.
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    // Once the limit is reached, further digits are passed over. The last step can reach at most
    // 2147483647 * 10 + 9, far inside long long, so no length of text overflows.
    for (; i < text.size() && IsDigitByte(text[i]); ++i) {
        if (magnitude < kLimit) {
            magnitude = magnitude * 10 + (text[i] - '0');
        }
    }
    if (magnitude > kLimit) {
        magnitude = kLimit;
    }
    // The negative side reaches one further than the positive: "-2147483648" comes out exactly,
    // while "2147483648" is cut to INT_MAX below.
    if (negative) {
        return static_cast<int>(-magnitude);
    }
    return magnitude >= kLimit ? INT_MAX : static_cast<int>(magnitude);
}

// Marks out the span of a valid number by hand and lets from_chars convert just that span. This
// keeps out "inf" and "nan", which from_chars would accept, and allows a leading plus, which it
// would not.
double ParseScriptDouble(std::string_view text)
{
    bool negative = false;
    std::size_t i = SkipSpaceAndSign(text, negative);
    // Only the decimal form: digits, a point, digits, then an exponent that
    // has digits of its own.
    const std::size_t start = i;
    std::size_t integerDigits = 0;
    std::size_t fractionDigits = 0;
    for (; i < text.size() && IsDigitByte(text[i]); ++i) {
        ++integerDigits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && IsDigitByte(text[i]); ++i) {
            ++fractionDigits;
        }
    }
    // One digit on either side of the point is enough: ".5" and "5." are numbers, "." is not.
    if (integerDigits + fractionDigits == 0) {
        return 0.0;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // A second index looks ahead, so an exponent without digits is left out: "2e+" reads as 2.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        if (j < text.size() && IsDigitByte(text[j])) {
            while (j < text.size() && IsDigitByte(text[j])) {
                ++j;
            }
            i = j;
        }
    }
    double value = 0.0;
    const char* first = text.data() + start;
    const char* last = text.data() + i;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars does not say in which direction the number left the range, so that is worked out
    // from the digits.
    if (result.ec == std::errc::result_out_of_range) {
        // Too large saturates at the largest finite number, too small is 0.
        bool tooLarge = false;
        const std::string_view number(first, static_cast<std::size_t>(last - first));
        const std::size_t e = number.find_first_of("eE");
        long long exponent = 0;
        if (e != std::string_view::npos) {
            const std::string_view digits = number.substr(e + 1);
            exponent = ParseScriptInt(digits);
        }
        // Position of the first significant digit relative to the point.
        const std::string_view mantissa = number.substr(0, e);
        const std::size_t point = mantissa.find('.');
        const std::size_t firstNonZero = mantissa.find_first_not_of("0.");
        if (firstNonZero != std::string_view::npos) {
            const long long pointAt = static_cast<long long>(point == std::string_view::npos ? mantissa.size() : point);
            const long long digitAt = static_cast<long long>(firstNonZero);
            // Decimal position of the leading digit plus the exponent. "1e400" gives 1 - 0 + 400 =
            // 401, too large; "0.001e-400" gives 1 - 4 + 1 - 400 = -402, so 0. The added 1 makes
            // up for the point's own place in the text.
            const long long magnitude = (digitAt < pointAt ? pointAt - digitAt : pointAt - digitAt + 1) + exponent;
            tooLarge = magnitude > 0;
        }
        value = tooLarge ? DBL_MAX : 0.0;
    }
    return negative ? -value : value;
}

bool IsScriptTrueText(std::string_view text) { return text == "TRUE"; }
bool IsScriptFalseText(std::string_view text) { return text == "FALSE"; }

// Judges the shape only: an empty text or a lone sign counts as integer and "1.2.3" as double,
// which the parsers read as 0 and 1.2. An exponent or a space makes the text a string.
std::uint8_t DetectScriptType(std::string_view text)
{
    bool point = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigitByte(c)) {
            continue;
        }
        if (c == '.') {
            point = true;
            continue;
        }
        if (i == 0 && (c == '+' || c == '-')) {
            continue;
        }
        return ScriptValue::kString;
    }
    return point ? ScriptValue::kDouble : ScriptValue::kInteger;
}

ScriptValue ScriptValue::FromInt(int value, std::uint8_t flag)
{
    ScriptValue result(std::string(), kInteger, flag);
    AppendDecimal(result.m_text, value);
    return result;
}

ScriptValue ScriptValue::FromBool(bool value, std::uint8_t flag)
{
    return ScriptValue(value ? "TRUE" : "FALSE", kBoolean, flag);
}

// Only six decimals survive: 0.0000001 is stored as "0.000000" and reads back as 0.
ScriptValue ScriptValue::FromDouble(double value, std::uint8_t flag)
{
    ScriptValue result(std::string(), kDouble, flag);
    AppendFixed(result.m_text, value);
    return result;
}

ScriptValue ScriptValue::FromUnsigned(std::uint32_t value, std::uint8_t flag)
{
    ScriptValue result(std::string(), kUnsigned, flag);
    AppendDecimal(result.m_text, value);
    return result;
}

void ScriptValue::DetectType() { m_type = DetectScriptType(m_text); }

// The scan takes start to be outside quotes, so a caller must not begin inside a quoted part. In
// a,"b,c",d a search for the comma from 2 skips the quoted one and returns 7. An unclosed quote
// hides the rest of the text.
std::size_t FindOutsideQuotes(std::string_view text, char byte, std::size_t start)
{
    bool quoted = false;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (c == byte && !quoted) {
            return i;
        }
        if (c == '"') {
            quoted = !quoted;
        }
    }
    return text.size();
}

int ScriptValue::ToInt() const { return ParseScriptInt(m_text); }
double ScriptValue::ToDouble() const { return ParseScriptDouble(m_text); }

// The result is not limited to 0 and 1: "7" gives 7, and "true" in lower case falls through to
// ToInt and gives 0.
int ScriptValue::ToBool() const
{
    if (IsScriptTrueText(m_text)) {
        return 1;
    }
    if (IsScriptFalseText(m_text)) {
        return 0;
    }
    return ToInt();
}

// Resets the flag, unlike AssignChars, which keeps it.
void ScriptValue::AssignString(std::string_view text)
{
    m_text.assign(text);
    m_type = kString;
    m_flag = 0;
}

void ScriptValue::AssignChars(std::string_view text)
{
    m_text.assign(text);
    m_type = kString;
}

// Type and flag describe the piece added last, not the whole: "ab" followed by the integer 5 is
// "ab5" tagged as integer, which ToInt reads as 0. The numeric appends below retag in the same way
// but keep the flag.
void ScriptValue::Append(const ScriptValue& other)
{
    m_text.append(other.m_text);
    m_type = other.m_type;
    m_flag = other.m_flag;
}

void ScriptValue::AppendChars(std::string_view text)
{
    m_text.append(text);
    m_type = kString;
}

void ScriptValue::AppendInt(int value)
{
    AppendDecimal(m_text, value);
    m_type = kInteger;
}

void ScriptValue::AppendDouble(double value)
{
    AppendFixed(m_text, value);
    m_type = kDouble;
}

void ScriptValue::AppendUnsigned(std::uint32_t value)
{
    AppendDecimal(m_text, value);
    m_type = kUnsigned;
}

// An integer on the left cuts the right side to an integer: 2 + "1.9" is 3. The result's flag
// comes from the left value for integers and text, but from the right one for floating numbers.
ScriptValue operator+(const ScriptValue& left, const ScriptValue& right)
{
    switch (KindOf(left)) {
    case Kind::Integer:
        return ScriptValue::FromInt(WrappingAdd(left.ToInt(), right.ToInt()), left.GetFlag());
    case Kind::Floating:
        return ScriptValue::FromDouble(left.ToDouble() + right.ToDouble(), right.GetFlag());
    case Kind::Text:
        break;
    }
    return TextJoin(left, right);
}

ScriptValue operator-(const ScriptValue& left, const ScriptValue& right)
{
    switch (KindOf(left)) {
    case Kind::Integer:
        return ScriptValue::FromInt(WrappingSubtract(left.ToInt(), right.ToInt()), left.GetFlag());
    case Kind::Floating:
        return ScriptValue::FromDouble(left.ToDouble() - right.ToDouble(), right.GetFlag());
    case Kind::Text:
        break;
    }
    return TextPiece(left, right);
}

ScriptValue operator*(const ScriptValue& left, const ScriptValue& right)
{
    switch (KindOf(left)) {
    case Kind::Integer:
        return ScriptValue::FromInt(WrappingMultiply(left.ToInt(), right.ToInt()), left.GetFlag());
    case Kind::Floating:
        return ScriptValue::FromDouble(left.ToDouble() * right.ToDouble(), right.GetFlag());
    case Kind::Text:
        break;
    }
    return TextJoin(left, right);
}

ScriptValue operator/(const ScriptValue& left, const ScriptValue& right)
{
    switch (KindOf(left)) {
    case Kind::Integer:
        return ScriptValue::FromInt(SafeDivide(left.ToInt(), right.ToInt()), left.GetFlag());
    case Kind::Floating:
        return ScriptValue::FromDouble(left.ToDouble() / right.ToDouble(), right.GetFlag());
    case Kind::Text:
        break;
    }
    return TextPiece(left, right);
}

// The integer 5 equals the text "5abc", because the right side is parsed; the text "5abc" does not
// equal the integer 5, because then the bytes are compared.
bool operator==(const ScriptValue& left, const ScriptValue& right)
{
    switch (KindOf(left)) {
    case Kind::Integer:
        return left.ToInt() == right.ToInt();
    case Kind::Floating:
        return left.ToDouble() == right.ToDouble();
    case Kind::Text:
        break;
    }
    return left.View() == right.View();
}

bool operator!=(const ScriptValue& left, const ScriptValue& right) { return !(left == right); }

// The integer 10 is not below 9, but the text "10" is below "9": texts compare byte by byte, as
// unsigned values.
bool operator<(const ScriptValue& left, const ScriptValue& right)
{
    switch (KindOf(left)) {
    case Kind::Integer:
        return left.ToInt() < right.ToInt();
    case Kind::Floating:
        return left.ToDouble() < right.ToDouble();
    case Kind::Text:
        break;
    }
    return left.View() < right.View();
}

bool operator>=(const ScriptValue& left, const ScriptValue& right)
{
    switch (KindOf(left)) {
    case Kind::Integer:
        return left.ToInt() >= right.ToInt();
    case Kind::Floating:
        return !(right.ToDouble() > left.ToDouble());
    case Kind::Text:
        break;
    }
    return !(left.View() < right.View());
}

ScriptValue operator+(std::string_view characters, const ScriptValue& value)
{
    std::string text;
    text.reserve(characters.size() + value.GetLength());
    text.append(characters);
    text.append(value.View());
    return ScriptValue(std::move(text), ScriptValue::kString, 0);
}

// The type plays no part here: an integer value with the text "05" does not equal "5".
bool operator==(const ScriptValue& value, std::string_view characters) { return value.View() == characters; }
bool operator!=(const ScriptValue& value, std::string_view characters) { return value.View() != characters; }
bool operator>(const ScriptValue& value, double number) { return value.ToDouble() > number; }
