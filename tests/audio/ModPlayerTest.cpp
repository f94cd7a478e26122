// ModPlayer's play, start and stop: the music file checked, read, loaded and
// started, each kind of file that cannot be played or plays short named in
// its own warning, and the player's states.
#include <fcntl.h>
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

namespace {

enum class MusicFile { absent, module, zeros, directory, pipe };

struct MusicFileCase {
    std::string name;
    MusicFile kind;
    // For a module a negative size keeps the whole image, while 0 is a real case, the empty file.
    std::int64_t size;          // module: the bytes of its image kept; zeros: the length of a file of zero bytes
    void (*edit)(ModBuilder&);  // module: on twoPatternsOneSample; null: none
    // Together they must make up the whole of stderr in this order, so an extra warning fails the
    // case too.
    std::vector<std::string> warnings;  // each after "play: "
    bool plays;
};

using case_rows::operator<<;

class MusicFiles : public testing::TestWithParam<MusicFileCase> {};

// A file of zeros of any length without writing it: the blocks are never
// allocated.
void sparseFile(const std::string& path, std::int64_t size)
{
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    // A failed ASSERT returns from this helper only; the calling test runs on without the file.
    ASSERT_GE(fd, 0);
    // Lengthening the empty file fills it with zeros. The 3 GiB case does not fit a signed 32-bit
    // off_t, so it needs a 64-bit one.
    EXPECT_EQ(0, ftruncate(fd, static_cast<off_t>(size)));
    close(fd);
}

TEST_P(MusicFiles, AreDescribedOnceAtLoadTime)
{
    const MusicFileCase& c = GetParam();
    PlayerHarness h;
    // Declared after the harness, so the pipe is destroyed before the scratch directory that holds
    // it.
    std::unique_ptr<StuckFifo> fifo;
    switch (c.kind) {
    case MusicFile::absent: break;
    case MusicFile::module: {
        ModBuilder mod = twoPatternsOneSample();
        if (c.edit != nullptr)
            c.edit(mod);
        std::vector<std::uint8_t> bytes = mod.bytes();
        if (c.size >= 0)
            bytes.resize(static_cast<size_t>(c.size));
        writeBytes(h.dir, "test.mod", bytes);
        break;
    }
    case MusicFile::zeros: sparseFile(h.dir.file("test.mod"), c.size); break;
    case MusicFile::directory: h.dir.make_dir("test.mod"); break;
    case MusicFile::pipe: fifo.reset(new StuckFifo(h.dir.file("test.mod"))); break;
    }
    // Capture starts once the file is in place, so it holds what play writes and nothing from the
    // set-up.
    testing::internal::CaptureStderr();
    h.player.play("test.mod");
    std::string expected;
    for (const std::string& warning : c.warnings)
        expected += "** Warning: ModPlayer(ModPlayer)::play: " + warning + "\n";
    EXPECT_EQ(expected, testing::internal::GetCapturedStderr());
    // Asked before anything is rendered: a song of length 0 still counts as playing here.
    EXPECT_EQ(c.plays, h.player.playing());
    if (!c.plays) {
        EXPECT_EQ(nullptr, h.player.modInfo().patternsTable) << "nothing stays loaded";
        // render fills its buffer with 99 beforehand, so 64 zeros mean that silence was written,
        // not that the buffer was left alone.
        EXPECT_EQ(std::vector<std::int8_t>(64, 0), h.render(64));
    }
    if (fifo) {
        EXPECT_FALSE(fifo->reader_waited()) << "the player opened the pipe and waited for a writer";
    }
}

// The cases append the rest of the message. The limit in it is the sum of the largest parts: 1084
// header bytes, 256 patterns of 1024 (an order entry is one byte) and 31 samples of 131070,
// together 4326398.
const char* const kTooLarge = "Can't play music file test.mod: it is too large to be a module (";

// clang-format off
const MusicFileCase kMusicFiles[] = {
    {"absent", MusicFile::absent, 0, nullptr, {"Can't find music file test.mod"}, false},
    {"directory", MusicFile::directory, 0, nullptr, {"Can't play music file test.mod: it is a directory"}, false},
    {"pipe", MusicFile::pipe, 0, nullptr, {"Can't play music file test.mod: it is not a regular file"}, false},
    {"three_gib", MusicFile::zeros, 3LL << 30, nullptr,
     {kTooLarge + std::string("3221225472 bytes, the layout holds at most 4326398)")}, false},
    {"one_byte_larger_than_the_largest_module", MusicFile::zeros, 4326399, nullptr,
     {kTooLarge + std::string("4326399 bytes, the layout holds at most 4326398)")}, false},
    {"as_large_as_the_largest_module", MusicFile::zeros, 4326398, nullptr,
     {"Music file test.mod has a song length of 0; it stops at its first row"}, true},
    {"empty", MusicFile::module, 0, nullptr,
     {"Can't play music file test.mod: it holds 0 of the 1084 header bytes"}, false},
    {"header_one_byte_short", MusicFile::module, 1083, nullptr,
     {"Can't play music file test.mod: it holds 1083 of the 1084 header bytes"}, false},
    {"broken_condition", MusicFile::module, -1, [](ModBuilder& m) { m.songLength = 128; },
     {"Can't play music file test.mod: broken condition \"_modInfo.numPatterns < NUM_PATTERNS\""}, false},
    {"ends_early", MusicFile::module, 1084 + 1500, nullptr,
     {"Music file test.mod ends 1548 bytes early; they play as silence"}, true},
    {"song_length_0", MusicFile::module, -1, [](ModBuilder& m) { m.songLength = 0; },
     {"Music file test.mod has a song length of 0; it stops at its first row"}, true},
    {"ends_early_with_song_length_0", MusicFile::module, 4000, [](ModBuilder& m) { m.songLength = 0; },
     {"Music file test.mod ends 132 bytes early; they play as silence",
      "Music file test.mod has a song length of 0; it stops at its first row"}, true},
    {"whole", MusicFile::module, -1, nullptr, {}, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Play, MusicFiles, testing::ValuesIn(kMusicFiles), CaseName());

// Permissions do not stop root, so the child gives up root before it plays.
TEST(ModPlayerFiles, FileThatCannotBeOpenedIsSaidSo)
{
    TempDir dir;
    // The child may go on as another user and must still be able to enter the directory, so that
    // only the file's own mode stops it.
    ASSERT_EQ(0, chmod(dir.path().c_str(), 0755));
    const std::string path = writeBytes(dir, "locked.mod", ModBuilder().bytes());
    ASSERT_EQ(0, chmod(path.c_str(), 0));
    ChildProcess child([&] {
        // The group goes first, since after setuid the process no longer has the right to change
        // it. A run without root skips both.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        OfflineAudio audio;
        Mixer mixer(&audio);
        mixer.start();
        ModPlayer player(&mixer, dir.path().c_str());
        player.play("locked.mod");
        // The state is read before stop, which would clear it. The exit code is given only after
        // player and mixer are shut down, as _exit runs no destructors.
        const bool playing = player.playing();
        player.stop();
        mixer.shutdown();
        if (playing)
            _exit(2);
    });
    ASSERT_TRUE(child.wait());
    // An exit status means something only for a child that exited by itself, so this is asserted
    // first.
    ASSERT_TRUE(child.exited());
    EXPECT_EQ(0, child.exit_status()) << "3: root could not be given up; 2: the music plays";
    EXPECT_EQ("** Warning: ModPlayer(ModPlayer)::play: Can't play music file locked.mod: "
              "it cannot be opened for reading\n",
              child.err());
}

// The kernel's attribute files report a page as their size and deliver a few
// bytes: a regular file that reads short of its size. The rest is zeros, a
// module of song length 0.
TEST(ModPlayerFiles, FileThatReadsShortOfItsSizeIsSaidSo)
{
    const std::string directory = "/sys/devices/system/cpu";
    struct stat status = {};
    const std::string contents = read_file(directory + "/online");
    // Fewer than 20 bytes stay inside the song name, so the song length at byte 950 reads as 0. A
    // reported size below the pattern data would bring the short header warning instead.
    if (stat((directory + "/online").c_str(), &status) != 0 || contents.empty() || contents.size() >= 20
        || status.st_size < PATTERN_DATA_OFFSET)
        GTEST_SKIP() << "no attribute file that reads short here";
    PlayerHarness h;
    // The harness's own player looks in the scratch directory, so a second one on the same mixer
    // plays from this directory.
    ModPlayer player(&h.mixer, directory.c_str());
    testing::internal::CaptureStderr();
    player.play("online");
    EXPECT_EQ("** Warning: ModPlayer(ModPlayer)::play: Music file online could not be read to its end; "
              "the rest plays as silence\n"
              "** Warning: ModPlayer(ModPlayer)::play: Music file online has a song length of 0; "
              "it stops at its first row\n",
              testing::internal::GetCapturedStderr());
    EXPECT_TRUE(player.playing());
    // The harness stops only its own player, and this one is destroyed before the mixer is shut
    // down, so it is stopped here.
    player.stop();
}

class ModPlayerStates : public testing::Test {
protected:
    PlayerHarness h;
};

TEST_F(ModPlayerStates, PlayWhilePlayingDoesNothing)
{
    ModBuilder mod;
    mod.sample(1).data = flat(8, 1);
    h.play(mod);
    ASSERT_TRUE(h.player.playing());
    h.render(100);
    // Compared again after the second play: an unchanged pointer speaks for a module that was not
    // loaded anew.
    const std::int8_t* data = h.player.modInfo().samples[0].data;
    // With the file gone, a play that looked for it would warn.
    std::remove(h.dir.file("test.mod").c_str());
    testing::internal::CaptureStderr();
    h.player.play("test.mod");
    EXPECT_EQ("", testing::internal::GetCapturedStderr()) << "the file is not even looked for";
    EXPECT_EQ(data, h.player.modInfo().samples[0].data);
    // The first tick is 441 samples long, so after 100 of them 341 are left; a song begun again
    // would not add up.
    EXPECT_EQ(100 + h.player.tickSamplesLeft(), 441) << "the song goes on where it was";
}

TEST_F(ModPlayerStates, StopRemovesTheHookAndFreesTheModule)
{
    h.player.stop();  // never played: nothing to do
    ModBuilder mod;
    mod.sample(1).data = flat(3000, 50);
    // A note in row 0 makes the first buffer audible, so that the silence after stop proves
    // something.
    mod.cell(0, 0, 0) = {1, 428, 0, 0};
    h.play(mod);
    EXPECT_NE(std::vector<std::int8_t>(64, 0), h.render(64));
    h.player.stop();
    EXPECT_FALSE(h.player.playing());
    EXPECT_EQ(nullptr, h.player.modInfo().patternsTable);
    EXPECT_EQ(std::vector<std::int8_t>(64, 0), h.render(64));
}

TEST_F(ModPlayerStates, PlayFromTheEndedStateLoadsTheNewModule)
{
    ModBuilder first;
    first.cell(0, 0, 0) = {0, 0, EFFECT_POSITION_JUMP, 0x05};  // jump past the end: the song ends at once
    h.play(first);
    // The jump takes effect while rendering, not in play, so a buffer is needed before the player
    // counts as ended.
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
    // Rows recorded from the first module would otherwise mix with those of the second.
    h.rows.clear();
    h.render(64);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}}), h.rows) << "from the start";
}

// A module loaded from memory is started by start, from its first row, and
// only once: a second start leaves the song where it is.
TEST_F(ModPlayerStates, StartPlaysALoadedModuleFromItsFirstRow)
{
    h.player.start();
    EXPECT_FALSE(h.player.playing()) << "nothing loaded";
    const std::vector<std::uint8_t> bytes = twoPatternsOneSample().bytes();
    ASSERT_TRUE(h.player.load(bytes.data(), bytes.size()).loaded());
    EXPECT_FALSE(h.player.playing());
    h.player.start();
    ASSERT_TRUE(h.player.playing());
    h.render(100);
    h.player.start();
    EXPECT_EQ(100 + h.player.tickSamplesLeft(), 441) << "the song goes on where it was";
    // A single (0, 0) shows that the second start did not read the first row again.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}}), h.rows);
}

}  // namespace
