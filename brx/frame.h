// Wire frames: a 32-bit length L, a 52-byte FrameHeader, a 32-bit chunk
// length n = L - 56 and n chunk bytes. This is the byte-feed half of the
// socket engine: composing the frames of a message, and cutting received
// bytes into frames, checking them, reassembling messages and matching
// replies. The engine does the socket work around it.
#pragma once
#include "brx/byte_buffer.h"
#include "platform/base/sync.h"
#include "platform/base/win_types.h"

constexpr unsigned kFrameHeaderSize = 52;
// Header and chunk length word: L = kFrameOverhead + n.
constexpr unsigned kFrameOverhead = 56;
// Length word, header and chunk length word: what precedes a frame's chunk.
constexpr unsigned kFrameHeadSize = 4 + kFrameOverhead;
constexpr LONG kFrameKindMessage = 1;
constexpr LONG kFrameKindReply = 2;
// A message that reassembles to more than this breaks the stream.
constexpr unsigned kMaxReassembledMessage = 17u * 1024 * 1024;

struct FrameHeader {
    LONG kind = 0;
    LONG sequence = 0;
    LONG crcFlag = 0;
    LONG crc = 0;
    LONG reserved0 = 0;
    LONG reserved1 = 0;
    LONG serial = 0;
    LONG fragment = 0;
    LONG lastFragment = 0;
    LONG reserved2 = 0;
    LONG replyExpected = 0;
    LONG reserved3 = 0;
    LONG reserved4 = 0;
};
static_assert(sizeof(FrameHeader) == kFrameHeaderSize);

void WriteFrameHeader(const FrameHeader& header, BYTE out[kFrameHeaderSize]);
FrameHeader ReadFrameHeader(const BYTE in[kFrameHeaderSize]);

// Appends one whole frame (length word included) to out. With withCrc the
// header's CRC flag is set and its CRC field holds the CRC-32 of the frame
// computed while both were 0.
void AppendFrame(const FrameHeader& header, const BYTE* chunk, unsigned n, bool withCrc, ByteBuffer* out);

// Length and CRC checks of the frame whose length word starts at frame
// (frame holds L + 4 bytes). Clears the CRC fields in place while checking.
bool ValidateFrame(BYTE* frame, unsigned L, unsigned maximumChunk);

// What the reassembled form's context carries besides serial and flag.
struct FrameOrigin {
    DWORD socket = 0;
    DWORD socketId = 0;
};

// Receives complete messages and replies in reassembled form: a 24-byte
// MessageContext, then every fragment's chunk length word and chunk.
// DeliverReply runs under the framing state's reply lock.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void DeliverMessage(const BYTE* bytes, unsigned length) = 0;
    virtual void DeliverReply(const BYTE* bytes, unsigned length) = 0;
    // True once the receiver is going away: Feed takes no further frame.
    virtual bool Quitting() const { return false; }
};

enum class FeedResult {
    Ok,      // every complete frame taken (or the sink quit); a partial one waits
    Broken,  // the stream broke now: report it (once)
    Dead,    // broke earlier; the bytes were thrown away
};

// The framing state of one connection. Sending runs on the caller's thread
// and receiving on the socket thread; the reply expectation is shared under
// its lock, the counters are interlocked.
class FramingState {
public:
    explicit FramingState(unsigned maximumChunk);
    ~FramingState();
    FramingState(const FramingState&) = delete;
    FramingState& operator=(const FramingState&) = delete;

    // Appends the frames of a chunk list to frames, with a fresh message
    // serial (out). When a reply is expected, the expectation is set before
    // the caller sends anything. False (nothing appended) for a chunk list
    // whose lengths do not fit its bytes or a chunk above the maximum.
    bool ComposeFrames(const ByteBuffer& chunks, bool replyExpected, bool withCrc, ByteBuffer* frames,
                       LONG* serial);

    // The frames ComposeFrames would make of the chunks ComposeChunks cuts
    // from body at the maximum chunk, with the body left where it lies: each
    // frame is its kFrameHeadSize-byte head in heads (replaced) followed by
    // its piece of body. Returns the frame count.
    unsigned ComposeFrameHeads(const BYTE* body, unsigned length, bool replyExpected, bool withCrc,
                               ByteBuffer* heads, LONG* serial);

    // Serial 0 clears the expectation.
    void ExpectReply(LONG serial);
    void GetExpectedReply(LONG* serial, LONG* lastFragment);

    FeedResult Feed(const BYTE* data, unsigned n, const FrameOrigin& origin, FrameSink& sink);
    // Throws away what was received so far (the peer's greeting).
    void DropReceived();
    bool IsBroken() const { return broken_; }

    unsigned maximumChunk() const { return maximumChunk_; }

private:
    enum class Step { Taken, Waiting, Broken };
    Step TakeFrame(const BYTE* frame, unsigned L, const FrameOrigin& origin, FrameSink& sink);
    bool HandleFrame(const FrameHeader& header, const BYTE* frame, unsigned L, const FrameOrigin& origin,
                     FrameSink& sink);
    static void AppendFragment(ByteBuffer* target, const FrameHeader& header, const BYTE* chunkWord,
                               unsigned n, const FrameOrigin& origin);
    void DropOpenMessage();

    const unsigned maximumChunk_;
    volatile LONG serialCounter_ = 0;
    volatile LONG sequenceCounter_ = 0;

    // Socket thread only.
    ByteBuffer receive_;
    LONG openSerial_ = 0;
    LONG lastFragment_ = 0;
    ByteBuffer reassembly_;
    bool broken_ = false;

    // Under replyLock_.
    CRITICAL_SECTION replyLock_;
    LONG expectedReply_ = 0;
    LONG lastReplyFragment_ = 0;
    ByteBuffer reply_;
};
