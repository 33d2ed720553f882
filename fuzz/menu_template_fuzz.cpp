// Menu templates as resources hold them: built into an image menu (with the
// accelerators aligned, which measures text), searched, edited and freed.
#include "brx/controls/image_menu.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_qt.h"

std::string_view fuzz::WarmUpInput()
{
    // A popup with a command whose accelerator is aligned (text is measured).
    static const char input[] = "\0\0\0\0\x90\0P\0\0\0\x80\0\x07\0a\0\t\0b\0\0\0";
    return {input, sizeof input - 1};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CImageMenu menu;
    if (!menu.LoadMenuTemplateBytes(data, size)) {
        fuzz::Check(menu.m_hMenu == nullptr && menu.Items().empty(), "a refused template left a menu");
        return 0;
    }
    const UINT command = size >= 2 ? UINT(data[size - 2] | data[size - 1] << 8) : 0;
    int position = -1;
    if (CImageMenu* holder = menu.FindItemMenu(command, &position))
        fuzz::Check(position >= 0 && size_t(position) < holder->Items().size(), "found outside the menu");
    menu.SetItemText(command, "x\ty", 0);
    menu.InsertItemA(command, 0, command + 1, "new", -1);
    menu.RemoveItem(0, MF_BYPOSITION);
    return 0;
}
