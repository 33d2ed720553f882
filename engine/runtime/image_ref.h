// A reference to a rectangle of a registered picture, as the engine API
// hands it out and takes it back. The sixth word is read by nothing; every
// drawing call takes its tint as an argument of its own.
#pragma once
#include <cstdint>

struct ImageRef {
    uint32_t imageId = 0;  // resource id; 0 for none
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t word = 0;
};
static_assert(sizeof(ImageRef) == 24, "an image reference is six words");

// A growable array header in managed memory; grown with GrowMemArray.
struct MemArray {
    void* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t growthStep = 0;
};
