// StuckFifo: a named pipe that nobody writes to, for code that must recognise
// it without opening it (opening it for reading waits for a writer for ever).
//
// The test bounds itself: once the grace has passed, a watchdog thread opens
// the writing end again and again, so that a reader held in its open() gets
// end-of-file and the test ends instead of hanging. reader_waited() tells
// whether that happened, or whether a reader holds the pipe open right now.
#ifndef QB_TESTS_STUCKFIFO_H
#define QB_TESTS_STUCKFIFO_H

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class StuckFifo {
public:
    explicit StuckFifo(const std::string& path, int grace_ms = 10000);
    ~StuckFifo();
    StuckFifo(const StuckFifo&) = delete;
    StuckFifo& operator=(const StuckFifo&) = delete;

    const std::string& path() const { return m_path; }
    // Stops the watchdog; true when some reader opened the pipe.
    bool reader_waited();

private:
    void watch(int grace_ms);
    void stop();

    std::string m_path;
    std::atomic<bool> m_reader_seen;
    std::mutex m_mutex;  // guards m_stopping for the watchdog's wait
    std::condition_variable m_wake;
    bool m_stopping;
    std::thread m_watchdog;
};

#endif
