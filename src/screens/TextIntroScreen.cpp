// TextIntroScreen: the credit texts, their fonts and fades. start runs on the
// main thread before the refresh timer exists, refresh on the timer's thread;
// no locking.
#include "screens/TextIntroScreen.h"

#include "screens/GetReadyIntroScreen.h"

namespace {

constexpr int FADE_IN_MS = 250;
constexpr int FLASH_OUT_START_MS = 250;
constexpr int FLASH_OUT_MS = 250;
constexpr int CLOSING_FADE_MS = 500;

// The sheet draws its glyphs black on magenta; on screen they are dark red on black.
constexpr Uint32 SHEET_INK = 0x000000;
constexpr Uint32 SHEET_BACKGROUND = 0xFF00FF;
constexpr Uint32 INK = 0x440000;
constexpr Uint32 WHITE = 0xFFFFFF;

}  // namespace

TextIntroScreen::TextIntroScreen() : _current(_texts.end()), _fadeIn(0) {}

ScreenFiles TextIntroScreen::files()
{
    return {{}, {{FONT_SHEET, false, 0}}};
}

ScreenFiles TextIntroScreen::declaredFiles() const
{
    return files();
}

GameContext* TextIntroScreen::makeSuccessor() const
{
    return new GetReadyIntroScreen;
}

void TextIntroScreen::start()
{
    _texts.push_back({0.5f, "KROMB", 4000});
    _texts.push_back({0.5f, "PRESENTS", 4000});
    _texts.push_back({0.5f, "ANOTHER\nREMAKE", 4000});
    _texts.push_back({0.5f, "OF", 4000});
    _texts.push_back({0.4f, "A\nFERROWICK\nGAME", 4000});
    _current = _texts.begin();
    startItem();
    _font.load(true, SHEET_INK, _preloaded != nullptr ? _preloaded->takePicture(FONT_SHEET, false, 0) : nullptr);
    // Ink first: the background only becomes black (0) afterwards.
    _font.replaceColor(SHEET_INK, INK);
    _font.replaceColor(SHEET_BACKGROUND, 0);
    _font.makeSilhouette(_whiteFont, WHITE);
}

void TextIntroScreen::startItem()
{
    _fadeIn = FadeInEvent(FADE_IN_MS);
    _fadeOut = FadeOutEvent(FLASH_OUT_START_MS, FLASH_OUT_MS);
    _closingFade = FadeOutEvent(_current->durationMs, CLOSING_FADE_MS);
    addEvent(&_fadeIn);
    addEvent(&_fadeOut);
    addEvent(&_closingFade);
}

void TextIntroScreen::drawCurrent(Fonts& font, int y, int alpha)
{
    font.drawText(_screen, 0, y, _current->text, alpha, true, true);
}

GameContext* TextIntroScreen::refresh(int)
{
    GameContext* successor = nullptr;
    if (_closingFade._done) {
        if (_current == _texts.end()) {
            successor = makeSuccessor();
        } else {
            ++_current;
            SDL_FillRect(_screen, nullptr, 0);
            if (_current != _texts.end())
                startItem();
        }
    }
    if (_current == _texts.end())
        return successor;

    const int y = static_cast<int>(static_cast<float>(_screen->h) * _current->yFraction);
    int alpha = 255;
    bool drawn = false;
    // During the flash each tick blends onto the last one, building up to
    // white and settling back to the ink colours.
    auto flash = [&](const FadeEvent& fade) {
        alpha = fade._level;
        drawCurrent(_font, y, alpha);
        drawCurrent(_whiteFont, y, alpha);
        drawn = true;
    };
    if (_fadeIn.isActive())
        flash(_fadeIn);
    if (_fadeOut.isActive())
        flash(_fadeOut);
    if (_closingFade.isActive()) {
        SDL_FillRect(_screen, nullptr, 0);
        alpha = _closingFade._level;
    }
    if (!drawn)
        drawCurrent(_font, y, alpha);
    return successor;
}
