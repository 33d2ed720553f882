/*
 * Turns known pixels, windows and simulated screens into JPEG files and decodes them again to
 * compare size, orientation and colour. The fixture gives each test a scratch directory and
 * collects the text of message boxes, so a test can tell a reported failure from a silent one.
 * Pictures are red over blue, which makes a flipped image or swapped channels show at once. Tests
 * that change the simulated screen put the system tables back after the capture. Failures are
 * judged by the return value, by the file left on disk, or by both.
 */
#include "brx/screen_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <jpeglib.h>
#include <string>

#include "platform/gui/app.h"
#include "platform/gui/message_box.h"
#include "platform/gui/wnd.h"

namespace {

namespace fs = std::filesystem;

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<BYTE> rgb;  // top row first
    // Three bytes per pixel and no padding: in a picture 64 wide, At(10, 2) starts at byte (2 * 64
    // + 10) * 3 = 414. There is no range check, so a test must know the size before it samples.
    BYTE* At(int x, int y) { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

// False means the file could not be opened. Damaged data does not come back as false, since the
// standard libjpeg error handler ends the process on a fatal error.
bool Decode(const std::string& path, Decoded& out)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before the decompressor is created, as the library
    // reports creation errors through it too.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // The header read picks a default output colour space, so the override must come after it and
    // before the start. RGB output gives the three bytes per pixel that the buffer size counts on.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The output size is settled by jpeg_start_decompress, so it is read after that call.
    out.width = int(info.output_width);
    out.height = int(info.output_height);
    out.rgb.resize(size_t(out.width) * size_t(out.height) * 3);
    // jpeg_read_scanlines advances output_scanline itself. The row pointer is worked out afresh
    // from it, which places the lines top first.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rgb.data() + size_t(info.output_scanline) * size_t(out.width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}

// JPEG loses some precision even in flat areas, so a channel may be off by up to 12: 243 still
// passes for 255.
void ExpectNear(const BYTE* pixel, int r, int g, int b, const char* where)
{
    EXPECT_NEAR(pixel[0], r, 12) << where;
    EXPECT_NEAR(pixel[1], g, 12) << where;
    EXPECT_NEAR(pixel[2], b, 12) << where;
}

class ScreenCaptureTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run side by side out of each other's directory.
        dir_ = fs::temp_directory_path() / ("capture_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // The hook answers with IDOK and keeps the text, dropping the caption. It captures this
        // fixture, so it must not outlive it.
        previousHook_ = platform::SetMessageBoxHook([this](const char* text, const char*, UINT) {
            boxes_.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // Put back while the fixture is still alive, because the installed hook points into it.
        platform::SetMessageBoxHook(previousHook_);
        fs::remove_all(dir_);
    }
    // Gives a path and creates nothing, so a test can also ask for a file in a directory that does
    // not exist.
    std::string PathOf(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
    std::vector<std::string> boxes_;
    platform::MessageBoxHook previousHook_;
};

// Bottom-up rows, as a screen bitmap holds them: the top half of the
// picture red, the bottom half blue.
std::vector<BYTE> RedOverBlue(int width, int height)
{
    std::vector<BYTE> rgb(size_t(width) * size_t(height) * 3);
    for (int row = 0; row < height; ++row) {
        // An odd height gives the extra row to red: of 5 rows, 5 / 2 = 2 are blue and 3 are red.
        const bool bottomHalf = row < height / 2;  // first rows are the bottom
        for (int x = 0; x < width; ++x) {
            BYTE* p = &rgb[(size_t(row) * size_t(width) + size_t(x)) * 3];
            p[0] = bottomHalf ? 0 : 255;
            p[1] = 0;
            p[2] = bottomHalf ? 255 : 0;
        }
    }
    return rgb;
}

TEST(ScreenCaptureConversionTest, FiveBitFieldsSpreadOverEightBits)
{
    // The expected values follow 8 * field + 8, except that 0 stays 0 and 31 is held at 255
    // instead of 256: 2 gives 24, 15 gives 128.
    const std::pair<unsigned, int> table[] = {{0, 0}, {1, 16}, {2, 24}, {15, 128}, {30, 248}, {31, 255}};
    for (auto [field, expected] : table)
        EXPECT_EQ(ExpandFiveBits(field), expected) << field;
}

TEST(ScreenCaptureConversionTest, PacksBitmapRowsToRgb)
{
    // 32 bits: B, G, R, X per pixel; a stride with padding is honoured.
    const BYTE bits32[] = {1, 2, 3, 99, 4, 5, 6, 99, 0, 0, 0, 0,  // row 0 (+ padding)
                           7, 8, 9, 99, 10, 11, 12, 99, 0, 0, 0, 0};
    std::vector<BYTE> rgb;
    // Two pixels fill 8 of the 12 bytes in a row, so the second row must be read from byte 12. The
    // rows come out in the order they are stored; nothing is flipped at this stage.
    ASSERT_TRUE(PackBitmapRows(bits32, 12, 2, 2, 32, rgb));
    EXPECT_EQ(rgb, (std::vector<BYTE>{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));

    // 16 bits, 5-5-5: white, black and the field value 1 in each channel.
    const WORD white = 0x7FFF, black = 0, ones = (1 << 10) | (1 << 5) | 1;
    // Low byte first. The field value 1 in each channel makes 0x0421, stored as 0x21, 0x04, and
    // each channel becomes 16. Three pixels take 6 bytes and the stride of 8 leaves two for
    // padding.
    const BYTE bits16[] = {BYTE(white), BYTE(white >> 8), BYTE(black), BYTE(black >> 8), BYTE(ones), BYTE(ones >> 8), 0, 0};
    ASSERT_TRUE(PackBitmapRows(bits16, 8, 3, 1, 16, rgb));
    EXPECT_EQ(rgb, (std::vector<BYTE>{255, 255, 255, 0, 0, 0, 16, 16, 16}));

    // The vector still holds nine bytes from the conversion above, so the empty check at the end
    // shows that a refused depth clears old output.
    for (int depth : {8, 24})
        EXPECT_FALSE(PackBitmapRows(bits32, 12, 2, 2, depth, rgb)) << depth;
    EXPECT_TRUE(rgb.empty());
}

TEST_F(ScreenCaptureTest, WrittenFileDecodesUprightAtItsSize)
{
    const std::string path = PathOf("shot.jpg");
    auto rgb = RedOverBlue(64, 48);
    // The pixels go in bottom row first while a JPEG starts at the top, so the writer has to turn
    // the row order round.
    ASSERT_EQ(WriteJpegFile(path, rgb.data(), 64, 48, 75), 1);
    Decoded image;
    ASSERT_TRUE(Decode(path, image));
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 48);
    ExpectNear(image.At(10, 2), 255, 0, 0, "top is red");
    ExpectNear(image.At(10, 45), 0, 0, 255, "bottom is blue");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ScreenCaptureTest, NullImageWritesNothing)
{
    EXPECT_EQ(WriteJpegFile(PathOf("null.jpg"), nullptr, 10, 10, 75), 0);
    EXPECT_FALSE(fs::exists(PathOf("null.jpg")));
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ScreenCaptureTest, FileThatCannotBeCreatedIsReported)
{
    // The directory "missing" is never made, so opening the file fails before any picture data is
    // written.
    const std::string path = PathOf("missing/shot.jpg");
    auto rgb = RedOverBlue(8, 8);
    EXPECT_EQ(WriteJpegFile(path, rgb.data(), 8, 8, 75), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "JpegFile :\nCan't open " + path + "\n");
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ScreenCaptureTest, LibraryErrorReturnsZeroAndLeavesNoFile)
{
    // Sizes the library refuses once the file is open.
    struct Case {
        // An empty picture has no pixels to encode, 70000 exceeds the largest width libjpeg takes,
        // and -5 becomes a huge number once it is converted to the library's unsigned dimension.
        const char* name;
        int width, height;
    } cases[] = {{"empty", 0, 10}, {"too wide", 70000, 1}, {"negative", -5, 4}};
    // Large enough for the widest case, a single row of 70000 pixels.
    std::vector<BYTE> rgb(70000 * 3, 128);
    for (const Case& c : cases) {
        const std::string path = PathOf("bad.jpg");
        // A file left by an earlier run is replaced, then removed with the failure.
        std::FILE* old = std::fopen(path.c_str(), "wb");
        std::fputs("old", old);
        std::fclose(old);
        EXPECT_EQ(WriteJpegFile(path, rgb.data(), c.width, c.height, 75), 0) << c.name;
        EXPECT_FALSE(fs::exists(path)) << c.name;
    }
    // In contrast to a file that cannot be created, these failures show no message box.
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ScreenCaptureTest, WriteErrorOnADeviceIsReportedAndTheDeviceKept)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    auto rgb = RedOverBlue(256, 256);
    // Opening /dev/full succeeds but writes to it fail for lack of space. With buffered output
    // that can show as late as a flush or the close.
    EXPECT_EQ(WriteJpegFile("/dev/full", rgb.data(), 256, 256, 100), 0);
    // The clean-up that deletes a half-written file must leave a device alone. A test run with
    // enough rights would otherwise remove the device node.
    EXPECT_TRUE(fs::exists("/dev/full"));
}

// A window that paints red over blue.
class PatternWindow : public CWnd {
public:
    void OnPaint() override
    {
        CPaintDC dc(this);
        RECT client{};
        GetClientRect(&client);
        dc.FillSolidRect(0, 0, client.right, client.bottom / 2, RGB(255, 0, 0));
        // The lower part takes whatever the halving left, so an odd height leaves no unpainted
        // line: 41 splits into 20 and 21.
        dc.FillSolidRect(0, client.bottom / 2, client.right, client.bottom - client.bottom / 2, RGB(0, 0, 255));
    }
};

TEST_F(ScreenCaptureTest, WindowCaptureIsUprightAtTheClientSize)
{
    PatternWindow window;
    // A popup without a border has a client area as large as its window, hence the 80 by 40
    // expected below.
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "capture", WS_POPUP | WS_VISIBLE,
                                RECT{50, 60, 50 + 80, 60 + 40}, nullptr, 0));
    // Makes the window paint now; the capture needs the pattern to be on it already.
    window.UpdateWindow();
    platform::PumpMessages();
    const std::string path = PathOf("window.jpg");
    ASSERT_EQ(CaptureWindowToJpeg(&window, path.c_str(), 75), 1);
    Decoded image;
    ASSERT_TRUE(Decode(path, image));
    EXPECT_EQ(image.width, 80);
    EXPECT_EQ(image.height, 40);
    ExpectNear(image.At(40, 3), 255, 0, 0, "top of the window");
    ExpectNear(image.At(40, 36), 0, 0, 255, "bottom of the window");
    window.DestroyWindow();
}

TEST_F(ScreenCaptureTest, ScreenCaptureShowsTheWindowsWhereTheyAre)
{
    // The two metrics set the size of the simulated screen, and with it the size of the picture.
    platform::SetSystemMetricForTest(SM_CXSCREEN, 320);
    platform::SetSystemMetricForTest(SM_CYSCREEN, 200);
    PatternWindow window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "game", WS_POPUP | WS_VISIBLE, RECT{100, 50, 180, 110},
                                nullptr, 0));
    window.UpdateWindow();
    const std::string path = PathOf("screen.jpg");
    CaptureScreenToJpeg(path.c_str(), 75);
    window.DestroyWindow();
    // Reset before the checks that can leave the test early, so a failed decode does not pass the
    // small screen on to later tests.
    platform::ResetSystemTables();

    Decoded image;
    ASSERT_TRUE(Decode(path, image));
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 200);
    ExpectNear(image.At(140, 60), 255, 0, 0, "upper half of the window");
    ExpectNear(image.At(140, 100), 0, 0, 255, "lower half of the window");
    const COLORREF desktop = GetSysColor(COLOR_BACKGROUND);
    ExpectNear(image.At(20, 20), GetRValue(desktop), GetGValue(desktop), GetBValue(desktop), "desktop");
}

TEST_F(ScreenCaptureTest, UnreadableScreenGivesThePictureOfTheMainWindow)
{
    CWinApp app("capture");
    PatternWindow window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "game", WS_POPUP | WS_VISIBLE, RECT{30, 20, 120, 70},
                                nullptr, 0));
    window.UpdateWindow();
    // The fallback has no window argument to go by; it finds the window through the application
    // object.
    app.m_pMainWnd = &window;
    platform::SetSystemMetricForTest(SM_CXSCREEN, 0);  // nothing to read on the screen
    const std::string path = PathOf("fallback.jpg");
    CaptureScreenToJpeg(path.c_str(), 75);
    platform::ResetSystemTables();
    // Cleared before the window goes, so the application is not left pointing at a destroyed one.
    app.m_pMainWnd = nullptr;
    window.DestroyWindow();

    Decoded image;
    ASSERT_TRUE(Decode(path, image));
    // The client size of the window, 120 - 30 by 70 - 20, which proves that the picture is not of
    // the screen.
    EXPECT_EQ(image.width, 90);
    EXPECT_EQ(image.height, 50);
    ExpectNear(image.At(45, 3), 255, 0, 0, "top of the window");
    ExpectNear(image.At(45, 46), 0, 0, 255, "bottom of the window");
}

TEST_F(ScreenCaptureTest, OnlyThirtyTwoAndSixteenBitScreensAreWritten)
{
    platform::SetSystemMetricForTest(SM_CXSCREEN, 64);
    platform::SetSystemMetricForTest(SM_CYSCREEN, 40);
    const struct {
        int bitsPerPixel;
        bool written;
    } cases[] = {{32, true}, {16, true}, {24, false}, {8, false}, {4, false}};
    for (const auto& c : cases) {
        platform::SetScreenDepthForTest(c.bitsPerPixel, c.bitsPerPixel <= 8);
        // Each depth has a file of its own, so a picture from an accepted depth cannot be mistaken
        // for output of a refused one.
        const std::string path = PathOf(("depth" + std::to_string(c.bitsPerPixel) + ".jpg").c_str());
        CaptureScreenToJpeg(path.c_str(), 75);
        EXPECT_EQ(fs::exists(path), c.written) << c.bitsPerPixel;
    }
    platform::ResetSystemTables();
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ScreenCaptureTest, WindowCaptureRefusesADeadWindow)
{
    EXPECT_EQ(CaptureWindowToJpeg(nullptr, PathOf("none.jpg").c_str(), 75), 0);
    // Constructed but never created, so the object exists without a window behind it. It must be
    // turned down like the null pointer, before a file is opened.
    CWnd never;
    EXPECT_EQ(CaptureWindowToJpeg(&never, PathOf("none.jpg").c_str(), 75), 0);
    EXPECT_FALSE(fs::exists(PathOf("none.jpg")));
}

}  // namespace
