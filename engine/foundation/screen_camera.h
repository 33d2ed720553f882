// The camera of the canvas: a view over a scene that may be larger.
#pragma once
#include <cstdint>

struct ScreenCamera {
    int32_t halfWidth = 0;  // view sizes / 2, truncated
    int32_t halfHeight = 0;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    int32_t centreX = 0;  // scene coordinates of the view's centre
    int32_t centreY = 0;
    int32_t sceneWidth = 0;
    int32_t sceneHeight = 0;
};
static_assert(sizeof(ScreenCamera) == 32, "GetCamera copies out 32 bytes");
