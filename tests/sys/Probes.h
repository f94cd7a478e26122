// Small Abortable classes for the call-stack, error and trace tests: each one
// enters and leaves its methods explicitly, so that a test sees every step of
// the call stack (TracedCallTest covers the guard). Also the
// fixture those tests share and the calling thread's line prefix.
#ifndef QB_TESTS_SYS_PROBES_H
#define QB_TESTS_SYS_PROBES_H

#include <gtest/gtest.h>

#include <string>

#include "sys/core/Abortable.h"

// In a namespace of their own: the game has a Mixer of its own, and test
// classes must never share a name with a product class in one program.
namespace probes {

// Reports "Probe"; its methods are entered from this file.
class Probe : public Abortable {
public:
    explicit Probe(const MyString& name, bool summarize_errors = false) : Abortable(name, summarize_errors) {}

    const MyString& class_name() const override
    {
        static const MyString name("Probe");
        return name;
    }

    // Enters `function` (a literal) at `line`, runs body on this object, leaves.
    template <typename Body>
    void call(const char* function, int line, Body body)
    {
        enter(function, "tests/sys/Probes.h", line);
        body();
        leave("tests/sys/Probes.h", line + 1);
    }

    void fail(const char* function, int line, const MyString& message)
    {
        enter(function, "tests/sys/Probes.h", line);
        raise_error(message);
    }
};

// Defines no class name of its own: reports its base's.
class QuietProbe : public Probe {
public:
    explicit QuietProbe(const MyString& name) : Probe(name) {}
};

class Mixer : public Abortable {
public:
    explicit Mixer(const MyString& name) : Abortable(name) {}
    const MyString& class_name() const override
    {
        static const MyString name("Mixer");
        return name;
    }

    void fail(const char* function, int line, const MyString& message)
    {
        enter(function, "tests/sys/Probes.h", line);
        raise_error(message);
    }
};

// A class name chosen by the test, so that tests of the process-wide timing
// registry see only their own keys.
class NamedProbe : public Abortable {
public:
    NamedProbe(const MyString& class_name_text, const MyString& name) : Abortable(name), m_class(class_name_text) {}
    const MyString& class_name() const override { return m_class; }

private:
    MyString m_class;
};

// The calling thread's call stack.
inline Abortable::CallStack& call_stack()
{
    return Abortable::thread_record().stack;
}

// Every test starts and ends with an empty call stack on its thread: what a
// failing test left entered is unwound.
class EmptyCallStackTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(call_stack().empty()); }
    void TearDown() override
    {
        Probe sweeper("sweeper");
        sweeper.unwind_stack();
    }
};

// The prefix of the calling thread's output lines.
inline std::string prefix()
{
    return thread_prefix().c_str();
}

}  // namespace probes

#endif
