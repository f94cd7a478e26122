// ModPlayer loading, play and stop: the record as read from a file, broken
// conditions, missing files and the player's states.
#include <gtest/gtest.h>

#include <cstdio>

#include "PlayerFixture.h"
#include "support/CaseName.h"
#include "files/File.h"

namespace {

class ModLoader : public testing::Test {
protected:
    PlayerHarness h;
};

TEST_F(ModLoader, ReadsNamesHeadersOrdersPatternsAndSamples)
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
    mod.cell(5, 63, 3) = {2, 428, 0xF, 0x06};
    h.play(mod);
    ASSERT_TRUE(h.player.playing());
    const ModInfo& info = h.player.modInfo();
    EXPECT_STREQ("twenty characters!!!", info.songName);
    EXPECT_STREQ("first", info.samples[0].name);
    EXPECT_EQ(6u, info.samples[0].len);
    EXPECT_EQ(3, info.samples[0].finetune);
    EXPECT_EQ(40, info.samples[0].volume);
    EXPECT_EQ(2u, info.samples[0].repeatPos);
    EXPECT_EQ(4u, info.samples[0].repeatLen);
    EXPECT_EQ(nullptr, info.samples[1].data);
    ASSERT_NE(nullptr, info.samples[2].data);
    EXPECT_EQ(5, info.samples[2].data[0]);
    EXPECT_EQ(6, info.samples[2].data[1]);
    EXPECT_EQ(3, info.numPatterns);
    EXPECT_EQ(5, info.patternOrders[3]);
    const std::uint8_t* note = info.patternsTable + 5 * 1024 + 63 * 16 + 12;
    EXPECT_EQ(0x01, note[0]);
    EXPECT_EQ(0xAC, note[1]);
    EXPECT_EQ(0x2F, note[2]);
    EXPECT_EQ(0x06, note[3]);
}

TEST_F(ModLoader, LengthWordsOf32768AndMoreAreKeptWhole)
{
    ModBuilder mod;
    mod.sample(1).data = flat(65536, 3);  // length word 32768
    mod.sample(2).data = flat(131070, 4);  // length word 65535
    mod.sample(3).data = {9, 8};
    h.play(mod);
    ASSERT_TRUE(h.player.playing());
    const ModInfo& info = h.player.modInfo();
    EXPECT_EQ(65536u, info.samples[0].len);
    EXPECT_EQ(131070u, info.samples[1].len);
    EXPECT_EQ(4, info.samples[1].data[131069]);
    EXPECT_EQ(9, info.samples[2].data[0]) << "the following sample is read from the right place";
}

struct BrokenCase {
    std::string name;
    int songLength;
    std::uint32_t repeatPos;
    std::uint32_t repeatLen;
    const char* warning;  // null: the module plays
};

void PrintTo(const BrokenCase& c, std::ostream* out)
{
    *out << c.name;
}

class ModConditions : public testing::TestWithParam<BrokenCase> {};

TEST_P(ModConditions, BrokenModulesAreNotPlayed)
{
    const BrokenCase& c = GetParam();
    PlayerHarness h;
    ModBuilder mod;
    mod.songLength = c.songLength;
    mod.sample(1).data = flat(8, 1);
    mod.sample(1).repeatPos = c.repeatPos;
    mod.sample(1).repeatLen = c.repeatLen;
    testing::internal::CaptureStderr();
    h.play(mod);
    const std::string stderrText = testing::internal::GetCapturedStderr();
    if (c.warning == nullptr) {
        EXPECT_TRUE(h.player.playing());
        EXPECT_EQ("", stderrText);
    } else {
        EXPECT_FALSE(h.player.playing());
        EXPECT_EQ(std::string("** Warning: ModPlayer(ModPlayer)::play: Can't play music file test.mod: "
                              "broken condition \"")
                      + c.warning + "\"\n",
                  stderrText);
        EXPECT_EQ(nullptr, h.player.modInfo().patternsTable) << "nothing stays loaded";
        EXPECT_EQ(std::vector<std::int8_t>(64, 0), h.render(64));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Load, ModConditions,
    testing::Values(BrokenCase{"song_length_127_loads", 127, 0, 0, nullptr},
                    BrokenCase{"song_length_128_refused", 128, 0, 0, "_modInfo.numPatterns < NUM_PATTERNS"},
                    BrokenCase{"song_length_255_refused", 255, 0, 0, "_modInfo.numPatterns < NUM_PATTERNS"},
                    BrokenCase{"loop_to_the_last_byte_loads", 1, 4, 4, nullptr},
                    BrokenCase{"loop_past_the_end_refused", 1, 4, 6,
                               "si->len == 0 || si->repeatPos + si->repeatLen <= si->len"},
                    BrokenCase{"loop_start_past_the_end_refused", 1, 10, 2,
                               "si->len == 0 || si->repeatPos + si->repeatLen <= si->len"}),
    CaseName());

TEST_F(ModLoader, MissingFileWarnsAndLeavesTheMusicOff)
{
    testing::internal::CaptureStderr();
    h.player.play("absent.mod");
    EXPECT_EQ("** Warning: ModPlayer(ModPlayer)::play: Can't find music file absent.mod\n",
              testing::internal::GetCapturedStderr());
    EXPECT_FALSE(h.player.playing());
    EXPECT_EQ(std::vector<std::int8_t>(8, 0), h.render(8));
}

TEST_F(ModLoader, PlayWhilePlayingDoesNothing)
{
    ModBuilder mod;
    mod.sample(1).data = flat(8, 1);
    h.play(mod);
    ASSERT_TRUE(h.player.playing());
    h.render(100);
    const std::int8_t* data = h.player.modInfo().samples[0].data;
    std::remove(h.dir.file("test.mod").c_str());
    testing::internal::CaptureStderr();
    h.player.play("test.mod");
    EXPECT_EQ("", testing::internal::GetCapturedStderr()) << "the file is not even looked for";
    EXPECT_EQ(data, h.player.modInfo().samples[0].data);
    EXPECT_EQ(100 + h.player.tickSamplesLeft(), 441) << "the song goes on where it was";
}

TEST_F(ModLoader, StopRemovesTheHookAndFreesTheModule)
{
    h.player.stop();  // never played: nothing to do
    ModBuilder mod;
    mod.sample(1).data = flat(3000, 50);
    mod.cell(0, 0, 0) = {1, 428, 0, 0};
    h.play(mod);
    EXPECT_NE(std::vector<std::int8_t>(64, 0), h.render(64));
    h.player.stop();
    EXPECT_FALSE(h.player.playing());
    EXPECT_EQ(nullptr, h.player.modInfo().patternsTable);
    EXPECT_EQ(std::vector<std::int8_t>(64, 0), h.render(64));
}

TEST_F(ModLoader, PlayFromTheEndedStateLoadsTheNewModule)
{
    ModBuilder first;
    first.cell(0, 0, 0) = {0, 0, 0xB, 0x05};  // jump past the end: the song ends at once
    h.play(first);
    h.render(64);
    ASSERT_FALSE(h.player.playing());
    ModBuilder second;
    second.songName = "second";
    second.sample(1).data = flat(10, 1);
    writeBytes(h.dir, "second.mod", second.bytes());
    h.player.play("second.mod");
    EXPECT_TRUE(h.player.playing());
    EXPECT_STREQ("second", h.player.modInfo().songName);
    EXPECT_EQ(0, h.player.currentPatternOrder());
    h.rows.clear();
    h.render(64);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}}), h.rows) << "from the start";
}

TEST_F(ModLoader, LoadsFromAnyOpenFile)
{
    ModBuilder mod;
    mod.songName = "direct";
    writeBytes(h.dir, "direct.mod", mod.bytes());
    File file(false);
    ASSERT_TRUE(file.open("direct.mod", h.dir.path().c_str(), "rb"));
    EXPECT_EQ(nullptr, h.player.load(file));
    EXPECT_STREQ("direct", h.player.modInfo().songName);
    EXPECT_FALSE(h.player.playing()) << "load does not start playback";
}

}  // namespace
