// The chat pane's lines for what the notification handler and the frame
// tell it. Names and chat of other people go in as text (ChatName,
// ChatSpeech); the server's own texts keep their markup.
#include "framework/game_app.h"
#include "framework/game_chat_view.h"
#include "framework/game_chat_view_markup.h"
#include "framework/text_format.h"

namespace {

constexpr int kSpeechColour = 8421440;
constexpr int kLookerColour = 2906200;
constexpr int kCalledColour = 32768;
constexpr int kRed = 255;
constexpr int kAmuletColour = 15114240;

// Chat record (201210): the sender, then the text from byte 48.
constexpr int kChatTextAt = 48;
// Table chat record (211200): the sender, the kind at 8, the text from 36.
constexpr int kTableChatKindAt = 8;
constexpr int kTableChatTextAt = 36;
constexpr int kTableChatServerText = 2;
constexpr int kTableChatSpeech = 8;
// Call record (201200): the caller first, the called user at 16.
constexpr int kCalledUserAt = 16;
// Silver record (211420).
constexpr int kSilverKindAt = 8;
constexpr int kSilverAmountAt = 12;
constexpr int kSilverHeldAt = 16;
constexpr int kSilverBaseAt = 20;
constexpr int kSilverPlaceAt = 24;
constexpr int kSilverTakenOut = 1;
constexpr int kSilverSaved = 2;
constexpr int kSilverRelief = 3;
// Amulet record (211900): flags, 8 user ids, 8 point values.
constexpr int kAmuletUsersAt = 4;
// The eight ids fill bytes 4 to 35, so the points start at 36: entry 2 has its id at byte 12 and
// its points at byte 44, and the last value ends before byte 68.
constexpr int kAmuletPointsAt = 36;
constexpr int kAmuletEntries = 8;
// Member record (211440): the flag at 8.
constexpr int kMemberFlagAt = 8;

// Texts are read no further than a display line holds.
constexpr int kReadMost = 256;

// The tag serves twice: it opens a colour in a line, and ChatName or ChatSpeech repeats it after a
// '<' in a person's text, so that the rest of the text keeps its colour.
std::string Colour(int colour) { return FormatText("<c=%d>", colour); }

// A seated player of a room that hides the tables sees no table numbers.
bool HidesTables(CGameApp& app) { return app.IsHiddenTableRoom() && !app.IsLookerOn(); }

// The format must be the one in force where the name lands in the line; with another, a name
// holding a '<' would change colour halfway. Callers that must not show a nameless line test the
// result for empty.
std::string NameIn(CGameApp& app, int userId, const std::string& format)
{
    return ChatName(app.GetUserName(userId), format);
}

// The own user is "我"; a looker-on other than the own user shows nothing
// (an empty text), as does a user without a record.
std::string SeatValueName(CGameApp& app, int userId, const std::string& format)
{
    // The own id is tested before the looker-on state, so the own user is named even while looking
    // on.
    if (userId == app.GetUserId())
        return "我";
    if (app.IsUserLookerOn(userId))
        return {};
    return NameIn(app, userId, format);
}

}  // namespace

// The text goes in with its markup intact, and null counts as an empty text. The larger size limit
// and the links hold only for this one append: both are put back afterwards to the fixed chat
// values, not to what was set before, so chat lines that follow get 300 twips and no links.
void CGameChatView::OnNoticeText(const char* text)
{
    SetMaxTextSize(kNoticeTextSize);
    EnableLinks(TRUE);
    AppendLine(text ? text : "");
    EnableLinks(FALSE);
    SetMaxTextSize(kChatTextSize);
}

void CGameChatView::OnLookerOnJoined(const UserRecord& user)
{
    // The name takes the looker-on colour as its format because the line opens that colour just
    // before it.
    if (CGameApp* app = GetApp())
        AppendLine(FormatText(" <c=%d>%s进入旁观 \r\n", kLookerColour,
                              NameIn(*app, user.userId, Colour(kLookerColour)).c_str()));
}

void CGameChatView::OnLookerOnLeft(const UserRecord& user)
{
    if (CGameApp* app = GetApp())
        AppendLine(FormatText(" <c=%d>%s退出旁观 \r\n", kLookerColour,
                              NameIn(*app, user.userId, Colour(kLookerColour)).c_str()));
}

void CGameChatView::OnChatText(const NotifyRecord& record)
{
    CGameApp* app = GetApp();
    if (!app)
        return;
    // The name stands before the line's first colour tag, so it resumes the default format. A
    // sender without a name drops the whole line.
    const std::string name = NameIn(*app, record.Word(0), "<>");
    if (name.empty())
        return;
    const std::string speech = Colour(kSpeechColour);
    // Up to 256 bytes are read, then ChatSpeech cuts them to 127 on a character boundary and
    // strips the breaks at the end, so the break added here is the one that ends the line.
    AppendLine(FormatText(" %s说：%s%s\r\n", name.c_str(), speech.c_str(),
                          ChatSpeech(record.Text(kChatTextAt, kReadMost), speech).c_str()));
}

void CGameChatView::OnTableChat(const NotifyRecord& record)
{
    CGameApp* app = GetApp();
    if (!app)
        return;
    const int kind = record.Word(kTableChatKindAt);
    if (kind == kTableChatServerText) {
        // Server text is appended as it came: its markup works, and no name, cut or line break is
        // added.
        AppendLine(record.Text(kTableChatTextAt));
        return;
    }
    if (kind != kTableChatSpeech)
        return;
    const int sender = record.Word(0);
    // The own user's table chat is shown from this notification too, under "我", with no lookup of
    // the name.
    const std::string name = sender == app->GetUserId() ? std::string("我") : NameIn(*app, sender, "<>");
    if (name.empty())
        return;
    // Each line ends here, whether or not the server's text brought its own break.
    AppendLine(FormatText(" %s说：%s\r\n", name.c_str(),
                          ChatSpeech(record.Text(kTableChatTextAt, kReadMost), "<>").c_str()));
}

void CGameChatView::OnPlayerCalled(const NotifyRecord& record)
{
    CGameApp* app = GetApp();
    if (!app)
        return;
    AppendLine(FormatText(" %s呼叫 <c=%d>%s\r\n", NameIn(*app, record.Word(0), "<>").c_str(), kCalledColour,
                          NameIn(*app, record.Word(kCalledUserAt), Colour(kCalledColour)).c_str()));
}

void CGameChatView::OnUserSatDown(const UserRecord& user)
{
    CGameApp* app = GetApp();
    // Lookers-on pass this test even in a room that hides its tables, and they do see the table
    // number.
    if (!app || HidesTables(*app))
        return;
    // Table numbers count from 0 in the record and from 1 on screen: tableNo 0 reads as table 1.
    AppendLine(FormatText(" <c=%d>%s进入第%d桌 \r\n", kRed, NameIn(*app, user.userId, Colour(kRed)).c_str(),
                          user.tableNo + 1));
}

void CGameChatView::OnUserLeftTable(const UserRecord& user)
{
    CGameApp* app = GetApp();
    if (!app || HidesTables(*app))
        return;
    // The number shown comes from the record, so it must still hold the table being left when this
    // is called.
    const std::string name = user.userId == app->GetUserId() ? std::string("您") : NameIn(*app, user.userId, Colour(kRed));
    AppendLine(FormatText(" <c=%d>%s离开第%d桌 \r\n", kRed, name.c_str(), user.tableNo + 1));
}

// The record is ignored and the number is taken from the app, which must therefore hold the new
// table already. Unlike the sit and leave lines, this one is held back from lookers-on as well
// when the room hides its tables.
void CGameChatView::OnTableChanged(const NotifyRecord&)
{
    CGameApp* app = GetApp();
    if (!app || app->IsHiddenTableRoom())
        return;
    AppendLine(FormatText(" <c=255>您已经被换到第%d桌\r\n", app->GetTableNo() + 1));
}

void CGameChatView::OnRandomTable()
{
    CGameApp* app = GetApp();
    if (!app)
        return;
    if (HidesTables(*app))
        AppendLine(" <c=255>随机分桌成功，游戏开始\r\n");
    else
        AppendLine(FormatText(" <c=255>您已经被随机分配到第%d桌\r\n", app->GetTableNo() + 1));
}

void CGameChatView::OnScoreAmulet(const NotifyRecord& record)
{
    CGameApp* app = GetApp();
    // Bit 0 of the flags governs the whole record: without it no entry is looked at.
    if (!app || !(record.Word(0) & 1))
        return;
    for (int i = 0; i < kAmuletEntries; ++i) {
        const int userId = record.Word(kAmuletUsersAt + 4 * i);
        const int points = record.Word(kAmuletPointsAt + 4 * i);
        // An entry is skipped by itself and does not end the loop, so a valid entry behind an
        // empty one is still shown.
        if (points <= 0 || !app->IsUserMember(userId))
            continue;
        AppendLine(FormatText(" <c=%d>%s<>发动<c=%d>会员积分护身符<>技能，补回<c=%d>%d<>分\r\n", kAmuletColour,
                              NameIn(*app, userId, Colour(kAmuletColour)).c_str(), kAmuletColour, kRed, points));
    }
}

// One record can give two lines. With kind 1, amount 500, held 1500 and base 200, the first says
// that 500 was taken out and 1500 is now held, the second that the base silver is 200. The held
// value is used for taking out and saving only, the place for relief only.
void CGameChatView::OnSilverChanged(const NotifyRecord& record)
{
    CGameApp* app = GetApp();
    if (!app)
        return;
    const int kind = record.Word(kSilverKindAt);
    const int amount = record.Word(kSilverAmountAt);
    const int base = record.Word(kSilverBaseAt);
    const std::string name = NameIn(*app, record.Word(0), Colour(kRed));
    if (kind == kSilverTakenOut)
        AppendLine(FormatText("【保险箱】<c=255>%s<>从保险箱中取出<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n",
                              name.c_str(), amount, record.Word(kSilverHeldAt)));
    else if (kind == kSilverSaved)
        AppendLine(FormatText("【保险箱】<c=255>%s<>存入<c=255>%d<>两银子到保险箱, 现有<c=255>%d<>两银子 \r\n",
                              name.c_str(), amount, record.Word(kSilverHeldAt)));
    else if (kind == kSilverRelief)
        AppendLine(FormatText("<c=255>【系统】%s<>领取了低保到%s, 共<c=255>%d<>两银子 \r\n", name.c_str(),
                              record.Word(kSilverPlaceAt) == 0 ? "游戏" : "后备箱", amount));
    else
        AppendLine("");
    // This follows every kind, an unknown one included; a base of zero or less means there is
    // nothing to report. The prefix is chosen by kind again, so that both lines of a record name
    // the same source.
    if (base <= 0)
        return;
    if (kind == kSilverRelief)
        AppendLine(FormatText("<c=255>【系统】<>当前基础银为<c=255>%d<>两 \r\n", base));
    else
        AppendLine(FormatText("【保险箱】当前基础银为<c=255>%d<>两 \r\n", base));
}

void CGameChatView::OnClothesChanged(const NotifyRecord& record)
{
    CGameApp* app = GetApp();
    if (!app)
        return;
    // The name is empty for other people who are looking on, so a change of their clothes gives no
    // line.
    const std::string name = SeatValueName(*app, record.Word(0), Colour(kRed));
    if (!name.empty())
        AppendLine(FormatText(" <c=255>%s穿上了一件新服装! \r\n", name.c_str()));
}

void CGameChatView::OnMemberChanged(const NotifyRecord& record)
{
    CGameApp* app = GetApp();
    if (!app)
        return;
    const std::string name = SeatValueName(*app, record.Word(0), Colour(kRed));
    if (name.empty())
        return;
    // Any nonzero flag means that membership began, zero that it ran out.
    if (record.Word(kMemberFlagAt))
        AppendLine(FormatText(" <c=255>%s成为了会员 \r\n", name.c_str()));
    else
        AppendLine(FormatText(" <c=255>%s的会员身份到期 \r\n", name.c_str()));
}
