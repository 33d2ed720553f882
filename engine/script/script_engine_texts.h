// The script engine's messages, in the engine markup; %s is filled in order
// by FormatScriptText.
#pragma once
#include <string_view>

namespace script_engine_text {

// The one placeholder takes the name that RunScriptByName could not find.
inline constexpr std::string_view kNoSuchScript = "<break;break;>   脚本运行错误,%s不存在!<break;break>";
// Script first, then function: the placeholders are filled by position, so a reworded text must
// keep this order, here and in the three texts that follow.
inline constexpr std::string_view kUnsupportedFunction =
    "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>%s";
inline constexpr std::string_view kTooFewArguments =
    "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>参数不足!";
inline constexpr std::string_view kCallFailed =
    "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>失败!";
inline constexpr std::string_view kArgumentRefused =
    "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>失败,参数不合法!";
// Only one name, that of the waiting caller, not of the callee that failed.
inline constexpr std::string_view kSerialInterrupted =
    "<color=255>调用脚本<rgb=0,0,255;>%s<rgb=255,255,255>失败,串行调用被打断!";

}  // namespace script_engine_text
