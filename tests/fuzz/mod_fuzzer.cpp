// Fuzz target: arbitrary bytes as a module, handed straight to the player's
// loader and, when they load, rendered for their first seconds on an offline
// device through the mixer, as the program would play them. Any crash, hang,
// out-of-bounds access or undefined behaviour is a finding.
#include <cstdint>
#include <vector>

#include "audio/Mixer.h"
#include "audio/ModPlayer.h"
#include "audio/OfflineAudio.h"

namespace {

constexpr int SECONDS = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static OfflineAudio audio;
    static Mixer mixer(&audio);
    static bool started = false;
    if (!started) {
        mixer.start();
        started = true;
    }
    ModPlayer player(&mixer, ".");
    player.load(data, size);
    player.start();
    std::vector<std::int8_t> buffer(AudioProperties::BUFFER_SAMPLES);
    const int buffers = SECONDS * AudioProperties::FREQUENCY / AudioProperties::BUFFER_SAMPLES + 1;
    for (int i = 0; i < buffers && player.playing(); ++i)
        audio.render(reinterpret_cast<Uint8*>(buffer.data()), AudioProperties::BUFFER_SAMPLES);
    player.stop();
    return 0;
}
