/*
 * Defines the settings class's destructor out of line, nothing else.
 */
#include "client/zipai_skin_settings.h"

CZiPaiSkinSettings::~CZiPaiSkinSettings() = default;
