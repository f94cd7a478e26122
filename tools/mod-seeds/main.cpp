// mod-seeds DIR: writes the seed corpus of the module fuzz target: small
// modules built with ModWriter that reach every part of the loader and the
// engine (all effect families, loops, finetunes, long samples, sequencing).
// The fuzzer mutates them; nothing binary is kept in the repository.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/ModEffectNumbers.h"
#include "audio/ModTables.h"
#include "audio/ModWriter.h"

namespace {

// A module being put together: the record and the buffers it points into.
struct Seed {
    ModInfo info = {};
    std::vector<std::uint8_t> patterns;
    std::vector<std::int8_t> data[NUM_SAMPLES];

    explicit Seed(int songLength, int patternCount)
    {
        info.numPatterns = static_cast<std::uint8_t>(songLength);
        for (int i = 0; i < songLength; ++i)
            info.patternOrders[i] = static_cast<std::uint8_t>(i % patternCount);
        if (patternCount > 1)
            info.patternOrders[songLength] = static_cast<std::uint8_t>(patternCount - 1);
        patterns.assign(static_cast<size_t>(patternCount) * PATTERN_BYTES, 0);
        info.patternsTable = patterns.data();
    }

    void sample(int number, int length, std::uint32_t repeatPos, std::uint32_t repeatLen, std::uint8_t finetune,
                std::uint8_t volume)
    {
        std::vector<std::int8_t>& bytes = data[number - 1];
        bytes.resize(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<std::int8_t>((i * 7 + number * 13) % 256 - 128);
        SampleInfo& si = info.samples[number - 1];
        std::snprintf(si.name, sizeof si.name, "sample %d", number);
        si.len = static_cast<std::uint32_t>(length);
        si.repeatPos = repeatPos;
        si.repeatLen = repeatLen;
        si.finetune = finetune;
        si.volume = volume;
        si.data = bytes.empty() ? nullptr : bytes.data();
    }

    void note(int pattern, int row, int track, const ModNote& n)
    {
        ModWriter::putNote(patterns.data(), pattern, row, track, n);
    }

    bool save(const std::string& directory, const char* name) { return ModWriter::save(info, name, directory.c_str()); }
};

std::uint16_t period(int index)
{
    return periodTable[index % PERIODS_PER_ROW];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mod-seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    mkdir(dir.c_str(), 0755);
    bool ok = true;

    {  // Notes on every track, looping and one-shot samples.
        Seed s(2, 2);
        s.sample(1, 512, 0, 512, 0, 64);
        s.sample(2, 300, 0, 0, 0, 48);
        s.sample(3, 2, 0, 2, 0, 64);
        for (int r = 0; r < 64; r += 2)
            for (int t = 0; t < 4; ++t)
                s.note(r / 32, r, t, {static_cast<std::uint8_t>(1 + (r + t) % 3), period(r + t * 5), 0, 0});
        ok &= s.save(dir, "notes.mod");
    }
    {  // Every effect family with parameters.
        Seed s(1, 1);
        s.sample(1, 1000, 200, 800, 3, 64);
        s.sample(2, 600, 0, 0, 12, 40);
        int row = 0;
        for (int effect = 0; effect < 16; ++effect) {
            for (int x = 0; x < 4 && row < 64; ++x, ++row) {
                std::uint8_t param = static_cast<std::uint8_t>(x * 0x35 + effect);
                if (effect == EFFECT_POSITION_JUMP || effect == EFFECT_PATTERN_BREAK)
                    param = 0;
                s.note(0, row, row % 4,
                       {static_cast<std::uint8_t>(1 + row % 2), period(row), static_cast<std::uint8_t>(effect), param});
            }
        }
        ok &= s.save(dir, "effects.mod");
    }
    {  // The extended effects, every x.
        Seed s(1, 1);
        s.sample(1, 800, 100, 700, 0, 64);
        for (int x = 0; x < 16; ++x)
            s.note(0, x * 4, x % 4, {1, period(x + 10), EFFECT_EXTENDED, extendedParam(x, 2)});
        s.note(0, 5, 1, {0, 0, EFFECT_EXTENDED, extendedParam(EXTENDED_PATTERN_LOOP, 0)});
        s.note(0, 9, 1, {0, 0, EFFECT_EXTENDED, extendedParam(EXTENDED_PATTERN_LOOP, 3)});
        ok &= s.save(dir, "extended.mod");
    }
    {  // Sequencing: jumps, breaks, speed and tempo.
        Seed s(4, 3);
        s.sample(1, 400, 0, 400, 0, 64);
        s.note(0, 0, 0, {1, 428, EFFECT_SPEED_OR_TEMPO, 0x03});
        s.note(0, 8, 1, {0, 0, EFFECT_PATTERN_BREAK, 0x32});
        s.note(1, 40, 2, {0, 0, EFFECT_POSITION_JUMP, 0x03});
        s.note(2, 63, 3, {0, 0, EFFECT_PATTERN_BREAK, 0x10});
        s.note(2, 2, 0, {1, 214, EFFECT_SPEED_OR_TEMPO, 0xA0});
        ok &= s.save(dir, "sequence.mod");
    }
    {  // All finetunes, portamento and vibrato across them.
        Seed s(1, 1);
        for (int f = 0; f < 16; ++f)
            s.sample(f + 1, 256, 0, 256, static_cast<std::uint8_t>(f), 64);
        for (int r = 0; r < 64; ++r)
            s.note(0, r, r % 4,
                   {static_cast<std::uint8_t>(1 + r % 16), period(r),
                    static_cast<std::uint8_t>(r % 2 ? EFFECT_TONE_PORTAMENTO : EFFECT_VIBRATO), 0x37});
        ok &= s.save(dir, "finetune.mod");
    }
    {  // A long sample (length word above 32767) and sample offsets into it.
        Seed s(1, 1);
        s.sample(1, 70000, 60000, 10000, 0, 64);
        for (int r = 0; r < 64; r += 4)
            s.note(0, r, 0, {1, 856, EFFECT_SAMPLE_OFFSET, static_cast<std::uint8_t>(r * 4)});
        ok &= s.save(dir, "long.mod");
    }
    if (!ok) {
        std::fprintf(stderr, "mod-seeds: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
