// DataDirectory: the order of the places looked in for the data set, over
// trees of build and install layouts made in a temporary directory.
#include "DataDirectory.h"

#include <gtest/gtest.h>
#include <stdlib.h>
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

// Where a fixture puts a data set, relative to the temporary directory: the
// executable is tree/bin/quillbright (it need not exist), the program starts
// in "start".
enum Place { START = 1, BESIDE = 2, INSTALLED = 4 };

const char* const DIRECTORIES[] = {"start", "tree/bin/data", "tree/share/quillbright"};

struct SearchCase {
    std::string name;
    int holders;            // Place bits: where a real data set lies
    int markerDirectories;  // Place bits: where images/fonts.png is a directory
    const char* expected;   // one of DIRECTORIES, or null when none holds it
};

using case_rows::operator<<;

class DataDirectorySearch : public testing::TestWithParam<SearchCase> {};

TEST_P(DataDirectorySearch, ChangesToTheFirstHolder)
{
    const SearchCase& c = GetParam();
    TempDir dir;
    for (int i = 0; i < 3; ++i) {
        const std::string base = dir.file(DIRECTORIES[i]);
        ASSERT_EQ(0, system(("mkdir -p '" + base + "/images'").c_str()));
        if (c.holders & (1 << i))
            dir.write_file(std::string(DIRECTORIES[i]) + "/images/fonts.png", "png");
        if (c.markerDirectories & (1 << i))
            dir.make_dir(std::string(DIRECTORIES[i]) + "/images/fonts.png");
    }
    const std::string start = resolved(dir.file("start"));
    InDirectory inStart(start);

    DataDirectory search;
    const MyString chosen = search.changeToDataSet(MyString(dir.file("tree/bin/quillbright").c_str()));

    const std::string expected = c.expected != nullptr ? resolved(dir.file(c.expected)) : "";
    EXPECT_EQ(expected, chosen.c_str());
    EXPECT_EQ(c.expected != nullptr ? expected : start, current());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Order, DataDirectorySearch, testing::Values(
    SearchCase{"working_directory_first",      START | BESIDE | INSTALLED, 0,         "start"},
    SearchCase{"beside_the_executable",        BESIDE | INSTALLED,         0,         "tree/bin/data"},
    SearchCase{"installed_share_directory",    INSTALLED,                  0,         "tree/share/quillbright"},
    SearchCase{"marker_directory_is_no_data",  INSTALLED,                  START | BESIDE, "tree/share/quillbright"},
    SearchCase{"none_stays_in_place",          0,                          0,         nullptr},
    SearchCase{"only_directories_stays",       0,                          START | BESIDE | INSTALLED, nullptr}),
    CaseName());
// clang-format on

TEST(DataDirectory, RelativeExecutablePathIsTakenFromTheWorkingDirectory)
{
    TempDir dir;
    dir.make_dir("bin");
    dir.make_dir("bin/data");
    dir.make_dir("bin/data/images");
    dir.write_file("bin/data/images/fonts.png", "png");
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
    dir.make_dir("images");
    dir.write_file("images/fonts.png", "png");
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

TEST(DataDirectory, NamesWhereItLookedWhenNothingHoldsTheDataSet)
{
    TempDir dir;
    InDirectory inTemp(dir.path());
    DataDirectory traced;
    traced.set_debug_level(1);
    OutputCapture out(stdout);
    traced.changeToDataSet("/nowhere/quillbright");
    EXPECT_EQ("(DataDirectory)::changeToDataSet: no data set in \"" + resolved(dir.path())
                  + "\" nor beside \"/nowhere/quillbright\"\n",
              out.text());
}

}  // namespace
