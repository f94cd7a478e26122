// The web shell: the program in a web page, beside the native entry
// (quillbright.cpp) and built only for the web. The page makes the module,
// puts the first screen's files (the font sheet and the module) into its
// file system and calls main, which brings up the layer and the window,
// starts the music and the first screen, and hands over to the browser's
// animation loop. Each animation frame runs the 50 ms ticks that are due by
// its time and presents the window surface on the page's canvas; the page's
// audio worklet has the music rendered buffer by buffer through
// quillbright_music. An error ends the ticks and the music (showEnd, or the
// exit during start-up), and the page shows the lines the program wrote.
//
// Everything runs on the page's one thread, one call at a time: the ticks,
// the music and the page's calls never overlap, so nothing is locked. The
// shell lives as long as the page.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "MainClass.h"
#include "audio/OfflineAudio.h"

// The page's side: the picture as RGBA bytes, and the end of the program.
EM_JS(void, showFrame, (const void* rgba, int width, int height),
      { Module["showFrame"](HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });
EM_JS(void, showEnd, (int status), { Module["showEnd"](status); });

namespace {

// How far the ticks may fall behind the animation frames' time before the
// missed ones are dropped: a hidden tab (no frames at all) or a long stall
// resumes with one tick instead of replaying every tick missed.
constexpr double MAX_BEHIND_MS = 4 * MainClass::REFRESH_PERIOD_MS;

EM_BOOL onAnimationFrame(double now, void* shell);

class WebShell {
public:
    WebShell() : _program(new MainClass), _audio(nullptr), _due(-1) {}

    // The native program's start-up on the web's layer, then the animation
    // loop. A failure is reported on standard error and ends the program
    // with the status the native program ends with.
    void start()
    {
        // The layer's one video driver offers itself only when asked by name.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "Unable to initialize SDL: %s\n", SDL_GetError());
            std::exit(1);
        }
        // The dummy driver paints a mouse pointer of its own into the window
        // surface; it is no part of the intro's picture.
        SDL_ShowCursor(SDL_DISABLE);
        try {
            std::unique_ptr<OfflineAudio> output(new OfflineAudio);
            _audio = output.get();
            _program->startIntro(std::move(output));
        } catch (const Abortable::Cause& cause) {
            _program->handle_error(cause, false);
            end();
            std::exit(0);
        }
        emscripten_request_animation_frame_loop(onAnimationFrame, this);
    }

    // One animation frame at the page's time now (milliseconds): the ticks
    // due, then the picture if one was drawn. False once the program ended.
    bool frame(double now)
    {
        // The first tick runs in the loop's first frame: the window shows
        // its first picture as soon as it can.
        if (_due < 0 || now - _due > MAX_BEHIND_MS)
            _due = now;
        bool drawn = false;
        while (now >= _due) {
            if (!tick())
                return false;
            drawn = true;
            _due += MainClass::REFRESH_PERIOD_MS;
        }
        if (drawn)
            present();
        return true;
    }

    // The next buffer of music; silence once the program has ended.
    const std::int8_t* music()
    {
        std::fill(_music.begin(), _music.end(), 0);
        if (_audio != nullptr)
            _audio->render(reinterpret_cast<Uint8*>(_music.data()), static_cast<int>(_music.size()));
        return _music.data();
    }

private:
    // The program goes, and its music with it; the picture stays as it was
    // last shown.
    void end()
    {
        _audio = nullptr;
        _program.reset();
    }

    // One tick; an error is reported as the native timer reports one, and
    // ends the ticks and the music.
    bool tick()
    {
        try {
            _program->tick(MainClass::REFRESH_PERIOD_MS);
            return true;
        } catch (const Abortable::Cause& cause) {
            _program->handle_error(cause, false);
        } catch (const std::exception& failure) {
            _program->handle_error(Abortable::Cause(_program->current_entry_point(), failure.what()), false);
        } catch (...) {
            _program->handle_error(Abortable::Cause(_program->current_entry_point(), "unknown exception"), false);
        }
        end();
        showEnd(0);
        return false;
    }

    // The window surface as RGBA bytes, opaque, for the page's canvas.
    void present()
    {
        const SDL_Surface* screen = _program->_screen;
        const SDL_PixelFormat& format = *screen->format;
        _rgba.resize(size_t(screen->w) * screen->h);
        Uint32* out = _rgba.data();
        for (int y = 0; y < screen->h; ++y) {
            const Uint32* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(screen->pixels)
                                                               + y * screen->pitch);
            for (int x = 0; x < screen->w; ++x) {
                const Uint32 pixel = in[x];
                *out++ = 0xFF000000u | (pixel & format.Rmask) >> format.Rshift
                         | ((pixel & format.Gmask) >> format.Gshift) << 8
                         | ((pixel & format.Bmask) >> format.Bshift) << 16;
            }
        }
        showFrame(_rgba.data(), screen->w, screen->h);
    }

    std::unique_ptr<MainClass> _program;
    OfflineAudio* _audio;  // the music's output, the program's; null once it ended
    std::vector<std::int8_t> _music = std::vector<std::int8_t>(AudioProperties::BUFFER_SAMPLES);
    std::vector<Uint32> _rgba;
    double _due;  // the page's time of the next tick
};

EM_BOOL onAnimationFrame(double now, void* shell)
{
    return static_cast<WebShell*>(shell)->frame(now) ? EM_TRUE : EM_FALSE;
}

WebShell& shell()
{
    static WebShell instance;
    return instance;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const std::int8_t* quillbright_music()
{
    return shell().music();
}

int main()
{
    shell().start();
    // The ticks go on in the animation loop: main returns without ending
    // the program.
    emscripten_exit_with_live_runtime();
}
