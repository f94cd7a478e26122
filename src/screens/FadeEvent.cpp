// FadeEvent: the common timeout of the fades. Runs on the thread that ticks
// the screen; no locking.
#include "screens/FadeEvent.h"

FadeEvent::FadeEvent(int start, int duration) : TimerEvent(start, duration), _level(0) {}

void FadeEvent::on_timeout() {}
