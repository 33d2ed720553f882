// The language's own texts: its keywords and its messages, in GBK. They are
// written as byte escapes so that every compiler takes them, whatever its
// execution character set.
#pragma once
#include <string_view>

namespace script_text {

// Keywords of the source and of the lowered form.
inline constexpr std::string_view kScriptStart = "\xBD\xC5\xB1\xBE\xBF\xAA\xCA\xBC";  // 脚本开始
// Starts with the same four bytes as kScriptStart, so a test on the first two characters can't
// tell the two apart; the whole eight bytes have to be compared.
inline constexpr std::string_view kScriptEnd = "\xBD\xC5\xB1\xBE\xBD\xE1\xCA\xF8";  // 脚本结束
inline constexpr std::string_view kInterpreter = "\xBD\xE2\xCA\xCD\xC6\xF7";  // 解释器
// kMsgEmptyParameterName opens with these same four bytes written out again. If the keyword
// changes, that message has to be changed by hand.
inline constexpr std::string_view kTakeIn = "\xB4\xAB\xC8\xEB";  // 传入
inline constexpr std::string_view kPutOut = "\xB4\xAB\xB3\xF6";  // 传出
inline constexpr std::string_view kVariable = "\xB1\xE4\xC1\xBF";  // 变量
// Ends in the bytes of kVariable: a search for kVariable in this text succeeds at offset 4. Code
// that tells the two keywords apart by searching has to try this one first or compare whole words.
inline constexpr std::string_view kGlobalVariable = "\xC8\xAB\xBE\xD6\xB1\xE4\xC1\xBF";  // 全局变量
inline constexpr std::string_view kFunction = "\xBA\xAF\xCA\xFD";  // 函数
inline constexpr std::string_view kJump = "\xCC\xF8\xD7\xAA";  // 跳转
inline constexpr std::string_view kLabel = "\xB1\xEA\xBC\xC7";  // 标记
// Like the other keywords here, this one holds only bytes of 0xA1 and above, so a bytewise search
// for an ASCII sign such as '(' or ',' can't hit the inside of a keyword. Where char is signed
// these bytes are negative, and a range test on them needs a cast to unsigned char.
inline constexpr std::string_view kCompute = "\xD4\xCB\xCB\xE3";  // 运算
inline constexpr std::string_view kReturn = "\xB7\xB5\xBB\xD8";  // 返回
inline constexpr std::string_view kMatch = "\xC6\xA5\xC5\xE4";  // 匹配
inline constexpr std::string_view kParallel = "\xB2\xA2\xD0\xD0";  // 并行
inline constexpr std::string_view kIntegerMode = "\xD5\xFB\xCA\xFD";  // 整数
inline constexpr std::string_view kDoubleMode = "\xD0\xA1\xCA\xFD";  // 小数
inline constexpr std::string_view kHandleMode = "\xBE\xE4\xB1\xFA";  // 句柄
inline constexpr std::string_view kTextMode = "\xD7\xD6\xB7\xFB";  // 字符
inline constexpr std::string_view kDefaultMode = "\xC4\xAC\xC8\xCF\xC0\xE0\xD0\xCD";  // 默认类型
// kMatch is the first four of these eight bytes. A prefix test for kMatch therefore also accepts
// this keyword, so the longer one has to be ruled out first.
inline constexpr std::string_view kMatchEnd = "\xC6\xA5\xC5\xE4\xCD\xEA\xB1\xCF";  // 匹配完毕
inline constexpr std::string_view kBreak = "\xCC\xF8\xB3\xF6";  // 跳出
inline constexpr std::string_view kIf = "\xC8\xE7\xB9\xFB";  // 如果
inline constexpr std::string_view kElseIf = "\xBB\xF2\xD5\xDF";  // 或者
inline constexpr std::string_view kElse = "\xB7\xF1\xD4\xF2";  // 否则
// A single character of two bytes, which a bytewise search can also find across two neighbours: B7
// B5 (the first half of kReturn) followed by B1 E4 (the first half of kVariable) contains B5 B1. A
// hit counts only when it starts on a character boundary.
inline constexpr std::string_view kWhile = "\xB5\xB1";  // 当
// Also a single two-byte character, with the same need for a character boundary as kWhile.
inline constexpr std::string_view kFor = "\xB4\xD3";  // 从
inline constexpr std::string_view kTemporaryPrefix = "\xBB\xBA\xB4\xE6";  // 缓存

// Markers the lowering writes for loops.
inline constexpr std::string_view kWhileStart = "%WhileStart%";
// The loop markers are plain ASCII, and their capitals are irregular, as in BeGin and IF below.
// Comparing string views is case-sensitive, so code that writes or looks for a marker should use
// the constant and not retype it.
inline constexpr std::string_view kForStart = "%ForStart%";
inline constexpr std::string_view kForBegin = "%ForBeGin%";
inline constexpr std::string_view kForIf = "%ForIF%";

// Messages; %s and %d are filled in order by FormatScriptText.
inline constexpr std::string_view kMsgFunctionNameTooLong = "\xBA\xAF\xCA\xFD\xC3\xFB\xB3\xAC\xB3\xA4:%s";  // 函数名超长:%s
inline constexpr std::string_view kMsgPrefixTooLong = "\xC7\xB0\xD7\xBA\xB3\xAC\xB3\xA4:%s";  // 前缀超长:%s
inline constexpr std::string_view kMsgSuffixTooLong = "\xBA\xF3\xD7\xBA\xB3\xAC\xB3\xA4:%s";  // 后缀超长:%s
inline constexpr std::string_view kMsgConditionTooLong = "\xCC\xF5\xBC\xFE\xB3\xAC\xB3\xA4:%s";  // 条件超长:%s
inline constexpr std::string_view kMsgUnmatchedParenthesis = "\xD4\xCB\xCB\xE3\xB8\xF1\xCA\xBD\xC0\xA8\xBA\xC5\xB2\xBB\xC6\xA5\xC5\xE4!";  // 运算格式括号不匹配!
inline constexpr std::string_view kMsgUnknownSymbol = "\xBD\xC5\xB1\xBE\xB5\xF7\xD3\xC3\xC1\xCB\xD2\xBB\xB8\xF6\xCE\xDE\xB7\xA8\xCA\xB6\xB1\xF0\xB5\xC4\xB7\xFB\xBA\xC5:%s!";  // 脚本调用了一个无法识别的符号:%s!
// Takes two texts, and their order matters: first the script, then the variable. Swapped arguments
// would still format, but would blame the wrong name.
inline constexpr std::string_view kMsgGlobalRedefined = "\xBD\xC5\xB1\xBE%s\xC8\xAB\xBE\xD6\xB1\xE4\xC1\xBF%s\xD6\xD8\xB8\xB4\xB6\xA8\xD2\xE5!";  // 脚本%s全局变量%s重复定义!
inline constexpr std::string_view kMsgTooFewParameters = "%s:GetParamValue\xB4\xED\xCE\xF3,\xB4\xAB\xC8\xEB\xB2\xCE\xCA\xFD\xB2\xBB\xD7\xE3!";  // %s:GetParamValue错误,传入参数不足!
inline constexpr std::string_view kMsgEmptyParameterName = "\xB4\xAB\xC8\xEB\xA3\xBA\xBD\xD3\xCA\xDC\xB2\xCE\xCA\xFD\xC3\xFB\xB2\xBB\xC4\xDC\xCE\xAA\xBF\xD5!";  // 传入：接受参数名不能为空!
inline constexpr std::string_view kMsgEmptyScriptName = "\xBD\xC5\xB1\xBE\xC3\xFB\xCE\xAA\xBF\xD5!";  // 脚本名为空!
inline constexpr std::string_view kMsgVersionTooHigh = "\xBD\xC5\xB1\xBE\xB0\xE6\xB1\xBE\xBA\xC5\xB9\xFD\xB8\xDF,\xC7\xEB\xBB\xBB\xD3\xC3\xB8\xFC\xB8\xDF\xBC\xB6\xB5\xC4\xBD\xC5\xB1\xBE\xBD\xE2\xCA\xCD\xC6\xF7!";  // 脚本版本号过高,请换用更高级的脚本解释器!
inline constexpr std::string_view kMsgNestingTooDeep = "\xB6\xCE\xC2\xE4\xC7\xB6\xCC\xD7\xB9\xFD\xB6\xE0!";  // 段落嵌套过多!
inline constexpr std::string_view kMsgUnmatchedBrace = "\xD3\xD2\xC0\xA8\xBA\xC5\xC6\xA5\xC5\xE4\xB4\xED\xCE\xF3!\xC9\xD9\xC1\xCB\xD2\xBB\xB8\xF6\xD7\xF3\xC0\xA8\xBA\xC5,\xB4\xF3\xB8\xE7!";  // 右括号匹配错误!少了一个左括号,大哥!
inline constexpr std::string_view kMsgBreakFailed = "\xCC\xF8\xB3\xF6\xCA\xA7\xB0\xDC!%s";  // 跳出失败!%s
inline constexpr std::string_view kMsgIfBraces = "\xCC\xF5\xBC\xFE\xBE\xE4\xC0\xA8\xBA\xC5\xC6\xA5\xC5\xE4\xB4\xED\xCE\xF3!%s";  // 条件句括号匹配错误!%s
// The literal is split before Else because a hex escape takes every hex digit that follows it:
// \xE4 directly followed by E would be read as one escape too large for a char. Adjacent literals
// are joined after the escapes have been read, so the text itself has no gap.
inline constexpr std::string_view kMsgElseBraces = "\xCC\xF5\xBC\xFE\xBE\xE4" "Else\xC0\xA8\xBA\xC5\xC6\xA5\xC5\xE4\xB4\xED\xCE\xF3!%s";  // 条件句Else括号匹配错误!%s
inline constexpr std::string_view kMsgWhileBraces = "While\xCC\xF5\xBC\xFE\xBE\xE4\xC0\xA8\xBA\xC5\xC6\xA5\xC5\xE4\xB4\xED\xCE\xF3!%s";  // While条件句括号匹配错误!%s
inline constexpr std::string_view kMsgElseWithoutCondition = "Else\xD3\xEF\xB7\xA8\xB4\xED\xCE\xF3\xA3\xAC\xC8\xB1\xB7\xA6\xC7\xB0\xD6\xC3\xCC\xF5\xBC\xFE%s";  // Else语法错误，缺乏前置条件%s
inline constexpr std::string_view kMsgMatchEmpty = "\xC6\xA5\xC5\xE4\xD3\xEF\xBE\xE4\xB2\xBB\xC4\xDC\xC6\xA5\xC5\xE4\xBF\xD5.";  // 匹配语句不能匹配空.
inline constexpr std::string_view kMsgMatchWithoutEnd = "\xC6\xA5\xC5\xE4\xB4\xED\xCE\xF3\xA3\xAC\xC3\xBB\xD3\xD0\xD5\xFD\xC8\xB7\xB5\xC4\xBD\xE1\xCA\xF8\xD3\xEF.";  // 匹配错误，没有正确的结束语.
// Split for the same reason as kMsgElseBraces: the digit 2 would otherwise be drawn into the
// escape \xDA. The minimum of 2 is part of the text and not a placeholder.
inline constexpr std::string_view kMsgComputeTooFewValues = "\xD4\xCB\xCB\xE3\xB4\xAB\xC8\xEB\xB2\xCE\xCA\xFD\xB2\xBB\xC4\xDC\xD0\xA1\xD3\xDA" "2,%s";  // 运算传入参数不能小于2,%s
inline constexpr std::string_view kMsgUnknownOperator = "\xCE\xDE\xB7\xA8\xC6\xA5\xC5\xE4\xB5\xC4\xD4\xCB\xCB\xE3\xB2\xD9\xD7\xF7\xB7\xFB%s!";  // 无法匹配的运算操作符%s!
// Ends at the colon, with no placeholder for what comes after it. No split is needed behind \xDA
// here, since % is not a hex digit.
inline constexpr std::string_view kMsgAtLine = "\xB5\xDA%d\xD0\xD0:";  // 第%d行:
inline constexpr std::string_view kMsgExpressionNotLowered = "\xB1\xED\xB4\xEF\xCA\xBD\xCE\xDE\xB7\xA8\xD7\xAA\xBB\xBB:%s";  // 表达式无法转换:%s
// The limit of five is spelled out in the text, unlike the limits in kMsgRunsTooDeep and
// kMsgTextTooLong, which come in through %d. Changing the limit means rewriting these bytes as
// well.
inline constexpr std::string_view kMsgTooManyTemporaries = "\xB1\xED\xB4\xEF\xCA\xBD\xD0\xE8\xD2\xAA\xB5\xC4\xC1\xD9\xCA\xB1\xB1\xE4\xC1\xBF\xB3\xAC\xB9\xFD\xCE\xE5\xB8\xF6:%s";  // 表达式需要的临时变量超过五个:%s
inline constexpr std::string_view kMsgExpressionTooLong = "\xB1\xED\xB4\xEF\xCA\xBD\xB9\xFD\xB3\xA4,\xD4\xCB\xCB\xE3\xD5\xBB\xD2\xE7\xB3\xF6:%s";  // 表达式过长,运算栈溢出:%s
inline constexpr std::string_view kMsgEndBeforeStart = "\xBD\xC5\xB1\xBE\xBD\xE1\xCA\xF8\xB3\xF6\xCF\xD6\xD4\xDA\xBD\xC5\xB1\xBE\xBF\xAA\xCA\xBC\xD6\xAE\xC7\xB0!";  // 脚本结束出现在脚本开始之前!
inline constexpr std::string_view kMsgConditionMalformed = "\xCC\xF5\xBC\xFE\xC8\xB1\xC9\xD9\xC0\xA8\xBA\xC5:%s";  // 条件缺少括号:%s
inline constexpr std::string_view kMsgForMalformed = "\xD1\xAD\xBB\xB7\xCC\xF5\xBC\xFE\xC8\xB1\xC9\xD9\xB7\xD6\xBA\xC5:%s";  // 循环条件缺少分号:%s
inline constexpr std::string_view kMsgHeaderWithoutParameters = "\xBD\xC5\xB1\xBE%s\xC8\xB1\xC9\xD9\xB2\xCE\xCA\xFD\xB1\xED!";  // 脚本%s缺少参数表!
inline constexpr std::string_view kMsgStatementBudget = "\xBD\xC5\xB1\xBE%s\xC1\xAC\xD0\xF8\xD4\xCB\xD0\xD0\xB5\xC4\xD3\xEF\xBE\xE4\xB9\xFD\xB6\xE0,\xBF\xC9\xC4\xDC\xCF\xDD\xC8\xEB\xC1\xCB\xCB\xC0\xD1\xAD\xBB\xB7!";  // 脚本%s连续运行的语句过多,可能陷入了死循环!
// Needs a text and then a number, in that order; kMsgTextTooLong takes its arguments the same way.
inline constexpr std::string_view kMsgRunsTooDeep = "\xBD\xC5\xB1\xBE%s\xC7\xB6\xCC\xD7\xD4\xCB\xD0\xD0\xB3\xAC\xB9\xFD%d\xB2\xE3!";  // 脚本%s嵌套运行超过%d层!
inline constexpr std::string_view kMsgNoGlobals = "\xBD\xC5\xB1\xBE%s\xC3\xBB\xD3\xD0\xC8\xAB\xBE\xD6\xB1\xE4\xC1\xBF\xB1\xED!";  // 脚本%s没有全局变量表!
inline constexpr std::string_view kMsgTextTooLong = "\xBD\xC5\xB1\xBE%s\xD4\xCB\xCB\xE3\xBD\xE1\xB9\xFB\xB3\xAC\xB9\xFD%d\xD7\xD6\xBD\xDA!";  // 脚本%s运算结果超过%d字节!

}  // namespace script_text
