// Readable, stable names for the cases of parameterised tests whose natural
// key is a text (a URL, a tag, a spec): its letters and digits, the rest
// folded to single underscores, behind the case's number so that two texts
// that fold alike still differ.
#pragma once
#include <string>
#include <string_view>

namespace test_names {

inline std::string Readable(std::string_view text, size_t index)
{
    std::string name = std::to_string(index) + "_";
    for (unsigned char c : text) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (plain)
            name.push_back(static_cast<char>(c));
        else if (name.back() != '_')
            name.push_back('_');
    }
    while (name.size() > 1 && name.back() == '_')
        name.pop_back();
    return name.size() > 60 ? name.substr(0, 60) : name;
}

}  // namespace test_names
