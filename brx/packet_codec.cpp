/*
 * Turns message records into wire bodies and back. A body is the message head and data, wrapped by
 * a compression stage and then a cipher stage, each putting a 20-byte header in front; a chunk
 * list cuts the result into length-prefixed pieces. PacketCodec runs the two stages over a buffer,
 * while EncodeMessageBody writes the uncompressed form in one pass. DecodeMessage first tries to
 * decipher straight from the chunks into the record, and falls back to joining them and running
 * both stages in reverse.
 */
#include "brx/packet_codec.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "brx/aes_cipher.h"
#include "brx/log.h"
#include "brx/wire_words.h"

const BYTE kDefaultCodecKey[kCodecKeySize] = {0x3B, 0x91, 0x5E, 0xC2, 0x07, 0xA4, 0x6D, 0x18,
                                              0xF3, 0x2A, 0x8C, 0x55, 0xE9, 0x40, 0xB7, 0x1D};

namespace {

// The block behind the whole blocks of an enciphered input: a final partial
// block zero-padded and enciphered, or, when the input ended on a block
// boundary, one block of zero bytes as they stand.
void EncipherLastBlock(const AesCipher& cipher, const BYTE* tailBytes, unsigned tail, BYTE* out)
{
    if (tail == 0) {
        std::memset(out, 0, AesCipher::kBlockSize);
        return;
    }
    BYTE last[AesCipher::kBlockSize] = {};
    std::memcpy(last, tailBytes, tail);
    cipher.EncryptBlock(last, out);
}

// The encoder flushes after each input piece, so changing kDeflateInputPiece changes the encoded
// bytes, though they still inflate to the same data.
constexpr unsigned kDeflateInputPiece = 32768;
constexpr unsigned kDeflateOutputArea = 4096;
constexpr unsigned kInflateInputPiece = 4096;
constexpr unsigned kInflateOutputArea = 32768;

// Feeds the input in pieces and flushes each to a byte boundary, so the receiver can inflate
// everything without an end marker. An input of 70000 bytes goes in as 32768, 32768 and 4464.
bool Compress(const BYTE* input, unsigned length, ByteBuffer* out)
{
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    BYTE area[kDeflateOutputArea];
    bool ok = true;
    for (unsigned done = 0; done < length && ok;) {
        unsigned piece = length - done < kDeflateInputPiece ? length - done : kDeflateInputPiece;
        z.next_in = const_cast<BYTE*>(input + done);
        z.avail_in = piece;
        do {
            z.next_out = area;
            z.avail_out = sizeof area;
            int rc = deflate(&z, Z_SYNC_FLUSH);
            // Z_BUF_ERROR only says that nothing was left to do. It comes when the previous round
            // filled the area exactly and the loop asked once more.
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                ok = false;
                break;
            }
            unsigned produced = sizeof area - z.avail_out;
            if (produced && out->Append(area, produced) != produced)
                ok = false;
        } while (ok && z.avail_out == 0);
        done += piece;
    }
    // Never finished: the stream ends with its last sync flush.
    deflateEnd(&z);
    return ok;
}

// Inflates straight into out, which starts at the size the stage header
// announced (within limit) and doubles past it, so that a large body is
// written once and a short stage that claims much costs no more than its
// output. More than limit bytes fail.
bool Decompress(const BYTE* input, unsigned length, ByteBuffer* out, unsigned limit, unsigned expected)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    // Starts with at least 32768 bytes unless the limit is lower: an expected 100 under a limit of
    // 100 asks for 100.
    const unsigned first = expected < kInflateOutputArea ? kInflateOutputArea : expected;
    // A refusal here is not final: the loop grows the buffer again when no room is left, and fails
    // if it cannot.
    out->Grow(first < limit ? first : limit);
    bool ok = true;
    bool ended = false;
    BYTE probe = 0;
    for (unsigned done = 0; done < length && ok && !ended;) {
        unsigned piece = length - done < kInflateInputPiece ? length - done : kInflateInputPiece;
        z.next_in = const_cast<BYTE*>(input + done);
        z.avail_in = piece;
        do {
            const unsigned used = out->GetLength();
            if (used < limit && out->GetCapacity() - used == 0) {
                const unsigned capacity = out->GetCapacity();
                // Comparing with half the limit keeps the doubling from overflowing. Under a limit
                // of 100000, a capacity of 32768 grows to 65536 and then to 100000.
                const unsigned doubled = capacity > limit / 2 ? limit : 2 * capacity;
                // used + 1 covers a buffer without capacity, where doubling would stay at 0.
                if (!out->Grow(doubled > used ? doubled : used + 1)) {
                    ok = false;
                    break;
                }
            }
            unsigned room = 0;
            BYTE* at = out->Spare(&room);
            // The buffer may have more capacity than the limit allows to be filled.
            if (room > limit - used)
                room = limit - used;
            // At the limit one byte more is asked for: it must not come.
            const bool atLimit = room == 0;
            z.next_out = atLimit ? &probe : at;
            z.avail_out = atLimit ? 1 : room;
            int rc = inflate(&z, Z_SYNC_FLUSH);
            if (rc == Z_STREAM_END)
                ended = true;
            else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                ok = false;
                break;
            }
            const unsigned produced = (atLimit ? 1 : room) - z.avail_out;
            // Reaching the limit exactly is allowed. The probe byte lets the remaining input, such
            // as the closing flush, run through without output.
            if (atLimit && produced) {
                ok = false;  // more than the header announced, or than we accept at all
                break;
            }
            out->Commit(produced);
        } while (ok && !ended && z.avail_out == 0);
        done += piece;
    }
    inflateEnd(&z);
    // A missing end of stream is no error, because Compress writes none. DecodeMessage later
    // compares the message's own length with the bytes that came out.
    return ok;
}

void PutStageHeader(ByteBuffer* buffer, DWORD method, DWORD inputLength, DWORD encodedLength)
{
    // Takes the lengths as arguments because the header goes in front of bytes that are already
    // encoded, when the buffer no longer shows the input length.
    BYTE h[kStageHeaderSize];
    StageHeader header;
    header.method = method;
    header.inputLength = inputLength;
    header.encodedLength = encodedLength;
    WriteStageHeader(header, h);
    buffer->Prepend(h, kStageHeaderSize);
}

}  // namespace

void WriteStageHeader(const StageHeader& header, BYTE out[kStageHeaderSize])
{
    // Five words of 4 bytes, with the two reserved ones between the two lengths.
    PutWord(out, header.method);
    PutWord(out + 4, header.inputLength);
    PutWord(out + 8, header.reserved[0]);
    PutWord(out + 12, header.reserved[1]);
    PutWord(out + 16, header.encodedLength);
}

StageHeader ReadStageHeader(const BYTE in[kStageHeaderSize])
{
    StageHeader h;
    h.method = GetWord(in);
    h.inputLength = GetWord(in + 4);
    h.reserved[0] = GetWord(in + 8);
    h.reserved[1] = GetWord(in + 12);
    h.encodedLength = GetWord(in + 16);
    return h;
}

// Replaces out. An empty input or an empty result counts as failure, which makes the encoder store
// the bytes instead. After a failure out may hold partial output, so it must not be used. The
// limit and expected size matter to decoding alone.
bool ZlibStage::Process(const BYTE* input, unsigned length, ByteBuffer* out, int flags, unsigned limit,
                        unsigned expected) const
{
    if (!(flags & kMethodZlib) || !out || (!input && length))
        return false;
    out->Clear();
    bool ok = false;
    if (flags & kCodecEncode)
        ok = length > 0 && Compress(input, length, out);
    else if (flags & kCodecDecode)
        ok = Decompress(input, length, out, limit, expected);
    return ok && out->GetLength() > 0;
}

// Gives the output length and, when output is not null, the bytes. Decoding keeps the padding,
// since only the stage header knows the true length.
int AesStage::Transform(const BYTE* key, int keyBits, const BYTE* input, unsigned inputLength, BYTE* output,
                        unsigned* outputLength, int flags) const
{
    if (!(flags & kMethodAes) || !outputLength)
        return 0;
    const bool encode = (flags & kCodecEncode) != 0;
    if (!encode && !(flags & kCodecDecode))
        return 0;
    const unsigned tail = inputLength % AesCipher::kBlockSize;
    if (!encode && tail != 0)
        return 0;
    // Encoding adds at least one byte and at most a whole block: 50 bytes become 64, and so do 48.
    const unsigned outLength = encode ? inputLength - tail + AesCipher::kBlockSize : inputLength;
    // Lengths within the last block below 2^32 wrap to 0: FFFFFFF5 loses its tail of 5 and gains
    // 16.
    if (encode && outLength < inputLength)
        return 0;  // would not fit 32 bits
    *outputLength = outLength;
    // The size query ends before the key and input are looked at, so AesStep can pass a null
    // input.
    if (!output)
        return 1;
    AesCipher cipher;
    if (!cipher.SetKey(key, keyBits) || (inputLength && !input))
        return 0;
    const unsigned whole = inputLength / AesCipher::kBlockSize;
    if (encode) {
        cipher.EncryptBlocks(input, output, whole);
        EncipherLastBlock(cipher, input + whole * AesCipher::kBlockSize, tail,
                          output + whole * AesCipher::kBlockSize);
    } else {
        cipher.DecryptBlocks(input, output, whole);
    }
    return 1;
}

PacketCodec::PacketCodec(const BYTE* key, int keyBits, int cipherFlags, int compressFlags)
    : key_(key), keyBits_(keyBits), cipherFlags_(cipherFlags), compressFlags_(compressFlags)
{
}

// The flags steer encoding alone; when decoding, each stage goes by the method in its header.
void PacketCodec::Setup(const BYTE* key, int keyBits, int cipherFlags, int compressFlags)
{
    key_ = key;
    keyBits_ = keyBits;
    cipherFlags_ = cipherFlags;
    compressFlags_ = compressFlags;
}

// Compression comes first when encoding because enciphered bytes hardly compress, and decoding
// undoes the stages in reverse. The direction must be exactly one of the two values, not a mask.
// On failure the buffer may already have passed the first stage, so it must be thrown away.
int PacketCodec::Transform(ByteBuffer* buffer, int direction)
{
    if (!buffer)
        return 0;
    if (direction == kCodecEncode)
        return ZlibStep(buffer, kCodecEncode) && AesStep(buffer, kCodecEncode) ? 1 : 0;
    if (direction == kCodecDecode)
        return AesStep(buffer, kCodecDecode) && ZlibStep(buffer, kCodecDecode) ? 1 : 0;
    return 0;
}

// Encoding does not fail for want of compression: when that is off or yields nothing, the bytes
// are stored under method 0.
int PacketCodec::ZlibStep(ByteBuffer* buffer, int direction)
{
    const unsigned n = buffer->GetLength();
    if (direction == kCodecEncode) {
        ByteBuffer packed;
        if (compressFlags_ != 0 && zlib_.Process(buffer->GetAt(0), n, &packed, compressFlags_ | kCodecEncode)) {
            const unsigned m = packed.GetLength();
            buffer->Swap(packed);
            // The direction bits are taken out, because the decoder compares the method with
            // kMethodZlib alone.
            PutStageHeader(buffer, DWORD(compressFlags_ & ~(kCodecEncode | kCodecDecode)), n, m);
            return 1;
        }
        PutStageHeader(buffer, 0, n, n);
        return 1;
    }
    if (direction != kCodecDecode || n < kStageHeaderSize)
        return 0;
    const StageHeader h = ReadStageHeader(buffer->GetAt(0));
    const unsigned rest = n - kStageHeaderSize;
    // Stored bytes need only lose their header; its lengths are not compared here.
    if (h.method == 0) {
        buffer->Discard(kStageHeaderSize);
        return 1;
    }
    if (h.method != DWORD(kMethodZlib) || h.encodedLength != rest)
        return 0;
    // Output past the announced length fails even when it is below the general maximum.
    const unsigned limit = h.inputLength < kMaxMessageBody ? h.inputLength : kMaxMessageBody;
    ByteBuffer plain;
    // The input still lies in the buffer, so the output needs one of its own, swapped in only on
    // success.
    if (!zlib_.Process(buffer->GetAt(kStageHeaderSize), rest, &plain, kMethodZlib | kCodecDecode, limit, limit))
        return 0;
    buffer->Swap(plain);
    return 1;
}

// Both directions work in the buffer itself, without a second one for the output.
int PacketCodec::AesStep(ByteBuffer* buffer, int direction)
{
    const unsigned n = buffer->GetLength();
    if (direction == kCodecEncode) {
        if (cipherFlags_ == 0) {
            PutStageHeader(buffer, 0, n, n);
            return 1;
        }
        unsigned m = 0;
        // Null input and output ask for the padded length alone.
        if (!aes_.Transform(key_, keyBits_, nullptr, n, nullptr, &m, cipherFlags_ | kCodecEncode))
            return 0;
        // Zero padding behind the bytes, the header in front, then the blocks
        // that hold bytes are enciphered where they lie; the zero block behind
        // a whole last block stays as it is.
        static const BYTE kZeros[AesCipher::kBlockSize] = {};
        // For n = 50, m is 64 and 14 zeros follow; for n = 48, m is also 64 and 16 zeros follow.
        if (buffer->Append(kZeros, m - n) != m - n)
            return 0;
        PutStageHeader(buffer, DWORD(cipherFlags_ & ~(kCodecEncode | kCodecDecode)), n, m);
        // PutStageHeader reports nothing, so the length shows whether the header went in.
        if (buffer->GetLength() != kStageHeaderSize + m)
            return 0;
        AesCipher cipher;
        if (!cipher.SetKey(key_, keyBits_))
            return 0;
        BYTE* blocks = buffer->GetAt(kStageHeaderSize);
        // Rounded up to blocks that hold bytes: 50 gives 65 / 16 = 4, while 48 gives 63 / 16 = 3
        // and leaves the fourth block as zeros.
        cipher.EncryptBlocks(blocks, blocks, (n + AesCipher::kBlockSize - 1) / AesCipher::kBlockSize);
        return 1;
    }
    if (direction != kCodecDecode || n < kStageHeaderSize)
        return 0;
    const StageHeader h = ReadStageHeader(buffer->GetAt(0));
    const unsigned rest = n - kStageHeaderSize;
    if (h.method == 0) {
        buffer->Discard(kStageHeaderSize);
        return 1;
    }
    // The announced lengths must match the bytes that are there, and the plain length may not
    // exceed them, so the Truncate below can only shorten the buffer.
    if (h.method != DWORD(kMethodAes) || h.encodedLength != rest || rest % AesCipher::kBlockSize != 0 ||
        h.inputLength > rest)
        return 0;
    AesCipher cipher;
    if (!cipher.SetKey(key_, keyBits_))
        return 0;
    // Deciphered 20 bytes down, over the header: every block is read before
    // anything is written over it.
    BYTE* base = buffer->GetAt(0);
    cipher.DecryptBlocks(base + kStageHeaderSize, base, rest / AesCipher::kBlockSize);
    // This also cuts off the 20 enciphered bytes that still lie behind the plain text, which has
    // moved down by the header's size.
    buffer->Truncate(h.inputLength);  // the padding goes
    return 1;
}

// Cuts the input into pieces of at most maximum bytes, each behind its own length word, and
// empties it. Cutting 2500 bytes at 1000 gives 1000, 1000 and 500, in 2512 bytes. Empty input
// gives 0 chunks, the same answer as refused arguments, which leave the input alone.
int ComposeChunks(ByteBuffer* input, ByteBuffer* output, unsigned maximum)
{
    if (!input || !output || maximum == 0)
        return 0;
    output->Clear();
    const unsigned n = input->GetLength();
    // One length word for each full piece and one for a remainder; when n is a multiple of
    // maximum, the last word's room stays unused.
    output->Reserve(n + 4 * (n / maximum + 1));
    int chunks = 0;
    for (unsigned done = 0; done < n;) {
        unsigned piece = n - done > maximum ? maximum : n - done;
        BYTE word[4];
        PutWord(word, piece);
        output->Append(word, 4);
        output->Append(input->GetAt(done), piece);
        done += piece;
        ++chunks;
    }
    input->Clear();
    return chunks;
}

namespace {

// Checks a chunk list as JoinChunks reads it (logging what is wrong) and
// gives the count of its chunks and of their bytes.
int CheckChunkList(const BYTE* input, unsigned n, int maximum, unsigned* total)
{
    // The result is 0 for an empty list as well as for a broken one, so callers treat both as
    // failure. The total is set only when the list holds up.
    int chunks = 0;
    unsigned at = 0;
    unsigned bytes = 0;
    // Up to 4 bytes at the end are ignored, since they could hold no more than a length word. at
    // never passes n, because each length is compared with the bytes left, so the subtraction
    // cannot wrap.
    while (n - at > 4) {
        const auto length = static_cast<std::int32_t>(GetWord(input + at));
        if (length > maximum) {
            LogPrintf("packet length error! len = %ld", static_cast<long>(length));
            return 0;
        }
        at += 4;
        // A negative length passes the test against the maximum and is caught here, before it is
        // used as unsigned.
        if (length < 0 || static_cast<unsigned>(length) > n - at) {
            LogPrintf("packet decompose error! len = %ld", static_cast<long>(length));
            return 0;
        }
        at += unsigned(length);
        bytes += unsigned(length);
        ++chunks;
    }
    *total = bytes;
    return chunks;
}

// Checks the whole list before copying, so the output is reserved once at its final size and stays
// empty when the list is broken.
int JoinChunkBytes(const BYTE* input, unsigned n, ByteBuffer* output, int maximum)
{
    output->Clear();
    unsigned total = 0;
    const int chunks = CheckChunkList(input, n, maximum, &total);
    if (!chunks)
        return 0;
    output->Reserve(total);
    // Must walk the list by the same condition as CheckChunkList, which has already vouched for
    // each length read here.
    for (unsigned at = 0; n - at > 4;) {
        const unsigned length = GetWord(input + at);
        at += 4;
        if (output->Append(input + at, length) != length) {
            LogPrintf("packet decompose error! len = %ld", static_cast<long>(length));
            return 0;
        }
        at += length;
    }
    return chunks;
}

// Reads the bytes of a checked chunk list as if they were joined.
class ChunkReader {
public:
    // Reads lengths without testing them, so the list must have passed CheckChunkList, and no more
    // bytes may be taken than its total.
    explicit ChunkReader(const BYTE* list) : next_(list) {}

    // The bytes that follow at once in the current chunk (at least one).
    const BYTE* Here(unsigned* available)
    {
        // A loop and not a single test, because chunks of length 0 are skipped. With no bytes left
        // in the list it would run past the end, so callers count what they take.
        while (left_ == 0) {
            left_ = GetWord(next_);
            at_ = next_ + 4;
            next_ = at_ + left_;
        }
        *available = left_;
        return at_;
    }
    // n may not exceed what the last Here reported.
    void Skip(unsigned n)
    {
        at_ += n;
        left_ -= n;
    }
    // Gathers bytes across chunk borders: with 5 left in the current chunk, taking 16 copies 5 and
    // then 11 from the next.
    void Take(BYTE* out, unsigned n)
    {
        while (n) {
            unsigned available = 0;
            const BYTE* p = Here(&available);
            const unsigned piece = n < available ? n : available;
            std::memcpy(out, p, piece);
            Skip(piece);
            out += piece;
            n -= piece;
        }
    }

private:
    // The length word of the chunk behind the current one.
    const BYTE* next_;
    // The next unread byte of the current chunk, of which left_ are still to come.
    const BYTE* at_ = nullptr;
    unsigned left_ = 0;
};

}  // namespace

// Returns the number of chunks joined, or 0. The output is cleared before the input is read, so
// the two must be different buffers.
int JoinChunks(ByteBuffer* input, ByteBuffer* output, int maximum)
{
    if (!input || !output)
        return 0;
    return JoinChunkBytes(input->GetAt(0), input->GetLength(), output, maximum);
}

void WriteMessageBody(const MessageRecord& record, ByteBuffer* out)
{
    BYTE head[kMessageHeadWireSize];
    WriteMessageHead(record, head);
    out->Clear();
    const unsigned length = record.length > 0 && record.data ? unsigned(record.length) : 0;
    // The 64 bytes on top exceed what both stages can add without compression: two headers of 20
    // and up to 16 of padding, 56 in all.
    out->Reserve(kMessageHeadWireSize + length + 64);
    out->Append(head, kMessageHeadWireSize);
    if (length)
        out->Append(record.data, length);
}

namespace {

// The stored compression header and the message head: three whole blocks,
// so the data blocks are enciphered straight from the record.
constexpr unsigned kBodyLead = kStageHeaderSize + kMessageHeadWireSize;
static_assert(kBodyLead % AesCipher::kBlockSize == 0);

unsigned RecordDataLength(const MessageRecord& record)
{
    return record.length > 0 && record.data ? unsigned(record.length) : 0;
}

}  // namespace

// The exact number of bytes that EncodeMessageBody writes, which the caller must provide; 0 for
// cipher flags without AES or a size past 32 bits. With 100 data bytes the plain part is 148;
// enciphered it becomes 160, and with the header 180. Without a cipher the result is 168.
unsigned EncodedBodySize(unsigned dataLength, int cipherFlags)
{
    if (cipherFlags != 0 && !(cipherFlags & kMethodAes))
        return 0;
    const unsigned plain = kBodyLead + dataLength;
    // Each unsigned sum is compared with one of its parts, since a wrapped sum comes out smaller.
    if (plain < dataLength)
        return 0;
    const unsigned blocks = cipherFlags ? plain - plain % AesCipher::kBlockSize + AesCipher::kBlockSize : plain;
    if (blocks < plain || blocks + kStageHeaderSize < blocks)
        return 0;
    return kStageHeaderSize + blocks;
}

// Writes in one pass what PacketCodec makes of a body with compression off, so the staged decode
// reads it as well. Returns 0 before anything is written when the size or the key is refused.
int EncodeMessageBody(const MessageRecord& record, const BYTE* key, int keyBits, int cipherFlags, BYTE* out)
{
    const unsigned length = RecordDataLength(record);
    const unsigned total = EncodedBodySize(length, cipherFlags);
    if (!out || total == 0)
        return 0;
    BYTE lead[kBodyLead];
    StageHeader stored;
    // The inner header covers the message head and data and, as nothing is compressed, gives the
    // same length twice.
    stored.inputLength = stored.encodedLength = DWORD(kMessageHeadWireSize + length);
    WriteStageHeader(stored, lead);
    WriteMessageHead(record, lead + kStageHeaderSize);
    StageHeader outer;
    outer.inputLength = kBodyLead + length;
    // The enciphered length includes the padding; inputLength above leaves it out, which tells the
    // receiver where the data ends.
    outer.encodedLength = total - kStageHeaderSize;
    BYTE* blocks = out + kStageHeaderSize;
    if (cipherFlags == 0) {
        WriteStageHeader(outer, out);
        std::memcpy(blocks, lead, kBodyLead);
        if (length)
            std::memcpy(blocks + kBodyLead, record.data, length);
        return 1;
    }
    AesCipher cipher;
    if (!cipher.SetKey(key, keyBits))
        return 0;
    outer.method = DWORD(cipherFlags & ~(kCodecEncode | kCodecDecode));
    WriteStageHeader(outer, out);
    // The lead ends on a block boundary, so the first data byte starts a block of its own.
    cipher.EncryptBlocks(lead, blocks, kBodyLead / AesCipher::kBlockSize);
    // For 100 data bytes, 6 whole blocks come from the record, and the last block holds 4 bytes
    // and 12 zeros.
    const unsigned whole = length / AesCipher::kBlockSize;
    if (whole)
        cipher.EncryptBlocks(record.data, blocks + kBodyLead, whole);
    EncipherLastBlock(cipher, record.data + whole * AesCipher::kBlockSize, length % AesCipher::kBlockSize,
                      blocks + kBodyLead + whole * AesCipher::kBlockSize);
    return 1;
}

namespace {

// Failed ends the decoding. NotThisWay is returned before anything is allocated, and the staged
// decode then starts again from the untouched buffer.
enum class FastDecode { Done, Failed, NotThisWay };

// The caller's new context (the reassembled form's first 24 bytes) and record
// (decoded's head and length, with a data block for its bytes, to be filled).
// False with nothing allocated when memory runs out.
bool NewDecodedMessage(const BYTE* contextBytes, const MessageRecord& decoded, MessageContext** context,
                       MessageRecord** record)
{
    auto* ctx = new (std::nothrow) MessageContext{};
    auto* rec = new (std::nothrow) MessageRecord{};
    const auto n = std::size_t(decoded.length > 0 ? decoded.length : 0);
    unsigned char* data = n ? NewMessageData(n) : nullptr;
    // All three allocations are tried before the test, so one cleanup covers every mix of
    // failures; deleting null does nothing.
    if (!ctx || !rec || (n && !data)) {
        delete ctx;
        delete rec;
        delete[] data;
        return false;
    }
    std::memcpy(ctx, contextBytes, kMessageContextSize);
    *rec = decoded;
    // Must follow the copy of decoded, whose own data pointer is null and would overwrite it.
    rec->data = data;
    *context = ctx;
    *record = rec;
    return true;
}

// The enciphered, uncompressed message deciphered from the chunks straight
// into its data block. Anything else is left to the staged decode.
FastDecode DecodeEnciphered(const BYTE* buffer, unsigned length, MessageContext** context, MessageRecord** record,
                            const BYTE* key, int keyBits, int maximumChunk)
{
    const BYTE* list = buffer + kMessageContextSize;
    unsigned total = 0;
    if (!CheckChunkList(list, length - kMessageContextSize, maximumChunk, &total))
        return FastDecode::Failed;
    // Below 20 + 48 = 68 bytes the two Take calls would run past the list.
    if (total < kStageHeaderSize + kBodyLead)
        return FastDecode::NotThisWay;
    ChunkReader reader(list);
    BYTE bytes[kBodyLead];
    reader.Take(bytes, kStageHeaderSize);
    const StageHeader outer = ReadStageHeader(bytes);
    // Covers bodies stored without a cipher; the staged decode also refuses unknown methods.
    if (outer.method != DWORD(kMethodAes))
        return FastDecode::NotThisWay;
    const unsigned rest = total - kStageHeaderSize;
    // The same conditions as in AesStep, so both ways refuse the same headers.
    if (outer.encodedLength != rest || rest % AesCipher::kBlockSize != 0 || outer.inputLength > rest)
        return FastDecode::Failed;
    if (outer.inputLength < kBodyLead)
        return FastDecode::NotThisWay;
    AesCipher cipher;
    if (!cipher.SetKey(key, keyBits))
        return FastDecode::Failed;
    BYTE lead[kBodyLead];
    reader.Take(bytes, kBodyLead);
    cipher.DecryptBlocks(bytes, lead, kBodyLead / AesCipher::kBlockSize);
    // A nonzero method in the inner header means that the bytes behind it are not the message
    // head.
    if (ReadStageHeader(lead).method != 0)
        return FastDecode::NotThisWay;  // compressed
    MessageRecord decoded{};
    // Measured against the plain length, so padding cannot pass for data. As the enciphered part
    // is whole blocks, this also guarantees that the reads below stay inside the list, the last
    // partial block included.
    if (!ReadMessageHead(lead + kStageHeaderSize, &decoded) ||
        unsigned(decoded.length) > outer.inputLength - kBodyLead)
        return FastDecode::Failed;
    if (!NewDecodedMessage(buffer, decoded, context, record))
        return FastDecode::Failed;
    const unsigned n = unsigned(decoded.length);
    BYTE* out = (*record)->data;
    for (unsigned whole = n / AesCipher::kBlockSize; whole;) {
        unsigned available = 0;
        const BYTE* in = reader.Here(&available);
        // Blocks that lie whole in the current chunk are deciphered from where they are. With 100
        // bytes available that makes 6 blocks, and the 4 bytes left over start a block that
        // straddles.
        if (available >= unsigned(AesCipher::kBlockSize)) {
            const unsigned blocks = available / AesCipher::kBlockSize < whole ? available / AesCipher::kBlockSize
                                                                              : whole;
            cipher.DecryptBlocks(in, out, blocks);
            reader.Skip(blocks * AesCipher::kBlockSize);
            out += blocks * AesCipher::kBlockSize;
            whole -= blocks;
        } else {
            BYTE block[AesCipher::kBlockSize];
            reader.Take(block, AesCipher::kBlockSize);  // one that straddles two chunks
            cipher.DecryptBlock(block, out);
            out += AesCipher::kBlockSize;
            --whole;
        }
    }
    // The data block has room for exactly n bytes, so the last block is deciphered aside and only
    // its data bytes are copied: 4 of 16 when n is 100.
    if (n % AesCipher::kBlockSize) {
        BYTE block[AesCipher::kBlockSize];
        BYTE plain[AesCipher::kBlockSize];
        reader.Take(block, AesCipher::kBlockSize);
        cipher.DecryptBlock(block, plain);
        std::memcpy(out, plain, n % AesCipher::kBlockSize);
    }
    return FastDecode::Done;
}

}  // namespace

// Expects the 24-byte context followed by a chunk list. On 1 the caller owns the new context and
// record and frees them with FreeDecodedMessage; on 0 neither pointer has been set.
int DecodeMessage(const BYTE* buffer, int length, MessageContext** context, MessageRecord** record,
                  const BYTE* key, int keyBits, int cipherFlags, int compressFlags, int maximumChunk)
{
    if (!buffer || !context || !record || length < int(kMessageContextSize))
        return 0;
    switch (DecodeEnciphered(buffer, unsigned(length), context, record, key, keyBits, maximumChunk)) {
    case FastDecode::Done:
        return 1;
    case FastDecode::Failed:
        return 0;
    case FastDecode::NotThisWay:
        break;
    }
    // Kept per thread: the socket thread decodes every message, and a fresh
    // block for each large one costs more than the work on it.
    static thread_local ByteBuffer body;
    if (!JoinChunkBytes(buffer + kMessageContextSize, unsigned(length) - kMessageContextSize, &body, maximumChunk))
        return 0;
    PacketCodec codec(key, keyBits, cipherFlags, compressFlags);
    if (!codec.Transform(&body, kCodecDecode))
        return 0;
    if (body.GetLength() < kMessageHeadWireSize)
        return 0;
    MessageRecord decoded{};
    // The message's length may be smaller than what follows the head, and further bytes are
    // ignored; a larger one would make the copy read past the body.
    if (!ReadMessageHead(body.GetAt(0), &decoded) ||
        unsigned(decoded.length) > body.GetLength() - kMessageHeadWireSize)
        return 0;
    if (!NewDecodedMessage(buffer, decoded, context, record))
        return 0;
    if (decoded.length)
        std::memcpy((*record)->data, body.GetAt(kMessageHeadWireSize), std::size_t(decoded.length));
    return 1;
}

void FreeDecodedMessage(MessageContext* context, MessageRecord* record)
{
    // The data goes first, because its pointer lives in the record. Either argument may be null.
    FreeMessageData(record);
    delete record;
    delete context;
}
