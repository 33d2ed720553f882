// The table's smaller services: background music, the play cursor, the
// floating tip, screenshots, the relief money check, bringing the window to
// the front, the hidden firework, and the scene's own timed actions.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "brx/screen_capture.h"
#include "client/card_entity.h"
#include "client/table_animations.h"
#include "client/table_extras_rules.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "engine/foundation/engine_log.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/image_state_button.h"
#include "engine/runtime/mouse_controller.h"
#include "engine/runtime/text_entity.h"
#include "framework/game_table_view.h"
#include "framework/text_format.h"
#include "platform/base/clock.h"
#include "platform/base/paths.h"

namespace {

constexpr int kTipLayer = 4;
constexpr int kSafeBoxReply = 32;

// Reads four bytes in the machine's own byte order. Copying them allows any offset, aligned or
// not, but the caller must keep offset + 4 within the buffer.
int32_t Word(const unsigned char* bytes, int offset)
{
    int32_t v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
}

}  // namespace

// Music.

void TableScene::MakeMusicName() { std::snprintf(m_musicFile, sizeof m_musicFile, "BkSound%d.mid", m_musicTrack); }

// Picks one of the tracks 0 to count - 1; a count of 4 gives BkSound0.mid to BkSound3.mid. With no
// tracks it returns early and leaves the current music alone. The name has to be rebuilt before
// PlayMusic, which opens whatever m_musicFile holds.
void TableScene::NextMusic()
{
    std::srand(unsigned(GetTickCount()));
    CZiPaiApp* app = GetApp();
    const int count = app ? app->Settings().musicCount : 0;
    if (count == 0)
        return;
    m_musicTrack = std::rand() % count;
    if (m_musicTrack < 0)
        m_musicTrack = -m_musicTrack;
    MakeMusicName();
    PlayMusic();
}

void TableScene::PlayMusic()
{
    CSoundPlayer& sound = World().GetSoundPlayer();
    sound.CloseMusic();
    sound.OpenMusic(m_musicFile);
    sound.PlayMusic();
    // Starting music by any route also marks it as switched on in the settings.
    if (CZiPaiApp* app = GetApp())
        app->Settings().music = 1;
}

// The cursor and the tip.

void TableScene::SetPlayCursor()
{
    const CZiPaiDataStore* store = GetDataStore();
    const CZiPaiApp* app = GetApp();
    // The discard cursor needs both the own seat being active and the discard phase; without a
    // store or app the standard one is set. The cast is there because GetActiveSeat is not a const
    // method.
    const bool ownTurn = store && app && const_cast<CZiPaiDataStore*>(store)->GetActiveSeat() == app->GetChairNo();
    SetCursorResource(ownTurn && m_phase == kPhaseDiscard ? "出牌" : "标准");
}

// Shows the tip at alpha 0 first, so the text of the previous tip is never seen while the canvas
// is cleared and redrawn. The fade then brings it to 0.8, and steps of 0.15 get there on the
// sixth, as five make only 0.75.
int TableScene::OnShowTip(const MessageData& data)
{
    if (!m_tipText)
        return 0;
    const ImageRef box = GetImageRef(Picture(kPicTipBox), 0);
    m_tipText->SetAlpha(0.0);
    ShowEntity(m_tipText, 1);
    const MouseState* pointer = GetMouseState();
    const int32_t x = pointer ? pointer->x : 0, y = pointer ? pointer->y : 0;
    // Raises the tip by half the box picture's height: a box 60 high with the pointer at y = 200
    // goes to y = 170. Without a mouse state the pointer counts as 0, 0.
    MoveEntityTo(m_tipText, x, y - box.height / 2);
    TextEntity::Clear(*m_tipText);
    // The box picture goes on before the text, which would otherwise be covered by it.
    DrawImageOnEntity(m_tipText->GetId(), 0, 0, box.width, box.height, box.imageId, box.sourceX, box.sourceY,
                      box.width, box.height, 0, 0.0, 1.0, kNoTint, 0);
    TextEntity::SetFontStyle(*m_tipText, 0xff0000);
    TextEntity::SetFont(*m_tipText, 15, 400, "宋体");
    if (const char* text = data.AsText())
        TextEntity::DrawText(*m_tipText, m_tipText->GetWidth() / 4, m_tipText->GetHeight() / 4, text);
    ApplyFade(m_tipText, 0.15, 0.8, 0, 0, 0, MessageData{}, 0, 0);
    return 0;
}

int TableScene::OnHideTip()
{
    if (m_tipText)
        ShowEntity(m_tipText, 0);
    return 1;
}

// Screenshots.

int TableScene::SaveScreenshot()
{
    CZiPaiApp* app = GetApp();
    if (!app)
        return 0;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const std::string name = ScreenshotName(app->GetProductName(), app->GetUserId(), now);
    const std::string folder = app->GetModuleDir() + "temp\\";
    const std::string path = folder + name + ".jpg";
    // The folder is made here; a file of the same name goes first, so that
    // only a capture that wrote counts.
    const std::filesystem::path native = platform::NativePath(path.c_str());
    // With an error code these calls report failures without throwing. Each one overwrites it, and
    // the file check below decides instead.
    std::error_code error;
    std::filesystem::create_directories(native.parent_path(), error);
    std::filesystem::remove(native, error);
    CaptureScreenToJpeg(native.string().c_str(), 75);
    // The order of the two tests matters: on failure file_size returns the largest possible value,
    // which would pass as greater than 0.
    const bool written = std::filesystem::is_regular_file(native, error) && std::filesystem::file_size(native, error) > 0;
    if (!written) {
        WriteGameLog("游戏截图保存失败:%s", path.c_str());
        return 0;
    }
    // The line names the file as this system names it, where the player finds it.
    CGameApp::AddChatText(
        FormatText("<c=255>[系统]：<c=%d>游戏截图已保存到 %s。\r\n", 0xff0000, native.string().c_str()).c_str());
    return 1;
}

// The relief money.

void TableScene::CheckRelief()
{
    CZiPaiApp* app = GetApp();
    CZiPaiDataStore* store = GetDataStore();
    // Onlookers and tables without a relief id leave here, before the safe box is opened through
    // the connection.
    if (!app || !store || app->IsLookerOn() || store->GetReliefId() < 1)
        return;
    std::string text;
    BYTE reply[kSafeBoxReply] = {};
    CGameConnection* connection = app->GetConnection();
    if (!connection || !connection->OpenSafeBox(text, reply))
        return;
    const UserRecord* own = app->GetSeatRecord(app->GetChairNo());
    // The silver at hand and the amount at offset 4 of the reply are added in 64 bits:
    // 2,000,000,000 and 1,000,000,000 together would not fit 32. A missing own record counts as 0.
    const int64_t silver = int64_t(own ? own->silver : 0) + Word(reply, 4);
    const WelfareConfig& config = app->GetWelfareConfig();
    ReliefTerms terms;
    terms.silverThreshold = Word(config.bytes, welfare_offset::kSilverThreshold);
    terms.active = Word(config.bytes, welfare_offset::kActive);
    terms.dailyLimit = Word(config.bytes, welfare_offset::kDailyLimit);
    terms.startTime = Word(config.bytes, welfare_offset::kStartTime);
    terms.endTime = Word(config.bytes, welfare_offset::kEndTime);
    SYSTEMTIME local{};
    GetLocalTime(&local);
    // The time in seconds and the local hour are both read here and passed in, so the decision
    // gets its clock values as arguments.
    switch (DecideRelief(silver, terms, app->GetWelfareCount(), int64_t(std::time(nullptr)), local.wHour)) {
    case ReliefOffer::ShowButton:
        if (m_reliefButton)
            ShowControl(m_reliefButton, 1);
        break;
    case ReliefOffer::ClaimNow:
        // The same request that ClaimRelief sends for a press of the button, made here without
        // waiting for one.
        if (CGameTableView* pane = GetTableView())
            pane->RequestWelfareClaim(store->GetReliefId(), 0);
        break;
    case ReliefOffer::None: break;
    }
}

// The main window.

int TableScene::BringToFront()
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->GetSafeHwnd())
        return 0;
    // SW_SHOWMAXIMIZED also enlarges a window that had its normal size. UpdateWindow then paints
    // what is pending at once instead of waiting for the message loop.
    main->SetForegroundWindow();
    main->ShowWindow(SW_SHOWMAXIMIZED);
    return ::UpdateWindow(main->GetSafeHwnd());
}

// The hidden firework of the chat command.

void TableScene::OnEffectCommand()
{
    World().GetSoundPlayer().PlayEffectFile("mossglade.mp3");
    Entity* fireworks = CreateImageEntity(kTipLayer, GetViewWidth() / 2, GetViewHeight() / 2, Picture(kPicFireworks),
                                          0, 0, 0, 0, 0, "", kNoTint);
    if (!fireworks)
        return;
    fireworks->SetAlpha(0.0);
    ShowEntity(fireworks, 1);
    // Three steps that must follow one another: fade in, fade out, delete. Run together, the two
    // fades would pull the alpha in opposite directions. Steps of 0.01 up to 1.3 take 130 steps,
    // and as many back to 0.
    const uint32_t sequence = BeginSequence();
    ApplyFade(fireworks, 0.01, 1.3, 0, 0, 0, MessageData{}, 0, 0);
    NextSequenceStep();
    ApplyFade(fireworks, -0.01, 0.0, 0, 0, 0, MessageData{}, 0, 0);
    NextSequenceStep();
    ApplyDeleteEntity(fireworks, 0, 0, 0, MessageData{});
    EndSequence();
    PlaySequence(sequence);
}

// Animations.

bool TableScene::IsAnimating()
{
    for (CardEntity* card : m_cards)
        if (card && card->Sprite() && World().HasApplyOnEntity(card->Sprite()->GetId()))
            return true;
    return false;
}

// Starts the flip run by StretchAnimStep. The width at this moment is recorded as the one to widen
// back to, so the entity should have its full width now; called halfway through another flip, it
// would stay narrow. Returns 0 when there is no entity.
uint32_t TableScene::StartStretchAnim(Entity* entity, uint32_t chain, const ImageRef& picture, int32_t step,
                                      uint32_t code, MessageData data, int32_t target)
{
    if (!entity)
        return 0;
    ApplyParams params;
    InitApplyParams(params, World().GetFrameInterval(), code, std::move(data), target);
    SetStretchWords(params.block, entity->GetWidth(), step, picture);
    if (chain)
        return AddApply(entity->GetId(), std::move(params), &StretchAnimStep, chain, 0, 0, 2);
    return AddApplyFields(entity->GetId(), std::move(params), &StretchAnimStep, 0, 0, 0, 2);
}

// Starts the slide run by MoveAnimStep. The caller must supply all nine words, the last being the
// pixels to move on the first call. With words[0] = 12, words[8] = 0 and the rest 0, the first
// call moves nothing and each later one 12 pixels until the target is near.
uint32_t TableScene::StartMoveAnim(Entity* entity, uint32_t chain, int32_t x, int32_t y, const float words[9])
{
    if (!entity || !words)
        return 0;
    ApplyParams params;
    InitApplyParams(params, World().GetFrameInterval(), 0, MessageData{}, 0);
    params.block.targetX = x;
    params.block.targetY = y;
    for (int i = 0; i < 9; ++i)
        SetWordFloat(params.block, i, words[i]);
    // The action is tied to the entity's id rather than its pointer, and MoveAnimStep ends at once
    // when it is handed no entity.
    if (chain)
        return AddApply(entity->GetId(), std::move(params), &MoveAnimStep, chain, 0, 0, 2);
    return AddApplyFields(entity->GetId(), std::move(params), &MoveAnimStep, 0, 0, 0, 2);
}
