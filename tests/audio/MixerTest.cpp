// Mixer: voices, interpolation, clamping, the hook and its return value, all
// on the offline device (the test calls the callback itself).
#include "audio/Mixer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "audio/FixedPoint.h"
#include "audio/OfflineAudio.h"

namespace {

// Checks the mixer byte by byte with no sound device running. Each test starts voices with play(),
// has render() run the device callback for a chosen number of bytes, and compares the returned
// bytes or the state seen through voice(i). SetUp and TearDown start and shut down the mixer
// around each test on a fresh fixture, so voices start out free. A voice refers to the caller's
// bytes by address, so the sample arrays are static and a different address counts as a different
// sample.
class MixerTest : public testing::Test {
protected:
    OfflineAudio audio;
    // Takes the address of audio, so it is declared after it: audio is constructed first and
    // destroyed last.
    Mixer mixer{&audio};

    void SetUp() override { mixer.start(); }
    void TearDown() override { mixer.shutdown(); }

    std::vector<std::int8_t> render(int length)
    {
        // No test here expects 55, so a byte that the callback fails to write shows up instead of
        // passing for silence.
        std::vector<std::int8_t> buffer(static_cast<size_t>(length), 55);
        audio.render(reinterpret_cast<Uint8*>(buffer.data()), length);
        return buffer;
    }
};

TEST_F(MixerTest, SilentWithoutHookAndVoices)
{
    EXPECT_EQ(std::vector<std::int8_t>(2048, 0), render(2048));
}

TEST_F(MixerTest, StepsFollowTheFrequency)
{
    static const std::int8_t bytes[8] = {};
    mixer.play(Sample{bytes, 8}, 22050, 64);
    // Starting one byte later makes this another sample to the mixer, so it takes voice 1 instead
    // of restarting voice 0.
    mixer.play(Sample{bytes + 1, 7}, 11025, 64);
    EXPECT_EQ(FIXED_ONE, mixer.voice(0).step);
    EXPECT_EQ(FIXED_ONE / 2, mixer.voice(1).step);
}

TEST_F(MixerTest, OneByteSampleEndsAtOnce)
{
    static const std::int8_t bytes[1] = {100};
    mixer.play(Sample{bytes, 1}, 22050, 64);
    // The voice does start. Mixing then finds no second byte to interpolate toward and ends it
    // before the 100 is heard.
    EXPECT_TRUE(mixer.voice(0).active);
    EXPECT_EQ(std::vector<std::int8_t>(16, 0), render(16));
    EXPECT_FALSE(mixer.voice(0).active);
}

TEST_F(MixerTest, EmptySampleIsNotStarted)
{
    static const std::int8_t bytes[1] = {100};
    mixer.play(Sample{bytes, 0}, 22050, 64);
    mixer.play(Sample{nullptr, 4}, 22050, 64);
    EXPECT_FALSE(mixer.voice(0).active);
    EXPECT_EQ(std::vector<std::int8_t>(16, 0), render(16));
}

TEST_F(MixerTest, TwoByteSampleInterpolatesTowardTheSecondByte)
{
    static const std::int8_t bytes[2] = {0, 64};
    mixer.play(Sample{bytes, 2}, 5512, 64);  // step 1023
    ASSERT_EQ(1023u, mixer.voice(0).step);
    // Positions advance by 1023 / 4096 of a byte, so the outputs are 64 * 1023 / 4096 = 15.98, cut
    // to 15, then 31, 47 and 63. The sixth position, 5115, is past byte 1, the last one, and the
    // voice ends.
    EXPECT_EQ((std::vector<std::int8_t>{0, 15, 31, 47, 63, 0, 0, 0}), render(8));
    EXPECT_FALSE(mixer.voice(0).active);
}

TEST_F(MixerTest, VolumeScalesTruncatingTowardZero)
{
    static const std::int8_t bytes[4] = {-3, -3, 5, 5};
    mixer.play(Sample{bytes, 4}, 22050, 32);
    static const std::int8_t full[4] = {-3, -3, 5, 5};
    // -3 * 32 / 64 is -1.5 and becomes -1, where an arithmetic shift would give -2. The last byte
    // is only a target for interpolation, so four bytes give three outputs and then 0.
    EXPECT_EQ((std::vector<std::int8_t>{-1, -1, 2, 0}), render(4));
    mixer.play(Sample{full, 4}, 22050, 64);
    EXPECT_EQ((std::vector<std::int8_t>{-3, -3, 5, 0}), render(4));
}

TEST_F(MixerTest, SumsClampInsteadOfWrapping)
{
    static const std::int8_t high[4] = {100, 100, 100, 100};
    static const std::int8_t high2[4] = {100, 100, 100, 100};
    static const std::int8_t low[4] = {-100, -100, -100, -100};
    static const std::int8_t low2[4] = {-100, -100, -100, -100};
    mixer.play(Sample{high, 4}, 22050, 64);
    // A separate array is needed for the sum: playing the same address twice would restart one
    // voice. Both voices end within the first render, so the low pair below is mixed alone.
    mixer.play(Sample{high2, 4}, 22050, 64);
    EXPECT_EQ((std::vector<std::int8_t>{127, 127, 127, 0}), render(4));
    mixer.play(Sample{low, 4}, 22050, 64);
    mixer.play(Sample{low2, 4}, 22050, 64);
    EXPECT_EQ((std::vector<std::int8_t>{-128, -128, -128, 0}), render(4));
}

TEST_F(MixerTest, PlayingASoundingSampleRestartsItWithItsOldRateAndVolume)
{
    static const std::int8_t bytes[64] = {};
    mixer.play(Sample{bytes, 64}, 22050, 40);
    render(10);
    EXPECT_EQ(toFixed(10), mixer.voice(0).position);
    // The same address is still sounding, so only the position goes back to 0; the new rate and
    // volume are ignored and no second voice starts.
    mixer.play(Sample{bytes, 64}, 11025, 10);
    EXPECT_EQ(0u, mixer.voice(0).position);
    EXPECT_EQ(FIXED_ONE, mixer.voice(0).step);
    EXPECT_EQ(40, mixer.voice(0).volume);
    EXPECT_FALSE(mixer.voice(1).active);
}

TEST_F(MixerTest, ScanStopsAtTheFirstFreeVoice)
{
    static const std::int8_t once[1] = {0};
    static const std::int8_t bytes[64] = {};
    mixer.play(Sample{once, 1}, 22050, 64);
    mixer.play(Sample{bytes, 64}, 22050, 64);
    render(4);  // voice 0 ends, voice 1 plays on
    // The search runs from voice 0 and takes the first voice that is free or already plays this
    // sample. Voice 0 is free, so voice 1, which holds the same bytes, is not reached.
    mixer.play(Sample{bytes, 64}, 22050, 64);
    EXPECT_TRUE(mixer.voice(0).active);
    EXPECT_EQ(bytes, mixer.voice(0).sample.data) << "a second copy on the free voice";
    EXPECT_EQ(toFixed(4), mixer.voice(1).position) << "the copy after the free voice is not restarted";
}

TEST_F(MixerTest, NoFreeVoiceDropsTheRequest)
{
    static const std::int8_t bytes[5][8] = {};
    // Five addresses for four voices: the fifth request finds neither a free voice nor its own
    // sample, and the first four keep playing.
    for (int i = 0; i < 5; ++i)
        mixer.play(Sample{bytes[i], 8}, 22050, 64);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bytes[i], mixer.voice(i).sample.data);
    mixer.stopAll();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(mixer.voice(i).active);
}

struct HookRecord {
    int calls = 0;
    bool keep = true;
};

// Overwrites the whole buffer with 7, so each later addition by a voice is visible, and returns
// keep: false asks the mixer to drop the hook after this call.
bool writingHook(void* data, std::int8_t* buffer, int length)
{
    HookRecord& record = *static_cast<HookRecord*>(data);
    ++record.calls;
    for (int i = 0; i < length; ++i)
        buffer[i] = 7;
    return record.keep;
}

TEST_F(MixerTest, HookOutputIsKeptEvenWhenItAsksToBeRemoved)
{
    static const std::int8_t bytes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    HookRecord record;
    record.keep = false;
    mixer.setPremixHook(writingHook, &record);
    mixer.play(Sample{bytes, 8}, 22050, 64);
    EXPECT_EQ((std::vector<std::int8_t>{8, 8, 8, 8}), render(4)) << "voices add to the hook's output";
    // The voice carries on at byte 4 and has three outputs left before its last byte.
    EXPECT_EQ((std::vector<std::int8_t>{1, 1, 1, 0}), render(4)) << "the next buffer is filled without the hook";
    EXPECT_EQ(1, record.calls);
}

TEST_F(MixerTest, HookMayCallTheMixerUnderItsOwnLock)
{
    struct Reentrant {
        Mixer* mixer;
        int calls = 0;
    } state{&mixer};
    static const std::int8_t bytes[8] = {2, 2, 2, 2, 2, 2, 2, 2};
    mixer.setPremixHook(
        [](void* data, std::int8_t*, int) {
            Reentrant& s = *static_cast<Reentrant*>(data);
            ++s.calls;
            // Runs while the mixer is already inside its callback, so the lock must let the same
            // thread in again. The voice started here is heard in this very buffer.
            s.mixer->play(Sample{bytes, 8}, 22050, 64);
            // Removed from inside the call: "stay installed" keeps what is
            // installed now, which is no hook.
            s.mixer->setPremixHook(nullptr, nullptr);
            return true;
        },
        &state);
    EXPECT_EQ((std::vector<std::int8_t>{2, 2, 2, 2}), render(4));
    render(4);
    EXPECT_EQ(1, state.calls) << "a hook that removed itself is not called again";
}

TEST_F(MixerTest, FailingHookIsReportedAndRemoved)
{
    int calls = 0;
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit the hook's signature.
    mixer.setPremixHook(
        [](void* data, std::int8_t*, int) -> bool {
            ++*static_cast<int*>(data);
            throw std::runtime_error("hook broke");
        },
        &calls);
    testing::internal::CaptureStderr();
    EXPECT_EQ(std::vector<std::int8_t>(4, 0), render(4));
    render(4);
    // Two buffers were rendered but the message appears once, since the hook was removed after its
    // first failure.
    EXPECT_EQ("** Error: mixer(Mixer): hook broke\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(1, calls);
}

// 120 + 20 = 140 is held at 127 and -140 at -128, while 3 - 5 = -2 lies in range and passes
// unchanged.
TEST(AddClamped, LimitsTheSum)
{
    std::int8_t sample = 120;
    Mixer::addClamped(&sample, 20);
    EXPECT_EQ(127, sample);
    sample = -120;
    Mixer::addClamped(&sample, -20);
    EXPECT_EQ(-128, sample);
    sample = 3;
    Mixer::addClamped(&sample, -5);
    EXPECT_EQ(-2, sample);
}

}  // namespace
