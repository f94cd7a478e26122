// Abortable: the base class of every framework and game class that can fail.
//
// Each object has a name and a class name. A traced method is entered first
// and left on every normal return (a TracedCall does both); from these calls
// each thread keeps its own call stack, which gives error and trace lines their
// location, assertions their "Custom Stacktrace", and carries the debug level
// from caller to callee and back. Failures are thrown as Abortable::Cause and
// reported by handle_error. Their messages, warnings and trace lines are made
// by format_diagnostic, which escapes the texts they quote.
//
// Threads: any thread may trace, raise, warn and handle errors. A thread's call
// stack is touched only by that thread. Output lines are written whole under the
// output lock; lock order is output lock, then registry lock; the timing lock is
// never held together with another.
#ifndef QB_SYS_CORE_ABORTABLE_H
#define QB_SYS_CORE_ABORTABLE_H

#include <exception>
#include <vector>

#include "sys/core/MyString.h"
#include "sys/core/Stopwatch.h"

class Abortable {
public:
    // Debug-level bits. Any level above 0 makes trace() print.
    static constexpr int DEBUG_TIME_CALLS = 0x1000;
    static constexpr int DEBUG_TRACE_NEW = 0x2000;
    static constexpr int DEBUG_NO_WARNINGS = 0x8000;
    static constexpr int DEBUG_TRACE_CALLS = 0x10000;

    // One entered method: one level of a thread's call stack.
    class EntryPoint : public std::exception {
    public:
        EntryPoint();
        EntryPoint(const EntryPoint& other) = default;
        EntryPoint& operator=(const EntryPoint& other) = default;
        ~EntryPoint() override = default;
        const char* what() const noexcept override { return ""; }

        // "name(Class)::function: ", or "name(Class): " for the fallback
        // entry; the name escaped as a diagnostic shows it.
        MyString location_text() const;

        Abortable* m_object;
        const char* m_function;
        const char* m_file;
        MyString m_class_name;
        MyString m_object_name;
        int m_line;
        int m_debug_level;
        Stopwatch m_timer;
    };

    // The exception of the whole system: the entry that was innermost when the
    // error was raised, with the message.
    class Cause : public EntryPoint {
    public:
        Cause(const EntryPoint& where, const MyString& message);
        const char* what() const noexcept override { return m_what.c_str(); }

        MyString m_message;
        MyString m_what;  // location_text() followed by the message
    };

    // A thread's call stack. Entries are kept for reuse when popped, so a
    // thread whose calls repeat (the audio thread) does not allocate per call.
    class CallStack {
    public:
        bool empty() const { return m_depth == 0; }
        int depth() const { return m_depth; }
        EntryPoint& innermost() { return m_entries[m_depth - 1]; }
        // Entry i counted from the innermost (0).
        const EntryPoint& at(int i) const { return m_entries[m_depth - 1 - i]; }
        EntryPoint& push();
        void pop() { --m_depth; }

    private:
        std::vector<EntryPoint> m_entries;
        int m_depth = 0;
    };

    struct ThreadRecord {
        int number;
        CallStack stack;
        // Where the C++ runtime counts this thread's exceptions in flight,
        // once a traced call has asked (TracedCall.h); null until then.
        const unsigned int* uncaught_exceptions = nullptr;
    };

    // One line of the call timings: total time spent in class::function.
    struct CallTiming {
        MyString class_name;
        const char* function_name;
        Stopwatch timer;
        MyString text() const;  // "Class::function"
    };

    explicit Abortable(const MyString& name, bool summarize_errors = false);
    Abortable(const Abortable& other) = default;
    Abortable& operator=(const Abortable& other) = default;
    virtual ~Abortable();
    // The class name, spelled as the class; a class that does not define it
    // reports the name of its nearest base that does.
    virtual const MyString& class_name() const = 0;

    const MyString& name() const { return m_name; }
    void set_name(const MyString& name);
    int debug_level() const { return m_debug_level; }
    void set_debug_level(int level);
    void add_debug_level(int bits);

    // Returns the call stack's depth with the new entry on top.
    int enter(const char* function, const char* file, int line);
    void leave(const char* file, int line);

    [[noreturn]] void raise_error(const MyString& format, const MyString& a0 = MyString(),
                                  const MyString& a1 = MyString(), const MyString& a2 = MyString(),
                                  const MyString& a3 = MyString(), const MyString& a4 = MyString(),
                                  const MyString& a5 = MyString(), const MyString& a6 = MyString(),
                                  const MyString& a7 = MyString(), const MyString& a8 = MyString(),
                                  const MyString& a9 = MyString()) const;
    void warning(const MyString& format, const MyString& a0 = MyString(), const MyString& a1 = MyString(),
                 const MyString& a2 = MyString(), const MyString& a3 = MyString(), const MyString& a4 = MyString(),
                 const MyString& a5 = MyString(), const MyString& a6 = MyString(), const MyString& a7 = MyString(),
                 const MyString& a8 = MyString(), const MyString& a9 = MyString()) const;
    void trace(const MyString& format, const MyString& a0 = MyString(), const MyString& a1 = MyString(),
               const MyString& a2 = MyString(), const MyString& a3 = MyString(), const MyString& a4 = MyString(),
               const MyString& a5 = MyString(), const MyString& a6 = MyString(), const MyString& a7 = MyString(),
               const MyString& a8 = MyString(), const MyString& a9 = MyString()) const;
    // Announces a buffer allocation ("new: file line N") when DEBUG_TRACE_NEW is set.
    void trace_allocation(const char* file, int line) const;

    // Reports the cause on stderr, unwinds the calling thread's stack down to
    // this object's innermost entry, and with propagate raises again from here.
    // Each report counts in errors_reported.
    void handle_error(const Cause& cause, bool propagate);
    bool unwind_stack();
    const EntryPoint& current_entry_point() const;

    static MyString stack_trace();
    static bool is_in_call_stack(const MyString& name, bool by_class);
    static ThreadRecord& thread_record();
    static MyString system_error_text();
    // How many errors handle_error has reported in this process, by any
    // object on any thread: a process that has reported one ends with a
    // failure status, whatever else ends it.
    static int errors_reported();
    // All threads' call timings, summed per class and function, ascending by
    // accumulated wall milliseconds.
    static std::vector<CallTiming> total_call_timings();

protected:
    MyString m_name;
    bool m_summarize_errors;
    int m_debug_level;

private:
    friend class TracedCall;

    // The enter and leave of a TracedCall, on the stack of the thread record
    // it looked up once; the leave's entry was at depth when it was made.
    int enter(CallStack& stack, const char* function, const char* file, int line);
    void leave_call(CallStack& stack, int depth) noexcept;
    // The exit line and the call timing that level asks for, while entry is
    // still innermost.
    void report_exit(int level, EntryPoint& entry) const;
    // Removes the innermost entry; the caller's entry takes over level.
    static void pop_entry(CallStack& stack, int level);

    void write_error_line(const MyString& location, const MyString& message) const;
    void record_call_timing(const EntryPoint& entry) const;
};

// The thread prefix of diagnostic lines: "N: " once two threads have traced.
MyString thread_prefix();

#endif
