// The game's skin settings: the framework's, unchanged but for the
// destructor.
#pragma once
#include "framework/skin_settings.h"

class CZiPaiSkinSettings : public CSkinSettings {
public:
    CZiPaiSkinSettings() = default;
    ~CZiPaiSkinSettings() override;
};
