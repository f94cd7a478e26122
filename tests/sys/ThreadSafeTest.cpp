// ThreadSafe: the framework's mutex with its counter.
#include "sys/core/ThreadSafe.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(ThreadSafe, StartsWithCountZero)
{
    const ThreadSafe lock;
    EXPECT_EQ(0, lock.m_count);
}

// The data guarded by the lock sits right after it, as the registries keep it.
struct GuardedTotal : ThreadSafe {
    // Plain long, so it relies wholly on the inherited lock: each read and write by a running
    // worker must happen while that is held.
    long total = 0;
};

TEST(ThreadSafe, ExcludesConcurrentUpdates)
{
    GuardedTotal guarded;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&guarded] {
            for (int i = 0; i < 20000; ++i) {
                std::lock_guard<ThreadSafe> hold(guarded);
                ++guarded.total;
                guarded.m_count = static_cast<int>(guarded.total % 1000);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(80000, guarded.total);
    // Whichever thread takes total to 80000 also writes m_count last, under the same hold, and
    // 80000 % 1000 is 0.
    EXPECT_EQ(0, guarded.m_count);
}

TEST(ThreadSafe, LockAndUnlockByHand)
{
    ThreadSafe lock;
    lock.lock();
    bool taken_elsewhere = true;
    // The attempt comes from a second thread because exclusion holds between threads; join() makes
    // its result visible before it is read here.
    std::thread other([&] { taken_elsewhere = lock.try_lock(); });
    other.join();
    EXPECT_FALSE(taken_elsewhere);
    lock.unlock();
    std::thread again([&] {
        taken_elsewhere = lock.try_lock();
        // Only a successful try_lock may be undone, and by the thread that made it.
        if (taken_elsewhere)
            lock.unlock();
    });
    again.join();
    EXPECT_TRUE(taken_elsewhere);
}

}  // namespace
