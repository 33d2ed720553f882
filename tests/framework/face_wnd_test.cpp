// The face picker on face folders the test draws: which files become faces
// and where their buttons stand, pictures of other sizes fitted into the
// cell, the remarks as tooltips, what a click tells the owner, when the
// picker hides, and a screenshot of a filled picker.
#include "framework/face_wnd.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <filesystem>

#include "framework/framework_messages.h"
#include "platform/gui/dc.h"
#include "platform/gui/gdi.h"
#include "tests/framework/framework_fixture.h"

namespace {

namespace fs = std::filesystem;

// A round face of the colour on white, eyes and a smile, at the given size.
void WriteFace(const std::string& path, int width, int height, QColor colour)
{
    // A new QImage holds undefined pixels, so the fill comes before any drawing. The white it
    // leaves around the face matters, since the picker treats white as see-through.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel on each side so that the outline and its smoothed edge are not clipped by
    // the image's border.
    const QRectF face(1, 1, width - 2, height - 2);
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    p.drawEllipse(face);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(width * 0.35, height * 0.4), width * 0.07, height * 0.09);
    p.drawEllipse(QPointF(width * 0.65, height * 0.4), width * 0.07, height * 0.09);
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
    // starts at 200 degrees and spans 140, ending at 340, which is the lower part of the oval: the
    // smile.
    p.drawArc(QRectF(width * 0.28, height * 0.35, width * 0.44, height * 0.4), 200 * 16, 140 * 16);
    p.end();
    // The format is named here and not taken from the extension, so a file called "7.png" still
    // holds good bitmap data and only its name can keep it out of the picker.
    EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

// A plain block of one colour (for pixel checks).
void WriteBlock(const std::string& path, int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

// Steps of 37 degrees around the hue circle keep neighbouring numbers apart: 1 gives 37, 2 gives
// 74 and 10 gives 370 % 360 = 10. No hue repeats for 1 to 360.
QColor FaceColour(int n) { return QColor::fromHsv((n * 37) % 360, 150, 250); }

// Records the faces picked.
class Owner : public CWnd {
public:
    std::vector<WPARAM> picks;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Answered here without the base class, with the face number as the result. Other messages
        // must still reach CWnd for the window to work.
        if (message == WM_CHAT_FACE) {
            picks.push_back(wParam);
            return LRESULT(wParam);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Keeps an owner window alive around each picker. A test first writes its files to the face
// folder, then calls Open, which builds the picker from what is there.
class FaceWndTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        // The base SetUp has to run first, as the path builds on lobbyDir. The closing slash lets
        // tests append a bare file name.
        faces = lobbyDir + "Share/Image/face/";
        fs::create_directories(faces);
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "chat", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    void TearDown() override
    {
        // The picker goes before the window it was created under and holds as its owner. The
        // simulated mouse is not part of the fixture, so it is reset here and no hover carries
        // over to the next test.
        picker.reset();
        owner.DestroyWindow();
        platform::SimulateMouseLeaveAll();
        FrameworkTest::TearDown();
    }

    // Creates the picker as the chat pane does and shows it at (x, y).
    CFaceWnd& Open(const std::string& folder, int x = 50, int y = 50)
    {
        // Owner and folder are set before the window is created. It starts with an empty rectangle
        // because the size depends on the number of faces; GetPickerSize supplies it afterwards,
        // and the window is shown only once it has been moved into place.
        picker = std::make_unique<CFaceWnd>();
        picker->SetOwner(&owner);
        picker->SetFolder(folder.c_str());
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(picker->CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_BORDER | WS_SYSMENU, CRect(0, 0, 0, 0),
                                     &owner, 0));
        int w = 0, h = 0;
        picker->GetPickerSize(&w, &h);
        picker->MoveWindow(x, y, w, h);
        picker->ShowWindow(SW_SHOW);
        platform::PumpMessages();
        return *picker;
    }

    // Press and release land on the same point, well inside a 24 x 24 button, so they make one
    // click. Pumping afterwards handles whatever the click posted before the test looks at the
    // result.
    void Click(CWnd& window)
    {
        platform::SimulateMouse(&window, WM_LBUTTONDOWN, CPoint(10, 10));
        platform::SimulateMouse(&window, WM_LBUTTONUP, CPoint(10, 10));
        platform::PumpMessages();
    }

    std::string faces;
    Owner owner;
    std::unique_ptr<CFaceWnd> picker;
};

// One folder's contents and the picker expected from it. The three file lists are written
// separately, because each kind is prepared in its own way.
struct FolderCase {
    const char* name;
    std::vector<std::string> bitmaps;    // faces drawn at 20 x 20
    std::vector<std::string> readOnly;   // drawn, then made read-only
    std::vector<std::string> broken;     // not bitmaps at all
    int count;
    // An id is the number in the file name, while its place in this list is the grid position. The
    // list may stop early; the total is checked by count.
    std::vector<UINT> firstIds;          // the ids of the first buttons, in grid order
    // Rows of ten, 24 pixels each: 23 faces need 3 rows, so 72.
    int height;
};

// Both ends are included: Numbered(1, 3) gives 1.bmp, 2.bmp and 3.bmp. It is empty when from is
// above to.
std::vector<std::string> Numbered(int from, int to, const char* extension = ".bmp")
{
    std::vector<std::string> names;
    for (int n = from; n <= to; ++n)
        names.push_back(std::to_string(n) + extension);
    return names;
}

class FaceFolders : public FaceWndTest, public testing::WithParamInterface<FolderCase> {};

TEST_P(FaceFolders, BecomeAGridOfTheNumberedBitmaps)
{
    const FolderCase& c = GetParam();
    for (const std::string& name : c.bitmaps)
        WriteFace(faces + name, 20, 20, FaceColour(std::atoi(name.c_str())));
    // The picture itself is good, so only the file mode can be the reason it is skipped. The mode
    // changes after the save, which needs to write.
    for (const std::string& name : c.readOnly) {
        WriteFace(faces + name, 20, 20, Qt::red);
        ::chmod((faces + name).c_str(), 0444);
    }
    for (const std::string& name : c.broken)
        fwtest::WriteFile(faces + name, "not a picture");

    CFaceWnd& p = Open(faces);
    EXPECT_EQ(p.GetFaceCount(), c.count);
    EXPECT_EQ(p.GetImageList().GetImageCount(), c.count);
    int w = 0, h = 0;
    p.GetPickerSize(&w, &h);
    // The width is ten columns of 24 whatever the count, even for a single face.
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, c.height);
    for (size_t i = 0; i < c.firstIds.size(); ++i) {
        SCOPED_TRACE(i);
        CImageButton& button = p.GetButton(int(i));
        // Fatal, since the id and the rectangle below are asked of this window.
        ASSERT_TRUE(button.m_hWnd);
        EXPECT_EQ(UINT(button.GetDlgCtrlID()), c.firstIds[i]);
        RECT r{};
        button.GetWindowRect(&r);
        // GetWindowRect answers in screen coordinates. Converting them to the picker's client area
        // takes its position and border out of the comparison.
        p.ScreenToClient(&r);
        // Position 11 is the second button of the second row: 11 % 10 * 24 = 24 from the left, 11
        // / 10 * 24 = 24 from the top.
        EXPECT_EQ(r.left, int(i) % 10 * 24);
        EXPECT_EQ(r.top, int(i) / 10 * 24);
        EXPECT_EQ(r.right - r.left, 24);
        EXPECT_EQ(r.bottom - r.top, 24);
    }
    // The slot after the last face must have no window. A picker filled to the limit is left out
    // of this check.
    if (c.count < CFaceWnd::kMostFaces) {
        EXPECT_EQ(p.GetButton(c.count).m_hWnd, nullptr);
    }
}

// Names sort as text, so 10 comes before 2 and 300 before 9. The extension matches in either case,
// as 4.BMP shows, and 260 files stop at 256 faces in 26 rows. The case name becomes part of the
// test name, so it must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Folders, FaceFolders,
    testing::Values(
        // Listed by name as the Windows file system lists a folder.
        FolderCase{"TwentyThreeFaces", Numbered(1, 23), {}, {}, 23, {1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 2}, 72},
        FolderCase{"OnlyNamesThatStartWithAPositiveNumber", {"5.bmp", "abc.bmp", "0.bmp", "-3.bmp", "7.png"}, {}, {},
                   1, {5}, 24},
        FolderCase{"ReadOnlyAndBrokenFilesAreSkipped", {"1.bmp", "4.BMP"}, {"2.bmp"}, {"3.bmp"}, 2, {1, 4}, 24},
        FolderCase{"ANumberAboveTheLastFaceStillShows", {"300.bmp", "9.bmp"}, {}, {}, 2, {300, 9}, 24},
        FolderCase{"AtMostTwoHundredFiftySix", Numbered(1, 260), {}, {}, 256, {1, 10, 100, 101}, 26 * 24}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST_F(FaceWndTest, AMissingFolderGivesAnEmptyPicker)
{
    CFaceWnd& p = Open(lobbyDir + "Share/Image/none/");
    EXPECT_EQ(p.GetFaceCount(), 0);
    // The height starts at -1 so that the 0 checked below must have been written by the call.
    int w = 0, h = -1;
    p.GetPickerSize(&w, &h);
    EXPECT_EQ(h, 0);
}

TEST_F(FaceWndTest, PicturesOfOtherSizesAreFittedIntoTheirCell)
{
    struct Case {
        const char* file;
        int width, height;
        // A negative outside point means the picture fills its cell and there is no margin to
        // check.
        POINT inside, outside;  // a pixel of the picture and one of the white around it
    };
    // The cell is 20 x 20. The 40 x 20 block shrinks by half to 20 x 10 and fills rows 5 to 14, so
    // (10, 2) lies above it. The 8 x 8 block is not enlarged: it starts at 6, which leaves (3, 3)
    // outside.
    const Case cases[] = {
        {"1.bmp", 40, 20, {10, 10}, {10, 2}},   // wide: full width, half height
        {"2.bmp", 10, 30, {10, 10}, {3, 10}},   // tall: full height, a third of the width
        {"3.bmp", 64, 64, {1, 1}, {-1, -1}},    // large and square: the whole cell
        {"4.bmp", 8, 8, {10, 10}, {3, 3}},      // small: its own size in the middle
        {"5.bmp", 20, 20, {0, 19}, {-1, -1}},
    };
    for (const Case& c : cases)
        WriteBlock(faces + c.file, c.width, c.height, QColor(200, 0, 0));
    CFaceWnd& p = Open(faces);
    ASSERT_EQ(p.GetFaceCount(), 5);
    ASSERT_EQ(p.GetImageList().GetImageCount(), 5);  // one image per face
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(cases[i].file);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap canvas;
        // A fresh memory DC holds a one-pixel monochrome bitmap, so a 32-bit canvas is selected to
        // keep colours.
        canvas.Attach(CreateBitmap(20, 20, 1, 32, nullptr));
        CBitmap* old = dc.SelectObject(&canvas);
        // Green is neither the block's red nor the margin's white, so a pixel that is still green
        // was left untouched by the drawing.
        dc.FillSolidRect(0, 0, 20, 20, RGB(0, 255, 0));
        p.GetImageList().Draw(&dc, i, CPoint(0, 0), ILD_TRANSPARENT);
        EXPECT_EQ(dc.GetPixel(cases[i].inside.x, cases[i].inside.y), RGB(200, 0, 0));
        if (cases[i].outside.x >= 0) {
            EXPECT_EQ(dc.GetPixel(cases[i].outside.x, cases[i].outside.y), RGB(0, 255, 0));  // white is see-through
        }
        // The canvas is destroyed before the DC at the end of the pass, so it must be selected out
        // first.
        dc.SelectObject(old);
        // GetIconInfo creates new colour and mask bitmaps for the caller, hence the two deletions
        // below.
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(p.GetButton(i).FirstIcon(), &info));
        EXPECT_EQ(GetBitmapSize(info.hbmColor).cx, 20);
        EXPECT_EQ(GetBitmapSize(info.hbmColor).cy, 20);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
}

TEST_F(FaceWndTest, RemarksBecomeTooltipsCutOnACharacterBoundary)
{
    // Three faces but remarks for only two: the third shows that a face without a line in face.ini
    // gets an empty tooltip.
    for (int n : {1, 2, 3})
        WriteFace(faces + std::to_string(n) + ".bmp", 20, 20, FaceColour(n));
    std::string longRemark;
    for (int i = 0; i < 150; ++i)
        longRemark += "笑";
    fwtest::WriteFile(faces + "face.ini", "[Remark]\r\n1=微笑\r\n2=" + longRemark + "\r\n");
    CFaceWnd& p = Open(faces);
    ASSERT_EQ(p.GetFaceCount(), 3);
    // Buttons count from 0 while the remark keys are file numbers, so button 0 shows the text
    // under key 1.
    EXPECT_EQ(p.GetButton(0).ToolTip().GetText(&p.GetButton(0), 1), "微笑");
    EXPECT_EQ(p.GetButton(1).ToolTip().GetText(&p.GetButton(1), 1), longRemark.substr(0, 254));
    EXPECT_EQ(p.GetButton(2).ToolTip().GetText(&p.GetButton(2), 1), "");
}

TEST_F(FaceWndTest, AClickHidesThePickerAndTellsTheOwnerTheFace)
{
    for (const char* name : {"12.bmp", "300.bmp"})
        WriteFace(faces + name, 20, 20, FaceColour(std::atoi(name)));
    CFaceWnd& p = Open(faces);
    ASSERT_EQ(p.GetFaceCount(), 2);
    CImageButton& beyond = p.GetButton(1);
    ASSERT_EQ(beyond.GetDlgCtrlID(), 300);
    // This click comes first because a successful one hides the picker, and the test needs it
    // still open for the second.
    Click(beyond);  // no face has that number: nothing is sent
    EXPECT_TRUE(owner.picks.empty());
    EXPECT_TRUE(p.IsWindowVisible());

    Click(p.GetButton(0));
    // Exactly one pick, and it is the number 12 from the file name, not the button's position 0.
    EXPECT_EQ(owner.picks, (std::vector<WPARAM>{12}));
    EXPECT_FALSE(p.IsWindowVisible());
}

TEST_F(FaceWndTest, LosingTheFocusHidesThePickerOnlyWithTheCursorOutside)
{
    WriteFace(faces + "1.bmp", 20, 20, FaceColour(1));
    // One face makes the picker 240 x 24 at (60, 80), so (70, 90) lies over it and (550, 50) lies
    // in the other window.
    CFaceWnd& p = Open(faces, 60, 80);
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(500, 0, 600, 100), nullptr, 0));

    SetCursorPos(70, 90);  // over the picker
    p.SetFocus();
    other.SetFocus();
    EXPECT_TRUE(p.IsWindowVisible());

    SetCursorPos(550, 50);  // elsewhere
    // The first part left the focus with the other window. The picker has to take it back before
    // it can lose it again.
    p.SetFocus();
    other.SetFocus();
    EXPECT_FALSE(p.IsWindowVisible());
    other.DestroyWindow();
}

TEST_F(FaceWndTest, AFilledPickerLooksLikeAGridOfFacesOnWhite)
{
    const char* remarks[] = {"微笑", "大笑", "害羞", "生气", "惊讶"};
    std::string ini = "[Remark]\r\n";
    for (int n = 1; n <= 23; ++n) {
        // Every fourth picture is 32 pixels wide, so the screenshot also shows fitted faces among
        // those of the cell's own size.
        WriteFace(faces + std::to_string(n) + ".bmp", n % 4 == 0 ? 32 : 20, 20, FaceColour(n));
        ini += std::to_string(n) + "=" + remarks[n % 5] + "\r\n";
    }
    fwtest::WriteFile(faces + "face.ini", ini);
    CFaceWnd& p = Open(faces);
    ASSERT_EQ(p.GetFaceCount(), 23);
    COLORREF background = 0;
    // The last pixel of the 240 x 72 grid. The third row holds only faces 21 to 23 by count, so
    // its tenth column is empty.
    ASSERT_TRUE(platform::GrabClientPixels(&p, 239, 71, &background));  // past the last face
    EXPECT_EQ(background, RGB(255, 255, 255));

    // Hovering a face shows it on black.
    CImageButton& hovered = p.GetButton(4);
    // Button 4 is the fifth by name order (1, 10, 11, 12, 13), so the hovered face is number 13.
    platform::SimulateMouse(&hovered, WM_MOUSEMOVE, CPoint(12, 12));
    platform::PumpMessages();
    EXPECT_TRUE(hovered.IsHovered());
    COLORREF corner = 0;
    // A pixel near the button's corner, clear of the round face, so it shows the background
    // colour.
    ASSERT_TRUE(platform::GrabClientPixels(&hovered, 1, 1, &corner));
    EXPECT_EQ(corner, RGB(0, 0, 0));
    p.UpdateWindow();
    // Only the saving is checked. The picture lands in the working directory for a person to look
    // at and is not compared with anything.
    EXPECT_TRUE(p.GetWidget()->grab().save("face_picker.png"));
}

}  // namespace
