// mod-bench: how many times faster than real time the module engine renders,
// through the same path as the program (offline device -> mixer callback ->
// the player's premix hook), in 2048-sample buffers of 22050 Hz 8-bit mono.
//
//   mod-bench [--stress-out FILE] [MODULE...]
//
// Measures each MODULE given, one line per file labelled with its path.
// Without any, measures the project's song (data/music/vorkel.mod of the
// build tree, or a built-in module when that does not exist yet) and a
// four-track stress module in which every track plays looped samples with
// effects. --stress-out also writes the stress module to FILE, so that other
// players can be measured on the same bytes.
//
// Only the rendering is timed: loading the file (in play) happens outside
// the clock. Each module is played to its end (at most 600 s of audio), at
// least five times and until a second of work is measured; the line
// gives the fastest play.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/Mixer.h"
#include "audio/ModPlayer.h"
#include "audio/ModTables.h"
#include "audio/ModWriter.h"
#include "audio/OfflineAudio.h"
#include "sys/core/SystemCalls.h"
#include "sys/util/FilePath.h"

namespace {

constexpr long MAX_SECONDS = 600;
// A shared machine slows some plays down; the fastest of several is the
// engine's own speed.
constexpr double MIN_SECONDS = 1.0;
constexpr int MIN_PLAYS = 5;

struct Module {
    ModInfo info = {};
    std::vector<std::uint8_t> patterns;
    std::vector<std::int8_t> data[NUM_SAMPLES];

    Module(int songLength, int patternCount)
    {
        info.numPatterns = static_cast<std::uint8_t>(songLength);
        for (int i = 0; i < songLength; ++i)
            info.patternOrders[i] = static_cast<std::uint8_t>(i % patternCount);
        patterns.assign(static_cast<size_t>(patternCount) * PATTERN_BYTES, 0);
        info.patternsTable = patterns.data();
    }

    // A looped waveform: a saw with a little noise, so that the filter works
    // on changing bytes.
    void sample(int number, int length, int loopStart)
    {
        std::vector<std::int8_t>& bytes = data[number - 1];
        bytes.resize(static_cast<size_t>(length));
        unsigned noise = 12345u * static_cast<unsigned>(number);
        for (int i = 0; i < length; ++i) {
            noise = noise * 1103515245u + 12345u;
            bytes[static_cast<size_t>(i)] = static_cast<std::int8_t>(((i * 256 / 37) % 200) - 100 + (noise >> 28));
        }
        SampleInfo& si = info.samples[number - 1];
        std::snprintf(si.name, sizeof si.name, "wave %d", number);
        si.len = static_cast<std::uint32_t>(length);
        si.volume = 40;
        si.repeatPos = static_cast<std::uint32_t>(loopStart);
        si.repeatLen = static_cast<std::uint32_t>(length - loopStart);
        si.data = bytes.data();
    }
};

// Every track sounds all the time with a looped sample and a pitch or volume
// effect running on every tick.
Module stressModule()
{
    Module m(24, 4);
    for (int s = 1; s <= 8; ++s)
        m.sample(s, 2000 + 700 * s, 400 * s);
    const std::uint8_t effects[4][2] = {{0x4, 0x4A}, {0x0, 0x37}, {0x6, 0x21}, {0x3, 0x08}};
    for (int p = 0; p < 4; ++p)
        for (int r = 0; r < 64; ++r)
            for (int t = 0; t < 4; ++t) {
                const int note = (r * 5 + t * 7 + p * 3) % 30;
                ModNote n = {0, 0, effects[t][0], effects[t][1]};
                if (r % 4 == t)
                    n = {static_cast<std::uint8_t>(1 + (r + t + p) % 8), periodTable[note], effects[t][0],
                         effects[t][1]};
                if (t == 2 && r % 8 == 4)
                    n.effect = 0xA, n.param = 0x12;
                ModWriter::putNote(m.patterns.data(), p, r, t, n);
            }
    return m;
}

// Stands in for the project's song until it exists: a plainer piece, notes
// every other row on all tracks, few effects.
Module fallbackSong()
{
    Module m(8, 2);
    for (int s = 1; s <= 4; ++s)
        m.sample(s, 4000, 1000);
    for (int p = 0; p < 2; ++p)
        for (int r = 0; r < 64; r += 2)
            for (int t = 0; t < 4; ++t)
                ModWriter::putNote(m.patterns.data(), p, r, t,
                                   {static_cast<std::uint8_t>(1 + t), periodTable[(r / 2 + t * 4 + p) % 36], 0, 0});
    return m;
}

struct Result {
    double audioSeconds;
    double wallSeconds;
};

bool measure(const std::string& directory, const std::string& name, Result& result)
{
    OfflineAudio audio;
    Mixer mixer(&audio);
    mixer.start();
    ModPlayer player(&mixer, directory.c_str());
    std::vector<std::int8_t> buffer(AudioProperties::BUFFER_SAMPLES);
    double total = 0;
    int plays = 0;
    result = {};
    do {
        player.play(name.c_str());
        if (!player.playing()) {
            mixer.shutdown();
            return false;
        }
        long played = 0;
        const auto started = std::chrono::steady_clock::now();
        while (player.playing() && played < MAX_SECONDS * AudioProperties::FREQUENCY) {
            audio.render(reinterpret_cast<Uint8*>(buffer.data()), AudioProperties::BUFFER_SAMPLES);
            played += AudioProperties::BUFFER_SAMPLES;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        player.stop();
        const double audioSeconds = static_cast<double>(played) / AudioProperties::FREQUENCY;
        if (plays == 0 || audioSeconds * result.wallSeconds > result.audioSeconds * wall)
            result = {audioSeconds, wall};
        total += wall;
        ++plays;
    } while (total < MIN_SECONDS || plays < MIN_PLAYS);
    mixer.shutdown();
    return true;
}

std::string splitDirectory(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string splitName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void report(const char* label, const Result& r)
{
    std::printf("%s: %.1f s of audio in %.3f s: %.0fx real time\n", label, r.audioSeconds, r.wallSeconds,
                r.audioSeconds / r.wallSeconds);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string stressOut;
    std::vector<std::string> modules;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stress-out") == 0 && i + 1 < argc)
            stressOut = argv[++i];
        else if (argv[i][0] != '-')
            modules.push_back(argv[i]);
        else {
            std::fprintf(stderr, "usage: mod-bench [--stress-out FILE] [MODULE...]\n");
            return 2;
        }
    }

    const Module stress = stressModule();
    if (!stressOut.empty()
        && !ModWriter::save(stress.info, splitName(stressOut).c_str(), splitDirectory(stressOut).c_str())) {
        std::fprintf(stderr, "mod-bench: cannot write %s\n", stressOut.c_str());
        return 1;
    }
    if (!modules.empty()) {
        int status = 0;
        for (const std::string& module : modules) {
            Result result = {};
            if (!measure(splitDirectory(module), splitName(module), result)) {
                std::fprintf(stderr, "mod-bench: cannot play %s\n", module.c_str());
                status = 1;
                continue;
            }
            report(module.c_str(), result);
        }
        return status;
    }

    const std::string scratch = make_temporary_directory("mod-bench-").c_str();
    if (scratch.empty()) {
        std::fprintf(stderr, "mod-bench: cannot make a scratch directory\n");
        return 1;
    }
    bool ok = ModWriter::save(stress.info, "stress.mod", scratch.c_str());
    std::string song = splitDirectory(argv[0]) + "/../data/music/vorkel.mod";
    std::string songLabel = "song " + song;
    if (!FilePath(song.c_str()).is_regular_file()) {
        const Module fallback = fallbackSong();
        ok = ok && ModWriter::save(fallback.info, "fallback.mod", scratch.c_str());
        song = scratch + "/fallback.mod";
        songLabel = "song (built-in fallback; the project's song is not built)";
    }
    if (!ok) {
        std::fprintf(stderr, "mod-bench: cannot write the modules\n");
        return 1;
    }

    Result songResult = {};
    Result stressResult = {};
    const bool measured = measure(splitDirectory(song), splitName(song), songResult)
                          && measure(scratch, "stress.mod", stressResult);
    remove_file((scratch + "/stress.mod").c_str());
    remove_file((scratch + "/fallback.mod").c_str());
    remove_directory(scratch.c_str());
    if (!measured) {
        std::fprintf(stderr, "mod-bench: a module could not be played\n");
        return 1;
    }
    report(songLabel.c_str(), songResult);
    report("stress (four tracks, looped samples with effects)", stressResult);
    return 0;
}
