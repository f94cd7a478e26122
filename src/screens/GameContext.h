// GameContext: a screen. While current it holds the window surface, runs its
// timed events and is refreshed once per tick of the refresh timer.
//
// Hand-over: refresh() returns the successor screen (made with new) or null.
// The caller then deletes this screen, makes the successor current and
// attaches it to the window surface, handing it the files it declared
// decoded ahead (PreloadedFiles). A screen never returns itself.
//
// Every screen declares the files it reads (a static files(), handed out by
// declaredFiles) and makes the screen it hands over to (makeSuccessor), the
// one place where the order of the screens is written: refresh hands over
// what it makes, successorFiles names that screen's files so that the shell
// can have them decoded while this screen plays, and a shell that fetches
// the data set learns the order of every file from it. A screen makes
// nothing heavy before it starts: its start takes what was decoded for it,
// or reads the files itself.
//
// Thread: the refresh timer's; the first screen's attach runs on the main
// thread before the timer exists. No locking.
#ifndef QB_SCREENS_GAMECONTEXT_H
#define QB_SCREENS_GAMECONTEXT_H

#include <SDL.h>

#include <iterator>
#include <list>

#include "gfx/PreloadedFiles.h"
#include "gfx/ScreenFiles.h"
#include "sys/TimerEvent.h"
#include "sys/core/Abortable.h"

class GameContext : public Abortable {
public:
    GameContext();
    ~GameContext() override;
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    const MyString& class_name() const override;

    // Draws this tick's picture into _screen; returns the successor or null.
    virtual GameContext* refresh(int elapsed) = 0;
    // Called once when the screen becomes current, after _screen and
    // _preloaded are set.
    virtual void start() = 0;
    // The files this screen reads; none by default.
    virtual ScreenFiles declaredFiles() const;
    // The screen this one hands over to, made with new and not started; null
    // (the default) for the last screen.
    virtual GameContext* makeSuccessor() const;
    // The files of the screen this one hands over to; none for the last.
    ScreenFiles successorFiles() const;

    // preloaded may be null: the screen then reads all its files itself.
    void attach(SDL_Surface* screen, PreloadedFiles* preloaded = nullptr);
    // The event runs from the next tick on; the list does not own it, and an
    // event must not be listed twice.
    void addEvent(TimerEvent* event);
    // Advances every listed event (done ones leave the list), then refreshes.
    GameContext* tick(int elapsed);

    SDL_Surface* _screen;
    std::list<TimerEvent*> _events;
    PreloadedFiles* _preloaded;  // not owned; set while the screen starts
};

#endif
