// The main thread's play and stop against a running audio thread: the song
// state changes only under the mixer's lock while the hook is off, and memory
// is freed after the hook is gone. Meant for the thread-sanitizer build.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PlayerFixture.h"
#include "audio/ModEffectNumbers.h"

namespace {

TEST(Concurrency, PlayAndStopWhileBuffersAreFilled)
{
    PlayerHarness h;
    ModBuilder mod;
    mod.sample(1).data = flat(2000, 20);
    mod.sample(1).repeatLen = 2000;
    mod.cell(0, 0, 0) = {1, 428, 0, 0};
    mod.cell(0, 2, 1) = {0, 0, EFFECT_POSITION_JUMP, 0x01};  // ends soon: Ended and Playing both met
    writeBytes(h.dir, "song.mod", mod.bytes());
    std::atomic<bool> done{false};
    std::thread audioThread([&] {
        std::vector<std::int8_t> buffer(512);
        while (!done)
            h.audio.render(reinterpret_cast<Uint8*>(buffer.data()), 512);
    });
    static const std::int8_t blip[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int i = 0; i < 200; ++i) {
        h.player.play("song.mod");
        h.mixer.play(Sample{blip, 16}, 22050, 64);
        if (i % 3 == 0)
            std::this_thread::yield();
        if (i % 2 == 0)
            h.player.stop();
    }
    done = true;
    audioThread.join();
    h.player.stop();
    EXPECT_FALSE(h.player.playing());
}

}  // namespace
