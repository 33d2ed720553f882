// The messages the window peer and its tests speak.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/base/win_types.h"

namespace peer {

constexpr UINT kAdd = WM_USER + 1;
constexpr UINT kNote = WM_USER + 2;
constexpr UINT kCallBack = WM_USER + 3;
constexpr UINT kQuit = WM_USER + 4;
constexpr UINT kNotAllowed = WM_USER + 5;

// FNV-1a over the kind and the bytes, so that a record that arrives changed
// or cut gives another value.
inline std::uint64_t Hash(std::uint64_t kind, const void* data, std::size_t size)
{
    std::uint64_t h = 1469598103934665603ull ^ kind;
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return (h ^ size) & 0x7FFFFFFFFFFFFFFFull;
}

}  // namespace peer
