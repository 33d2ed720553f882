// Conversions between the program's GBK text and UTF-8 (for the file system,
// Qt and the terminal). Unconvertible bytes become '?' and never fail.
#pragma once
#include <string>
#include <string_view>

namespace platform {

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

}  // namespace platform
