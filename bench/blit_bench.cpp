// The canvas's blits beside pixman's compositing and memcpy, and whole frames
// of a synthetic card table. Arms of one comparison run interleaved in random
// order, repeated; compare the medians.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "bench/qt_bench_main.h"
#include "engine/foundation/blit_geometry.h"
#include "engine/foundation/blend_ops.h"
#include "engine/foundation/game_screen.h"

namespace {

// Pixels with a mix of alphas, as cards with soft edges have.
std::vector<uint32_t> Picture(int w, int h)
{
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The soft border is two pixels wide: a 32 x 126 card has 616 translucent pixels out
            // of 4032, but a 1024 x 768 picture has under 1 percent, so the large case measures
            // almost only opaque pixels.
            const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            const uint32_t a = edge ? 96u : 255u;
            px[size_t(y) * w + x] = a << 24 | uint32_t(x * 7 % 256) << 16 | uint32_t(y * 3 % 256) << 8 | 0x40u;
        }
    return px;
}

// pixman composites premultiplied pixels; the same bytes serve for a rate.
struct Pixman {
    pixman_image_t* image;
    // The image borrows px's storage instead of copying it, so the vector must outlive this object
    // and must not be resized meanwhile. The last argument is the row stride in bytes, not pixels.
    Pixman(std::vector<uint32_t>& px, int w, int h)
        : image(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, px.data(), w * 4))
    {
    }
    // Releases pixman's own image record; the pixels still belong to the vector.
    ~Pixman() { pixman_image_unref(image); }
};

void AlphaOurs(benchmark::State& state, int w, int h)
{
    // dst is not refilled between iterations, so each pass blends over the result of the pass
    // before.
    std::vector<uint32_t> src = Picture(w, h), dst(size_t(w) * h, 0xFF204060);
    const BlitDest dest{dst.data(), w, h, RECT{0, 0, w, h}};
    const BlitSource source{reinterpret_cast<const uint8_t*>(src.data()), w, h, 0, 0, w, h};
    for (auto _ : state) {
        BlitAlpha32(dest, 0, 0, source, 1.0, 0xff00ff);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}

void AlphaPixman(benchmark::State& state, int w, int h)
{
    std::vector<uint32_t> src = Picture(w, h), dst(size_t(w) * h, 0xFF204060);
    Pixman s(src, w, h), d(dst, w, h);
    for (auto _ : state) {
        // The null argument is the optional mask; without one, the source's own alpha alone
        // decides the blend.
        pixman_image_composite32(PIXMAN_OP_OVER, s.image, nullptr, d.image, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}

void CopyOurs(benchmark::State& state)
{
    const int w = 1024, h = 768;
    std::vector<uint32_t> src = Picture(w, h), dst(size_t(w) * h);
    const BlitDest dest{dst.data(), w, h, RECT{0, 0, w, h}};
    const BlitSource source{reinterpret_cast<const uint8_t*>(src.data()), w, h, 0, 0, w, h};
    for (auto _ : state) {
        BlitCopy32(dest, 0, 0, source);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}

void CopyMemcpy(benchmark::State& state)
{
    const int w = 1024, h = 768;
    std::vector<uint32_t> src = Picture(w, h), dst(size_t(w) * h);
    for (auto _ : state) {
        // Copies row by row although the rows are contiguous: 768 calls of 4096 bytes, so the cost
        // of stepping from row to row is counted.
        for (int y = 0; y < h; ++y)
            std::memcpy(dst.data() + size_t(y) * w, src.data() + size_t(y) * w, size_t(w) * 4);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}

BENCHMARK_CAPTURE(AlphaOurs, card_32x126, 32, 126);
BENCHMARK_CAPTURE(AlphaPixman, card_32x126, 32, 126);
BENCHMARK_CAPTURE(AlphaOurs, background_1024x768, 1024, 768);
BENCHMARK_CAPTURE(AlphaPixman, background_1024x768, 1024, 768);
BENCHMARK(CopyOurs);
BENCHMARK(CopyMemcpy);

// A table of 1024 x 768: a stretched background kept prepared, 80 cards of
// 32 x 126 (60 still, 20 that move or turn) and 40 other drawables.
class Table {
public:
    static constexpr int W = 1024, H = 768;
    Table() : target(W, H)
    {
        AddPicture(1, 256, 192, 0);
        AddPicture(2, 32 * 20, 126, kImageAlpha);
        AddPicture(3, 64, 40, kImageAlpha);
        // Hands out addresses inside the map, which stay valid as further pictures are added. The
        // lambda captures this, so the table must not be moved or copied.
        screen.SetPictureLookup([this](uint32_t id) -> const ImageData* {
            auto it = images.find(id);
            return it == images.end() ? nullptr : &it->second;
        });
        screen.Init(&target.dc, W, H);
        screen.SetBackgroundImage(1, 0, 0, 256, 192, 1);
        for (int i = 0; i < 80; ++i) {
            // Twenty cards to a row: card 79 lands at x = 60 + 19 * 45 = 915, y = 120 + 3 * 150 =
            // 570. The steps exceed 32 x 126, so no cards overlap at the start.
            const int x = 60 + (i % 20) * 45, y = 120 + (i / 20) * 150;
            cards.push_back(Add(i < 60 ? 1 : 2, x, y, 32, 126, i, Image(2, (i % 20) * 32, 0, 32, 126)));
        }
        for (int i = 0; i < 40; ++i)
            Add(3, 40 + (i % 10) * 100, 20 + (i / 10) * 720 / 4, 64, 40, 200 + i, Image(3, 0, 0, 64, 40));
        // The first paint happens here, so the timed frames start from a table that has already
        // been drawn once.
        screen.Render(0, &target.dc);
    }
    // One frame; `moving` cards of the last twenty move (every other one turns too).
    void Frame(int moving)
    {
        ++tick;
        for (int i = 0; i < moving; ++i) {
            // Cards were pushed in index order, so 60 + i picks from the last row; moving must not
            // exceed 20 or the index runs past the vector.
            Card& c = cards[size_t(60 + i)];
            // Keeps x in 100..899 and y in 300..599, inside the view. At tick 1, card i = 1 goes
            // to x = 100 + 47 = 147 and y = 300 + 20 = 320.
            c.geometry->x = 100 + (tick * 7 + i * 40) % 800;
            c.geometry->y = 300 + (tick * 3 + i * 17) % 300;
            // With one moving card i is only 0, so nothing turns; with twenty, ten turn.
            if (i % 2)
                c.geometry->angle = double((tick + i * 10) % 360);
            // The geometry was edited in place; this passes the change to the screen under the
            // layer and handle that Add recorded.
            screen.UpdateDrawableGeometry(c.layer, c.handle, 1, 0, 1.0, c.geometry);
        }
        screen.Render(uint32_t(tick), &target.dc);
    }
    void FullRedraw()
    {
        screen.MarkAllDirty();
        screen.Render(uint32_t(++tick), &target.dc);
    }

private:
    // What a later move needs: the geometry entry to edit, and the layer and handle to report it
    // under.
    struct Card {
        EntityGeometry* geometry;
        int layer;
        int32_t handle;
    };
    void AddPicture(uint32_t id, int w, int h, DWORD flags)
    {
        std::vector<uint32_t> px = Picture(w, h);
        buffers.emplace_back(reinterpret_cast<uint8_t*>(px.data()), reinterpret_cast<uint8_t*>(px.data() + px.size()));
        ImageData& image = images[id];
        // Width and height are narrowed to WORD, so both must fit in 16 bits.
        image.width = WORD(w), image.height = WORD(h), image.frameCount = 1, image.flags = flags;
        // Points into the vector just stored, not into the local px. A deque's emplace_back does
        // not relocate existing elements, so earlier pictures' pointers stay valid too.
        image.pixels = buffers.back().data();
        image.bufferSize = DWORD(buffers.back().size());
    }
    PictureDescriptor* Image(uint32_t id, int sx, int sy, int w, int h)
    {
        payloads.push_back(ImagePayload{id, sx, sy, w, h, 0xff00ff, 0, nullptr});
        // The descriptor points at its payload, and the caller gets a pointer to the descriptor;
        // both live in deques so that later additions leave these addresses intact.
        pictures.push_back(PictureDescriptor{kPictureImage, id, sizeof(ImagePayload), w, h, &payloads.back(), 0xff00ff});
        return &pictures.back();
    }
    Card Add(int layer, int x, int y, int w, int h, int z, PictureDescriptor* picture)
    {
        EntityGeometry g;
        g.x = x, g.y = y, g.width = w, g.height = h, g.z = z;
        g.radius = BoxRadius(w, h);
        geometry.push_back(g);
        const int32_t handle = screen.AddDrawable(layer, "", uint32_t(z + 1), 0, &geometry.back(), 1.0, 1, picture);
        return Card{&geometry.back(), layer, handle};
    }

    struct Target {
        CDC dc;
        CBitmap bitmap;
        CBitmap* previous;
        Target(int w, int h)
        {
            dc.CreateCompatibleDC(nullptr);
            bitmap.CreateBitmap(w, h, 1, 32, nullptr);
            previous = dc.SelectObject(&bitmap);
        }
        // The old bitmap is selected back before the members are destroyed, so bitmap is not
        // deleted while still selected into dc.
        ~Target() { dc.SelectObject(previous); }
    } target;
    std::map<uint32_t, ImageData> images;
    std::deque<std::vector<uint8_t>> buffers;
    std::deque<ImagePayload> payloads;
    std::deque<PictureDescriptor> pictures;
    std::deque<EntityGeometry> geometry;
    std::vector<Card> cards;
    // Declared after the target and the containers whose addresses it was given, so it is
    // destroyed before them.
    GameScreen screen;
    int tick = 0;
};

// moving: the cards that move each frame; -1 redraws the whole view.
void Frame(benchmark::State& state, int moving)
{
    // Built outside the loop, so making the pictures, adding the drawables and the first paint are
    // not timed.
    Table table;
    for (auto _ : state) {
        if (moving < 0)
            table.FullRedraw();
        else
            table.Frame(moving);
    }
}
BENCHMARK_CAPTURE(Frame, idle, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frame, one_card_moving, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frame, deal_20_moving, 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frame, full_redraw, -1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunInterleavedQtBenchmarks(argc, argv); }
