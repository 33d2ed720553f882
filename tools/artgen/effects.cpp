#include "tools/artgen/effects.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace artgen {

namespace {

constexpr int kRate = 22050;

// A mixing buffer of float samples, turned into 16-bit at the end.
struct Track {
    std::vector<double> s;
    explicit Track(double seconds) : s(static_cast<size_t>(seconds * kRate), 0.0) {}

    // A tone of decaying partials (frequency ratios and weights) from `at`.
    void Tone(double at, double freq, double decay, double gain, std::initializer_list<std::pair<double, double>> partials)
    {
        const size_t start = static_cast<size_t>(at * kRate);
        for (size_t i = start; i < s.size(); ++i) {
            const double t = static_cast<double>(i - start) / kRate;
            const double env = std::exp(-t / decay) * std::min(1.0, t * 2000);   // 0.5 ms attack
            double v = 0;
            for (auto [ratio, weight] : partials)
                v += weight * std::sin(2 * M_PI * freq * ratio * t);
            s[i] += gain * env * v;
        }
    }

    // Noise through a one-pole low-pass (cut 0..1), with a decay, from `at`.
    void Noise(double at, double length, double decay, double gain, double cut, std::uint32_t seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> white(-1.0, 1.0);
        const size_t start = static_cast<size_t>(at * kRate);
        const size_t end = std::min(s.size(), start + static_cast<size_t>(length * kRate));
        double low = 0;
        for (size_t i = start; i < end; ++i) {
            const double t = static_cast<double>(i - start) / kRate;
            low += cut * (white(random) - low);
            s[i] += gain * std::exp(-t / decay) * std::min(1.0, t * 4000) * low;
        }
    }

    // A tone whose pitch glides from f0 to f1 over its length.
    void Glide(double at, double length, double f0, double f1, double gain)
    {
        const size_t start = static_cast<size_t>(at * kRate);
        const size_t end = std::min(s.size(), start + static_cast<size_t>(length * kRate));
        double phase = 0;
        for (size_t i = start; i < end; ++i) {
            const double u = static_cast<double>(i - start) / (end - start);
            phase += 2 * M_PI * (f0 + (f1 - f0) * u) / kRate;
            const double env = std::sin(M_PI * u);
            s[i] += gain * env * std::sin(phase);
        }
    }

    Sound Finish(double peak = 0.8) const
    {
        double top = 1e-9;
        for (double v : s)
            top = std::max(top, std::abs(v));
        Sound out{kRate, {}};
        out.samples.reserve(s.size());
        for (double v : s)
            out.samples.push_back(static_cast<std::int16_t>(std::lround(v / top * peak * 32767)));
        return out;
    }
};

Sound Deal()
{
    Track t(0.09);   // a card flicked off the wall
    t.Noise(0, 0.08, 0.018, 1.0, 0.55, 1);
    t.Tone(0.004, 1800, 0.006, 0.25, {{1, 1}});
    return t.Finish(0.6);
}

Sound Discard()
{
    Track t(0.16);   // a card slapped on the felt
    t.Noise(0, 0.14, 0.025, 1.0, 0.35, 2);
    t.Tone(0, 140, 0.03, 0.8, {{1, 1}, {2.1, 0.3}});
    return t.Finish();
}

Sound Touch()
{
    Track t(0.03);   // a fingertip on a card
    t.Noise(0, 0.025, 0.004, 1.0, 0.7, 3);
    return t.Finish(0.35);
}

Sound Pass()
{
    Track t(0.2);    // two soft falling notes
    t.Tone(0, 660, 0.05, 0.6, {{1, 1}, {2, 0.2}});
    t.Tone(0.07, 495, 0.07, 0.6, {{1, 1}, {2, 0.2}});
    return t.Finish(0.5);
}

Sound Firecracker()
{
    Track t(0.55);   // a string of crackers: the claim on a discard that wins
    const double bangs[] = {0, 0.06, 0.13, 0.17, 0.26, 0.33, 0.41};
    std::uint32_t seed = 10;
    for (double at : bangs) {
        t.Noise(at, 0.1, 0.012, 1.0, 0.9, seed++);
        t.Tone(at, 90, 0.02, 0.5, {{1, 1}});
    }
    return t.Finish(0.85);
}

Sound HuPoint()
{
    Track t(0.4);    // a bright ding as points add up
    t.Tone(0, 1318.5, 0.12, 0.7, {{1, 1}, {2.76, 0.25}, {5.4, 0.08}});
    return t.Finish(0.6);
}

Sound Result()
{
    Track t(1.1);    // the settlement box: a rising bell arpeggio
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (int i = 0; i < 4; ++i)
        t.Tone(0.11 * i, notes[i], 0.35, 0.5, {{1, 1}, {2.0, 0.35}, {3.01, 0.12}});
    return t.Finish();
}

Sound Clock()
{
    Track t(0.5);    // three seconds left: tick, tock
    t.Tone(0, 1800, 0.015, 0.8, {{1, 1}, {1.48, 0.5}});
    t.Noise(0, 0.02, 0.004, 0.4, 0.8, 20);
    t.Tone(0.25, 1350, 0.015, 0.8, {{1, 1}, {1.48, 0.5}});
    t.Noise(0.25, 0.02, 0.004, 0.4, 0.8, 21);
    return t.Finish(0.7);
}

Sound GrandFirework()
{
    Track t(2.0);    // a whistle climbing, the bang, the crackle as it falls
    t.Glide(0, 0.7, 900, 2400, 0.35);
    t.Noise(0.7, 0.6, 0.12, 1.0, 0.25, 30);
    t.Tone(0.7, 60, 0.15, 0.9, {{1, 1}, {1.5, 0.4}});
    std::uint32_t seed = 31;
    for (double at = 0.9; at < 1.9; at += 0.045 + 0.03 * std::sin(at * 17))
        t.Noise(at, 0.02, 0.004, 0.35, 0.9, seed++);
    return t.Finish(0.85);
}

}  // namespace

std::vector<NamedSound> SynthesiseEffects()
{
    return {
        {QStringLiteral("发牌.wav"), QStringLiteral("deal: a card flicked off the wall"), Deal()},
        {QStringLiteral("打出牌.wav"), QStringLiteral("discard: a card slapped on the felt"), Discard()},
        {QStringLiteral("接触到牌.wav"), QStringLiteral("touch: a fingertip on a card"), Touch()},
        {QStringLiteral("过.wav"), QStringLiteral("pass: two soft falling notes"), Pass()},
        {QStringLiteral("点炮.wav"), QStringLiteral("won on a discard: firecrackers"), Firecracker()},
        {QStringLiteral("胡点.wav"), QStringLiteral("hu-xi points: a bright ding"), HuPoint()},
        {QStringLiteral("结果框.wav"), QStringLiteral("settlement: a rising bell arpeggio"), Result()},
        {QStringLiteral("time.wav"), QStringLiteral("clock: tick, tock"), Clock()},
        {QStringLiteral("mossglade.mp3"), QStringLiteral("hidden firework: whistle, bang, crackle"), GrandFirework()},
    };
}

}  // namespace artgen
