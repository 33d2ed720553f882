// Chat lines as the server and other players send them: cut into pieces,
// tags parsed, and appended to a chat control, which turns the formats into
// fonts and colours.
#include <string>

#include "brx/controls/chat_markup.h"
#include "brx/controls/chat_rich_edit.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_qt.h"

namespace {

CChatRichEdit& Chat()
{
    static CWnd* host = [] {
        auto* w = new CWnd;
        w->CreateEx(0, nullptr, "chat", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0);
        return w;
    }();
    static CChatRichEdit* chat = [] {
        auto* c = new CChatRichEdit;
        c->Create(WS_CHILD | ES_MULTILINE | ES_READONLY, CRect(0, 0, 300, 200), host, 7);
        return c;
    }();
    return *chat;
}

}  // namespace

std::string_view fuzz::WarmUpInput()
{
    static const char input[] = "\x03<s=180,c=255,e=bl,l=x,f=Arial>text<>plain<z=1>";
    return {input, sizeof input - 1};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::uint8_t choice = in.Byte();
    const int largest = (choice & 1) ? 0x7FFFFFFF : int(in.Word());
    const std::string text(in.Rest());
    ChatTagOptions options{largest, (choice & 2) != 0};
    for (std::string_view piece : SplitChatPieces(text)) {
        const ChatPiece parts = SplitChatPiece(piece);
        if (parts.tag.empty())
            continue;
        TagFormat format{};
        int picture = -1;
        ParseChatTag(parts.tag, options, &format, &picture);
        fuzz::Check(format.format.yHeight >= 0, "negative height");
        fuzz::Check(format.format.szFaceName[sizeof format.format.szFaceName - 1] == 0, "face not terminated");
        fuzz::Check(format.linkTarget[sizeof format.linkTarget - 1] == 0, "link not terminated");
    }
    GbkPrefix(text, choice);
    LeadingInt(text);
    CChatRichEdit& chat = Chat();
    chat.SetMaxTextSize(largest);
    chat.EnableLinks((choice & 2) != 0);
    chat.AppendTagged(text.c_str());
    chat.SetWindowText("");  // a growing document would set the pace
    return 0;
}
