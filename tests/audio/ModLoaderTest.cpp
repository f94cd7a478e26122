// The loader over bytes: module images built in code, cut, padded and broken,
// handed to the player's load as memory buffers. What it found (the problem,
// the condition text, the bytes missing), the record it fills and its trace
// lines.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "PlayerFixture.h"
#include "audio/ModEffectNumbers.h"
#include "audio/ModLoader.h"
#include "support/CaseName.h"

namespace {

// A player that only loads: its mixer is never started.
class ModLoaderTest : public testing::Test {
protected:
    // Declaration order matters: the mixer takes the address of audio and the player that of the
    // mixer, so each is built after, and destroyed before, what it points to.
    OfflineAudio audio;
    Mixer mixer{&audio};
    ModPlayer player{&mixer, "."};

    // Tests pass temporary vectors and read modInfo() afterwards, so they count on the record not
    // pointing into this buffer.
    ModLoad load(const std::vector<std::uint8_t>& bytes) { return player.load(bytes.data(), bytes.size()); }
};

// The bytes of twoPatternsOneSample().
constexpr std::size_t kWhole = 4132;
// Stands for "do not resize" in LoadCase::keep; passed on to resize, it would throw.
constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
// Both texts are compared with condition() character by character, so rewording a condition in the
// loader means changing them here as well.
const char* const kRepeat = "si->len == 0 || si->repeatPos + si->repeatLen <= si->len";
const char* const kSongLength = "_modInfo.numPatterns < NUM_PATTERNS";

struct LoadCase {
    std::string name;
    void (*edit)(ModBuilder&);  // on twoPatternsOneSample; null: none
    std::size_t keep;           // bytes of the image handed over; more than it has: zeros follow
    ModProblem problem;
    // For a short header, the bytes lacking up to 1084; for a loaded module, what its header asks
    // for less what was handed over. patterns_cut keeps 1084 + 1500 = 2584 of 4132, which leaves
    // 1548. With orders[100] = 5 six patterns are asked for instead of two, so 4132 bytes fall 4 *
    // 1024 short. A refused song length or loop expects 0, even when the image is cut.
    std::size_t missing;
    const char* condition;  // null: none
};

using case_rows::operator<<;

class Loads : public ModLoaderTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(Loads, WhatTheLoaderFound)
{
    const LoadCase& c = GetParam();
    ModBuilder mod = twoPatternsOneSample();
    if (c.edit != nullptr)
        c.edit(mod);
    std::vector<std::uint8_t> bytes = mod.bytes();
    if (c.keep != kAll)
        bytes.resize(c.keep);
    const ModLoad found = load(bytes);
    EXPECT_EQ(static_cast<int>(c.problem), static_cast<int>(found.problem));
    EXPECT_EQ(c.missing, found.missingBytes);
    if (c.condition == nullptr)
        EXPECT_EQ(nullptr, found.condition());
    else
        EXPECT_STREQ(c.condition, found.condition());
    // Missing bytes alone are not a problem: header_only lacks 3048 bytes and still counts as
    // loaded.
    EXPECT_EQ(c.problem == ModProblem::None, found.loaded());
    // The player is new for each row, so this shows only that a refused load sets no pattern
    // table; a module loaded earlier has its own test below.
    EXPECT_EQ(found.loaded(), player.modInfo().patternsTable != nullptr) << "a refused module leaves nothing";
}

// clang-format off
const LoadCase kLoads[] = {
    {"empty", nullptr, 0, ModProblem::ShortHeader, 1084, nullptr},
    {"header_one_byte_short", nullptr, 1083, ModProblem::ShortHeader, 1, nullptr},
    {"header_only", nullptr, 1084, ModProblem::None, 3048, nullptr},
    {"patterns_cut", nullptr, 1084 + 1500, ModProblem::None, 1548, nullptr},
    {"samples_missing", nullptr, 1084 + 2048, ModProblem::None, 1000, nullptr},
    {"last_sample_byte_missing", nullptr, kWhole - 1, ModProblem::None, 1, nullptr},
    {"whole", nullptr, kAll, ModProblem::None, 0, nullptr},
    {"trailing_bytes_are_ignored", nullptr, kWhole + 100, ModProblem::None, 0, nullptr},
    {"order_entries_past_the_song_length_count", [](ModBuilder& m) { m.orders[100] = 5; }, kWhole,
     ModProblem::None, 4 * 1024, nullptr},
    {"song_length_127_loads", [](ModBuilder& m) { m.songLength = 127; }, kAll, ModProblem::None, 0, nullptr},
    {"song_length_128_refused", [](ModBuilder& m) { m.songLength = 128; }, kAll, ModProblem::SongLength, 0,
     kSongLength},
    {"song_length_255_refused", [](ModBuilder& m) { m.songLength = 255; }, kAll, ModProblem::SongLength, 0,
     kSongLength},
    {"song_length_refused_however_short_the_rest", [](ModBuilder& m) { m.songLength = 200; }, 1084,
     ModProblem::SongLength, 0, kSongLength},
    {"loop_to_the_last_byte_loads", [](ModBuilder& m) { m.sample(1).repeatPos = 500; m.sample(1).repeatLen = 500; },
     kAll, ModProblem::None, 0, nullptr},
    {"loop_past_the_end_refused", [](ModBuilder& m) { m.sample(1).repeatPos = 500; m.sample(1).repeatLen = 502; },
     kAll, ModProblem::BrokenRepeat, 0, kRepeat},
    {"loop_start_past_the_end_refused",
     [](ModBuilder& m) { m.sample(1).repeatPos = 1000; m.sample(1).repeatLen = 2; }, kAll,
     ModProblem::BrokenRepeat, 0, kRepeat},
    {"loop_of_a_sample_of_length_0_loads", [](ModBuilder& m) { m.sample(2).repeatPos = 4; m.sample(2).repeatLen = 6; },
     kAll, ModProblem::None, 0, nullptr},
    {"loop_past_the_end_in_the_last_header_refused",
     [](ModBuilder& m) { m.sample(31).data = flat(8, 1); m.sample(31).repeatPos = 4; m.sample(31).repeatLen = 6; },
     kAll, ModProblem::BrokenRepeat, 0, kRepeat},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, Loads, testing::ValuesIn(kLoads), CaseName());

TEST_F(ModLoaderTest, ReadsNamesHeadersOrdersPatternsAndSamples)
{
    ModBuilder mod;
    mod.songName = "twenty characters!!!";
    mod.songLength = 3;
    mod.orders[1] = 1;
    mod.orders[2] = 2;
    mod.orders[3] = 5;  // beyond the song length: six patterns are read
    mod.sample(1).name = "first";
    mod.sample(1).data = flat(6, 1);
    mod.sample(1).finetune = 3;
    mod.sample(1).volume = 40;
    mod.sample(1).repeatPos = 2;
    mod.sample(1).repeatLen = 4;
    mod.sample(3).data = {5, 6};  // sample 2 has length 0: sample 3's bytes follow directly
    // The last note of the last of the six patterns, so a loader that went by the song length
    // would miss it.
    mod.cell(5, 63, 3) = {2, 428, EFFECT_SPEED_OR_TEMPO, 0x06};
    ASSERT_TRUE(load(mod.bytes()).loaded());
    EXPECT_FALSE(player.playing()) << "loading does not start playback";
    const ModInfo& info = player.modInfo();
    // The name fills its 20 bytes in the image and leaves no room for a terminator, so the one
    // EXPECT_STREQ relies on has to come from the record.
    EXPECT_STREQ("twenty characters!!!", info.songName);
    EXPECT_STREQ("first", info.samples[0].name);
    EXPECT_EQ(6u, info.samples[0].len);
    EXPECT_EQ(3, info.samples[0].finetune);
    EXPECT_EQ(40, info.samples[0].volume);
    EXPECT_EQ(2u, info.samples[0].repeatPos);
    EXPECT_EQ(4u, info.samples[0].repeatLen);
    // A length of 0 gives a null data pointer, so readers of the record have to check before
    // following it.
    EXPECT_EQ(nullptr, info.samples[1].data);
    ASSERT_NE(nullptr, info.samples[2].data);
    EXPECT_EQ(5, info.samples[2].data[0]);
    EXPECT_EQ(6, info.samples[2].data[1]);
    // The record's numPatterns is the song length, 3 here, not the six patterns read.
    EXPECT_EQ(3, info.numPatterns);
    EXPECT_EQ(5, info.patternOrders[3]);
    // A pattern is 1024 bytes, a row 16 and a note 4, so channel 3 starts at 12 within its row. 5
    // * 1024 + 63 * 16 + 12 = 6140 is the last note of the 6144 bytes.
    const std::uint8_t* note = info.patternsTable + 5 * 1024 + 63 * 16 + 12;
    // Period 428 is 0x1AC: its high digit shares note[0] with the sample number's high nibble 0,
    // and 0xAC fills note[1]. note[2] joins the sample's low nibble 2 with the effect, F.
    EXPECT_EQ(0x01, note[0]);
    EXPECT_EQ(0xAC, note[1]);
    EXPECT_EQ(0x2F, note[2]);
    EXPECT_EQ(0x06, note[3]);
}

// The length is stored as a 16-bit count of two-byte words. From 32768 up its top bit is set, so a
// signed read would turn negative, and the length in bytes no longer fits 16 bits.
TEST_F(ModLoaderTest, LengthWordsOf32768AndMoreAreKeptWhole)
{
    ModBuilder mod;
    mod.sample(1).data = flat(65536, 3);   // length word 32768
    mod.sample(2).data = flat(131070, 4);  // length word 65535
    mod.sample(3).data = {9, 8};
    ASSERT_TRUE(load(mod.bytes()).loaded());
    const ModInfo& info = player.modInfo();
    EXPECT_EQ(65536u, info.samples[0].len);
    EXPECT_EQ(131070u, info.samples[1].len);
    EXPECT_EQ(4, info.samples[1].data[131069]);
    EXPECT_EQ(9, info.samples[2].data[0]) << "the following sample is read from the right place";
}

// What a cut keeps is in the record; what it cut off reads as zeros: empty
// notes and silence.
TEST_F(ModLoaderTest, BytesMissingAtTheEndLoadAsZeros)
{
    ModBuilder mod = twoPatternsOneSample();
    mod.cell(1, 0, 0) = {1, 428, EFFECT_SET_VOLUME, 0x20};
    mod.cell(1, 63, 3) = {1, 214, EFFECT_SET_VOLUME, 0x30};
    // The values run from 1 to 100 and skip 0, so a zero in the record cannot be a byte of the
    // sample.
    std::vector<std::int8_t> ramp;
    for (int i = 0; i < 1000; ++i)
        ramp.push_back(static_cast<std::int8_t>(1 + i % 100));
    mod.sample(1).data = ramp;
    const std::vector<std::uint8_t> whole = mod.bytes();

    std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + ModBuilder::noteOffset(1, 32, 0));
    ASSERT_EQ(512u + 1000u, load(cut).missingBytes) << "half of pattern 1 and the sample";
    // This reference is used again after the second load, which fills the same record; pattern1, a
    // pointer taken out of the record, is not.
    const ModInfo& info = player.modInfo();
    const std::uint8_t* pattern1 = info.patternsTable + 1024;
    EXPECT_EQ(0x01, pattern1[0]) << "the note before the cut";
    EXPECT_EQ((std::vector<std::uint8_t>(4, 0)), std::vector<std::uint8_t>(pattern1 + 63 * 16 + 12, pattern1 + 1024))
        << "the note after the cut";
    ASSERT_NE(nullptr, info.samples[0].data);
    EXPECT_EQ(std::vector<std::int8_t>(1000, 0),
              std::vector<std::int8_t>(info.samples[0].data, info.samples[0].data + 1000));

    // This cut leaves the patterns whole and 600 sample bytes, so the border between kept bytes
    // and zeros lies inside the sample.
    cut.assign(whole.begin(), whole.end() - 400);
    ASSERT_EQ(400u, load(cut).missingBytes);
    EXPECT_EQ(std::vector<std::int8_t>(ramp.begin(), ramp.begin() + 600),
              std::vector<std::int8_t>(info.samples[0].data, info.samples[0].data + 600));
    EXPECT_EQ(std::vector<std::int8_t>(400, 0),
              std::vector<std::int8_t>(info.samples[0].data + 600, info.samples[0].data + 1000));
}

TEST_F(ModLoaderTest, ARefusedModuleLeavesTheRecordEmptyAndNothingToStart)
{
    ModBuilder good;
    good.songName = "good";
    ASSERT_TRUE(load(good.bytes()).loaded());
    ModBuilder broken = good;
    broken.songLength = 128;
    EXPECT_EQ(static_cast<int>(ModProblem::SongLength), static_cast<int>(load(broken.bytes()).problem));
    EXPECT_STREQ("", player.modInfo().songName) << "the good module is gone too";
    EXPECT_EQ(nullptr, player.modInfo().patternsTable);
    // The mixer is started so that it cannot be the reason why nothing plays. The fixture has no
    // teardown for it, hence the shutdown at the end.
    mixer.start();
    player.start();
    EXPECT_FALSE(player.playing());
    mixer.shutdown();
}

// The trace lines of loading, at a positive debug level only: the song name,
// each sample header as read (up to a broken one) and the patterns read.
TEST_F(ModLoaderTest, TraceLinesOfLoading)
{
    ModBuilder mod;
    mod.songName = "traced";
    // Order entry 2 makes the trace end in numPatterns=3: that line gives the highest order entry
    // plus one, unlike the record's field of the same name, which holds the song length.
    mod.orders[0] = 2;
    mod.sample(1).name = "kick";
    mod.sample(1).data = flat(10, 1);
    mod.sample(1).volume = 33;
    mod.sample(2).data = flat(4, 1);
    mod.sample(2).repeatPos = 2;
    mod.sample(2).repeatLen = 4;  // past the end: loading stops at this header
    const std::vector<std::uint8_t> broken = mod.bytes();
    // The loop now ends at 2 + 2 = 4, exactly the sample's length, which is allowed; 2 + 4 = 6 was
    // not.
    mod.sample(2).repeatLen = 2;
    const std::vector<std::uint8_t> good = mod.bytes();

    testing::internal::CaptureStdout();
    load(good);
    EXPECT_EQ("", testing::internal::GetCapturedStdout()) << "debug level 0";

    player.set_debug_level(1);
    const std::string at = "ModPlayer(ModPlayer)::load: ";
    // A header's line is written before its loop is refused, so the broken sample=1 still appears
    // in the expected text.
    std::string expected = at + "songName = 'traced'\n" + at + "sample=0 name='kick' len=10 vol=33\n" + at
                           + "sample=1 name='' len=4 vol=64\n";
    testing::internal::CaptureStdout();
    load(broken);
    EXPECT_EQ(expected, testing::internal::GetCapturedStdout());
    // The lines do not show the loop, so the broken load's text is also the start of the good
    // one's; the other 29 headers and the pattern count follow.
    for (int i = 2; i < NUM_SAMPLES; ++i)
        expected += at + "sample=" + std::to_string(i) + " name='' len=0 vol=64\n";
    expected += at + "numPatterns=3\n";
    testing::internal::CaptureStdout();
    load(good);
    EXPECT_EQ(expected, testing::internal::GetCapturedStdout());
}

}  // namespace
