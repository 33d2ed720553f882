// Cursor files: static ".cur", animated ".ani", and the registry's cursor map.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "engine/foundation/engine_cursor_file.h"
#include "engine/foundation/resource_manager.h"
#include "platform/gui/gdi.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A ".cur" file: Qt writes the picture as an icon, the directory is then
// made a cursor's with its hot spot.
Bytes CursorFile(QRgb colour, int hotX, int hotY)
{
    // The picture is one solid colour apart from a transparent corner pixel, so a reader that
    // loses the transparency or mixes up two frames is noticed.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    // An ASSERT cannot be used here because it returns without a value, and this function has to
    // return one.
    EXPECT_TRUE(writer.write(image));
    Bytes bytes(data.begin(), data.end());
    // The type field at byte 2 is 1 for an icon and 2 for a cursor.
    bytes[2] = 2;
    // The directory entry starts at byte 6. Its fields at offsets 4 and 6, planes and bit count in
    // an icon, hold the hot spot in a cursor. Only the low bytes are written, so hotX and hotY
    // must stay within 0 to 255.
    bytes[6 + 4] = static_cast<unsigned char>(hotX);
    bytes[6 + 6] = static_cast<unsigned char>(hotY);
    return bytes;
}

// Appends the value with its low byte first, as RIFF files store numbers; 36 becomes 24 00 00 00
// in hex.
void Le32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Writes the four-character id without its closing zero, the size, and the body. An odd body gets
// one padding byte that the size does not count; without it the next chunk would start at an odd
// offset.
void Chunk(Bytes& out, const char* id, const Bytes& body)
{
    out.insert(out.end(), id, id + 4);
    Le32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1)
        out.push_back(0);
}

// An ".ani" of two frames shown in the steps 1, 0, 1 with their own rates.
Bytes AniFile(std::uint32_t attributes = 3)
{
    Bytes anih;
    // The header gives its own length of 36 bytes, two frames, three steps, a default rate of 6
    // and the attributes. Attribute bit 0 says the frames are icon or cursor files, bit 1 that a
    // sequence is present, so the default 3 sets both.
    for (std::uint32_t v : {36u, 2u, 3u, 0u, 0u, 0u, 0u, 6u, attributes})
        Le32(anih, v);
    Bytes rate, seq;
    for (std::uint32_t v : {6u, 12u, 0u})
        Le32(rate, v);
    for (std::uint32_t v : {1u, 0u, 1u})
        Le32(seq, v);
    Bytes frames = {'f', 'r', 'a', 'm'};
    // Frame 0 is red and frame 1 blue, with different hot spots, so each step can be traced to its
    // frame. The steps 1, 0, 1 therefore show blue, red, blue.
    Chunk(frames, "icon", CursorFile(qRgb(255, 0, 0), 3, 4));
    Chunk(frames, "icon", CursorFile(qRgb(0, 0, 255), 5, 6));
    Bytes body = {'A', 'C', 'O', 'N'};
    Chunk(body, "anih", anih);
    Chunk(body, "rate", rate);
    Chunk(body, "seq ", seq);
    Chunk(body, "LIST", frames);
    Bytes file;
    // The outer chunk is written last because its size has to cover everything inside it.
    Chunk(file, "RIFF", body);
    return file;
}

TEST(CursorFile, StaticCursorKeepsPictureAndHotSpot)
{
    Bytes cur = CursorFile(qRgb(10, 200, 30), 7, 9);
    auto steps = ReadCursorFile(cur.data(), cur.size());
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].hotspot, QPoint(7, 9));
    EXPECT_EQ(steps[0].image.pixel(5, 5), qRgb(10, 200, 30));
    EXPECT_EQ(qAlpha(steps[0].image.pixel(0, 0)), 0);
}

TEST(CursorFile, AnimatedCursorFollowsItsSequenceAndRates)
{
    Bytes ani = AniFile();
    auto steps = ReadCursorFile(ani.data(), ani.size());
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].image.pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(steps[0].hotspot, QPoint(5, 6));
    EXPECT_EQ(steps[1].image.pixel(5, 5), qRgb(255, 0, 0));
    // A jiffy is 1/60 second: 6 * 1000 / 60 = 100 ms. The single jiffy of the last step is 16.67
    // ms, cut to 16.
    EXPECT_EQ(steps[0].time, 100u);  // 6 jiffies
    EXPECT_EQ(steps[1].time, 200u);
    EXPECT_EQ(steps[2].time, 16u);   // 0 jiffies shows for one
}

TEST(CursorFile, BrokenFilesGiveNothing)
{
    Bytes ani = AniFile();
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The RIFF header takes 12 bytes and the anih chunk 44, so 60 bytes end right after the id of
    // the rate chunk, before its size.
    Bytes cut(ani.begin(), ani.begin() + 60);
    Bytes bigChunk = ani;
    bigChunk[16] = 0xff;  // the anih chunk claims more than the file
    Bytes badSequence = ani;
    // The seq chunk's first step names frame 7 of 2.
    auto seqAt = std::search(badSequence.begin(), badSequence.end(), std::begin("seq "), std::begin("seq ") + 4);
    // The id and the size take eight bytes, so this is the low byte of the first step, changed
    // from 1 to 7.
    seqAt[8] = 7;
    // Attributes 0 say the frames are bare bitmaps; the frame bytes themselves are the same as in
    // the good file.
    Bytes rawFrames = AniFile(0);
    Bytes notACursor = CursorFile(qRgb(1, 2, 3), 0, 0);
    notACursor[2] = 9;
    const Case cases[] = {{"cut", cut},
                          {"chunk past the end", bigChunk},
                          {"sequence past the frames", badSequence},
                          {"raw frames", rawFrames},
                          {"unknown directory type", notACursor},
                          {"empty", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For the empty case data() may be null, so the reader has to cope with a null pointer and
        // length 0.
        EXPECT_TRUE(ReadCursorFile(c.bytes.data(), c.bytes.size()).empty());
    }
}

void Write(const std::string& name, const Bytes& bytes)
{
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read at once.
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

TEST(RegistryCursors, LoadedOncePerNameAndAnimated)
{
    // The registry is shared by the whole program, so the cursors loaded here stay until Release
    // below.
    ResourceManager& rm = ResourceManager::Instance();
    // Files left by an earlier run would otherwise make the missing cursor below readable.
    std::filesystem::remove_all("cursors");
    std::filesystem::create_directories("cursors");
    Write("cursors/Play.ANI", AniFile());
    rm.SetBaseDir("cursors/");
    // The file on disk is "Play.ANI", so this load also depends on the name being matched without
    // regard to case.
    HCURSOR play = rm.LoadCursorFile("play.ani", "play", 1);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(rm.LoadCursorFile("play.ani", "play", 1), nullptr);  // once per name
    EXPECT_EQ(rm.FindCursor("play"), play);
    // Steps of 100, 200 and 16 ms; the frame shown at each time.
    EXPECT_EQ(platform::CursorFrameAt(play, 0), 0);
    // The steps cover 0 to 99, 100 to 299 and 300 to 315 ms. At 316, the sum of the times, the
    // animation starts again with step 0.
    EXPECT_EQ(platform::CursorFrameAt(play, 150), 1);
    EXPECT_EQ(platform::CursorFrameAt(play, 305), 2);
    EXPECT_EQ(platform::CursorFrameAt(play, 316), 0);
    // A file that cannot be read is remembered as no cursor.
    EXPECT_EQ(rm.LoadCursorFile("gone.ani", "gone", 1), nullptr);
    EXPECT_EQ(rm.FindCursor("gone"), nullptr);
    Write("cursors/gone.ani", AniFile());
    // The file exists by now, but the failed first attempt still decides for this name.
    EXPECT_EQ(rm.LoadCursorFile("gone.ani", "gone", 1), nullptr);
    SetCursor(play);
    // Takes the cursor down again before Release destroys it.
    SetCursor(nullptr);
    rm.Release();
    EXPECT_EQ(rm.FindCursor("play"), nullptr);
    EXPECT_EQ(platform::CursorFrameAt(play, 0), -1);  // destroyed with the last release
}

}  // namespace
