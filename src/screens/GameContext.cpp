// GameContext: the event list and the tick that runs it before refresh.
// Runs on the refresh timer's thread (the first attach on the main thread
// before the timer exists); no locking.
#include "screens/GameContext.h"

#include <memory>

GameContext::GameContext() : Abortable(""), _screen(nullptr), _preloaded(nullptr) {}

GameContext::~GameContext() = default;

const MyString& GameContext::class_name() const
{
    static const MyString name("GameContext");
    return name;
}

ScreenFiles GameContext::declaredFiles() const
{
    return ScreenFiles();
}

GameContext* GameContext::makeSuccessor() const
{
    return nullptr;
}

ScreenFiles GameContext::successorFiles() const
{
    // Made only to be asked: a screen does nothing heavy before it starts.
    const std::unique_ptr<GameContext> successor(makeSuccessor());
    return successor != nullptr ? successor->declaredFiles() : ScreenFiles();
}

void GameContext::attach(SDL_Surface* screen, PreloadedFiles* preloaded)
{
    _screen = screen;
    _preloaded = preloaded;
    start();
    _preloaded = nullptr;
}

void GameContext::addEvent(TimerEvent* event)
{
    _events.push_back(event);
}

GameContext* GameContext::tick(int elapsed)
{
    for (auto entry = _events.begin(); entry != _events.end();) {
        auto next = std::next(entry);
        if ((*entry)->advance(elapsed))
            _events.erase(entry);
        entry = next;
    }
    return refresh(elapsed);
}
