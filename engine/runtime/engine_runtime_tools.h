// Fills the engine core's tool table with the runtime's debug commands,
// overlays, message popups and the reset of a button frame's buttons. The
// host view does it when a core is attached; anything that runs a core
// without the view calls it first.
#pragma once

void InstallEngineRuntimeTools();
