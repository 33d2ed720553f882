// The text style shared by text entities, button captions and the engine's
// default font. Copied in and out whole; the layout matches the 76-byte record
// the engine's callers keep.
#pragma once
#include "platform/base/win_types.h"

struct TextStyle {
    char face[32];          // zero-terminated face name, at most 31 characters
    COLORREF color;         // red in the low byte
    int height;             // character height in pixels
    int doubleByteAdvance;  // pixels a double-byte character takes; a font change sets it to the height
    int weight;             // 400 normal, 700 bold
    int pitch;              // extra pixels between two characters; a double-byte character counts twice
    int rowSpace;           // extra pixels between two lines
    int leftMargin;
    int rightMargin;
    int wrap;  // nonzero: a line breaks when the next character does not fit; zero: the layout ends there
    int underline;
    int italic;
};

static_assert(sizeof(TextStyle) == 76, "TextStyle is copied as a 76-byte record");
