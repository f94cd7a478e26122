// Parallel loops for the data generator.
#include "Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Spreads numbered jobs over the calling thread and a small pool, all drawing the next index from
// one atomic counter, so each index is run once and slow jobs do not hold up a fixed share.
void parallelFor(int count, const std::function<void(int)>& work)
{
    // A few threads: the machine is shared with the rest of the build.
    const int threads = std::max(1, std::min({count, 6, int(std::thread::hardware_concurrency())}));
    std::atomic<int> next(0);
    std::mutex failureLock;  // guards failure
    std::exception_ptr failure;
    auto run = [&] {
        for (int i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failureLock);
                if (!failure) {
                    failure = std::current_exception();
                }
            }
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the caller works too.
    for (int t = 1; t < threads; ++t) {
        pool.emplace_back(run);
    }
    run();
    // Joining first makes it valid to read failure without the lock.
    for (std::thread& t : pool) {
        t.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

std::vector<Canvas> parallelFrames(int count, const std::function<Canvas(int)>& frame)
{
    // All slots exist beforehand, so threads assign to separate elements and the vector never
    // reallocates.
    std::vector<Canvas> frames(size_t(count), Canvas(0, 0));
    parallelFor(count, [&](int k) { frames[size_t(k)] = frame(k); });
    return frames;
}
