// ChildProcess: runs a piece of a test in a forked child whose standard output
// and standard error go to separate files, so that a test can check both
// streams of something that ends the process (an assertion failure, with its
// line on stderr and its "Custom Stacktrace" on stdout) or never ends (the
// USE_ASSERT_LOOP spin), and kill it.
//
// The child starts as a copy of the test process: fork it while no other
// thread runs. When the body returns, the child ends with status 0.
// Death tests (EXPECT_EXIT) are the plainer choice when only stderr and the
// status matter.
#ifndef QB_TESTS_CHILDPROCESS_H
#define QB_TESTS_CHILDPROCESS_H

#include <sys/types.h>

#include <functional>
#include <string>

class ChildProcess {
public:
    explicit ChildProcess(const std::function<void()>& body);
    ~ChildProcess();  // kills the child if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Whether the child has not ended yet (it is reaped once it has).
    bool running();
    // Waits until the child ends, at most timeout_ms (then kills it).
    // Returns false when it had to be killed.
    bool wait(int timeout_ms = 10000);
    void kill();

    bool exited() const;  // ended by exit, with exit_status()
    int exit_status() const;
    bool signalled() const;  // ended by a signal, term_signal()
    int term_signal() const;

    std::string out() const;  // everything written to stdout so far
    std::string err() const;  // everything written to stderr so far

private:
    pid_t m_pid;
    bool m_reaped;
    int m_status;
    std::string m_out_path;
    std::string m_err_path;
};

#endif
