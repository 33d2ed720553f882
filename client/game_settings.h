// The game's five settings words (section "GAMESET" of the product ini), in
// the order the application keeps them and the settings dialog edits them.
#pragma once
#include <cstdint>

struct GameSettings {
    std::int32_t soundEffect = 0;
    std::int32_t music = 0;
    std::int32_t musicCount = 0;
    std::int32_t language = 0;
    std::int32_t rejectWatch = 0;  // "RejectKanPaiAsk"
};
static_assert(sizeof(GameSettings) == 20);
