// TextIntroScreen: the first screen. Five credit texts, one after another,
// centred on a black window: each flashes in through white (the recoloured
// font and its white silhouette blended at the fade levels), stands, and
// fades out on a cleared window. After the fifth it hands over to the
// get-ready screen.
//
// start runs on the main thread before the refresh timer exists; refresh on
// the timer thread, one tick at a time. No locking.
#ifndef QB_SCREENS_TEXTINTROSCREEN_H
#define QB_SCREENS_TEXTINTROSCREEN_H

#include <list>

#include "gfx/Fonts.h"
#include "screens/FadeInEvent.h"
#include "screens/FadeOutEvent.h"
#include "screens/GameContext.h"

// One credit text: its top as a fraction of the surface height, the text (a
// newline starts a line) and the time from its start to its closing fade.
struct TextItem {
    float yFraction;
    MyString text;
    int durationMs;
};

class TextIntroScreen : public GameContext {
public:
    TextIntroScreen();
    // The font sheet.
    static ScreenFiles files();

    void start() override;
    GameContext* refresh(int elapsed) override;
    ScreenFiles declaredFiles() const override;
    // The get-ready screen.
    GameContext* makeSuccessor() const override;
    // Arms the fade-in, the white fade-out and the closing fade of _current.
    void startItem();

    std::list<TextItem> _texts;
    std::list<TextItem>::iterator _current;
    FadeInEvent _fadeIn;
    FadeOutEvent _fadeOut;
    FadeOutEvent _closingFade;
    Fonts _font;
    Fonts _whiteFont;

private:
    void drawCurrent(Fonts& font, int y, int alpha);
};

#endif
