// modrender: plays a module offline through the program's own mixer, premix
// hook and module player, buffer by buffer, and writes a WAV file.
//
//   modrender [--rows] [--max-seconds N] [--debug LEVEL] IN.mod OUT.wav
//
// From the first tick until playback ends or N seconds (default 600) have
// been rendered; the WAV is 22050 Hz, 8-bit unsigned mono (the signed mixer
// value + 128). --rows prints "order row" for every row read. --debug sets the
// player's debug level before it loads (decimal or 0x hexadecimal): above 0
// its trace lines of loading and playing go to stdout, and the framework's
// bits (such as 0x10000, every traced call) apply. A module that cannot be
// played is reported on stderr and the exit status is 1; so is a song that
// stops at an error (a period that is no note): the WAV then holds what
// played before it, and the status is 1 all the same.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/Mixer.h"
#include "audio/ModPlayer.h"
#include "audio/OfflineAudio.h"

namespace {

void usage()
{
    std::fprintf(stderr, "usage: modrender [--rows] [--max-seconds N] [--debug LEVEL] IN.mod OUT.wav\n");
    std::exit(2);
}

void putLE(std::vector<unsigned char>& out, unsigned value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
}

bool writeWav(const char* path, const std::vector<unsigned char>& samples)
{
    std::vector<unsigned char> header;
    const unsigned rate = AudioProperties::FREQUENCY;
    const unsigned size = static_cast<unsigned>(samples.size());
    header.insert(header.end(), {'R', 'I', 'F', 'F'});
    putLE(header, 36 + size, 4);
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLE(header, 16, 4);
    putLE(header, 1, 2);     // PCM
    putLE(header, 1, 2);     // mono
    putLE(header, rate, 4);  // samples per second
    putLE(header, rate, 4);  // bytes per second
    putLE(header, 1, 2);     // block alignment
    putLE(header, 8, 2);     // bits per sample
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    putLE(header, size, 4);
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr)
        return false;
    bool ok = std::fwrite(header.data(), 1, header.size(), out) == header.size();
    ok = ok && std::fwrite(samples.data(), 1, samples.size(), out) == samples.size();
    return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    bool rows = false;
    long maxSeconds = 600;
    long debugLevel = 0;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0) {
            rows = true;
        } else if (std::strcmp(argv[i], "--max-seconds") == 0 && i + 1 < argc) {
            char* end = nullptr;
            maxSeconds = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || maxSeconds < 0)
                usage();
        } else if (std::strcmp(argv[i], "--debug") == 0 && i + 1 < argc) {
            const char* text = argv[++i];
            char* end = nullptr;
            debugLevel = std::strtol(text, &end, 0);
            if (end == text || *end != '\0' || debugLevel < INT_MIN || debugLevel > INT_MAX)
                usage();
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            usage();
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.size() != 2)
        usage();

    const MyString input(files[0]);
    OfflineAudio audio;
    Mixer mixer(&audio);
    mixer.start();
    ModPlayer player(&mixer, MyString::directory_part(input));
    player.set_debug_level(static_cast<int>(debugLevel));
    if (rows)
        player.setRowListener([](void*, int order, int row) { std::printf("%d %d\n", order, row); }, nullptr);
    player.play(MyString::file_part(input));
    if (!player.playing()) {
        std::fprintf(stderr, "modrender: cannot play %s\n", input.escaped().c_str());
        mixer.shutdown();
        return 1;
    }

    const size_t limit = static_cast<size_t>(maxSeconds) * AudioProperties::FREQUENCY;
    std::vector<unsigned char> samples;
    std::vector<std::int8_t> buffer(AudioProperties::BUFFER_SAMPLES);
    while (player.playing() && samples.size() < limit) {
        audio.render(reinterpret_cast<Uint8*>(buffer.data()), AudioProperties::BUFFER_SAMPLES);
        for (const std::int8_t value : buffer)
            samples.push_back(static_cast<unsigned char>(value + 128));
    }
    if (samples.size() > limit)
        samples.resize(limit);
    player.stop();
    mixer.shutdown();
    std::fflush(stdout);
    if (!writeWav(files[1], samples)) {
        std::fprintf(stderr, "modrender: cannot write %s\n", MyString(files[1]).escaped().c_str());
        return 1;
    }
    return Abortable::errors_reported() > 0 ? 1 : 0;
}
