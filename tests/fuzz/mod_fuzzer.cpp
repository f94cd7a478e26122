// Fuzz target: arbitrary bytes as a module file, loaded through the file
// layer by ModPlayer::play and rendered for its first seconds on an offline
// device through the mixer, as the program would play it. Any crash, hang,
// out-of-bounds access or undefined behaviour is a finding.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/Mixer.h"
#include "audio/ModPlayer.h"
#include "audio/OfflineAudio.h"

namespace {

constexpr int SECONDS = 3;

// The input goes into an anonymous in-memory file, opened by path as the
// player opens any module.
int memoryFile()
{
    static const int fd = memfd_create("mod", 0);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = memoryFile();
    if (fd < 0 || ftruncate(fd, 0) != 0)
        return 0;
    if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    static OfflineAudio audio;
    static Mixer mixer(&audio);
    static bool started = false;
    if (!started) {
        mixer.start();
        started = true;
    }
    ModPlayer player(&mixer, "/proc/self/fd");
    player.play(MyString(fd));
    std::vector<std::int8_t> buffer(AudioProperties::BUFFER_SAMPLES);
    const int buffers = SECONDS * AudioProperties::FREQUENCY / AudioProperties::BUFFER_SAMPLES + 1;
    for (int i = 0; i < buffers && player.playing(); ++i)
        audio.render(reinterpret_cast<Uint8*>(buffer.data()), AudioProperties::BUFFER_SAMPLES);
    player.stop();
    return 0;
}
