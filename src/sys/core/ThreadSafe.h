// ThreadSafe: the framework's mutex, with a counter for the data it guards.
// Objects that pair data with a lock derive from it and place the data right
// after it. Usable with std::lock_guard (it has lock and unlock).
#ifndef QB_SYS_CORE_THREADSAFE_H
#define QB_SYS_CORE_THREADSAFE_H

struct SystemMutex;

class ThreadSafe {
public:
    ThreadSafe();
    ~ThreadSafe();
    ThreadSafe(const ThreadSafe&) = delete;
    ThreadSafe& operator=(const ThreadSafe&) = delete;

    void lock();
    // Takes the lock only if no thread holds it; true when it took it.
    bool try_lock();
    void unlock();

    int m_count;           // entries of the guarded data (registries); 0 for a plain lock
    SystemMutex* m_mutex;  // the system's mutex (SystemCalls), made with default attributes
};

#endif
