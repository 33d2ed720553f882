/*
 * Cuts messages into length-prefixed frames with an optional CRC-32 and joins received frames back
 * into messages and replies. Going out, ComposeFrames and ComposeFrameHeads number the fragments
 * and note which reply is awaited. Coming in, Feed finds the frame borders, TakeFrame checks a
 * frame, and HandleFrame adds it to the open message or the awaited reply and calls the sink when
 * the last fragment is in. A frame that fails ends the stream. The reply state is guarded by
 * replyLock_ and the counters are interlocked, but the other receive state has no lock, so calls
 * to Feed on one object must not overlap.
 */
#include "brx/frame.h"

#include <cstring>

#include "brx/crc32.h"
#include "brx/message_record.h"
#include "brx/wire_words.h"

namespace {

// Both offsets count from the length word at the start of the frame, hence the 4; they come to 12
// and 16, two neighbouring words.
constexpr unsigned kCrcFlagOffset = 4 + 8;
constexpr unsigned kCrcOffset = 4 + 12;

// Holds the critical section for a scope, so that each early return releases it. Copying is barred
// because a copy would leave the section a second time.
class ReplyLock {
public:
    explicit ReplyLock(CRITICAL_SECTION* s) : s_(s) { EnterCriticalSection(s_); }
    ~ReplyLock() { LeaveCriticalSection(s_); }
    ReplyLock(const ReplyLock&) = delete;
    ReplyLock& operator=(const ReplyLock&) = delete;

private:
    CRITICAL_SECTION* s_;
};

}  // namespace

// Walks the header as a run of LONGs starting at kind, so the order of the fields in FrameHeader
// is the order on the wire. ReadFrameHeader relies on the same layout.
void WriteFrameHeader(const FrameHeader& header, BYTE out[kFrameHeaderSize])
{
    const LONG* words = &header.kind;
    for (unsigned i = 0; i < kFrameHeaderSize / 4; ++i)
        PutWord(out + 4 * i, DWORD(words[i]));
}

FrameHeader ReadFrameHeader(const BYTE in[kFrameHeaderSize])
{
    FrameHeader header;
    LONG* words = &header.kind;
    for (unsigned i = 0; i < kFrameHeaderSize / 4; ++i)
        words[i] = LONG(GetWord(in + 4 * i));
    return header;
}

// The length word counts what follows it, so the whole frame takes 4 + kFrameOverhead + n bytes.
// An n of 0 can be written here, but the checks on the receiving side refuse an empty chunk.
void AppendFrame(const FrameHeader& header, const BYTE* chunk, unsigned n, bool withCrc, ByteBuffer* out)
{
    const unsigned start = out->GetLength();
    BYTE head[4 + kFrameHeaderSize + 4];
    FrameHeader h = header;
    // The checksum covers its own two fields as zeros, so whatever the caller left in them must be
    // cleared first.
    h.crcFlag = 0;
    h.crc = 0;
    PutWord(head, kFrameOverhead + n);
    WriteFrameHeader(h, head + 4);
    PutWord(head + 4 + kFrameHeaderSize, n);
    out->Append(head, sizeof head);
    if (n)
        out->Append(chunk, n);
    if (withCrc) {
        // Found by offset after the appends, so the pointer holds even if they moved the buffer.
        BYTE* frame = out->GetAt(start);
        const DWORD crc = Crc32::Update(0, frame, 4 + kFrameOverhead + n);
        PutWord(frame + kCrcFlagOffset, 1);
        PutWord(frame + kCrcOffset, crc);
    }
}

// L is the value of the length word, so frame must hold L + 4 bytes. A flag of 0 means no checksum
// and passes on the lengths alone. With a checksum, flag and value are cleared in place and stay
// so: a second call on the same frame would skip the comparison.
bool ValidateFrame(BYTE* frame, unsigned L, unsigned maximumChunk)
{
    if (L < kFrameOverhead + 1 || L > kFrameOverhead + maximumChunk)
        return false;
    if (GetWord(frame + 4 + kFrameHeaderSize) != L - kFrameOverhead)
        return false;
    if (GetWord(frame + kCrcFlagOffset) == 0)
        return true;
    const DWORD kept = GetWord(frame + kCrcOffset);
    PutWord(frame + kCrcFlagOffset, 0);
    PutWord(frame + kCrcOffset, 0);
    return Crc32::Update(0, frame, L + 4) == kept;
}

namespace {

// ValidateFrame without touching the frame: the CRC runs over the fields as
// if they were cleared.
bool CheckFrame(const BYTE* frame, unsigned L, unsigned maximumChunk)
{
    if (L < kFrameOverhead + 1 || L > kFrameOverhead + maximumChunk)
        return false;
    if (GetWord(frame + 4 + kFrameHeaderSize) != L - kFrameOverhead)
        return false;
    if (GetWord(frame + kCrcFlagOffset) == 0)
        return true;
    static const BYTE kCleared[8] = {};
    static_assert(kCrcOffset + 4 - kCrcFlagOffset == sizeof kCleared);
    // Three runs make up the L + 4 bytes: 12 before the flag, 8 zeros in place of flag and value,
    // then the rest. In a frame of 100 bytes the rest is 80.
    DWORD crc = Crc32::Update(0, frame, kCrcFlagOffset);
    crc = Crc32::Update(crc, kCleared, sizeof kCleared);
    crc = Crc32::Update(crc, frame + kCrcOffset + 4, L + 4 - (kCrcOffset + 4));
    return crc == GetWord(frame + kCrcOffset);
}

}  // namespace

// A chunk limit of 0 or above 4000 becomes 4000, so the division in ComposeFrameHeads cannot be by
// zero.
FramingState::FramingState(unsigned maximumChunk)
    : maximumChunk_(maximumChunk == 0 || maximumChunk > 4000 ? 4000 : maximumChunk)
{
    InitializeCriticalSection(&replyLock_);
}

FramingState::~FramingState() { DeleteCriticalSection(&replyLock_); }

// chunks is a list of length words, each followed by that many bytes; four or fewer bytes left at
// the end are ignored. An empty list succeeds without a frame but still uses up a serial. The
// frames of one message must reach the peer without another message's frames between them, since
// HandleFrame keeps only one message open.
bool FramingState::ComposeFrames(const ByteBuffer& chunks, bool replyExpected, bool withCrc, ByteBuffer* frames,
                                 LONG* serial)
{
    const unsigned total = chunks.GetLength();
    // Check the whole list first, so that a bad one leaves nothing behind.
    unsigned frameBytes = 0;
    for (unsigned at = 0; total - at > 4;) {
        const unsigned n = GetWord(chunks.GetAt(at));
        // Comparing with total - at - 4 keeps the sum on the safe side of total, so neither pass
        // can run beyond the list.
        if (n == 0 || n > maximumChunk_ || n > total - at - 4)
            return false;
        frameBytes += 4 + kFrameOverhead + n;
        at += 4 + n;
    }
    FrameHeader header;
    header.kind = kFrameKindMessage;
    header.replyExpected = replyExpected ? 1 : 0;
    header.serial = InterlockedIncrement(&serialCounter_);
    if (serial)
        *serial = header.serial;
    // Set before the caller has the frames to send, so that even a quick reply finds its
    // expectation in place.
    if (replyExpected)
        ExpectReply(header.serial);
    frames->Reserve(frames->GetLength() + frameBytes);
    for (unsigned at = 0; total - at > 4;) {
        const unsigned n = GetWord(chunks.GetAt(at));
        header.sequence = InterlockedIncrement(&sequenceCounter_);
        ++header.fragment;
        // The last fragment is the one after which no further length word and data can follow, the
        // same test that ends the loop.
        header.lastFragment = total - (at + 4 + n) <= 4 ? 1 : 0;
        AppendFrame(header, chunks.GetAt(at + 4), n, withCrc, frames);
        at += 4 + n;
    }
    return true;
}

// Builds only the heads; the caller sends each one followed by its piece of body, in order. With a
// limit of 4000, a body of 9000 bytes gives three heads for pieces of 4000, 4000 and 1000.
unsigned FramingState::ComposeFrameHeads(const BYTE* body, unsigned length, bool replyExpected, bool withCrc,
                                         ByteBuffer* heads, LONG* serial)
{
    heads->Clear();
    FrameHeader header;
    header.kind = kFrameKindMessage;
    header.replyExpected = replyExpected ? 1 : 0;
    header.serial = InterlockedIncrement(&serialCounter_);
    if (serial)
        *serial = header.serial;
    if (replyExpected)
        ExpectReply(header.serial);
    const unsigned count = length / maximumChunk_ + (length % maximumChunk_ ? 1 : 0);
    heads->Reserve(count * kFrameHeadSize);
    BYTE head[kFrameHeadSize];
    for (unsigned at = 0; at < length;) {
        const unsigned n = length - at > maximumChunk_ ? maximumChunk_ : length - at;
        header.sequence = InterlockedIncrement(&sequenceCounter_);
        ++header.fragment;
        header.lastFragment = at + n == length ? 1 : 0;
        PutWord(head, kFrameOverhead + n);
        WriteFrameHeader(header, head + 4);
        PutWord(head + 4 + kFrameHeaderSize, n);
        if (withCrc) {
            // The sum runs on from the head into the body, as if both lay in one block, and is
            // taken before flag and value are written into the head.
            const DWORD crc = Crc32::Update(Crc32::Update(0, head, kFrameHeadSize), body + at, n);
            PutWord(head + kCrcFlagOffset, 1);
            PutWord(head + kCrcOffset, crc);
        }
        heads->Append(head, kFrameHeadSize);
        at += n;
    }
    return count;
}

// Drops whatever was gathered of an earlier reply. A serial of 0 means that no reply is awaited,
// and a reply frame arriving then breaks the stream.
void FramingState::ExpectReply(LONG serial)
{
    ReplyLock lock(&replyLock_);
    reply_.Clear();
    expectedReply_ = serial;
    lastReplyFragment_ = 0;
}

// Both values are read under one lock, so they belong to the same request; either pointer may be
// null.
void FramingState::GetExpectedReply(LONG* serial, LONG* lastFragment)
{
    ReplyLock lock(&replyLock_);
    if (serial)
        *serial = expectedReply_;
    if (lastFragment)
        *lastFragment = lastReplyFragment_;
}

// Forgets only the held part of a frame; the open message, the awaited reply and broken_ stay as
// they are.
void FramingState::DropReceived() { receive_.Clear(); }

// Takes reads cut at any point, even inside a length word. Between calls receive_ holds at most
// one unfinished frame.
FeedResult FramingState::Feed(const BYTE* data, unsigned n, const FrameOrigin& origin, FrameSink& sink)
{
    if (broken_)
        return FeedResult::Dead;
    auto breakStream = [this] {
        // Nothing behind a broken frame can be trusted to start a frame.
        broken_ = true;
        receive_.Clear();
        DropOpenMessage();
        ExpectReply(0);
        return FeedResult::Broken;
    };
    auto judged = [this](unsigned L) { return L >= kFrameOverhead + 1 && L <= kFrameOverhead + maximumChunk_; };
    unsigned used = 0;
    // A frame held back from earlier reads is completed first; only its own
    // bytes are copied.
    while (receive_.GetLength()) {
        const unsigned held = receive_.GetLength();
        // With 2 bytes held, 2 more complete the length word. Once it is whole, want becomes the
        // rest of the frame, L + 4 less what is held.
        unsigned want = 4 - (held < 4 ? held : 4);
        if (held >= 4) {
            const unsigned L = GetWord(receive_.GetAt(0));
            if (!judged(L))
                return breakStream();
            want = L + 4 - held;
        }
        const unsigned take = n - used < want ? n - used : want;
        if (take && receive_.Append(data + used, take) != take) {
            broken_ = true;
            receive_.Clear();
            return FeedResult::Broken;
        }
        used += take;
        if (take < want)
            return FeedResult::Ok;
        if (held + take == 4 && held < 4)
            continue;  // the length word is whole now: judge it
        const unsigned L = GetWord(receive_.GetAt(0));
        if (TakeFrame(receive_.GetAt(0), L, origin, sink) == Step::Broken)
            return breakStream();
        receive_.Clear();
    }
    // Whole frames are taken where the read put them.
    while (n - used >= 4) {
        // Asked before each whole frame, so a sink that starts quitting during a delivery gets no
        // further frames from this loop.
        if (sink.Quitting())
            return FeedResult::Ok;  // the rest is of no use to a receiver that goes
        const BYTE* frame = data + used;
        const unsigned L = GetWord(frame);
        // Judged as soon as the word is here: a peer that announces a huge
        // frame must not make us buffer it.
        if (!judged(L))
            return breakStream();
        if (n - used < L + 4)
            break;
        if (TakeFrame(frame, L, origin, sink) == Step::Broken)
            return breakStream();
        used += L + 4;
    }
    if (used < n && receive_.Append(data + used, n - used) != n - used) {
        broken_ = true;
        receive_.Clear();
        return FeedResult::Broken;
    }
    return FeedResult::Ok;
}

// The lengths, and the checksum if there is one, are checked before any header field is acted on.
FramingState::Step FramingState::TakeFrame(const BYTE* frame, unsigned L, const FrameOrigin& origin,
                                           FrameSink& sink)
{
    if (!CheckFrame(frame, L, maximumChunk_))
        return Step::Broken;
    const FrameHeader header = ReadFrameHeader(frame + 4);
    return HandleFrame(header, frame, L, origin, sink) ? Step::Taken : Step::Broken;
}

void FramingState::DropOpenMessage()
{
    openSerial_ = 0;
    lastFragment_ = 0;
    reassembly_.Clear();
}

// False breaks the whole stream, while true also covers frames that are merely skipped.
bool FramingState::HandleFrame(const FrameHeader& header, const BYTE* frame, unsigned L, const FrameOrigin& origin,
                               FrameSink& sink)
{
    if ((header.kind != kFrameKindMessage && header.kind != kFrameKindReply) || header.serial <= 0 ||
        header.fragment <= 0)
        return false;
    const BYTE* chunkWord = frame + 4 + kFrameHeaderSize;
    const unsigned n = L - kFrameOverhead;

    if (header.kind == kFrameKindMessage) {
        if (openSerial_ == 0) {
            // With no message open, a later fragment belongs to one whose start was missed or
            // dropped; it is skipped until a first fragment comes.
            if (header.fragment != 1)
                return true;
            openSerial_ = header.serial;
        } else if (header.serial != openSerial_ || header.fragment != lastFragment_ + 1) {
            // A wrong serial or a gap costs the open message and this frame, but the stream goes
            // on.
            DropOpenMessage();
            return true;
        }
        if (reassembly_.GetLength() + 4 + n > kMaxReassembledMessage)
            return false;
        lastFragment_ = header.fragment;
        AppendFragment(&reassembly_, header, chunkWord, n, origin);
        if (header.lastFragment) {
            // The sink gets a pointer into reassembly_, which is cleared right after, so it must
            // copy what it wants to keep.
            sink.DeliverMessage(reassembly_.GetAt(0), reassembly_.GetLength());
            DropOpenMessage();
        }
        return true;
    }

    {
        // Held through DeliverReply too, so the sink must not wait there for a thread that is
        // calling ExpectReply or GetExpectedReply.
        ReplyLock lock(&replyLock_);
        if (expectedReply_ == 0)
            return false;
        // While serial 7 is awaited, a reply to 6 is skipped, one to 7 is taken, and one to 8
        // answers a request not yet made and breaks the stream.
        if (header.serial < expectedReply_)
            return true;  // late reply to an earlier request
        if (header.serial > expectedReply_) {
            expectedReply_ = 0;
            lastReplyFragment_ = 0;
            reply_.Clear();
            return false;
        }
        if (header.fragment <= lastReplyFragment_)
            return true;  // a repeat
        // Repeats were skipped above, so a mismatch here is a gap. Unlike a gap in a message, it
        // breaks the stream.
        if (header.fragment != lastReplyFragment_ + 1 ||
            reply_.GetLength() + 4 + n > kMaxReassembledMessage) {
            expectedReply_ = 0;
            lastReplyFragment_ = 0;
            reply_.Clear();
            return false;
        }
        lastReplyFragment_ = header.fragment;
        AppendFragment(&reply_, header, chunkWord, n, origin);
        if (!header.lastFragment)
            return true;
        // Delivered under the lock, and the expectation ends with it: a
        // request that sets a new one waits for this delivery and keeps its own.
        sink.DeliverReply(reply_.GetAt(0), reply_.GetLength());
        expectedReply_ = 0;
        lastReplyFragment_ = 0;
        reply_.Clear();
    }
    return true;
}

// The result is one context block, written with the first fragment, then each fragment's length
// word and data. chunkWord points at that word inside the frame, with the data straight behind it,
// so one append of 4 + n bytes takes both.
void FramingState::AppendFragment(ByteBuffer* target, const FrameHeader& header, const BYTE* chunkWord, unsigned n,
                                  const FrameOrigin& origin)
{
    if (header.fragment == 1) {
        target->Clear();
        BYTE context[kMessageContextSize] = {};
        PutWord(context, origin.socket);
        PutWord(context + 4, DWORD(header.serial));
        PutWord(context + 8, DWORD(header.replyExpected));
        PutWord(context + 12, origin.socketId);
        target->Append(context, sizeof context);
    }
    // Grown in doubling steps: a message of many fragments is copied a few
    // times, not once per fragment.
    const unsigned needed = target->GetLength() + 4 + n;
    // With a capacity of 8000, a need of 8100 reserves 16000, while a need of 20000 reserves just
    // that.
    if (needed > target->GetCapacity())
        target->Reserve(needed > 2 * target->GetCapacity() ? needed : 2 * target->GetCapacity());
    target->Append(chunkWord, 4 + n);
}
