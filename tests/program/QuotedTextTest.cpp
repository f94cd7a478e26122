// Texts the program quotes from files, file names and the environment reach
// the terminal with their control characters and invalid UTF-8 escaped: a
// hostile data set marker, a hostile folder name and a hostile driver name,
// run through the whole program. Nothing it writes holds a control byte but
// the line feeds that end its lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "DataDirectory.h"
#include "program/ProgramRuns.h"
#include "support/CaseName.h"

namespace {

const std::string PROGRAM = fixtures::buildPath("quillbright");
const std::string NO_FONT_SHEET = "(ImageFrame)::load: cannot load \"images/fonts.png\"";

// The first byte of text below 0x20 other than a line feed, or DEL, as its
// offset; -1 when there is none.
long controlByteAt(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F)
            return static_cast<long>(i);
    }
    return -1;
}

bool hasLine(const std::string& text, const std::string& line)
{
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// A copy of the program in a folder of its own inside dir, with nothing beside
// it: the build's own data set is not found from there.
std::string programAlone(const TempDir& dir, const std::string& folder)
{
    const std::string program = dir.make_dir(folder) + "/quillbright";
    std::filesystem::copy_file(PROGRAM, program);
    return program;
}

struct HostileMarker {
    std::string name;
    std::string bytes;  // the marker file's first line
    std::string shown;  // as the warning quotes it
};

using case_rows::operator<<;

class HostileMarkers : public testing::TestWithParam<HostileMarker> {};

TEST_P(HostileMarkers, AreQuotedEscaped)
{
    const HostileMarker& row = GetParam();
    TempDir dir;
    dir.write_file(DataDirectory::MARKER, row.bytes + "\n");
    const std::string program = programAlone(dir, "alone");
    const fixtures::Run run = fixtures::runIn(dir.path(), program, 30);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(hasLine(run.err, "** Warning: (DataDirectory)::changeToDataSet: passed over \".\": its data set marker "
                                 "reads \""
                                     + row.shown + "\", this program reads \"Quillbright data set, format 1\""))
        << run.err;
    EXPECT_TRUE(fixtures::hasErrorLine(run.err, NO_FONT_SHEET)) << run.err;
    EXPECT_EQ(controlByteAt(run.err), -1) << run.err;
}

const std::string kMarker = DataDirectory::MARKER_TEXT;

INSTANTIATE_TEST_SUITE_P(
    Markers, HostileMarkers,
    testing::Values(HostileMarker{"terminal_title_and_clear", "\033]2;INJECTED\007\033[2J",
                                  "\\x1b]2;INJECTED\\x07\\x1b[2J"},
                    HostileMarker{"carriage_return_at_the_end", kMarker + "\r", kMarker + "\\r"},
                    HostileMarker{"byte_order_mark", "\xEF\xBB\xBF" + kMarker, "\\u{feff}" + kMarker},
                    HostileMarker{"invalid_utf8", "Quillbright\xFF data\xC3", "Quillbright\\xff data\\xc3"},
                    HostileMarker{"nul", kMarker + std::string(1, '\0') + "2", kMarker + "\\x002"},
                    HostileMarker{"right_to_left_override",
                                  kMarker
                                      + "\xE2\x80\xAE"
                                        "1",
                                  kMarker + "\\u{202e}1"},
                    HostileMarker{"backslash", "C:\\data set", "C:\\data set"},
                    HostileMarker{"readable_utf8_stays",
                                  "\xC3\x9c"
                                  "bung",
                                  "\xC3\x9c"
                                  "bung"},
                    // Read as far as a line of the format's length and 64 more bytes.
                    HostileMarker{"very_long_line", std::string(5000, '\033'),
                                  [] {
                                      std::string shown;
                                      for (size_t i = 0; i < kMarker.size() + 64; ++i)
                                          shown += "\\x1b";
                                      return shown;
                                  }()}),
    CaseName());

// The folder the program lies in names the data set it passes over beside it.
TEST(QuotedText, HostileFolderNameIsQuotedEscaped)
{
    TempDir dir;
    const std::string folder = "bin\033[2J\r";
    const std::string program = programAlone(dir, folder);
    dir.make_dir(folder + "/data");
    dir.write_file(folder + "/data/" + DataDirectory::MARKER, "another format\n");
    const fixtures::Run run = fixtures::runIn(dir.path(), "'" + program + "'", 30);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(hasLine(run.err, "** Warning: (DataDirectory)::changeToDataSet: passed over \"" + dir.path()
                                     + "/bin\\x1b[2J\\r/data\": its data set marker reads \"another format\", this "
                                       "program reads \"Quillbright data set, format 1\""))
        << run.err;
    EXPECT_EQ(controlByteAt(run.err), -1) << run.err;
}

// The compatibility layer names the video driver it was asked for in its
// error text, which the program quotes.
TEST(QuotedText, HostileDriverNameFromTheEnvironmentIsEscaped)
{
    const char* const layer = "/usr/lib/x86_64-linux-gnu/sdl12-compat";
    if (access((std::string(layer) + "/libSDL-1.2.so.0").c_str(), R_OK) != 0)
        GTEST_SKIP() << "no SDL 1.2 compatibility layer";
    TempDir dir;
    const fixtures::Run run = fixtures::runIn(dir.path(),
                                              std::string("env LD_LIBRARY_PATH=") + layer
                                                  + " LSAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=\"$(printf "
                                                    "'\\033]2;X\\007x')\" "
                                                  + PROGRAM,
                                              30);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(hasLine(run.err, "Unable to initialize SDL: \\x1b]2;X\\x07x not available")) << run.err;
    EXPECT_EQ(controlByteAt(run.err), -1) << run.err;
}

}  // namespace
