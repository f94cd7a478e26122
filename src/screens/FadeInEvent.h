// FadeInEvent: a fade from 0 towards 255 over its duration, starting at once.
// Its update never reaches 255: it times out first.
//
// Runs on the thread that ticks the screen; no locking.
#ifndef QB_SCREENS_FADEINEVENT_H
#define QB_SCREENS_FADEINEVENT_H

#include "screens/FadeEvent.h"

class FadeInEvent : public FadeEvent {
public:
    explicit FadeInEvent(int duration);

    const MyString& class_name() const override;
    void on_update(int elapsed) override;
};

#endif
