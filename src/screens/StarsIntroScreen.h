// StarsIntroScreen: the last screen. The title picture flashes white over
// whatever the previous screen left; then the stars play under it, a one-shot
// transition followed by a looping field, for as long as the program runs.
// It never names a successor.
//
// Made by the get-ready screen in its last refresh; it makes nothing before
// it starts. Its start builds the two star sequences and the title, from the
// files decoded ahead while the get-ready screen played (or reads them
// itself). The transition's frames are freed once shown, the looping field is
// kept as its changes. Started and refreshed on the refresh timer's thread.
// No locking.
#ifndef QB_SCREENS_STARSINTROSCREEN_H
#define QB_SCREENS_STARSINTROSCREEN_H

#include <optional>

#include "gfx/AnimatedSequence.h"
#include "gfx/ImageFrame.h"
#include "screens/FadeInEvent.h"
#include "screens/FadeOutEvent.h"
#include "screens/GameContext.h"

class StarsIntroScreen : public GameContext {
public:
    StarsIntroScreen();
    // The two star fields, then the title.
    static ScreenFiles files();

    void start() override;
    GameContext* refresh(int elapsed) override;
    ScreenFiles declaredFiles() const override;

    FadeInEvent _fadeIn;
    FadeOutEvent _fadeOut;
    ImageFrame _title;
    ImageFrame _titleWhite;
    std::optional<AnimatedSequence> _transition;  // made by start
    std::optional<AnimatedSequence> _permanent;   // made by start
};

#endif
