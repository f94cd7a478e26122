// The program itself on broken data sets: an error at start-up is reported by
// the main routine; one raised on the refresh timer's thread (a get-ready
// item missing or damaged, met when the text screen hands over after 22.5 s)
// is reported the same way. Either way the process ends with status 1,
// without a crash or a hang.
#include <gtest/gtest.h>

#include <filesystem>

#include "program/ProgramRuns.h"
#include "screens/IntroFixtures.h"
#include "support/CaseName.h"

namespace {

const std::string PROGRAM = fixtures::buildPath("quillbright");

struct BrokenDataSet {
    std::string name;
    fixtures::DataSet options;
    std::string damagedFile;  // overwritten with bytes that are no picture
    // A copy of the program with no data set beside it or installed above
    // it, started in / when the working directory holds nothing either:
    // the build's own data set would otherwise be found.
    bool programAlone;
    bool fromRoot;
    std::string error;
    int seconds;  // the bound on the run
};

using case_rows::operator<<;

class ProgramErrors : public testing::TestWithParam<BrokenDataSet> {};

TEST_P(ProgramErrors, AreReportedAndEndWithStatusOne)
{
    const BrokenDataSet& row = GetParam();
    TempDir dir;
    if (!row.fromRoot)
        fixtures::writeDataSet(dir, row.options);
    if (!row.damagedFile.empty())
        dir.write_file(row.damagedFile, "no picture at all");
    std::string program = PROGRAM;
    if (row.programAlone) {
        program = dir.make_dir("alone") + "/quillbright";
        std::filesystem::copy_file(PROGRAM, program);
    }
    const fixtures::Run run = fixtures::runIn(dir.path(), row.fromRoot ? "env -C / " + program : program, row.seconds);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(fixtures::hasErrorLine(run.err, row.error)) << run.err;
}

fixtures::DataSet without(bool font, const std::string& item)
{
    fixtures::DataSet options;
    options.font = font;
    options.missingItem = item;
    return options;
}

const std::string NO_FONT_SHEET = "(ImageFrame)::load: cannot load \"images/fonts.png\"";

INSTANTIATE_TEST_SUITE_P(
    Broken, ProgramErrors,
    testing::Values(
        BrokenDataSet{"font_sheet_missing", without(false, ""), "", true, false, NO_FONT_SHEET, 30},
        BrokenDataSet{"no_data_set_from_root", fixtures::DataSet(), "", true, true, NO_FONT_SHEET, 30},
        BrokenDataSet{"item_missing_on_the_timer_thread", without(true, "cap"), "", false, false,
                      "cap(AnimatedSequence)::AnimatedSequence: \"images/intro/cap\" is not a valid directory", 120},
        BrokenDataSet{"picture_damaged_on_the_timer_thread", fixtures::DataSet(), "images/intro/cap/frame0.png", false,
                      false, "(ImageFrame)::load: cannot load \"images/intro/cap/frame0.png\"", 120}),
    CaseName());

}  // namespace
