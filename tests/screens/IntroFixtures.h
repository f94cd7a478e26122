// Fixtures of the screen suite: a small data set written in code, the intro
// run in-process through the program's own MainClass and refresh tick on the
// dummy video driver, and the expected picture of a text drawn with the font.
#ifndef QB_TESTS_SCREENS_INTROFIXTURES_H
#define QB_TESTS_SCREENS_INTROFIXTURES_H

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DataDirectory.h"
#include "MainClass.h"
#include "gfx/Fonts.h"
#include "gfx/ImageFixtures.h"
#include "screens/GameContext.h"
#include "support/TempDir.h"

namespace fixtures {

// The fixture's get-ready items, in showing order: sizes are odd where the
// half-size rounding shows, and every frame has its own colour.
struct FixtureItem {
    const char* name;
    int width;
    int height;
    int frames;
};

const FixtureItem ITEMS[] = {
    {"shoe", 21, 11, 1},
    {"vorkel", 30, 20, 2},
    {"hands", 17, 9, 3},
    {"cap", 40, 14, 4},
};

inline Uint32 itemColour(int item, int frame)
{
    return Uint32(0x30 + 0x30 * item) << 16 | Uint32(0x20 + 0x30 * frame) << 8 | 0x80;
}

const Uint32 TITLE_COLOUR = 0xC08040;
constexpr int TITLE_WIDTH = 100;
constexpr int TITLE_HEIGHT = 60;
const Uint32 TRANSITION_COLOURS[] = {0x000010, 0x000020, 0x000030};
const Uint32 PERMANENT_COLOURS[] = {0x001000, 0x002000};

// The title: black (transparent) on its left half, TITLE_COLOUR on the right.
inline bool titleOpaque(int x, int y)
{
    return x >= TITLE_WIDTH / 2 && x < TITLE_WIDTH && y < TITLE_HEIGHT;
}

struct DataSet {
    bool font = true;
    std::string missingItem;  // an item whose directory is left out
};

// Writes the data set into dir: the marker that makes it one, the test font
// sheet, the items, the title and the star fields (full-window frames of one
// colour each).
inline void writeDataSet(const TempDir& dir, const DataSet& options = DataSet())
{
    dir.write_file(DataDirectory::MARKER, std::string(DataDirectory::MARKER_TEXT) + "\n");
    dir.make_dir("images");
    dir.make_dir("images/intro");
    dir.make_dir("images/intro/stars");
    if (options.font)
        writeFontSheet(dir.file("images/fonts.png"), 10, 4);
    for (int i = 0; i < 4; ++i) {
        const FixtureItem& item = ITEMS[i];
        if (options.missingItem == item.name)
            continue;
        const std::string path = dir.make_dir(std::string("images/intro/") + item.name);
        for (int f = 0; f < item.frames; ++f)
            writeSolidPng(path + "/frame" + std::to_string(f) + ".png", item.width, item.height, itemColour(i, f));
    }
    std::vector<Uint32> title(TITLE_WIDTH * TITLE_HEIGHT);
    for (int y = 0; y < TITLE_HEIGHT; ++y)
        for (int x = 0; x < TITLE_WIDTH; ++x)
            title[static_cast<size_t>(y * TITLE_WIDTH + x)] = titleOpaque(x, y) ? TITLE_COLOUR : 0;
    writePng(dir.file("images/intro/title.png"), TITLE_WIDTH, TITLE_HEIGHT, title);
    const std::string transition = dir.make_dir("images/intro/stars/transition");
    for (int f = 0; f < 3; ++f)
        writeSolidPng(transition + "/t" + std::to_string(f) + ".png", 704, 480, TRANSITION_COLOURS[f]);
    const std::string permanent = dir.make_dir("images/intro/stars/permanent");
    for (int f = 0; f < 2; ++f)
        writeSolidPng(permanent + "/p" + std::to_string(f) + ".png", 704, 480, PERMANENT_COLOURS[f]);
}

// The multimedia layer's video part, started on the dummy driver for as
// long as the object lives.
struct DummyVideo {
    DummyVideo()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    ~DummyVideo() { SDL_Quit(); }
    DummyVideo(const DummyVideo&) = delete;
    DummyVideo& operator=(const DummyVideo&) = delete;
};

// The intro as the program plays it, in this process: the program's start-up
// without music, then refresh ticks of the nominal 50 ms driven back to back.
// Run in the data directory.
class IntroRun {
public:
    explicit IntroRun(MainClass::Decoding decoding = MainClass::Decoding::onWorker) : program(decoding)
    {
        program.startIntro(false);
        // The dummy driver paints a software mouse pointer into the window
        // surface; it is no part of the intro's picture.
        SDL_ShowCursor(SDL_DISABLE);
    }

    void tick()
    {
        program.tick(MainClass::REFRESH_PERIOD_MS);
        ++ticks;
    }
    void tickTo(int last)
    {
        while (ticks < last)
            tick();
    }
    SDL_Surface* window() const { return program._screen; }

    DummyVideo video;  // first: it outlives the program's surfaces
    MainClass program;
    int ticks = 0;
};

// Every pixel of the window: inside the 32 x 32 square of each character of
// each line (centred, lines 32 apart from y), ink where the font sheet in the
// working directory has black and paper elsewhere; outside every square,
// `outside`. Characters without a glyph leave their square as outside.
inline void expectText(SDL_Surface* window, const std::vector<std::string>& lines, int y, Uint32 ink, Uint32 paper,
                       Uint32 outside, const std::string& where)
{
    SurfaceHolder sheet(IMG_Load("images/fonts.png"));
    ASSERT_NE(sheet.surface, nullptr);
    const int columns = sheet->w / 32;
    std::vector<Uint32> expected(static_cast<size_t>(window->w * window->h), outside);
    for (size_t line = 0; line < lines.size(); ++line) {
        const std::string& text = lines[line];
        const int left = (window->w - 32 * static_cast<int>(text.size())) / 2;
        const int top = y + 32 * static_cast<int>(line);
        for (size_t i = 0; i < text.size(); ++i) {
            const char* found = std::strchr(FONT_CHARACTERS, text[i]);
            if (found == nullptr || text[i] == '\0')
                continue;
            const int cell = static_cast<int>(found - FONT_CHARACTERS);
            for (int cy = 0; cy < 32; ++cy)
                for (int cx = 0; cx < 32; ++cx) {
                    const bool isInk = rgbAt(sheet, (cell % columns) * 32 + cx, (cell / columns) * 32 + cy) == 0;
                    expected[static_cast<size_t>((top + cy) * window->w + left + 32 * static_cast<int>(i) + cx)] =
                        isInk ? ink : paper;
                }
        }
    }
    int wrong = 0;
    for (int py = 0; py < window->h; ++py)
        for (int px = 0; px < window->w; ++px) {
            const Uint32 want = expected[static_cast<size_t>(py * window->w + px)];
            const Uint32 got = rgbAt(window, px, py);
            if (got != want && ++wrong <= 3)
                ADD_FAILURE() << where << ": pixel " << px << "," << py << " is 0x" << std::hex << got
                              << ", expected 0x" << want;
        }
    EXPECT_EQ(wrong, 0) << where << ": wrong pixels";
}

// Counts the pixels of the window outside rect whose RGB is not colour.
inline int pixelsOutsideNot(SDL_Surface* window, const SDL_Rect& rect, Uint32 colour)
{
    int count = 0;
    for (int y = 0; y < window->h; ++y)
        for (int x = 0; x < window->w; ++x) {
            const bool inside = x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
            if (!inside && rgbAt(window, x, y) != colour)
                ++count;
        }
    return count;
}

}  // namespace fixtures

#endif
