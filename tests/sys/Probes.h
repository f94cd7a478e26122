// Small Abortable classes for the call-stack, error and trace tests: each one
// enters and leaves its methods explicitly, as framework classes do.
#ifndef QB_TESTS_SYS_PROBES_H
#define QB_TESTS_SYS_PROBES_H

#include "sys/Abortable.h"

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

#endif
