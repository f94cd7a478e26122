// StuckFifo: the pipe and its watchdog thread.
#include "support/StuckFifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

// Without blocking: true when some reader has the pipe open (or is waiting
// in its open(), which this then lets through).
bool open_writer_end(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    close(descriptor);
    return true;
}

}  // namespace

StuckFifo::StuckFifo(const std::string& path, int grace_ms) : m_path(path), m_reader_seen(false), m_stopping(false)
{
    if (mkfifo(path.c_str(), 0644) != 0)
        throw std::runtime_error("cannot make the pipe " + path);
    m_watchdog = std::thread([this, grace_ms] { watch(grace_ms); });
}

StuckFifo::~StuckFifo()
{
    stop();
}

bool StuckFifo::reader_waited()
{
    stop();
    if (open_writer_end(m_path))
        m_reader_seen = true;
    return m_reader_seen;
}

void StuckFifo::watch(int grace_ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_wake.wait_for(lock, std::chrono::milliseconds(grace_ms), [this] { return m_stopping; }))
        return;
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_stopping; }))
        if (open_writer_end(m_path))
            m_reader_seen = true;
}

void StuckFifo::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_watchdog.joinable())
        m_watchdog.join();
}
