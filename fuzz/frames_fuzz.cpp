// Received bytes cut into frames, checked and reassembled: arbitrary bytes in
// arbitrary read sizes, with a reply expected or not; and frames composed from
// the input's chunks must come back whole through a second state.
#include <vector>

#include "brx/frame.h"
#include "brx/message_record.h"
#include "brx/packet_codec.h"
#include "brx/wire_words.h"
#include "fuzz/fuzz_input.h"

namespace {

struct Recorder : FrameSink {
    void DeliverMessage(const BYTE* bytes, unsigned length) override { Take(bytes, length, messages); }
    void DeliverReply(const BYTE* bytes, unsigned length) override { Take(bytes, length, replies); }
    void Take(const BYTE* bytes, unsigned length, std::vector<std::vector<BYTE>>& into)
    {
        fuzz::Check(length >= kMessageContextSize, "a delivery without its context");
        into.emplace_back(bytes, bytes + length);
    }
    std::vector<std::vector<BYTE>> messages, replies;
};

void FeedInPieces(FramingState& state, std::string_view bytes, unsigned seed, Recorder& sink)
{
    const FrameOrigin origin{7, 9};
    for (std::size_t at = 0; at < bytes.size();) {
        seed = seed * 1103515245 + 12345;
        std::size_t piece = 1 + (seed >> 16) % 5000;
        if (piece > bytes.size() - at)
            piece = bytes.size() - at;
        state.Feed(reinterpret_cast<const BYTE*>(bytes.data() + at), unsigned(piece), origin, sink);
        at += piece;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const unsigned maximum = 1 + in.Word() % 4000;
    const std::uint8_t mode = in.Byte();
    const unsigned seed = in.Word();
    if (mode & 1) {
        // Arbitrary bytes, with or without an awaited reply.
        FramingState state(maximum);
        if (mode & 2)
            state.ExpectReply(LONG(in.Word() & 0x7FFFFFFF));
        Recorder sink;
        FeedInPieces(state, in.Rest(), seed, sink);
        return 0;
    }
    // The rest as a chunk list: what is composed must come back as it was.
    ByteBuffer body, chunks, frames;
    const std::string_view rest = in.Rest();
    if (!rest.empty())
        body.Append(rest.data(), unsigned(rest.size()));
    const int count = ComposeChunks(&body, &chunks, maximum);
    std::vector<BYTE> list(chunks.GetAt(0), chunks.GetAt(0) + chunks.GetLength());
    FramingState sender(maximum);
    LONG serial = 0;
    fuzz::Check(sender.ComposeFrames(chunks, false, (mode & 2) != 0, &frames, &serial), "composing refused");
    FramingState receiver(maximum);
    Recorder sink;
    FeedInPieces(receiver,
                 std::string_view(reinterpret_cast<const char*>(frames.GetAt(0)), frames.GetLength()), seed, sink);
    if (count == 0) {
        fuzz::Check(sink.messages.empty(), "a message from no chunks");
        return 0;
    }
    fuzz::Check(sink.messages.size() == 1, "composed message not delivered once");
    const std::vector<BYTE>& got = sink.messages[0];
    fuzz::Check(GetWord(got.data() + 4) == DWORD(serial), "serial lost");
    fuzz::Check(std::vector<BYTE>(got.begin() + kMessageContextSize, got.end()) == list, "chunks changed");
    return 0;
}
