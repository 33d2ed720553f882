// The CWnd calls on a child control named by its id, as the dialog item
// calls of Windows: nothing happens (and 0 comes back) when no child has it.
#include <cstdlib>
#include <string>

#include "platform/gui/wnd.h"

// Each call finds the child afresh through GetDlgItem and then works on its window text or sends
// it a message, with the integer calls converting between that text and a number.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    // Cleared first so every early return reports failure; the flag tells a real 0 from a failed
    // read.
    if (translated)
        *translated = FALSE;
    CWnd* item = GetDlgItem(id);
    if (!item)
        return 0;
    const std::string text = item->GetWindowText();
    const char* begin = text.c_str();
    while (*begin == ' ')
        ++begin;
    char* end = nullptr;
    const long long value = isSigned ? std::strtoll(begin, &end, 10) : std::strtoull(begin, &end, 10);
    if (end == begin)
        return 0;
    while (*end == ' ')
        ++end;
    // Only spaces may follow the digits: "12 " gives 12, "12x" gives 0.
    if (*end)
        return 0;
    if (translated)
        *translated = TRUE;
    // A signed "-1" comes back as 4294967295, which the caller casts to int.
    return UINT(value);
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    // The cast decides the text: 4294967295 is written as "-1" when signed.
    SetDlgItemText(id, (isSigned ? std::to_string(int(value)) : std::to_string(value)).c_str());
}

void CWnd::SetDlgItemText(int id, const char* text)
{
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text ? text : "");
}

int CWnd::GetDlgItemText(int id, std::string& out) const
{
    CWnd* item = GetDlgItem(id);
    // Overwritten even without a child, so no stale text remains.
    out = item ? item->GetWindowText() : std::string();
    return int(out.size());
}

void CWnd::CheckDlgButton(int id, UINT check) { SendDlgItemMessage(id, BM_SETCHECK, check, 0); }

UINT CWnd::IsDlgButtonChecked(int id) const
{
    CWnd* item = GetDlgItem(id);
    // 0 can mean unchecked or no such child.
    return item ? UINT(item->SendMessage(BM_GETCHECK)) : 0;
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* item = GetDlgItem(id);
    return item ? item->SendMessage(message, wParam, lParam) : 0;
}
