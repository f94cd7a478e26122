// CountingGate: the count and the record, under one lock. Any thread.
#include "support/CountingGate.h"

#include <mutex>

namespace {

struct GateState {
    std::mutex lock;
    int refused = 0;
    int mark = 0;
    std::vector<CountingGate::Call> calls;
};

GateState& state()
{
    // Never destroyed: a worker thread may still ask while the process ends.
    static GateState* const gate = new GateState;
    return *gate;
}

}  // namespace

void CountingGate::arm(int refused)
{
    GateState& gate = state();
    std::lock_guard<std::mutex> held(gate.lock);
    gate.refused = refused;
    gate.mark = 0;
    gate.calls.clear();
}

void CountingGate::set_mark(int mark)
{
    GateState& gate = state();
    std::lock_guard<std::mutex> held(gate.lock);
    gate.mark = mark;
}

bool CountingGate::pass()
{
    GateState& gate = state();
    std::lock_guard<std::mutex> held(gate.lock);
    gate.calls.push_back(Call{std::this_thread::get_id(), gate.mark});
    return static_cast<int>(gate.calls.size()) != gate.refused;
}

int CountingGate::count()
{
    GateState& gate = state();
    std::lock_guard<std::mutex> held(gate.lock);
    return static_cast<int>(gate.calls.size());
}

std::vector<CountingGate::Call> CountingGate::calls()
{
    GateState& gate = state();
    std::lock_guard<std::mutex> held(gate.lock);
    return gate.calls;
}
