// ThreadSafe: the mutex's making, locking and unlocking. Any thread.
#include "sys/core/ThreadSafe.h"

#include "sys/core/Assertion.h"
#include "sys/core/SystemCalls.h"

// Makes one system mutex at construction, reports a failed assertion if there is none, passes
// locking and unlocking on to it, and destroys it with the object.
ThreadSafe::ThreadSafe() : m_count(0), m_mutex(make_mutex())
{
    if (m_mutex == nullptr)
        assertion_failed("mutex_init_failure", __FILE__, __LINE__);
}

ThreadSafe::~ThreadSafe()
{
    destroy_mutex(m_mutex);
}

void ThreadSafe::lock()
{
    lock_mutex(m_mutex);
}

bool ThreadSafe::try_lock()
{
    return try_lock_mutex(m_mutex);
}

void ThreadSafe::unlock()
{
    unlock_mutex(m_mutex);
}
