/*
 * Rebuilds a picture from a pps file held in memory. DecodePps reads the fixed header and the
 * palette or its name, then walks the frames twice: the first pass checks that all headers and
 * data lie inside the file, the second fills one stacked buffer. Raw frames are copied, while
 * DecodeCodedFrame picks a decoder for each plane by codec and joins the planes into pixels. The
 * second pass relies on the first and does not repeat its length checks.
 */
#include "engine/foundation/pps_decoder.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/foundation/pps_format.h"
#include "engine/foundation/pps_planes.h"

namespace {

struct PpsHeader {
    int codec;
    DWORD flags;
    WORD frameCount, width, height;
    DWORD colourKey, totalSize;
    WORD colourCount;
};

struct FrameHeader {
    WORD flags;
    std::int32_t time;
    DWORD length1, length2, decodedSize;
};

PpsHeader ReadHeader(const BYTE* p)
{
    // The braces fill the fields by position, so this list and the order of members in PpsHeader
    // must change together.
    return PpsHeader{p[3],           ReadLe32(p + 4),  ReadLe16(p + 8),  ReadLe16(p + 10), ReadLe16(p + 12),
                     ReadLe32(p + 16), ReadLe32(p + 20), ReadLe16(p + 28)};
}

FrameHeader ReadFrameHeader(const BYTE* p)
{
    // The time starts at offset 4; bytes 2 and 3 are skipped.
    return FrameHeader{ReadLe16(p), static_cast<std::int32_t>(ReadLe32(p + 4)), ReadLe32(p + 8), ReadLe32(p + 12),
                       ReadLe32(p + 16)};
}

// Bytes per pixel a frame's flags make.
int FramePixelSize(WORD frameFlags)
{
    // Alpha adds a byte only to index pixels. Direct-colour pixels take 4 bytes with or without
    // it.
    if (frameFlags & kPpsFrameIndex)
        return (frameFlags & kPpsFrameAlpha) ? 2 : 1;
    return 4;
}

// Decodes one frame of codec 3 to 6 into out (pixels * pixel size bytes).
// work is reused from frame to frame for two-plane frames.
bool DecodeCodedFrame(const BYTE* data, const FrameHeader& frame, int codec, std::size_t pixels, BYTE* out,
                      std::vector<BYTE>& work)
{
    // The second plane follows the first directly: with length1 100 and length2 40 it occupies
    // bytes 100 to 139 of the data.
    const BYTE* alphaData = data + frame.length1;
    bool index = frame.flags & kPpsFrameIndex;
    bool hasAlpha = frame.flags & kPpsFrameAlpha;
    // The default case serves kPpsSwitched, the one codec of the accepted range not named above
    // it.
    auto firstPlane = [&](BYTE* to, std::size_t limit) {
        switch (codec) {
        case kPpsRuns:
        case kPpsRunsZlibAlpha:
            return index ? DecodeByteRuns(data, frame.length1, to, limit)
                         : DecodePixelRuns(data, frame.length1, to, limit);
        case kPpsZlib:
            return DecodeZlibPlane(data, frame.length1, to, limit);
        default:
            return DecodeSwitchedPlane(data, frame.length1, to, limit, frame.flags);
        }
    };
    // Only kPpsRuns stores its alpha as byte runs; the other coded frames keep it as a zlib plane,
    // even where the first plane is runs.
    auto alphaPlane = [&](BYTE* to) {
        if (codec == kPpsRuns)
            return DecodeByteRuns(alphaData, frame.length2, to, pixels);
        return DecodeZlibPlane(alphaData, frame.length2, to, pixels);
    };
    // A lone index plane already has the final layout, so it is decoded straight into out without
    // the work buffer.
    if (index && !hasAlpha)
        return firstPlane(out, pixels);
    // Direct colour has three bytes per pixel in its first plane: 100 pixels with alpha need 300 +
    // 100 bytes of work.
    std::size_t firstSize = index ? pixels : pixels * 3;
    work.resize(firstSize + (hasAlpha ? pixels : 0));
    // The pointer is taken after the resize, which may move the storage.
    BYTE* alpha = hasAlpha ? work.data() + firstSize : nullptr;
    if (!firstPlane(work.data(), firstSize) || (hasAlpha && !alphaPlane(alpha)))
        return false;
    InterleavePlanes(work.data(), alpha, out, pixels, index ? 8 : 32);
    return true;
}

// The picture as it is built; handed to the caller only when whole.
struct Decoded {
    std::unique_ptr<BYTE[]> pixels, palette;
    std::unique_ptr<std::int32_t[]> times;
};

}  // namespace

DWORD DecodePps(const BYTE* bytes, std::size_t size, ImageData& image, std::string* paletteName, std::string* error)
{
    // Each refusal goes through here. The 0 it returns is unambiguous, because zero dimensions and
    // frame counts are refused and a decoded picture therefore has a size above 0.
    auto fail = [&](const char* why) -> DWORD {
        if (error)
            *error = why;
        return 0;
    };
    if (!bytes || size < kPpsHeaderSize)
        return fail("文件头不完整");
    if (std::memcmp(bytes, "pps", 3) != 0)
        return fail("不是pps文件");
    const PpsHeader header = ReadHeader(bytes);
    if (header.frameCount == 0)
        return fail("帧数为0");
    if (header.width == 0 || header.height == 0)
        return fail("宽或高为0");

    ImageData result;
    result.resId = image.resId;
    result.width = header.width;
    result.height = header.height;
    result.frameCount = header.frameCount;
    result.flags = header.flags;
    result.colourKey = header.colourKey;
    result.colourCount = header.colourCount;
    // FrameBytes depends on the width, height and flags set above, so it cannot be called earlier.
    const std::size_t frameBytes = FrameBytes(result);
    const std::uint64_t total = std::uint64_t{frameBytes} * header.frameCount;
    // The product is 64 bits wide, so a size beyond 32 bits cannot wrap into a match. Two paletted
    // frames of 640 by 480 without alpha must state 614400.
    if (total != header.totalSize)
        return fail("解码总长度与尺寸不符");

    Decoded decoded;
    // Never passes size: each advance in the checking pass follows a test against size - at, which
    // therefore cannot wrap.
    std::size_t at = kPpsHeaderSize;
    std::string name;
    // The global flag is tested first, as in OwnsPalette: with both flags set a palette name is
    // read and no palette is allocated.
    if (header.flags & kImageGlobalPalette) {
        if (size - at < kPpsPaletteNameSize)
            return fail("调色板名超出文件");
        const char* text = reinterpret_cast<const char*>(bytes + at);
        // The terminator must lie within the field, because the assignment to name reads up to it.
        if (!std::memchr(text, 0, kPpsPaletteNameSize))
            return fail("调色板名未结束");
        name = text;
        at += kPpsPaletteNameSize;
    } else if (header.flags & kImageOwnPalette) {
        if (header.colourCount > 256)
            return fail("调色板超过256色");
        std::size_t bytesOfPalette = std::size_t{header.colourCount} * 3;
        if (size - at < bytesOfPalette)
            return fail("调色板超出文件");
        decoded.palette.reset(new (std::nothrow) BYTE[256 * 3]());
        if (!decoded.palette)
            return fail("内存不足");
        std::memcpy(decoded.palette.get(), bytes + at, bytesOfPalette);
        at += bytesOfPalette;
    }
    if (IsPaletted(result) && header.colourCount > 256)
        return fail("调色板超过256色");
    // Without the transparent flag the stored key could still equal a real index; 256 matches
    // none.
    if (IsPaletted(result) && !(header.flags & kImageTransparent))
        result.colourKey = kNoTransparentIndex;

    // First the layout: every frame and the trailer must lie inside the file
    // before anything of the picture's size is allocated.
    const std::size_t framesStart = at;
    for (int k = 0; k < header.frameCount; ++k) {
        if (size - at < kPpsFrameHeaderSize)
            return fail("帧头超出文件");
        const FrameHeader frame = ReadFrameHeader(bytes + at);
        at += kPpsFrameHeaderSize;
        // Added in 64 bits: lengths of 0xffffffff and 2 would wrap to 1 in 32 bits and pass the
        // next test.
        const std::uint64_t dataLength = std::uint64_t{frame.length1} + frame.length2;
        if (size - at < dataLength)
            return fail("帧数据超出文件");
        if (frame.decodedSize != frameBytes)
            return fail("帧解码长度与图片不符");
        // A raw frame may carry more data than it needs; the copy takes frameBytes and the rest is
        // skipped.
        if (header.codec == kPpsRaw && dataLength < frameBytes)
            return fail("帧数据不足");
        // The frame's own flags decide how many bytes DecodeCodedFrame writes, while the buffer is
        // laid out by the picture's flags. A 4-byte frame in a 1-byte picture would run past its
        // slot.
        if (header.codec >= kPpsRuns && header.codec <= kPpsSwitched && FramePixelSize(frame.flags) != PixelSize(result))
            return fail("帧类型与图片不符");
        at += static_cast<std::size_t>(dataLength);
    }
    if (header.flags & kImageTrailer) {
        if (size - at < kPpsTrailerSize)
            return fail("文件尾缺失");
        DWORD trailer = ReadLe32(bytes + at);
        result.trailerHigh = HIWORD(trailer);
        result.trailerLow = LOWORD(trailer);
    }

    // Coded frames fill every byte (a plane that falls short is refused);
    // frames of codec 2 and unknown codecs store nothing and stay zero.
    const bool coded = header.codec == kPpsRaw || (header.codec >= kPpsRuns && header.codec <= kPpsSwitched);
    decoded.pixels.reset(coded ? new (std::nothrow) BYTE[header.totalSize] : new (std::nothrow) BYTE[header.totalSize]());
    if (!decoded.pixels)
        return fail("内存不足");
    if (header.flags & kImageFrameTimes) {
        decoded.times.reset(new (std::nothrow) std::int32_t[header.frameCount]());
        if (!decoded.times)
            return fail("内存不足");
    }

    const std::size_t pixels = std::size_t{header.width} * header.height;
    std::vector<BYTE> work;
    at = framesStart;
    for (int k = 0; k < header.frameCount; ++k) {
        const FrameHeader frame = ReadFrameHeader(bytes + at);
        at += kPpsFrameHeaderSize;
        BYTE* out = decoded.pixels.get() + frameBytes * static_cast<std::size_t>(k);
        const BYTE* data = bytes + at;
        // Frames of other codecs fall through both branches, but their times are still stored and
        // their data still skipped.
        if (header.codec == kPpsRaw)
            std::memcpy(out, data, frameBytes);
        else if (coded && !DecodeCodedFrame(data, frame, header.codec, pixels, out, work))
            return fail("帧数据损坏");
        if (decoded.times)
            decoded.times[k] = frame.time;
        // The same step as in the checking pass, so this walk visits exactly the offsets tested
        // there.
        at += std::size_t{frame.length1} + frame.length2;
    }

    result.bufferSize = header.totalSize;
    // Nothing can be refused any more, so the buffers pass from the smart pointers to the picture,
    // which must later be freed by its owner.
    result.pixels = decoded.pixels.release();
    result.palette = decoded.palette.release();
    result.frameTimes = decoded.times.release();
    if (paletteName)
        *paletteName = name;
    // Only resId survives from the previous contents; buffers image pointed to before are not
    // freed here.
    image = result;
    return header.totalSize;
}
