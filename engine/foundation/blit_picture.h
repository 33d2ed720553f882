// The one entry through which the engine draws a picture: a rectangle of a
// decoded picture drawn into a canvas at a draw state's position and size,
// turned by its angle, with an opacity and a tint, inside its clip.
#pragma once
#include <cstdint>

#include "engine/foundation/canvas_buffer.h"
#include "engine/foundation/entity_geometry.h"
#include "engine/foundation/image_data.h"

// The source rectangle is in picture pixels over all frames stacked
// vertically; it is cut to the picture. When the draw state's size differs
// from the requested size the rectangle is resized to it by nearest neighbour
// first. Nothing is drawn into a canvas that is not 32-bit, for an empty or
// negative size, or for a rectangle that starts outside the picture.
// The draw state's radius is computed and stored when a turned picture needs it.
void BlitPicture(const CanvasBuffer& dest, EntityGeometry& drawState, const ImageData& picture, int32_t sourceX,
                 int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, double opacity, COLORREF tint);
