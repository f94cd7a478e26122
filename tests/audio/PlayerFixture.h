// The audio suites' harness: a module built in code, written into a scratch
// directory and played on an offline device through the real mixer and
// player, buffer by buffer or tick by tick, with the rows it reads recorded.
#ifndef QB_TESTS_AUDIO_PLAYERFIXTURE_H
#define QB_TESTS_AUDIO_PLAYERFIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "audio/Mixer.h"
#include "audio/ModPlayer.h"
#include "audio/OfflineAudio.h"
#include "audio/ModBuilder.h"

struct PlayerHarness {
    TempDir dir;
    OfflineAudio audio;
    Mixer mixer{&audio};
    ModPlayer player{&mixer, dir.path().c_str()};
    std::vector<std::pair<int, int>> rows;  // (order, row) as read

    PlayerHarness()
    {
        mixer.start();
        player.setRowListener(
            [](void* data, int order, int row) { static_cast<PlayerHarness*>(data)->rows.emplace_back(order, row); },
            this);
    }
    ~PlayerHarness()
    {
        player.stop();
        mixer.shutdown();
    }

    // Writes the module as "test.mod" and plays it.
    void play(const std::vector<std::uint8_t>& bytes, const char* name = "test.mod")
    {
        writeBytes(dir, name, bytes);
        player.play(name);
    }
    void play(const ModBuilder& mod) { play(mod.bytes()); }

    // One output buffer through the mixer's callback, as the layer would.
    std::vector<std::int8_t> render(int length = AudioProperties::BUFFER_SAMPLES)
    {
        std::vector<std::int8_t> buffer(static_cast<size_t>(length), 99);
        audio.render(reinterpret_cast<Uint8*>(buffer.data()), length);
        return buffer;
    }
};

// A sample of n bytes all of one value.
inline std::vector<std::int8_t> flat(int n, int value)
{
    return std::vector<std::int8_t>(static_cast<size_t>(n), static_cast<std::int8_t>(value));
}

// A module of two patterns and one sample of 1000 bytes: a header of 1084
// bytes, 2048 of patterns and the sample's, 4132 in all.
inline ModBuilder twoPatternsOneSample()
{
    ModBuilder mod;
    mod.songLength = 2;
    mod.orders[1] = 1;
    mod.sample(1).data = flat(1000, 20);
    return mod;
}

#endif
