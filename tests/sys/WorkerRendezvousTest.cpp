// WorkerRendezvous: one controller and a group of workers meet at the start
// and the end of every cycle.
#include "sys/util/WorkerRendezvous.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The semaphore's count, read by taking all of it and giving it back (not
// every system can report a count).
int value_of(SystemSemaphore& semaphore)
{
    int value = 0;
    while (try_wait_semaphore(&semaphore))
        ++value;
    // Posts back exactly as many as were taken, so the count ends as it was found. This holds only
    // while no other thread waits on or posts to the semaphore.
    for (int n = 0; n < value; ++n)
        post_semaphore(&semaphore);
    return value;
}

TEST(WorkerRendezvous, AddWorkerReturnsTheNewIndex)
{
    WorkerRendezvous rendezvous;
    EXPECT_EQ(0, rendezvous.add_worker());
    EXPECT_EQ(1, rendezvous.add_worker());
    EXPECT_EQ(2, rendezvous.add_worker());
    EXPECT_EQ(3u, rendezvous.size());
}

TEST(WorkerRendezvous, PairsStartReadyAndNotStarted)
{
    WorkerRendezvous rendezvous;
    rendezvous.add_worker();
    rendezvous.add_worker();
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(1, value_of(rendezvous[n].ready()));
        EXPECT_EQ(0, value_of(rendezvous[n].go()));
    }
    rendezvous.wait_all();  // returns at once: every pair starts ready
    for (int n = 0; n < 2; ++n)
        EXPECT_EQ(0, value_of(rendezvous[n].ready()));
    rendezvous.start_all();
    for (int n = 0; n < 2; ++n)
        EXPECT_EQ(1, value_of(rendezvous[n].go()));
    // The test plays worker 1 itself: wait_start takes the one go that start_all posted (1 to 0)
    // without blocking, and report_done raises ready from 0 to 1.
    rendezvous.wait_start(1);
    rendezvous.report_done(1);
    EXPECT_EQ(0, value_of(rendezvous[1].go()));
    EXPECT_EQ(1, value_of(rendezvous[1].ready()));
}

// Pairs move when the vector grows; their semaphores keep their counts.
TEST(WorkerRendezvous, GrowingKeepsTheSemaphores)
{
    WorkerRendezvous rendezvous;
    rendezvous.add_worker();
    rendezvous.start_all();
    // Taken before the growth, to show that a reference from go() still names the same semaphore
    // after 40 more pairs are added.
    SystemSemaphore* const go_before = &rendezvous[0].go();
    for (int i = 0; i < 40; ++i)
        rendezvous.add_worker();
    EXPECT_EQ(go_before, &rendezvous[0].go());
    EXPECT_EQ(1, value_of(rendezvous[0].go()));
    // Returns at once only because the post made before the growth is still counted; a lost count
    // would block the test here.
    rendezvous.wait_start(0);
    EXPECT_EQ(0, value_of(rendezvous[40].go()));
}

TEST(WorkerRendezvous, CyclesRunEveryWorkerOncePerCycle)
{
    constexpr int kWorkers = 4;
    constexpr int kCycles = 200;
    WorkerRendezvous rendezvous;
    for (int n = 0; n < kWorkers; ++n)
        rendezvous.add_worker();
    // Plain ints are enough: a worker writes between wait_start and report_done, the controller
    // reads between wait_all and start_all, and the semaphores order the two.
    std::vector<int> done(kWorkers, 0);  // worker n writes only done[n]
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int n = 0; n < kWorkers; ++n) {
        workers.emplace_back([&, n] {
            for (;;) {
                rendezvous.wait_start(n);
                // Checked after waking and before the work, so the final start adds nothing to
                // done[n].
                if (stop)
                    return;
                ++done[n];
                rendezvous.report_done(n);
            }
        });
    }
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        // The first pass takes the initial ready counts, so done[n] is still 0; at cycle 5 each
        // worker has reported five times and done[n] is 5.
        rendezvous.wait_all();
        for (int n = 0; n < kWorkers; ++n)
            ASSERT_EQ(cycle, done[n]) << "worker " << n << " before cycle " << cycle;
        rendezvous.start_all();
    }
    // The loop ends on a start_all, so the last cycle is still running until this returns.
    rendezvous.wait_all();
    for (int n = 0; n < kWorkers; ++n)
        EXPECT_EQ(kCycles, done[n]);
    // Must be set before start_all: a worker that woke to false would run another cycle, then
    // block in wait_start, and join would never return.
    stop = true;
    rendezvous.start_all();
    for (std::thread& worker : workers)
        worker.join();
}

TEST(WorkerRendezvousDeathTest, WorkerIndexIsChecked)
{
    // One worker makes 0 the only valid index, so 1 is the first past the end. The statement runs
    // in a child process, whose exit code and error output are matched.
    EXPECT_EXIT(
        {
            WorkerRendezvous rendezvous;
            rendezvous.add_worker();
            rendezvous.wait_start(1);
        },
        testing::ExitedWithCode(1), "failed assertion `n < \\(int\\)size\\(\\)`");
    EXPECT_EXIT(
        {
            WorkerRendezvous rendezvous;
            rendezvous.add_worker();
            rendezvous.report_done(-1);
        },
        testing::ExitedWithCode(1), "failed assertion `n >= 0`");
}

}  // namespace
