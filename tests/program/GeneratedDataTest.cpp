// The whole intro on the build's generated data set, in-process through the
// program's refresh tick: every item at its computed place, the screens in
// their order, and the title screen staying current over the looping stars.
// Skipped when the data set has not been generated.
#include <gtest/gtest.h>

#include "program/ProgramRuns.h"
#include "screens/GetReadyIntroScreen.h"
#include "screens/IntroFixtures.h"
#include "screens/StarsIntroScreen.h"
#include "screens/TextIntroScreen.h"

namespace {

TEST(GeneratedData, IntroPlaysThroughToTheLoopingStars)
{
    const std::string data = fixtures::generatedDataSet();
    if (data.empty())
        GTEST_SKIP() << "no generated data set in " << QB_BUILD_DIR << "/data";
    fixtures::InDirectory inData(data);
    fixtures::IntroRun run;
    run.tickTo(450);
    ASSERT_NE(dynamic_cast<TextIntroScreen*>(run.program._context), nullptr);
    run.tick();
    auto* getReady = dynamic_cast<GetReadyIntroScreen*>(run.program._context);
    ASSERT_NE(getReady, nullptr) << "tick 451";
    const int centres[4][2] = {{563, 336}, {140, 240}, {352, 240}, {352, 144}};
    const char* names[4] = {"shoe", "vorkel", "hands", "cap"};
    int i = 0;
    int expectedTicks = 0;
    for (AnimatedSequence* item : getReady->_items) {
        EXPECT_EQ(item->name(), MyString(names[i]));
        EXPECT_EQ(item->_rect.x, centres[i][0] - item->_rect.w / 2) << names[i];
        EXPECT_EQ(item->_rect.y, centres[i][1] - item->_rect.h / 2) << names[i];
        expectedTicks += 60 + 4 * item->_count;
        ++i;
    }
    // An item of n frames takes 3000 + 200 n ms; the screen returns the next
    // one in its last tick.
    run.tickTo(451 + expectedTicks - 1);
    EXPECT_EQ(run.program._context, getReady);
    run.tick();
    auto* stars = dynamic_cast<StarsIntroScreen*>(run.program._context);
    ASSERT_NE(stars, nullptr) << "tick " << run.ticks;
    const int transitionTicks = 2 * stars->_transition->_count + 1;
    run.tickTo(run.ticks + 6 + transitionTicks + 2 * stars->_permanent->_count * 3);
    EXPECT_EQ(run.program._context, stars);
    EXPECT_TRUE(stars->_transition->_finished);
    EXPECT_FALSE(stars->_permanent->_finished);
}

}  // namespace
