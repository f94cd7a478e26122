// WorkerRendezvous: the semaphore pairs. wait_all and start_all run on the
// controlling thread, wait_start and report_done on the workers.
#include "sys/util/WorkerRendezvous.h"

#include <cerrno>

namespace {

// A signal delivered to the waiting thread must not end the wait early.
void wait_on(sem_t& semaphore)
{
    while (sem_wait(&semaphore) == -1 && errno == EINTR) {
    }
}

sem_t* new_semaphore(unsigned int count)
{
    sem_t* semaphore = new sem_t;
    sem_init(semaphore, 0, count);
    return semaphore;
}

}  // namespace

void SemaphorePair::Destroy::operator()(sem_t* semaphore) const
{
    sem_destroy(semaphore);
    delete semaphore;
}

SemaphorePair::SemaphorePair() : m_ready(new_semaphore(1)), m_go(new_semaphore(0)) {}

SemaphorePair::~SemaphorePair() = default;

int WorkerRendezvous::add_worker()
{
    emplace_back();
    return static_cast<int>(size()) - 1;
}

void WorkerRendezvous::start_all()
{
    for (int n = 0; n < static_cast<int>(size()); ++n)
        sem_post(&(*this)[n].go());
}

void WorkerRendezvous::wait_all()
{
    for (int n = 0; n < static_cast<int>(size()); ++n)
        wait_on((*this)[n].ready());
}

void WorkerRendezvous::wait_start(int n)
{
    wait_on((*this)[n].go());
}

void WorkerRendezvous::report_done(int n)
{
    sem_post(&(*this)[n].ready());
}
