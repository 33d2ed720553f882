// The engine painted into its table pane: text buttons in each state, the
// four frames of picture buttons, a button frame with its buttons and a
// digit counter with a sign, run on the view's timers and written out as a
// screenshot of the pane.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include "engine/foundation/game_screen.h"
#include "engine/runtime/button_frame.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/image_state_button.h"
#include "engine/runtime/text_button.h"
#include "engine/runtime/text_entity.h"
#include "platform/gui/wnd.h"
#include "tests/engine/runtime/host_view_fixture.h"

namespace {

using namespace host_test;
using core_test::AddPicture;
using core_test::Opaque;

// A picture drawn with Qt, as a package.
uint32_t AddDrawn(const std::string& stem, int width, int height, int frames,
                  const std::function<void(QPainter&, int frame)>& draw)
{
    QImage image(width, height * frames, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int f = 0; f < frames; ++f) {
        painter.save();
        painter.translate(0, f * height);
        draw(painter, f);
        painter.restore();
    }
    painter.end();
    return AddPicture(stem, width, height, frames,
                      [&](int f, int x, int y) { return uint32_t(image.pixel(x, f * height + y)); });
}

class ViewScene : public HostViewTest {};

TEST_F(ViewScene, ButtonsInEachStateAndACounterLookRight)
{
    Start();
    EntityManager& world = core.World();

    const uint32_t felt = AddPicture("view_felt", 36, 24, 1, [](int, int x, int y) {
        return Opaque(16, uint8_t(100 + (x + y) % 7), 40);
    });
    const ImageRef feltRef = core.GetImageRef(felt, 0);
    core.SetBackgroundImage(&feltRef);

    // Text buttons: normal, hover, pressed, disabled.
    const char* captions[] = {"正常", "悬停", "按下", "禁用"};
    TextButton* texts[4];
    for (int i = 0; i < 4; ++i) {
        texts[i] = world.RegisterObject(std::make_unique<TextButton>());
        texts[i]->Create(0, 1, MessageData{}, 50 + 73 * i, 30, 64, 30, 1);
        texts[i]->SetTextColour(0xff00ff);
        texts[i]->SetBackgroundColour(RGB(240, 220, 150), 0);
        texts[i]->SetBorderColour(RGB(90, 50, 10), 0);
        texts[i]->SetCaption(captions[i], 4, 4, 1, 0);
    }
    const auto send = [](Control* c, uint32_t code) {
        ControlMessage m{code, MessageData{}, 0};
        c->GetRecord()->Deliver(&m);
    };
    send(texts[0], kSlotLeave);
    send(texts[1], kSlotEnter);
    send(texts[2], kSlotEnter);
    send(texts[2], kSlotLeftDown);
    texts[3]->SetEnabled(0);

    // Picture buttons, one per frame: a round face that lights up, sinks in
    // or greys out.
    AddDrawn("view_round", 48, 48, 4, [](QPainter& p, int f) {
        const QColor fills[] = {QColor(70, 130, 220), QColor(110, 180, 255), QColor(30, 70, 150), QColor(120, 120, 120)};
        p.setBrush(fills[f]);
        p.setPen(QPen(QColor(250, 250, 250), 3));
        p.drawEllipse(QRectF(4 + (f == 2), 4 + (f == 2), 40, 40));
    });
    for (int i = 0; i < 4; ++i) {
        auto* button = world.RegisterObject(std::make_unique<ImageStateButton>());
        button->Create("view_round", 1, MessageData{}, 0);
        button->MoveTo(50 + 73 * i, 90);
        button->Show();
        button->SetFrame(i);
        Entity* caption = button->GetCaptionCanvas();
        TextEntity::SetFont(*caption, 14, 700, "宋体");
        TextEntity::SetFontStyle(*caption, RGB(255, 255, 255));
        TextEntity::DrawText(*caption, 17, 16, std::to_string(i));
    }

    // A bar of three slots drawn from its pieces, with a button in each.
    const uint32_t leftEnd = AddDrawn("view_bar_left", 12, 44, 1, [](QPainter& p, int) {
        p.setBrush(QColor(150, 90, 30));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, 24, 44), 10, 10);
    });
    const uint32_t rightEnd = AddDrawn("view_bar_right", 12, 44, 1, [](QPainter& p, int) {
        p.setBrush(QColor(150, 90, 30));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(-12, 0, 24, 44), 10, 10);
    });
    const uint32_t cell = AddDrawn("view_bar_cell", 44, 44, 1, [](QPainter& p, int) {
        p.fillRect(QRectF(0, 0, 44, 44), QColor(150, 90, 30));
        p.fillRect(QRectF(3, 3, 38, 38), QColor(90, 50, 15));
    });
    ImageRef pieces[3] = {core.GetImageRef(leftEnd, 0), core.GetImageRef(rightEnd, 0), core.GetImageRef(cell, 0)};
    MemArray description{pieces, 3, 3, 0};
    BUTTONFRAME* bar = core.CreateButtonFrame(3, &description);
    bar->MoveTo(110, 170);
    const char* actions[] = {"过", "碰", "胡"};
    for (int i = 0; i < 3; ++i) {
        TextButton* action = core.CreateTextButton(210004 + i, 0, 0, 36, 36, 1);
        action->SetTextColour(0xff00ff);
        action->SetBackgroundColour(RGB(250, 240, 210), 0);
        action->SetCaption(actions[i], 2, 2, 1, 0);
        bar->OnButton(i, action->GetRecord());
    }
    bar->Show();

    // A counter: -1280 in a gold strip.
    const uint32_t digits = AddDrawn("view_digits", 160, 24, 1, [](QPainter& p, int) {
        QFont font("DejaVu Sans", 15, QFont::Bold);
        p.setFont(font);
        p.setPen(QColor(255, 215, 60));
        for (int d = 0; d < 10; ++d)
            p.drawText(QRectF(d * 16, 0, 16, 24), Qt::AlignCenter, QString::number(d));
    });
    const uint32_t minus = AddDrawn("view_minus", 12, 24, 1, [](QPainter& p, int) {
        p.fillRect(QRectF(1, 10, 10, 4), QColor(255, 215, 60));
    });
    auto* counter = world.RegisterObject(std::make_unique<DigitCounter>());
    counter->MoveTo(250, 170);
    counter->Show();
    const ImageRef strip = core.GetImageRef(digits, 0);
    counter->Init(&strip, 5, 0, 0, 1, kDigitsNoLeadingZeros | kDigitsWithSign, nullptr);
    counter->SetSymbolImage(11, core.GetImageRef(minus, 0));
    counter->ShowSign(11);
    counter->SetValue(1280);

    Run(300);
    view->UpdateWindow();
    QImage shot(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            COLORREF c = 0;
            ASSERT_TRUE(platform::GrabClientPixels(view, x, y, &c));
            shot.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    ASSERT_TRUE(shot.save("host_view_buttons.png"));

    // The hovered button is the brightest, the pressed and the disabled ones
    // show the felt through them.
    const auto red = [&](int x, int y) { return qRed(shot.pixel(x, y)); };
    EXPECT_GT(red(50 + 73 + 25, 17), red(50 + 25, 17));
    EXPECT_GT(red(50 + 25, 17), red(50 + 146 + 25, 17) + 40);
    EXPECT_NEAR(red(50 + 146 + 25, 17), red(50 + 219 + 25, 17), 3);
    // Picture frames: normal blue, hover light blue, grey for the disabled one.
    EXPECT_GT(qBlue(shot.pixel(50 + 73, 90)), qBlue(shot.pixel(50 + 146, 90)));
    EXPECT_NEAR(qRed(shot.pixel(50 + 219, 90)), qBlue(shot.pixel(50 + 219, 90)), 4);
    // The bar sits around its three buttons; the counter's digits are gold.
    EXPECT_EQ(bar->GetPlane()->GetWidth(), 12 + 12 + 3 * 44);
    int gold = 0;
    for (int x = 200; x < 300; ++x)
        for (int y = 160; y < 180; ++y)
            gold += qRed(shot.pixel(x, y)) > 200 && qGreen(shot.pixel(x, y)) > 150 && qBlue(shot.pixel(x, y)) < 120;
    EXPECT_GT(gold, 60);
}

}  // namespace
