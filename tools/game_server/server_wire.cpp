/*
 * Turns a message into bytes for the wire and back. Outgoing data is written as a message body,
 * enciphered, cut into length-prefixed chunks and then framed; a reply builds its own frame
 * headers around the request's serial, while a notification leaves that to the connection's
 * framing state. Incoming messages are decoded and copied out in one step.
 */
#include "tools/game_server/server_wire.h"

#include "brx/message_record.h"

namespace gameserver {

namespace {

constexpr int kKeyBits = 128;

// The top byte is made unsigned before its shift, as 0x80 or more would not fit a signed int.
std::uint32_t Word(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

}  // namespace

bool EncodeMessageChunks(std::uint32_t id, const Bytes& data, const BYTE* key, ByteBuffer* chunks)
{
    MessageRecord record{};
    record.head[1] = id;
    record.length = static_cast<std::int32_t>(data.size());
    record.data = data.empty() ? nullptr : const_cast<unsigned char*>(data.data());
    ByteBuffer body;
    WriteMessageBody(record, &body);
    // Enciphering comes before the cutting, so the chunk lengths stay readable to the framing
    // code.
    PacketCodec codec(key, kKeyBits, kMethodAes, 0);
    if (!codec.Transform(&body, kCodecEncode))
        return false;
    chunks->Clear();
    return ComposeChunks(&body, chunks, kMaxChunk) > 0;
}

bool DecodeClientMessage(const BYTE* bytes, unsigned length, const BYTE* key, ClientMessage* out)
{
    MessageContext* context = nullptr;
    MessageRecord* record = nullptr;
    if (!DecodeMessage(bytes, static_cast<int>(length), &context, &record, key, kKeyBits, kMethodAes, 0,
                       kMaxChunk))
        return false;
    out->id = MessageId(*record);
    out->serial = static_cast<std::int32_t>(context->serial);
    out->replyExpected = context->replyExpected != 0;
    out->data.assign(record->data, record->data + (record->data ? record->length : 0));
    // Only after the copy above, since the data still belongs to the record.
    FreeDecodedMessage(context, record);
    return true;
}

bool AppendReplyFrames(std::int32_t serial, std::uint32_t code, const Bytes& data, const BYTE* key,
                       ByteBuffer* out)
{
    ByteBuffer chunks;
    if (!EncodeMessageChunks(code, data, key, &chunks))
        return false;
    FrameHeader header;
    header.kind = kFrameKindReply;
    header.serial = serial;
    const unsigned total = chunks.GetLength();
    // Each chunk is a four-byte length and its data. With chunks of 100 and 20 bytes the total is
    // 128: after the first, 24 bytes remain, so it is not the last; after the second none remain,
    // so lastFragment is 1.
    for (unsigned at = 0; total - at > 4;) {
        const unsigned n = Word(chunks.GetAt(at));
        ++header.sequence;
        ++header.fragment;
        header.lastFragment = total - (at + 4 + n) <= 4 ? 1 : 0;
        AppendFrame(header, chunks.GetAt(at + 4), n, true, out);
        at += 4 + n;
    }
    return true;
}

bool AppendNotificationFrames(FramingState& framing, std::uint32_t id, const Bytes& data, const BYTE* key,
                              ByteBuffer* out)
{
    ByteBuffer chunks;
    LONG serial = 0;
    // When encoding fails, the framing state is not touched.
    return EncodeMessageChunks(id, data, key, &chunks) && framing.ComposeFrames(chunks, false, true, out, &serial);
}

}  // namespace gameserver
