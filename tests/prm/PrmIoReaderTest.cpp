// The reader's character, word and block level: separators, comments, quotes,
// word length, delimiters at the end of the file, the syntax errors with their
// file, line and position, scrambled files, ownership of the handler, and
// going back to a stored position.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "prm/PrmFixture.h"
#include "support/CaseName.h"
#include "sys/prm/PrmIo.h"

namespace {

// Short parameter texts go through temporary files or memory streams into a PrmIo, and the tests
// compare what comes back: values, words, line numbers or complete error texts. Tables hold the
// variants; a parameterized test runs each row, and error_of gives the error a read ends in as a
// string. The reader works one character ahead, so an expected position or line tells how far it
// has read, not where the last word ended. The reads within a test build on each other, because
// each one starts where the one before it stopped.
const char* const SIZES[] = {"width", "height"};

class PrmReaderFiles : public testing::Test {
protected:
    // Returns the path of the new file, which the tests need twice: to open the reader and to
    // build the expected error text. A test that needs two files at once has to pass a second
    // name.
    std::string write(const std::string& text, const std::string& name = "run.prm")
    {
        return m_temp.write_file(name, text);
    }

    // GoogleTest builds a new fixture object for each test, so each test has its own directory
    // object and the default name can be used again everywhere.
    TempDir m_temp;
};

// --- Syntax errors ---------------------------------------------------------------

struct ErrorCase {
    std::string name;
    std::string text;
    // Runs twice per row, on a reader of the plain file and on one of the scrambled file, so it
    // must keep no state between calls.
    std::function<void(PrmIo&)> read;
    std::string expected;  // "{file}" stands for the file's path
};

using case_rows::operator<<;

class PrmReaderError : public testing::TestWithParam<ErrorCase> {
protected:
    TempDir m_temp;
};

// The error and where it is shown; in the scrambled form of the same file
// every positioned error becomes the one message that shows no position.
TEST_P(PrmReaderError, ShowsWhereTheReadStopped)
{
    const ErrorCase& c = GetParam();
    const std::string path = m_temp.write_file("run.prm", c.text);
    PrmIo prm(path.c_str());
    // The reader is built outside error_of, so only an error of the read itself is compared here;
    // a failure to open would end the test instead.
    EXPECT_EQ(with_file(c.expected, path), error_of([&] { c.read(prm); }));

    // The scrambled file holds the same text, so the same read has to stop at the same place; only
    // the wording of the error may differ.
    const std::string secret = m_temp.write_file("secret.prm", scrambled(c.text));
    PrmIo scrambled_prm(secret.c_str());
    ASSERT_TRUE(scrambled_prm.scrambled());
    // A quote and a comma right after the path mark a message that goes on with line and position.
    // "syntax error, end of file "{file}" encountered" has no comma there, so it is expected
    // unchanged from the scrambled file.
    const bool positioned = c.expected.find("{file}\", ") != std::string::npos;
    const std::string expected = positioned ? "syntax error in file \"{file}\"" : c.expected;
    EXPECT_EQ(with_file(expected, secret), error_of([&] { c.read(scrambled_prm); }));
}

// The expected pos counts the bytes taken since the start of the file, not of the line, and
// includes the look-ahead character. For "( colour 1 )" the name ends at byte 8, but the reader
// has gone on over the blank to the "1", so the error says pos 10.
const ErrorCase kErrors[] = {
    {"no_blank_after_opening_parenthesis", "(width 10 )\n", [](PrmIo& p) { p.start_block_verify("width"); },
     "initial block delimiter error for \"width\" in file \"{file}\", line 1, pos 2"},
    {"no_opening_parenthesis_any_name", "width 10\n", [](PrmIo& p) { p.read_block_name(); },
     "initial block delimiter error  in file \"{file}\", line 1, pos 1"},
    {"no_opening_parenthesis_allowed_names", "width 10\n", [](PrmIo& p) { p.read_block_name(SIZES, 2); },
     "initial block delimiter error in file \"{file}\", line 1, pos 1"},
    {"name_not_allowed", "( colour 1 )\n", [](PrmIo& p) { p.read_block_name(SIZES, 2); },
     "block name read \"colour\" doesn't match one of the 2 following: \"width\",\"height\" in file \"{file}\", "
     "line 1, pos 10"},
    {"wrong_block_name", "( height 1 )\n", [](PrmIo& p) { p.start_block_verify("width"); },
     "read \"height\" instead of \"width\" in file \"{file}\", line 1, pos 10"},
    {"blank_where_a_word_starts", "( width \"\" 10 )\n",
     [](PrmIo& p) {
         char word[PrmIo::WORD_BUFFER_SIZE];
         p.start_block_verify("width");
         // The two quotes are dropped and give no character, so the blank behind them comes where
         // the word should start. Pos 12 is the "1" after that blank: 8 bytes up to the quotes, 2
         // quotes, the blank and the look-ahead.
         p.read_word(word, "width", false, false);
     },
     "blank found while reading width, in file \"{file}\", line 1, pos 12"},
    {"two_delimiters_in_a_row", "( ( width 10 ) )\n", [](PrmIo& p) { p.start_block_verify("width"); },
     "two block delimiters in a row while reading width, in file \"{file}\", line 1, pos 3"},
    {"quotes_do_not_make_a_parenthesis_a_word", "( \"(\" 10 )\n", [](PrmIo& p) { p.read_block_name(); },
     "two block delimiters in a row while reading any block name, in file \"{file}\", line 1, pos 4"},
    {"start_delimiter_inside_a_word", "( wid(th 10 )\n", [](PrmIo& p) { p.start_block_verify("width"); },
     "start block delimiter found while reading \"width\", in file \"{file}\", line 1, pos 6"},
    {"value_glued_to_closing_parenthesis", "( width 10)\n", [](PrmIo& p) { p.read_integer("width", false, 0); },
     "end block delimiter found while reading value for \"width\", in file \"{file}\", line 1, pos 11"},
    {"word_of_257_characters", "( " + std::string(257, 'a') + " 1 )\n", [](PrmIo& p) { p.read_block_name(); },
     "word too long in file \"{file}\", line 1, pos 259, while reading any block name, read \"" + std::string(256, 'a')
         + "\""},
    {"missing_closing_parenthesis", "( a\n  ( b yes )\n  ( c no )\n)\n",
     [](PrmIo& p) {
         p.start_block_verify("a");
         p.read_boolean("b");
         // The "( b yes )" block is read completely, then the parenthesis that opens "c" stands
         // where ")" is expected. It is byte 19: 4 bytes in the first line, 12 in the second, then
         // two blanks and the "(".
         p.end_block_verify();
     },
     "missing ')' or newline in file \"{file}\", line 3, pos 19"},
    {"closing_parenthesis_ends_the_file", "( a\n  ( b yes )\n)",
     [](PrmIo& p) {
         p.start_block_verify("a");
         p.read_boolean("b");
         // The ")" is there, as byte 17, but the file ends behind it. A closing parenthesis counts
         // only together with the separator that follows it.
         p.end_block_verify();
     },
     "missing ')' or newline in file \"{file}\", line 3, pos 17"},
    {"closing_parenthesis_and_blank_end_the_file", "( a\n  ( b yes )\n) ",
     [](PrmIo& p) {
         p.start_block_verify("a");
         p.read_boolean("b");
         // One blank more than in the row before, and still an error: at the very end of the file
         // a blank does not complete the parenthesis, a newline does. The blank is counted, so pos
         // is 18.
         p.end_block_verify();
     },
     "missing ')' or newline in file \"{file}\", line 3, pos 18"},
    {"scalar_ends_the_file", "( a 1 )", [](PrmIo& p) { p.read_integer("a", false, 0); },
     "end block delimiter error in file \"{file}\", line 1, pos 7"},
    // The newline that ends a comment is no separator: after the last
    // closing parenthesis of a file a comment needs one more line end.
    {"comment_after_the_last_parenthesis", "( a 1 ) ! done\n", [](PrmIo& p) { p.read_integer("a", false, 0); },
     "end block delimiter error in file \"{file}\", line 2, pos 15"},
    {"lines_count_inside_comments", "! head\n\n( a ! one\n! two\n  1 2 )\n",
     [](PrmIo& p) { p.read_integer("a", false, 0); }, "end block delimiter error in file \"{file}\", line 5, pos 29"},
    {"read_past_the_last_word", "1 2\n",
     [](PrmIo& p) {
         int value = 0;
         // The newline completes the "2", so the second extraction still succeeds and only the
         // third one meets the end of the file.
         p >> value >> value >> value;
     },
     "syntax error, end of file \"{file}\" encountered"},
    {"byte_255_ends_the_input", "( a\xff b )\n", [](PrmIo& p) { p.read_block_name(); },
     "syntax error, end of file \"{file}\" encountered"},
};

INSTANTIATE_TEST_SUITE_P(Reader, PrmReaderError, testing::ValuesIn(kErrors), CaseName());

TEST_F(PrmReaderFiles, MissingFileCannotBeOpened)
{
    const std::string path = m_temp.file("missing.prm");
    PrmIo prm;
    EXPECT_EQ("Cannot open file \"" + path + "\", No such file or directory",
              error_of([&] { prm.open(path.c_str()); }));
    // The handler of the failed open stays until the object is closed.
    EXPECT_TRUE(prm.has_handler());
    // A failed open leaves its handler behind, so even the same path is refused now. Only close
    // makes the object ready for another open.
    EXPECT_EQ("Descriptor already in use", error_of([&] { prm.open(path.c_str()); }));
    prm.close();
    const std::string existing = write("( a 1 )\n");
    prm.open(existing.c_str());
    EXPECT_EQ(1, prm.read_integer("a", false, 0));
}

TEST_F(PrmReaderFiles, FileConstructorPassesTheOpenErrorOn)
{
    const std::string path = m_temp.file("missing.prm");
    EXPECT_EQ("Cannot open file \"" + path + "\", No such file or directory",
              error_of([&] { PrmIo prm(path.c_str()); }));
}

TEST_F(PrmReaderFiles, OpenWhileReadingIsRefused)
{
    const std::string path = write("( a 1 )\n");
    PrmIo prm(path.c_str());
    EXPECT_EQ(path, prm.name().c_str());
    // The refusal does not depend on the path: the file that is already open is refused as well.
    EXPECT_EQ("Descriptor already in use", error_of([&] { prm.open(path.c_str()); }));
}

TEST_F(PrmReaderFiles, PositionTextNamesFileLineAndPosition)
{
    const std::string path = write("alpha beta\n");
    PrmIo prm(path.c_str());
    // Nothing has been read by the test yet, but opening has already taken the first byte as
    // look-ahead, hence pos 1 and not 0.
    EXPECT_EQ(" in file \"" + path + "\", line 1, pos 1", prm.position_text(false).c_str());
    char word[PrmIo::WORD_BUFFER_SIZE];
    prm.read_word(word, "a word", false, false);
    // Reading "alpha" also takes the blank and the "b" of the next word: 5 + 1 + 1 = 7. The
    // argument true adds "near" to the text.
    EXPECT_EQ(" in file \"" + path + "\", near line 1, pos 7", prm.position_text(true).c_str());
}

// --- Separators, comments, quotes and words ----------------------------------------

// Every way of spacing the four tokens of one scalar block.
struct SpacingCase {
    std::string name;
    std::string text;
};

class PrmReaderSpacing : public testing::TestWithParam<SpacingCase> {
protected:
    TempDir m_temp;
};

// The value alone would not show that the closing parenthesis and what follows it were taken. The
// second read does: it must find the end of the file and no leftover word. The scrambled copy then
// has to give the same value.
TEST_P(PrmReaderSpacing, ReadsTheSameScalar)
{
    const std::string plain = m_temp.write_file("plain.prm", GetParam().text);
    PrmIo prm(plain.c_str());
    EXPECT_EQ(10, prm.read_integer("width", false, 0));
    EXPECT_EQ("syntax error, end of file \"" + plain + "\" encountered", error_of([&] {
                  char word[PrmIo::WORD_BUFFER_SIZE];
                  prm.read_word(word, "the end", false, false);
              }));

    const std::string secret = m_temp.write_file("secret.prm", scrambled(GetParam().text));
    PrmIo scrambled_prm(secret.c_str());
    EXPECT_EQ(10, scrambled_prm.read_integer("width", false, 0));
}

// Each row has a newline behind the closing parenthesis that does not itself end a comment,
// because a scalar that ends the file needs one. Some literals are split because a hex escape
// takes every hex digit that follows: "\x1f10" would be one escape and not the byte 0x1f before
// the number 10.
const SpacingCase kSpacings[] = {
    {"single_blanks", "( width 10 )\n"},
    {"many_blanks", "(    width      10  )   \n"},
    {"tabs", "(\twidth\t10\t)\n"},
    {"newlines", "(\n\nwidth\n   10\n)\n"},
    {"comments_after_separators", "( width ! the width\n 10 )\n! done\n"},
    {"comment_right_after_opening", "( ! c\n width 10 )\n"},
    {"comment_lines_between", "(\n! one\n! two\nwidth\n! three\n10\n)\n"},
    {"header_comment", "! header\n\n( width 10 )\n"},
    {"crlf_line_ends", "( width\r\n 10\r\n)\r\n"},
    {"crlf_after_comment", "! header\r\n( width 10 )\r\n! done\r\n"},
    {"other_control_bytes", "(\x01width\x1f"
                            "10\x02)\n"},
    {"high_bytes_are_blanks", "(\x80width\xfe"
                              "10\xa0)\n"},
    {"blank_lines_at_the_end", "( width 10 )\n\n\n"},
    {"comment_without_newline_at_the_end", "( width 10 )\n! end"},
};

INSTANTIATE_TEST_SUITE_P(Reader, PrmReaderSpacing, testing::ValuesIn(kSpacings), CaseName());

// The words of a file, read one after another until the end of the file.
struct WordsCase {
    std::string name;
    std::string text;
    // Holds only complete words; one that the end of the file cuts off must not be listed.
    std::vector<std::string> words;
};

class PrmReaderWords : public testing::TestWithParam<WordsCase> {
protected:
    TempDir m_temp;
};

TEST_P(PrmReaderWords, SplitsTheText)
{
    const std::string path = m_temp.write_file("words.prm", GetParam().text);
    PrmIo prm(path.c_str());
    std::vector<std::string> words;
    const std::string error = error_of([&] {
        // The loop has no exit of its own: read_word leaves it with the end-of-file error. A word
        // is stored only after read_word has returned, so one that is cut short never gets into
        // the list.
        for (;;) {
            char word[PrmIo::WORD_BUFFER_SIZE];
            prm.read_word(word, "a word", false, false);
            words.push_back(word);
        }
    });
    EXPECT_EQ("syntax error, end of file \"" + path + "\" encountered", error);
    EXPECT_EQ(GetParam().words, words);
}

// A comment takes its newline with it, so "abc! comment", newline, "def" reads as the single word
// "abcdef", while a blank before the "!" separates the two. Quotes are dropped wherever they
// stand, and a run of blanks or newlines between them becomes one blank. Byte 197 is a character,
// unlike the bytes 128, 160 and 254 of the spacing rows; it stands behind an "a" here because as
// first byte of a file it marks the scrambled form. "a b" gives only "a", since the end of the
// file does not complete a word.
const WordsCase kWords[] = {
    {"comment_glues_a_word_to_the_next_line", "abc! comment\ndef\n", {"abcdef"}},
    {"blank_before_the_comment_separates", "abc ! comment\ndef\n", {"abc", "def"}},
    {"quoted_blanks_become_one", "\"two  blanks\"\n", {"two blanks"}},
    {"quotes_are_dropped", "ab\"c\"d \"e\"\n", {"abcd", "e"}},
    {"quoted_newlines_become_one_blank", "\"a\n\n b\"\n", {"a b"}},
    {"quoted_word_starting_with_blanks", "\"  a\"\n", {" a"}},
    {"quoted_parentheses_inside_a_word", "a\"(b)\"\n", {"a(b)"}},
    {"comment_inside_quotes", "\"a!comment\nb\" x\n", {"ab", "x"}},
    {"word_of_256_characters", std::string(256, 'w') + "\n", {std::string(256, 'w')}},
    {"carriage_return_alone_is_a_blank", "a\rb\n", {"a", "b"}},
    {"byte_197_is_a_character",
     "a\xc5"
     "b\n",
     {"a\xc5"
      "b"}},
    {"delete_is_a_character", "a\x7f\n", {"a\x7f"}},
    {"last_word_needs_a_newline", "a b", {"a"}},
    {"empty_file", "", {}},
    {"blanks_only", "   ", {}},
};

INSTANTIATE_TEST_SUITE_P(Reader, PrmReaderWords, testing::ValuesIn(kWords), CaseName());

TEST_F(PrmReaderFiles, LineCountsEveryNewline)
{
    const std::string path = write("a\n! one\n\nb ! two\n\n c\n");
    PrmIo prm(path.c_str());
    EXPECT_EQ(1, prm.current_line());
    char word[PrmIo::WORD_BUFFER_SIZE];
    prm.read_word(word, "a", false, false);
    // The separator after a word is read up to the next word.
    EXPECT_EQ(4, prm.current_line());
    prm.read_word(word, "b", false, false);
    EXPECT_EQ(6, prm.current_line());
    prm.read_word(word, "c", false, false);
    EXPECT_EQ(7, prm.current_line());
}

TEST_F(PrmReaderFiles, BlockNamesMatchWithoutRegardToCase)
{
    const std::string path = write("( DISPLAY\n  ( Width 3 )\n)\n( HEIGHT 4 )\n( Any 5 )\n");
    PrmIo prm(path.c_str());
    prm.start_block_verify("Display");
    EXPECT_EQ(3, prm.read_integer("width", false, 0));
    prm.end_block_verify();
    // The result is the index in the list, so "HEIGHT" gives 1, the place of "height" in SIZES.
    EXPECT_EQ(1, prm.read_block_name(SIZES, 2));
    // With a null name the read starts at the value, because read_block_name has already taken the
    // parenthesis and the name. It still takes the closing parenthesis, or the next
    // read_block_name would fail.
    EXPECT_EQ(4, prm.read_integer(nullptr, false, 0));
    // Without a list to match, the name comes back spelled as in the file.
    EXPECT_STREQ("Any", prm.read_block_name().c_str());
    EXPECT_EQ(5, prm.read_integer(nullptr, false, 0));
}

TEST_F(PrmReaderFiles, NullNameVerifiesNothing)
{
    const std::string path = write("( a 1 )\n");
    PrmIo prm(path.c_str());
    // A null name takes nothing from the input: the opening parenthesis is still there for
    // read_block_name.
    prm.start_block_verify(nullptr);
    EXPECT_STREQ("a", prm.read_block_name().c_str());
}

TEST_F(PrmReaderFiles, DelimitersNeedTheirSeparators)
{
    const std::string path = write("( a ) (b ) (\n");
    PrmIo prm(path.c_str());
    // The calls depend on their order. A false answer does not put back what was read, so each
    // call goes on behind the character that disappointed the one before it.
    EXPECT_TRUE(prm.expect_delimiter('('));
    EXPECT_FALSE(prm.expect_delimiter('('));  // "a" stands there, and is consumed
    EXPECT_TRUE(prm.expect_delimiter(')'));
    EXPECT_FALSE(prm.expect_delimiter('('));  // "(b": no separator after the delimiter
    EXPECT_FALSE(prm.expect_delimiter('('));  // " )": another delimiter
    EXPECT_TRUE(prm.expect_delimiter('('));   // the newline before the end separates
    EXPECT_EQ(PrmIo::END_OF_INPUT, prm.next_char());
}

// --- Scrambled files ---------------------------------------------------------------

TEST_F(PrmReaderFiles, ScrambledFileReadsAsItsPlainText)
{
    const std::string text = "! a comment with (parentheses)\n( name \"two  words\" )\r\n( count 12 )\n";
    const std::string path = write(scrambled(text));
    PrmIo prm(path.c_str());
    EXPECT_TRUE(prm.scrambled());
    // The header comment has parentheses and the line ends with a carriage return, so this also
    // shows that the text is unscrambled before comments, quotes and blanks are looked at.
    EXPECT_STREQ("two words", prm.read_string("name", false, nullptr).c_str());
    EXPECT_EQ(12, prm.read_integer("count", false, 0));
}

TEST_F(PrmReaderFiles, ScrambledFileHidesTheValueInItsErrors)
{
    const std::string path = write(scrambled("( count 12abc )\n"));
    PrmIo prm(path.c_str());
    // A plain file's error would show a position; here neither that nor the text "12abc" may
    // appear.
    EXPECT_EQ("syntax error in file \"" + path + "\"", error_of([&] { prm.read_integer("count", false, 0); }));
}

TEST_F(PrmReaderFiles, StreamedInputTakesTheFirstByteAsText)
{
    // No scramble detection and no line count on a caller's stream: the
    // marker is a character of the text.
    const std::string bytes = scrambled("( a 1 )\n");
    InputStream* input = memory_input(bytes);
    PrmIo prm(input);
    EXPECT_STREQ("Streamed Input PrmIo", prm.name().c_str());
    EXPECT_FALSE(prm.scrambled());
    EXPECT_EQ(-1, prm.current_line());
    // The 8 characters of the text and the marker make the 9 bytes in the name. The marker is
    // taken as a character that is no opening parenthesis, so the read stops at pos 1, and the
    // line is -1 because lines are not counted.
    EXPECT_EQ("initial block delimiter error  in file \"[input buffer, size 9]\", line -1, pos 1",
              error_of([&] { prm.read_block_name(); }));
    delete input;
}

// --- Ownership of the handler -------------------------------------------------------

TEST(PrmReaderOwnership, CallersStreamIsNeitherClosedNorDeleted)
{
    InputStream* input = memory_input("1 2\n");
    {
        // The inner block ends the reader's life before the stream is checked, so the checks below
        // cover its destructor as well as close.
        PrmIo prm(input);
        EXPECT_FALSE(prm.owns_handler());
        int value = 0;
        prm >> value;
        testing::internal::CaptureStderr();
        // On a stream it does not own, close only writes a warning. The handler stays in place, so
        // the next extraction goes on with the "2".
        prm.close();
        EXPECT_EQ("** Warning: Streamed Input PrmIo(PrmIo)::close: attempting to close a stream handler not "
                  "owned by this object\n",
                  testing::internal::GetCapturedStderr());
        prm >> value;
        EXPECT_EQ(2, value);
    }
    EXPECT_TRUE(input->is_open());
    // The reader has drawn both numbers and the newline from this very stream, so nothing is left
    // in it, although it is still open.
    EXPECT_EQ(-1, input->get());
    delete input;
}

TEST_F(PrmReaderFiles, OwningObjectClosesAndOpensAgain)
{
    const std::string first = write("( a 1 )\n", "first.prm");
    const std::string second = write("( b 2 )\n", "second.prm");
    PrmIo prm(first.c_str());
    EXPECT_TRUE(prm.owns_handler());
    prm.close();
    EXPECT_FALSE(prm.has_handler());
    prm.close();  // nothing left to close
    prm.open(second.c_str());
    EXPECT_EQ(second, prm.name().c_str());
    EXPECT_EQ(2, prm.read_integer("b", false, 0));
}

TEST_F(PrmReaderFiles, HandlerOfTheOtherKindIsRefused)
{
    OutputStream output(new BufferOutputStream(StreamProperties()));
    // The constructor accepts any stream; whether it can be read from is found out by the first
    // read, which is why only that call stands inside error_of.
    PrmIo prm(&output);
    EXPECT_EQ("Internal error, cannot dynamic cast", error_of([&] { prm.read_block_name(); }));
}

// A front end that is also a framework object names its class in the refusal.
class NamedOutput : public OutputStream, public Abortable {
public:
    NamedOutput() : OutputStream(new BufferOutputStream(StreamProperties())), Abortable("named") {}
    const MyString& class_name() const override
    {
        // Static because the method returns a reference, which has to stay valid after the call.
        static const MyString name("NamedOutput");
        return name;
    }
};

TEST_F(PrmReaderFiles, FrameworkHandlerOfTheOtherKindIsNamed)
{
    NamedOutput output;
    // The reader gets only a base pointer, so the class name in the message has to come from the
    // object itself at run time.
    PrmIo prm(static_cast<MyStream*>(&output));
    EXPECT_EQ("Internal error, cannot dynamic cast object of type \"NamedOutput\"",
              error_of([&] { prm.read_block_name(); }));
}

TEST(PrmReaderDeathTest, ReadWithoutHandlerIsABrokenInvariant)
{
    // EXPECT_EXIT runs the block in a child process, so the exit does not end the test program;
    // the exit code and the text on the error stream are both compared.
    EXPECT_EXIT(
        {
            PrmIo prm;
            prm.read_char();
        },
        testing::ExitedWithCode(1), "failed assertion `m_handler != 0`");
}

// --- Stored positions ------------------------------------------------------------------

// Two words read, a restore, and the same two words again on the same line;
// the position is stored while the first word's character waits as look-ahead.
void reads_the_same_words_again(PrmIo& prm)
{
    prm.start_block_verify("a");
    prm.store_position();
    const int line = prm.current_line();
    char first[PrmIo::WORD_BUFFER_SIZE];
    char second[PrmIo::WORD_BUFFER_SIZE];
    prm.read_word(first, "b", false, false);
    prm.read_word(second, "c", false, false);
    EXPECT_STREQ("b1", first);
    EXPECT_STREQ("c22", second);
    EXPECT_NE(line, prm.current_line());
    prm.restore_position();
    EXPECT_EQ(line, prm.current_line());
    prm.read_word(first, "b", false, false);
    prm.read_word(second, "c", false, false);
    EXPECT_STREQ("b1", first);
    EXPECT_STREQ("c22", second);
    // The closing parenthesis must still be found after the second pass, so the look-ahead is
    // right again too.
    prm.end_block_verify();
}

const char* const kStoredText = "( a\n  b1 c22\n\n)\n";

TEST_F(PrmReaderFiles, RestoreGoesBackToTheStoredWord)
{
    const std::string path = write(kStoredText);
    PrmIo prm(path.c_str());
    reads_the_same_words_again(prm);
}

TEST_F(PrmReaderFiles, RestoreInAScrambledFileRestoresTheKey)
{
    const std::string path = write(scrambled(kStoredText));
    PrmIo prm(path.c_str());
    // The key changes from byte to byte, so going back in the file without going back to the key
    // of that place would give other characters for the same bytes.
    reads_the_same_words_again(prm);
}

TEST(PrmReaderPosition, RestoreWithoutLookAhead)
{
    // Nothing is pushed back at the start of a caller's stream.
    // A memory stream that has met its end stays there after a seek, so the
    // words read stop short of it.
    InputStream* input = memory_input("one two three\n");
    PrmIo prm(input);
    prm.store_position();
    int ignored = 0;
    // The values do not matter, the extractions only move past "one" and "two". "three" stays
    // unread, which keeps the stream short of its end.
    prm >> ignored >> ignored;
    prm.restore_position();
    char word[PrmIo::WORD_BUFFER_SIZE];
    prm.read_word(word, "one", false, false);
    EXPECT_STREQ("one", word);
    delete input;
}

TEST_F(PrmReaderFiles, StoreInAnEmptyFile)
{
    // The end of the data that open pushed back took no byte: the stored
    // position is the start, not one before it.
    const std::string path = write("");
    PrmIo prm(path.c_str());
    prm.store_position();
    prm.restore_position();
    // After the restore the reader has to meet the end of the data again, just as it did on
    // opening.
    EXPECT_EQ(PrmIo::END_OF_INPUT, prm.next_char());
}

TEST(PrmReaderDeathTest, RestoreWithoutStoreIsABrokenInvariant)
{
    EXPECT_EXIT(
        {
            InputStream* input = memory_input("one\n");
            PrmIo prm(input);
            prm.restore_position();
        },
        testing::ExitedWithCode(1), "failed assertion `m_position_stored`");
}

// --- resolve_path -------------------------------------------------------------------

struct ResolveCase {
    std::string name;
    const char* file;
    const char* directory;
    const char* expected;
};

class PrmResolvePath : public testing::TestWithParam<ResolveCase> {};

TEST_P(PrmResolvePath, Resolves)
{
    EXPECT_STREQ(GetParam().expected, resolve_path(GetParam().file, GetParam().directory).c_str());
}

// The directory is put in front of relative names only, and "." or an empty directory adds no
// prefix, so "run.prm" stays as it is. An empty name stays empty and does not turn into the
// directory.
const ResolveCase kResolves[] = {
    {"relative_name_joins", "run.prm", "conf", "conf/run.prm"},
    {"current_directory_adds_nothing", "run.prm", ".", "run.prm"},
    {"empty_directory", "run.prm", "", "run.prm"},
    {"empty_name", "", "conf", ""},
    {"absolute_name", "/etc/run.prm", "conf", "/etc/run.prm"},
};

INSTANTIATE_TEST_SUITE_P(Paths, PrmResolvePath, testing::ValuesIn(kResolves), CaseName());

}  // namespace
