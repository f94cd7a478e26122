// WorkerRendezvous: start/finish semaphore pairs between one controlling thread
// and a group of workers. The controller waits for all workers (wait_all), sets
// up a cycle and starts them (start_all); worker n waits for its start
// (wait_start) and reports its share done (report_done).
#ifndef QB_SYS_UTIL_WORKERRENDEZVOUS_H
#define QB_SYS_UTIL_WORKERRENDEZVOUS_H

#include <memory>

#include "sys/core/SystemCalls.h"
#include "sys/util/MyVector.h"

// Two process-private semaphores of the system (SystemCalls). They live on
// the heap, because a system semaphore must not be moved or copied once made
// and the pairs move when the rendezvous grows.
class SemaphorePair {
public:
    SemaphorePair();
    ~SemaphorePair();
    SemaphorePair(SemaphorePair&& other) noexcept = default;
    SemaphorePair& operator=(SemaphorePair&& other) noexcept = default;

    SystemSemaphore& ready() { return *m_ready; }
    SystemSemaphore& go() { return *m_go; }

private:
    struct Destroy {
        void operator()(SystemSemaphore* semaphore) const;
    };
    std::unique_ptr<SystemSemaphore, Destroy> m_ready;  // posted by the worker when done; starts at 1
    std::unique_ptr<SystemSemaphore, Destroy> m_go;     // posted by the controller to start; starts at 0
};

class WorkerRendezvous : public MyVector<SemaphorePair> {
public:
    // Returns the new worker's index.
    int add_worker();
    void start_all();
    void wait_all();
    void wait_start(int n);
    void report_done(int n);
};

#endif
