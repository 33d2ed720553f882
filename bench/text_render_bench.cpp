// A 40-character Chinese caption at 16 pixels: the engine's text renderer
// (both layout passes, coverage into a 32-bit buffer) against a plain
// QPainter drawing the same text into a QImage. Compare the medians of
//   text_render_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//                     --benchmark_report_aggregates_only=true
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/foundation/text_renderer.h"
#include "platform/core/qt_text.h"
#include "platform/gui/gdi.h"

namespace {

// The literal reaches both arms as raw bytes: RenderText takes it directly, and the QPainter arm
// converts it once with ToQString.
const char kCaption[] = "庄家打出一张大字牌，下家可以吃牌或者碰牌，无人要牌则轮到下家摸牌，三人轮流直到胡";
// Forty characters of 16 pixels need 640 pixels, so the caption fits the 700-pixel width on one
// line.
constexpr int kWidth = 700;
constexpr int kHeight = 20;
constexpr int kSize = 16;
constexpr COLORREF kColor = RGB(255, 220, 120);

// Holds only while the compiler stores the literal in a double-byte character set; UTF-8 would
// take three bytes each, 120 in all, and stop the build.
static_assert(sizeof kCaption - 1 == 80, "forty double-byte characters");

void EngineRenderer(benchmark::State& state)
{
    TextRenderer renderer;
    renderer.Init();
    renderer.SetFont(kSize, 400, "宋体", 0, 0);
    renderer.SetColor(kColor);
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    for (auto _ : state) {
        // Clearing is timed here because the QPainter arm also clears its image in each iteration.
        std::memset(pixels.data(), 0, pixels.size());
        renderer.RenderText(pixels.data(), kWidth, kHeight, 0, 0, kCaption);
        benchmark::DoNotOptimize(pixels.data());
    }
    // A caption cut short would take less work and give a flattering time, so anything but 640
    // pixels turns the result into an error.
    if (renderer.UsedWidth() != 40 * kSize)
        state.SkipWithError("the caption was not laid out whole");
}
BENCHMARK(EngineRenderer);

void PlainQPainter(benchmark::State& state)
{
    LOGFONT lf{};
    // A negative height asks for the character height, not the cell height with its internal
    // leading.
    lf.lfHeight = -kSize;
    lf.lfWeight = 400;
    std::strcpy(lf.lfFaceName, "宋体");
    const QFont font = platform::QtFontFor(lf);
    const QString text = platform::ToQString(kCaption);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const QColor color(GetRValue(kColor), GetGValue(kColor), GetBValue(kColor));
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(color);
        // The y of drawText is the baseline, not the top of the text.
        painter.drawText(0, 14, text);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(PlainQPainter);

}  // namespace

int main(int argc, char** argv)
{
    // The platform must be chosen before QGuiApplication is constructed; the final 0 keeps a value
    // already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
