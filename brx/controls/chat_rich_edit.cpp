/*
 * Turns marked-up chat text into formatted text at the end of a rich edit. AppendTagged cuts the
 * text before every '<' and hands each piece to InsertPieceText, which fills a default format,
 * lets ParseTag change it and then inserts and formats the piece's text. A picture asked for by
 * the tag goes in during ParseTag, so it stands before that text. Text formatted as a link is also
 * stored in links_, where GetLinkTarget later finds its hidden target.
 */
#include "brx/controls/chat_rich_edit.h"

#include "brx/controls/rich_edit_picture.h"
#include "brx/utilities.h"
#include "platform/gui/resources.h"

int LoadRichEdit20()
{
    // The rich edit is part of the platform layer: nothing to load.
    return 1;
}

CChatRichEdit::CChatRichEdit() = default;
CChatRichEdit::~CChatRichEdit() = default;

BOOL CChatRichEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!LoadRichEdit20())
        return FALSE;
    return CRichEditCtrl::Create(style, rect, parent, id);
}

void CChatRichEdit::SetAutoUrlDetect(BOOL flag) { CRichEditCtrl::SetAutoUrlDetect(flag); }

void CChatRichEdit::SetDefaultFont()
{
    font_.DeleteObject();
    font_.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 3, 2, 1, 2, kDefaultTagFace);
    // Without a window there is no handle to send to, so the message goes straight to WindowProc.
    if (m_hWnd)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_.m_hObject), TRUE);
    else
        WindowProc(WM_SETFONT, reinterpret_cast<WPARAM>(font_.m_hObject), TRUE);
}

void CChatRichEdit::ParseTag(const char* tag, TagFormat* format)
{
    // ParseChatTag writes the number only when the tag has "z=", so its return value decides, not
    // the number.
    int picture = 0;
    if (ParseChatTag(tag ? tag : "", ChatTagOptions{largestSize_, linksAllowed_}, format, &picture))
        InsertPicture(picture);
}

void CChatRichEdit::InsertPicture(int number)
{
    // The folder is joined as it stands and must end in its own separator: "pic\" and 7 give
    // "pic\7.bmp".
    std::string name = picturePath_ + std::to_string(number) + ".bmp";
    if (!PathExists(name.c_str(), 0))
        return;
    auto bitmap = static_cast<HBITMAP>(LoadImage(nullptr, name.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!bitmap)
        return;
    SetSel(-1, -1);
    InsertBitmapObject(this, bitmap);
}

void CChatRichEdit::InsertTaggedPiece(const char* piece)
{
    if (piece)
        InsertPieceText(piece);
}

void CChatRichEdit::InsertPieceText(std::string_view piece)
{
    if (piece.empty())
        return;
    TagFormat format{};
    // Size, colour and face come from the control's default; the mask, effects and charset are
    // then overwritten. This must precede ParseTag, which changes only what the tag names.
    GetDefaultCharFormat(format.format);
    format.format.cbSize = sizeof format.format;
    format.format.dwMask = kPieceFormatMask;
    format.format.dwEffects = kPieceFormatEffects;
    format.format.bCharSet = GB2312_CHARSET;

    ChatPiece parts = SplitChatPiece(piece);
    if (!parts.tag.empty())
        ParseTag(std::string(parts.tag).c_str(), &format);
    std::string text(parts.text);

    // Go to the end again, since ParseTag may just have inserted a picture. The position read here
    // marks where the new text starts, so that exactly this text can be selected and formatted
    // below.
    SetSel(-1, -1);
    long start = 0, end = 0;
    GetSel(start, end);
    ReplaceSel(text.c_str(), FALSE);
    // The visible text is the key: a later link with the same text replaces the earlier target.
    if (format.format.dwEffects & CFE_LINK)
        links_[text] = format;
    SetSel(start, -1);
    SetSelectionCharFormat(format.format);
    // The new text is still selected, so its highlight is hidden.
    HideSelection(TRUE, FALSE);
}

void CChatRichEdit::AppendTagged(const char* text)
{
    GetLineCount();
    for (std::string_view piece : SplitChatPieces(text ? text : ""))
        InsertPieceText(piece);
    GetLineCount();
    ScrollToEnd();
}

std::string CChatRichEdit::GetLinkTarget(const char* linkText, int* signedLink) const
{
    auto it = links_.find(linkText ? linkText : "");
    if (it == links_.end())
        return {};
    if (signedLink)
        *signedLink = it->second.signedLink;
    return it->second.linkTarget;
}
