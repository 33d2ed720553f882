/*
 * Builds packages and palettes as byte vectors, with numbers in little-endian order. EncodePps
 * checks the picture, writes a fixed header, then the palette's name or entries, then each frame
 * behind a small header of its own. For codecs above 2 a frame is first split into a colour or
 * index plane and an alpha plane, which are packed separately by the run coder or zlib. Breaches
 * of the checked limits throw EncodeError before anything is returned.
 */
#include "tools/pps/pps_encoder.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace pps {
namespace {

constexpr int kMaxShort = 63;
// A long count has 6 bits in the control byte and 8 in the next, so it ends at 16383.
constexpr int kMaxLong = 63 + 64 * 255;

void Put16(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& out, std::uint32_t v)
{
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

// One control group: opcode 0/1 with a short count, 2/3 with a long one.
void PutControl(Bytes& out, int opcode, int count)
{
    // The opcode takes the low two bits. Opcode 1 with count 5 gives the single byte 21; with
    // count 100 it gives 147 (36 * 4 + 3) and then 1, as 100 is 36 + 1 * 64.
    if (count <= kMaxShort) {
        out.push_back(static_cast<std::uint8_t>((count << 2) | opcode));
    } else {
        out.push_back(static_cast<std::uint8_t>(((count % 64) << 2) | (opcode + 2)));
        out.push_back(static_cast<std::uint8_t>(count / 64));
    }
}

// Runs of three or more equal units become repeats, the rest literals.
Bytes EncodeRuns(const std::uint8_t* data, std::size_t units, std::size_t unit)
{
    Bytes out;
    auto same = [&](std::size_t a, std::size_t b) { return std::memcmp(data + a * unit, data + b * unit, unit) == 0; };
    std::size_t i = 0;
    std::size_t literalStart = 0;
    // Writes the pending units from literalStart up to end in groups the control can count: 20000
    // literals become 16383 and 3617. With none pending it writes nothing.
    auto flushLiterals = [&](std::size_t end) {
        while (literalStart < end) {
            int count = static_cast<int>(std::min<std::size_t>(end - literalStart, kMaxLong));
            PutControl(out, 1, count);
            out.insert(out.end(), data + literalStart * unit, data + (literalStart + count) * unit);
            literalStart += static_cast<std::size_t>(count);
        }
    };
    while (i < units) {
        std::size_t run = 1;
        while (i + run < units && run < static_cast<std::size_t>(kMaxLong) && same(i, i + run))
            ++run;
        // In single bytes a pair costs two bytes either way and could split a literal group, so it
        // stays pending: i moves on while literalStart does not. No longer run can start inside
        // the skipped units, as the next one differs. The bytes A A A B become 12, A, 5, B.
        if (run >= 3) {
            flushLiterals(i);
            PutControl(out, 0, static_cast<int>(run));
            out.insert(out.end(), data + i * unit, data + (i + 1) * unit);
            i += run;
            literalStart = i;
        } else {
            i += run;
        }
    }
    flushLiterals(units);
    return out;
}

struct Planes {
    Bytes first, alpha;
};

// Splits a frame's pixels into the first plane and the alpha plane.
Planes SplitPlanes(const Picture& picture, const Bytes& pixels)
{
    Planes planes;
    // Mask 0x6 covers the global (2) and own (4) palette flags. The loop indexes pixels without a
    // bounds check, so the caller must have matched its size to the frame first.
    bool paletted = picture.flags & 0x6;
    bool alpha = picture.flags & 0x8;
    std::size_t count = std::size_t{picture.width} * picture.height;
    for (std::size_t i = 0; i < count; ++i) {
        if (paletted && alpha) {
            planes.first.push_back(pixels[2 * i]);
            planes.alpha.push_back(pixels[2 * i + 1]);
        } else if (paletted) {
            planes.first.push_back(pixels[i]);
        } else {
            planes.first.insert(planes.first.end(), pixels.begin() + 4 * i, pixels.begin() + 4 * i + 3);
            if (alpha)
                planes.alpha.push_back(pixels[4 * i + 3]);
        }
    }
    return planes;
}

Bytes RunsOf(const Bytes& plane, bool paletted)
{
    // Colours repeat as whole three-byte pixels, hence the division; indices repeat as single
    // bytes.
    return paletted ? EncodeByteRuns(plane.data(), plane.size()) : EncodePixelRuns(plane.data(), plane.size() / 3);
}

}  // namespace

int PixelSizeOf(std::uint32_t flags)
{
    if (!(flags & 0x6))
        return 4;
    return (flags & 0x8) ? 2 : 1;
}

Bytes EncodeByteRuns(const std::uint8_t* data, std::size_t length) { return EncodeRuns(data, length, 1); }
Bytes EncodePixelRuns(const std::uint8_t* data, std::size_t pixels) { return EncodeRuns(data, pixels, 3); }

Bytes EncodeZlib(const std::uint8_t* data, std::size_t length, int level)
{
    // compressBound gives the most the output can need. compress2 then sets size to the bytes
    // really written, and the vector is cut to that.
    uLongf size = compressBound(static_cast<uLong>(length));
    Bytes out(size);
    if (compress2(out.data(), &size, data, static_cast<uLong>(length), level) != Z_OK)
        throw EncodeError("zlib refused the plane");
    out.resize(size);
    return out;
}

Bytes EncodePps(const Picture& picture)
{
    if (picture.codec < 1 || picture.codec > 6)
        throw EncodeError("codec must be 1 to 6");
    if (picture.frames.empty() || picture.frames.size() > 65535)
        throw EncodeError("a package holds 1 to 65535 frames");
    if (picture.width == 0 || picture.height == 0)
        throw EncodeError("width and height must not be 0");
    const bool global = picture.flags & 0x2;
    // The global palette wins if both flags are set; own entries are then neither checked nor
    // written.
    const bool own = (picture.flags & 0x4) && !global;
    if (global && picture.paletteName.size() > 31)
        throw EncodeError("a palette name has at most 31 characters");
    if (own && (picture.palette.size() % 3 != 0 || picture.palette.size() > 256 * 3))
        throw EncodeError("an own palette holds at most 256 triplets");
    const int pixelSize = PixelSizeOf(picture.flags);
    const std::size_t frameBytes = std::size_t{picture.width} * picture.height * pixelSize;
    // Computed in 64 bits because the header has only 32 for it. With at least one frame, passing
    // this test also means that frameBytes fits its 32-bit field in the frame header.
    const std::uint64_t total = std::uint64_t{frameBytes} * picture.frames.size();
    if (total > 0xffffffffu)
        throw EncodeError("the decoded pictures exceed 4 GiB");
    int colourCount = picture.colourCount;
    // A negative count asks for a derived one: an own palette of 48 bytes gives 16, a global one
    // 256, no palette 0.
    if (colourCount < 0)
        colourCount = own ? static_cast<int>(picture.palette.size() / 3) : (global ? 256 : 0);

    // The fixed header takes 32 bytes; the palette name or entries follow at once, then the first
    // frame, without padding.
    Bytes out = {'p', 'p', 's', static_cast<std::uint8_t>(picture.codec)};
    Put32(out, picture.flags);
    Put16(out, static_cast<std::uint32_t>(picture.frames.size()));
    Put16(out, picture.width);
    Put16(out, picture.height);
    Put16(out, 0);
    Put32(out, picture.colourKey);
    Put32(out, static_cast<std::uint32_t>(total));
    Put32(out, 0);
    Put16(out, static_cast<std::uint32_t>(colourCount));
    Put16(out, 0);
    if (global) {
        // The limit of 31 characters leaves at least one zero at the end of this field.
        char name[32] = {};
        std::memcpy(name, picture.paletteName.data(), picture.paletteName.size());
        out.insert(out.end(), name, name + sizeof name);
    } else if (own) {
        out.insert(out.end(), picture.palette.begin(), picture.palette.end());
    }

    const bool paletted = picture.flags & 0x6;
    const bool alpha = picture.flags & 0x8;
    const std::uint16_t frameFlags = static_cast<std::uint16_t>((paletted ? 0x1 : 0) | (alpha ? 0x4 : 0));
    for (const Frame& frame : picture.frames) {
        if (frame.pixels.size() != frameBytes)
            throw EncodeError("a frame's pixels do not match width * height * pixel size");
        Bytes first, second;
        std::uint16_t flags = frameFlags;
        switch (picture.codec) {
        case 1:
            // Raw frames keep alpha between the other bytes, so the second plane stays empty.
            first = frame.pixels;
            break;
        case 2:
            break;
        default: {
            Planes planes = SplitPlanes(picture, frame.pixels);
            if (picture.codec == 5) {
                first = EncodeZlib(planes.first.data(), planes.first.size(), picture.zlibLevel);
            } else if (picture.codec == 6) {
                Bytes runs = frame.firstPlane == FirstPlane::Zlib ? Bytes{} : RunsOf(planes.first, paletted);
                Bytes packed = frame.firstPlane == FirstPlane::Runs
                                   ? Bytes{}
                                   : EncodeZlib(planes.first.data(), planes.first.size(), picture.zlibLevel);
                // A forced choice has to be honoured before sizes are compared, because the coder
                // left out yields an empty plane. On equal sizes the runs win. The 0x20 set below
                // is a frame flag that marks zlib, unlike the package flag 0x20 for the trailer.
                bool useZlib = frame.firstPlane == FirstPlane::Zlib ||
                               (frame.firstPlane == FirstPlane::Smaller && packed.size() < runs.size());
                first = useZlib ? packed : runs;
                if (useZlib)
                    flags |= 0x20;
            } else {
                first = RunsOf(planes.first, paletted);
            }
            if (alpha)
                second = picture.codec == 3 ? EncodeByteRuns(planes.alpha.data(), planes.alpha.size())
                                            : EncodeZlib(planes.alpha.data(), planes.alpha.size(), picture.zlibLevel);
        }
        }
        // This header takes 20 bytes. The two packed sizes tell where the alpha plane and the next
        // frame begin; the decoded size is written even for codec 2, whose frames carry no data.
        Put16(out, flags);
        Put16(out, 0);
        Put32(out, static_cast<std::uint32_t>(frame.time));
        Put32(out, static_cast<std::uint32_t>(first.size()));
        Put32(out, static_cast<std::uint32_t>(second.size()));
        Put32(out, static_cast<std::uint32_t>(frameBytes));
        out.insert(out.end(), first.begin(), first.end());
        out.insert(out.end(), second.begin(), second.end());
    }
    if (picture.flags & 0x20)
        Put32(out, picture.trailer);
    return out;
}

Bytes EncodeQuad(const std::string& name, const Bytes& triplets)
{
    if (name.size() > 31)
        throw EncodeError("a palette name has at most 31 characters");
    if (triplets.size() % 3 != 0 || triplets.size() > 256 * 3)
        throw EncodeError("a palette holds at most 256 triplets");
    // The name field is zero-filled to 32 bytes, so 16 colours give 32 + 2 + 48 = 82 bytes.
    Bytes out(32, 0);
    std::memcpy(out.data(), name.data(), name.size());
    Put16(out, static_cast<std::uint32_t>(triplets.size() / 3));
    out.insert(out.end(), triplets.begin(), triplets.end());
    return out;
}

}  // namespace pps
