#include "framework/game_frame_wnd.h"

IMPLEMENT_DYNAMIC(CGameFrameWnd, CFrameWnd)
