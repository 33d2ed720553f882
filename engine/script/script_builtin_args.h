// Reading the arguments of a built-in function from the calling instance's
// value list, by index.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/script/language/script_instance.h"

namespace script_builtin {

inline int IntAt(const ScriptInstance& instance, int index) { return instance.GetValue(index).ToInt(); }
inline double DoubleAt(const ScriptInstance& instance, int index) { return instance.GetValue(index).ToDouble(); }
inline std::string TextAt(const ScriptInstance& instance, int index) { return instance.GetValue(index).Text(); }
inline uint32_t ColourAt(const ScriptInstance& instance, int index)
{
    return static_cast<uint32_t>(instance.GetValue(index).ToInt());
}
// The argument at index when the list reaches it, else the fallback.
inline int IntOr(const ScriptInstance& instance, int index, int fallback)
{
    return index < instance.GetValueCount() ? IntAt(instance, index) : fallback;
}

// The call's name is one of the names given.
inline bool NameIs(std::string_view call, std::initializer_list<std::string_view> names)
{
    for (std::string_view name : names)
        if (call == name)
            return true;
    return false;
}

// The entry of a table of named entries; null when none has the name.
template <class Table>
auto FindByName(const Table& table, std::string_view name) -> decltype(&table[0])
{
    for (const auto& entry : table)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

}  // namespace script_builtin
