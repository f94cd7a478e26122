// The program itself on broken data sets: an error at start-up is reported by
// the main routine; one raised on the refresh timer's thread (a get-ready
// item missing, met when the text screen hands over after 22.5 s) is
// reported the same way and the process ends with status 0, without a crash
// or a hang.
#include <gtest/gtest.h>

#include <regex>

#include "screens/IntroFixtures.h"

namespace {

const std::string PROGRAM = fixtures::buildPath("quillbright");

// The "** Error: " line with its message, after the thread number that the
// diagnostics carry once several threads have traced.
bool hasErrorLine(const std::string& err, const std::string& text)
{
    std::string quoted;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            quoted += '\\';
        quoted += c;
    }
    return std::regex_search(err, std::regex("(^|\n)([0-9]+: )?\\*\\* Error: " + quoted + "\n"));
}

TEST(ProgramErrors, MissingFontSheetIsReportedAtStartUp)
{
    TempDir dir;
    fixtures::DataSet options;
    options.font = false;
    fixtures::writeDataSet(dir, options);
    const fixtures::Run run = fixtures::runIn(dir.path(), PROGRAM, 30);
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
    EXPECT_TRUE(hasErrorLine(run.err, "cap(AnimatedSequence)::AnimatedSequence: \"images/intro/cap\" is not a valid directory"))
        << run.err;
}

}  // namespace
