// The client's skin settings: the application loads the chosen skin at
// start-up and unloads it at exit through them. The game's subclass is what
// the application's GetSkinSettings returns.
#pragma once

class CSkinSettings {
public:
    virtual ~CSkinSettings() = default;
    virtual void Load() {}
    virtual void Unload() {}
};
