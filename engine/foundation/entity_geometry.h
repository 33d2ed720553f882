// The geometry block of an entity, which is also the draw state of its
// picture: the screen layers read it live through a pointer, the blitter
// draws from it.
#pragma once
#include <cstdint>

#include "platform/base/win_types.h"

// Draw flags of EntityGeometry::flags.
enum : uint32_t {
    kDrawClipRect = 0x2,          // the clip rectangle is valid
    kDrawPixelHit = 0x4,          // hit tests look at the picture's pixels
    kDrawOnlyOnDrawn = 0x8,       // draw only onto canvas pixels of alpha 255
    kDrawInView = 0x10,           // set by the layer while the drawable is in view
    kDrawSmooth = 0x20,           // bilinear sampling when turned
    kDrawInvert = 0x800,          // invert the canvas under the picture
    kDrawInViewMark = 0x10000000  // set and cleared together with kDrawInView
};

struct EntityGeometry {
    double angle = 0.0;  // degrees, counter-clockwise on screen
    int32_t screenX = 0;  // position on the view, written by the layer
    int32_t screenY = 0;
    int32_t reserved = 0;
    int32_t x = 0;  // centre in scene coordinates
    int32_t y = 0;
    int32_t z = 0;  // drawing order within the layer
    int32_t width = 0;
    int32_t height = 0;
    int32_t radius = 0;
    uint32_t flags = 0;
    RECT clip{0, 0, 0, 0};  // view coordinates, valid with kDrawClipRect
};
static_assert(sizeof(EntityGeometry) == 64, "the layers keep 64-byte copies of the geometry");
