// Synthesis of the intro music's instruments (see the header for the tuning).
// Every sample is computed in double precision and scaled to a peak of 127, so
// that each one uses the full eight bits; the mix levels are the default
// volumes, because the player adds its four tracks without a master volume.
#include "SongInstruments.h"

#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;
// Playback rates of the drum notes: the player's clock constant over the
// finetune-0 periods of C-3 (214) and A-3 (127).
constexpr double RATE_C3 = 3546897.0 / 214.0;
constexpr double RATE_A3 = 3546897.0 / 127.0;

// A fixed-seed xorshift generator: the same noise on every run and platform
// (the standard distributions are not specified bit for bit).
class Noise {
public:
    explicit Noise(std::uint32_t seed) : _state(seed) {}
    // Uniform in [-1, 1).
    double next()
    {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return static_cast<double>(_state) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t _state;
};

// First-order high-pass and low-pass sections for shaping noise.
class OnePole {
public:
    OnePole(double cutoffHz, double rate) : _a(std::exp(-2.0 * PI * cutoffHz / rate)) {}
    double lowPass(double x)
    {
        _y = (1.0 - _a) * x + _a * _y;
        return _y;
    }
    double highPass(double x) { return x - lowPass(x); }

private:
    double _a;
    double _y = 0.0;
};

// Scales the wave to a peak of 127 and rounds it into signed bytes; the
// length is made even, because the module counts sample lengths in words.
std::vector<std::int8_t> toBytes(std::vector<double> wave)
{
    if (wave.size() % 2 != 0)
        wave.push_back(0.0);
    double peak = 0.0;
    for (double x : wave)
        peak = std::fmax(peak, std::fabs(x));
    std::vector<std::int8_t> bytes(wave.size());
    const double scale = peak > 0.0 ? 127.0 / peak : 0.0;
    for (std::size_t n = 0; n < wave.size(); ++n)
        bytes[n] = static_cast<std::int8_t>(std::lround(wave[n] * scale));
    return bytes;
}

// Short linear fade over the last samples, so that a one-shot ends at zero.
void fadeTail(std::vector<double>& wave, std::size_t length)
{
    if (length > wave.size())
        length = wave.size();
    for (std::size_t i = 0; i < length; ++i)
        wave[wave.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(length);
}

// A pitch-swept sine with a click: the kick, also the low part of the crash.
void addKick(std::vector<double>& wave, double rate, double level)
{
    Noise noise(0x4B1C4B1Cu);
    OnePole clickTone(3000.0, rate);
    double phase = 0.0;
    for (std::size_t n = 0; n < wave.size(); ++n) {
        const double t = static_cast<double>(n) / rate;
        const double frequency = 46.0 + 125.0 * std::exp(-t / 0.032);
        phase += 2.0 * PI * frequency / rate;
        const double body = std::sin(phase) * std::exp(-t / 0.12);
        const double click = clickTone.lowPass(noise.next()) * std::exp(-t / 0.003);
        // Soft saturation makes the body denser without a higher peak.
        wave[n] += level * std::tanh(2.2 * (body + 0.8 * click)) / std::tanh(2.2);
    }
}

// The metallic part of cymbals: six square waves at inharmonic ratios, high-passed.
void addMetal(std::vector<double>& wave, double rate, double baseHz, double level, double decaySeconds)
{
    static const double ratios[6] = {1.0, 1.4827, 1.8003, 2.5461, 2.6303, 3.8967};
    OnePole highPass(5000.0, rate);
    OnePole highPass2(5000.0, rate);
    for (std::size_t n = 0; n < wave.size(); ++n) {
        const double t = static_cast<double>(n) / rate;
        double sum = 0.0;
        for (double ratio : ratios)
            sum += std::sin(2.0 * PI * baseHz * ratio * t) >= 0.0 ? 1.0 : -1.0;
        wave[n] += level * highPass2.highPass(highPass.highPass(sum / 6.0)) * std::exp(-t / decaySeconds);
    }
}

// Band-limited high noise for hats and cymbals.
void addHiss(std::vector<double>& wave, double rate, std::uint32_t seed, double level, double decaySeconds)
{
    Noise noise(seed);
    OnePole highPass(6000.0, rate);
    OnePole highPass2(4000.0, rate);
    for (std::size_t n = 0; n < wave.size(); ++n) {
        const double t = static_cast<double>(n) / rate;
        const double attack = std::fmin(1.0, t / 0.001);
        wave[n] += level * attack * highPass2.highPass(highPass.highPass(noise.next())) * std::exp(-t / decaySeconds);
    }
}

SongSample kick()
{
    std::vector<double> wave(static_cast<std::size_t>(0.30 * RATE_C3));
    addKick(wave, RATE_C3, 1.0);
    fadeTail(wave, 160);
    return {"kick", toBytes(wave), 0, 26, 0, 0};
}

SongSample snare()
{
    const double rate = RATE_C3;
    std::vector<double> wave(static_cast<std::size_t>(0.24 * rate));
    Noise noise(0x5E4A2Eu);
    OnePole highPass(900.0, rate);
    OnePole lowPass(7000.0, rate);
    double phase1 = 0.0;
    double phase2 = 0.0;
    for (std::size_t n = 0; n < wave.size(); ++n) {
        const double t = static_cast<double>(n) / rate;
        // The drum head: two modes, the lower one bending down as it sounds.
        phase1 += 2.0 * PI * (180.0 + 40.0 * std::exp(-t / 0.01)) / rate;
        phase2 += 2.0 * PI * 330.0 / rate;
        const double head = 0.55 * std::sin(phase1) * std::exp(-t / 0.05)
                            + 0.25 * std::sin(phase2) * std::exp(-t / 0.03);
        const double wires = lowPass.lowPass(highPass.highPass(noise.next())) * std::exp(-t / 0.07);
        wave[n] = std::tanh(1.6 * (head + 1.1 * wires));
    }
    fadeTail(wave, 200);
    return {"snare", toBytes(wave), 0, 24, 0, 0};
}

SongSample hat(bool open)
{
    const double rate = RATE_A3;
    const double decay = open ? 0.13 : 0.022;
    std::vector<double> wave(static_cast<std::size_t>((open ? 0.42 : 0.09) * rate));
    addHiss(wave, rate, open ? 0x0BE4A7u : 0xC105EDu, 1.0, decay);
    addMetal(wave, rate, 1620.0, 0.8, decay * 1.3);
    fadeTail(wave, 300);
    return {open ? "open hi-hat" : "closed hi-hat", toBytes(wave), 0, static_cast<std::uint8_t>(open ? 12 : 16), 0, 0};
}

// The kick with a cymbal over it, for the downbeats that open and close sections.
SongSample crash()
{
    const double rate = RATE_C3;
    std::vector<double> wave(static_cast<std::size_t>(1.7 * rate));
    addKick(wave, rate, 0.9);
    addHiss(wave, rate, 0xC4A5Au, 1.3, 0.55);
    addMetal(wave, rate, 820.0, 0.7, 0.4);
    fadeTail(wave, 2000);
    return {"crash", toBytes(wave), 0, 26, 0, 0};
}

// Additive synthesis of one periodic waveform: harmonic h has the weight
// weight(h, t) at time t (0 at the start, 1 once the attack is over).
template <typename Weight>
double harmonicSum(double cyclePosition, int harmonics, Weight weight, double t)
{
    double sum = 0.0;
    for (int h = 1; h <= harmonics; ++h)
        sum += weight(h, t) * std::sin(2.0 * PI * h * cyclePosition);
    return sum;
}

// A plucked bass: a saw whose brightness falls over 24 cycles of 128 bytes,
// then a loop of 4 cycles of the mellow end tone.
SongSample bass()
{
    const int cycle = 128;
    const int attackCycles = 24;
    const int loopCycles = 4;
    std::vector<double> wave(static_cast<std::size_t>(cycle * (attackCycles + loopCycles)));
    auto weight = [](int h, double t) {
        const double ease = (1.0 - t) * (1.0 - t);
        const double cutoff = 4.5 + 14.0 * ease;
        return (0.8 + 0.35 * ease) / h / (1.0 + std::pow(h / cutoff, 4.0));
    };
    for (std::size_t n = 0; n < wave.size(); ++n) {
        const double cycles = static_cast<double>(n) / cycle;
        const double t = std::fmin(1.0, cycles / attackCycles);
        wave[n] = harmonicSum(cycles, 30, weight, t);
    }
    return {"bass",
            toBytes(wave),
            1,
            24,
            static_cast<std::uint32_t>(cycle * attackCycles),
            static_cast<std::uint32_t>(cycle * loopCycles)};
}

// The lead: a soft square (strong odd, weak even harmonics up to the 9th, so
// that high notes stay below the output's Nyquist frequency) with a brighter
// first 16 cycles of 32 bytes, then a loop of 8 cycles.
SongSample lead()
{
    const int cycle = 32;
    const int attackCycles = 16;
    const int loopCycles = 8;
    std::vector<double> wave(static_cast<std::size_t>(cycle * (attackCycles + loopCycles)));
    auto weight = [](int h, double t) {
        const double base = (h % 2 == 1 ? 1.0 : 0.3) / h;
        const double bright = h == 1 ? 1.0 : 1.0 + 1.2 * (1.0 - t) * (1.0 - t);
        return base * bright;
    };
    for (std::size_t n = 0; n < wave.size(); ++n) {
        const double cycles = static_cast<double>(n) / cycle;
        wave[n] = harmonicSum(cycles, 9, weight, std::fmin(1.0, cycles / attackCycles));
    }
    return {"lead",
            toBytes(wave),
            1,
            22,
            static_cast<std::uint32_t>(cycle * attackCycles),
            static_cast<std::uint32_t>(cycle * loopCycles)};
}

// The pad: three soft saws of 63, 64 and 65 cycles in a loop of 4096 bytes
// (64-byte cycle, a slow chorus), after a 4096-byte fade-in of the same wave.
SongSample pad()
{
    const int loop = 4096;
    const int voices[3] = {63, 64, 65};
    const double levels[3] = {0.7, 1.0, 0.7};
    Noise phases(0x9AD9ADu);
    double phase[3][10];
    for (auto& voice : phase)
        for (double& p : voice)
            p = PI * phases.next();
    std::vector<double> wave(static_cast<std::size_t>(2 * loop));
    for (std::size_t n = 0; n < wave.size(); ++n) {
        double sum = 0.0;
        for (int v = 0; v < 3; ++v)
            for (int h = 1; h <= 10; ++h) {
                const double w = 1.0 / h / (1.0 + (h / 5.0) * (h / 5.0));
                sum += levels[v] * w
                       * std::sin(2.0 * PI * h * voices[v] * static_cast<double>(n) / loop + phase[v][h - 1]);
            }
        const double rise = n < static_cast<std::size_t>(loop) ? std::sin(0.5 * PI * static_cast<double>(n) / loop)
                                                               : 1.0;
        wave[n] = sum * rise * rise;
    }
    return {"pad", toBytes(wave), 1, 12, static_cast<std::uint32_t>(loop), static_cast<std::uint32_t>(loop)};
}

// An electric bell: harmonic partials of the 32-byte cycle decaying at their
// own rates, with a short inharmonic tine at the start. One-shot.
SongSample bell()
{
    struct Partial {
        double ratio;
        double level;
        double decayBytes;
    };
    static const Partial partials[] = {
        {1.0, 1.0, 7000.0}, {2.0, 0.32, 2600.0}, {3.0, 0.14, 1500.0}, {4.0, 0.06, 900.0}, {7.1, 0.22, 260.0}};
    std::vector<double> wave(16384);
    for (std::size_t n = 0; n < wave.size(); ++n) {
        const double x = static_cast<double>(n);
        double sum = 0.0;
        for (const Partial& p : partials)
            sum += p.level * std::sin(2.0 * PI * p.ratio * x / 32.0) * std::exp(-x / p.decayBytes);
        wave[n] = sum;
    }
    fadeTail(wave, 2048);
    return {"bell", toBytes(wave), 1, 20, 0, 0};
}

}  // namespace

void synthesizeInstruments(std::vector<SongSample>& samples)
{
    samples.clear();
    samples.push_back(kick());
    samples.push_back(snare());
    samples.push_back(hat(false));
    samples.push_back(hat(true));
    samples.push_back(crash());
    samples.push_back(bass());
    samples.push_back(lead());
    samples.push_back(pad());
    samples.push_back(bell());
}
