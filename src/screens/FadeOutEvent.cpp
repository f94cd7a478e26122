// FadeOutEvent: the falling level. Runs on the thread that ticks the screen;
// no locking.
#include "screens/FadeOutEvent.h"

FadeOutEvent::FadeOutEvent() : FadeEvent(1, 0) {}

FadeOutEvent::FadeOutEvent(int start, int duration) : FadeEvent(start, duration) {}

const MyString& FadeOutEvent::class_name() const
{
    static const MyString name("FadeOutEvent");
    return name;
}

void FadeOutEvent::on_update(int)
{
    const long long level = 255 - (static_cast<long long>(_time) - _start) * 255 / _duration;
    _level = level < 0 ? 0 : static_cast<int>(level);
}
