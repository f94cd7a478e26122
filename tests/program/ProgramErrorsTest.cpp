// The program itself on broken data sets: an error at start-up is reported by
// the main routine; one raised on the refresh timer's thread (a get-ready
// item missing, met when the text screen hands over after 22.5 s) is
// reported the same way and the process ends with status 0, without a crash
// or a hang.
#include <gtest/gtest.h>

#include <filesystem>

#include "program/ProgramRuns.h"
#include "screens/IntroFixtures.h"

namespace {

const std::string PROGRAM = fixtures::buildPath("quillbright");

// The "** Error: " line with its message, after the thread number that the
// diagnostics carry once several threads have traced.
bool hasErrorLine(const std::string& err, const std::string& text)
{
    size_t from = 0;
    while (from < err.size()) {
        size_t end = err.find('\n', from);
        if (end == std::string::npos)
            end = err.size();
        std::string line = err.substr(from, end - from);
        const size_t digits = line.find_first_not_of("0123456789");
        if (digits != std::string::npos && digits > 0 && line.compare(digits, 2, ": ") == 0)
            line.erase(0, digits + 2);
        if (line == "** Error: " + text)
            return true;
        from = end + 1;
    }
    return false;
}

TEST(ProgramErrors, MissingFontSheetIsReportedAtStartUp)
{
    TempDir dir;
    fixtures::DataSet options;
    options.font = false;
    fixtures::writeDataSet(dir, options);
    // A copy of the program with no data set beside it or installed above it:
    // the build's own would otherwise be found after the working directory.
    const std::string alone = dir.make_dir("alone") + "/quillbright";
    std::filesystem::copy_file(PROGRAM, alone);
    const fixtures::Run run = fixtures::runIn(dir.path(), alone, 30);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(hasErrorLine(run.err, "(ImageFrame)::load: cannot load \"images/fonts.png\"")) << run.err;
}

TEST(ProgramErrors, MissingItemOnTheTimerThreadEndsTheProgram)
{
    TempDir dir;
    fixtures::DataSet options;
    options.missingItem = "cap";
    fixtures::writeDataSet(dir, options);
    const fixtures::Run run = fixtures::runIn(dir.path(), PROGRAM, 120);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(
        hasErrorLine(run.err, "cap(AnimatedSequence)::AnimatedSequence: \"images/intro/cap\" is not a valid directory"))
        << run.err;
}

}  // namespace
