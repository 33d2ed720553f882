// The background under the layers: a colour, a stretched picture, a picture
// over a picture, or a grid of tiles; optionally kept prepared in a buffer of
// its own so that each frame starts with one copy.
#include <algorithm>
#include <cstring>

#include "engine/foundation/blit_geometry.h"
#include "engine/foundation/blit_picture.h"
#include "engine/foundation/game_screen.h"

namespace {

// A draw state of the given size centred in the view. One of the view's own
// size is centred with the half sizes its box takes off again, so that odd
// view sizes are covered from column and row 0.
EntityGeometry ViewState(int32_t viewWidth, int32_t viewHeight, int32_t width, int32_t height)
{
    EntityGeometry ds;
    // A view 5 wide with width 5 gives 3, and FillBox takes (5 + 1) / 2 = 3 off again, so the box
    // starts at column 0. Plain 5 / 2 = 2 would start it at -1 and leave the last column bare.
    ds.screenX = ds.x = viewWidth == width ? (width + 1) / 2 : viewWidth / 2;
    ds.screenY = ds.y = viewHeight == height ? (height + 1) / 2 : viewHeight / 2;
    ds.width = width;
    ds.height = height;
    return ds;
}

}  // namespace

// Marks no area itself, so the new mode shows with the next frame that Render has a reason to
// draw. The read-back state is set to 2 so that a frame in mode 1 takes the target's picture into
// the canvas.
int GameScreen::SetBackgroundMode(int mode)
{
    m_backgroundMode = mode;
    m_readBack = 2;
    return 999999;
}

int GameScreen::SetBackgroundColor(COLORREF colour, uint32_t flags)
{
    // A centre of half the view puts the view's top left corner at scene point 0,0, and the scene
    // is then given the size of the view.
    m_camera.centreX = m_camera.halfWidth;
    m_camera.centreY = m_camera.halfHeight;
    SetSceneSize(m_camera.viewWidth, m_camera.viewHeight);
    m_backgroundMode = 4;
    m_backgroundColour = colour;
    m_backgroundFlags = flags;
    // Mode, colour and flags must be stored before this call, because DrawBackground reads them
    // from the members. Later frames copy this result in PrepareBackground instead of drawing it
    // again.
    if (flags & kBackgroundPrepared)
        DrawBackground(m_prepared);
    MarkDirty(0, 0, m_camera.viewWidth, m_camera.viewHeight);
    return 999999;
}

int GameScreen::SetBackgroundImage(uint32_t imageId, int32_t sx, int32_t sy, int32_t width, int32_t height,
                                   uint32_t flags)
{
    // An unknown picture, an id of 0 or a missing lookup ends here, before the camera or the old
    // background has been touched.
    const ImageData* picture = Find(imageId);
    if (!picture)
        return 0;
    // The rectangle is cut to the picture before it is tested: in a picture 100 wide, origin 30
    // and width 90 give 70, while origin 120 gives -20 and is refused below. A width or height of
    // 0 passes.
    width = std::min<int32_t>(width, picture->width - sx);
    height = std::min<int32_t>(height, picture->height - sy);
    if (width < 0 || height < 0 || sx < 0 || sy < 0)
        return 0;
    m_camera.centreX = m_camera.halfWidth;
    m_camera.centreY = m_camera.halfHeight;
    SetSceneSize(m_camera.viewWidth, m_camera.viewHeight);
    m_backgroundMode = 2;
    m_tileCount = 1;
    m_tiles[0] = BackgroundTile{imageId, sx, sy, width, height, picture->pixels};
    m_tilesPerRow = 1;
    m_tileRows = 1;
    // The tile size is all of the picture past the origin, not the cut width and height. Mode 2
    // does not use it, since DrawBackground stretches tile 0 over the whole view.
    m_tileWidth = picture->width - sx;
    m_tileHeight = picture->height - sy;
    m_backgroundFlags = flags;
    if (flags & kBackgroundPrepared)
        DrawBackground(m_prepared);
    MarkDirty(0, 0, m_camera.viewWidth, m_camera.viewHeight);
    return 999999;
}

// Runs at the start of each frame outside mode 1 and covers the whole canvas, not just the changed
// areas. The prepared copy is taken only if it has as many pixels as the canvas; otherwise the
// background is drawn afresh.
int GameScreen::PrepareBackground()
{
    if ((m_backgroundFlags & kBackgroundPrepared) && m_preparedPixels.size() == m_canvasPixels.size())
        std::copy(m_preparedPixels.begin(), m_preparedPixels.end(), m_canvasPixels.begin());
    else
        DrawBackground(m_canvas);
    return 999999;
}

void GameScreen::DrawBackground(const CanvasBuffer& buffer)
{
    const int32_t vw = m_camera.viewWidth, vh = m_camera.viewHeight;
    // The picture is looked up by id at every draw, so a tile whose picture is no longer found is
    // passed over. The width and height given here are the size on the canvas; the tile's own are
    // the part of the picture to take.
    auto drawTile = [&](const BackgroundTile& tile, int32_t width, int32_t height) {
        const ImageData* picture = Find(tile.imageId);
        if (!picture)
            return;
        EntityGeometry ds = ViewState(vw, vh, width, height);
        BlitPicture(buffer, ds, *picture, tile.sourceX, tile.sourceY, tile.width, tile.height, 1.0,
                    kDefaultColourKey);
    };
    if (m_backgroundMode == 2 && m_tileCount > 0) {
        drawTile(m_tiles[0], vw, vh);
    } else if (m_backgroundMode == 5 && m_tileCount == 2) {
        drawTile(m_tiles[0], vw, vh);
        drawTile(m_tiles[1], m_tileWidth, m_tileHeight);
    } else if (m_backgroundMode == 4) {
        EntityGeometry ds = ViewState(vw, vh, vw, vh);
        // Mode 2 without a tile and mode 5 without exactly two tiles miss both the branches above
        // and the grid below, and so end in the clearing branch. Any other mode but 4 draws the
        // grid once there are tiles.
        FillBox(buffer, ds, m_backgroundColour);
    } else if (m_backgroundMode != 2 && m_backgroundMode != 5 && m_tileCount > 0) {
        DrawTileGrid(buffer);
    } else if (buffer.pixels) {
        // The product is formed in size_t, so large buffers do not overflow int, and a negative
        // size counts as 0.
        std::memset(buffer.pixels, 0, size_t(std::max(buffer.width, 0)) * std::max(buffer.height, 0) * 4);
    }
}

void GameScreen::FillBox(const CanvasBuffer& buffer, EntityGeometry& ds, COLORREF colour)
{
    if (!buffer.pixels || buffer.pixelSize != 4)
        return;
    CRect box;
    if (ds.angle == 0.0) {
        // The half size is rounded up, the counterpart of ViewState: width 5 around column 3
        // covers columns 0 to 4.
        const int32_t left = ds.screenX - (ds.width + 1) / 2, top = ds.screenY - (ds.height + 1) / 2;
        box.SetRect(left, top, left + ds.width, top + ds.height);
    } else {
        // The radius is worked out when not yet set and stays in the caller's draw state, which is
        // why that is taken by non-const reference.
        if (ds.radius <= 0)
            ds.radius = BoxRadius(ds.width, ds.height);
        box.SetRect(ds.screenX - ds.radius, ds.screenY - ds.radius, ds.screenX + ds.radius, ds.screenY + ds.radius);
    }
    // Rows are written through a plain pointer, so the edges are cut to the buffer first: a box
    // from -3 to 7 in a buffer 5 wide fills columns 0 to 4.
    box.right = std::min<LONG>(box.right, buffer.width);
    box.bottom = std::min<LONG>(box.bottom, buffer.height);
    box.left = std::max<LONG>(box.left, 0);
    box.top = std::max<LONG>(box.top, 0);
    const uint32_t pixel = CanvasPixelFromColour(colour);
    auto* pixels = static_cast<uint32_t*>(buffer.pixels);
    for (int32_t y = box.top; y < box.bottom; ++y)
        std::fill(pixels + int64_t(y) * buffer.width + box.left, pixels + int64_t(y) * buffer.width + box.right, pixel);
}

// Tiles copied without scaling: each tile's picture rectangle (its source
// origin, tile width x tile height, cut to the picture) where it meets the view.
void GameScreen::DrawTileGrid(const CanvasBuffer& buffer)
{
    // The tile sizes are divisors in the loops below, so zero must be turned away here.
    if (!buffer.pixels || buffer.pixelSize != 4 || m_tileWidth <= 0 || m_tileHeight <= 0)
        return;
    const int32_t viewLeft = m_camera.centreX - m_camera.halfWidth, viewTop = m_camera.centreY - m_camera.halfHeight;
    const int32_t viewRight = m_camera.centreX + m_camera.halfWidth;
    const int32_t viewBottom = m_camera.centreY + m_camera.halfHeight;
    auto* out = static_cast<uint32_t*>(buffer.pixels);
    // Both ends are included, so a tile that merely touches the right or bottom edge is visited
    // too. With tiles 64 wide and a view from 0 to 320, i runs to 5; tile 5 starts at 320 and is
    // dropped by the empty test below.
    for (int32_t j = viewTop / m_tileHeight; j <= viewBottom / m_tileHeight; ++j)
        for (int32_t i = viewLeft / m_tileWidth; i <= viewRight / m_tileWidth; ++i) {
            // Tiles lie row by row: with 8 per row, row 2 and column 3 give 19. The product is
            // 64-bit so that the range test sees the true value.
            const int64_t index = int64_t(m_tilesPerRow) * j + i;
            if (index < 0 || index >= kBackgroundTiles)
                continue;
            const BackgroundTile& tile = m_tiles[index];
            // The tile's pixel pointer only tells whether the slot is filled; the pixels copied
            // come from the picture found by id.
            const ImageData* picture = tile.pixels ? Find(tile.imageId) : nullptr;
            // The rows are copied as 32-bit pixels, so paletted pictures are left out, as are
            // those whose buffer is smaller than one frame.
            if (!picture || !picture->pixels || IsPaletted(*picture) || tile.sourceX < 0 || tile.sourceY < 0 ||
                FrameBytes(*picture) > picture->bufferSize)
                continue;
            const int32_t tileLeft = i * m_tileWidth, tileTop = j * m_tileHeight;
            const int32_t tileW = std::min<int32_t>(m_tileWidth, picture->width - tile.sourceX);
            const int32_t tileH = std::min<int32_t>(m_tileHeight, picture->height - tile.sourceY);
            const int32_t left = std::max(tileLeft, viewLeft);
            const int32_t top = std::max(tileTop, viewTop);
            const int32_t right = std::min({tileLeft + tileW, viewRight, viewLeft + buffer.width});
            const int32_t bottom = std::min({tileTop + tileH, viewBottom, viewTop + buffer.height});
            if (right <= left || bottom <= top)
                continue;
            const auto* src = reinterpret_cast<const uint32_t*>(picture->pixels);
            // With the view starting at 100 and tiles 64 wide, tile 1 spans 64 to 128: its picture
            // columns from 36 on, 28 of them, go to buffer column 0.
            for (int32_t y = top; y < bottom; ++y)
                std::memcpy(out + int64_t(y - viewTop) * buffer.width + (left - viewLeft),
                            src + int64_t(tile.sourceY + y - tileTop) * picture->width + tile.sourceX + (left - tileLeft),
                            size_t(right - left) * 4);
        }
}
