// Parameter files are outside input: every truncated or damaged file, plain
// or scrambled, ends either in its values or in one of the reader's errors,
// and never in a crash, a hang or a read out of bounds (the sanitizer builds
// run these too). Inputs that once failed the fuzz target stay here.
#include <gtest/gtest.h>

#include <string>

#include "prm/PrmErrorTexts.h"
#include "prm/PrmFixture.h"
#include "sys/prm/PrmIo.h"

namespace {

// Reads the example's values from the bytes in a file; answers "" when they
// all read, otherwise the error.
std::string read_example_file(const TempDir& temp, const std::string& bytes)
{
    const std::string path = temp.write_file("damaged.prm", bytes);
    return error_of([&] {
        PrmIo prm(path.c_str());
        read_example(prm);
    });
}

TEST(PrmRobustness, PatternsKnowEveryError)
{
    using prm_error_texts::is_reader_error;
    EXPECT_TRUE(is_reader_error("missing ')' or newline in file \"a.prm\", line 3, pos 19"));
    EXPECT_TRUE(is_reader_error("Value must be >= 0 (found -3) when reading \"n\" in file \"a\", line 2, pos 13"));
    EXPECT_FALSE(is_reader_error("(no error)"));
    EXPECT_FALSE(is_reader_error("Value must be >= 0 (found 1) when reading n"));
    EXPECT_FALSE(is_reader_error("syntax error in file"));
}

TEST(PrmRobustness, EveryTruncationEndsInAnError)
{
    TempDir temp;
    const std::string whole = example_file();
    // The list needs nothing after its closing parenthesis.
    const std::size_t shortest_complete = whole.size() - 1;
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        const std::string error = read_example_file(temp, whole.substr(0, size));
        if (size >= shortest_complete)
            EXPECT_EQ("(no error)", error) << "size " << size;
        else
            EXPECT_TRUE(prm_error_texts::is_reader_error(error)) << "size " << size << ": " << error;

        const std::string secret_error = read_example_file(temp, scrambled(whole.substr(0, size)));
        if (size >= shortest_complete)
            EXPECT_EQ("(no error)", secret_error) << "scrambled size " << size;
        else
            EXPECT_TRUE(prm_error_texts::is_reader_error(secret_error)) << "scrambled size " << size;
    }
}

// Each byte of the file replaced in turn by bytes that mean something to the
// reader (and by some that do not), in the plain and the scrambled file.
TEST(PrmRobustness, EveryDamagedByteEndsInValuesOrAnError)
{
    TempDir temp;
    const std::string whole = example_file();
    const std::string replacements("()\"! \n\r\t?x9-.\0\xff\xc5\x80", 17);
    for (std::size_t at = 0; at < whole.size(); ++at) {
        for (char replacement : replacements) {
            std::string damaged = whole;
            damaged[at] = replacement;
            const std::string error = read_example_file(temp, damaged);
            EXPECT_TRUE(error == "(no error)" || prm_error_texts::is_reader_error(error))
                << "offset " << at << " byte " << static_cast<int>(static_cast<unsigned char>(replacement)) << ": "
                << error;
            std::string secret = scrambled(whole);
            secret[at + 1] = replacement;
            const std::string secret_error = read_example_file(temp, secret);
            EXPECT_TRUE(secret_error == "(no error)" || prm_error_texts::is_reader_error(secret_error))
                << "scrambled offset " << at << ": " << secret_error;
        }
    }
}

// A scrambled file cut short or lengthened unscrambles with the wrong key:
// garbage text, but still only the scrambled file's errors.
TEST(PrmRobustness, ScrambledFileOfTheWrongSizeReadsAsGarbage)
{
    TempDir temp;
    const std::string secret = scrambled(example_file());
    for (const std::string& bytes : {secret.substr(0, secret.size() - 1), secret + "x", secret + "\n"}) {
        const std::string error = read_example_file(temp, bytes);
        EXPECT_TRUE(error == "(no error)" || prm_error_texts::is_reader_error(error)) << error;
    }
}

}  // namespace
