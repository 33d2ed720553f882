/*
 * Allocates, frees and copies the data blocks of message records, and converts a record's head and
 * length to and from their 28 wire bytes. Copying and reading test their input before the first
 * write, so a refusal leaves the target as it was.
 */
#include "brx/message_record.h"

#include <cstring>
#include <new>

#include "brx/wire_words.h"

unsigned char* NewMessageData(std::size_t n)
{
    // This null looks the same as that of exhausted memory, so a caller must test n itself.
    if (n == 0)
        return nullptr;
    return new (std::nothrow) unsigned char[n];
}

void FreeMessageData(MessageRecord* record)
{
    if (!record || !record->data)
        return;
    delete[] record->data;
    record->data = nullptr;
}

int CopyMessageRecord(MessageRecord* destination, const MessageRecord* source)
{
    if (!destination || !source)
        return -1;
    if (source->length < 0 || (source->length > 0 && !source->data))
        return -1;
    unsigned char* data = nullptr;
    if (source->length > 0) {
        data = NewMessageData(static_cast<std::size_t>(source->length));
        if (!data)
            return -1;
        std::memcpy(data, source->data, static_cast<std::size_t>(source->length));
    }
    std::memcpy(destination->head, source->head, sizeof destination->head);
    destination->length = source->length;
    destination->data = data;
    return source->length;
}

void WriteMessageHead(const MessageRecord& record, unsigned char out[kMessageHeadWireSize])
{
    // The six words fill bytes 0 to 23 and the length bytes 24 to 27.
    for (std::size_t i = 0; i < 6; ++i)
        PutWord(out + 4 * i, record.head[i]);
    PutWord(out + kMessageHeadSize, static_cast<std::uint32_t>(record.length));
}

bool ReadMessageHead(const unsigned char in[kMessageHeadWireSize], MessageRecord* record)
{
    if (!record)
        return false;
    // Read as signed, so a length word of FFFFFFFF is -1 and is refused.
    auto length = static_cast<std::int32_t>(GetWord(in + kMessageHeadSize));
    if (length < 0)
        return false;
    for (std::size_t i = 0; i < 6; ++i)
        record->head[i] = GetWord(in + 4 * i);
    record->length = length;
    return true;
}
