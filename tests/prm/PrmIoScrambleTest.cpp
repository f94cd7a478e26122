// The scrambled form: every byte reads the same as in the plain file, the
// transform and its reverse, what cannot be scrambled, and prm-scramble.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <string>

#include "prm/PrmFixture.h"
#include "support/CaseName.h"
#include "sys/prm/PrmIo.h"
#include "sys/util/FilePath.h"

namespace {

// The characters the reader takes from a file, up to the end of its input.
std::string characters_of(const std::string& path)
{
    PrmIo prm(path.c_str());
    std::string characters;
    // The result is kept as an int and compared with END_OF_INPUT before it is narrowed to a char.
    for (int c = prm.read_char(); c != PrmIo::END_OF_INPUT; c = prm.read_char())
        characters += static_cast<char>(c);
    return characters;
}

TEST(PrmScramble, EveryByteReadsAsInThePlainFile)
{
    std::string plain;
    // Stops at 254 because byte 255 ends the reader's input; it is added later, behind the bytes
    // that must be read. The marker, 197, is left out because it has no scrambled form.
    for (int byte = 0; byte < 255; ++byte) {
        if (byte != PRM_SCRAMBLE_MARKER)
            plain += static_cast<char>(byte);
    }
    // The text behind the byte 255 must not be read from either file, but it still has to be
    // scrambled, as the size check shows.
    plain += "\nlast line\n\xff after the end";
    TempDir temp;
    const std::string plain_path = temp.write_file("plain.prm", plain);
    const std::string secret_path = temp.write_file("secret.prm", scrambled(plain));
    EXPECT_EQ(characters_of(plain_path), characters_of(secret_path));
    // Scrambling keeps the length and puts one marker in front: 254 + 26 = 280 plain bytes become
    // 281.
    EXPECT_EQ(plain.size() + 1, read_file(secret_path).size());
}

TEST(PrmScramble, ScrambledFileIsText)
{
    std::string plain;
    for (int byte = 0; byte < 255; ++byte) {
        if (byte != PRM_SCRAMBLE_MARKER)
            plain += static_cast<char>(byte);
    }
    const std::string secret = scrambled(plain);
    ASSERT_EQ(PRM_SCRAMBLE_MARKER, static_cast<unsigned char>(secret[0]));
    // Starts behind the marker, which at 197 is the one byte above 127.
    for (std::size_t i = 1; i < secret.size(); ++i)
        EXPECT_LE(static_cast<unsigned char>(secret[i]), 127) << "offset " << i;
}

TEST(PrmScramble, KeyHidesRepeatedCharacters)
{
    // The starting key depends on the size of the file, so several lengths try several starting
    // keys.
    for (int length = 40; length < 48; ++length) {
        const std::string secret = scrambled(std::string(static_cast<std::size_t>(length), 'a'));
        // Slides a window of 32 bytes over the scrambled text. For length 40 there are 41 bytes
        // with the marker, so the window starts at 1 to 9.
        for (std::size_t start = 1; start + 32 <= secret.size(); ++start) {
            const std::set<char> bytes(secret.begin() + static_cast<long>(start),
                                       secret.begin() + static_cast<long>(start + 32));
            // The plain characters are all equal, so differences come from the key alone: 32
            // distinct bytes mean that no repetition shows within 32 places.
            EXPECT_EQ(32u, bytes.size()) << "length " << length << " from " << start;
        }
    }
}

TEST(PrmScramble, PlainFormComesBack)
{
    const std::string plain = "! header\r\n( display\n\t( width 704 )\n)\n~\x7f";
    MyVector<unsigned char> scrambled_bytes(plain.begin(), plain.end());
    MyVector<unsigned char> secret;
    // -1 means that every byte could be scrambled; any other result is the offset of the byte that
    // could not.
    ASSERT_EQ(-1, prm_scramble(scrambled_bytes, secret));
    MyVector<unsigned char> back;
    ASSERT_TRUE(prm_unscramble(secret, back));
    EXPECT_EQ(plain, std::string(back.begin(), back.end()));
}

TEST(PrmScramble, EmptyFileIsTheMarkerAlone)
{
    MyVector<unsigned char> secret;
    ASSERT_EQ(-1, prm_scramble(MyVector<unsigned char>(), secret));
    ASSERT_EQ(1u, secret.size());
    TempDir temp;
    PrmIo prm(temp.write_file("empty.prm", std::string(secret.begin(), secret.end())).c_str());
    EXPECT_TRUE(prm.scrambled());
    // The marker belongs to the form and not to the text, so the reader is at the end of its input
    // at once.
    EXPECT_EQ(PrmIo::END_OF_INPUT, prm.next_char());
}

struct RefusedCase {
    std::string name;
    std::string plain;
    // Counted from 0 in the plain data: in "( a" followed by the marker, the marker is at offset
    // 3.
    long long offset;
};

using case_rows::operator<<;

class PrmScrambleRefused : public testing::TestWithParam<RefusedCase> {};

// Unscrambling never gives 197, so a plain file holding it has no scrambled form.
TEST_P(PrmScrambleRefused, NamesTheOffset)
{
    MyVector<unsigned char> plain(GetParam().plain.begin(), GetParam().plain.end());
    MyVector<unsigned char> secret;
    // Filled beforehand, so that the check below shows a refusal clearing the output and not
    // merely leaving it untouched.
    secret.push_back('x');
    EXPECT_EQ(GetParam().offset, prm_scramble(plain, secret));
    EXPECT_TRUE(secret.empty());
}

const RefusedCase kRefused[] = {
    {"already_scrambled", "\xc5( a 1 )\n", 0},
    {"marker_inside_a_word", "( a\xc5 1 )\n", 3},
};

INSTANTIATE_TEST_SUITE_P(Scramble, PrmScrambleRefused, testing::ValuesIn(kRefused), CaseName());

TEST(PrmScramble, OnlyMarkedDataUnscrambles)
{
    MyVector<unsigned char> plain;
    plain.push_back('x');
    EXPECT_FALSE(prm_unscramble(MyVector<unsigned char>(3, 'a'), plain));
    EXPECT_TRUE(plain.empty());
    // Empty data has no first byte that could be the marker, so it is refused too and does not
    // count as an empty scrambled file.
    EXPECT_FALSE(prm_unscramble(MyVector<unsigned char>(), plain));
}

TEST(PrmScramble, KeyStaysInItsRange)
{
    EXPECT_EQ(3, prm_initial_key(PRM_SCRAMBLE_MODULUS + 3LL));
    EXPECT_EQ(0, prm_initial_key(0));
    // The key is a remainder that is never negative; the % operator alone would give -1 here.
    EXPECT_EQ(PRM_SCRAMBLE_MODULUS - 1, prm_initial_key(-1));
    int key = prm_initial_key(0);
    // Only PRM_SCRAMBLE_MODULUS different keys are in range, so a chain twice as long is bound to
    // have come back to an earlier key before it ends.
    for (int i = 0; i < 2 * PRM_SCRAMBLE_MODULUS; ++i) {
        key = prm_next_key(key);
        ASSERT_GE(key, 0);
        ASSERT_LT(key, PRM_SCRAMBLE_MODULUS);
    }
}

// --- prm-scramble ----------------------------------------------------------------------

struct ToolRun {
    // The tool's exit code, or -1 when it did not exit by itself, for example after a signal.
    int status;
    std::string errors;
};

ToolRun run_tool(const TempDir& temp, const std::string& arguments)
{
    const std::string errors = temp.file("errors.txt");
    // The shell splits the arguments at blanks, so the paths must not hold any. Each run writes
    // the same errors file anew, which is why it is read back before the next run.
    const std::string command = std::string(PRM_SCRAMBLE_TOOL) + " " + arguments + " 2>" + errors;
    const int status = std::system(command.c_str());
    // std::system gives a wait status and not the exit code, so the code has to be taken out of it
    // first.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(errors)};
}

TEST(PrmScrambleTool, ScramblesAndRestores)
{
    TempDir temp;
    const std::string plain = temp.write_file("demo.prm", example_file());
    const std::string secret = temp.file("secret.prm");
    const std::string back = temp.file("back.prm");
    const ToolRun scrambling = run_tool(temp, plain + " " + secret);
    EXPECT_EQ(0, scrambling.status);
    EXPECT_EQ("", scrambling.errors);
    // The tool has to write exactly the bytes that scrambling inside the test gives, and not just
    // something that can be restored.
    EXPECT_EQ(scrambled(example_file()), read_file(secret));
    const ToolRun restoring = run_tool(temp, "--plain " + secret + " " + back);
    EXPECT_EQ(0, restoring.status);
    EXPECT_EQ(example_file(), read_file(back));
}

struct ToolFailureCase {
    std::string name;
    std::string contents;   // of {in}, the input file
    std::string arguments;  // {in}, {out} and {dir} stand for the paths
    std::string message;
};

class PrmScrambleToolFailure : public testing::TestWithParam<ToolFailureCase> {};

std::string with_paths(std::string text, const TempDir& temp)
{
    const std::pair<std::string, std::string> marks[] = {
        {"{in}", temp.file("in.prm")}, {"{out}", temp.file("out.prm")}, {"{dir}", temp.path()}};
    for (const auto& mark : marks) {
        // The search goes on at the start of the inserted path, not behind it, so a path must not
        // contain its own mark.
        for (std::size_t at = text.find(mark.first); at != std::string::npos; at = text.find(mark.first, at))
            text.replace(at, mark.first.size(), mark.second);
    }
    return text;
}

TEST_P(PrmScrambleToolFailure, ReportsAndExitsWithOne)
{
    const ToolFailureCase& c = GetParam();
    TempDir temp;
    // Written for every row, also for those that never name {in}, so that a failure comes from the
    // arguments or the contents and not from a file that happens to be absent.
    temp.write_file("in.prm", c.contents);
    const ToolRun run = run_tool(temp, with_paths(c.arguments, temp));
    EXPECT_EQ(1, run.status);
    // The whole error output is compared, so a second message or a missing line end fails as well.
    EXPECT_EQ("** Error: prm-scramble(PrmScramble)::run: " + with_paths(c.message, temp) + "\n", run.errors);
    // A refused run must leave no output file behind, not even an empty one.
    EXPECT_FALSE(FilePath(temp.file("out.prm").c_str()).exists());
}

// A marker at offset 0 is taken as a sign that the file is scrambled already, while one further on
// is reported with its offset. /dev/full can be opened but refuses what is written to it, so that
// row reaches an error that shows up only after the output has been opened.
const ToolFailureCase kToolFailures[] = {
    {"no_arguments", "", "", "usage: prm-scramble [--plain] IN OUT"},
    {"unknown_option", "", "-x {in} {out}", "usage: prm-scramble [--plain] IN OUT"},
    {"option_without_files", "", "--plain {in}", "usage: prm-scramble [--plain] IN OUT"},
    {"missing_input", "", "{dir}/missing.prm {out}", "cannot read \"{dir}/missing.prm\""},
    {"directory_as_input", "", "{dir} {out}", "cannot read \"{dir}\""},
    {"already_scrambled", "\xc5( a 1 )\n", "{in} {out}", "\"{in}\" is scrambled already"},
    {"marker_inside", "( a\xc5 1 )\n", "{in} {out}",
     "\"{in}\" holds the byte 197 at offset 3, which has no scrambled form"},
    {"plain_file_to_plain", "( a 1 )\n", "--plain {in} {out}", "\"{in}\" is not a scrambled parameter file"},
    {"output_directory_missing", "( a 1 )\n", "{in} {dir}/no/out.prm",
     "cannot write \"{dir}/no/out.prm\", No such file or directory"},
    {"output_device_full", "( a 1 )\n", "{in} /dev/full", "cannot write \"/dev/full\", No space left on device"},
};

INSTANTIATE_TEST_SUITE_P(Tool, PrmScrambleToolFailure, testing::ValuesIn(kToolFailures), CaseName());

}  // namespace
