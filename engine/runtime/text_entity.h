// Text entities (kind 4096): a private 32-bit canvas into which marked-up
// text is drawn by a text renderer and pictures are blitted; the screen draws
// the canvas like a picture. Every operation checks the entity's kind first
// and does nothing for another kind or without a canvas.
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/foundation/drawable_picture.h"
#include "engine/foundation/text_style.h"

class Entity;
class EntityManager;
class TextRenderer;
struct ImageData;
struct ImageRef;

// A canvas side above this is refused: sizes come from scripts and callers
// unchecked, and the pixel buffer's byte count must stay well inside 32 bits.
constexpr int32_t kMaxTextCanvasSide = 4096;

// The payload: the surface the screen reads, then the renderer and the style.
struct TextCanvas {
    TextCanvasSurface surface;
    TextRenderer* renderer = nullptr;  // shared; null: a temporary renderer per draw
    TextStyle style{};
};

namespace TextEntity {
TextCanvas* Canvas(Entity& entity);
// The kind's picture operation: an owned canvas of width x height (nothing
// for a size of 0 or less, or above the cap), cleared to the background; the
// entity takes that size. The third argument is not used.
void CreateCanvas(Entity& entity, int32_t width, int32_t height, uint32_t unused, COLORREF background);
void Clear(Entity& entity);
void SetBackground(Entity& entity, COLORREF colour);
void ReplaceColour(Entity& entity, COLORREF from, COLORREF to);
void SetPixel(Entity& entity, int32_t column, int32_t row, COLORREF colour);
void DrawBorder(Entity& entity, COLORREF colour);
// The tint the whole canvas is drawn with.
void SetTextColour(Entity& entity, COLORREF colour);
// The colour of the texts drawn later.
void SetFontStyle(Entity& entity, COLORREF colour);
void SetFont(Entity& entity, int32_t height, int32_t weight, const char* face);
// With copy nonzero the canvas takes the renderer's current style.
void SetRenderer(Entity& entity, TextRenderer* renderer, int32_t copy);
// Draws the text with the canvas's style; the renderer's own style is put
// back afterwards. Pixels in the colour key become transparent; redraws.
void DrawText(Entity& entity, int32_t x, int32_t y, std::string_view text);
// Resamples the canvas to the text's measured size (the entity's size stays).
void FitToText(Entity& entity, std::string_view text);
void ResizeCanvas(Entity& entity, int32_t width, int32_t height);
// A rectangle of a registered picture centred on (x, y); a width or height
// of 0 takes the canvas's.
void DrawImageCentred(EntityManager& world, Entity& entity, int32_t x, int32_t y, const ImageRef& ref,
                      int32_t width, int32_t height, double angle, double alpha, COLORREF tint);
// The same with (x, y) as the top-left corner.
void DrawImage(EntityManager& world, Entity& entity, int32_t x, int32_t y, const ImageRef& ref, int32_t width,
               int32_t height, double angle, double alpha, COLORREF tint);
// The rectangle of the picture drawn centred on (x, y) at width x height
// (a square around the centre when turned); false when the box lies wholly
// outside the canvas.
bool BlitCentred(TextCanvas& canvas, const ImageData& picture, int32_t x, int32_t y, int32_t width,
                 int32_t height, int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                 double angle, double alpha, COLORREF tint);
uint32_t* GetPixels(Entity& entity);
// Frees the pixels the canvas owns, then the canvas.
void FreePayload(void* payload, uint32_t size);

// A COLORREF as a canvas pixel: opaque, or transparent for the colour key.
uint32_t CanvasPixel(COLORREF colour, COLORREF colourKey);
// Every pixel whose colour is the key's becomes transparent.
void ClearKeyPixels(TextCanvas& canvas);
}  // namespace TextEntity
