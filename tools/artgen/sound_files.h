// Mono 16-bit sound: WAV files, MP3 files, and the WAV the speech synthesiser
// writes read back.
#pragma once
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace artgen {

struct Sound {
    int rate = 22050;
    std::vector<std::int16_t> samples;   // mono
};

QByteArray EncodeWav(const Sound& sound);
// MP3 through the LAME library, mono at 48 kbit/s; empty when it fails.
QByteArray EncodeMp3(const Sound& sound);
// A PCM WAV file (16-bit, any channel count: the first channel is kept);
// false when the bytes are no such file.
bool DecodeWav(const QByteArray& bytes, Sound* sound);

}  // namespace artgen
