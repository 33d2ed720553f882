// The harness's commands, one a line, each answered with one line:
//   click X Y      a left click at a point of the table pane (its pixels)
//   chat           "chat " and the chat pane's text (\n for line ends)
//   phase          "phase N seat S": the hand's phase on this client and the
//                  seat to act
//   hand           "hand" and "id,x,y" for each card of the own hand, x,y a
//                  point of the card where a click takes it
//   cards STATE    "cards" and "index,id,x,y" for each shown card in that
//                  state (5 the open card, 7 the turn-up step's wall cards)
//   players        "players" and the user id of each player list row
//   names          "names" and the name on each seat's name board, by seat,
//                  each after a "|"
//   boxes          "boxes" and the text of every message box so far, each
//                  after a "|"; the control answers each box as the player
//                  would agree to it (OK, Yes), and also writes its text as
//                  a line of test_boxes.txt in the working folder, since an
//                  answered box may end the program before it is asked
//   where NAME     "NAME shown x y w h value clickable": a button, counter or
//                  mark of the table in the pane's pixels (value: a counter's,
//                  else -1; clickable: a control that takes clicks now)
//   grab PATH      the whole window as a PNG file: "grab W H"; "grab PATH
//                  dialog" the dialog up now
//   close          the window's close box, as the player would click it
//   dialog         "dialog TITLE" and "|ID CAPTION" for each shown control of
//                  the dialog up now: the modal one, else a modeless one such
//                  as a notice ("dialog" alone when none is)
//   press ID       a left click on that control of the dialog up now
//   type TEXT      the text typed into the window that has the focus
//   platform       "platform " and the name of Qt's windowing platform
// Anything else: "error ...".
#include "client/test_control.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/socket.h>
#include <vector>
#include <sys/un.h>
#include <unistd.h>

#include "client/card_entity.h"
#include "client/seat_entity.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "engine/foundation/game_screen.h"
#include "engine/runtime/control.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/host_view.h"
#include "engine/runtime/image_state_button.h"
#include "engine/runtime/text_button.h"
#include "framework/game_chat_view.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_player_view.h"
#include "framework/game_table_view.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_box.h"
#include "platform/gui/window_state.h"

namespace {

constexpr const char* kVariable = "ZIPAI_TEST_CONTROL";

// The scene that the table pane runs.
TableScene* Scene()
{
    CGameFrameWnd* frame = GetGameFrame();
    auto* host = frame ? dynamic_cast<CQNGameTableView*>(frame->GetTableView()) : nullptr;
    return host ? dynamic_cast<TableScene*>(host->GetSystem()) : nullptr;
}

QWidget* TableWidget()
{
    CGameFrameWnd* frame = GetGameFrame();
    CGameTableView* table = frame ? frame->GetTableView() : nullptr;
    return table && table->m_hWnd ? table->GetWidget() : nullptr;
}

// The engine draws on a logical screen that the pane may scale.
double ScaleX(TableScene& scene)
{
    return scene.GetLogicalWidth() > 0 ? double(scene.GetDeviceWidth()) / scene.GetLogicalWidth() : 1.0;
}
double ScaleY(TableScene& scene)
{
    return scene.GetLogicalHeight() > 0 ? double(scene.GetDeviceHeight()) / scene.GetLogicalHeight() : 1.0;
}

std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

std::string Click(std::istringstream& in)
{
    int x = 0, y = 0;
    QWidget* widget = TableWidget();
    if (!(in >> x >> y))
        return "error click needs X Y";
    if (!widget)
        return "error no table pane";
    const QPointF local(x, y);
    const QPointF global = widget->mapToGlobal(local);
    // Over the point first, as a hand would come there.
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    return "ok";
}

std::string Chat()
{
    CGameFrameWnd* frame = GetGameFrame();
    auto* chat = frame ? dynamic_cast<CGameChatView*>(frame->GetChatView()) : nullptr;
    if (!chat || !chat->GetOutput().m_hWnd)
        return "chat ";
    return "chat " + Escaped(chat->GetOutput().GetWindowText());
}

std::string Phase()
{
    TableScene* scene = Scene();
    if (!scene)
        return "error no scene";
    CZiPaiDataStore* store = scene->GetDataStore();
    return "phase " + std::to_string(scene->m_phase) + " seat " + std::to_string(store ? store->GetActiveSeat() : -1);
}

// A point of the card that takes a click there: cards of a column overlap,
// so the centre may belong to the card above. The middle of the nearest
// band of rows the card shows, away from the edges of the cards around it;
// its centre when no point takes it (hidden, or covered whole).
POINT ClickPoint(TableScene& scene, const Entity& sprite)
{
    const POINT centre{sprite.GetX(), sprite.GetY()};
    GameScreen* screen = scene.GetScreen();
    const uint32_t id = sprite.GetId();
    if (!screen || screen->HitTest(centre.x, centre.y) == id)
        return centre;
    const int32_t halfW = sprite.GetWidth() / 2 - 1, halfH = sprite.GetHeight() / 2 - 1;
    const auto hits = [&](int32_t x, int32_t y) { return screen->HitTest(x, y) == id; };
    for (int32_t dy = 1; dy <= halfH; ++dy)
        for (const int32_t way : {1, -1})
            for (int32_t dx = 0; dx <= halfW; dx += 2)
                for (const int32_t x : {centre.x + dx, centre.x - dx}) {
                    const int32_t first = centre.y + way * dy;
                    if (!hits(x, first))
                        continue;
                    int32_t last = first;
                    while (std::abs(last + way - centre.y) <= halfH && hits(x, last + way))
                        last += way;
                    return POINT{x, (first + last) / 2};
                }
    return centre;
}

// " id,x,y" for the card, its click point in the pane's pixels; with its
// index first when asked.
void PutCard(std::ostringstream& out, TableScene& scene, CardEntity& card, bool withIndex)
{
    const POINT at = ClickPoint(scene, *card.Sprite());
    out << ' ';
    if (withIndex)
        out << card.GetIndex() << ',';
    out << card.GetCardId() << ',' << int(at.x * ScaleX(scene)) << ',' << int(at.y * ScaleY(scene));
}

std::string Hand()
{
    TableScene* scene = Scene();
    if (!scene)
        return "error no scene";
    std::ostringstream out;
    out << "hand";
    const int own = scene->OwnChair();
    for (int i = 0; i < kTableCards; ++i) {
        CardEntity* card = scene->Card(i);
        if (card && card->Sprite() && card->GetState() == kCardStateHand && card->GetOwner() == own)
            PutCard(out, *scene, *card, false);
    }
    return out.str();
}

// Every shown card in one state (the turn-up step's wall cards, the open card).
std::string Cards(std::istringstream& in)
{
    int state = -1;
    TableScene* scene = Scene();
    if (!(in >> state))
        return "error cards needs a state";
    if (!scene)
        return "error no scene";
    std::ostringstream out;
    out << "cards";
    for (int i = 0; i < kTableCards; ++i) {
        CardEntity* card = scene->Card(i);
        if (card && card->Sprite() && card->Sprite()->IsVisible() && card->GetState() == state)
            PutCard(out, *scene, *card, true);
    }
    return out.str();
}

std::string Players()
{
    CGameFrameWnd* frame = GetGameFrame();
    auto* players = frame ? dynamic_cast<CGamePlayerView*>(frame->GetPlayerView()) : nullptr;
    std::string out = "players";
    if (!players)
        return out;
    auto& list = players->GetList();
    for (int row = 0; row < list.GetItemCount(); ++row)
        out += " " + std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(list.GetItemData(row))));
    return out;
}

std::string SeatNames()
{
    TableScene* scene = Scene();
    if (!scene)
        return "error no scene";
    std::string out = "names";
    for (int seat = 0; seat < kTableSeats; ++seat) {
        SeatEntity* s = scene->Seat(seat);
        out += "|" + std::string(s ? s->GetName() : "");
    }
    return out;
}

// The table's things by the names the harness uses; a control's own goes
// to *control.
Entity* Named(TableScene& scene, const std::string& name, int* value, Control** control)
{
    *value = -1;
    *control = nullptr;
    auto ControlEntity = [control](Control* c) {
        *control = c;
        return c ? c->GetEntity() : nullptr;
    };
    auto counter = [value, &ControlEntity](DigitCounter* c) {
        if (c)
            *value = c->GetValue();
        return ControlEntity(c);
    };
    if (name == "start")
        return ControlEntity(scene.m_startButton);
    if (name == "ok")
        return ControlEntity(scene.m_settlementOk);
    if (name == "settlement")
        return scene.m_settlementBox;
    if (name == "drawn")
        return scene.m_drawnHandMark;
    if (name == "fanxin")
        return scene.m_fanXinWaitMark;
    if (name == "halo")
        return scene.m_halo;
    if (name == "screenshot")
        return ControlEntity(scene.m_screenshotButton);
    if (name == "sort")
        return ControlEntity(scene.m_sortButton);
    if (name == "auto")
        return ControlEntity(scene.m_autoPlayButton);
    if (name == "wall")
        return counter(scene.m_wallCounter);
    if (name == "clock")
        return counter(scene.m_clock);
    static const std::map<std::string, int> actions{{"pass", 0}, {"chi", 1}, {"peng", 2}, {"hu", 3}};
    if (auto a = actions.find(name); a != actions.end() && a->second < int(scene.m_actionButtons.size()))
        return ControlEntity(scene.m_actionButtons[a->second]);
    // ready0..ready2: a seat's ready mark.
    if (name.size() == 6 && name.compare(0, 5, "ready") == 0) {
        SeatEntity* seat = scene.Seat(name[5] - '0');
        return seat && seat->Marks().ready ? scene.FindEntity(seat->Marks().ready) : nullptr;
    }
    return nullptr;
}

std::string Where(std::istringstream& in)
{
    std::string name;
    TableScene* scene = Scene();
    if (!(in >> name))
        return "error where needs a name";
    if (!scene)
        return "error no scene";
    int value = -1;
    Control* control = nullptr;
    Entity* entity = Named(*scene, name, &value, &control);
    if (!entity)
        return "error no " + name;
    const double sx = ScaleX(*scene), sy = ScaleY(*scene);
    std::ostringstream out;
    out << name << ' ' << (entity->IsVisible() ? 1 : 0) << ' ' << int(entity->GetX() * sx) << ' '
        << int(entity->GetY() * sy) << ' ' << int(entity->GetWidth() * sx) << ' '
        << int(entity->GetHeight() * sy) << ' ' << value << ' '
        << (control ? control->IsClickable() : entity->IsVisible() ? 1 : 0);
    return out.str();
}

// The dialog the player faces: the modal one up now, else a shown modeless
// one (a notice), else none.
CDialog* ShownDialog()
{
    CDialog* modeless = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<platform::gui::WindowWidget*>(widget);
        auto* dialog = window && window->isVisible() ? dynamic_cast<CDialog*>(CWnd::FromHandle(window->hwnd())) : nullptr;
        if (dialog && dialog->IsModal())
            return dialog;
        if (dialog && !modeless)
            modeless = dialog;
    }
    return modeless;
}

std::string Grab(std::istringstream& in)
{
    std::string path, which;
    if (!(in >> path))
        return "error grab needs a path";
    in >> which;
    CWnd* window = which == "dialog" ? static_cast<CWnd*>(ShownDialog()) : GetGameFrame();
    if (!window || !window->m_hWnd)
        return "error no window";
    const QImage picture = window->GetWidget()->grab().toImage();
    if (!picture.save(QString::fromStdString(path), "PNG"))
        return "error cannot write " + path;
    return "grab " + std::to_string(picture.width()) + " " + std::to_string(picture.height());
}

// Boxes may come from any thread.
std::mutex g_boxLock;
std::vector<std::string> g_boxTexts;

int AgreeToBox(const char* text, const char*, UINT type)
{
    {
        std::lock_guard<std::mutex> guard(g_boxLock);
        g_boxTexts.push_back(text);
        std::ofstream("test_boxes.txt", std::ios::app) << Escaped(text) << "\n";
    }
    switch (type & 0xf) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    default: return IDOK;
    }
}

std::string Boxes()
{
    std::string out = "boxes";
    std::lock_guard<std::mutex> guard(g_boxLock);
    for (const std::string& text : g_boxTexts)
        out += "|" + Escaped(text);
    return out;
}

std::string Close()
{
    CGameFrameWnd* frame = GetGameFrame();
    if (!frame || !frame->m_hWnd)
        return "error no window";
    frame->PostMessage(WM_CLOSE, 0, 0);
    return "ok";
}

std::string Dialog()
{
    CDialog* dialog = ShownDialog();
    if (!dialog)
        return "dialog";
    std::string out = "dialog " + dialog->GetWindowText();
    for (CWnd* control = dialog->GetWindow(GW_CHILD); control; control = control->GetWindow(GW_HWNDNEXT))
        if (control->IsWindowVisible() && control->GetDlgCtrlID() > 0)
            out += "|" + std::to_string(control->GetDlgCtrlID()) + " " + Escaped(control->GetWindowText());
    return out;
}

std::string Press(std::istringstream& in)
{
    int id = 0;
    if (!(in >> id))
        return "error press needs an id";
    CDialog* dialog = ShownDialog();
    CWnd* control = dialog ? dialog->GetDlgItem(id) : nullptr;
    if (!control || !control->IsWindowVisible())
        return "error no control " + std::to_string(id);
    CRect client;
    control->GetClientRect(&client);
    const POINT centre{client.Width() / 2, client.Height() / 2};
    platform::SimulateMouse(control, WM_LBUTTONDOWN, centre, MK_LBUTTON);
    platform::SimulateMouse(control, WM_LBUTTONUP, centre);
    return "ok";
}

// The connection to the harness and what is read of it so far.
struct Link {
    int socket = -1;
    std::string pending;
    QSocketNotifier* notifier = nullptr;
};

Link& TheLink()
{
    static Link link;
    return link;
}

void Send(int socket, std::string line)
{
    line += '\n';
    for (std::size_t sent = 0; sent < line.size();) {
        const ssize_t n = ::send(socket, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

void Drop(Link& link)
{
    if (link.notifier) {
        link.notifier->setEnabled(false);
        link.notifier->deleteLater();
        link.notifier = nullptr;
    }
    if (link.socket >= 0)
        ::close(link.socket);
    link.socket = -1;
}

void OnReadable()
{
    Link& link = TheLink();
    if (link.socket < 0)
        return;
    char buffer[4096];
    const ssize_t n = ::recv(link.socket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        Drop(link);  // the harness went
        return;
    }
    if (n < 0)
        return;
    link.pending.append(buffer, static_cast<std::size_t>(n));
    // A modal loop that a command opens reads nothing more meanwhile.
    link.notifier->setEnabled(false);
    for (std::size_t end; (end = link.pending.find('\n')) != std::string::npos;) {
        const std::string line = link.pending.substr(0, end);
        link.pending.erase(0, end + 1);
        Send(link.socket, RunTestCommand(line));
    }
    link.notifier->setEnabled(true);
}

}  // namespace

std::string RunTestCommand(const std::string& line)
{
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "click")
        return Click(in);
    if (command == "chat")
        return Chat();
    if (command == "phase")
        return Phase();
    if (command == "hand")
        return Hand();
    if (command == "names")
        return SeatNames();
    if (command == "players")
        return Players();
    if (command == "cards")
        return Cards(in);
    if (command == "where")
        return Where(in);
    if (command == "grab")
        return Grab(in);
    if (command == "boxes")
        return Boxes();
    if (command == "close")
        return Close();
    if (command == "dialog")
        return Dialog();
    if (command == "press")
        return Press(in);
    if (command == "type") {
        std::string text;
        std::getline(in >> std::ws, text);
        platform::SimulateText(text.c_str());
        return "ok";
    }
    if (command == "platform")
        return "platform " + QGuiApplication::platformName().toStdString();
    return "error unknown command " + command;
}

bool StartTestControlWhenAsked()
{
    const char* name = std::getenv(kVariable);
    if (!name || !*name)
        return true;
    Link& link = TheLink();
    if (link.socket >= 0)
        return true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t length = std::strlen(name);
    if (length + 1 > sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path + 1, name, length);  // the abstract namespace: no file
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), socklen_t(sizeof(sa_family_t) + 1 + length)) != 0) {
        ::close(s);
        return false;
    }
    link.socket = s;
    platform::SetMessageBoxHook(AgreeToBox);
    link.notifier = new QSocketNotifier(s, QSocketNotifier::Read);
    QObject::connect(link.notifier, &QSocketNotifier::activated, [] { OnReadable(); });
    CZiPaiApp* app = GetZiPaiApp();
    Send(s, "hello " + std::to_string(app ? app->GetUserId() : 0) + " " +
                std::to_string(app ? app->GetChairNo() : -1));
    return true;
}
