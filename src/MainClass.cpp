// MainClass: the start-up every platform shares, the refresh tick and its
// hand-over point. startIntro runs on the shell's thread before any tick,
// tick on the thread that runs ticks.
#include "MainClass.h"

#include "audio/AudioProperties.h"
#include "audio/Mixer.h"
#include "audio/ModPlayer.h"
#include "gfx/FrameDecoding.h"
#include "gfx/ImageFrame.h"
#include "gfx/Preloader.h"
#include "gfx/SurfaceMaking.h"
#include "screens/GameContext.h"
#include "screens/TextIntroScreen.h"

MainClass::MainClass(Decoding decoding)
    : Abortable(""), _context(nullptr), _screen(nullptr), _decoding(decoding), _preloader(new Preloader),
      _pending(nullptr)
{
}

MainClass::~MainClass()
{
    if (_player != nullptr)
        _mixer->shutdown();
    delete _pending;
    delete _context;
}

const MyString& MainClass::class_name() const
{
    static const MyString name("MainClass");
    return name;
}

void MainClass::startIntro(bool music)
{
    withMemoryReported("startIntro", [&] { startUp(music, nullptr); });
}

void MainClass::startIntro(std::unique_ptr<AudioProperties> output)
{
    withMemoryReported("startIntro", [&] { startUp(output != nullptr, std::move(output)); });
}

template <typename Step>
void MainClass::withMemoryReported(const char* function, Step step)
{
    CallStack& stack = thread_record().stack;
    const int depth = stack.depth();
    try {
        step();
    } catch (const std::bad_alloc& failure) {
        const SurfaceUnavailable* surface = dynamic_cast<const SurfaceUnavailable*>(&failure);
        const char* const text = surface != nullptr ? surface->what() : "out of memory";
        // The traced call that the failure left says where it happened.
        if (stack.depth() > depth)
            raise_error("%s", text);
        EntryPoint here;
        here.m_object = this;
        here.m_function = function;
        here.m_file = __FILE__;
        here.m_class_name = class_name();
        here.m_object_name = m_name;
        here.m_line = __LINE__;
        throw Cause(here, format_diagnostic("%s", text));
    }
}

void MainClass::startUp(bool music, std::unique_ptr<AudioProperties> output)
{
    prepareFrameDecoding();
    openWindow();
    if (music)
        startMusic(std::move(output));
    if (_decoding == Decoding::onWorker)
        _preloader->startWorker();
    _preloader->plan(TextIntroScreen::files());
    _pending = new TextIntroScreen;
    while (!handOver())
        decodeStep();
    _preloader->plan(_context->successorFiles());
}

void MainClass::openWindow()
{
    // The layer hands the icon to the window manager only if it has it before
    // the window opens.
    PngScratch scratch;
    if (const SurfacePtr icon = ImageFrame::readPicture(WINDOW_ICON, scratch))
        SDL_WM_SetIcon(icon.get(), nullptr);
    _screen = SDL_SetVideoMode(WINDOW_WIDTH, WINDOW_HEIGHT, 32, SDL_HWSURFACE | SDL_DOUBLEBUF);
    if (_screen == nullptr)
        raise_error("Unable to open SDL screen: %s", SDL_GetError());
    SDL_WM_SetCaption("Quillbright Remake by KROMB", "Quillbright");
    // The compatibility layer shows the window and makes what it presents
    // with on the first present, which took most of the first tick (over
    // 100 ms); on Mesa's software renderer it compiles once more, in LLVM,
    // on the fifth present, whatever the picture (18 to 24 ms on one core
    // with a cold shader cache, the longest gap of the whole intro).
    // Presenting the cleared window that often here keeps both out of the
    // ticks. Not every flavour of the layer hands over a cleared surface,
    // and the first text is blended onto what is there: each buffer a
    // present may switch to is cleared too.
    for (int present = 0; present < START_PRESENTS; ++present) {
        SDL_FillRect(_screen, nullptr, 0);
        SDL_Flip(_screen);
    }
}

void MainClass::startMusic(std::unique_ptr<AudioProperties> output)
{
    // The layer's device is made only now: a window that cannot open leaves
    // no audio object behind.
    _audio = output != nullptr ? std::move(output) : std::make_unique<AudioProperties>();
    _mixer.reset(new Mixer(_audio.get()));
    _mixer->start();
    _player.reset(new ModPlayer(_mixer.get(), "music"));
    _player->play("vorkel.mod");
}

bool MainClass::handOver()
{
    if (_decoding == Decoding::stepped && !_preloader->planDecoded())
        return false;
    _context = _pending;
    _pending = nullptr;
    _context->attach(_screen, _preloader.get());
    return true;
}

void MainClass::tick(Uint32 elapsed)
{
    withMemoryReported("tick", [&] { runTick(elapsed); });
}

void MainClass::runTick(Uint32 elapsed)
{
    const bool locked = SDL_MUSTLOCK(_screen);
    if (locked)
        SDL_LockSurface(_screen);
    bool startedNow = false;
    try {
        if (_pending == nullptr && _context != nullptr) {
            GameContext* successor = _context->tick(static_cast<int>(elapsed));
            if (successor != nullptr) {
                delete _context;
                _context = nullptr;
                _pending = successor;
            }
        }
        startedNow = _pending != nullptr && handOver();
    } catch (...) {
        if (locked)
            SDL_UnlockSurface(_screen);
        throw;
    }
    if (locked)
        SDL_UnlockSurface(_screen);
    SDL_Flip(_screen);
    // Only once the picture is out: on one core the worker, woken by the
    // plan, would otherwise decode inside this tick.
    if (startedNow)
        _preloader->plan(_context->successorFiles());
}

bool MainClass::decodeStep()
{
    return _preloader->step();
}

MyString MainClass::nextPathToDecode()
{
    return _preloader->nextPath();
}

bool MainClass::nextScreenDecoded()
{
    return _preloader->planDecoded();
}

std::vector<ScreenFiles> MainClass::introFiles()
{
    std::vector<ScreenFiles> files;
    for (std::unique_ptr<GameContext> screen(new TextIntroScreen); screen != nullptr;
         screen.reset(screen->makeSuccessor()))
        files.push_back(screen->declaredFiles());
    return files;
}

bool MainClass::stopDecoding(Uint32 waitMs)
{
    return _preloader->stopWorker(waitMs);
}

void MainClass::reportError(const Abortable::Cause& cause)
{
    handle_error(cause, false);
}
