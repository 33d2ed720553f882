// The program's short sounds, each a few tones with a soft attack and a
// fading tail, written as 16-bit mono PCM wave files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "client/client_resources.h"

namespace {

// Samples per second. The tone lengths, the sine's phase and the wave header all use it, so the
// pitch stays right if it changes.
constexpr int kRate = 22050;

struct Tone {
    double hertz;  // 0 for a pause
    int ms;
    double volume;  // 0..1
};

struct WaveTable {
    UINT id;
    std::initializer_list<Tone> tones;
};

// An initializer_list only refers to its tones. They live as long as this table, so an entry can
// be read in place.
const WaveTable kWaves[] = {
    {kWaveButtonHover, {{1800, 25, 0.25}}},
    {kWaveButtonClick, {{900, 40, 0.45}, {600, 30, 0.3}}},
    {kWaveCalled, {{880, 120, 0.5}, {0, 40, 0}, {1175, 180, 0.5}}},
    {kWaveCalling, {{660, 100, 0.45}, {880, 140, 0.45}}},
    {kWaveNotice, {{1320, 220, 0.4}}},
    {kWaveExitRequest, {{740, 110, 0.55}, {0, 60, 0}, {740, 110, 0.55}, {0, 60, 0}, {554, 200, 0.55}}},
};

// Writes the low byte first, as RIFF files need, whatever the host's byte order.
void PutLe(std::vector<unsigned char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Joins the tones end to end. A pause takes the same path: with hertz 0 the sine is 0, so it
// yields n silent samples.
std::vector<std::int16_t> Samples(std::initializer_list<Tone> tones)
{
    constexpr double kPi = 3.14159265358979323846;
    std::vector<std::int16_t> samples;
    for (const Tone& t : tones) {
        const int n = kRate * t.ms / 1000;
        // The rise from silence avoids a click. It lasts 110 samples, about 5 ms, or a quarter of
        // a very short tone: at 25 ms n is 551, so 110 wins over 137.
        const int attack = std::min(n / 4, kRate / 200);
        for (int i = 0; i < n; ++i) {
            double level = t.volume;
            if (i < attack)
                level *= double(i) / attack;
            // The factor nears exp(-3), about 0.05, at the end of a tone of any length.
            level *= std::exp(-3.0 * i / n);  // fades over the tone
            const double s = std::sin(2 * kPi * t.hertz * i / kRate);
            samples.push_back(static_cast<std::int16_t>(s * level * 32767));
        }
    }
    return samples;
}

}  // namespace

std::vector<unsigned char> ClientWave(UINT id)
{
    for (const WaveTable& w : kWaves) {
        if (w.id != id)
            continue;
        const std::vector<std::int16_t> samples = Samples(w.tones);
        const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
        std::vector<unsigned char> out{'R', 'I', 'F', 'F'};
        // This size leaves out the first 8 bytes of the file. The hover wave has 551 samples, so
        // 1102 data bytes and 1138 here.
        PutLe(out, 36 + dataBytes, 4);
        for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
            out.push_back(static_cast<unsigned char>(c));
        PutLe(out, 16, 4);         // format chunk size
        PutLe(out, 1, 2);          // PCM
        PutLe(out, 1, 2);          // mono
        PutLe(out, kRate, 4);
        PutLe(out, kRate * 2, 4);  // bytes per second
        PutLe(out, 2, 2);          // block align
        PutLe(out, 16, 2);         // bits per sample
        for (char c : {'d', 'a', 't', 'a'})
            out.push_back(static_cast<unsigned char>(c));
        PutLe(out, dataBytes, 4);
        for (std::int16_t s : samples)
            PutLe(out, static_cast<std::uint16_t>(s), 2);
        return out;
    }
    return {};
}
