// The web shell: the program in a web page, beside the native entry
// (quillbright.cpp) and built only for the web. The page makes the module,
// puts the first screen's files (the font sheet and the module) into its
// file system and calls main, which starts the intro through the program's
// start-up, with the music through an output the page's audio worklet pulls
// buffer by buffer (quillbright_music), and hands over to the browser's
// animation loop. Each animation frame runs the 50 ms ticks that are due by
// its time and presents the window surface on the page's canvas.
//
// The rest of the data set arrives while the intro plays: the shell tells
// the page the files the screens will read, in the order they read them,
// and decodes them ahead itself, one file in an animation frame that has no
// tick to run and none close (in a tick's frame, after its picture, where no
// frame falls between ticks), and only once the page has the file (or knows
// the server lacks it). A screen whose files are not all decoded by its
// switch waits for them: the picture holds, the music goes on.
//
// The page holds the ticks while it is hidden and while its sound is still
// starting (quillbright_hold); the music, pulled by the worklet, stops and
// goes on with its audio context. Held, the picture stands where it was
// and the ticks go on from there, the next one as far off as it was.
//
// An error ends the ticks and the music (showEnd, or the exit during
// start-up), and the page shows the lines the program wrote.
//
// Everything runs on the page's one thread, one call at a time: the ticks,
// the decoding, the music and the page's calls never overlap, so nothing is
// locked. The shell lives as long as the page.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "MainClass.h"
#include "audio/OfflineAudio.h"
#include "gfx/ScreenFiles.h"

// The page's side: the picture as RGBA bytes, and the end of the program.
EM_JS(void, showFrame, (const void* rgba, int width, int height),
      { Module["showFrame"](HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });
EM_JS(void, showEnd, (int status), { Module["showEnd"](status); });
// The files and directories the screens read, one a line, in the order the
// page is to fetch them once the first frame is shown.
EM_JS(void, streamFiles, (const char* paths), { Module["streamFiles"](UTF8ToString(paths).split("\n")); });
// Whether the page has path (a file, or every file of a directory) in the
// file system or knows that the server lacks it; when not, the page fetches
// it before anything else.
EM_JS(int, fileSettled, (const char* path), { return Module["fileSettled"](UTF8ToString(path)) ? 1 : 0; });

namespace {

// How far the ticks may fall behind the animation frames' time before the
// missed ones are dropped: a hidden tab (no frames at all) or a long stall
// resumes with one tick instead of replaying every tick missed.
constexpr double MAX_BEHIND_MS = 4 * MainClass::REFRESH_PERIOD_MS;

// How far off the next tick must be for an animation frame to decode a file
// ahead: a step decodes one picture, which must not hold the next tick back.
constexpr double DECODE_BEFORE_TICK_MS = MainClass::REFRESH_PERIOD_MS / 2;

// The files every screen declares, screen by screen in the order they come,
// one path a line.
std::string declaredFiles()
{
    std::string paths;
    for (const ScreenFiles& files : MainClass::introFiles()) {
        for (const ScreenFiles::Sequence& sequence : files.sequences)
            paths.append(sequence.directory.c_str()).append("\n");
        for (const ScreenFiles::Picture& picture : files.pictures)
            paths.append(picture.path.c_str()).append("\n");
    }
    paths.pop_back();
    return paths;
}

EM_BOOL onAnimationFrame(double now, void* shell);

class WebShell {
public:
    WebShell()
        : _program(new MainClass(MainClass::Decoding::stepped)), _audio(nullptr), _due(-1), _frameBetweenTicks(false),
          _held(false), _heldDueIn(0)
    {
    }

    // The native program's start-up on the web's layer, then the animation
    // loop. A failure is reported on standard error and ends the program
    // with the status the native program ends with.
    void start()
    {
        // The layer's one video driver offers itself only when asked by name.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "Unable to initialize SDL: %s\n", MyString(SDL_GetError()).escaped().c_str());
            std::exit(1);
        }
        // The dummy driver paints a mouse pointer of its own into the window
        // surface; it is no part of the intro's picture.
        SDL_ShowCursor(SDL_DISABLE);
        streamFiles(declaredFiles().c_str());
        try {
            std::unique_ptr<OfflineAudio> output(new OfflineAudio);
            _audio = output.get();
            _program->startIntro(std::move(output));
        } catch (const Abortable::Cause& cause) {
            _program->handle_error(cause, false);
            end();
            std::exit(1);
        }
        emscripten_request_animation_frame_loop(onAnimationFrame, this);
    }

    // One animation frame at the page's time now (milliseconds): the ticks
    // due, then the picture if one was drawn. False once the program ended.
    bool frame(double now)
    {
        // Held, the frames still decode ahead: a screen to come is ready
        // sooner.
        if (_held) {
            decodeAhead();
            return true;
        }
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
        // A frame between ticks decodes; where none of them is far enough
        // from the next tick (frames 33 ms apart, or dropped by a slow
        // processor), the frame of a tick does, after its picture, so that
        // the decoding never stalls.
        if ((!drawn || !_frameBetweenTicks) && _due - emscripten_get_now() >= DECODE_BEFORE_TICK_MS) {
            decodeAhead();
            _frameBetweenTicks = !drawn;
        } else if (drawn) {
            _frameBetweenTicks = false;
        }
        return true;
    }

    // Holds the ticks, or lets them go on with the next one as far off as
    // it was when they were held.
    void hold(bool held)
    {
        if (held == _held)
            return;
        _held = held;
        if (_due < 0)
            return;
        const double now = emscripten_get_now();
        if (held)
            _heldDueIn = std::max(0.0, _due - now);
        else
            _due = now + _heldDueIn;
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

    // Decodes the next file the screens to come read, once the page has it.
    void decodeAhead()
    {
        const MyString path = _program->nextPathToDecode();
        if (path.size() > 0 && fileSettled(path.c_str()))
            _program->decodeStep();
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
        showEnd(1);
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
    // Whether a frame since the last tick was far enough from the next one
    // to decode in.
    bool _frameBetweenTicks;
    bool _held;
    double _heldDueIn;  // how far off the next tick was when the ticks were held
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

extern "C" EMSCRIPTEN_KEEPALIVE void quillbright_hold(int held)
{
    shell().hold(held != 0);
}

int main()
{
    shell().start();
    // The ticks go on in the animation loop: main returns without ending
    // the program.
    emscripten_exit_with_live_runtime();
}
