// FadeInEvent: the rising level. Runs on the thread that ticks the screen;
// no locking.
#include "screens/FadeInEvent.h"

FadeInEvent::FadeInEvent(int duration) : FadeEvent(0, duration) {}

const MyString& FadeInEvent::class_name() const
{
    static const MyString name("FadeInEvent");
    return name;
}

void FadeInEvent::on_update(int)
{
    // Updates run only while _time < _duration, so the division is safe; the
    // product is widened so that long fades cannot overflow.
    _level = static_cast<int>(static_cast<long long>(_time) * 255 / _duration);
}
