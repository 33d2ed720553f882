// The library's drawing, screen-scaling and sound helpers.
#pragma once
#include "platform/gui/dc.h"

// The size of text in the font, measured on the DC (which keeps its font).
SIZE GetTextSize(CDC* dc, CFont* font, const char* text);

// Covers the rectangle with the bitmap so that device point (x, y) shows the
// bitmap's pixel (x mod width, y mod height); no bitmap: a fill in colour.
void TileBitmap(CDC* dc, const RECT* rect, HBITMAP bitmap, COLORREF colour);

// n scaled from 96 pixels per inch to the screen's, truncated.
int ScaleByDpiX(int n);
int ScaleByDpiY(int n);

// Plays the "sound" resource id without interrupting a sound that plays.
void PlayWaveResource(unsigned id);
// The same with the caller's flags (plus no default sound, from memory).
BOOL PlayWaveResourceEx(unsigned id, unsigned flags);
