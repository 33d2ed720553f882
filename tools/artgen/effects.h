// The table's sound effects, synthesised: each a short mono sound, the same
// on every run.
#pragma once
#include <QString>
#include <vector>

#include "tools/artgen/sound_files.h"

namespace artgen {

struct NamedSound {
    QString file;    // in the common sound folder
    QString shows;   // what it sounds like
    Sound sound;
};

std::vector<NamedSound> SynthesiseEffects();

}  // namespace artgen
