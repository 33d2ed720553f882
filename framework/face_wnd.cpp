/*
 * Fills a popup with a grid of picture buttons from a folder's numbered bitmaps and reports clicks
 * to the owner window. Creation builds the image list and then runs LoadFaces, which passes each
 * usable bitmap to AddFace with two values that must be kept apart. The grid index picks the cell,
 * while the number from the file name becomes the button's control id. That id comes back through
 * OnCommand and reaches the owner as the face number.
 */
#include "framework/face_wnd.h"

#include <strings.h>

#include <cstdlib>
#include <string>

#include "framework/bitmap_fit.h"
#include "framework/folder_listing.h"
#include "framework/framework_messages.h"
#include "framework/ini_text.h"
#include "platform/gui/gdi.h"
#include "platform/gui/resources.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr std::size_t kRemarkChars = 254;

bool IsBitmapFile(const std::string& name)
{
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".bmp") == 0;
}

}  // namespace

CFaceWnd::CFaceWnd() = default;

CFaceWnd::~CFaceWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

void CFaceWnd::GetPickerSize(int* width, int* height) const
{
    // 11 faces make one full row and one begun, so the height is 48; no faces give a height of 0.
    const int rows = m_count / kColumns + (m_count % kColumns ? 1 : 0);
    if (width)
        *width = kPickerWidth;
    if (height)
        *height = rows * kCellSize;
}

int CFaceWnd::OnCreate(CREATESTRUCT* cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // LoadFaces adds its pictures to this list, so the list has to exist first.
    m_images.Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, 50, 1);
    LoadFaces();
    return 0;
}

int CFaceWnd::LoadFaces()
{
    for (const FolderEntry& entry : ListFolder(m_folder)) {
        if (m_count >= kMostFaces)
            break;
        if (entry.folder || entry.readOnly || !IsBitmapFile(entry.name))
            continue;
        // atoi reads the leading digits: "12.bmp" gives 12, while "abc.bmp" gives 0 and is
        // skipped.
        const int number = std::atoi(entry.name.c_str());
        if (number <= 0)
            continue;
        const std::string path = m_folder + entry.name;
        auto bitmap = static_cast<HBITMAP>(LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        if (!bitmap)
            continue;
        // The listing is sorted by name, so "10.bmp" takes an earlier cell than "2.bmp".
        AddFace(m_count, number, bitmap);
        ++m_count;
    }
    return m_count;
}

void CFaceWnd::AddFace(int index, int number, HBITMAP bitmap)
{
    if (index < 0 || index >= kMostFaces) {
        // The bitmap belongs to this method even when the index is refused.
        DeleteObject(bitmap);
        return;
    }
    const std::string remark =
        ReadIniText("Remark", std::to_string(number).c_str(), "", m_folder + "face.ini", kRemarkChars);

    // One image per face whatever the picture's size: it is fitted into the cell.
    CBitmap cell;
    cell.Attach(FitBitmapToCell(bitmap, kImageSize, kImageSize, kWhite));
    DeleteObject(bitmap);
    const int image = cell.m_hObject ? m_images.Add(&cell, kWhite) : -1;

    // Index 23 lands in column 3 of row 2: left 72, top 48.
    const int left = index % kColumns * kCellSize;
    const int top = index / kColumns * kCellSize;
    CImageButton& button = m_buttons[size_t(index)];
    button.Create("", WS_CHILD | WS_VISIBLE, CRect(left, top, left + kCellSize, top + kCellSize), this, UINT(number));
    if (image >= 0)
        button.SetStateIcons(m_images.ExtractIcon(image), nullptr);
    button.SetTipText(remark.c_str(), TRUE);
    button.SetStateColor(CImageButton::kBackActive, kWhite, FALSE);
    button.SetStateColor(CImageButton::kBackNormal, kWhite, FALSE);
    button.ShiftStateColor(CImageButton::kBackActive, -255, FALSE);
}

BOOL CFaceWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && id >= 1 && id <= UINT(kMostFaces)) {
        OnFaceCommand(id);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

void CFaceWnd::OnFaceCommand(UINT number)
{
    ShowWindow(SW_HIDE);
    // The owner is kept as a bare window handle, so the window may be gone by now.
    if (m_owner && ::IsWindow(m_owner))
        ::SendMessage(m_owner, WM_CHAT_FACE, number, 0);
}

void CFaceWnd::OnKillFocus(CWnd* newWnd)
{
    CWnd::OnKillFocus(newWnd);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    RECT area{};
    GetWindowRect(&area);
    // The focus also leaves when one of the picker's own buttons takes it; hiding then would lose
    // the click.
    if (!PtInRect(&area, cursor))
        ShowWindow(SW_HIDE);
}

BOOL CFaceWnd::OnEraseBkgnd(CDC* dc)
{
    RECT client{};
    GetClientRect(&client);
    dc->FillSolidRect(&client, kWhite);
    return TRUE;
}
