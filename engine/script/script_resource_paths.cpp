#include "engine/script/script_resource_paths.h"

namespace {

// "..", and the forms that Windows reads as it ("...", ".. "): only dots
// and blanks, two dots at least.
bool IsParentPart(std::string_view part)
{
    int dots = 0;
    for (char c : part) {
        if (c == '.')
            ++dots;
        else if (c != ' ')
            return false;
    }
    return dots >= 2;
}

}  // namespace

bool IsScriptResourcePath(std::string_view path)
{
    if (!path.empty() && (path.front() == '\\' || path.front() == '/'))
        return false;
    if (path.find(':') != std::string_view::npos)
        return false;
    // Parts split at every byte that may be a separator. A GBK trail byte can
    // be a backslash, so this finds at least every part a file system sees.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find_first_of("\\/", start);
        const std::string_view part = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (IsParentPart(part))
            return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}
