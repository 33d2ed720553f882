/*
 * Expands the stored planes of a picture frame into buffers owned by the caller and merges a
 * colour or index plane with its alpha plane. One template does the run decoding for one-byte and
 * three-byte units, and the switched form only picks between zlib and the two run forms. A decoder
 * that returns false may already have written part of the output, so the buffer counts only after
 * true.
 */
#include "engine/foundation/pps_planes.h"

#include <cstring>
#include <zlib.h>

#include "engine/foundation/pps_format.h"

namespace {

// Run decoding over units of Unit bytes. Every count is checked against what
// is left of the input and of the output before any byte moves.
template <std::size_t Unit>
bool DecodeRuns(const std::uint8_t* data, std::size_t length, std::uint8_t* out, std::size_t limit)
{
    std::size_t in = 0;
    std::size_t written = 0;
    while (in < length) {
        std::uint8_t control = data[in++];
        int opcode = control & 3;
        std::size_t count = control >> 2;
        if (opcode >= 2) {
            if (in >= length)
                return false;
            // Control byte 0x06 is opcode 2 with n = 1; a next byte of 2 makes it 1 + 64 * 2 = 129
            // units.
            count += 64 * std::size_t{data[in++]};
        }
        std::size_t bytes = count * Unit;
        // The subtraction cannot wrap, because written never passes limit.
        if (bytes > limit - written)
            return false;
        if (opcode == 0 || opcode == 2) {
            // A copy run takes its unit from the input even when its count is 0.
            if (length - in < Unit)
                return false;
            const std::uint8_t* unit = data + in;
            in += Unit;
            if constexpr (Unit == 1) {
                std::memset(out + written, unit[0], bytes);
            } else {
                for (std::size_t i = 0; i < count; ++i)
                    std::memcpy(out + written + i * Unit, unit, Unit);
            }
        } else {
            if (length - in < bytes)
                return false;
            std::memcpy(out + written, data + in, bytes);
            in += bytes;
        }
        written += bytes;
    }
    return written == limit;
}

}  // namespace

bool DecodeByteRuns(const std::uint8_t* data, std::size_t length, std::uint8_t* out, std::size_t limit)
{
    return DecodeRuns<1>(data, length, out, limit);
}

bool DecodePixelRuns(const std::uint8_t* data, std::size_t length, std::uint8_t* out, std::size_t limit)
{
    return DecodeRuns<3>(data, length, out, limit);
}

bool DecodeZlibPlane(const std::uint8_t* data, std::size_t length, std::uint8_t* out, std::size_t limit)
{
    // uLong can be 32 bits wide, so larger sizes would be cut by the casts below.
    if (length > UINT32_MAX || limit > UINT32_MAX)
        return false;
    uLongf produced = static_cast<uLongf>(limit);
    // An empty plane has no stream to expand.
    if (limit == 0)
        return length == 0;
    int result = uncompress(out, &produced, data, static_cast<uLong>(length));
    // uncompress also returns Z_OK when the stream ends before the buffer is full, so the produced
    // size is compared too.
    return result == Z_OK && produced == limit;
}

bool DecodeSwitchedPlane(const std::uint8_t* data, std::size_t length, std::uint8_t* out, std::size_t limit,
                         std::uint16_t frameFlags)
{
    if (frameFlags & kPpsFrameZlib)
        return DecodeZlibPlane(data, length, out, limit);
    if (frameFlags & kPpsFrameIndex)
        return DecodeByteRuns(data, length, out, limit);
    return DecodePixelRuns(data, length, out, limit);
}

void InterleavePlanes(const std::uint8_t* first, const std::uint8_t* alpha, std::uint8_t* out, std::size_t pixels,
                      int kind)
{
    // This form reads alpha without a null test; only the four-byte form below may go without it.
    if (kind == 8) {
        for (std::size_t i = 0; i < pixels; ++i) {
            out[2 * i] = first[i];
            out[2 * i + 1] = alpha[i];
        }
        return;
    }
    for (std::size_t i = 0; i < pixels; ++i) {
        out[4 * i] = first[3 * i];
        out[4 * i + 1] = first[3 * i + 1];
        out[4 * i + 2] = first[3 * i + 2];
        out[4 * i + 3] = alpha ? alpha[i] : 255;
    }
}
