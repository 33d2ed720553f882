// A server notification's body as its handlers and the panes read it: the
// bytes and their count. The block is the caller's and lives only while the
// notification is handled. Every read is bounded by the length: a field
// past the end is absent, a text ends at the body's end at the latest.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/gbk_text.h"
#include "platform/base/win_types.h"

struct NotifyRecord {
    const BYTE* data = nullptr;
    int length = 0;

    // True when size bytes from offset lie inside the body.
    bool Has(int offset, int size) const
    {
        return data && offset >= 0 && size >= 0 && length >= 0 && offset <= length && size <= length - offset;
    }
    // The 32-bit word at offset, 0 when it lies past the end.
    std::int32_t Word(int offset) const
    {
        std::int32_t v = 0;
        if (Has(offset, 4))
            std::memcpy(&v, data + offset, 4);
        return v;
    }
    // A record of fixed size at offset; false (out unchanged) past the end.
    template <class T>
    bool Read(int offset, T* out) const
    {
        if (!out || !Has(offset, static_cast<int>(sizeof(T))))
            return false;
        std::memcpy(out, data + offset, sizeof(T));
        return true;
    }
    // The text at offset: up to its zero, most bytes, or the body's end,
    // whichever comes first; empty past the end.
    std::string Text(int offset, int most) const
    {
        if (!Has(offset, 0) || most <= 0)
            return {};
        const int room = length - offset < most ? length - offset : most;
        return FieldText(reinterpret_cast<const char*>(data + offset), static_cast<std::size_t>(room));
    }
    // The text from offset to the end of the body (or its zero).
    std::string Text(int offset) const { return Text(offset, length); }
    // The part of the body behind offset; empty when offset is past the end.
    NotifyRecord From(int offset) const
    {
        if (!Has(offset, 0))
            return {};
        return {data + offset, length - offset};
    }
};
