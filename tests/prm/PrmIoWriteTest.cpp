// The writer: the exact bytes of each line, indentation, the undefined code,
// creating files and their failures, and files that read back through the
// typed reads, plain and scrambled.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <list>
#include <string>

#include "prm/PrmFixture.h"
#include "support/CaseName.h"
#include "sys/prm/PrmIo.h"
#include "sys/util/FilePath.h"

namespace {

// Returns void because the ASSERT_ macros need it. A failed ASSERT leaves only this helper, so the
// calling test carries on to its next step.
void expect_example_values(PrmIo& prm)
{
    // Declared outside the lambda so that the values outlive the call that error_of makes; a
    // failed read ends the helper before a default value is compared.
    ExampleValues values;
    ASSERT_EQ("(no error)", error_of([&] { values = read_example(prm); }));
    EXPECT_EQ(704, values.width);
    EXPECT_EQ(480, values.height);
    EXPECT_FALSE(values.fullscreen);
    EXPECT_EQ(1.5f, values.gamma);
    EXPECT_EQ("default", values.palette);
    // Has to be an ASSERT, since front() and back() on an empty list are undefined.
    ASSERT_EQ(3u, values.levels.size());
    EXPECT_STREQ("1", values.levels.front().c_str());
    EXPECT_STREQ("3", values.levels.back().c_str());
}

TEST(PrmWriter, ExampleFileIsWrittenAndReadsBack)
{
    TempDir temp;
    const std::string path = temp.file("demo.prm");
    {
        // The inner scope destroys the writer before the file is read back; there is no explicit
        // close here, so the destructor has to complete the file.
        PrmIo prm;
        prm.create(path.c_str(), "parameters of the demo run\n");
        EXPECT_EQ(path, prm.name().c_str());
        write_example(prm);
        EXPECT_EQ(9, prm.current_line());
    }
    EXPECT_EQ(example_file(), read_file(path));

    PrmIo plain(path.c_str());
    expect_example_values(plain);

    // Scrambled with prm-scramble's transform, the file reads the same.
    const std::string secret = temp.write_file("secret.prm", scrambled(read_file(path)));
    PrmIo scrambled_prm(secret.c_str());
    EXPECT_TRUE(scrambled_prm.scrambled());
    expect_example_values(scrambled_prm);
}

TEST(PrmWriter, CreatedFileHoldsFourLines)
{
    TempDir temp;
    const std::string path = temp.file("four.prm");
    PrmIo prm;
    prm.create(path.c_str(), "test\n");
    prm.write_block_start("a");
    prm.write_scalar("b", true);
    prm.write_block_end();
    // The counter names the line about to be written. The header moves it from 1 to 2, and the
    // block start, the scalar and the block end add one each, giving 5 for a file of four lines.
    EXPECT_EQ(5, prm.current_line());
    prm.close();
    EXPECT_EQ("! test\n( a\n  ( b yes )\n)\n", read_file(path));
}

TEST(PrmWriter, StreamedOutputStaysTheCallers)
{
    OutputStream output(new BufferOutputStream(StreamProperties()));
    {
        // With a stream passed in, the object writes to it without owning it. Neither close() nor
        // the destructor may close it, which the later write and the is_open() check after the
        // scope both depend on.
        PrmIo prm(&output, "header\n");
        EXPECT_STREQ("Streamed Output PrmIo", prm.name().c_str());
        EXPECT_FALSE(prm.owns_handler());
        EXPECT_EQ(2, prm.current_line());
        prm.write_scalar("n", 1);
        // Whatever close() prints on stderr is captured and dropped, so this test makes no claim
        // about it.
        testing::internal::CaptureStderr();
        prm.close();
        testing::internal::GetCapturedStderr();
        prm.write_scalar("m", 2);
    }
    EXPECT_TRUE(output.is_open());
    EXPECT_EQ("! header\n( n 1 )\n( m 2 )\n", collected(output));
}

// --- One value line ------------------------------------------------------------------

struct LineCase {
    std::string name;
    // Receives an object that has already written its header, at indentation zero.
    std::function<void(PrmIo&)> write;
    std::string expected;  // what follows the header line
};

using case_rows::operator<<;

class PrmWriterLine : public testing::TestWithParam<LineCase> {};

// Each row gets a new stream and a new object, so indentation or precision left by one row can't
// reach the next. The text is collected while the writer still exists, so nothing written at its
// destruction would count.
TEST_P(PrmWriterLine, Writes)
{
    OutputStream output(new BufferOutputStream(StreamProperties()));
    PrmIo prm(&output, "h\n");
    GetParam().write(prm);
    EXPECT_EQ("! h\n" + GetParam().expected, collected(output));
}

// The last argument for a real is a count of significant digits, not decimals: 3.14159 with 3
// gives 3.14, and 123456789 with 3 gives 1.23e+08. Trailing zeros are dropped, as with printf's
// %g. An undefined value or null text becomes a question mark.
const LineCase kLines[] = {
    {"yes", [](PrmIo& p) { p.write_scalar("b", true); }, "( b yes )\n"},
    {"no", [](PrmIo& p) { p.write_scalar("b", false); }, "( b no )\n"},
    {"undefined_real_whatever_the_digits", [](PrmIo& p) { p.write_scalar("r", PrmIo::UNDEFINED_REAL, 9); },
     "( r ? )\n"},
    {"real_with_three_digits", [](PrmIo& p) { p.write_scalar("r", 1.5f, 3); }, "( r 1.5 )\n"},
    {"real_with_one_digit", [](PrmIo& p) { p.write_scalar("r", 0.1f, 1); }, "( r 0.1 )\n"},
    {"real_rounded_to_its_digits", [](PrmIo& p) { p.write_scalar("r", 3.14159f, 3); }, "( r 3.14 )\n"},
    {"real_in_exponent_form", [](PrmIo& p) { p.write_scalar("r", 1.5e-7f, 3); }, "( r 1.5e-07 )\n"},
    {"large_real_in_exponent_form", [](PrmIo& p) { p.write_scalar("r", 123456789.0f, 3); }, "( r 1.23e+08 )\n"},
    {"undefined_integer", [](PrmIo& p) { p.write_scalar("n", PrmIo::UNDEFINED_INTEGER); }, "( n ? )\n"},
    {"negative_integer", [](PrmIo& p) { p.write_scalar("n", -5); }, "( n -5 )\n"},
    {"null_text", [](PrmIo& p) { p.write_scalar("s", static_cast<const char*>(nullptr)); }, "( s ? )\n"},
    {"text_unquoted", [](PrmIo& p) { p.write_scalar("s", "a b"); }, "( s a b )\n"},
    {"nested_blocks_indent",
     [](PrmIo& p) {
         // Indentation is two spaces per open block: none for a, two for b, four for n. A block
         // end steps back before it writes, so each parenthesis lines up with the one that opened
         // it.
         p.write_block_start("a");
         p.write_block_start("b");
         p.write_scalar("n", 1);
         p.write_block_end();
         p.write_block_end();
     },
     "( a\n  ( b\n    ( n 1 )\n  )\n)\n"},
    {"block_end_without_block",
     [](PrmIo& p) {
         // The unmatched end still writes its line, but the depth doesn't drop below zero: the
         // scalar and the next block both start at column zero.
         p.write_block_end();
         p.write_scalar("n", 1);
         p.write_block_start("a");
         p.write_block_end();
     },
     ")\n( n 1 )\n( a\n)\n"},
    {"insertions_keep_the_precision_of_the_last_real",
     [](PrmIo& p) {
         // The two digits given here stay in force on the stream, so the inserted 3.14159 comes
         // out as 3.1.
         p.write_scalar("r", 2.0f, 2);
         p << "( pi " << 3.14159f << " )\n";
     },
     "( r 2 )\n( pi 3.1 )\n"},
    {"insertions_write_only_the_value",
     [](PrmIo& p) {
         // Insertions add no indentation, blank or newline, even inside a block; the x lands at
         // column zero.
         p.write_block_start("a");
         p << "x" << -12 << "y";
     },
     "( a\nx-12y"},
};

INSTANTIATE_TEST_SUITE_P(Lines, PrmWriterLine, testing::ValuesIn(kLines), CaseName());

TEST(PrmWriter, InsertionsDoNotCountLines)
{
    OutputStream output(new BufferOutputStream(StreamProperties()));
    PrmIo prm(&output, "h\n");
    // The newline inside the inserted text goes unseen, so from here on the counter is one behind
    // the real line number.
    prm << "( a 1 )\n";
    EXPECT_EQ(2, prm.current_line());
    prm.write_scalar("b", 2);
    EXPECT_EQ(3, prm.current_line());
}

// --- What does not read back --------------------------------------------------------

TEST(PrmWriter, TextWithABlankDoesNotReadBack)
{
    TempDir temp;
    const std::string path = temp.file("blank.prm");
    {
        PrmIo prm;
        prm.create(path.c_str(), "h\n");
        prm.write_scalar("s", "a b");
    }
    PrmIo prm(path.c_str());
    // The unquoted text is split at the blank: "a" is taken as the value and "b" is met where the
    // closing parenthesis belongs. The position counts from the start of the file, beginning at 1:
    // four characters for "! h\n", then b as the seventh of its line, makes 11.
    EXPECT_EQ("end block delimiter error in file \"" + path + "\", line 2, pos 11",
              error_of([&] { prm.read_string("s", false, nullptr); }));
}

TEST(PrmWriter, HeaderWithoutNewlineSwallowsTheFirstLine)
{
    TempDir temp;
    const std::string path = temp.file("header.prm");
    {
        PrmIo prm;
        prm.create(path.c_str(), "no newline");
        prm.write_scalar("a", 1);
        prm.write_scalar("b", 2);
    }
    // The header is written as given, so the first scalar ends up on the comment line. The newline
    // that this scalar adds ends the comment, which is why b can still be read.
    EXPECT_EQ("! no newline( a 1 )\n( b 2 )\n", read_file(path));
    PrmIo prm(path.c_str());
    EXPECT_EQ(2, prm.read_integer("b", false, 0));
}

// --- Creating files ------------------------------------------------------------------

TEST(PrmWriter, CreateWhileAHandlerIsSetLeavesItAlone)
{
    TempDir temp;
    const std::string first = temp.file("first.prm");
    const std::string second = temp.file("second.prm");
    PrmIo prm;
    prm.create(first.c_str(), "one\n");
    EXPECT_EQ("Descriptor already in use", error_of([&] { prm.create(second.c_str(), "two\n"); }));
    prm.write_scalar("n", 1);
    prm.close();
    EXPECT_EQ("! one\n( n 1 )\n", read_file(first));
    // The refusal comes before anything is opened, so no empty second file is left behind.
    EXPECT_FALSE(FilePath(second.c_str()).exists());
}

struct CreateFailureCase {
    std::string name;
    std::string relative;  // below the temporary directory; "" is the directory itself
    std::string reason;
};

class PrmWriterCreateFailure : public testing::TestWithParam<CreateFailureCase> {};

TEST_P(PrmWriterCreateFailure, IsReported)
{
    TempDir temp;
    const std::string path = GetParam().relative.empty() ? temp.path() : temp.file(GetParam().relative);
    PrmIo prm;
    EXPECT_EQ("impossible to create file \"" + path + "\", " + GetParam().reason,
              error_of([&] { prm.create(path.c_str(), "h\n"); }));
    // A failed creation leaves the handler set, unlike the interrupted one further down, so
    // has_handler() doesn't tell whether the file could be opened.
    EXPECT_TRUE(prm.has_handler());
}

const CreateFailureCase kCreateFailures[] = {
    {"missing_directory", "no/such/run.prm", "No such file or directory"},
    {"directory_in_the_way", "", "Is a directory"},
};

INSTANTIATE_TEST_SUITE_P(Create, PrmWriterCreateFailure, testing::ValuesIn(kCreateFailures), CaseName());

// Does nothing, but must be installed: by default SIGALRM ends the process, and an ignored signal
// wouldn't interrupt the open.
void on_alarm(int) {}

// Opening a pipe for writing waits for a reader; a signal that arrives
// meanwhile interrupts the creation.
TEST(PrmWriter, InterruptedCreationWarnsAndWritesNothing)
{
    TempDir temp;
    const std::string path = temp.file("pipe.prm");
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    struct sigaction action = {};
    action.sa_handler = on_alarm;  // no SA_RESTART: the open is not resumed
    struct sigaction previous = {};
    ASSERT_EQ(0, sigaction(SIGALRM, &action, &previous));
    // Repeating, so that a signal that came before the open began is followed
    // by one that finds it waiting.
    struct itimerval timer = {};
    timer.it_value.tv_usec = 100000;
    timer.it_interval.tv_usec = 100000;
    ASSERT_EQ(0, setitimer(ITIMER_REAL, &timer, nullptr));

    PrmIo prm;
    testing::internal::CaptureStderr();
    const std::string error = error_of([&] { prm.create(path.c_str(), "h\n"); });
    const std::string warning = testing::internal::GetCapturedStderr();
    // A zero timer value disarms the timer. This must come before the old action is restored, or a
    // late alarm could meet the default action and end the test program.
    const struct itimerval stopped = {};
    setitimer(ITIMER_REAL, &stopped, nullptr);
    sigaction(SIGALRM, &previous, nullptr);

    EXPECT_EQ("(no error)", error);
    EXPECT_EQ("** Warning: PrmIo(PrmIo)::create: interrupted system call while creating \"" + path + "\"\n", warning);
    // An interruption is a warning and not an error, so the caller sees no exception; the missing
    // handler is what shows that no file was created. The name is kept all the same.
    EXPECT_FALSE(prm.has_handler());
    EXPECT_EQ(path, prm.name().c_str());
}

// --- Misuse ----------------------------------------------------------------------------

TEST(PrmWriter, WriteOnAReadingObjectIsRefused)
{
    TempDir temp;
    PrmIo prm(temp.write_file("run.prm", "( a 1 )\n").c_str());
    // The object holds a handler, but one for input, so the write fails on the handler's type and
    // is reported as an error that can be caught, not as a failed assertion.
    EXPECT_EQ("Internal error, cannot dynamic cast", error_of([&] { prm.write_scalar("n", 1); }));
}

// A failed assertion ends the process with status 1, so the statement runs in a child. GoogleTest
// runs suites whose names end in DeathTest before the others.
TEST(PrmWriterDeathTest, WriteWithoutHandlerIsABrokenInvariant)
{
    EXPECT_EXIT(
        {
            PrmIo prm;
            prm.write_block_start("a");
        },
        testing::ExitedWithCode(1), "failed assertion `m_handler != 0`");
}

TEST(PrmWriterDeathTest, RealWithoutDigitsIsABrokenInvariant)
{
    // The stream is made inside the statement, so it belongs to the child alone. The value is an
    // ordinary defined real, which leaves the zero digit count as the only cause.
    EXPECT_EXIT(
        {
            OutputStream output(new BufferOutputStream(StreamProperties()));
            PrmIo prm(&output, "h\n");
            prm.write_scalar("r", 1.5f, 0);
        },
        testing::ExitedWithCode(1), "failed assertion `prec > 0`");
}

}  // namespace
