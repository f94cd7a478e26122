// MainClass: the program object, what every platform shares to run the
// intro: the window, the music, the first screen, the refresh tick with its
// single hand-over point, and decoding each next screen's files ahead. The
// platform's own parts (when ticks run, events, signals, the end of the
// process) are its shell's: NativeShell for the desktop.
//
// The edge a shell drives, in order:
//   - startIntro(music), on the shell's thread before any tick: the window
//     (a cleared 704 x 480 surface, captioned and presented), the music
//     if wanted, the first screen started; raises what start-up raises.
//     Here and in tick, memory that runs out (a surface that cannot be had)
//     is raised as an error like any other. The
//     music plays through the layer's sound device, or through the output
//     the shell hands over (a platform whose sound pulls the buffers).
//   - tick(elapsed), once per refresh tick, the nominal 50 ms each: the
//     screen's timed events and drawing, the hand-over to a successor, then
//     the window surface is presented. The shell decides when ticks are due
//     and how many; ticks never overlap. Errors pass through: the shell
//     reports them (reportError) and ends.
//   - Decoding ahead: with Decoding::onWorker a worker thread decodes the
//     next screen's files while the current one plays; a screen that starts
//     before they are decoded waits for them inside the hand-over tick (a
//     platform that cannot start the thread decodes on the ticking thread
//     instead). With Decoding::stepped no thread is started: startIntro
//     decodes the first screen's files itself (the shell has them in place
//     by then); afterwards the shell calls decodeStep() (one file) whenever
//     it has time, nextPathToDecode() names what that step reads (so that a
//     shell fetching files can hold back until it has them), and a hand-over
//     waits, tick by tick, until the next screen's files are all decoded:
//     the picture holds, no screen ticks, the music plays on.
//   - stopDecoding(waitMs) when the program ends, after the last tick: the
//     worker finishes the file in hand and is joined.
// The destructor, for shells that return: the audio output closes, the
// screens go, then the worker is stopped and joined.
//
// Threads: startIntro on the shell's thread; tick on the thread that runs
// ticks, one at a time (the layer's timer thread natively); the two never
// run at once. After the first tick the shell's thread touches neither
// _context nor _screen.
#ifndef QB_MAINCLASS_H
#define QB_MAINCLASS_H

#include <SDL.h>

#include <memory>
#include <vector>

#include "ProgramWindow.h"
#include "gfx/ScreenFiles.h"
#include "sys/core/Abortable.h"

class AudioProperties;
class GameContext;
class Mixer;
class ModPlayer;
class Preloader;

class MainClass : public Abortable {
public:
    enum class Decoding { onWorker, stepped };

    static constexpr Uint32 REFRESH_PERIOD_MS = 50;
    // How often the start-up presents the cleared window; see openWindow.
    static constexpr int START_PRESENTS = 5;

    explicit MainClass(Decoding decoding = Decoding::onWorker);
    ~MainClass() override;
    MainClass(const MainClass&) = delete;
    MainClass& operator=(const MainClass&) = delete;

    const MyString& class_name() const override;

    // The intro's one start-up path. Raises "Unable to open SDL screen: %s",
    // the music's errors ("Unable to open sound device") and the first
    // screen's ("cannot load %q"). The music plays through the layer's sound
    // device.
    void startIntro(bool music);
    // The same start-up with the music played through output instead, or
    // without music when output is null.
    void startIntro(std::unique_ptr<AudioProperties> output);
    // One refresh tick; see above.
    void tick(Uint32 elapsed);

    // Decodes one planned file now (Decoding::stepped); false when nothing
    // is left to decode.
    bool decodeStep();
    // The file (or directory, listed first) the next decodeStep reads; empty
    // when nothing is left.
    MyString nextPathToDecode();
    // Whether the files of the screen to come are all decoded.
    bool nextScreenDecoded();
    // The files of every screen of the intro, screen by screen in the order
    // they come, as the screens name their successors: for a shell that
    // fetches the data set in the order it is read.
    static std::vector<ScreenFiles> introFiles();
    // Stops the worker after the file in hand and joins it; false when it
    // has not stopped within waitMs.
    bool stopDecoding(Uint32 waitMs);

    // Reports an error that ends the program, as handle_error does. Any thread.
    void reportError(const Abortable::Cause& cause);
    // Whether an error has been reported in this process, by the program or
    // any of its parts, on any thread (the song's, say, on the audio thread,
    // after which the intro plays on): its process then ends with a failure
    // status, however it ends. Any thread.
    bool errorReported() const { return errors_reported() > 0; }

    GameContext* _context;
    SDL_Surface* _screen;

private:
    // Sets the window icon when the data set has one, the video mode and the
    // captions, then clears and presents the window surface START_PRESENTS
    // times.
    void openWindow();
    // startIntro's steps; output null for the layer's sound device.
    void startUp(bool music, std::unique_ptr<AudioProperties> output);
    // The music through output, or through the layer's device when null.
    void startMusic(std::unique_ptr<AudioProperties> output);
    // The single hand-over point: the screen waiting (_pending) becomes
    // current and starts with the files decoded for it; its caller then plans
    // the files of the screen after it. With Decoding::stepped it waits until
    // the files are all decoded; false while it waits.
    bool handOver();
    // tick's steps.
    void runTick(Uint32 elapsed);
    // Runs step; a failure to get memory in it (a surface that cannot be had,
    // say) becomes an error in the program's words ("cannot allocate a 704 x
    // 480 surface", "out of memory"), raised at the traced call it left or,
    // when it left none, at this object's function.
    template <typename Step>
    void withMemoryReported(const char* function, Step step);

    Decoding _decoding;
    std::unique_ptr<Preloader> _preloader;  // outlives the screens, whose frames to come it may decode
    GameContext* _pending;                  // made, not yet started
    std::unique_ptr<AudioProperties> _audio;
    std::unique_ptr<Mixer> _mixer;
    std::unique_ptr<ModPlayer> _player;  // made once the output is open
};

#endif
