// One application message as the program sees it (a 24-byte head, a length
// and a heap data block) and the context block that travels with every
// received message. Records and contexts cross threads inside posted
// messages; the receiver frees the data (FreeMessageData), then the record,
// then the context.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/base/win_types.h"

constexpr std::size_t kMessageHeadSize = 24;
// What travels on the wire ahead of the data bytes: the head and the length.
constexpr std::size_t kMessageHeadWireSize = kMessageHeadSize + 4;
constexpr std::size_t kMessageContextSize = 24;

// Message ids of the records the socket engine makes up itself.
constexpr DWORD kMessageIdClosed = 1;
constexpr DWORD kMessageIdError = 2;

struct MessageRecord {
    // Word 1 is the message id (request id, reply code or notification id);
    // the other words belong to the framework and pass through untouched.
    DWORD head[6];
    std::int32_t length;  // data bytes; never negative in a valid record
    // Heap block of exactly length bytes (NewMessageData), or null when
    // length is 0. Local only: never sent.
    unsigned char* data;
};
static_assert(sizeof(MessageRecord::head) == kMessageHeadSize);

struct MessageContext {
    DWORD socket;         // socket handle of the receiving engine
    DWORD serial;         // message serial; 0 in a made-up record
    DWORD replyExpected;  // the sender's flag; 0 in a made-up record
    DWORD socketId;       // engine's socket id at delivery
    DWORD reserved[2];    // zero
};
static_assert(sizeof(MessageContext) == kMessageContextSize);

inline DWORD MessageId(const MessageRecord& record) { return record.head[1]; }

// The one allocator of record data blocks, so that any receiver can free them.
// Returns null for n == 0 or when memory is exhausted.
unsigned char* NewMessageData(std::size_t n);

// Frees the data block and nulls the pointer; a null record or one without
// data is left alone. The record itself is not freed.
void FreeMessageData(MessageRecord* record);

// Copies the record and gives the destination its own copy of the data (null
// for length 0). The destination's old block is not freed: callers free it
// first. Returns the length, or -1 with the destination unchanged when a
// pointer is null, the source is malformed (negative length, or data missing)
// or memory is exhausted.
int CopyMessageRecord(MessageRecord* destination, const MessageRecord* source);

// Little-endian head and length, as the codec puts them on the wire.
void WriteMessageHead(const MessageRecord& record, unsigned char out[kMessageHeadWireSize]);
// Fills head and length; data is left as it is. A negative length is refused
// (false, record unchanged).
bool ReadMessageHead(const unsigned char in[kMessageHeadWireSize], MessageRecord* record);
