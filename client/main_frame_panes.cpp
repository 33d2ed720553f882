// The game's panes and dialogs, as the main frame makes them.
#include "client/main_frame.h"

FramePanes GameFramePanes() { return FramePanes{}; }
