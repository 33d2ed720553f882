/*
 * Builds frames, feeds them to the receiving state in whole and broken pieces, and checks what
 * reaches the sink. A frame is a length word, a 56-byte header and a chunk; chunks of one serial
 * are joined into one message or reply. The receiving side tells three outcomes apart: Ok, also
 * for input that is incomplete or quietly dropped, Broken for the input that ruins the stream, and
 * Dead for everything after it. On the sending side, one state hands out serials and sequence
 * numbers and remembers which reply is awaited.
 */
#include "brx/frame.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "brx/message_record.h"
#include "brx/packet_codec.h"

namespace {

using Bytes = std::vector<BYTE>;

// Copies the bytes of each delivery, so the tests can examine them after Feed has returned.
struct RecordingSink : FrameSink {
    std::vector<Bytes> messages;
    std::vector<Bytes> replies;
    void DeliverMessage(const BYTE* b, unsigned n) override { messages.emplace_back(b, b + n); }
    void DeliverReply(const BYTE* b, unsigned n) override { replies.emplace_back(b, b + n); }
};

// Copies four bytes instead of casting, since words in a second frame need not be aligned. The
// caller must make sure that four bytes are there.
DWORD Word(const Bytes& b, std::size_t at)
{
    DWORD v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Gives a complete frame of 60 bytes plus the chunk, 63 for the default "abc". Header values are
// taken as they come, so the tests can also make frames the receiver has to refuse.
Bytes Frame(LONG kind, LONG serial, LONG fragment, bool last, const std::string& chunk = "abc", bool crc = true)
{
    FrameHeader h;
    h.kind = kind;
    h.serial = serial;
    h.fragment = fragment;
    h.lastFragment = last ? 1 : 0;
    ByteBuffer out;
    AppendFrame(h, reinterpret_cast<const BYTE*>(chunk.data()), unsigned(chunk.size()), crc, &out);
    return Bytes(out.GetAt(0), out.GetAt(0) + out.GetLength());
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct Framing : testing::Test {
    // The largest chunk this state accepts, in bytes.
    FramingState state{4000};
    RecordingSink sink;
    FrameOrigin origin{33, 7};
    FeedResult Feed(const Bytes& b) { return state.Feed(b.data(), unsigned(b.size()), origin, sink); }
};

TEST(FrameLayout, HeaderWordsLengthAndCrcAreWhereThePeerLooks)
{
    Bytes f = Frame(kFrameKindMessage, 5, 2, true, "hello");
    ASSERT_EQ(f.size(), 4u + 56 + 5);
    // The length word does not count itself: 56 + 5 = 61 in a frame of 65 bytes.
    EXPECT_EQ(Word(f, 0), 61u);
    EXPECT_EQ(Word(f, 4), 1u);        // kind
    EXPECT_EQ(Word(f, 4 + 8), 1u);    // CRC flag
    EXPECT_EQ(Word(f, 4 + 24), 5u);   // serial
    EXPECT_EQ(Word(f, 4 + 28), 2u);   // fragment
    EXPECT_EQ(Word(f, 4 + 32), 1u);   // last
    EXPECT_EQ(Word(f, 56), 5u);       // chunk length
    EXPECT_EQ(std::string(f.begin() + 60, f.end()), "hello");
    DWORD crc = Word(f, 4 + 12);
    Bytes zeroed = f;
    // Clears both the CRC flag at byte 12 and the CRC at byte 16. The checksum is taken over the
    // whole frame, length word included, with these two fields at zero.
    std::memset(zeroed.data() + 12, 0, 8);
    EXPECT_EQ(crc, crc32(0L, zeroed.data(), unsigned(zeroed.size())));
}

TEST(FrameLayout, LengthLimits)
{
    struct Case {
        unsigned chunk;
        bool valid;
    } cases[] = {{1, true}, {4000, true}};
    for (const auto& c : cases) {
        Bytes f = Frame(1, 1, 1, true, std::string(c.chunk, 'x'));
        // The second argument is the value of the length word, hence the frame size less 4.
        EXPECT_EQ(ValidateFrame(f.data(), unsigned(f.size() - 4), 4000), c.valid) << c.chunk;
    }
    Bytes big = Frame(1, 1, 1, true, std::string(4000, 'x'));
    EXPECT_EQ(big.size(), 4060u);
    Bytes tooBig = Frame(1, 1, 1, true, std::string(4001, 'x'), false);
    // One byte too much: 56 + 4001 = 4057, where 4056 is the limit.
    EXPECT_FALSE(ValidateFrame(tooBig.data(), 4057, 4000));
    Bytes empty = Frame(1, 1, 1, true, "", false);
    // A header alone is no frame; the chunk must hold at least one byte.
    EXPECT_FALSE(ValidateFrame(empty.data(), 56, 4000));
    Bytes lying = Frame(1, 1, 1, true, "abcd", false);
    // Byte 56 is the low byte of the chunk length, so the word now says 3 while 60 - 56 leaves 4.
    lying[56] = 3;  // chunk length word disagrees with L
    EXPECT_FALSE(ValidateFrame(lying.data(), 60, 4000));
}

TEST_F(Framing, CrcFlagZeroSkipsTheCheckAWrongCrcBreaks)
{
    Bytes noCrc = Frame(1, 1, 1, true, "abc", false);
    std::memset(noCrc.data() + 16, 0x5A, 4);  // garbage in the CRC field
    EXPECT_EQ(Feed(noCrc), FeedResult::Ok);
    EXPECT_EQ(sink.messages.size(), 1u);
    Bytes bad = Frame(1, 2, 1, true);
    // One flipped bit in the chunk, after the checksum was stored.
    bad.back() ^= 1;
    EXPECT_EQ(Feed(bad), FeedResult::Broken);
    EXPECT_EQ(sink.messages.size(), 1u);
}

TEST_F(Framing, PartialFramesWaitForMore)
{
    Bytes f = Frame(1, 1, 1, true);
    // Just the length word, then all but the last byte, then that byte. Waiting for more is no
    // error, so each step returns Ok.
    EXPECT_EQ(Feed(Bytes(f.begin(), f.begin() + 4)), FeedResult::Ok);
    EXPECT_EQ(Feed(Bytes(f.begin() + 4, f.end() - 1)), FeedResult::Ok);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(Feed(Bytes(f.end() - 1, f.end())), FeedResult::Ok);
    ASSERT_EQ(sink.messages.size(), 1u);
    // Reassembled form: context, chunk length, chunk.
    const Bytes& m = sink.messages[0];
    // 24 bytes of context, then each chunk with its own length word: 4 + 3 here.
    ASSERT_EQ(m.size(), 24u + 4 + 3);
    EXPECT_EQ(Word(m, 0), 33u);  // socket
    EXPECT_EQ(Word(m, 4), 1u);   // serial
    EXPECT_EQ(Word(m, 12), 7u);  // socket id
    EXPECT_EQ(Word(m, 24), 3u);
}

TEST_F(Framing, SplitAtEveryByteBoundary)
{
    const Bytes stream = Join({Frame(1, 1, 1, false, "one"), Frame(1, 1, 2, true, "two"), Frame(1, 2, 1, true, "x")});
    // The cuts at 0 and at the full size feed one empty piece, which has to be harmless.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        FramingState s(4000);
        RecordingSink r;
        ASSERT_EQ(s.Feed(stream.data(), unsigned(cut), origin, r), FeedResult::Ok) << cut;
        ASSERT_EQ(s.Feed(stream.data() + cut, unsigned(stream.size() - cut), origin, r), FeedResult::Ok) << cut;
        ASSERT_EQ(r.messages.size(), 2u) << cut;
        // The first message has two chunks of three bytes, each behind a length word.
        EXPECT_EQ(r.messages[0].size(), 24u + 7 + 7);
    }
}

// A frame held back across several reads, its length word split too.
TEST_F(Framing, SplitAtEveryPairOfBoundaries)
{
    const Bytes stream = Join({Frame(1, 1, 1, false, "one"), Frame(1, 1, 2, true, "two"), Frame(1, 2, 1, true, "x")});
    for (std::size_t a = 0; a <= stream.size(); ++a) {
        // Starting at the first cut includes an empty middle read.
        for (std::size_t b = a; b <= stream.size(); ++b) {
            FramingState s(4000);
            RecordingSink r;
            ASSERT_EQ(s.Feed(stream.data(), unsigned(a), origin, r), FeedResult::Ok);
            ASSERT_EQ(s.Feed(stream.data() + a, unsigned(b - a), origin, r), FeedResult::Ok);
            ASSERT_EQ(s.Feed(stream.data() + b, unsigned(stream.size() - b), origin, r), FeedResult::Ok);
            ASSERT_EQ(r.messages.size(), 2u) << a << " " << b;
            EXPECT_EQ(r.messages[0].size(), 24u + 7 + 7);
            // The tail of the second message is its chunk length, 1, low byte first, and the
            // chunk. A byte lost or doubled at a cut would show here.
            EXPECT_EQ(Bytes(r.messages[1].end() - 5, r.messages[1].end()), (Bytes{1, 0, 0, 0, 'x'}));
        }
    }
    // A huge length word split behind a whole frame breaks once its last byte is in.
    const Bytes good = Frame(1, 1, 1, true);
    const BYTE huge[4] = {0xFF, 0xFF, 0xFF, 0x7F};
    Bytes first = Join({good, Bytes(huge, huge + 2)});
    EXPECT_EQ(Feed(first), FeedResult::Ok);
    EXPECT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(Feed(Bytes(huge + 2, huge + 3)), FeedResult::Ok);
    EXPECT_EQ(Feed(Bytes(huge + 3, huge + 4)), FeedResult::Broken);
    EXPECT_EQ(Feed(good), FeedResult::Dead);
    EXPECT_EQ(sink.messages.size(), 1u);
}

TEST_F(Framing, AHugeLengthWordBreaksAtOnce)
{
    // With a 56-byte header and chunks of 1 to 4000 bytes, 57 to 4056 are the lengths allowed.
    // Four bytes are enough to refuse the rest, without waiting for a frame that size. The largest
    // value also guards against overflow: adding 4 to 0xFFFFFFFF in 32 bits gives 3.
    for (DWORD L : {0u, 24u, 56u, 4057u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        FramingState s(4000);
        RecordingSink r;
        BYTE word[4];
        std::memcpy(word, &L, 4);
        EXPECT_EQ(s.Feed(word, 4, origin, r), FeedResult::Broken) << L;
        // Once broken, everything after is thrown away without a second report.
        Bytes good = Frame(1, 1, 1, true);
        EXPECT_EQ(s.Feed(good.data(), unsigned(good.size()), origin, r), FeedResult::Dead);
        EXPECT_TRUE(r.messages.empty());
    }
}

TEST_F(Framing, BadKindSerialOrFragmentBreaks)
{
    // Kinds 1 and 2 exist, and serials and fragments count from 1. These frames carry a correct
    // CRC, so it is the field values that get them refused.
    struct Case {
        LONG kind, serial, fragment;
    } cases[] = {{3, 1, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, -4, 1}};
    for (const auto& c : cases) {
        FramingState s(4000);
        RecordingSink r;
        Bytes f = Frame(c.kind, c.serial, c.fragment, true);
        EXPECT_EQ(s.Feed(f.data(), unsigned(f.size()), origin, r), FeedResult::Broken) << c.kind << c.serial << c.fragment;
    }
}

TEST_F(Framing, FragmentsReassembleAndMismatchesDropSilently)
{
    EXPECT_EQ(Feed(Join({Frame(1, 7, 1, false, "a"), Frame(1, 7, 2, false, "bb"), Frame(1, 7, 3, true, "ccc")})),
              FeedResult::Ok);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].size(), 24u + 5 + 6 + 7);
    // A fragment out of place in a message costs that message but not the connection, so the
    // result is still Ok.
    EXPECT_EQ(Feed(Frame(1, 8, 2, true)), FeedResult::Ok);  // no open message
    EXPECT_EQ(sink.messages.size(), 1u);

    // Serial 9 open; fragment 1 of serial 10 drops both, then its 2 and 3 too.
    EXPECT_EQ(Feed(Join({Frame(1, 9, 1, false), Frame(1, 10, 1, false), Frame(1, 10, 2, false), Frame(1, 10, 3, true)})),
              FeedResult::Ok);
    EXPECT_EQ(sink.messages.size(), 1u);
    // A gap inside one message drops it as well.
    EXPECT_EQ(Feed(Join({Frame(1, 11, 1, false), Frame(1, 11, 3, true)})), FeedResult::Ok);
    EXPECT_EQ(sink.messages.size(), 1u);
    // A new first fragment is accepted after the drops, which shows that no half-built message was
    // left in the way.
    EXPECT_EQ(Feed(Frame(1, 12, 1, true)), FeedResult::Ok);
    EXPECT_EQ(sink.messages.size(), 2u);
}

TEST_F(Framing, AMessageWithoutEndBreaksTheStreamAtTheBound)
{
    // Fragments that never say "last" must not grow the buffer for ever.
    const std::string chunk(4000, 'x');
    FeedResult result = FeedResult::Ok;
    LONG fragment = 0;
    // The limit of 10000 ends the loop should the stream never break.
    while (result == FeedResult::Ok && fragment < 10000)
        result = Feed(Frame(1, 3, ++fragment, false, chunk, false));
    EXPECT_EQ(result, FeedResult::Broken);
    // A fragment adds 4004 bytes, its length word and 4000 of chunk. The two checks place the
    // break within a fragment of the bound: those accepted before it still fit, and it does not
    // come much too early.
    EXPECT_GT(unsigned(fragment) * 4004, kMaxReassembledMessage - 4004);
    EXPECT_LE(unsigned(fragment - 1) * 4004, kMaxReassembledMessage);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(Framing, RepliesMatchTheAwaitedSerial)
{
    EXPECT_EQ(Feed(Frame(2, 1, 1, true)), FeedResult::Broken) << "nobody awaits a reply";

    // The fixture's state is broken by the frame above and would answer Dead from here on, so a
    // fresh one is needed.
    FramingState s(4000);
    RecordingSink r;
    auto feed = [&](const Bytes& b) { return s.Feed(b.data(), unsigned(b.size()), origin, r); };
    s.ExpectReply(5);
    EXPECT_EQ(feed(Frame(2, 4, 1, true)), FeedResult::Ok);  // late reply of an earlier request
    EXPECT_EQ(feed(Frame(2, 5, 1, false)), FeedResult::Ok);
    // A repeated fragment is ignored and not taken for a gap; fragment 2 can still follow and
    // complete the reply.
    EXPECT_EQ(feed(Frame(2, 5, 1, false)), FeedResult::Ok);  // repeat
    EXPECT_EQ(feed(Frame(2, 5, 2, true)), FeedResult::Ok);
    ASSERT_EQ(r.replies.size(), 1u);
    EXPECT_EQ(Word(r.replies[0], 4), 5u);
    // Starts at -1 so that the 0 below must have been written by the call. The second output may
    // be null when it is not wanted.
    LONG serial = -1;
    s.GetExpectedReply(&serial, nullptr);
    EXPECT_EQ(serial, 0) << "a delivered reply ends the expectation";

    s.ExpectReply(6);
    EXPECT_EQ(feed(Frame(2, 7, 1, true)), FeedResult::Broken) << "a newer reply breaks";
    s.GetExpectedReply(&serial, nullptr);
    // Breaking the stream ends the wait as well, so nobody goes on expecting reply 6.
    EXPECT_EQ(serial, 0);
}

TEST_F(Framing, AReplyGapBreaksTheStream)
{
    state.ExpectReply(3);
    // Fragment 3 after 1 is fatal in a reply, whereas the same gap in a message merely drops the
    // message.
    EXPECT_EQ(Feed(Join({Frame(2, 3, 1, false), Frame(2, 3, 3, true)})), FeedResult::Broken);
    EXPECT_TRUE(sink.replies.empty());
}

TEST(ComposeFrames, SerialsSequencesFragmentsAndTheExpectation)
{
    FramingState state(4000);
    ByteBuffer chunks, frames;
    // Two chunks, "ab" and "c", each behind its length as a 4-byte word with the low byte first.
    const BYTE list[] = {2, 0, 0, 0, 'a', 'b', 1, 0, 0, 0, 'c'};
    chunks.Append(list, sizeof list);
    LONG serial = 0;
    ASSERT_TRUE(state.ComposeFrames(chunks, true, true, &frames, &serial));
    EXPECT_EQ(serial, 1);
    LONG expected = 0;
    state.GetExpectedReply(&expected, nullptr);
    EXPECT_EQ(expected, 1);
    Bytes f(frames.GetAt(0), frames.GetAt(0) + frames.GetLength());
    // One frame per chunk: 60 + 2 and 60 + 1 bytes, so the second frame starts at byte 62.
    ASSERT_EQ(f.size(), 62u + 61u);
    // The sequence number counts frames and the fragment number counts within a message. They
    // agree here because this is the first message of a new state.
    EXPECT_EQ(Word(f, 4 + 4), 1u);         // sequence
    EXPECT_EQ(Word(f, 4 + 28), 1u);        // fragment
    EXPECT_EQ(Word(f, 4 + 32), 0u);        // not last
    EXPECT_EQ(Word(f, 4 + 40), 1u);        // reply expected
    EXPECT_EQ(Word(f, 62 + 4 + 4), 2u);
    EXPECT_EQ(Word(f, 62 + 4 + 28), 2u);
    EXPECT_EQ(Word(f, 62 + 4 + 32), 1u);
    EXPECT_TRUE(ValidateFrame(f.data(), 58, 4000));

    // The next message takes the next serial; no reply expected leaves the
    // expectation as it was. An empty list sends nothing and succeeds.
    ByteBuffer none, out;
    ASSERT_TRUE(state.ComposeFrames(none, false, true, &out, &serial));
    // The serial is used up although no frame was made.
    EXPECT_EQ(serial, 2);
    EXPECT_EQ(out.GetLength(), 0u);
    state.GetExpectedReply(&expected, nullptr);
    EXPECT_EQ(expected, 1);

    // A list whose length runs past its bytes is refused whole.
    ByteBuffer broken;
    // The length claims 9 bytes and one follows.
    const BYTE bad[] = {9, 0, 0, 0, 'a'};
    broken.Append(bad, sizeof bad);
    ByteBuffer nothing;
    EXPECT_FALSE(state.ComposeFrames(broken, false, true, &nothing, &serial));
    EXPECT_EQ(nothing.GetLength(), 0u);
}

// Heads with the body between them are the frames of the same chunks.
TEST(ComposeFrameHeads, GiveTheFramesOfTheChunkedBody)
{
    // Sizes around the chunk limit: 4000 fills one frame, 4001 needs a second for a single byte,
    // and 8000 fills two with no empty third. 65588 makes 16 full chunks and one of 1588 bytes.
    const unsigned lengths[] = {1, 3999, 4000, 4001, 8000, 65588};
    for (unsigned n : lengths) {
        for (bool crc : {false, true}) {
            Bytes body(n);
            for (unsigned i = 0; i < n; ++i)
                body[i] = BYTE(i * 7 + n);
            ByteBuffer input, chunks, frames, heads;
            input.Append(body.data(), n);
            ComposeChunks(&input, &chunks, 4000);
            // Two new states, one for each way of composing, so that serials and sequence numbers
            // start equal and the frames can match byte for byte.
            FramingState a(4000), b(4000);
            LONG serialA = 0, serialB = 0;
            ASSERT_TRUE(a.ComposeFrames(chunks, true, crc, &frames, &serialA));
            const unsigned count = b.ComposeFrameHeads(body.data(), n, true, crc, &heads, &serialB);
            EXPECT_EQ(serialA, serialB);
            ASSERT_EQ(heads.GetLength(), count * kFrameHeadSize);
            Bytes joined;
            for (unsigned i = 0; i < count; ++i) {
                joined.insert(joined.end(), heads.GetAt(i * kFrameHeadSize), heads.GetAt((i + 1) * kFrameHeadSize));
                const unsigned at = i * 4000;
                // The last chunk may be short: for 4001 bytes the second runs from 4000 to 4001.
                joined.insert(joined.end(), body.begin() + at, body.begin() + std::min(n, at + 4000));
            }
            // Equal bytes also mean equal checksums, so a head's CRC has to cover the body bytes
            // that are sent after it.
            EXPECT_EQ(joined, Bytes(frames.GetAt(0), frames.GetAt(0) + frames.GetLength())) << n << " " << crc;
            LONG expected = 0;
            b.GetExpectedReply(&expected, nullptr);
            EXPECT_EQ(expected, serialB);
        }
    }
}

}  // namespace
