// GetReadyIntroScreen: the second screen. Four animated items, one after
// another, each at its own place: fade in on frame 0, play the animation once,
// hold the last frame, fade out; then the next item on a cleared window.
// After the fourth it hands over to the title and stars screen.
//
// Made by the text screen; started and refreshed on the refresh timer's
// thread, one tick at a time (start loads all four animations inside the
// tick and sets the next screen's title and star frames decoding on a worker,
// so that the hand-over tick only takes them over). No locking.
#ifndef QB_SCREENS_GETREADYINTROSCREEN_H
#define QB_SCREENS_GETREADYINTROSCREEN_H

#include <list>
#include <memory>

#include "gfx/AnimatedSequence.h"
#include "gfx/FramesAhead.h"
#include "screens/FadeInEvent.h"
#include "screens/FadeOutEvent.h"
#include "screens/GameContext.h"

// The directory under which each item has the sub-directory named after it.
extern const MyString INTRO_IMAGE_DIRECTORY;

class GetReadyIntroScreen : public GameContext {
public:
    GetReadyIntroScreen();
    ~GetReadyIntroScreen() override;

    void start() override;
    GameContext* refresh(int elapsed) override;
    // Arms the fade-in of _current.
    void startItem();

    std::list<AnimatedSequence*> _items;
    std::list<AnimatedSequence*>::iterator _current;
    FadeInEvent _fadeIn;
    FadeOutEvent _fadeOut;
    bool _fadeOutStarted;
    // The next screen's title and star frames, decoding from start on; handed over.
    std::unique_ptr<FramesAhead> _starsAhead;
};

#endif
