// StarsIntroScreen: the last screen. The title picture flashes white over
// whatever the previous screen left; then the stars play under it, a one-shot
// transition followed by a looping field, for as long as the program runs.
// It never names a successor.
//
// Made by the get-ready screen in its last refresh (the construction loads
// every star frame); started and refreshed on the refresh timer's thread.
// No locking.
#ifndef QB_SCREENS_STARSINTROSCREEN_H
#define QB_SCREENS_STARSINTROSCREEN_H

#include "gfx/AnimatedSequence.h"
#include "gfx/ImageFrame.h"
#include "screens/FadeInEvent.h"
#include "screens/FadeOutEvent.h"
#include "screens/GameContext.h"

class StarsIntroScreen : public GameContext {
public:
    StarsIntroScreen();

    void start() override;
    GameContext* refresh(int elapsed) override;

    FadeInEvent _fadeIn;
    FadeOutEvent _fadeOut;
    ImageFrame _title;
    ImageFrame _titleWhite;
    AnimatedSequence _transition;
    AnimatedSequence _permanent;
};

#endif
