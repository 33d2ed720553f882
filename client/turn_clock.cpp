// The turn clock: every second of timer 10000 steps the clock down, acts
// at zero (the player's move made for the player, who goes to automatic
// play), runs the automatic player, and once the clock stands at zero in a
// running hand checks who is still online. Also the automatic-play switch.
#include <cstdint>

#include "client/auto_play.h"
#include "client/card_entity.h"
#include "client/chi_panel.h"
#include "client/hand_flow.h"
#include "client/seat_entity.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "client/zipai_connection.h"
#include "client/zipai_data_store.h"
#include "engine/runtime/button_frame.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/image_state_button.h"
#include "framework/game_table_view.h"

namespace {

constexpr uint32_t kBannerHoldId = 1984323;
constexpr int32_t kLastSecondsSound = 3;
// The seconds at zero after which a chair checks who is online and gives
// the connection up: 3, 8, 13 and 30, 35, 40 for chairs 0, 1, 2, so that
// the three clients of a table never act in the same second.
constexpr int kCheckSecond = 3;
constexpr int kBrokenSecond = 30;
constexpr int kChairSpacing = 5;

bool OwnTurn(TableScene& scene)
{
    CZiPaiDataStore* store = scene.GetDataStore();
    return store && store->GetActiveSeat() == scene.OwnChair();
}

bool ActionBarShown(TableScene& scene) { return scene.m_actionBar && scene.m_actionBar->IsVisible(); }

}  // namespace

void TableScene::StopClock()
{
    if (CGameTableView* pane = GetTableView(); pane && pane->GetSafeHwnd())
        pane->KillTimer(kTurnClockTimer);
    if (m_clock)
        m_clock->Hide();
    m_phase = kPhaseIdle;
    HideActionButtons(*this);
}

void TableScene::OnTimer(UINT_PTR timerId)
{
    if (timerId != kTurnClockTimer || !m_clock || !m_clock->IsVisible())
        return;
    const bool player = !IsLookerOn();
    if (m_clock->GetValue() > 0) {
        m_stallSeconds = 0;
        m_clock->SetValue(m_clock->GetValue() - 1);
        const int32_t left = m_clock->GetValue();
        if (left == kLastSecondsSound)
            World().GetSoundPlayer().PlayEffectFile("time.wav");
        if (left == 0 && player) {
            const bool waitsForUs = (m_phase == kPhaseDiscard && OwnTurn(*this)) ||
                                    (m_phase == kPhaseCardOpen && ActionBarShown(*this));
            if (!IsAutoPlayShown() && waitsForUs)
                ToggleAutoPlay();
            OnTurnTimeout();
            return;
        }
        // A looker-on turns the card as well: the winner's word may never
        // come, and the table would wait for it for ever.
        if (left == 0 && m_phase == kPhaseFanXin) {
            OnTurnTimeout();
            return;
        }
        if (left > 0 && IsAutoPlayShown() && !m_requestPending)
            AutoAct(*this);
        return;
    }
    CZiPaiDataStore* store = GetDataStore();
    if (!store || !store->IsHandRunning() || !player)
        return;
    const int n = ++m_stallSeconds;
    const int h = OwnChair();
    if (n > 1 && n < kBrokenSecond && n == kChairSpacing * h + kCheckSecond) {
        if (IsAnimating()) {
            if (CZiPaiApp* app = GetApp())
                app->OnNetworkFailure(1);
        } else {
            SendOnlineMessage(kGmOnlineCheck);
            ApplyTimer(5000, kEvOnlineFollowup, MessageData{}, 0, 0);
        }
        return;
    }
    if (n == kChairSpacing * h + kBrokenSecond)
        SendOnlineMessage(kGmNetBroken);
}

void TableScene::OnTurnTimeout()
{
    if (m_phase == kPhaseFanXin) {
        TurnUpFanXin(Card(kTableCards - 1));
        return;
    }
    if (IsLookerOn())
        return;
    HideActionButtons(*this);
    SeatEntity* own = Seat(OwnChair());
    CZiPaiDataStore* store = GetDataStore();
    const int active = store ? store->GetActiveSeat() : -1;
    if (m_phase == kPhaseDiscard && active == OwnChair()) {
        if (own)
            own->AutoDiscard();
    } else if (m_phase == kPhaseCardOpen && NextTurnSeat(active) == OwnChair()) {
        RequestDraw();
    } else if (m_phase == kPhasePengWaits && m_requestPending) {
        RequestPeng(*this);
    } else if (m_phase == kPhaseChiWaits && m_requestPending) {
        if (m_chiPanel)
            RequestChi(m_chiPanel->selection.data());
    } else if (m_phase == kPhaseFour256) {
        RequestFour256();
    } else if (m_phase == kPhaseFour512) {
        RequestFour512();
    } else if (m_phase == kPhaseFour1024) {
        RequestFour1024();
    }
}

void TableScene::ToggleAutoPlay()
{
    if (IsLookerOn() || !m_autoPlayBanner)
        return;
    const bool wasOn = IsAutoPlayShown();
    ControlRecord* button = m_autoPlayButton ? m_autoPlayButton->GetRecord() : nullptr;
    if (wasOn) {
        HoldApply(m_bannerFlash, kBannerHoldId);
        ShowEntity(m_autoPlayBanner, 0);
        SetMouseEventSlot(kSlotLeftUp, 0, 0);
        SetMouseEventSlot(kSlotRightDown, 0, 0);
        if (m_autoPlayButton)
            m_autoPlayButton->SetEventSlot(kSlotClick, kSlotClick, MessageData{});
        CGameApp::AddChatText("<c=255>[系统]：<c=16711680>系统托管终止!\r\n");
    } else {
        World().StartApply(m_bannerFlash);
        ShowEntity(m_autoPlayBanner, 1);
        SetMouseEventSlot(kSlotLeftUp, kEvAutoPlay, 0);
        SetMouseEventSlot(kSlotRightDown, kEvAutoPlay, 0);
        if (button)
            button->SetEventSlot(kSlotClick, 0, 0, MessageData{});
        CGameApp::AddChatText("<c=255>[系统]：<c=16711680>游戏已进入托管状态，点击鼠标结束托管!\r\n");
    }
    const int32_t on = wasOn ? 0 : 1;
    if (SeatEntity* own = Seat(OwnChair()))
        own->ShowAutoPlayMarker(on);
    if (CZiPaiConnection* connection = GameConnection(*this))
        connection->SendGameMessage(kGameMessageTarget, kGmAutoPlay, sizeof on, &on, 0);
}
