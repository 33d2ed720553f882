// The engine's tools for whoever runs the game: chat commands that switch
// the engine log and the overlays, show statistics and screen settings,
// change the redraw mode, end the program or start the game's hidden
// effect; and the two overlays drawn over each frame (the average frame
// time, the outlines of the redrawn areas).
#pragma once

class ZuzoZizoSystem;

// 1 when text is one of the commands, byte for byte (it has been carried
// out); 0 otherwise.
int RunDebugCommand(ZuzoZizoSystem& core, const char* text);
// The two information popups.
void ShowEngineStatistics(ZuzoZizoSystem& core);
void ShowScreenSettings(ZuzoZizoSystem& core);
// Draws the frame with its overlays into the core's overlay buffer; 1 when
// the overlay buffer holds the frame.
int DrawEngineOverlays(ZuzoZizoSystem& core);
