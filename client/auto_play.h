// What plays for the player when the player doesn't: the automatic action
// of every clock second while automatic play is on, with the simple player
// and the strong one (strong_player.h) behind it. They play only through
// the scene's own buttons and requests. User-interface thread only.
#pragma once

class TableScene;

// One automatic action, when the table waits for this client and the turn
// is past its first four seconds.
void AutoAct(TableScene& scene);
// The simple player: pass about one time in ten, else hu, peng, chi (a
// random choice in the chi panel), or the own seat's automatic discard.
void SimpleAutoPlay(TableScene& scene);
// The strong player's decision, played on the scene.
void RunHiddenAi(TableScene& scene);
