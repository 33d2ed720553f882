// The table's buttons, labels, counters, boxes and marks besides the cards
// and seats: built once, then placed for the view's size whenever it
// changes.
#include "client/card_entity.h"
#include "client/seat_entity.h"
#include "client/table_animations.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "engine/runtime/button_frame.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/image_state_button.h"
#include "engine/runtime/mouse_controller.h"
#include "engine/runtime/text_button.h"
#include "engine/runtime/text_entity.h"

namespace {

// Builds the table's controls once, parked outside the view or at a first guess, and keeps
// pointers to them in the scene; a later layout pass moves them to positions worked out from the
// view's width and height. Pieces that belong together are linked as parent and child while still
// parked, so the layout moves just the parent. The layout skips pieces that are null, and places
// the seats' boards first because the action bar is measured from one of them. A resize chooses
// the logical size of the drawing surface, which is the scale those positions are expressed in.
constexpr int kUiLayer = 4;
// Parking coordinate for x and y alike. Positions are centres, so the 280 by 56 banner parked here
// reaches x = 40 but covers y from -128 to -72, and so stays above the view.
constexpr int32_t kOff = -100;
constexpr uint32_t kChildFollow = 114799;
constexpr uint32_t kOkFollow = 98415;
constexpr int32_t kClickSound = 29010;
constexpr int32_t kHoverSound = 29011;
constexpr uint32_t kBannerHold = 1984;
constexpr int32_t kBannerPeriod = 100;
constexpr int32_t kActionCell = 40;
// A counter's layout: digit count, digit width and height, gap, flags.
struct CounterLayout {
    int32_t digits, width, height, gap;
    uint32_t flags;
};
constexpr CounterLayout kBaseValueLayout{10, 16, 21, 0, 273};
constexpr CounterLayout kWallLayout{2, 0, 0, -3, 17};
constexpr CounterLayout kClockLayout{2, 0, 0, 0, 0};
constexpr CounterLayout kScoreWriterLayout{2, 16, 21, 0, 1};
constexpr CounterLayout kSeatLayout{10, 0, 0, 0, 769};
constexpr int32_t kUnitCode = 16;
constexpr int32_t kMinusCode = 11;
constexpr int32_t kPlusCode = 12;

// For a counter that already exists, such as a seat's own; NewCounter does the same setup for one
// it creates itself.
void InitCounter(DigitCounter& counter, const ImageRef& strip, const CounterLayout& layout)
{
    counter.Init(&strip, layout.digits, layout.width, layout.height, layout.gap, layout.flags, &DigitFormatter);
}

}  // namespace

// A null control is accepted, so callers need not check whether a button was created.
void TableScene::ShowControl(Control* control, int show)
{
    if (!control)
        return;
    if (show)
        control->Show();
    else
        control->Hide();
}

// The world takes ownership of the counter; the pointer returned is borrowed and must not be
// deleted by the caller.
DigitCounter* TableScene::NewCounter(const ImageRef& strip, int32_t digits, int32_t width, int32_t height,
                                     int32_t gap, uint32_t flags)
{
    auto* counter = World().RegisterObject(std::make_unique<DigitCounter>());
    counter->Init(&strip, digits, width, height, gap, flags, &DigitFormatter);
    return counter;
}

// The button takes its size from the picture, which lets the layout place it by half its width or
// height. It starts parked, and the result is null when the text button could not be created.
TextButton* TableScene::CreatePictureButton(ScenePicture picture, uint32_t code)
{
    const ImageRef ref = GetImageRef(Picture(picture), 0);
    TextButton* button = CreateTextButton(code, kOff, kOff, ref.width, ref.height, 0);
    if (!button)
        return nullptr;
    button->SetImage(&ref, 0.0, 1.0, 1);
    button->SetSounds(kClickSound, kHoverSound, 0);
    return button;
}

ImageStateButton* TableScene::CreateLabelButton(const char* picture, uint32_t code, const char* tip,
                                               uint32_t drawFlags)
{
    if (!GetImageRefByName(picture, 0).imageId)
        NamedPicture(picture);  // logs the missing picture; the button stays empty
    auto* button = World().RegisterObject(std::make_unique<ImageStateButton>());
    button->Create(picture, code, MessageData{}, 0);
    button->SetSounds(ScriptValue::FromInt(kClickSound), ScriptValue::FromInt(kHoverSound), ScriptValue());
    button->SetFlags(drawFlags);
    button->SetLayer(100);
    // Null is tested before the first character is read. Without a tip the button gets no tip text
    // and no hover or leave event.
    if (tip && *tip) {
        button->SetTipText(ScriptValue::FromText(tip));
        button->SetEventSlot(kSlotHover, 91, MessageData::Text(tip));
        button->SetEventSlot(kSlotLeave, 92, MessageData{});
    }
    return button;
}

// The picture is drawn at the width and height passed in, not at its own size. When it has no
// image the label is still created, blank, so counters and other labels can be attached to it as
// usual.
Entity* TableScene::CreatePictureLabel(const ImageRef& picture, int32_t width, int32_t height)
{
    Entity* label = CreateTextEntity(kUiLayer, kOff, kOff, width, height, kNoTint, "");
    if (label && picture.imageId)
        TextEntity::DrawImage(World(), *label, 0, 0, picture, width, height, 0.0, 1.0, kNoTint);
    return label;
}

void TableScene::CreateUi()
{
    SetHoverDelay(300);
    const ImageRef tipBox = GetImageRef(Picture(kPicTipBox), 0);
    m_tipText = CreateTextEntity(kUiLayer, -1, -1, tipBox.width, tipBox.height, kNoTint, "");
    if (m_tipText)
        m_tipText->SetLayer(10000);
    SetMouseEventSlot(kSlotKeyDown, kEvSpaceKey, 0);

    m_startButton = CreatePictureButton(kPicStartButton, kEvStart);
    m_askCardsButton = CreatePictureButton(kPicAskCardsButton, kEvAskSeeCards);

    m_baseScoreLabel = CreateTextEntity(kUiLayer, kOff, kOff, 57, 30, kNoTint, "");
    m_baseSilverLabel = CreateTextEntity(kUiLayer, kOff, kOff, 57, 30, kNoTint, "");
    const ImageRef banner = GetImageRef(Picture(kPicAutoPlayBanner), 0);
    m_autoPlayBanner = CreatePictureLabel(banner, 280, 56);
    if (m_autoPlayBanner) {
        // AddApplyFields takes params by move, so its block has to be filled before that call.
        // m_bannerFlash is assigned here just when the banner exists.
        ApplyParams params;
        InitApplyParams(params, kBannerPeriod, 0, MessageData{}, 0);
        params.block.a[0] = 255;
        m_bannerFlash = AddApplyFields(m_autoPlayBanner->GetId(), std::move(params), &ColorFlashStep, 0, 0,
                                       kBannerHold, 2);
    }

    const ImageRef scoreDigits = GetImageRef(Picture(kPicDigits4), 0);
    m_baseScoreCounter = NewCounter(scoreDigits, kBaseValueLayout.digits, kBaseValueLayout.width,
                                    kBaseValueLayout.height, kBaseValueLayout.gap, kBaseValueLayout.flags);
    m_baseSilverCounter = NewCounter(scoreDigits, kBaseValueLayout.digits, kBaseValueLayout.width,
                                     kBaseValueLayout.height, kBaseValueLayout.gap, kBaseValueLayout.flags);
    const std::pair<DigitCounter*, ScenePicture> units[] = {{m_baseScoreCounter, kPicScoreUnit},
                                                            {m_baseSilverCounter, kPicSilverUnit}};
    // Both counters share one digit strip and differ in their unit picture. The code given to
    // ShowUnit must be the one the picture was registered under.
    for (const auto& [counter, unit] : units) {
        counter->SetSymbolImage(kUnitCode, GetImageRef(Picture(unit), 0));
        counter->ShowUnit(kUnitCode);
        counter->SetSymbolSizes(-1, -1, 21, 16);
        counter->SetSymbolGaps(0, 5);
    }
    // The offset is set while both are still parked: label at x = -100, counter at -70. In a view
    // 1000 wide the layout later puts the score label at 2 * 1000 / 5 - 30 = 370, and the counter
    // follows to 400.
    AttachBeside(m_baseScoreLabel, m_baseScoreCounter, 30);
    AttachBeside(m_baseSilverLabel, m_baseSilverCounter, 30);

    m_actionBar = CreateButtonFrame(kActionButtons, m_skillBarPictures);
    const uint32_t strip = Picture(kPicActionStrip);
    // The index ties three things together: the event code counted up from kEvPass, the cell in
    // the picture strip and the slot in the bar. Button 2 sends kEvPass + 2 and shows strip
    // columns 80 to 119, so the codes must stay consecutive and in the strip's order.
    for (int i = 0; i < kActionButtons; ++i) {
        TextButton* button = CreateTextButton(kEvPass + uint32_t(i), kOff, kOff, kActionCell, kActionCell, 0);
        const ImageRef cell{strip, kActionCell * i, 0, kActionCell, kActionCell, 0};
        button->SetImage(&cell, 0.0, 1.0, 1);
        button->SetTextColour(kNoTint);
        button->SetSounds(kClickSound, kHoverSound, 0);
        // Buttons start disabled. They are created and stored even when there is no bar to hold
        // them.
        button->SetEnabled(0);
        m_actionButtons[std::size_t(i)] = button;
        if (m_actionBar)
            m_actionBar->OnButton(i, button->GetRecord());
    }
    if (m_actionBar) {
        m_actionBar->SetLayer(10100);
        m_actionBar->Hide();
    }

    const ImageRef wait = GetImageRef(Picture(kPicWaitTip), 0);
    m_waitTip = CreateImageEntity(kUiLayer, GetViewWidth() / 2, GetViewHeight() / 2, wait.imageId, wait.sourceX,
                                  wait.sourceY, wait.width, wait.height, 0, "", kNoTint);
    CreateChiPanel();
    const ImageRef halo = NamedPicture(named_picture::kHalo);
    m_halo = CreateImageEntity(kUiLayer, -100000, -100000, halo.imageId, halo.sourceX, halo.sourceY, halo.width,
                               halo.height, 0, "", kNoTint);
    if (m_halo)
        m_halo->SetLayer(9990);

    m_screenshotButton = CreateLabelButton(named_picture::kScreenshotButton, kEvScreenshot, "", 4);
    // Of the label buttons made here, this is the one shown at once; the others are not shown by
    // this method.
    m_screenshotButton->Show();
    m_autoPlayButton = CreateLabelButton(named_picture::kAutoPlayButton, kEvAutoPlay, "", 4);
    m_sortButton = CreateLabelButton(named_picture::kSortButton, kEvSort, "", 4);

    m_wallLabel = CreatePictureLabel(NamedPicture(named_picture::kWallLeft), 60, 30);
    m_wallLabel2 = CreatePictureLabel(NamedPicture(named_picture::kWallCards), 60, 30);
    // The second label hangs on the first, and the counter is attached to the first as well, so
    // moving m_wallLabel carries all three. With the first at x = 450, the counter sits at 482 and
    // the second label at 550.
    if (m_wallLabel && m_wallLabel2) {
        MoveEntityTo(m_wallLabel2, m_wallLabel->GetX() + 100, m_wallLabel->GetY());
        AddChildEntity(m_wallLabel, m_wallLabel2, kChildFollow);
    }
    m_wallCounter = NewCounter(NamedPicture(named_picture::kWallDigits), kWallLayout.digits, kWallLayout.width,
                               kWallLayout.height, kWallLayout.gap, kWallLayout.flags);
    AttachBeside(m_wallLabel, m_wallCounter, 32);

    m_sealPicture = CreatePictureLabel(NamedPicture(named_picture::kSeal), 146, 133);
    if (m_sealPicture)
        ShowEntity(m_sealPicture, 1);
    m_reliefButton = CreateLabelButton(named_picture::kReliefButton, kEvRelief, "", 4);
}

// Puts the counter dx to the right of the label and links it as a child, so that later moves of
// the label keep that distance. It is the counter's anchor entity that gets linked, so a counter
// without one is left alone.
void TableScene::AttachBeside(Entity* label, DigitCounter* counter, int32_t dx)
{
    if (!label || !counter || !counter->GetAnchor())
        return;
    counter->MoveTo(label->GetX() + dx, label->GetY());
    AddChildEntity(label, counter->GetAnchor(), kChildFollow);
}

void TableScene::CreateDigits()
{
    m_clock = NewCounter(GetImageRef(Picture(kPicDigits3), 0), kClockLayout.digits, kClockLayout.width,
                         kClockLayout.height, kClockLayout.gap, kClockLayout.flags);
    // A starting position from the view's size at this moment; LayoutSeats does not place the
    // clock.
    m_clock->MoveTo(GetViewWidth() / 2, GetViewHeight() - 120);
    m_clock->SetValue(30);
    m_clock->SetLayer(100000);
    m_clock->AddStyle(5, GetImageRef(Picture(kPicDigits2), 0));
    m_clock->AddStyle(10, GetImageRef(Picture(kPicDigits1), 0));
    m_clock->Hide();

    m_scoreWriter = NewCounter(GetImageRef(Picture(kPicDigits4), 0), kScoreWriterLayout.digits,
                               kScoreWriterLayout.width, kScoreWriterLayout.height, kScoreWriterLayout.gap,
                               kScoreWriterLayout.flags);
    // Two pictures serve twice: the strip the counter starts with returns at 9, and the one used
    // at 3 returns at 12.
    const std::pair<int32_t, ScenePicture> styles[] = {
        {3, kPicDigits5}, {6, kPicDigits6}, {9, kPicDigits4}, {12, kPicDigits5}};
    for (const auto& [threshold, picture] : styles)
        m_scoreWriter->AddStyle(threshold, GetImageRef(Picture(picture), 0));
}

// Sets up the counter the seat already has instead of registering a new one; a seat without a
// counter is skipped.
void TableScene::CreateSeatCounter(SeatEntity& seat)
{
    DigitCounter* counter = seat.Counter();
    if (!counter)
        return;
    InitCounter(*counter, GetImageRef(Picture(kPicDigits4), 0), kSeatLayout);
    const CZiPaiApp* app = GetApp();
    // With no application object the option counts as unset, so the style is registered at 15
    // rather than 10.
    const bool pointsRoom = app && (app->GetRoomOptions() & 0x100);
    counter->AddStyle(pointsRoom ? 10 : 15, GetImageRef(Picture(kPicDigits5), 0));
    counter->SetSymbolImage(kMinusCode, GetImageRef(Picture(kPicMinusSign), 0));
    counter->SetSymbolImage(kPlusCode, GetImageRef(Picture(kPicPlusSign), 0));
    counter->SetSymbolImage(kUnitCode, GetImageRef(Picture(kPicSilverUnit), 0));
    counter->SetSymbolGaps(5, 5);
}

void TableScene::CreateSettlementBox()
{
    const ImageRef box = GetImageRef(Picture(kPicSettlementBox), 0);
    m_settlementBox = CreateTextEntity(kUiLayer, -1000, -1000, box.width, box.height, kNoTint, "");
    if (!m_settlementBox)
        return;
    m_settlementBox->SetLayer(1000);
    // The box is a plain entity, so it needs a control record before it can carry the event for
    // dragging with the left button.
    if (ControlRecord* record = CreateControlForEntity(m_settlementBox->GetId(), kRecordBindFlags))
        record->SetEventSlot(kSlotLeftDrag, kEvDragSettlement, 0, MessageData{});

    m_settlementOk = CreatePictureButton(kPicSettlementOk, kEvNextHand);
    if (m_settlementOk) {
        Entity* ok = m_settlementOk->GetEntity();
        m_settlementOk->SetTextColour(kNoTint);
        const int32_t okHeight = ok ? ok->GetHeight() : 0;
        // Measured from the box's bottom edge to the button's centre. With the bottom at 600 and a
        // button 30 high, the centre is 600 - 40 - 15 = 545, which leaves 40 pixels below the
        // button. A missing entity counts as height 0.
        m_settlementOk->MoveTo(m_settlementBox->GetX(), m_settlementBox->GetBottom() - 40 - okHeight / 2);
        m_settlementOk->SetLayer(m_settlementBox->GetLayer() + 1);
        m_settlementOk->Show();
        // Linked after it has been placed, so the button travels with the box when the box is
        // moved from its parking spot or dragged.
        if (ok)
            AddChildEntity(m_settlementBox, ok, kOkFollow);
    }

    const ImageRef drawn = GetImageRef(Picture(kPicDrawnHand), 0);
    m_drawnHandMark = CreateImageEntity(kUiLayer, kOff, kOff, drawn.imageId, drawn.sourceX, drawn.sourceY, drawn.width,
                                        drawn.height, 0, "", kNoTint);
    if (m_drawnHandMark)
        m_drawnHandMark->BringToFront(0);
    const ImageRef wait = GetImageRef(Picture(kPicWaitFanXin), 0);
    m_fanXinWaitMark = CreateImageEntity(kUiLayer, kOff, kOff, wait.imageId, wait.sourceX, wait.sourceY, wait.width,
                                         wait.height, 0, "", kNoTint);
}

// Layout.

namespace {

// Null-tolerant moves, so the layout can name each piece without testing it. Entities are moved
// through the scene, controls move themselves.
void Place(ZuzoZizoSystem& core, Entity* entity, int32_t x, int32_t y)
{
    if (entity)
        core.MoveEntityTo(entity, x, y);
}

void Place(Control* control, int32_t x, int32_t y)
{
    if (control)
        control->MoveTo(x, y);
}

}  // namespace

void TableScene::LayoutSeats()
{
    const int32_t w = GetViewWidth(), h = GetViewHeight();
    for (int seat = 0; seat < kTableSeats; ++seat) {
        SeatEntity* s = Seat(seat);
        Entity* board = s ? s->Board() : nullptr;
        // A seat without a board is skipped entirely, its hand columns included.
        if (!board)
            continue;
        switch (SeatToSide(seat)) {
        case kSideBottom:
            MoveEntityTo(board, w / 2, h - 25);
            board->SetLayer(1000);
            break;
        case kSideLeft:
            MoveEntityTo(board, 25, 150);
            board->SetLayer(200);
            break;
        case kSideRight:
            MoveEntityTo(board, w - 25, 150);
            board->SetLayer(200);
            break;
        default: break;
        }
        board->Redraw();
        // What the seat holds follows the board; what it places from the
        // view's edges is placed again.
        s->LayoutHandColumns();
    }
    if (m_startButton)
        Place(m_startButton, w / 2, h - 160);
    // Half the button's own size puts it flush in the bottom left corner: a 100 by 40 button in a
    // view 720 high is centred at (50, 700).
    if (m_askCardsButton)
        if (const Entity* e = m_askCardsButton->GetEntity())
            Place(m_askCardsButton, e->GetWidth() / 2, h - e->GetHeight() / 2);
    // Has to come after the loop above, since the bar is measured from the own board's top edge,
    // which the loop may just have moved.
    SeatEntity* own = Seat(OwnChair());
    if (m_actionBar && own && own->Board())
        if (Entity* bar = m_actionBar->GetEntity()) {
            // Half the bar's width cancels out, so its left edge stays 83 pixels right of the
            // seat's anchor whatever its width: at width 174 the centre is 150 + 20 = 170 away,
            // and 170 - 87 = 83.
            const int32_t x = own->GetAnchor().x + (bar->GetWidth() + 126) / 2 + 20;
            const int32_t y = own->Board()->GetTop() - (bar->GetHeight() + 1) / 2 - 231;
            // The bar moves first, because the panel is then placed from the bar's new left edge.
            m_actionBar->MoveTo(x, y);
            PlaceChiPanel(bar->GetLeft());
        }
    Place(*this, m_waitTip, w / 2, h / 2);
    // The cards are counted before any is moved, as each position depends on the total. In a view
    // 1000 wide with 20 wall cards, index 0 goes to x = 640 and index 10 to 620. When one card
    // leaves, the rest shift one pixel right at the next layout, which keeps the shrinking row
    // near the same middle.
    int wall = 0;
    for (CardEntity* card : m_cards)
        wall += card && card->GetState() == kCardStateWall;
    for (CardEntity* card : m_cards)
        if (card && card->GetState() == kCardStateWall)
            Place(*this, card->Sprite(), w / 2 + 160 - wall - 2 * card->GetIndex(), h / 3);
    Place(*this, m_autoPlayBanner, w / 2, h / 2);
    Place(*this, m_drawnHandMark, w / 2, h / 3 + 63);
    Place(*this, m_fanXinWaitMark, w / 2, h / 3 - 103);
    Place(*this, m_baseScoreLabel, 2 * w / 5 - 30, 15);
    Place(*this, m_baseSilverLabel, 3 * w / 5 - 10, 15);
    // The three corner buttons are spaced 67 pixels apart, counted leftwards from the right edge.
    Place(m_screenshotButton, w - 33, h - 15);
    Place(m_sortButton, w - 100, h - 15);
    Place(m_autoPlayButton, w - 167, h - 15);
    Place(*this, m_wallLabel, w / 2 - 50, h / 3 - 103);
    Place(*this, m_sealPicture, w / 2, h / 3 + 129);
    Place(m_reliefButton, w / 2, h / 2);
}

// The camera is set to its current centre before the pieces are placed, and the screen is
// invalidated last so that the repaint shows the final positions.
void TableScene::OnLayout()
{
    ScreenCamera camera;
    GetCamera(&camera);
    SetCameraPosition(camera.centreX, camera.centreY);
    LayoutSeats();
    InvalidateScreen();
}

// From a height of 650 up, one logical unit is one device pixel. Below that the table is laid out
// on a surface 720 high and scaled to fit, so the fixed offsets in LayoutSeats still have room.
void TableScene::OnResize(CDC* dc, int32_t width, int32_t height)
{
    SetDeviceSize(dc, width, height);
    if (height >= 650) {
        SetLogicalSize(dc, width, height, 0);
        return;
    }
    int horizontal = dc ? dc->GetDeviceCaps(HORZRES) : 0;
    int vertical = dc ? dc->GetDeviceCaps(VERTRES) : 0;
    // Both values are replaced together, so the ratio never mixes the device's figure with the
    // system's. A null dc also ends up here.
    if (horizontal <= 0 || vertical <= 0) {
        horizontal = GetSystemMetrics(SM_CXSCREEN);
        vertical = GetSystemMetrics(SM_CYSCREEN);
    }
    // The logical width follows the shape of the screen, not of the window: 1920 by 1080 gives 720
    // * 1920 / 1080 = 1280. Multiplying first matters in integer arithmetic, since 1920 / 1080
    // alone would be cut to 1. If the height is still unknown, 960 gives a 4:3 surface and avoids
    // dividing by zero.
    SetLogicalSize(dc, vertical > 0 ? 720 * horizontal / vertical : 960, 720, 1);
}
