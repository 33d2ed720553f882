// The hand's flow as far as it is built: each step below leaves the table
// as it is until its own code takes its place.
#include "client/table_scene.h"

void TableScene::OnHandEnd(const HandEndRecord&) {}
void TableScene::OnSystemNotice(const GameMessage&) {}
void TableScene::PlayPhraseVoice(const BYTE*, int) {}
void TableScene::PlayPhraseVoice2(const BYTE*, int) {}
void TableScene::EnterFanXinPhase() {}
void TableScene::TurnUpFanXin(CardEntity*) {}
void TableScene::ShowSettlement() {}
void TableScene::PrepareNextHand() {}
void TableScene::StopClock() {}
void TableScene::OnTurnTimeout() {}
void TableScene::ToggleAutoPlay() {}
void TableScene::AskToSeeCards() {}
void TableScene::OnTimer(UINT_PTR) {}
