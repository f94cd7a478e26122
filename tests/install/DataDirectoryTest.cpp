// DataDirectory: the order of the places looked in for the data set, and what
// counts as one (only the generator's marker), over trees of build and install
// layouts made in a temporary directory.
#include "DataDirectory.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/CaseName.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

// The directory as the system resolves it, for comparing with getcwd.
std::string resolved(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    const std::string result = real != nullptr ? real : "";
    free(real);
    return result;
}

std::string current()
{
    std::vector<char> buffer(4096);
    return getcwd(buffer.data(), buffer.size()) != nullptr ? buffer.data() : "";
}

// Runs the test body in another working directory and returns to the first.
class InDirectory {
public:
    explicit InDirectory(const std::string& path) : m_previous(current()) { EXPECT_EQ(0, chdir(path.c_str())); }
    ~InDirectory() { EXPECT_EQ(0, chdir(m_previous.c_str())); }

private:
    std::string m_previous;
};

// The executable is tree/bin/quillbright (it need not exist); the program
// starts in "start". The places in the order they are looked in.
const char* const PLACES[] = {"start", "tree/bin/data", "tree/share/quillbright", "tree/share/games/quillbright"};

// What a place holds.
enum Holds {
    NOTHING,
    DATA_SET,      // the marker, as the generator writes it
    FONT_SHEET,    // images/fonts.png only: another program's folder
    MARKER_DIR,    // a directory where the marker should be
    MARKER_FIFO,   // a named pipe where the marker should be (never opened)
    OTHER_FORMAT,  // a marker of another format
};

std::string markerText()
{
    return std::string(DataDirectory::MARKER_TEXT) + "\n";
}

void fill(const TempDir& dir, const std::string& place, Holds holds)
{
    ASSERT_EQ(0, system(("mkdir -p '" + dir.file(place) + "/images'").c_str()));
    const std::string marker = place + "/" + DataDirectory::MARKER;
    switch (holds) {
    case NOTHING: break;
    case DATA_SET: dir.write_file(marker, markerText()); break;
    case FONT_SHEET: dir.write_file(place + "/images/fonts.png", "png"); break;
    case MARKER_DIR: dir.make_dir(marker); break;
    case MARKER_FIFO: ASSERT_EQ(0, mkfifo(dir.file(marker).c_str(), 0600)); break;
    case OTHER_FORMAT: dir.write_file(marker, "Quillbright data set, format 2\n"); break;
    }
}

struct SearchCase {
    std::string name;
    Holds places[4];       // start, beside, installed, installed as a game
    const char* expected;  // one of PLACES, or null when none holds it
};

using case_rows::operator<<;

class DataDirectorySearch : public testing::TestWithParam<SearchCase> {};

TEST_P(DataDirectorySearch, ChangesToTheFirstHolder)
{
    const SearchCase& c = GetParam();
    TempDir dir;
    for (int i = 0; i < 4; ++i)
        fill(dir, PLACES[i], c.places[i]);
    const std::string start = resolved(dir.file("start"));
    InDirectory inStart(start);

    // A marker of another format is passed over with a warning (checked below).
    OutputCapture warnings(stderr);
    DataDirectory search;
    const MyString chosen = search.changeToDataSet(MyString(dir.file("tree/bin/quillbright").c_str()));
    warnings.text();

    const std::string expected = c.expected != nullptr ? resolved(dir.file(c.expected)) : "";
    EXPECT_EQ(expected, chosen.c_str());
    EXPECT_EQ(c.expected != nullptr ? expected : start, current());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Order, DataDirectorySearch, testing::Values(
    SearchCase{"working_directory_first",      {DATA_SET,     DATA_SET,    DATA_SET,    DATA_SET}, "start"},
    SearchCase{"beside_the_executable",        {NOTHING,      DATA_SET,    DATA_SET,    DATA_SET}, "tree/bin/data"},
    SearchCase{"installed_share_directory",    {NOTHING,      NOTHING,     DATA_SET,    DATA_SET}, "tree/share/quillbright"},
    SearchCase{"installed_as_a_game",          {NOTHING,      NOTHING,     NOTHING,     DATA_SET}, "tree/share/games/quillbright"},
    SearchCase{"font_sheet_alone_is_no_data",  {FONT_SHEET,   FONT_SHEET,  NOTHING,     DATA_SET}, "tree/share/games/quillbright"},
    SearchCase{"marker_directory_is_no_data",  {MARKER_DIR,   MARKER_DIR,  DATA_SET,    NOTHING},  "tree/share/quillbright"},
    SearchCase{"marker_pipe_is_not_opened",    {MARKER_FIFO,  DATA_SET,    NOTHING,     NOTHING},  "tree/bin/data"},
    SearchCase{"other_format_is_passed_over",  {OTHER_FORMAT, OTHER_FORMAT, DATA_SET,   NOTHING},  "tree/share/quillbright"},
    SearchCase{"none_stays_in_place",          {NOTHING,      NOTHING,     NOTHING,     NOTHING},  nullptr},
    SearchCase{"no_marker_anywhere_stays",     {FONT_SHEET,   MARKER_DIR,  OTHER_FORMAT, FONT_SHEET}, nullptr}),
    CaseName());
// clang-format on

TEST(DataDirectory, WarnsAboutAMarkerOfAnotherFormat)
{
    TempDir dir;
    fill(dir, "start", OTHER_FORMAT);
    InDirectory inTemp(dir.file("start"));
    OutputCapture err(stderr);
    DataDirectory().changeToDataSet("");
    EXPECT_EQ("** Warning: (DataDirectory)::changeToDataSet: passed over \".\": its data set marker reads "
              "\"Quillbright data set, format 2\", this program reads \"Quillbright data set, format 1\"\n"
              "** Warning: (DataDirectory)::changeToDataSet: no data set (a folder holding \"quillbright-data\") in \""
                  + resolved(dir.file("start")) + "\"\n",
              err.text());
}

TEST(DataDirectory, RelativeExecutablePathIsTakenFromTheWorkingDirectory)
{
    TempDir dir;
    fill(dir, "bin/data", DATA_SET);
    InDirectory inTemp(dir.path());

    const MyString chosen = DataDirectory().changeToDataSet("bin/quillbright");
    EXPECT_EQ(resolved(dir.file("bin/data")), chosen.c_str());
}

TEST(DataDirectory, WithoutAnExecutablePathOnlyTheWorkingDirectoryCounts)
{
    TempDir dir;
    InDirectory inTemp(dir.path());
    EXPECT_STREQ("", DataDirectory().changeToDataSet("").c_str());
    EXPECT_EQ(resolved(dir.path()), current());
}

// The choice is one trace line: silent at level 0, printed at any level above.
TEST(DataDirectory, NamesTheChosenDirectoryInOneTraceLine)
{
    TempDir dir;
    fill(dir, ".", DATA_SET);
    InDirectory inTemp(dir.path());
    const std::string here = resolved(dir.path());

    OutputCapture quiet(stdout);
    DataDirectory().changeToDataSet("/nowhere/quillbright");
    EXPECT_EQ("", quiet.text());

    DataDirectory traced;
    traced.set_debug_level(1);
    OutputCapture out(stdout);
    traced.changeToDataSet("/nowhere/quillbright");
    EXPECT_EQ("(DataDirectory)::changeToDataSet: data set in \"" + here + "\"\n", out.text());
}

// Nothing holds the data set: one warning names every place looked in, in
// order (only the working directory without an executable's path).
TEST(DataDirectory, NamesWhereItLookedWhenNothingHoldsTheDataSet)
{
    TempDir dir;
    InDirectory inTemp(dir.path());
    const std::string lead = "** Warning: (DataDirectory)::changeToDataSet: no data set (a folder holding "
                             "\"quillbright-data\") in \""
                             + resolved(dir.path()) + "\"";

    OutputCapture err(stderr);
    DataDirectory().changeToDataSet("/nowhere/bin/quillbright");
    EXPECT_EQ(lead
                  + ", \"/nowhere/bin/data\", \"/nowhere/bin/../share/quillbright\" nor "
                    "\"/nowhere/bin/../share/games/quillbright\"\n",
              err.text());

    OutputCapture alone(stderr);
    DataDirectory().changeToDataSet("");
    EXPECT_EQ(lead + "\n", alone.text());
}

}  // namespace
