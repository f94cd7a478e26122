// ThreadSafe: the mutex's making, locking and unlocking. Any thread.
#include "sys/core/ThreadSafe.h"

#include "sys/core/Assertion.h"

ThreadSafe::ThreadSafe() : m_count(0)
{
    if (pthread_mutex_init(&m_mutex, nullptr) != 0)
        assertion_failed("mutex_init_failure", __FILE__, __LINE__);
}

ThreadSafe::~ThreadSafe()
{
    pthread_mutex_destroy(&m_mutex);
}

void ThreadSafe::lock()
{
    pthread_mutex_lock(&m_mutex);
}

void ThreadSafe::unlock()
{
    pthread_mutex_unlock(&m_mutex);
}
