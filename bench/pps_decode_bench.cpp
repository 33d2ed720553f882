// Decoding a 640 x 126 package of 20 colour frames with alpha in each codec,
// beside zlib's own inflate of the same compressed planes and a memcpy of
// the decoded size. Run with --benchmark_repetitions and
// --benchmark_enable_random_interleaving; compare the medians.
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <random>
#include <vector>
#include <zlib.h>

#include "engine/foundation/pps_decoder.h"
#include "tools/pps/pps_encoder.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 126;
constexpr int kFrames = 20;

// Table-like art: flat card faces with borders, a shaded felt and noise,
// transparent corners.
pps::Bytes FramePixels(int frame)
{
    // Seeding with the frame number makes the noise repeatable, so each codec encodes the same
    // pixels and every run measures the same input.
    std::mt19937 random(static_cast<unsigned>(frame));
    pps::Bytes pixels(std::size_t{kWidth} * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4];
            // Cards are 32 pixels wide and shift three pixels left per frame. In frame 2, x = 26
            // gives (26 + 6) / 32 = card 1 with remainder 0, so a border falls there. Cards 0, 3,
            // 6 and so on are felt.
            int card = (x + frame * 3) / 32;
            bool border = (x + frame * 3) % 32 == 0 || y == 0 || y == kHeight - 1;
            bool face = card % 3 != 0;
            if (border) {
                p[0] = p[1] = p[2] = 20;
            } else if (face) {
                p[0] = 230, p[1] = 240, p[2] = 250;
                if ((x * 7 + y * 3 + frame) % 29 == 0)
                    p[2] = 180;  // ink strokes
            } else {
                p[0] = static_cast<std::uint8_t>(40 + y / 3), p[1] = static_cast<std::uint8_t>(90 + (random() & 7)),
                p[2] = 30;
            }
            // This tests x without the frame shift, so the transparent notches stay at multiples
            // of 32 while the card borders move.
            bool corner = (x % 32 < 3 && (y < 3 || y > kHeight - 4));
            p[3] = corner ? 0 : 255;
        }
    }
    return pixels;
}

pps::Bytes Package(int codec)
{
    pps::Picture picture;
    picture.codec = codec;
    picture.flags = 0x8 | 0x10;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.zlibLevel = 6;
    for (int f = 0; f < kFrames; ++f) {
        pps::Frame frame{FramePixels(f), 100};
        // BareInflate passes the first plane straight to zlib, so it depends on this setting.
        frame.firstPlane = pps::FirstPlane::Zlib;
        picture.frames.push_back(frame);
    }
    return pps::EncodePps(picture);
}

void DecodeCodec(benchmark::State& state)
{
    // Encoding happens once before the loop, so only decoding and freeing the image are timed.
    const pps::Bytes file = Package(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ImageData image;
        DWORD size = DecodePps(file.data(), file.size(), image, nullptr);
        benchmark::DoNotOptimize(image.pixels);
        if (size == 0)
            state.SkipWithError("refused");
        FreeImageData(image);
    }
    // The rate counts decoded bytes, 640 * 126 * 4 * 20 = 6,451,200 per iteration, as the other
    // two benchmarks do, so the figures compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 4 * kFrames);
}
BENCHMARK(DecodeCodec)->Arg(1)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);

// The zlib planes of the codec-6 package, inflated by zlib alone into one
// output of the decoded size (colour planes at three quarters, alpha after).
void BareInflate(benchmark::State& state)
{
    const pps::Bytes file = Package(6);
    struct Plane {
        const std::uint8_t* data;
        std::size_t length, size;
    };
    // The planes point into the package bytes, so file must stay alive and unchanged while they
    // are used.
    std::vector<Plane> planes;
    std::size_t at = 32;
    const std::size_t pixels = std::size_t{kWidth} * kHeight;
    for (int f = 0; f < kFrames; ++f) {
        // Each frame has 20 bytes before its planes, with the two compressed lengths at offsets 8
        // and 12. With lengths 1000 and 200, the planes start at 20 and 1020 and the next frame at
        // 1220.
        DWORD l1 = ReadLe32(&file[at + 8]), l2 = ReadLe32(&file[at + 12]);
        planes.push_back({&file[at + 20], l1, pixels * 3});
        planes.push_back({&file[at + 20 + l1], l2, pixels});
        at += 20 + l1 + l2;
    }
    for (auto _ : state) {
        // Plain new[] leaves the bytes uninitialised, so the timing includes the allocation but no
        // clearing pass.
        std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[pixels * 4 * kFrames]);
        std::uint8_t* to = out.get();
        for (const Plane& p : planes) {
            // zlib reads this as the output capacity and overwrites it with the length produced,
            // so it is set afresh for every plane.
            uLongf produced = static_cast<uLongf>(p.size);
            uncompress(to, &produced, p.data, static_cast<uLong>(p.length));
            to += p.size;
        }
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 4 * kFrames);
}
BENCHMARK(BareInflate)->Unit(benchmark::kMillisecond);

void CopyDecodedSize(benchmark::State& state)
{
    const std::size_t size = std::size_t{kWidth} * kHeight * 4 * kFrames;
    std::vector<std::uint8_t> source(size, 7);
    for (auto _ : state) {
        std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size]);
        // The copy has no decoding work, which makes it a reference for the cost of just writing
        // that many bytes.
        std::memcpy(out.get(), source.data(), size);
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
BENCHMARK(CopyDecodedSize)->Unit(benchmark::kMillisecond);

}  // namespace
