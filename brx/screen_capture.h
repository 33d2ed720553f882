// Screenshots: the screen (or, where the screen cannot be read, the program's
// main window) written as a JPEG file with libjpeg.
#pragma once
#include <string>
#include <vector>

#include "platform/base/win_types.h"

class CWnd;

// Captures the screen and writes it to path. Screens of 32 or 16 bits per
// pixel are written; at any other depth nothing is. When the screen cannot be
// read (no display, as in a headless run) the main window's client area is
// captured instead.
void CaptureScreenToJpeg(const char* path, int quality);

// Captures the client area of one window the same way; 1 when a file was
// written.
int CaptureWindowToJpeg(CWnd* window, const char* path, int quality);

// Writes width x height packed RGB pixels (rows bottom-up, as a bottom-up
// device-independent bitmap holds them) as a baseline JPEG, top row first.
// 1 when written; 0 for a null image, a file that cannot be created (after a
// message box saying so) or an error inside the JPEG library, after which the
// partly written file is removed.
int WriteJpegFile(const std::string& path, const BYTE* rgb, int width, int height, int quality);

// A 5-bit colour field of a 16-bit screen as 8 bits: 0 -> 0, 31 -> 255,
// every other v -> 8v + 8.
BYTE ExpandFiveBits(unsigned value);

// Packs the rows of a bottom-up bitmap (32 bits: B, G, R, X; 16 bits: 5-5-5
// with red in bits 10..14) into RGB, keeping the row order. stride is the
// bitmap's row length in bytes. False (and rgb left empty) at other depths.
bool PackBitmapRows(const BYTE* bits, int stride, int width, int height, int bitsPerPixel, std::vector<BYTE>& rgb);
