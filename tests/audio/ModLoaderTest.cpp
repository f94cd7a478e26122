// ModPlayer loading, play and stop: the record as read from a file, broken
// conditions, missing files and the player's states.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "PlayerFixture.h"
#include "audio/ModEffectNumbers.h"
#include "support/CaseName.h"
#include "support/ChildProcess.h"
#include "support/StuckFifo.h"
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
    mod.cell(5, 63, 3) = {2, 428, EFFECT_SPEED_OR_TEMPO, 0x06};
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
    mod.sample(1).data = flat(65536, 3);   // length word 32768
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

using case_rows::operator<<;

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

// A music file that cannot be a module, or one that ends early, is named in
// one warning at load time. Without a whole header the music stays off;
// pattern or sample bytes that are missing play as silence.
enum class MusicFile { cut, directory, pipe };

struct MusicFileCase {
    std::string name;
    MusicFile kind;
    size_t cutAt;         // for MusicFile::cut: the bytes of the module kept
    const char* warning;  // after "play: "; null: none
    bool plays;
};

class MusicFiles : public testing::TestWithParam<MusicFileCase> {};

// Header 1084, two patterns 2048, one sample of 1000: 4132 bytes.
constexpr size_t WHOLE_MODULE = 4132;

TEST_P(MusicFiles, AreDescribedOnceAtLoadTime)
{
    const MusicFileCase& c = GetParam();
    PlayerHarness h;
    std::unique_ptr<StuckFifo> fifo;
    if (c.kind == MusicFile::cut) {
        ModBuilder mod;
        mod.songLength = 2;
        mod.orders[1] = 1;
        mod.sample(1).data = flat(1000, 20);
        std::vector<std::uint8_t> bytes = mod.bytes();
        ASSERT_EQ(WHOLE_MODULE, bytes.size());
        bytes.resize(c.cutAt);
        writeBytes(h.dir, "test.mod", bytes);
    } else if (c.kind == MusicFile::directory) {
        h.dir.make_dir("test.mod");
    } else {
        fifo.reset(new StuckFifo(h.dir.file("test.mod")));
    }
    testing::internal::CaptureStderr();
    h.player.play("test.mod");
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.warning == nullptr ? std::string()
                                   : std::string("** Warning: ModPlayer(ModPlayer)::play: ") + c.warning + "\n",
              text);
    EXPECT_EQ(c.plays, h.player.playing());
    if (fifo) {
        EXPECT_FALSE(fifo->reader_waited()) << "the player opened the pipe and waited for a writer";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Load, MusicFiles,
    testing::Values(
        MusicFileCase{"empty", MusicFile::cut, 0, "Can't play music file test.mod: it holds 0 of the 1084 header bytes",
                      false},
        MusicFileCase{"header_one_byte_short", MusicFile::cut, 1083,
                      "Can't play music file test.mod: it holds 1083 of the 1084 header bytes", false},
        MusicFileCase{"header_only", MusicFile::cut, 1084,
                      "Music file test.mod ends 3048 bytes early; they play as silence", true},
        MusicFileCase{"patterns_cut", MusicFile::cut, 1084 + 1500,
                      "Music file test.mod ends 1548 bytes early; they play as silence", true},
        MusicFileCase{"last_sample_byte_missing", MusicFile::cut, WHOLE_MODULE - 1,
                      "Music file test.mod ends 1 bytes early; they play as silence", true},
        MusicFileCase{"whole", MusicFile::cut, WHOLE_MODULE, nullptr, true},
        MusicFileCase{"directory", MusicFile::directory, 0, "Can't play music file test.mod: it is a directory", false},
        MusicFileCase{"pipe", MusicFile::pipe, 0, "Can't play music file test.mod: it is not a regular file", false}),
    CaseName());

// Permissions do not stop root, so the child gives up root before it plays.
TEST(ModLoaderPermissions, FileThatCannotBeOpenedIsSaidSo)
{
    TempDir dir;
    ASSERT_EQ(0, chmod(dir.path().c_str(), 0755));
    const std::string path = writeBytes(dir, "locked.mod", ModBuilder().bytes());
    ASSERT_EQ(0, chmod(path.c_str(), 0));
    ChildProcess child([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        OfflineAudio audio;
        Mixer mixer(&audio);
        mixer.start();
        ModPlayer player(&mixer, dir.path().c_str());
        player.play("locked.mod");
        const bool playing = player.playing();
        player.stop();
        mixer.shutdown();
        if (playing)
            _exit(2);
    });
    ASSERT_TRUE(child.wait());
    ASSERT_TRUE(child.exited());
    EXPECT_EQ(0, child.exit_status()) << "3: root could not be given up; 2: the music plays";
    EXPECT_EQ("** Warning: ModPlayer(ModPlayer)::play: Can't play music file locked.mod: "
              "it cannot be opened for reading\n",
              child.err());
}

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
    first.cell(0, 0, 0) = {0, 0, EFFECT_POSITION_JUMP, 0x05};  // jump past the end: the song ends at once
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
