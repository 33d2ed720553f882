/*
 * Gives text entities a 32-bit pixel canvas, stored as the payload of their picture, and draws on
 * it. Each drawing function fetches the canvas through Canvas and does nothing when that returns
 * null, so CreateCanvas must have succeeded before. Colours become pixels through CanvasPixel,
 * which clears the top byte for the key colour. Text goes through WithRenderer with the canvas's
 * own style, followed by a key pass and a redraw; the other drawing functions change pixels and
 * leave the redraw to the caller.
 */
#include "engine/runtime/text_entity.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "engine/foundation/blit_scale.h"
#include "engine/foundation/canvas_buffer.h"
#include "engine/foundation/text_renderer.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_kinds.h"

namespace TextEntity {

namespace {

bool AllowedSize(int32_t width, int32_t height)
{
    return width > 0 && height > 0 && width <= kMaxTextCanvasSide && height <= kMaxTextCanvasSide;
}

std::size_t PixelCount(const TextCanvasSurface& surface)
{
    // Both sides are widened before the multiplication, so the product is not formed in 32 bits.
    return std::size_t(surface.width) * std::size_t(surface.height);
}

// A nonzero bufferSize marks pixels that are to be deleted. Resetting both fields makes a second
// call harmless.
void FreePixels(TextCanvasSurface& surface)
{
    if (surface.bufferSize)
        delete[] surface.pixels;
    surface.pixels = nullptr;
    surface.bufferSize = 0;
}

void Fill(TextCanvas& canvas, uint32_t pixel)
{
    std::fill_n(canvas.surface.pixels, PixelCount(canvas.surface), pixel);
}

TextStyle DefaultStyle(int32_t height)
{
    TextStyle style{};
    std::strcpy(style.face, "宋体");
    // Integer division: a canvas 45 high gets a character height of 22.
    style.height = height / 2;
    style.weight = 400;
    style.wrap = 1;
    return style;
}

// The renderer the canvas draws with: its shared one, else a temporary one
// for this draw only.
template <class Use>
void WithRenderer(TextCanvas& canvas, Use use)
{
    if (TextRenderer* shared = canvas.renderer) {
        // The shared renderer serves other users too, so its style is saved before the canvas's
        // own is set and put back afterwards. Without that, their next text would appear in this
        // canvas's font.
        TextStyle saved;
        shared->GetStyle(saved);
        shared->SetStyle(canvas.style);
        use(*shared);
        shared->SetStyle(saved);
        return;
    }
    TextRenderer temporary;
    temporary.Init();
    temporary.SetStyle(canvas.style);
    use(temporary);
    temporary.Free();
}

// The renderer writes pixels without going through CanvasPixel, so key-coloured ones have to be
// cleared before the entity is redrawn.
void KeyPassAndRedraw(Entity& entity, TextCanvas& canvas)
{
    ClearKeyPixels(canvas);
    entity.Redraw();
}

}  // namespace

uint32_t CanvasPixel(COLORREF colour, COLORREF colourKey)
{
    const uint32_t pixel = CanvasPixelFromColour(colour);
    return colour == colourKey ? (pixel & 0x00FFFFFFu) : pixel;
}

// Compares colour bits only, ignoring the top byte. With the key bits 0x00FF00FF, a pixel
// 0x80FF00FF becomes 0x00FF00FF, while 0x80FE00FF is left alone.
void ClearKeyPixels(TextCanvas& canvas)
{
    const uint32_t key = CanvasPixelFromColour(canvas.surface.colourKey) & 0x00FFFFFFu;
    uint32_t* pixels = canvas.surface.pixels;
    for (std::size_t i = 0, n = PixelCount(canvas.surface); i < n; ++i)
        if ((pixels[i] & 0x00FFFFFFu) == key)
            pixels[i] &= 0x00FFFFFFu;
}

// The one gate to the payload: the cast is valid only for a text entity, so the kind is tested
// before it. A payload without pixels counts as no canvas.
TextCanvas* Canvas(Entity& entity)
{
    PictureDescriptor* picture = entity.GetPicture();
    if (entity.GetKind() != kEntityText || !picture || !picture->payload)
        return nullptr;
    auto* canvas = static_cast<TextCanvas*>(picture->payload);
    return canvas->surface.pixels ? canvas : nullptr;
}

void CreateCanvas(Entity& entity, int32_t width, int32_t height, uint32_t /*unused*/, COLORREF background)
{
    if (entity.GetKind() != kEntityText || !AllowedSize(width, height))
        return;
    // Allocated before the old picture is renewed, so a refused size or a failed allocation leaves
    // the entity as it was.
    auto* pixels = new (std::nothrow) uint32_t[std::size_t(width) * std::size_t(height)];
    if (!pixels)
        return;
    PictureDescriptor& picture = entity.RenewPicture();
    auto* canvas = NewPlainPayload<TextCanvas>();
    canvas->surface.width = width;
    canvas->surface.height = height;
    canvas->surface.pixels = pixels;
    // Counted in bytes, four per pixel: 200 x 50 gives 40000.
    canvas->surface.bufferSize = uint32_t(width) * uint32_t(height) * 4u;
    canvas->surface.background = background;
    canvas->style = DefaultStyle(height);
    picture.kind = kPictureText;
    picture.width = width;
    picture.height = height;
    picture.payloadSize = sizeof(TextCanvas);
    picture.payload = canvas;
    entity.SetSize(width, height);
    // Needs the payload already in place, because Clear finds the canvas through the entity. The
    // new pixels are uninitialised until this fill.
    Clear(entity);
    entity.SetPictureCreated(1);
}

void Clear(Entity& entity)
{
    TextCanvas* canvas = Canvas(entity);
    if (!canvas)
        return;
    const TextCanvasSurface& s = canvas->surface;
    // A background equal to the key colour is written as 0, colour bits included, and not as the
    // key colour with its top byte cleared.
    Fill(*canvas, s.background == s.colourKey ? 0u : CanvasPixel(s.background, s.colourKey));
}

// Clears the canvas as well, so anything drawn before is lost; set the background first and draw
// afterwards.
void SetBackground(Entity& entity, COLORREF colour)
{
    if (TextCanvas* canvas = Canvas(entity)) {
        canvas->surface.background = colour;
        Clear(entity);
    }
}

void ReplaceColour(Entity& entity, COLORREF from, COLORREF to)
{
    TextCanvas* canvas = Canvas(entity);
    if (!canvas)
        return;
    // Whole pixels are compared, top byte included, so shades blended at the edges of text are not
    // replaced.
    const uint32_t a = CanvasPixel(from, canvas->surface.colourKey);
    const uint32_t b = CanvasPixel(to, canvas->surface.colourKey);
    std::replace(canvas->surface.pixels, canvas->surface.pixels + PixelCount(canvas->surface), a, b);
}

void SetPixel(Entity& entity, int32_t column, int32_t row, COLORREF colour)
{
    TextCanvas* canvas = Canvas(entity);
    if (!canvas)
        return;
    const TextCanvasSurface& s = canvas->surface;
    // Points outside the canvas are ignored. Inside, rows follow each other without padding:
    // column 5 of row 2 at width 100 is index 205.
    if (column < 0 || row < 0 || column >= s.width || row >= s.height)
        return;
    s.pixels[std::size_t(row) * std::size_t(s.width) + std::size_t(column)] = CanvasPixel(colour, s.colourKey);
}

// One pixel thick, drawn over the outermost rows and columns. Corners are written twice with the
// same value, and a canvas one pixel wide or high works too.
void DrawBorder(Entity& entity, COLORREF colour)
{
    TextCanvas* canvas = Canvas(entity);
    if (!canvas)
        return;
    const int32_t w = canvas->surface.width, h = canvas->surface.height;
    for (int32_t x = 0; x < w; ++x)
        SetPixel(entity, x, 0, colour);
    for (int32_t y = 0; y < h; ++y)
        SetPixel(entity, 0, y, colour);
    for (int32_t y = 0; y < h; ++y)
        SetPixel(entity, w - 1, y, colour);
    for (int32_t x = 0; x < w; ++x)
        SetPixel(entity, x, h - 1, colour);
}

void SetTextColour(Entity& entity, COLORREF colour)
{
    if (TextCanvas* canvas = Canvas(entity))
        canvas->surface.tint = colour;
}

// Changes the colour in the style that WithRenderer hands to the renderer; SetTextColour sets the
// separate tint of the surface.
void SetFontStyle(Entity& entity, COLORREF colour)
{
    if (TextCanvas* canvas = Canvas(entity))
        canvas->style.color = colour;
}

void SetFont(Entity& entity, int32_t height, int32_t weight, const char* face)
{
    TextCanvas* canvas = Canvas(entity);
    if (!canvas)
        return;
    canvas->style.height = height;
    canvas->style.weight = weight;
    // A null face keeps the current one. strncpy writes no final zero when the name fills the
    // field, so it is set by hand.
    if (face) {
        std::strncpy(canvas->style.face, face, sizeof canvas->style.face - 1);
        canvas->style.face[sizeof canvas->style.face - 1] = 0;
    }
}

// The pointer is used again at each later draw, so the renderer must outlive that use or be
// replaced; null returns the canvas to temporary renderers. With copy set, the canvas takes over
// the renderer's current style, otherwise it keeps its own.
void SetRenderer(Entity& entity, TextRenderer* renderer, int32_t copy)
{
    TextCanvas* canvas = Canvas(entity);
    if (!canvas)
        return;
    canvas->renderer = renderer;
    if (copy && renderer)
        renderer->GetStyle(canvas->style);
}

// Draws over what is already there; callers wanting a fresh text call Clear first.
void DrawText(Entity& entity, int32_t x, int32_t y, std::string_view text)
{
    TextCanvas* canvas = Canvas(entity);
    if (!canvas)
        return;
    WithRenderer(*canvas, [&](TextRenderer& renderer) {
        renderer.RenderText(reinterpret_cast<uint8_t*>(canvas->surface.pixels), canvas->surface.width,
                            canvas->surface.height, x, y, text);
    });
    KeyPassAndRedraw(entity, *canvas);
}

// Measures with the canvas's style and scales the existing content to that size; the text itself
// is not drawn. If the size is refused, for example 0 for an empty measure, the canvas keeps its
// size. The canvas pointer stays good because resizing swaps only the pixel buffer.
void FitToText(Entity& entity, std::string_view text)
{
    TextCanvas* canvas = Canvas(entity);
    if (!canvas)
        return;
    int width = 0, height = 0;
    WithRenderer(*canvas, [&](TextRenderer& renderer) { renderer.MeasureText(0, 0, text, width, height); });
    ResizeCanvas(entity, width, height);
    KeyPassAndRedraw(entity, *canvas);
}

void ResizeCanvas(Entity& entity, int32_t width, int32_t height)
{
    TextCanvas* canvas = Canvas(entity);
    if (!canvas || !AllowedSize(width, height))
        return;
    TextCanvasSurface& s = canvas->surface;
    if (width == s.width && height == s.height)
        return;
    // The scaled copy is made before the old buffer is freed, since it is read from there, and a
    // failure leaves the canvas intact.
    std::unique_ptr<uint32_t[]> scaled =
        ScaleRect32(s.pixels, s.width, s.height, 0, 0, s.width, s.height, width, height);
    if (!scaled)
        return;
    FreePixels(s);
    s.pixels = scaled.release();
    s.width = width;
    s.height = height;
    s.bufferSize = uint32_t(width) * uint32_t(height) * 4u;
    PictureDescriptor& picture = *entity.GetPicture();
    picture.width = width;
    picture.height = height;
}

// The pointer is good only until the buffer is replaced by ResizeCanvas or freed with the payload.
uint32_t* GetPixels(Entity& entity)
{
    TextCanvas* canvas = Canvas(entity);
    return canvas ? canvas->surface.pixels : nullptr;
}

void FreePayload(void* payload, uint32_t size)
{
    if (!payload || !size)
        return;
    // Pixels go first, because their pointer is stored inside the payload.
    FreePixels(static_cast<TextCanvas*>(payload)->surface);
    FreePlainPayload(payload, size);
}

}  // namespace TextEntity
