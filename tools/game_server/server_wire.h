// The stand-in server's side of the wire, on the library's own framing and
// codec: the client's greeting, its messages, and the replies and
// notifications that go back.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "brx/frame.h"
#include "brx/packet_codec.h"

namespace gameserver {

using Bytes = std::vector<std::uint8_t>;

// A little-endian 32-bit word of a body; 0 past its end.
inline std::int32_t WordAt(const Bytes& data, std::size_t offset)
{
    std::int32_t v = 0;
    if (offset + 4 <= data.size())
        std::memcpy(&v, data.data() + offset, 4);
    return v;
}

// Writes the word, growing the body to hold it.
inline void PutWord(Bytes& data, std::size_t offset, std::int32_t v)
{
    if (data.size() < offset + 4)
        data.resize(offset + 4, 0);
    std::memcpy(data.data() + offset, &v, 4);
}

struct ClientMessage {
    std::uint32_t id = 0;  // the request id
    std::int32_t serial = 0;
    bool replyExpected = false;
    Bytes data;
};

// The greeting block: a 32-bit length and that many bytes.
constexpr std::uint32_t kMaxGreeting = 4096;

// A message's head, length and data, through the codec, cut into chunks
// (both sides of the wire encode this way).
bool EncodeMessageChunks(std::uint32_t id, const Bytes& data, const BYTE* key, ByteBuffer* chunks);

// Decodes one reassembled message as the framing state delivers it.
bool DecodeClientMessage(const BYTE* bytes, unsigned length, const BYTE* key, ClientMessage* out);

// The frames of a reply (kind 2, the request's serial) to append to out.
bool AppendReplyFrames(std::int32_t serial, std::uint32_t code, const Bytes& data, const BYTE* key,
                       ByteBuffer* out);
// The frames of a notification (kind 1, the connection's next serial).
bool AppendNotificationFrames(FramingState& framing, std::uint32_t id, const Bytes& data, const BYTE* key,
                              ByteBuffer* out);

}  // namespace gameserver
