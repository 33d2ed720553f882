// The hand's flow as far as it is built: each step below leaves the table
// as it is until its own code takes its place.
#include "client/table_scene.h"

void TableScene::OnSeatReady(int) {}
void TableScene::OnHandStart() {}
void TableScene::OnHandEnd(const HandEndRecord&) {}
void TableScene::OnDiscard(const BYTE*, int) {}
void TableScene::OnHandResync(const BYTE*, int) {}
void TableScene::OnCardShown(const BYTE*, int) {}
void TableScene::OnPass(const BYTE*, int) {}
void TableScene::OnPeng(const BYTE*, int) {}
void TableScene::OnChi(const BYTE*, int) {}
void TableScene::OnSao(int, const BYTE*, int) {}
void TableScene::OnSystemNotice(const GameMessage&) {}
void TableScene::PlayPhraseVoice(const BYTE*, int) {}
void TableScene::PlayPhraseVoice2(const BYTE*, int) {}
void TableScene::OnStartButton() {}
void TableScene::DealBankerCard() {}
void TableScene::StartPlay() {}
void TableScene::ShowTurn() {}
void TableScene::SetupHand() {}
void TableScene::ToggleSort() {}
void TableScene::Discard(CardEntity*, int) {}
void TableScene::RequestDraw() {}
void TableScene::OnPassButton() {}
void TableScene::OnChiButton() {}
void TableScene::RequestChi(const int32_t*) {}
void TableScene::OnPengButton() {}
void TableScene::OnHuButton() {}
void TableScene::RequestFour512() {}
void TableScene::RequestFour256() {}
void TableScene::RequestFour1024() {}
void TableScene::AnimateSao(int, int, CardEntity*) {}
void TableScene::AnimateGuoSao(int, int, CardEntity*) {}
void TableScene::AnimateSaoChuan(int, int, CardEntity*) {}
void TableScene::AnimateSaoChuanMeld(int, int, CardEntity*) {}
void TableScene::EnterFanXinPhase() {}
void TableScene::TurnUpFanXin(CardEntity*) {}
void TableScene::ShowSettlement() {}
void TableScene::PrepareNextHand() {}
void TableScene::StopClock() {}
void TableScene::OnTurnTimeout() {}
void TableScene::ToggleAutoPlay() {}
void TableScene::AskToSeeCards() {}
void TableScene::OnTimer(UINT_PTR) {}
void TableScene::CreateChiPanel() {}
void TableScene::PlaceChiPanel(int32_t) {}
