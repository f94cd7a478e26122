// ChildProcess: running a command with its output in files and a bound on
// its time. Runs on the test's thread.
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/TempDir.h"

namespace {

// The file is created here, not just named, so the name stays reserved and redirect() can open it
// later without O_CREAT.
std::string temporary_path(const char* stem)
{
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. The stem "qb-child-out" then gives
    // "/tmp/qb-child-out-XXXXXX", whose six X's mkstemp overwrites in place, hence the writable,
    // terminated copy.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + stem + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0)
        throw std::runtime_error("ChildProcess: cannot make " + pattern);
    close(descriptor);
    return name.data();
}

// Called only in the child. Failure ends it with status 127, because an exception would unwind
// into the child's copy of the test.
void redirect(int descriptor, const std::string& path)
{
    const int file = open(path.c_str(), O_WRONLY | O_TRUNC);
    if (file < 0 || dup2(file, descriptor) < 0)
        _exit(127);
    close(file);
}

}  // namespace

ChildProcess::ChildProcess(const std::function<void()>& body)
    : m_pid(-1), m_reaped(false), m_status(0), m_out_path(temporary_path("qb-child-out")),
      m_err_path(temporary_path("qb-child-err"))
{
    // Text still buffered at the fork would be copied into the child and written a second time,
    // into its output file.
    std::fflush(nullptr);
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("ChildProcess: fork failed");
    if (m_pid == 0) {
        redirect(1, m_out_path);
        redirect(2, m_err_path);
        body();
        std::fflush(nullptr);
        // Skips the exit handlers and static destructors inherited from the test process. It does
        // not flush stdio either, so the flush must come first.
        _exit(0);
    }
}

ChildProcess::~ChildProcess()
{
    if (!m_reaped)
        kill();
    std::remove(m_out_path.c_str());
    std::remove(m_err_path.c_str());
}

bool ChildProcess::running()
{
    if (m_reaped)
        return false;
    // Returns 0 while the child lives. Once it returns the pid, m_status is final and m_pid must
    // not be waited for or signalled again.
    if (waitpid(m_pid, &m_status, WNOHANG) == m_pid)
        m_reaped = true;
    return !m_reaped;
}

bool ChildProcess::wait(int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (running()) {
        // Checked only after a poll found the child running, so even a timeout of 0 accepts a
        // child that has already ended.
        if (std::chrono::steady_clock::now() > deadline) {
            kill();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void ChildProcess::kill()
{
    if (m_reaped)
        return;
    ::kill(m_pid, SIGKILL);
    // Blocks until the killed child is reaped, which leaves no zombie and fills m_status, so
    // term_signal() gives SIGKILL unless the child ended first.
    waitpid(m_pid, &m_status, 0);
    m_reaped = true;
}

bool ChildProcess::exited() const
{
    return m_reaped && WIFEXITED(m_status);
}

int ChildProcess::exit_status() const
{
    // Meaningful only when exited() is true.
    return WEXITSTATUS(m_status);
}

bool ChildProcess::signalled() const
{
    return m_reaped && WIFSIGNALED(m_status);
}

int ChildProcess::term_signal() const
{
    return WTERMSIG(m_status);
}

std::string ChildProcess::out() const
{
    return read_file(m_out_path);
}

std::string ChildProcess::err() const
{
    return read_file(m_err_path);
}
