// Timed events, fades and the screen base: level tables tick by tick, the
// edge cases of arming and timing out, the walk over the event list, and the
// hand-over of one screen to the next through the program's refresh tick.
#include "sys/TimerEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "screens/FadeInEvent.h"
#include "screens/FadeOutEvent.h"
#include "screens/GameContext.h"
#include "screens/GetReadyIntroScreen.h"
#include "screens/IntroFixtures.h"
#include "support/CaseName.h"

namespace {

struct FadeCase {
    const char* name;
    bool fadeIn;
    int start;
    int duration;
    int firstActiveTick;      // the first tick after which the fade is active
    std::vector<int> levels;  // from that tick on, one per tick while active
    int doneTick;
};

using case_rows::operator<<;

class FadeLevels : public testing::TestWithParam<FadeCase> {};

TEST_P(FadeLevels, FollowTheTable)
{
    const FadeCase& c = GetParam();
    std::unique_ptr<FadeEvent> fade;
    if (c.fadeIn)
        fade.reset(new FadeInEvent(c.duration));
    else
        fade.reset(new FadeOutEvent(c.start, c.duration));
    for (int tick = 1; tick <= c.doneTick; ++tick) {
        const bool done = fade->advance(50);
        EXPECT_EQ(done, tick == c.doneTick) << "tick " << tick;
        const int k = tick - c.firstActiveTick;
        const bool active = !done && k >= 0;
        EXPECT_EQ(fade->isActive(), active) << "tick " << tick;
        if (active && k < static_cast<int>(c.levels.size())) {
            EXPECT_EQ(fade->_level, c.levels[static_cast<size_t>(k)]) << "tick " << tick;
        }
    }
    EXPECT_EQ(c.firstActiveTick + static_cast<int>(c.levels.size()), c.doneTick) << "the table itself";
}

// clang-format off
const FadeCase kFades[] = {
    {"in_250", true, 0, 250, 1, {51, 102, 153, 204}, 5},
    {"out_250_for_250", false, 250, 250, 5, {255, 204, 153, 102, 51}, 10},
    {"in_150", true, 0, 150, 1, {85, 170}, 3},
    {"in_1000", true, 0, 1000, 1,
     {12, 25, 38, 51, 63, 76, 89, 102, 114, 127, 140, 153, 165, 178, 191, 204, 216, 229, 242}, 20},
    {"out_1000_for_1000", false, 1000, 1000, 20,
     {255, 243, 230, 217, 204, 192, 179, 166, 153, 141, 128, 115, 102, 90, 77, 64, 51, 39, 26, 13}, 40},
    {"out_4000_for_500", false, 4000, 500, 80, {255, 230, 204, 179, 153, 128, 102, 77, 51, 26}, 90},
    {"out_150_for_150", false, 150, 150, 3, {255, 170, 85}, 6},
    {"default_out_times_out_at_once", false, 1, 0, 1, {}, 1},
    {"in_0_times_out_at_once", true, 0, 0, 1, {}, 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Fades, FadeLevels, testing::ValuesIn(kFades), CaseName());

TEST(Fades, ArmedFadeInIsActiveAtLevelZeroBeforeItsFirstTick)
{
    FadeInEvent fade(250);
    EXPECT_TRUE(fade.isActive());
    EXPECT_EQ(fade._level, 0);
    FadeOutEvent later(250, 250);
    EXPECT_FALSE(later.isActive());
}

TEST(Fades, DefaultFadeOutNeverComputesALevel)
{
    FadeOutEvent fade;
    EXPECT_EQ(fade._start, 1);
    EXPECT_EQ(fade._duration, 0);
    EXPECT_TRUE(fade.advance(50));
    EXPECT_EQ(fade._level, 0);
    EXPECT_FALSE(fade.isActive());
}

TEST(Fades, AssigningAFreshFadeReArmsIt)
{
    FadeInEvent fade(250);
    for (int tick = 0; tick < 5; ++tick)
        fade.advance(50);
    ASSERT_TRUE(fade._done);
    EXPECT_EQ(fade._level, 204);  // the last update's level stays after the timeout
    fade = FadeInEvent(1000);
    EXPECT_FALSE(fade._done);
    EXPECT_EQ(fade._time, 0);
    EXPECT_EQ(fade._level, 0);
    EXPECT_EQ(fade._duration, 1000);
}

TEST(Fades, ClassNames)
{
    EXPECT_EQ(FadeInEvent(1).class_name(), MyString("FadeInEvent"));
    EXPECT_EQ(FadeOutEvent().class_name(), MyString("FadeOutEvent"));
}

// An event that records its callbacks, and the method entry each ran under.
class Recorder : public TimerEvent {
public:
    Recorder(std::vector<std::string>& log, const std::string& tag, int start, int duration)
        : TimerEvent(start, duration), _log(log), _tag(tag)
    {
    }
    void on_timeout() override { record("timeout"); }
    void on_update(int elapsed) override { record("update " + std::to_string(elapsed)); }

private:
    void record(const std::string& what)
    {
        _log.push_back(_tag + " " + what + " in " + current_entry_point().m_function + " at " + std::to_string(_time));
    }
    std::vector<std::string>& _log;
    std::string _tag;
};

// A screen whose refresh runs a hook and returns the successor it is given.
class ScriptedScreen : public GameContext {
public:
    void start() override { ++starts; }
    GameContext* refresh(int elapsed) override
    {
        ++refreshes;
        lastElapsed = elapsed;
        if (onRefresh)
            onRefresh(*this);
        GameContext* next = successor;
        successor = nullptr;
        return next;
    }
    ~ScriptedScreen() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }

    std::function<void(ScriptedScreen&)> onRefresh;
    GameContext* successor = nullptr;
    bool* deleted = nullptr;
    int starts = 0;
    int refreshes = 0;
    int lastElapsed = 0;
};

TEST(GameContext, EventsTimingOutTogetherAllLeaveInListOrder)
{
    std::vector<std::string> log;
    Recorder a(log, "a", 0, 100), b(log, "b", 50, 50), c(log, "c", 100, 0), d(log, "d", 0, 1000);
    ScriptedScreen screen;
    for (TimerEvent* event : {static_cast<TimerEvent*>(&a), static_cast<TimerEvent*>(&b), static_cast<TimerEvent*>(&c),
                              static_cast<TimerEvent*>(&d)})
        screen.addEvent(event);
    screen.tick(50);
    screen.tick(50);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "a update 50 in on_update at 50",
                       "b update 50 in on_update at 50",
                       "d update 50 in on_update at 50",
                       "a timeout in on_timeout at 100",
                       "b timeout in on_timeout at 100",
                       "c timeout in on_timeout at 100",
                       "d update 50 in on_update at 100",
                   }));
    ASSERT_EQ(screen._events.size(), 1u);
    EXPECT_EQ(screen._events.front(), &d);
    EXPECT_EQ(screen.refreshes, 2);
    EXPECT_EQ(screen.lastElapsed, 50);
}

TEST(GameContext, EventsAddedDuringRefreshStartInTheNextTick)
{
    FadeInEvent fade(250);
    ScriptedScreen screen;
    int seenTime = -1;
    screen.onRefresh = [&](ScriptedScreen& self) {
        if (self.refreshes == 1)
            self.addEvent(&fade);
        seenTime = fade._time;
    };
    screen.tick(50);
    EXPECT_EQ(seenTime, 0);
    EXPECT_TRUE(fade.isActive());
    EXPECT_EQ(fade._level, 0);
    screen.tick(50);
    EXPECT_EQ(seenTime, 50);
    EXPECT_EQ(fade._level, 51);
}

TEST(GameContext, AttachSetsTheSurfaceThenStarts)
{
    ScriptedScreen screen;
    fixtures::SurfaceHolder surface(fixtures::windowLikeSurface(4, 4));
    EXPECT_EQ(screen._screen, nullptr);
    screen.attach(surface);
    EXPECT_EQ(screen._screen, surface.surface);
    EXPECT_EQ(screen.starts, 1);
    EXPECT_EQ(screen.class_name(), MyString("GameContext"));
}

// The hand-over through the program's own refresh tick, with screens of the
// test's own in place of the intro's first one.
class HandOver : public testing::Test {
protected:
    HandOver() : _inData((fixtures::writeDataSet(_dir), _dir.path()))
    {
        program.startIntro(false);
        delete program._context;
        program._context = nullptr;
    }
    TempDir _dir;
    fixtures::InDirectory _inData;
    fixtures::DummyVideo _video;  // before the program: it outlives its surfaces
    MainClass program;
};

TEST_F(HandOver, SuccessorReplacesTheScreenInsideTheTick)
{
    bool firstDeleted = false;
    auto* first = new ScriptedScreen;
    first->deleted = &firstDeleted;
    auto* second = new ScriptedScreen;
    program._context = first;
    first->attach(program._screen);
    // The old screen's last picture is what the hand-over tick presents.
    first->onRefresh = [](ScriptedScreen& self) { SDL_FillRect(self._screen, nullptr, 0x123456); };
    first->successor = second;
    second->onRefresh = [](ScriptedScreen& self) { SDL_FillRect(self._screen, nullptr, 0x654321); };

    program.tick(MainClass::REFRESH_PERIOD_MS);
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(program._context, second);
    EXPECT_EQ(second->_screen, program._screen);
    EXPECT_EQ(second->starts, 1);
    EXPECT_EQ(second->refreshes, 0);
    EXPECT_EQ(fixtures::rgbAt(program._screen, 5, 5), 0x123456u);

    program.tick(MainClass::REFRESH_PERIOD_MS);
    EXPECT_EQ(second->refreshes, 1);
    EXPECT_EQ(second->lastElapsed, 50);
    EXPECT_EQ(fixtures::rgbAt(program._screen, 5, 5), 0x654321u);
}

TEST_F(HandOver, ScreenReturningNullStaysCurrent)
{
    auto* only = new ScriptedScreen;
    program._context = only;
    only->attach(program._screen);
    for (int tick = 0; tick < 200; ++tick)
        program.tick(MainClass::REFRESH_PERIOD_MS);
    EXPECT_EQ(program._context, only);
    EXPECT_EQ(only->refreshes, 200);
    EXPECT_EQ(only->starts, 1);
}

// Without a worker the shell decodes the next screen's files itself, when it
// has time; a hand-over that comes first holds: no screen ticks, the picture
// stays, and once the files are decoded the intro goes on where it stood,
// every picture as without the hold.
TEST(HandOverStepped, HoldsUntilTheNextScreensFilesAreDecoded)
{
    TempDir dir;
    fixtures::writeDataSet(dir);
    fixtures::InDirectory inData(dir.path());
    auto picture = [](const fixtures::IntroRun& run) {
        const SDL_Surface* window = run.window();
        const Uint8* pixels = static_cast<const Uint8*>(window->pixels);
        return std::vector<Uint8>(pixels, pixels + window->pitch * window->h);
    };
    std::vector<std::vector<Uint8>> expected;
    {
        fixtures::IntroRun run;
        run.tickTo(450);
        for (int tick = 451; tick <= 460; ++tick) {
            run.tick();
            expected.push_back(picture(run));
        }
    }
    fixtures::IntroRun run(MainClass::Decoding::stepped);
    run.tickTo(451);  // nothing decoded ahead: the text screen has handed over
    EXPECT_EQ(run.program._context, nullptr) << "the get-ready screen waits for its files";
    EXPECT_FALSE(run.program.nextScreenDecoded());
    EXPECT_EQ(picture(run), expected[0]);
    for (int held = 0; held < 5; ++held) {
        run.tick();
        EXPECT_EQ(picture(run), expected[0]) << "held tick " << held;
    }
    EXPECT_EQ(run.program.nextPathToDecode(), MyString("images/intro/shoe"));
    while (run.program.decodeStep()) {
    }
    EXPECT_TRUE(run.program.nextScreenDecoded());
    run.tick();  // the get-ready screen starts; the picture is still the text screen's last
    EXPECT_NE(dynamic_cast<GetReadyIntroScreen*>(run.program._context), nullptr);
    EXPECT_EQ(picture(run), expected[0]);
    for (size_t k = 1; k < expected.size(); ++k) {
        run.tick();
        EXPECT_EQ(picture(run), expected[k]) << "tick " << 451 + k << " of the intro";
    }
}

}  // namespace
