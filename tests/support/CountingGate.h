// CountingGate: the gate a test hands a seam that asks before each thing it
// makes (the graphics' surfaces, setSurfaceGate): it counts the calls, from
// any thread, refuses the one numbered `refused` (counted from 1; none when 0)
// and records for each call the thread that made it and the mark the test had
// set then (the tick in hand, say), so that a test learns what an undisturbed
// run makes where, then refuses each of them in turn.
//
//     CountingGate::arm(0);
//     setSurfaceGate(CountingGate::pass);
//     ... the run ...
//     setSurfaceGate(nullptr);
//     for (const CountingGate::Call& call : CountingGate::calls()) ...
//
// Any thread; one gate per process.
#ifndef QB_TESTS_COUNTINGGATE_H
#define QB_TESTS_COUNTINGGATE_H

#include <thread>
#include <vector>

class CountingGate {
public:
    struct Call {
        std::thread::id thread;
        int mark;
    };

    // Counting starts again, with nothing recorded and the mark 0.
    static void arm(int refused);
    static void set_mark(int mark);
    // The gate: true for every call but the refused one.
    static bool pass();
    static int count();
    static std::vector<Call> calls();
};

#endif
