// GetReadyIntroScreen: the four items' places and timing. Runs on the
// refresh timer's thread, one tick at a time; no locking.
#include "screens/GetReadyIntroScreen.h"

#include "screens/StarsIntroScreen.h"
#include "sys/core/Assertion.h"

// Plays the items one at a time. Each tick advances the listed fades first; refresh then reads
// their state to choose between fading in, playing, fading out and moving on. A fade is re-armed
// only after it has timed out and left the event list, so it is never listed twice.
const MyString INTRO_IMAGE_DIRECTORY("images/intro");

namespace {

struct ItemPlace {
    const char* name;
    int centreXPercent;
    int centreYPercent;
};

const ItemPlace ITEMS[] = {
    {"shoe", 80, 70},
    {"vorkel", 20, 50},
    {"hands", 50, 50},
    {"cap", 50, 30},
};

constexpr int FRAME_MS = 200;
constexpr FrameKeeping ITEM_KEEPING = FrameKeeping::held;
constexpr int FADE_IN_MS = 1000;
// Counted from the tick in which the animation finishes.
constexpr int FADE_OUT_START_MS = 1000;
constexpr int FADE_OUT_MS = 1000;

// Takes the rectangle by value, so the fill cannot alter the item's own _rect.
void clearRect(SDL_Surface* surface, SDL_Rect rect)
{
    SDL_FillRect(surface, &rect, 0);
}

}  // namespace

GetReadyIntroScreen::GetReadyIntroScreen() : _current(_items.end()), _fadeIn(0), _fadeOutStarted(false) {}

GetReadyIntroScreen::~GetReadyIntroScreen()
{
    for (AnimatedSequence* item : _items)
        delete item;
}

// Names the same paths and frame keeping that start passes on; change the two together.
ScreenFiles GetReadyIntroScreen::files()
{
    ScreenFiles files;
    for (const ItemPlace& place : ITEMS)
        files.sequences.push_back({MyString::join_path(INTRO_IMAGE_DIRECTORY, place.name), false, ITEM_KEEPING});
    return files;
}

ScreenFiles GetReadyIntroScreen::declaredFiles() const
{
    return files();
}

// successorFiles also calls this and deletes the result, so construction must stay cheap.
GameContext* GetReadyIntroScreen::makeSuccessor() const
{
    return new StarsIntroScreen;
}

void GetReadyIntroScreen::start()
{
    set_debug_level(1);
    for (const ItemPlace& place : ITEMS) {
        const MyString path = MyString::join_path(INTRO_IMAGE_DIRECTORY, place.name);
        _items.push_back(new AnimatedSequence(path, FRAME_MS, 0, ITEM_KEEPING, _preloaded));
        AnimatedSequence& item = *_items.back();
        // The percentages place the centre: at 80 percent of a 640 wide window, a 100 wide item
        // starts at 512 - 50 = 462.
        item._rect.x = static_cast<Sint16>(_screen->w * place.centreXPercent / 100 - item._rect.w / 2);
        item._rect.y = static_cast<Sint16>(_screen->h * place.centreYPercent / 100 - item._rect.h / 2);
    }
    _current = _items.begin();
    startItem();
}

void GetReadyIntroScreen::startItem()
{
    _fadeIn = FadeInEvent(FADE_IN_MS);
    // _fadeOut still reads as done from the previous item; without this reset the new animation
    // would be skipped.
    _fadeOutStarted = false;
    addEvent(&_fadeIn);
}

GameContext* GetReadyIntroScreen::refresh(int elapsed)
{
    // The caller replaces this screen once it has handed over.
    QB_ASSERT(_current != _items.end());
    GameContext* successor = nullptr;
    // Drawn below even when _current moves on: the previous item's faint last
    // picture then stays on the cleared window.
    AnimatedSequence& item = **_current;
    if (_fadeIn.isActive()) {
        item._alpha = _fadeIn._level;
    } else if (_fadeOutStarted && _fadeOut._done) {
        SDL_FillRect(_screen, nullptr, 0);
        ++_current;
        if (_current != _items.end())
            startItem();
        else
            successor = makeSuccessor();
    } else {
        item._alpha = 255;
        item.advance(elapsed);
        // The flag lets each item arm its fade-out once; arming again would restart the clock and
        // list the event twice.
        if (item._finished && !_fadeOutStarted) {
            clearRect(_screen, item._rect);
            _fadeOut = FadeOutEvent(FADE_OUT_START_MS, FADE_OUT_MS);
            _fadeOutStarted = true;
            addEvent(&_fadeOut);
        }
    }
    if (_fadeOut.isActive()) {
        item._alpha = _fadeOut._level;
        // Clears the last, brighter picture, which would otherwise show through the falling alpha.
        clearRect(_screen, item._rect);
    }
    item.draw(_screen);
    return successor;
}
