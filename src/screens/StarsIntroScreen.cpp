// StarsIntroScreen: the title flash and the star sequences. Runs on the
// refresh timer's thread, one tick at a time; no locking.
#include "screens/StarsIntroScreen.h"

#include "gfx/ImageUtil.h"

namespace {

const char* const TITLE = "images/intro/title.png";
const char* const TRANSITION_STARS = "images/intro/stars/transition";
const char* const PERMANENT_STARS = "images/intro/stars/permanent";
constexpr int STAR_FRAME_MS = 100;
constexpr Uint32 TITLE_KEY = 0x000000;
constexpr Uint32 WHITE = 0xFFFFFF;
constexpr int FLASH_IN_MS = 150;
constexpr int FLASH_OUT_START_MS = 150;
constexpr int FLASH_OUT_MS = 150;

constexpr unsigned TRANSITION_FLAGS = 0;
constexpr unsigned PERMANENT_FLAGS = AnimatedSequence::LOOP;
constexpr FrameKeeping TRANSITION_KEEPING = FrameKeeping::freedAsShown;
constexpr FrameKeeping PERMANENT_KEEPING = FrameKeeping::changes;

}  // namespace

StarsIntroScreen::StarsIntroScreen() : _fadeIn(0) {}

ScreenFiles StarsIntroScreen::files()
{
    return {{{TRANSITION_STARS, false, TRANSITION_KEEPING}, {PERMANENT_STARS, false, PERMANENT_KEEPING}},
            {{TITLE, true, TITLE_KEY}}};
}

ScreenFiles StarsIntroScreen::declaredFiles() const
{
    return files();
}

void StarsIntroScreen::start()
{
    // The sequences first: their errors are met before the title's.
    _transition.emplace(TRANSITION_STARS, STAR_FRAME_MS, TRANSITION_FLAGS, TRANSITION_KEEPING, _preloaded);
    _permanent.emplace(PERMANENT_STARS, STAR_FRAME_MS, PERMANENT_FLAGS, PERMANENT_KEEPING, _preloaded);
    SurfacePtr title = _preloaded != nullptr ? _preloaded->takePicture(TITLE, true, TITLE_KEY) : nullptr;
    if (title != nullptr)
        _title.setData(std::move(title));
    else
        _title.load(TITLE, TITLE_KEY);  // reports the file, or loads what changed since

    // Without an alpha channel: drawn with per-surface alpha only, so its black
    // (once transparent) pixels are blended too.
    _titleWhite.setData(silhouette(_title.data(), TITLE_KEY, WHITE, false));
    _fadeIn = FadeInEvent(FLASH_IN_MS);
    _fadeOut = FadeOutEvent(FLASH_OUT_START_MS, FLASH_OUT_MS);
    addEvent(&_fadeIn);
    addEvent(&_fadeOut);
}

GameContext* StarsIntroScreen::refresh(int elapsed)
{
    if (_fadeOut._done) {
        // Chosen before the advance: the transition's last frame is drawn in the
        // tick in which it finishes, the looping stars from the next tick on.
        AnimatedSequence& stars = _transition->_finished ? *_permanent : *_transition;
        stars.advance(elapsed);
        stars.draw(_screen);
    }
    // A flash: the title with its white silhouette over it at the fade's level.
    auto flash = [this](const FadeEvent& fade) {
        _title.blitAt(_screen, 0, 0);
        _titleWhite.setAlpha(fade._level);
        _titleWhite.blitAt(_screen, 0, 0);
    };
    if (_fadeIn.isActive())
        flash(_fadeIn);
    if (_fadeOut.isActive())
        flash(_fadeOut);
    if (!_fadeIn.isActive() && !_fadeOut.isActive())
        _title.blitAt(_screen, 0, 0);
    return nullptr;
}
