// GetReadyIntroScreen: the second screen. Four animated items, one after
// another, each at its own place: fade in on frame 0, play the animation once,
// hold the last frame, fade out; then the next item on a cleared window.
// After the fourth it hands over to the title and stars screen.
//
// Made by the text screen; started and refreshed on the refresh timer's
// thread, one tick at a time (start takes the four animations over, decoded
// ahead while the text screen played, or loads them inside the tick). No
// locking.
#ifndef QB_SCREENS_GETREADYINTROSCREEN_H
#define QB_SCREENS_GETREADYINTROSCREEN_H

#include <list>

#include "gfx/AnimatedSequence.h"
#include "screens/FadeInEvent.h"
#include "screens/FadeOutEvent.h"
#include "screens/GameContext.h"

// The directory under which each item has the sub-directory named after it.
extern const MyString INTRO_IMAGE_DIRECTORY;

class GetReadyIntroScreen : public GameContext {
public:
    GetReadyIntroScreen();
    ~GetReadyIntroScreen() override;
    // The four items' animations.
    static ScreenFiles files();

    void start() override;
    GameContext* refresh(int elapsed) override;
    ScreenFiles declaredFiles() const override;
    // The title and stars screen.
    GameContext* makeSuccessor() const override;
    // Arms the fade-in of _current.
    void startItem();

    std::list<AnimatedSequence*> _items;
    std::list<AnimatedSequence*>::iterator _current;
    FadeInEvent _fadeIn;
    FadeOutEvent _fadeOut;
    bool _fadeOutStarted;
};

#endif
