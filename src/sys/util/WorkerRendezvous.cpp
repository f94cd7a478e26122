// WorkerRendezvous: the semaphore pairs. wait_all and start_all run on the
// controlling thread, wait_start and report_done on the workers.
#include "sys/util/WorkerRendezvous.h"

#include "sys/core/Assertion.h"

namespace {

SystemSemaphore* new_semaphore(unsigned int count)
{
    SystemSemaphore* semaphore = make_semaphore(count);
    QB_ASSERT(semaphore != nullptr);
    return semaphore;
}

}  // namespace

void SemaphorePair::Destroy::operator()(SystemSemaphore* semaphore) const
{
    destroy_semaphore(semaphore);
}

// Ready at 1 lets the first wait_all pass before any worker has reported; go at 0 blocks a worker
// in wait_start until start_all posts.
SemaphorePair::SemaphorePair() : m_ready(new_semaphore(1)), m_go(new_semaphore(0)) {}

SemaphorePair::~SemaphorePair() = default;

int WorkerRendezvous::add_worker()
{
    // Growing may move the pairs, so no other thread may index them during this call.
    emplace_back();
    return static_cast<int>(size()) - 1;
}

void WorkerRendezvous::start_all()
{
    for (int n = 0; n < static_cast<int>(size()); ++n)
        post_semaphore(&(*this)[n].go());
}

void WorkerRendezvous::wait_all()
{
    // One post is taken per worker; one that finishes early leaves its count raised, so index
    // order loses no report.
    for (int n = 0; n < static_cast<int>(size()); ++n)
        wait_semaphore(&(*this)[n].ready());
}

void WorkerRendezvous::wait_start(int n)
{
    wait_semaphore(&(*this)[n].go());
}

void WorkerRendezvous::report_done(int n)
{
    post_semaphore(&(*this)[n].ready());
}
