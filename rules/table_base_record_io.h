// Copying fixed-layout records into and out of a caller's byte buffer without
// ever writing past the size the caller gave.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>

// Zeroes size bytes of out, then copies as much of record as fits.
template <class Record>
void WriteRecord(void* out, int size, const Record& record)
{
    if (!out || size <= 0)
        return;
    const std::size_t room = static_cast<std::size_t>(size);
    std::memset(out, 0, room);
    std::memcpy(out, &record, std::min(room, sizeof(Record)));
}

// Copies record to out + offset as far as it fits within size bytes.
template <class Record>
void WriteRecordAt(void* out, int size, std::size_t offset, const Record& record)
{
    if (!out || size <= 0 || offset >= static_cast<std::size_t>(size))
        return;
    const std::size_t room = static_cast<std::size_t>(size) - offset;
    std::memcpy(static_cast<unsigned char*>(out) + offset, &record, std::min(room, sizeof(Record)));
}
