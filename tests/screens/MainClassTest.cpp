// The program object's list of the intro's files against the screens as the
// intro plays them.
#include "MainClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/IntroFixtures.h"
#include "screens/StarsIntroScreen.h"
#include "support/TempDir.h"

namespace {

// A screen's files as text, one entry a file or directory with how it is
// decoded, in the order they are decoded.
std::vector<std::string> described(const ScreenFiles& files)
{
    std::vector<std::string> lines;
    for (const ScreenFiles::Sequence& sequence : files.sequences)
        lines.push_back(std::string("sequence ") + sequence.directory.c_str() + (sequence.colorKeyed ? " keyed " : " ")
                        + std::to_string(static_cast<int>(sequence.keeping)));
    for (const ScreenFiles::Picture& picture : files.pictures)
        lines.push_back(std::string("picture ") + picture.path.c_str() + (picture.keyed ? " keyed " : " ")
                        + std::to_string(picture.key));
    return lines;
}

TEST(MainClass, IntroFilesFollowTheScreensAsTheyPlay)
{
    TempDir dir;
    fixtures::writeDataSet(dir);
    fixtures::InDirectory inData(dir.path());
    fixtures::IntroRun run;
    std::vector<std::vector<std::string>> played;
    const GameContext* current = nullptr;
    // The whole fixture intro takes some hundred ticks; the bound only
    // keeps a screen that never hands over from looping for good.
    for (int tick = 0; tick < 5000 && dynamic_cast<StarsIntroScreen*>(run.program._context) == nullptr; ++tick) {
        if (run.program._context != current && run.program._context != nullptr) {
            current = run.program._context;
            played.push_back(described(current->declaredFiles()));
        }
        run.tick();
    }
    ASSERT_NE(dynamic_cast<StarsIntroScreen*>(run.program._context), nullptr);
    played.push_back(described(run.program._context->declaredFiles()));

    std::vector<std::vector<std::string>> listed;
    for (const ScreenFiles& files : MainClass::introFiles())
        listed.push_back(described(files));
    EXPECT_EQ(listed, played);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], std::vector<std::string>{"picture images/fonts.png 0"});
}

}  // namespace
