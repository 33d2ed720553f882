// A reassembled message (context, then a chunk list) decoded under any codec
// settings; the chunk join and the staged decode on their own; and a record
// encoded from the input must decode back to itself.
#include <cstring>

#include "brx/packet_codec.h"
#include "fuzz/fuzz_input.h"

namespace {

const BYTE kKey[32] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4, 6, 2, 6, 4, 3, 3, 8, 3, 2, 7, 9, 5};
// Four entries, so that the two low bits of the choice byte are a valid index whatever their
// value; 128 simply appears twice.
const int kKeyBits[4] = {128, 192, 256, 128};

}  // namespace

// The first byte selects the case: bits 0 and 1 the key length, bit 2 the cipher, bit 3
// compression, bit 4 the round trip. For example, 0x16 means 256 bits, AES, no compression, round
// trip.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::uint8_t choice = in.Byte();
    const int keyBits = kKeyBits[choice & 3];
    const int cipher = (choice & 4) ? kMethodAes : 0;
    const int compress = (choice & 8) ? kMethodZlib : 0;
    // Adding one keeps the maximum from being 0 when the word is a multiple of kMaxChunk.
    const int maximum = 1 + int(in.Word() % kMaxChunk);
    const std::string_view rest = in.Rest();
    const auto* bytes = reinterpret_cast<const BYTE*>(rest.data());

    if (!(choice & 16)) {
        MessageContext* context = nullptr;
        MessageRecord* record = nullptr;
        if (DecodeMessage(bytes, int(rest.size()), &context, &record, kKey, keyBits, cipher, compress, maximum)) {
            fuzz::Check(context && record && record->length >= 0, "decoded record malformed");
            fuzz::Check((record->length == 0) == (record->data == nullptr), "data block does not fit the length");
            FreeDecodedMessage(context, record);
        } else {
            // Nothing is freed on this path, so a failed decode must leave both pointers null.
            fuzz::Check(!context && !record, "a failed decode handed something over");
        }
        ByteBuffer input, joined;
        if (!rest.empty())
            input.Append(bytes, unsigned(rest.size()));
        // The results go unchecked here, since arbitrary bytes may well be refused.
        JoinChunks(&input, &joined, maximum);
        PacketCodec codec(kKey, keyBits, cipher, compress);
        codec.Transform(&input, kCodecDecode);
        return 0;
    }

    // Round trip: the rest is the record's data.
    MessageRecord record{};
    for (DWORD& word : record.head)
        word = DWORD(choice) * 0x01010101u;
    record.length = int(rest.size());
    // An empty record carries a null pointer, matching the rule checked for decoded records. The
    // data stays the fuzzer's, so this record is never freed.
    record.data = rest.empty() ? nullptr : const_cast<BYTE*>(bytes);
    ByteBuffer body, chunks, wire;
    WriteMessageBody(record, &body);
    PacketCodec codec(kKey, keyBits, cipher, compress);
    fuzz::Check(codec.Transform(&body, kCodecEncode) == 1, "encoding refused");
    // Chunks are cut from the already encoded body, and the context goes in front of them
    // unencoded.
    ComposeChunks(&body, &chunks, unsigned(maximum));
    const BYTE context[kMessageContextSize] = {1, 2, 3};
    wire.Append(context, sizeof context);
    if (chunks.GetLength())
        wire.Append(chunks.GetAt(0), chunks.GetLength());
    MessageContext* c = nullptr;
    MessageRecord* r = nullptr;
    // Both methods are passed as 0 although the body was encoded with the chosen ones, so decoding
    // must succeed without being told them.
    fuzz::Check(DecodeMessage(wire.GetAt(0), int(wire.GetLength()), &c, &r, kKey, keyBits, 0, 0, maximum) == 1,
                "own encoding not decoded");
    fuzz::Check(std::memcmp(r->head, record.head, sizeof record.head) == 0, "head changed");
    fuzz::Check(r->length == record.length, "length changed");
    // Empty data is skipped because its pointer may be null, which memcmp does not accept.
    fuzz::Check(rest.empty() || std::memcmp(r->data, bytes, rest.size()) == 0, "data changed");
    fuzz::Check(std::memcmp(c, context, sizeof context) == 0, "context changed");
    FreeDecodedMessage(c, r);
    return 0;
}
