#include "brx/screen_capture.h"

#include <csetjmp>
#include <cstdio>
#include <sys/stat.h>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "platform/gui/app.h"
#include "platform/gui/message_box.h"
#include "platform/gui/wnd.h"

namespace {

// libjpeg ends the process on an error unless error_exit returns elsewhere:
// it jumps back into WriteJpegFile, which cleans up and reports 0.
struct JpegErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void JumpBackOnError(j_common_ptr info)
{
    auto* trap = reinterpret_cast<JpegErrorTrap*>(info->err);
    std::longjmp(trap->back, 1);
}

// The library's messages are not the user's business.
void DropMessage(j_common_ptr) {}

void ShowCannotOpen(const std::string& path)
{
    std::string text = "JpegFile :\nCan't open " + path + "\n";
    AfxMessageBox(text.c_str(), MB_OK);
}

// Width x height from the top-left of source as packed RGB rows; false when
// the source cannot be read or its depth is not 32 or 16 bits.
bool ReadRgb(CDC* source, int width, int height, std::vector<BYTE>& rgb)
{
    if (width <= 0 || height <= 0)
        return false;
    CDC memory;
    CBitmap bitmap;
    if (!memory.CreateCompatibleDC(source) || !bitmap.CreateCompatibleBitmap(source, width, height))
        return false;
    CBitmap* previous = memory.SelectObject(&bitmap);
    const BOOL copied = memory.BitBlt(0, 0, width, height, source, 0, 0, SRCCOPY);

    BITMAP description{};
    bitmap.GetBitmap(&description);
    const int bitsPerPixel = description.bmBitsPixel;
    const int stride = ((description.bmWidth * bitsPerPixel + 31) / 32) * 4;
    std::vector<BYTE> bits(size_t(stride) * size_t(description.bmHeight));
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = description.bmWidth;
    info.bmiHeader.biHeight = description.bmHeight;  // positive: bottom-up rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(bitsPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = DWORD(bits.size());
    const int lines = copied ? GetDIBits(source->GetSafeHdc(), bitmap, 0, UINT(description.bmHeight), bits.data(),
                                         &info, DIB_RGB_COLORS)
                             : 0;
    memory.SelectObject(previous);
    memory.DeleteDC();
    bitmap.DeleteObject();
    if (lines != description.bmHeight || lines <= 0)
        return false;
    return PackBitmapRows(bits.data(), stride, description.bmWidth, description.bmHeight, bitsPerPixel, rgb);
}

}  // namespace

BYTE ExpandFiveBits(unsigned value)
{
    value &= 0x1F;
    if (value == 0)
        return 0;
    if (value == 31)
        return 255;
    return BYTE(8 * value + 8);
}

bool PackBitmapRows(const BYTE* bits, int stride, int width, int height, int bitsPerPixel, std::vector<BYTE>& rgb)
{
    rgb.clear();
    if (!bits || width <= 0 || height <= 0 || (bitsPerPixel != 32 && bitsPerPixel != 16))
        return false;
    rgb.resize(size_t(width) * size_t(height) * 3);
    BYTE* out = rgb.data();
    for (int row = 0; row < height; ++row) {
        const BYTE* in = bits + size_t(row) * size_t(stride);
        for (int x = 0; x < width; ++x) {
            if (bitsPerPixel == 32) {
                const BYTE* p = in + size_t(x) * 4;
                *out++ = p[2];
                *out++ = p[1];
                *out++ = p[0];
            } else {
                const unsigned p = unsigned(in[size_t(x) * 2]) | (unsigned(in[size_t(x) * 2 + 1]) << 8);
                *out++ = ExpandFiveBits(p >> 10);
                *out++ = ExpandFiveBits(p >> 5);
                *out++ = ExpandFiveBits(p);
            }
        }
    }
    return true;
}

int WriteJpegFile(const std::string& path, const BYTE* rgb, int width, int height, int quality)
{
    if (!rgb)
        return 0;

    jpeg_compress_struct info{};
    JpegErrorTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = JumpBackOnError;
    trap.manager.output_message = DropMessage;
    jpeg_create_compress(&info);

    // Read again after a jump back, so not kept in a register.
    std::FILE* volatile file = std::fopen(path.c_str(), "wb");
    if (!file) {
        jpeg_destroy_compress(&info);
        ShowCannotOpen(path);
        return 0;
    }
    // Only a plain file of ours is removed after a failure, never a device.
    struct stat facts {};
    const bool regularFile = fstat(fileno(file), &facts) == 0 && S_ISREG(facts.st_mode);

    if (setjmp(trap.back)) {
        jpeg_destroy_compress(&info);
        std::fclose(file);
        if (regularFile)
            std::remove(path.c_str());
        return 0;
    }

    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width < 0 ? 0 : width);
    info.image_height = JDIMENSION(height < 0 ? 0 : height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);

    // The input's first row is the bottom of the picture: it becomes the last JPEG row.
    const JDIMENSION rowBytes = info.image_width * 3;
    JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, rowBytes,
                                                info.image_height);
    for (JDIMENSION r = 0; r < info.image_height; ++r) {
        const BYTE* from = rgb + size_t(info.image_height - 1 - r) * rowBytes;
        std::copy(from, from + rowBytes, rows[r]);
    }
    jpeg_write_scanlines(&info, rows, info.image_height);
    jpeg_finish_compress(&info);

    // A full disk shows only when the last buffered bytes go out.
    const bool closed = std::fclose(file) == 0;
    jpeg_destroy_compress(&info);
    if (!closed) {
        if (regularFile)
            std::remove(path.c_str());
        return 0;
    }
    return 1;
}

int CaptureWindowToJpeg(CWnd* window, const char* path, int quality)
{
    if (!window || !IsWindow(window->GetSafeHwnd()) || !path)
        return 0;
    RECT client{};
    window->GetClientRect(&client);
    CDC* dc = window->GetDC();
    if (!dc)
        return 0;
    std::vector<BYTE> rgb;
    const bool read = ReadRgb(dc, client.right - client.left, client.bottom - client.top, rgb);
    window->ReleaseDC(dc);
    if (!read)
        return 0;
    return WriteJpegFile(path, rgb.data(), client.right - client.left, client.bottom - client.top, quality);
}

void CaptureScreenToJpeg(const char* path, int quality)
{
    if (!path)
        return;
    HWND desktop = GetDesktopWindow();
    HDC screen = ::GetDC(desktop);
    if (screen) {
        CDC* dc = CDC::FromHandle(screen);
        const int bitsPerPixel = dc ? dc->GetDeviceCaps(BITSPIXEL) : 0;
        if (bitsPerPixel != 32 && bitsPerPixel != 16) {
            ::ReleaseDC(desktop, screen);
            return;
        }
        const int width = dc->GetDeviceCaps(HORZRES);
        const int height = dc->GetDeviceCaps(VERTRES);
        std::vector<BYTE> rgb;
        const bool read = ReadRgb(dc, width, height, rgb);
        ::ReleaseDC(desktop, screen);
        if (read) {
            WriteJpegFile(path, rgb.data(), width, height, quality);
            return;
        }
    }
    // No readable screen: the program's own window is what the player sees.
    CaptureWindowToJpeg(AfxGetMainWnd(), path, quality);
}
