// ModWriter (through the ModBuilder fixture): every field lands at the offset
// the loader reads it from.
#include "audio/ModWriter.h"

#include <gtest/gtest.h>

#include "audio/ModEffectNumbers.h"
#include "audio/ModBuilder.h"

namespace {

TEST(ModWriter, WritesTheLoaderLayout)
{
    ModBuilder mod;
    mod.songName = "exactly twenty chars";
    mod.songLength = 3;
    mod.orders[0] = 0;
    mod.orders[1] = 1;
    mod.orders[2] = 0;
    mod.orders[100] = 2;  // beyond the song length, still counted: three patterns
    ModBuilder::Sample& first = mod.sample(1);
    first.name = "lead";
    first.data = {1, 2, 3, 4};
    first.finetune = 15;
    first.volume = 48;
    first.repeatPos = 2;
    first.repeatLen = 2;
    // Samples 2 to 30 stay empty, so these two bytes directly follow the first sample's four at
    // the end of the image.
    mod.sample(31).data = {-1, -2};
    mod.cell(2, 63, 3) = {0x1F, 0x3AB, EFFECT_SET_VOLUME, 0x40};

    const std::vector<std::uint8_t> bytes = mod.bytes();
    ASSERT_EQ(1084u + 3 * 1024 + 4 + 2, bytes.size());
    EXPECT_EQ("exactly twenty chars", std::string(bytes.begin(), bytes.begin() + 20));
    const int header = ModBuilder::sampleHeaderOffset(1);
    // The string is built up to the first zero byte, so this also checks that one follows the
    // name.
    EXPECT_EQ("lead", std::string(reinterpret_cast<const char*>(&bytes[header])));
    // Four bytes are two words, stored high byte first as 00 02.
    EXPECT_EQ(0, bytes[header + 22]);
    EXPECT_EQ(2, bytes[header + 23]) << "length in words";
    EXPECT_EQ(15, bytes[header + 24]);
    EXPECT_EQ(48, bytes[header + 25]);
    EXPECT_EQ(1, bytes[header + 27]) << "repeat start in words";
    EXPECT_EQ(1, bytes[header + 29]) << "repeat length in words";
    EXPECT_EQ(1, bytes[ModBuilder::sampleHeaderOffset(31) + 23]);
    // 20 bytes of name and 31 headers of 30 bytes put the song length at 950; the orders start at
    // 952.
    EXPECT_EQ(3, bytes[950]);
    EXPECT_EQ(2, bytes[952 + 100]);
    EXPECT_EQ("M.K.", std::string(bytes.begin() + 1080, bytes.begin() + 1084));
    const int note = ModBuilder::noteOffset(2, 63, 3);
    // Sample 0x1F and period 0x3AB are split: 1 and 3 make 0x13, AB stands alone, F and effect C
    // make 0xFC.
    EXPECT_EQ(0x13, bytes[note]) << "sample high nibble, period high bits";
    EXPECT_EQ(0xAB, bytes[note + 1]);
    EXPECT_EQ(0xFC, bytes[note + 2]) << "sample low nibble, effect";
    EXPECT_EQ(0x40, bytes[note + 3]);
    EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3, 4, 0xFF, 0xFE}),
              std::vector<std::uint8_t>(bytes.end() - 6, bytes.end()))
        << "sample data in sample order";
}

TEST(ModWriter, SaveReportsAnUnwritableDestination)
{
    ModInfo empty = {};
    TempDir dir;
    EXPECT_TRUE(ModWriter::save(empty, "ok.mod", dir.path().c_str()));
    // Every order entry is 0, which still asks for one pattern.
    EXPECT_EQ(1084u + 1024u, read_file(dir.file("ok.mod")).size());
    EXPECT_FALSE(ModWriter::save(empty, "missing/x.mod", dir.path().c_str()));
    // /dev/full can be opened but refuses writes for lack of space, so save has to notice a failed
    // write and not just a failed open.
    EXPECT_FALSE(ModWriter::save(empty, "full", "/dev"));
}

}  // namespace
