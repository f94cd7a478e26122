// FadeEvent: a timed event that computes an opacity level from 0 to 255 while
// it runs. The level keeps the last value its update computed once the fade
// has timed out; the screens use their own values from then on.
//
// Runs on the thread that ticks the screen; no locking.
#ifndef QB_SCREENS_FADEEVENT_H
#define QB_SCREENS_FADEEVENT_H

#include "sys/TimerEvent.h"

class FadeEvent : public TimerEvent {
public:
    FadeEvent(int start, int duration);

    void on_timeout() override;

    int _level;
};

#endif
