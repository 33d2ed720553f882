// The one place where the program's GBK text meets Qt strings.
#pragma once
#include <QString>
#include <string>
#include <string_view>

namespace platform {

QString ToQString(std::string_view gbk);
std::string FromQString(const QString& text);

}  // namespace platform
