// FadeOutEvent: a fade from 255 towards 0, from its start over its duration.
// Its update never reaches 0: it times out first. The default event (start 1,
// duration 0) times out on its first tick without computing a level.
//
// Runs on the thread that ticks the screen; no locking.
#ifndef QB_SCREENS_FADEOUTEVENT_H
#define QB_SCREENS_FADEOUTEVENT_H

#include "screens/FadeEvent.h"

class FadeOutEvent : public FadeEvent {
public:
    FadeOutEvent();
    FadeOutEvent(int start, int duration);

    const MyString& class_name() const override;
    void on_update(int elapsed) override;
};

#endif
