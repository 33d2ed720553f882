/*
 * Turns the bytes of a cursor file into pictures with hot spots and show times, and those into a
 * platform cursor. LoadEngineCursor reads the file and hands the bytes to ReadCursorFile, which
 * picks the reader by signature: RIFF with ACON goes to ReadAni, anything else to ReadIconFile.
 * ReadAni walks the nested chunks with ForEachChunk and gives the embedded icons back to
 * ReadIconFile, so still and animated cursors share one decoder. A failure at any stage ends as an
 * empty list, which becomes a null cursor.
 */
#include "engine/foundation/engine_cursor_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <functional>
#include <cstring>
#include <memory>
#include <string>

#include "engine/foundation/file_read.h"
#include "platform/gui/gdi.h"

namespace {

// The top byte is widened to unsigned first, since 0x80 or more shifted by 24 does not fit a
// signed int. The caller makes sure four bytes are there.
std::uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
int Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }

constexpr std::size_t kDirHeader = 6;
constexpr std::size_t kDirEntry = 16;

// A ".cur" or ".ico" file: the first picture of its directory, decoded by
// Qt's icon reader; a cursor's entry carries its hot spot.
bool ReadIconFile(const unsigned char* bytes, std::size_t size, CursorImage& out)
{
    // 22 bytes cover the header and the first entry, so the fixed offsets read below stay inside
    // the data.
    if (size < kDirHeader + kDirEntry || Le16(bytes) != 0)
        return false;
    int type = Le16(bytes + 2);
    if ((type != 1 && type != 2) || Le16(bytes + 4) < 1)
        return false;
    // A deep copy, because the type byte is patched next and the caller's bytes are const.
    QByteArray data(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    data[2] = 1;  // the icon reader takes the cursor's pictures as an icon's
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QImage image = reader.read();
    if (image.isNull())
        return false;
    out.image = image.convertToFormat(QImage::Format_ARGB32);
    const unsigned char* entry = bytes + kDirHeader;
    // An icon's entry keeps other values in these two fields, so only type 2 reads them. Entry
    // bytes 4 to 7 of 0A 00 0C 00 give the point (10, 12).
    out.hotspot = type == 2 ? QPoint(Le16(entry + 4), Le16(entry + 6)) : QPoint(0, 0);
    // A hot spot outside the picture resets both coordinates: x = 32 in a picture 32 wide gives
    // (0, 0).
    if (out.hotspot.x() >= out.image.width() || out.hotspot.y() >= out.image.height())
        out.hotspot = QPoint(0, 0);
    return true;
}

// A view into the file's bytes; it owns nothing and is valid only as long as that buffer.
struct Chunk {
    const unsigned char* data;
    std::size_t size;
};

// The chunks of a RIFF list body, each checked against the body.
bool ForEachChunk(const unsigned char* body, std::size_t size,
                  const std::function<bool(const char* id, Chunk chunk)>& visit)
{
    std::size_t at = 0;
    while (at + 8 <= size) {
        std::uint32_t length = Le32(body + at + 4);
        // Compared by subtraction so that a huge length cannot wrap around; the loop condition
        // keeps the right side from going below zero.
        if (length > size - at - 8)
            return false;
        char id[5] = {};
        std::memcpy(id, body + at, 4);
        // A visitor that returns false ends the walk and makes it fail as a whole.
        if (!visit(id, Chunk{body + at + 8, length}))
            return false;
        // Chunks are padded to an even length: 5 data bytes advance by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return true;
}

bool ReadAni(const unsigned char* bytes, std::size_t size, std::vector<CursorImage>& steps)
{
    // The RIFF size counts from offset 8 and includes the four bytes of "ACON", so the chunks
    // start at 12 and take riffSize - 4 bytes. ReadCursorFile has already checked for 12 bytes, so
    // size - 8 cannot wrap.
    std::uint32_t riffSize = Le32(bytes + 4);
    if (riffSize < 4 || riffSize > size - 8)
        return false;
    std::vector<CursorImage> frames;
    std::vector<std::uint32_t> rates, sequence;
    std::uint32_t frameCount = 0, stepCount = 0, displayRate = 0, attributes = 0;
    bool header = false;
    bool ok = ForEachChunk(bytes + 12, riffSize - 4, [&](const char* id, Chunk chunk) {
        if (std::strcmp(id, "anih") == 0) {
            if (chunk.size < 36)
                return false;
            frameCount = Le32(chunk.data + 4);
            stepCount = Le32(chunk.data + 8);
            displayRate = Le32(chunk.data + 28);
            attributes = Le32(chunk.data + 32);
            header = true;
        } else if (std::strcmp(id, "rate") == 0 || std::strcmp(id, "seq ") == 0) {
            auto& list = id[0] == 'r' ? rates : sequence;
            for (std::size_t i = 0; i + 4 <= chunk.size; i += 4)
                list.push_back(Le32(chunk.data + i));
        } else if (std::strcmp(id, "LIST") == 0 && chunk.size >= 4 && std::memcmp(chunk.data, "fram", 4) == 0) {
            return ForEachChunk(chunk.data + 4, chunk.size - 4, [&](const char* sub, Chunk icon) {
                if (std::strcmp(sub, "icon") != 0)
                    return true;
                CursorImage frame;
                // One icon that cannot be decoded fails the whole animation, through both walks.
                if (!ReadIconFile(icon.data, icon.size, frame))
                    return false;
                frames.push_back(frame);
                return true;
            });
        }
        return true;
    });
    // Frames stored as raw bitmaps (attribute bit 0 clear) are not read.
    if (!ok || !header || !(attributes & 1) || frames.empty())
        return false;
    // The header may lower the number of usable frames but cannot raise it above those decoded.
    if (frameCount == 0 || frameCount > frames.size())
        frameCount = static_cast<std::uint32_t>(frames.size());
    // Without attribute bit 1 the steps are the frames in order, so there are no more steps than
    // frames. With it, frames may repeat, for example 8 steps over 3 frames.
    if (stepCount == 0 || (!(attributes & 2) && stepCount > frameCount))
        stepCount = frameCount;
    if (stepCount > 65535)
        return false;
    for (std::uint32_t i = 0; i < stepCount; ++i) {
        // Steps beyond the end of the sequence list fall back to the frame of their own number.
        std::uint32_t frame = (attributes & 2) && i < sequence.size() ? sequence[i] : i;
        if (frame >= frameCount)
            return false;
        std::uint32_t jiffies = i < rates.size() ? rates[i] : displayRate;
        if (jiffies == 0)
            jiffies = 1;  // no busy loop
        // One hour at most; 216000 * 1000 still fits 32 bits in the conversion below.
        if (jiffies > 60 * 3600)
            jiffies = 60 * 3600;
        CursorImage step = frames[frame];
        // Jiffies are sixtieths of a second, and the division rounds down: 10 jiffies give 166 ms.
        step.time = jiffies * 1000 / 60;
        steps.push_back(step);
    }
    return true;
}

}  // namespace

std::vector<CursorImage> ReadCursorFile(const unsigned char* bytes, std::size_t size)
{
    std::vector<CursorImage> steps;
    if (!bytes || size < 12)
        return steps;
    if (std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "ACON", 4) == 0) {
        // ReadAni may fail after adding some steps, so they are dropped to keep the result whole
        // or empty.
        if (!ReadAni(bytes, size, steps))
            steps.clear();
        return steps;
    }
    CursorImage still;
    if (ReadIconFile(bytes, size, still))
        steps.push_back(still);
    return steps;
}

HCURSOR LoadEngineCursor(const char* path)
{
    if (!path || !*path)
        return nullptr;
    // ReadWholeFile rewrites the slashes in the text it is given, so it gets a private copy.
    std::string copy = path;
    DWORD length = 0;
    std::unique_ptr<char[]> bytes(ReadWholeFile(copy.data(), &length));
    if (!bytes)
        return nullptr;
    std::vector<CursorImage> steps = ReadCursorFile(reinterpret_cast<const unsigned char*>(bytes.get()), length);
    if (steps.empty())
        return nullptr;
    // The frames point into the pixels held by steps, which therefore has to live until the cursor
    // is created.
    std::vector<CURSORFRAME> frames;
    for (const auto& s : steps)
        frames.push_back(CURSORFRAME{s.image.constBits(), s.image.width(), s.image.height(),
                                     POINT{s.hotspot.x(), s.hotspot.y()}, s.time});
    return CreateCursorFromFrames(frames.data(), static_cast<int>(frames.size()));
}
