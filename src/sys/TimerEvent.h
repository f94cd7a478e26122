// TimerEvent: a timed event of a screen. It counts the milliseconds handed to
// it, waits until its start time, is updated on every tick while it runs and
// times out once its duration has passed. Events are plain values: a screen
// re-arms one by assigning a freshly constructed event to it.
//
// Runs on the thread that ticks the screen (the refresh timer's); no locking.
#ifndef QB_SYS_TIMEREVENT_H
#define QB_SYS_TIMEREVENT_H

#include "sys/core/Abortable.h"
#include "sys/core/TracedCall.h"

class TimerEvent : public Abortable {
public:
    TimerEvent(int start, int duration) : Abortable(""), _done(false), _start(start), _duration(duration), _time(0) {}

    const MyString& class_name() const override
    {
        static const MyString name("TimerEvent");
        return name;
    }

    // Called once, in the tick in which the event times out.
    virtual void on_timeout() = 0;
    // Called on every tick in which the event is running.
    virtual void on_update(int elapsed) { static_cast<void>(elapsed); }

    // One tick: count the time, then update or time out. An event gets no
    // update in the tick in which it times out; a duration of 0 times out at
    // once when the start is reached. Returns whether the event is done.
    bool advance(int elapsed)
    {
        _time += elapsed;
        if (!_done && _time >= _start) {
            if (_time < _start + _duration) {
                const TracedCall traced(*this, "on_update", __FILE__, __LINE__);
                on_update(elapsed);
            } else {
                _done = true;
                const TracedCall traced(*this, "on_timeout", __FILE__, __LINE__);
                on_timeout();
            }
        }
        return _done;
    }

    bool isActive() const { return !_done && _time >= _start; }

    bool _done;
    int _start;
    int _duration;
    int _time;
};

#endif
