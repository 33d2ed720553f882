// The message codec: a body passes a compression stage and a cipher stage,
// each writing a 20-byte stage header in front of its output, and the result
// is cut into length-prefixed chunks that fit one frame each.
#pragma once
#include <cstddef>

#include "brx/byte_buffer.h"
#include "brx/message_record.h"
#include "platform/base/win_types.h"

constexpr int kCodecEncode = 1;
constexpr int kCodecDecode = 2;
constexpr int kMethodAes = 0x100;
constexpr int kMethodZlib = 0x400;

constexpr unsigned kStageHeaderSize = 20;
// The chunk routines work through a scratch area of this size; no engine may
// be configured with a larger chunk.
constexpr unsigned kMaxChunk = 4000;
// No decoded body may exceed this, whatever its headers claim.
constexpr unsigned kMaxMessageBody = 16u * 1024 * 1024;

// The game connection's AES-128 key unless its settings name another one.
// Client and server must hold the same value.
constexpr std::size_t kCodecKeySize = 16;
extern const BYTE kDefaultCodecKey[kCodecKeySize];

struct StageHeader {
    DWORD method = 0;  // 0 stored, otherwise the stage's method bits
    DWORD inputLength = 0;
    DWORD reserved[2] = {0, 0};
    DWORD encodedLength = 0;
};
void WriteStageHeader(const StageHeader& header, BYTE out[kStageHeaderSize]);
StageHeader ReadStageHeader(const BYTE in[kStageHeaderSize]);

class ZlibStage {
public:
    virtual ~ZlibStage() = default;
    // flags must hold kMethodZlib plus kCodecEncode or kCodecDecode. The output
    // replaces what out held. Decompression fails once its output would pass
    // limit; expected is the length it is sized for first. Returns false when
    // the stage produced no bytes or the stream is bad.
    bool Process(const BYTE* input, unsigned length, ByteBuffer* out, int flags,
                 unsigned limit = kMaxMessageBody, unsigned expected = 0) const;
};

class AesStage {
public:
    virtual ~AesStage() = default;
    // flags must hold kMethodAes plus kCodecEncode or kCodecDecode (ECB).
    // Enciphering gives length - length % 16 + 16 bytes (a final partial block
    // zero-padded, a whole last block followed by one zero block); deciphering
    // keeps the length and refuses one that is not a whole number of blocks.
    // With a null output only *outputLength is set. Returns 0 on refusal.
    int Transform(const BYTE* key, int keyBits, const BYTE* input, unsigned inputLength, BYTE* output,
                  unsigned* outputLength, int flags) const;
};

class PacketCodec {
public:
    PacketCodec(const BYTE* key = nullptr, int keyBits = 0, int cipherFlags = 0, int compressFlags = 0);
    virtual ~PacketCodec() = default;

    // kCodecEncode: compression, then cipher; kCodecDecode: the reverse, with
    // the methods taken from the stage headers. The buffer is replaced by the
    // result. Returns 1 on success, 0 otherwise.
    virtual int Transform(ByteBuffer* buffer, int direction);
    virtual void Setup(const BYTE* key, int keyBits, int cipherFlags, int compressFlags);
    virtual int ZlibStep(ByteBuffer* buffer, int direction);
    virtual int AesStep(ByteBuffer* buffer, int direction);

private:
    const BYTE* key_;
    int keyBits_;
    int cipherFlags_;
    int compressFlags_;
    ZlibStage zlib_;
    AesStage aes_;
};

// Moves the whole input into output as chunks of at most maximum bytes;
// returns the chunk count (0 for an empty input).
int ComposeChunks(ByteBuffer* input, ByteBuffer* output, unsigned maximum);
// Appends the bytes of every chunk of input to output; returns the chunk
// count, 0 on failure (logged). Up to 4 trailing bytes are ignored.
int JoinChunks(ByteBuffer* input, ByteBuffer* output, int maximum);

// The message body: head, length and data, before the codec.
void WriteMessageBody(const MessageRecord& record, ByteBuffer* out);

// The bytes WriteMessageBody and an uncompressed PacketCodec encode give,
// written in one pass from the record's data: EncodedBodySize(length,
// cipherFlags) of them (0: flags this path cannot encode). Returns 1, or 0
// when the key is refused.
unsigned EncodedBodySize(unsigned dataLength, int cipherFlags);
int EncodeMessageBody(const MessageRecord& record, const BYTE* key, int keyBits, int cipherFlags, BYTE* out);

// Turns a reassembled message (24-byte context, then a chunk list) into a new
// context and a new record (allocated with new; the data with NewMessageData).
// Returns 1, or 0 with nothing allocated.
int DecodeMessage(const BYTE* buffer, int length, MessageContext** context, MessageRecord** record,
                  const BYTE* key, int keyBits, int cipherFlags, int compressFlags, int maximumChunk);

// Frees what DecodeMessage or a notification hands over: data, record, context.
void FreeDecodedMessage(MessageContext* context, MessageRecord* record);
