// Chinese and Latin text in several sizes, colours and styles, blended onto
// a table-coloured background as the screen does, written to
// text_rendering.png in the test's working folder for a person to look at.
#include <QImage>
#include <gtest/gtest.h>

#include "tests/engine/foundation/text_canvas.h"

namespace {

// Draws a sample page of captions onto a transparent canvas and lays it over a plain colour,
// because the renderer leaves its coverage in the alpha byte. For every pixel the blend weighs
// text and background by alpha out of 255, so alpha 0 keeps the background and 255 the text
// exactly. The canvas stores blue, green, red, alpha, which is why the bytes are taken in reverse
// for qRgb.
QImage OverBackground(const TextCanvas& canvas, QRgb background)
{
    QImage image(canvas.width, canvas.height, QImage::Format_RGB32);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const std::uint8_t* p = canvas.At(x, y);
            const int a = p[3];
            auto mix = [a](int over, int under) { return (over * a + under * (255 - a)) / 255; };
            image.setPixel(x, y,
                           qRgb(mix(p[2], qRed(background)), mix(p[1], qGreen(background)),
                                mix(p[0], qBlue(background))));
        }
    return image;
}

TEST(TextScreenshot, ChineseAndLatinTextLooksRight)
{
    TextRenderer renderer;
    UseDefaultFont(renderer, 16);
    TextStyle style = renderer.Style();
    style.wrap = 1;
    style.leftMargin = 10;
    style.rightMargin = 10;
    style.rowSpace = 4;
    renderer.SetStyle(style);

    // Eight lines of 12, 16, 20, 24, 30, 16, 16 and 16 with seven row spaces of 4 come to 178, so
    // 210 rows hold them below the start at 8.
    TextCanvas canvas(480, 210);
    canvas.Draw(renderer, 10, 8,
                "<size=12>12px: 字牌三人游戏，请出牌。Zi Pai 0123456789</size><break>"
                "16px: 大字牌 80 张牌，20 种牌面。Hello, table!<break>"
                "<size=20>20px: <color=255>红色</color> <c=65280>绿色</color> <rgb=80,160,255>蓝色</color> "
                "<bold>粗体 Bold</bold></size><break>"
                "<size=24><italic>斜体 Italic</italic> <underline>下划线 Underline</underline></size><break>"
                "<size=30>吃 碰 胡 <size=16>small 小</size> 过</size><break>"
                "<pitch=3>宽间距 pitch 3</pitch> <fontname=\"黑体\">黑体字 gjpqy</fontname><break>"
                "自动换行：这一行很长，超出宽度的文字会在右边距处换到下一行继续显示，Latin words wrap too.");
    // The checks only catch a page that is blank or broken off early.
    EXPECT_GT(canvas.Ink(), 0);
    EXPECT_GT(renderer.UsedHeight(), 150) << "seven lines and a wrapped one";

    const QImage image = OverBackground(canvas, qRgb(24, 82, 52));
    ASSERT_TRUE(image.save("text_rendering.png"));
}

}  // namespace
