// Abortable: per-thread call stacks, errors, warnings and the stack trace.
// Tracing, debug levels and call timing are in AbortableTrace.cpp.
#include "sys/core/Abortable.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "sys/core/Assertion.h"
#include "sys/core/ProcessLocks.h"
#include "sys/core/SystemCalls.h"

namespace {

// The registry of thread records, keyed by a per-thread serial that is never
// reused: a thread identity of the platform may be handed to a new thread once
// the old one has ended, and the new thread must not inherit the old stack.
struct ThreadRegistry : ThreadSafe {
    std::map<unsigned long, Abortable::ThreadRecord> records;
    int next_number = 10;
};

ThreadRegistry& thread_registry()
{
    static ThreadRegistry registry;
    return registry;
}

// Written by whichever thread reports (the audio thread among them), read by
// the shells at their end.
std::atomic<int> g_errors_reported(0);

Abortable::EntryPoint* g_fallback_entry = nullptr;
std::once_flag g_fallback_once;

void delete_fallback_entry()
{
    delete g_fallback_entry;
    g_fallback_entry = nullptr;
}

// Read through a volatile so that the compiler keeps the check: calling a
// method on a null object is undefined, but the framework still reports it,
// before the method calls any other.
void check_object(const Abortable* object)
{
    const Abortable* volatile self = object;
    if (!(self != 0))
        assertion_failed("this != 0", __FILE__, __LINE__);
}

void write_line(FILE* stream, const MyString& line)
{
    std::fputs(line.c_str(), stream);
    std::fflush(stream);
}

}  // namespace

MyString thread_prefix()
{
    ThreadRegistry& registry = thread_registry();
    registry.lock();
    const bool several = registry.m_count > 1;
    registry.unlock();
    if (!several)
        return MyString();
    return MyString(Abortable::thread_record().number) + ": ";
}

// --- EntryPoint and Cause -------------------------------------------------

Abortable::EntryPoint::EntryPoint()
    : m_object(nullptr), m_function("?"), m_file("?"), m_class_name("?"), m_object_name("?"), m_line(0),
      m_debug_level(0)
{
}

MyString Abortable::EntryPoint::location_text() const
{
    // An object's name may come from a file name (a sequence's folder).
    MyString text = m_object_name.escaped() + "(" + m_class_name + ")";
    if (m_function[0] != '?')
        text += MyString("::") + m_function;
    text += ": ";
    return text;
}

Abortable::Cause::Cause(const EntryPoint& where, const MyString& message)
    : EntryPoint(where), m_message(message), m_what(where.location_text() + message)
{
}

Abortable::EntryPoint& Abortable::CallStack::push()
{
    if (m_depth == static_cast<int>(m_entries.size()))
        m_entries.emplace_back();
    return m_entries[m_depth++];
}

// --- Abortable ------------------------------------------------------------

Abortable::Abortable(const MyString& name, bool summarize_errors)
    : m_name(name), m_summarize_errors(summarize_errors), m_debug_level(0)
{
}

Abortable::~Abortable() = default;

void Abortable::set_name(const MyString& name)
{
    m_name = name;
    CallStack& stack = thread_record().stack;
    if (!stack.empty() && stack.innermost().m_object_name.size() == 0)
        stack.innermost().m_object_name = name;
}

Abortable::ThreadRecord& Abortable::thread_record()
{
    if (void* record = thread_record_pointer())
        return *static_cast<ThreadRecord*>(record);
    ThreadRegistry& registry = thread_registry();
    registry.lock();
    // A thread that cannot keep its pointer (no slot left on Windows) comes
    // here on every lookup: try_emplace finds its record without making a
    // node, so that the lookup allocates nothing.
    auto inserted = registry.records.try_emplace(current_thread_serial(), ThreadRecord{registry.next_number, {}});
    if (inserted.second)
        ++registry.next_number;
    registry.m_count = static_cast<int>(registry.records.size());
    ThreadRecord& record = inserted.first->second;
    set_thread_record_pointer(&record);  // map nodes never move
    registry.unlock();
    return record;
}

int Abortable::enter(const char* function, const char* file, int line)
{
    check_object(this);
    return enter(thread_record().stack, function, file, line);
}

int Abortable::enter(CallStack& stack, const char* function, const char* file, int line)
{
    check_object(this);
    int level = m_debug_level;
    if (!stack.empty()) {
        level = stack.innermost().m_debug_level;
        // Written only when it changes: an object traced on one thread (the
        // module player on the audio thread) is read by others meanwhile.
        if (m_debug_level != level)
            m_debug_level = level;
    }
    EntryPoint& entry = stack.push();
    entry.m_object = this;
    entry.m_function = function;
    entry.m_file = file;
    // Reused entries keep their strings when they are unchanged: no allocation
    // for calls that repeat at the same depth.
    const MyString& class_name_now = class_name();
    if (entry.m_class_name != class_name_now)
        entry.m_class_name = class_name_now;
    if (entry.m_object_name != m_name)
        entry.m_object_name = m_name;
    entry.m_line = line;
    entry.m_debug_level = level;
    entry.m_timer.reset();

    if (level & DEBUG_TRACE_CALLS)
        trace("enter (tl=0x%x)", MyString(level));
    if (level & DEBUG_TIME_CALLS)
        entry.m_timer.start();
    return stack.depth();
}

void Abortable::leave(const char* file, int line)
{
    const int level = m_debug_level;
    CallStack& stack = thread_record().stack;
    if (stack.empty())
        raise_error("empty stack at line %d, file %q", MyString(line), file);
    report_exit(level, stack.innermost());
    pop_entry(stack, level);
}

// Nothing here raises. The empty-stack error cannot come: the call's own
// entry is on the stack unless a handle_error has unwound it, and then the
// stack is shallower than the call's depth and nothing is left to leave (what
// lies below belongs to the callers). The stack is the one the call entered
// on, so leaving looks nothing up. Only the exit line and the call timing
// allocate; an exception of theirs would end the process from a destructor,
// so it is dropped there.
void Abortable::leave_call(CallStack& stack, int depth) noexcept
{
    const int level = m_debug_level;
    if (stack.depth() < depth)
        return;
    // Most calls have neither line nor timing: they skip the guarded call.
    if (level & (DEBUG_TRACE_CALLS | DEBUG_TIME_CALLS)) {
        try {
            report_exit(level, stack.innermost());
        } catch (...) {
            // A failed allocation: the call is left without its line or timing.
        }
    }
    pop_entry(stack, level);
}

void Abortable::report_exit(int level, EntryPoint& entry) const
{
    if (level & DEBUG_TRACE_CALLS)
        trace("exit (tl=0x%x)", MyString(level));
    if (level & DEBUG_TIME_CALLS) {
        entry.m_timer.stop();
        record_call_timing(entry);
    }
}

void Abortable::pop_entry(CallStack& stack, int level)
{
    stack.pop();
    if (!stack.empty())
        stack.innermost().m_debug_level = level;
}

const Abortable::EntryPoint& Abortable::current_entry_point() const
{
    std::call_once(g_fallback_once, [this] {
        g_fallback_entry = new EntryPoint();
        g_fallback_entry->m_object = const_cast<Abortable*>(this);
        g_fallback_entry->m_class_name = class_name();
        g_fallback_entry->m_object_name = m_name;
        std::atexit(delete_fallback_entry);
    });
    CallStack& stack = thread_record().stack;
    return stack.empty() ? *g_fallback_entry : stack.innermost();
}

void Abortable::raise_error(const MyString& format, const MyString& a0, const MyString& a1, const MyString& a2,
                            const MyString& a3, const MyString& a4, const MyString& a5, const MyString& a6,
                            const MyString& a7, const MyString& a8, const MyString& a9) const
{
    const MyString message = format_diagnostic(format, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    throw Cause(current_entry_point(), message);
}

void Abortable::warning(const MyString& format, const MyString& a0, const MyString& a1, const MyString& a2,
                        const MyString& a3, const MyString& a4, const MyString& a5, const MyString& a6,
                        const MyString& a7, const MyString& a8, const MyString& a9) const
{
    if (m_debug_level & DEBUG_NO_WARNINGS)
        return;
    const MyString where = current_entry_point().location_text();
    const MyString text = format_diagnostic(format, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    std::lock_guard<ThreadSafe> hold(output_lock());
    write_line(stderr, thread_prefix() + "** Warning: " + where + text + "\n");
}

void Abortable::write_error_line(const MyString& location, const MyString& message) const
{
    std::lock_guard<ThreadSafe> hold(output_lock());
    write_line(stderr, thread_prefix() + "** Error: " + location + message + "\n");
}

void Abortable::handle_error(const Cause& cause, bool propagate)
{
    ++g_errors_reported;
    write_error_line(cause.location_text(), cause.m_message);
    const bool removed = unwind_stack();
    if (propagate) {
        if (m_summarize_errors)
            raise_error("Ended with error(s)");
        // The message is read as a format once more, '%' sequences included.
        raise_error(cause.m_message);
    }
    if (removed)
        write_error_line(current_entry_point().location_text(), cause.m_message);
}

bool Abortable::unwind_stack()
{
    CallStack& stack = thread_record().stack;
    bool removed = false;
    while (!stack.empty() && stack.innermost().m_object != this) {
        stack.pop();
        removed = true;
    }
    return removed;
}

MyString Abortable::stack_trace()
{
    MyString text = "\nCustom Stacktrace:\n\n";
    const CallStack& stack = thread_record().stack;
    if (stack.empty())
        return text + "None available";
    for (int i = 0; i < stack.depth(); ++i) {
        const EntryPoint& entry = stack.at(i);
        text += entry.m_object_name.escaped() + "(" + entry.m_class_name + ")::" + entry.m_function + " (called from: "
                + MyString::file_part(entry.m_file) + " entrypoint: " + MyString(entry.m_line) + ")\n";
    }
    return text;
}

bool Abortable::is_in_call_stack(const MyString& name, bool by_class)
{
    const CallStack& stack = thread_record().stack;
    for (int i = 0; i < stack.depth(); ++i) {
        const EntryPoint& entry = stack.at(i);
        if ((by_class ? entry.m_class_name : entry.m_object_name) == name)
            return true;
    }
    return false;
}

int Abortable::errors_reported()
{
    return g_errors_reported;
}

MyString Abortable::system_error_text()
{
    return error_text(errno);
}
