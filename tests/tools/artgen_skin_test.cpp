// The generated skin: every package the table loads exists and decodes with
// the engine's own readers at the size its use fixes; the cursors, effects
// and voices are where the client looks for them. Contact sheets and mock-up
// screenshots of the table go to the working folder, to be looked at.
#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "engine/foundation/image_data.h"
#include "engine/foundation/pps_decoder.h"
#include "engine/foundation/quad_palette.h"
#include "tools/artgen/cards.h"
#include "tools/artgen/catalogue.h"
#include "tools/artgen/package_writer.h"
#include "tools/artgen/skin.h"
#include "tools/artgen/sound_files.h"
#include "tools/artgen/voices.h"

namespace {

// Writes the generated skin into a folder under the working directory, then reads it back from
// disk and checks the files against a table of sizes, against freshly painted pictures and against
// the container formats. Packages go from ReadAll into Decoded, which holds the engine's image,
// and from there through Frame into a QImage that the checks and the painters use. The suite setup
// has to run before any case: it fills the folder, or finds it up to date, and leaves its result
// in the statics that SetUp tests. MockupTest inherits this setup and paints decoded frames into
// PNG files instead of comparing them.
const QString kProgram = QStringLiteral("program");
const QString kSheets = QStringLiteral("sheets");

// A file that cannot be opened gives an empty array, just as an empty file does. Cases rely on
// that: a missing file fails their size check or their decoding.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A decoded package, freed with the engine's own release.
struct Decoded {
    // Owned by this object: the destructor releases it after a failed decode too. Pixels wanted
    // for longer have to be copied out with Frame.
    ImageData image;
    std::string paletteName, error;
    // The cases take 0 as a failed decode and print error as the reason.
    DWORD size = 0;
    // Several callers pass a temporary array that is gone once the constructor returns, so the
    // decoded image must not depend on these bytes afterwards.
    explicit Decoded(const QByteArray& bytes)
    {
        size = DecodePps(reinterpret_cast<const BYTE*>(bytes.constData()), static_cast<std::size_t>(bytes.size()),
                         image, &paletteName, &error);
    }
    ~Decoded() { FreeImageData(image); }

    // Frame k as the table would draw it (4-byte pixels: blue, green, red, alpha).
    QImage Frame(int k) const
    {
        // ARGB32 keeps colour and alpha apart, so setPixel stores the four bytes exactly; a
        // premultiplied format would round the colours of half-clear pixels and upset the exact
        // comparison.
        QImage out(image.width, image.height, QImage::Format_ARGB32);
        const BYTE* p = FramePixels(image, k);
        // The pointer runs on from row to row without a skip, so rows must be packed with no
        // padding. A pixel must be 4 bytes, which EveryPackageDecodesAtItsSize checks.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x, p += 4)
                out.setPixel(x, y, qRgba(p[2], p[1], p[0], p[3]));
        return out;
    }
};

// GoogleTest builds a new fixture object for each case, but calls SetUpTestSuite once per suite in
// a process, so the outcome of the generation has to live in statics.
class SkinTest : public testing::Test {
protected:
    // Every case runs in a process of its own in this folder: the skin is
    // made again only when this program (and so the generator) changed.
    static void SetUpTestSuite()
    {
        // A relative path, like the output folders: the stamp describes the skin in the current
        // working folder only.
        const QString stamp = QStringLiteral("skin.stamp");
        // The executable's own modification time, to the millisecond, stands for the generator
        // linked into it. Asking for the path needs the application object, which the test's main
        // creates before it runs the cases.
        const QByteArray build =
            QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toString(Qt::ISODateWithMs).toUtf8();
        // A missing stamp reads as an empty array and so differs from the time, which leads to a
        // new skin.
        if (ReadAll(stamp) == build) {
            ok_ = true;
            return;
        }
        // The stamp goes first. If the run breaks off or WriteSkin fails, no stamp is left to
        // vouch for a half-written folder, and the next process starts over.
        QFile::remove(stamp);
        // Clearing the old output keeps a file that the generator no longer writes from satisfying
        // a check.
        QDir(kProgram).removeRecursively();
        QDir(kSheets).removeRecursively();
        artgen::SkinOptions options;
        options.contactSheets = kSheets;
        ok_ = artgen::WriteSkin(kProgram, options, &error_);
        QFile file(stamp);
        // Written last and only after success. If the stamp cannot be opened the skin still counts
        // as good; the next process merely makes it again.
        if (ok_ && file.open(QIODevice::WriteOnly))
            file.write(build);
    }

    // A fatal failure in SetUp makes GoogleTest skip the case's body, so a failed generation shows
    // its own message instead of a string of missing files.
    void SetUp() override { ASSERT_TRUE(ok_) << error_.toStdString(); }

    static QString Skin(const QString& file) { return kProgram + QStringLiteral("/skins/Common/") + file; }
    // Takes a path below the sound folder, either a file such as Common/time.wav or a bare voice
    // folder such as 00.
    static QString SoundFile(const QString& relative) { return kProgram + QStringLiteral("/sound/") + relative; }

    // Shared with MockupTest, whose inherited setup sets it again; after a good SkinTest run in
    // the same process it just finds the stamp.
    static inline bool ok_ = false;
    static inline QString error_;
};

// Width and height are those of one frame, not of all frames together: a button of 60 x 26 with 4
// frames is four pictures of that size.
struct Expected {
    const char16_t* file;
    int width, height, frames;
    bool timed;   // frame times (an animation), not state frames
};

// Every package of the table, with the size its use fixes: the card cells,
// the 40 x 40 button cells, the 10-digit strips, the labels' and boxes'
// sizes the scene draws them at.
const Expected kPackages[] = {
    {u"大字牌桌面.pps", 1024, 768, 1, false},  {u"大字牌开始.pps", 120, 48, 1, false},
    {u"大字牌正面大牌3.pps", 640, 126, 1, false}, {u"大字牌背面3.pps", 32, 126, 1, false},
    {u"青枫数字1.pps", 220, 32, 1, false},     {u"青枫数字2.pps", 220, 32, 1, false},
    {u"青枫数字3.pps", 220, 32, 1, false},     {u"青枫数字4.pps", 160, 21, 1, false},
    {u"青枫数字5.pps", 160, 21, 1, false},     {u"青枫数字6.pps", 160, 21, 1, false},
    {u"青枫数字7.pps", 160, 21, 1, false},     {u"两.pps", 21, 16, 1, false},
    {u"分.pps", 21, 16, 1, false},             {u"托管中.pps", 280, 56, 1, false},
    {u"提示框.pps", 160, 48, 1, false},        {u"大字牌选择框.pps", 450, 500, 1, false},
    {u"等待操作.pps", 260, 48, 1, false},      {u"准备.pps", 64, 32, 1, false},
    {u"请求看牌.pps", 112, 40, 1, false},      {u"碰.pps", 100, 100, 1, false},
    {u"吃.pps", 100, 100, 1, false},           {u"扫.pps", 100, 100, 1, false},
    {u"扫穿.pps", 100, 100, 1, false},         {u"开舵.pps", 100, 100, 1, false},
    {u"重舵.pps", 100, 100, 1, false},         {u"胡.pps", 160, 80, 1, false},
    {u"自摸效果.pps", 160, 80, 1, false},      {u"放炮效果.pps", 160, 80, 1, false},
    {u"基础分.pps", 57, 16, 1, false},         {u"基础银.pps", 57, 16, 1, false},
    {u"结算框.pps", 400, 540, 1, false},       {u"结果框确定.pps", 96, 36, 1, false},
    {u"自摸印章.pps", 80, 80, 1, false},       {u"胡自摸.pps", 120, 60, 1, false},
    {u"胡胡.pps", 120, 60, 1, false},          {u"减号2.pps", 16, 21, 1, false},
    {u"加号2.pps", 16, 21, 1, false},          {u"等号.pps", 16, 21, 1, false},
    {u"荒庄.pps", 320, 180, 1, false},         {u"胡点.pps", 36, 21, 1, false},
    {u"庄.pps", 32, 32, 1, false},             {u"mossglade.pps", 360, 360, 1, false},
    {u"她比烟花更多情.pps", 100, 100, 12, true}, {u"等待胡家翻信.pps", 240, 40, 1, false},
    {u"大字牌技能栏左.pps", 18, 52, 1, false}, {u"大字牌技能栏右.pps", 18, 52, 1, false},
    {u"大字牌技能栏中.pps", 48, 52, 1, false}, {u"大字牌过碰吃胡.pps", 200, 40, 1, false},
    // Found by the folder scan, looked up by name.
    {u"茶杯.pps", 32, 32, 4, true},            {u"断线.pps", 32, 32, 2, true},
    {u"光晕.pps", 48, 142, 1, false},          {u"剩余.pps", 60, 30, 1, false},
    {u"张牌.pps", 60, 30, 1, false},           {u"结算框胡数字.pps", 200, 26, 1, false},
    {u"大字牌印章.pps", 146, 133, 1, false},   {u"自摸+1.pps", 30, 59, 1, false},
    {u"海底+1.pps", 30, 59, 1, false},         {u"截图.pps", 60, 26, 4, false},
    {u"托管.pps", 60, 26, 4, false},           {u"排序.pps", 60, 26, 4, false},
    {u"补助金.pps", 112, 40, 4, false},
};
// Splits kPackages in two: rows 0 to 47 are compared with NamedPackages, rows 48 to 60 with
// ScannedPackages. A row added to the first part needs this number raised as well.
constexpr int kNamedCount = 48;

// QStringList compares element by element, so a changed order fails just as a missing or extra
// name does.
TEST_F(SkinTest, TheNamedPackagesAreTheTablesFortyEightInItsOrder)
{
    QStringList expected;
    for (int i = 0; i < kNamedCount; ++i)
        expected << QString::fromUtf16(kPackages[i].file);
    EXPECT_EQ(artgen::NamedPackages(), expected);
    QStringList scanned;
    for (size_t i = kNamedCount; i < std::size(kPackages); ++i)
        scanned << QString::fromUtf16(kPackages[i].file);
    EXPECT_EQ(artgen::ScannedPackages(), scanned);
}

TEST_F(SkinTest, EveryPackageDecodesAtItsSize)
{
    for (const Expected& e : kPackages) {
        const QString file = QString::fromUtf16(e.file);
        SCOPED_TRACE(file.toStdString());
        const QByteArray bytes = ReadAll(Skin(file));
        // An ASSERT leaves the whole case, so the packages after a missing or undecodable one go
        // unchecked in that run; a wrong size, by contrast, is only noted and the loop goes on.
        ASSERT_FALSE(bytes.isEmpty());
        const Decoded d(bytes);
        ASSERT_NE(d.size, 0u) << d.error;
        EXPECT_EQ(d.image.width, e.width);
        EXPECT_EQ(d.image.height, e.height);
        EXPECT_EQ(d.image.frameCount, e.frames);
        EXPECT_EQ(PixelSize(d.image), 4);
        EXPECT_EQ((d.image.flags & kImageFrameTimes) != 0, e.timed);
        // Frame times are read only where the row expects them. Each has to be above zero, for
        // example all 12 of the 100 x 100 animation.
        if (e.timed) {
            for (int k = 0; k < e.frames; ++k)
                EXPECT_GT(d.image.frameTimes[k], 0);
        }
    }
}

// Paints the pictures again in memory and compares them with what was written and decoded, so
// painting must give the same pixels on each run and the package format must lose none.
TEST_F(SkinTest, DecodedPixelsAreThePaintedOnes)
{
    for (const artgen::Picture& picture : artgen::PaintAllPictures()) {
        SCOPED_TRACE(picture.file.toStdString());
        const Decoded d(ReadAll(Skin(picture.file)));
        ASSERT_NE(d.size, 0u) << d.error;
        for (int k = 0; k < picture.frames.size(); ++k) {
            // Brings the painted frame to the format that Decoded::Frame returns, so that equal
            // pixels compare as equal numbers.
            const QImage painted = picture.frames[k].convertToFormat(QImage::Format_ARGB32);
            const QImage decoded = d.Frame(k);
            // Fully see-through pixels carry no colour worth keeping.
            int differ = 0;
            // Counts the differences instead of testing each pixel: a broken 1024 x 768 picture
            // then gives one failure with a number, not up to 786432 of them.
            for (int y = 0; y < painted.height(); ++y)
                for (int x = 0; x < painted.width(); ++x) {
                    const QRgb a = painted.pixel(x, y), b = decoded.pixel(x, y);
                    // Alpha must match everywhere, colour only where alpha is not 0. So 0x00ff0000
                    // equals 0x00000000, while 0x80ff0000 and 0x80fe0000 differ.
                    if (qAlpha(a) != qAlpha(b) || (qAlpha(a) != 0 && (a & 0xffffff) != (b & 0xffffff)))
                        ++differ;
                }
            EXPECT_EQ(differ, 0) << "frame " << k;
        }
    }
}

TEST_F(SkinTest, ThePaletteLoadsUnderItsName)
{
    const QByteArray bytes = ReadAll(Skin(QStringLiteral("pal.quad")));
    QuadPalette palette;
    ASSERT_TRUE(palette.LoadMemory(reinterpret_cast<const BYTE*>(bytes.constData()), bytes.size()));
    EXPECT_STREQ(palette.name, artgen::kPaletteName);
    EXPECT_EQ(palette.count, 256u);
    // The felt's colour is one of its entries.
    const int felt = palette.NearestIndex(0x1d, 0x5c, 0x3b);
    // NearestIndex returns the closest entry even when no exact one exists, so the three parts are
    // compared too. An entry takes three bytes in the order of the arguments: entry 5 would start
    // at byte 15.
    EXPECT_EQ(palette.colours[felt * 3], 0x1d);
    EXPECT_EQ(palette.colours[felt * 3 + 1], 0x5c);
    EXPECT_EQ(palette.colours[felt * 3 + 2], 0x3b);
}

// Red ink in a card's top 30 pixels, the part a column of cards shows.
int RedInkPixels(const QImage& strip, int kind)
{
    int red = 0;
    // Kinds count from 1 and cells are 32 pixels wide, so kind 11 covers x from 320 to 351. A kind
    // outside 1 to 20 would lie off the 640-pixel strip.
    for (int y = 0; y < 30; ++y)
        for (int x = (kind - 1) * 32; x < kind * 32; ++x) {
            const QRgb c = strip.pixel(x, y);
            // Red has to stand well above the other two parts: (200, 40, 40) counts, while black,
            // grey and white do not, since their three parts are equal.
            if (qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90)
                ++red;
        }
    return red;
}

TEST_F(SkinTest, RedCardsAreRedAndTheOthersBlackInTheirOwnCells)
{
    const Decoded d(ReadAll(Skin(QStringLiteral("大字牌正面大牌3.pps"))));
    ASSERT_NE(d.size, 0u);
    const QImage strip = d.Frame(0);
    for (int kind = 1; kind <= 20; ++kind) {
        SCOPED_TRACE(kind);
        // A red card needs more than 20 of the 960 pixels looked at; a black one must have none at
        // all, which also catches red ink that spills over from a neighbouring cell.
        if (artgen::IsRedKind(kind))
            EXPECT_GT(RedInkPixels(strip, kind), 20);
        else
            EXPECT_EQ(RedInkPixels(strip, kind), 0);
    }
    // Kinds 1 to 10 carry the plain numerals and 11 to 20 the formal ones for the same values, so
    // 17 is the formal seven and 20 the formal ten.
    EXPECT_EQ(artgen::KindCharacter(2), QStringLiteral("二"));
    EXPECT_EQ(artgen::KindCharacter(17), QStringLiteral("柒"));
    EXPECT_EQ(artgen::KindCharacter(20), QStringLiteral("拾"));
}

TEST_F(SkinTest, TheBannersLettersAreInTheOneColourItsFlashReplaces)
{
    const Decoded d(ReadAll(Skin(QStringLiteral("托管中.pps"))));
    ASSERT_NE(d.size, 0u);
    const QImage banner = d.Frame(0);
    int flash = 0, nearly = 0;
    for (int y = 0; y < banner.height(); ++y)
        for (int x = 0; x < banner.width(); ++x) {
            const QRgb c = banner.pixel(x, y);
            // Only opaque pure red counts as replaceable. A pixel of (250, 10, 10) at full alpha
            // lands in nearly and fails the case; faint edge pixels with alpha of 128 or less are
            // let through.
            if (c == qRgba(255, 0, 0, 255))
                ++flash;
            else if (qAlpha(c) > 128 && qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60)
                ++nearly;   // would stay red while the letters change colour
        }
    EXPECT_GT(flash, 300);
    EXPECT_EQ(nearly, 0);
}

// The frames of a RIFF "ACON" file and its header's frame count.
bool ParseAni(const QByteArray& file, int* declared, std::vector<QByteArray>* icons)
{
    const char* p = file.constData();
    // The size is tested first, so the comparisons do not read past a short file; the empty array
    // of a missing file ends here.
    if (file.size() < 12 || std::memcmp(p, "RIFF", 4) || std::memcmp(p + 8, "ACON", 4))
        return false;
    // A RIFF size leaves out the tag and the size field themselves: a file of 1000 bytes has to
    // say 992.
    if (qFromLittleEndian<quint32>(p + 4) != static_cast<quint32>(file.size() - 8))
        return false;
    qsizetype at = 12;
    // Walks the chunks, each a 4-byte tag, a 4-byte length and the body. The condition guarantees
    // a whole chunk header to read, and the test below it a whole body.
    while (at + 8 <= file.size()) {
        const quint32 length = qFromLittleEndian<quint32>(p + at + 4);
        const qsizetype body = at + 8;
        if (body + length > file.size())
            return false;
        // The frame count is the header's second 32-bit field. Without such a chunk *declared
        // keeps the caller's value, and the -1 passed in below can match no number of icons.
        if (!std::memcmp(p + at, "anih", 4) && length == 36)
            *declared = static_cast<int>(qFromLittleEndian<quint32>(p + body + 4));
        // The body of a LIST opens with its own 4-byte type, so the chunks inside start 4 bytes
        // in. Other chunks and lists are stepped over.
        if (!std::memcmp(p + at, "LIST", 4) && !std::memcmp(p + body, "fram", 4)) {
            qsizetype i = body + 4;
            while (i + 8 <= body + length) {
                const quint32 n = qFromLittleEndian<quint32>(p + i + 4);
                // Anything but an icon in the frame list, or an icon that runs past the list's
                // end, rejects the file; icons found before that stay in the vector.
                if (std::memcmp(p + i, "icon", 4) || i + 8 + n > body + length)
                    return false;
                // mid copies the bytes, so the icons outlast the file array, which the caller
                // passes as a temporary.
                icons->push_back(file.mid(i + 8, n));
                // RIFF chunks are padded to an even length and the padding is not part of the
                // length: an icon of 101 bytes moves on by 8 + 101 + 1 = 110.
                i += 8 + n + (n % 2);
            }
        }
        at = body + length + (length % 2);
    }
    return true;
}

TEST_F(SkinTest, TheSixCursorsAreAnimatedCursorFilesOfCursorImages)
{
    for (const char16_t* name : {u"标准.ani", u"抓牌.ani", u"出牌.ani", u"翻信.ani", u"看牌.ani", u"点击.ani"}) {
        const QString file = QString::fromUtf16(name);
        SCOPED_TRACE(file.toStdString());
        int declared = -1;
        std::vector<QByteArray> icons;
        ASSERT_TRUE(ParseAni(ReadAll(Skin(file)), &declared, &icons));
        ASSERT_GE(icons.size(), 1u);
        EXPECT_EQ(declared, static_cast<int>(icons.size()));
        for (const QByteArray& cur : icons) {
            // A 6-byte header and one 16-byte directory entry, which covers the fields read below.
            ASSERT_GE(cur.size(), 22);
            EXPECT_EQ(qFromLittleEndian<quint16>(cur.constData() + 2), 2);   // a cursor, with a hotspot
            // The directory entry starts at byte 6. In a cursor its fields at 4 and 6 hold the
            // hotspot, hence bytes 10 and 12; in an icon the same places hold planes and bit
            // depth.
            const int hx = qFromLittleEndian<quint16>(cur.constData() + 10);
            const int hy = qFromLittleEndian<quint16>(cur.constData() + 12);
            EXPECT_TRUE(hx < 32 && hy < 32);
            // Cursor files share the icon container, so Qt's ICO reader is named outright instead
            // of leaving the format to detection.
            const QImage image = QImage::fromData(cur, "ICO");
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(32, 32));
            // The hotspot lies on the drawn cursor or right beside it.
            int near = 0;
            // A 5 x 5 square around the hotspot, cut off at the image's edges: for a hotspot at
            // (0, 0) it runs from 0 to 2 both ways.
            for (int y = std::max(0, hy - 2); y <= std::min(31, hy + 2); ++y)
                for (int x = std::max(0, hx - 2); x <= std::min(31, hx + 2); ++x)
                    near += qAlpha(image.pixel(x, y)) > 0;
            EXPECT_GT(near, 0);
        }
    }
}

TEST_F(SkinTest, EffectsAreShortSoundsInTheCommonFolder)
{
    for (const char16_t* name : {u"发牌.wav", u"打出牌.wav", u"接触到牌.wav", u"过.wav", u"点炮.wav", u"胡点.wav",
                                 u"结果框.wav", u"time.wav"}) {
        const QString file = QString::fromUtf16(name);
        SCOPED_TRACE(file.toStdString());
        artgen::Sound sound;
        ASSERT_TRUE(artgen::DecodeWav(ReadAll(SoundFile(QStringLiteral("Common/") + file)), &sound));
        EXPECT_GT(sound.samples.size(), 200u);
        // Twice the sample rate bounds the length: at 22050 samples a second, 44100 or more
        // samples fail.
        EXPECT_LT(sound.samples.size(), static_cast<size_t>(sound.rate) * 2);
        int loud = 0;
        // Widened to int before abs, because -32768 has no positive counterpart in 16 bits. The
        // peak has to pass 8000 of a possible 32768, so a silent or very faint file fails.
        for (std::int16_t s : sound.samples)
            loud = std::max(loud, std::abs(static_cast<int>(s)));
        EXPECT_GT(loud, 8000);
    }
    const QByteArray mp3 = ReadAll(SoundFile(QStringLiteral("Common/mossglade.mp3")));
    ASSERT_GT(mp3.size(), 1000);
    EXPECT_EQ(static_cast<unsigned char>(mp3[0]), 0xff);   // an MPEG frame from the first byte
    // An MPEG frame opens with eleven set bits: the whole first byte and the top three of the
    // second, so 0xfb passes. A file that began with a tag block would fail.
    EXPECT_EQ(static_cast<unsigned char>(mp3[1]) & 0xe0, 0xe0);
}

TEST_F(SkinTest, MandarinVoiceFoldersHoldEveryLineAndDialectFoldersStayEmpty)
{
    for (const artgen::VoiceFolder& folder : artgen::VoiceFolders()) {
        SCOPED_TRACE(folder.folder.toStdString());
        const QDir dir(SoundFile(folder.folder));
        ASSERT_TRUE(dir.exists());
        // A folder without a voice must still exist but hold no file; one with a voice needs each
        // line's file at more than 1000 bytes, which a missing file, read as empty, cannot meet.
        if (folder.voice.isEmpty()) {
            EXPECT_TRUE(dir.entryList(QDir::Files).isEmpty());
            continue;
        }
        for (const artgen::VoiceLine& line : artgen::VoiceLines()) {
            const QByteArray mp3 = ReadAll(dir.filePath(line.file));
            EXPECT_GT(mp3.size(), 1000) << line.file.toStdString();
        }
    }
    // The card voices are named by kind, the phrases by their text.
    const QDir mandarin(SoundFile(QStringLiteral("00")));
    EXPECT_TRUE(mandarin.exists(QStringLiteral("20.mp3")));
    EXPECT_TRUE(mandarin.exists(QStringLiteral("再来一盘。.mp3")));
    EXPECT_TRUE(mandarin.exists(QStringLiteral("吃.mp3")));
}

// Compares the packages byte for byte with those in the client folder, whose path the build
// supplies as a string macro. The generator therefore has to be deterministic: a time or random
// value in a package would break this case.
TEST_F(SkinTest, TheBuildWritesTheSameSkinBesideTheClient)
{
    const QString client = QStringLiteral(ARTGEN_CLIENT_DIR);
    for (const Expected& e : kPackages) {
        const QString relative = QStringLiteral("skins/Common/") + QString::fromUtf16(e.file);
        EXPECT_EQ(ReadAll(client + QLatin1Char('/') + relative), ReadAll(kProgram + QLatin1Char('/') + relative))
            << relative.toStdString();
    }
    // The palette and the two sounds are only checked for being there, not for equal content.
    EXPECT_TRUE(QFile::exists(client + QStringLiteral("/skins/Common/pal.quad")));
    EXPECT_TRUE(QFile::exists(client + QStringLiteral("/sound/Common/time.wav")));
    EXPECT_TRUE(QFile::exists(client + QStringLiteral("/sound/00/1.mp3")));
}

// Mock-ups of the table from the decoded packages, laid out as the scene
// lays them out, for a person to look at.
class MockupTest : public SkinTest {
protected:
    // Decodes the file again at each call. The Decoded is gone when this returns, which is fine
    // because its Frame hands back an image with pixels of its own.
    static QImage Frame(const char16_t* file, int k = 0) { return Decoded(ReadAll(Skin(QString::fromUtf16(file)))).Frame(k); }
    // Cuts one 32 x 126 cell out of the strip; kind must be 1 to 20, and kind 13 starts at x =
    // 384.
    static QImage Face(int kind) { return Frame(u"大字牌正面大牌3.pps").copy((kind - 1) * 32, 0, 32, 126); }
    // Returns void because the ASSERT macros need that. A failed save marks the case as failed but
    // leaves only this function.
    static void Save(const QImage& image, const QString& name)
    {
        QDir().mkpath(QStringLiteral("screens"));
        ASSERT_TRUE(image.save(QStringLiteral("screens/") + name));
    }
};

TEST_F(MockupTest, AHandOfTwentyOneCardsOnTheFelt)
{
    // The bottom 400 rows of the 768-row table, from 368 down, so y here is the table's y less
    // 368.
    QImage table = Frame(u"大字牌桌面.pps").copy(0, 368, 1024, 400);
    QPainter p(&table);
    // Columns by value, big above small as the sort lays them; rows 30 apart.
    const std::vector<std::vector<int>> columns = {{1, 11, 1}, {2, 12}, {3, 3, 3}, {14, 4}, {5}, {16, 6, 6},
                                                   {7, 17}, {18, 8}, {9, 19}, {10, 20, 20}};
    const int columnsCount = static_cast<int>(columns.size());
    // Half a 50-pixel name board plus half a card above the board's centre: 400 - 25 - 88 = 287.
    // The lowest card then spans 224 to 350 and ends where the board would begin.
    const int anchorX = 512, anchorY = 400 - 25 - (50 + 126) / 2;
    for (int c = 0; c < columnsCount; ++c) {
        // Centres the row of columns on the anchor: with ten columns the first centre is 512 - 144
        // = 368 and the last 656, so the cards cover 352 to 672.
        const int x = anchorX + 32 * c - (32 * (columnsCount - 1)) / 2;
        // Upper rows first, so the lowest card lies on top.
        for (int r = static_cast<int>(columns[c].size()) - 1; r >= 0; --r)
            p.drawImage(x - 16, anchorY - 30 * r - 63, Face(columns[c][r]));
    }
    // The action bar above the hand, holding its four buttons.
    const QImage left = Frame(u"大字牌技能栏左.pps"), mid = Frame(u"大字牌技能栏中.pps"),
                 right = Frame(u"大字牌技能栏右.pps"), strip = Frame(u"大字牌过碰吃胡.pps");
    int bx = 640, by = 60;
    p.drawImage(bx, by, left);
    bx += left.width();
    for (int i = 0; i < 4; ++i, bx += mid.width()) {
        p.drawImage(bx, by, mid);
        // A 40 x 40 button sits in the middle of a 48 x 52 piece: (48 - 40) / 2 = 4 and (52 - 40)
        // / 2 = 6. The strip has five cells, of which the first four are used.
        p.drawImage(bx + 4, by + 6, strip.copy(40 * i, 0, 40, 40));
    }
    p.drawImage(bx, by, right);
    p.drawImage(440, 20, Frame(u"青枫数字1.pps").copy(22 * 1, 0, 22, 32));
    p.drawImage(462, 20, Frame(u"青枫数字1.pps").copy(22 * 5, 0, 22, 32));
    // Painting has to end before the image is saved.
    p.end();
    Save(table, QStringLiteral("hand.png"));
}

TEST_F(MockupTest, TheSettlementBoxFilledIn)
{
    QImage box = Frame(u"结算框.pps");
    QPainter p(&box);
    // One row per meld, its kinds listed from the bottom up; 0 marks an empty place. For {2, 7,
    // 10, 0} the top row is skipped, then 10, 7 and 2 are drawn at y = 65, 93 and 121.
    const int melds[][4] = {{2, 7, 10, 0}, {13, 13, 13, 0}, {5, 15, 15, 0}, {1, 2, 3, 0}, {16, 16, 16, 16}};
    const QImage digits = Frame(u"青枫数字4.pps"), red = Frame(u"青枫数字5.pps");
    for (int m = 0; m < 5; ++m) {
        const int x = 50 + 40 * m;
        // The last kind in the top row; each lower row covers the one above.
        for (int row = 0; row < 4; ++row)
            if (melds[m][3 - row] > 0)
                p.drawImage(QRect(x - 17, 37 + 28 * row, 32, 100), Face(melds[m][3 - row]));
        p.drawImage(x - 8, 237 - 10, digits.copy(16 * (m + 3), 0, 16, 21));
    }
    // Two 16-pixel digits side by side, meeting at x = 337, so the pair is centred there; a single
    // digit is moved left by 8 instead.
    p.drawImage(337 - 16, 173 - 10, red.copy(16 * 2, 0, 16, 21));
    p.drawImage(337, 173 - 10, red.copy(16 * 1, 0, 16, 21));
    p.drawImage(76 - 8, 305 - 10, digits.copy(16 * 3, 0, 16, 21));
    p.drawImage(165 - 8, 305 - 10, digits.copy(16 * 1, 0, 16, 21));
    p.drawImage(251 - 8, 305 - 10, red.copy(16 * 4, 0, 16, 21));
    p.drawImage(275, 263, Frame(u"自摸+1.pps"));
    const char16_t* names[] = {u"东风", u"南山", u"西楼"};
    const char16_t* scores[] = {u"+24", u"-12", u"-12"};
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(15);
    p.setFont(font);
    for (int i = 0; i < 3; ++i) {
        p.setPen(i == 0 ? QColor(255, 255, 0) : QColor(0, 0, 0));
        p.drawText(50, 375 + 23 * i + 13, QString::fromUtf16(names[i]));
        p.drawText(188, 375 + 23 * i + 13, QString::fromUtf16(scores[i]));
        p.drawText(292, 375 + 23 * i + 13, QString::fromUtf16(scores[i]) + QStringLiteral("0"));
    }
    const QImage ok = Frame(u"结果框确定.pps");
    // Centred across the box and 40 pixels above its lower edge: for a 96 x 36 button in the 400 x
    // 540 box that is (152, 464).
    p.drawImage((box.width() - ok.width()) / 2, box.height() - 40 - ok.height(), ok);
    p.end();
    Save(box, QStringLiteral("settlement.png"));
}

// A picture centred on a point, turned by an angle in degrees.
void DrawTurned(QPainter& p, const QImage& image, QPointF centre, double angle)
{
    p.save();
    // The origin moves to the centre before the turn, so the image spins about its own middle. A
    // 32 x 126 card at 90 degrees covers 126 x 32 around the same point. The save and restore keep
    // one picture's turn from carrying over to the next.
    p.translate(centre);
    p.rotate(-angle);   // positive angles turn counter-clockwise on screen
    p.drawImage(QPointF(-image.width() / 2.0, -image.height() / 2.0), image);
    p.restore();
}

TEST_F(MockupTest, TheWholeTableAt1024By768)
{
    const int W = 1024, H = 768;
    QImage table = Frame(u"大字牌桌面.pps");
    QPainter p(&table);
    const QImage back = Frame(u"大字牌背面3.pps");
    // The wall, the seal under it, the wall counter above it.
    p.drawImage(QPointF(W / 2 - 63, H / 3 + 129 - 66), Frame(u"大字牌印章.pps"));
    // Works out to x = 652 - 2 * i, so the pile grows from 614 to 652 in steps of 2, each back
    // covering most of the one before.
    for (int i = 19; i >= 0; --i)
        DrawTurned(p, back, QPointF(W / 2 + 160 - 20 - 2 * (60 + i) + 120, H / 3), 0);
    const QPointF wall(W / 2 - 50, H / 3 - 103);
    DrawTurned(p, Frame(u"剩余.pps"), wall, 0);
    DrawTurned(p, Frame(u"结算框胡数字.pps").copy(20, 0, 20, 26), wall + QPointF(32 + 10, 0), 0);
    DrawTurned(p, Frame(u"结算框胡数字.pps").copy(180, 0, 20, 26), wall + QPointF(32 + 27, 0), 0);
    DrawTurned(p, Frame(u"张牌.pps"), wall + QPointF(100, 0), 0);
    // Base score and silver at the top.
    DrawTurned(p, Frame(u"基础分.pps"), QPointF(2 * W / 5 - 30, 15), 0);
    DrawTurned(p, Frame(u"基础银.pps"), QPointF(3 * W / 5 - 10, 15), 0);
    // Seats: name boards, the own one at the bottom, the others at the sides.
    struct Seat { QPointF board; double angle; const char16_t* name; };
    // Boards are 200 x 50 before the turn. At 270 or 90 degrees one centred 25 pixels from the
    // edge stands upright against it, from y = 50 to 250.
    const Seat seats[] = {{{W / 2.0, H - 25.0}, 0, u"东风"}, {{25, 150}, 270, u"南山"}, {{W - 25.0, 150}, 90, u"西楼"}};
    for (const Seat& s : seats) {
        QImage board(200, 50, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so the fill has to come before the text.
        board.fill(QColor(0x10, 0x30, 0x20, 200));
        QPainter b(&board);
        b.setPen(QColor(0, 255, 0));
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(20);
        b.setFont(font);
        b.drawText(board.rect(), Qt::AlignCenter, QString::fromUtf16(s.name));
        b.end();
        DrawTurned(p, board, s.board, s.angle);
    }
    // The side seats' hands, backs piled; their melds and discards.
    for (int side = 0; side < 2; ++side) {
        // Mirrors the right seat's layout: positive offsets lead from either seat towards the
        // middle of the table.
        const double sign = side == 0 ? 1 : -1;
        const QPointF anchor(side == 0 ? 25 + 88 : W - 25 - 88, 150);
        for (int c = 0; c < 16; ++c)
            DrawTurned(p, back, anchor + QPointF(0, sign * ((32 * 15) / 20 - (32 * c) / 10)), side == 0 ? 270 : 90);
        for (int p2 = 0; p2 < 3; ++p2)
            DrawTurned(p, Face(5 + 10 * side), anchor + QPointF(sign * 30 * p2, 98), side == 0 ? 270 : 90);
        // Discards run down in columns of eight, k % 8 giving the row and k / 8 the column; five
        // cards stay in the first column.
        for (int k = 0; k < 5; ++k)
            DrawTurned(p, Face(k + 3 + side), anchor + QPointF(sign * (32 * (k / 8) + 189), 30 * (k % 8)), 0);
    }
    // The own hand in columns, a meld on the left, discards on the right.
    const QPointF anchor(W / 2, H - 25 - 88);
    const std::vector<std::vector<int>> columns = {{1, 11}, {2, 12, 12}, {3}, {14, 4}, {5, 5}, {16, 6},
                                                   {7, 17}, {18, 8}, {9, 19}, {10, 20}};
    // Higher cards are painted first, as in the hand mock-up, so the bottom card of a column ends
    // up uncovered.
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        for (int r = static_cast<int>(columns[c].size()) - 1; r >= 0; --r)
            DrawTurned(p, Face(columns[c][r]), anchor + QPointF(32 * c - (32 * 9) / 2, -30 * r), 0);
    for (int p2 = 2; p2 >= 0; --p2)
        DrawTurned(p, Face(13), QPointF(32, anchor.y() - 30 * p2), 0);
    // Four to a row from the right edge, x = 992, 960, 928 and 896, with the next row 30 pixels
    // higher. Counting down paints the upper row first, so the lower one covers it.
    for (int k = 6; k >= 0; --k)
        DrawTurned(p, Face(k % 2 ? 9 : 4), QPointF(W - 32 * (k % 4) - 32, anchor.y() - 30 * (k / 4)), 0);
    // The open card with its halo, the clock beside it.
    const QPointF open = anchor + QPointF(0, -184);
    // The halo goes under the card: at 48 x 142 against 32 x 126 it shows 8 pixels on each side.
    // Both need the same centre and angle.
    DrawTurned(p, Frame(u"光晕.pps"), open, 90);
    DrawTurned(p, Face(17), open, 90);
    DrawTurned(p, Frame(u"青枫数字1.pps").copy(22, 0, 22, 32), anchor + QPointF(-103 - 11, -182), 0);
    DrawTurned(p, Frame(u"青枫数字1.pps").copy(22 * 2, 0, 22, 32), anchor + QPointF(-103 + 11, -182), 0);
    DrawTurned(p, Frame(u"庄.pps"), QPointF(W / 2 - 125, H - 25), 0);
    // The image buttons in the bottom right corner.
    DrawTurned(p, Frame(u"截图.pps", 0).copy(0, 0, 60, 26), QPointF(W - 33, H - 15), 0);
    // Button centres lie 67 pixels apart, which leaves 7 between buttons 60 wide.
    DrawTurned(p, Frame(u"排序.pps", 0).copy(0, 0, 60, 26), QPointF(W - 100, H - 15), 0);
    DrawTurned(p, Frame(u"托管.pps", 0).copy(0, 0, 60, 26), QPointF(W - 167, H - 15), 0);
    p.end();
    Save(table, QStringLiteral("table.png"));
}

TEST_F(MockupTest, TheChiPanelWithItsChoices)
{
    QImage panel = Frame(u"大字牌选择框.pps");
    QPainter p(&panel);
    // Each choice shows three faces 30 pixels apart on a 32 x 186 button.
    auto choice = [&](int slot, int rowY, std::initializer_list<int> kinds, qreal alpha) {
        int offset = 0;
        p.setOpacity(alpha);
        for (int kind : kinds) {
            // Faces at offsets 0, 30 and 60 fill 60 + 126 = 186 pixels centred on rowY: for 173
            // their tops are at 80, 110 and 140 and the last ends at 266.
            p.drawImage(161 + 46 * slot - 16, rowY - 30 + offset - 63, Face(kind));
            offset += 30;
        }
        // Opacity stays set on the painter, so it is put back for whatever is drawn next.
        p.setOpacity(1.0);
    };
    choice(0, 173, {1, 2, 3}, 1.0);
    choice(1, 173, {2, 7, 10}, 0.8);
    choice(2, 173, {2, 2, 12}, 0.8);
    // The second row lies 198 pixels below the first, 12 more than a choice is high.
    choice(0, 371, {2, 3, 4}, 0.8);
    p.end();
    Save(panel, QStringLiteral("chi_panel.png"));
}

TEST_F(MockupTest, TheFaceStripAndTheActionStripAtTwiceTheirSize)
{
    const QImage faces = Frame(u"大字牌正面大牌3.pps");
    // The default scaling does no smoothing, so each pixel becomes a 2 x 2 block and the painted
    // edges can be judged as they are.
    Save(faces.scaled(faces.size() * 2), QStringLiteral("faces.png"));
    const QImage strip = Frame(u"大字牌过碰吃胡.pps");
    Save(strip.scaled(strip.size() * 2), QStringLiteral("actions.png"));
}

}  // namespace
