// The table scene's construction, its resources and its start: the hooks the
// engine calls while the table pane attaches it, builds its screen and
// starts it, the cards and seats it builds once, and the seat arithmetic.
#include "client/table_scene.h"

#include <cstdio>
#include <string>

#include "client/card_entity.h"
#include "client/seat_entity.h"
#include "client/zipai_app.h"
#include "engine/foundation/engine_log.h"
#include "engine/foundation/game_screen.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/frame_sequence.h"
#include "engine/runtime/mem_array.h"
#include "engine/runtime/text_button.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_table_view.h"
#include "rules/client_rules.h"

namespace {

constexpr COLORREF kFeltColour = 0x888653;
constexpr int kCardLayer = 4;
constexpr int32_t kBoardWidth = 200;
constexpr int32_t kBoardHeight = 50;
constexpr uint32_t kMarkFollow = 114799;
constexpr uint32_t kFireworkFollow = 98339;
// The seat's firework plays once at each show, then hides and rewinds.
constexpr uint32_t kFireworkPlay = kPlayHideAtEnd | kPlayRewindAtEnd;
constexpr int32_t kToFrontDelay = 3000;

// One more picture reference at the end of a managed array.
void AppendRef(MemArray* array, const ImageRef& ref)
{
    if (!array)
        return;
    if (array->count >= array->capacity) {
        // Growth works on a copy of the capacity, so the array's own fields change only after
        // success. If growing fails, the new reference is dropped and the count stays.
        int capacity = array->capacity;
        void* grown = GrowMemArray(array->data, int(sizeof(ImageRef)), &capacity, array->growthStep);
        if (!grown)
            return;
        array->data = grown;
        array->capacity = capacity;
    }
    static_cast<ImageRef*>(array->data)[array->count++] = ref;
}

}  // namespace

TableScene::TableScene()
{
    // The card kinds come from the rules' card callbacks.
    ClientRules();
    m_seatCount = kTableSeats;
    m_aiMode = 0;
    m_musicTrack = 0;
    m_readyFlags = {};
    m_musicFile[0] = 0;
    m_reliefButton = nullptr;
}

TableScene::~TableScene() = default;

CZiPaiApp* TableScene::GetApp() const { return GetZiPaiApp(); }

CGameTableView* TableScene::GetTableView() const
{
    CGameFrameWnd* frame = GetGameFrame();
    return frame ? frame->GetTableView() : nullptr;
}

CZiPaiDataStore* TableScene::GetDataStore() const
{
    CZiPaiApp* app = GetApp();
    return app ? app->GetDataStore() : nullptr;
}

int TableScene::OwnChair() const
{
    const CZiPaiApp* app = GetApp();
    const int chair = app ? app->GetChairNo() : -1;
    // A chair outside 0..2 becomes -1, so the seat arithmetic needs to test only for a negative
    // own chair.
    return chair >= 0 && chair < kTableSeats ? chair : -1;
}

int TableScene::IsLookerOn() const
{
    const CZiPaiApp* app = GetApp();
    return app ? app->IsLookerOn() : 0;
}

SeatEntity* TableScene::Seat(int seat) const { return seat >= 0 && seat < kTableSeats ? m_seats[seat] : nullptr; }

CardEntity* TableScene::Card(int index) const { return index >= 0 && index < kTableCards ? m_cards[index] : nullptr; }

CardEntity* TableScene::CardOfControlId(int32_t controlId) const
{
    // Id 0 stands for no control and is answered without a lookup. The const_cast is there only to
    // reach World() from a const method.
    CardEntity* card = controlId ? CardOfControl(const_cast<TableScene*>(this)->World(), controlId) : nullptr;
    // Only the scene's own cards: an id of another control names no card.
    return card && Card(card->GetIndex()) == card ? card : nullptr;
}

ImageRef TableScene::NamedPicture(const char* name, int32_t frame)
{
    const ImageRef ref = GetImageRefByName(name, frame);
    // The reference is returned even when nothing was found; callers such as CreateSeats then pass
    // on its image id 0.
    if (!ref.imageId)
        WriteGameLog("图片:%s未找到", name);
    return ref;
}

// Seats and sides.

int TableScene::NextTurnSeat(int seat) { return (seat + 2) % 3; }
// Turns run downwards through the chairs, 0, 2, 1, 0, so the previous seat is one higher modulo 3.
// This and NextTurnSeat undo each other.
int TableScene::PrevTurnSeat(int seat) { return (seat + 1) % 3; }
// With three seats the ring of four leaves out place 1: before 2 comes 0, and FourSeatAfter gives
// 2 after 0. Other places step by one modulo 4.
int TableScene::FourSeatBefore(int seat) { return seat == 2 && m_seatCount == 3 ? 0 : (seat + 3) % 4; }
int TableScene::FourSeatAfter(int seat) { return seat == 0 && m_seatCount == 3 ? 2 : (seat + 1) % 4; }
int TableScene::FourSeatOpposite(int seat) { return (seat + 2) % 4; }
int TableScene::OppositeSeat(int seat) { return (seat + 2) % 4; }

// Sides are relative to the own chair: from chair 0, seat 1 is left and seat 2 right. Without an
// own chair there is no side at all, and the top exists only with four seats.
int TableScene::SeatToSide(int seat)
{
    const int own = OwnChair();
    if (own < 0 || seat < 0)
        return -1;
    if (seat == own)
        return kSideBottom;
    if (seat == PrevTurnSeat(own))
        return kSideLeft;
    if (seat == NextTurnSeat(own))
        return kSideRight;
    return m_seatCount == 4 && seat == OppositeSeat(own) ? kSideTop : -1;
}

// Inverse of SeatToSide: from chair 1, left gives seat 2 and right gives seat 0. Change the two
// together, or names and clicks will disagree about who sits where.
int TableScene::SideToSeat(int side)
{
    const int own = OwnChair();
    if (own < 0)
        return -1;
    switch (side) {
    case kSideLeft: return PrevTurnSeat(own);
    case kSideTop: return m_seatCount == 4 ? OppositeSeat(own) : -1;
    case kSideRight: return NextTurnSeat(own);
    case kSideBottom: return own;
    default: return -1;
    }
}

// Hooks.

int TableScene::OnInit() { return 1; }

void TableScene::OnSetup()
{
    if (const CZiPaiApp* app = GetApp(); app && app->IsSmallScreen() == 1)
        SetLogicalSize(nullptr, 780, 720, 1);
}

void TableScene::OnScreenReady()
{
    // Cursor files are given by bare name, so the folder must be set before the loop loads them.
    SetResourceFolder(m_skinFolder.c_str());
    GetScreen()->SetBackgroundColor(kFeltColour, 1);
    for (const SceneCursor& cursor : kSceneCursors)
        LoadCursorFile(cursor.file, cursor.name, 1);
    // Selects by the cursor's name, not its file, so it has to follow the loop that registers that
    // name.
    SetCursorResource("标准");
}

void TableScene::OnLoadResources()
{
    Log("启动资源载入!");
    SetResourceFolder(m_skinFolder.c_str());
    LoadPalette("pal.quad", 1);
    // The handle's index is the ScenePicture value; Picture() and the Create methods rely on this.
    for (int i = 0; i < kScenePictureCount; ++i)
        m_pictures[i] = LoadImagePackage(kScenePackages[i], 1, nullptr, kNoTint, 1);
    m_skillBarPictures = NewMemArray(10);
    // The order here fixes the positions in the array: left 0, right 1, middle 2. A reference that
    // could not be appended would shift the later ones.
    for (const ScenePicture piece : {kPicBarLeft, kPicBarRight, kPicBarMiddle}) {
        const ImageRef ref = GetImageRef(m_pictures[piece], 0);
        AppendRef(m_skillBarPictures, ref);
    }
    const ImageRef felt = GetImageRef(m_pictures[kPicTable], 0);
    SetBackgroundImage(&felt);
    // Pictures looked up by name live in the skin folder's packages, so they are loaded here,
    // before CreateSeats calls NamedPicture.
    LoadFolderPackages(m_skinFolder.c_str(), 0);
    Log("资源载入完毕!");
}

// Order matters: everything is built first, then ResetTable puts the new cards on the wall and
// hides the settlement box, and LayoutSeats comes last because it needs the finished objects.
void TableScene::OnGlobalInit()
{
    Log("全局初始化开始!");
    PrepareGlobals();
    SetFullScreenRedraw(0);
    CreateUi();
    CreateSeats();
    CreateCards();
    CreateDigits();
    CreateSettlementBox();
    ResetTable();
    World().GetSoundPlayer().EnableBass();
    SetCommonSoundFolder("Common");
    if (CZiPaiApp* app = GetApp())
        app->SetupVoiceFolders();
    LayoutSeats();
    Log("全局初始化结束!");
}

void TableScene::OnStart()
{
    OnLayout();
    Log("游戏开始!...");
    CZiPaiApp* app = GetApp();
    const int lookerOn = IsLookerOn();
    const int inProgress = app ? app->IsGameInProgress() : 0;
    CZiPaiDataStore* store = GetDataStore();
    // A looker-on, or a player returning to a game in progress, is brought into the running hand.
    // Without a store or a running hand, SetupHand is not called.
    if ((lookerOn || inProgress) && store && store->IsHandRunning()) {
        SetupHand();
        if (lookerOn && m_askCardsButton)
            ShowControl(m_askCardsButton, 1);
    }
    // The start button is only for a seated player with no game in progress; a returning player
    // does not get it, even between hands.
    if (!lookerOn && !inProgress && m_startButton)
        ShowControl(m_startButton, 1);
    BringToFront();
    // Besides the immediate call, kEvToFront is scheduled once more after kToFrontDelay.
    ApplyTimer(kToFrontDelay, kEvToFront, MessageData{}, 0, 0);
}

// The pointers are dropped, not deleted, because the world owns the objects. Afterwards Seat() and
// Card() answer null and IsAutoPlayShown() answers 0, so callers that test for null stay valid.
void TableScene::OnCleanup()
{
    // The world goes next: nothing of it may be reached through the scene.
    m_cards = {};
    m_seats = {};
    m_clock = m_scoreWriter = m_baseScoreCounter = m_baseSilverCounter = m_wallCounter = nullptr;
    m_cardStack = m_waitTip = m_tipText = m_baseScoreLabel = m_baseSilverLabel = m_autoPlayBanner = nullptr;
    m_halo = m_wallLabel = m_wallLabel2 = m_sealPicture = m_settlementBox = nullptr;
    m_drawnHandMark = m_fanXinWaitMark = nullptr;
    m_startButton = m_askCardsButton = m_settlementOk = nullptr;
    m_actionBar = nullptr;
    m_actionButtons = {};
    m_chiPanel = nullptr;
    m_screenshotButton = m_autoPlayButton = m_sortButton = m_reliefButton = nullptr;
}

void TableScene::SetCommonSoundFolder(const char* name)
{
    const CZiPaiApp* app = GetApp();
    if (!app)
        return;
    // The module folder is joined without a separator, so it must already end in a backslash; the
    // result ends in one too.
    const std::string folder = const_cast<CZiPaiApp*>(app)->GetModuleDir() + "sound\\" + name + "\\";
    World().GetSoundPlayer().SetSoundFolder(folder.c_str());
}

void TableScene::SetSoundMuted(int muted) { World().GetSoundPlayer().SetMute(muted); }

void TableScene::SetSeatVoiceFolder(int seat, const std::string& folder, int voiceKind)
{
    // Seat() returns null for an index outside 0..2, and the request is then ignored.
    if (SeatEntity* s = Seat(seat))
        s->SetVoiceFolder(folder, voiceKind);
}

int TableScene::IsAutoPlayShown() { return m_autoPlayBanner && m_autoPlayBanner->IsVisible() ? 1 : 0; }

// The cards and the seats.

void TableScene::CreateCards()
{
    for (int i = 0; i < kTableCards; ++i) {
        // The world takes ownership and m_cards keeps a plain pointer. The loop index becomes the
        // card's index, which CardOfControlId compares with its place in m_cards.
        auto* card = World().RegisterObject(std::make_unique<CardEntity>(*this, i));
        card->SetPictures(m_pictures[kPicCardFaces], m_pictures[kPicCardBack]);
        m_cards[std::size_t(i)] = card;
    }
    m_cardStack = CreateEmptyEntity(kCardLayer, "集合");
}

Entity* TableScene::CreateSeatMark(int seat, uint32_t picture, int frames)
{
    SeatEntity* s = Seat(seat);
    // The mark starts outside the visible table; attaching it to the name board below is what ties
    // its place to the seat.
    Entity* mark = CreateImageEntity(kCardLayer, -100, -100, picture, 0, 0, 0, 0, 0, "", kNoTint);
    if (!mark)
        return nullptr;
    // For a picture of several frames the mark keeps its width and takes the image's height; if
    // the image data is missing, its size stays as created.
    if (frames > 1)
        if (const ImageData* image = GetImageData(picture))
            mark->SetSize(mark->GetWidth(), int32_t(image->height));
    if (s && s->Board())
        AddChildEntity(s->Board(), mark, kMarkFollow);
    return mark;
}

void TableScene::ShowSeatName(int seat, const char* name)
{
    // The side is worked out anew at each call, so it follows the current own chair. A null name
    // is shown as empty.
    if (SeatEntity* s = Seat(seat))
        s->SetSide(seat, SeatToSide(seat), name ? name : "", kBoardWidth, kBoardHeight);
}

void TableScene::CreateSeats()
{
    CZiPaiApp* app = GetApp();
    SeatSetup setup;
    // The address is passed, not the value, so the setup refers to the scene's own word, which
    // ToggleSort and ResetTable share.
    setup.sortMode = &m_sortMode;
    setup.plainDigits = GetImageRef(m_pictures[kPicDigits4], 0);
    setup.winDigits = GetImageRef(m_pictures[kPicDigits5], 0);
    setup.lossDigits = GetImageRef(m_pictures[kPicDigits7], 0);
    for (int i = 0; i < kTableSeats; ++i) {
        auto* seat = World().RegisterObject(std::make_unique<SeatEntity>(*this, setup));
        m_seats[std::size_t(i)] = seat;
        // The record may be null for an empty chair; the seat is still built, with an empty name
        // and voice kind 0.
        const UserRecord* record = app ? app->GetSeatRecord(i) : nullptr;
        seat->SetSide(i, SeatToSide(i), record ? record->name : "", kBoardWidth, kBoardHeight);
        SeatMarks marks;
        // Marks are handed over as control ids, and a mark that could not be created becomes 0.
        const auto id = [](Entity* e) { return e ? e->GetId() : 0; };
        marks.ready = id(CreateSeatMark(i, m_pictures[kPicReadyMark], 1));
        marks.huLabel = id(CreateSeatMark(i, m_pictures[kPicHuPointsMark], 1));
        marks.banker = id(CreateSeatMark(i, m_pictures[kPicBankerMark], 1));
        marks.autoPlay = id(CreateSeatMark(i, NamedPicture(named_picture::kTeaCup).imageId, 2));
        marks.offline = id(CreateSeatMark(i, NamedPicture(named_picture::kOffline).imageId, 2));
        if (Entity* firework = CreateAnimationEntity(kCardLayer, -100, -100, m_pictures[kPicSeatFirework], 0, 0, 0,
                                                     "")) {
            // Play flags, not the Apply's: without them the last frame
            // stayed on the table and a second show never played.
            FrameSetEntity::SetPlayFlags(*firework, kFireworkPlay);
            firework->SetSize(100, 100);
            // Without a board the firework is still created and its id kept, but it follows
            // nothing.
            if (seat->Board())
                AddChildEntity(seat->Board(), firework, kFireworkFollow);
            marks.huEffect = firework->GetId();
        }
        // Called after all marks exist, since the seat is given their ids in one record.
        seat->SetMarks(marks);
        CreateSeatCounter(*seat);
        if (app) {
            const int kind = record ? record->voiceKind : 0;
            // Any kind other than 0 selects folder 10, while the kind itself is passed on
            // unchanged; kind 2, for instance, gives "10\" and 2.
            seat->SetVoiceFolder(app->GetModuleDir() + "sound\\" + (kind ? "10\\" : "00\\"), kind);
        }
    }
    if (app)
        World().GetSoundPlayer().SetSoundFolder((app->GetModuleDir() + "sound\\common\\").c_str());
}
