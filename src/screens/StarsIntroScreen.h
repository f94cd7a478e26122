// StarsIntroScreen: the last screen. The title picture flashes white over
// whatever the previous screen left; then the stars play under it, a one-shot
// transition followed by a looping field, for as long as the program runs.
// It never names a successor.
//
// Made by the get-ready screen in its last refresh. The title and the star
// frames are decoded ahead (framesAhead, which the get-ready screen starts
// when it starts) and taken over here; made without them, the screen loads
// them itself. The transition's frames are freed once shown, the looping field is
// kept as its changes. Started and refreshed on the refresh timer's thread.
// No locking.
#ifndef QB_SCREENS_STARSINTROSCREEN_H
#define QB_SCREENS_STARSINTROSCREEN_H

#include <memory>

#include "gfx/AnimatedSequence.h"
#include "gfx/FramesAhead.h"
#include "gfx/ImageFrame.h"
#include "screens/FadeInEvent.h"
#include "screens/FadeOutEvent.h"
#include "screens/GameContext.h"

class StarsIntroScreen : public GameContext {
public:
    StarsIntroScreen();
    explicit StarsIntroScreen(std::unique_ptr<FramesAhead> ahead);
    // Starts decoding the star frames for a screen made later.
    static std::unique_ptr<FramesAhead> framesAhead(const ThreadFactory& factory = startThread);

    void start() override;
    GameContext* refresh(int elapsed) override;

    FadeInEvent _fadeIn;
    FadeOutEvent _fadeOut;
    ImageFrame _title;
    ImageFrame _titleWhite;
    std::unique_ptr<FramesAhead> _ahead;  // before the sequences: they take from it
    AnimatedSequence _transition;
    AnimatedSequence _permanent;
};

#endif
