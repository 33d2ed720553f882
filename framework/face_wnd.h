// The chat pane's face picker: a small popup with a grid of picture buttons,
// one per numbered bitmap of the face folder ("12.bmp" is face 12), each with
// the folder's "face.ini" remark as its tooltip. A click hides the picker
// and tells the owner the face's number (WM_CHAT_FACE); the picker also hides
// when it loses the focus while the cursor is outside it. The faces are read
// once, when the window is created.
#pragma once
#include <array>
#include <string>

#include "brx/controls/image_button.h"
#include "platform/gui/image_list.h"

class CFaceWnd : public CWnd {
public:
    static constexpr int kMostFaces = 256;  // also the highest face number a click reports
    static constexpr int kCellSize = 24;
    static constexpr int kImageSize = 20;
    static constexpr int kColumns = 10;
    static constexpr int kPickerWidth = kColumns * kCellSize;

    CFaceWnd();
    ~CFaceWnd() override;

    // The window that receives the picks.
    void SetOwner(CWnd* owner) { m_owner = owner ? owner->GetSafeHwnd() : nullptr; }
    // The face folder (with its trailing separator); set before creating the window.
    void SetFolder(const char* folder) { m_folder = folder ? folder : ""; }
    const std::string& GetFolder() const { return m_folder; }
    // 240 wide, 24 for every row of 10 faces begun.
    void GetPickerSize(int* width, int* height) const;

    // Reads the folder's faces into the grid; returns how many there are.
    int LoadFaces();
    // Face `index` of the grid shows the bitmap (which this takes and frees)
    // with the remark of its number.
    void AddFace(int index, int number, HBITMAP bitmap);

    int GetFaceCount() const { return m_count; }
    CImageButton& GetButton(int index) { return m_buttons[size_t(index)]; }
    CImageList& GetImageList() { return m_images; }

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnFaceCommand(UINT number);
    void OnKillFocus(CWnd* newWnd) override;
    BOOL OnEraseBkgnd(CDC* dc) override;

private:
    HWND m_owner = nullptr;
    std::string m_folder;
    CImageList m_images;
    int m_count = 0;
    std::array<CImageButton, kMostFaces> m_buttons;
};
