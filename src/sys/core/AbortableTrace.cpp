// Abortable: trace lines, debug levels and call timing. Nothing here changes
// what the program does; it only prints on stdout and collects timings.
#include "sys/core/Abortable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "sys/core/ProcessLocks.h"
#include "sys/core/TracedCall.h"

namespace {

// Only the class name is copied. The function name stays a bare pointer, here and in the
// CallTiming made from it, so its text must outlive the registry, as a string literal does.
struct TimingKey {
    MyString class_name;
    const char* function_name;
};

// Compares the texts, not the pointers, so that equal function names stored at different addresses
// share one entry. The class decides first, the function only between equal classes.
struct TimingKeyLess {
    bool operator()(const TimingKey& a, const TimingKey& b) const
    {
        const int by_class = std::strcmp(a.class_name.c_str(), b.class_name.c_str());
        if (by_class != 0)
            return by_class < 0;
        return std::strcmp(a.function_name, b.function_name) < 0;
    }
};

using TimingMap = std::map<TimingKey, Stopwatch, TimingKeyLess>;

// Timing maps per thread; m_count holds the number of threads in it.
struct TimingRegistry : ThreadSafe {
    std::map<unsigned long, TimingMap> threads;
};

TimingRegistry& timing_registry()
{
    static TimingRegistry registry;
    return registry;
}

}  // namespace

MyString Abortable::CallTiming::text() const
{
    return class_name + "::" + function_name;
}

void Abortable::trace(const MyString& format, const MyString& a0, const MyString& a1, const MyString& a2,
                      const MyString& a3, const MyString& a4, const MyString& a5, const MyString& a6,
                      const MyString& a7, const MyString& a8, const MyString& a9) const
{
    if (m_debug_level <= 0)
        return;
    MyString text = format_diagnostic(format, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    const int size = text.size();
    // The size test must come first, because indexing an empty text fails the range assertion.
    // Line ends inside arguments are already escaped, so only one written in the format itself
    // suppresses the added newline.
    if (size == 0 || (text[size - 1] != '\n' && text[size - 1] != '\r'))
        text += '\n';
    // The location comes from the calling thread's own stack and needs no lock. Prefix and output
    // share one hold of the lock, which keeps the line whole.
    const MyString where = current_entry_point().location_text();
    std::lock_guard<ThreadSafe> hold(output_lock());
    const MyString line = thread_prefix() + where + text;
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

void Abortable::trace_allocation(const char* file, int line) const
{
    // A negative level such as -1 has this bit set too, yet prints nothing, since trace() wants a
    // level above 0.
    if (m_debug_level & DEBUG_TRACE_NEW)
        trace("new: %s line %d", file, MyString(line));
}

void Abortable::set_debug_level(int level)
{
    const TracedCall traced(*this, "set_debug_level", __FILE__, __LINE__);
    m_debug_level = level;
}

void Abortable::add_debug_level(int bits)
{
    const TracedCall traced(*this, "add_debug_level", __FILE__, __LINE__);
    m_debug_level |= bits;
}

void Abortable::record_call_timing(const EntryPoint& entry) const
{
    TimingRegistry& registry = timing_registry();
    std::lock_guard<ThreadSafe> hold(registry);
    // The lookup creates the map at a thread's first timing, so the count is refreshed after it.
    TimingMap& timings = registry.threads[current_thread_serial()];
    registry.m_count = static_cast<int>(registry.threads.size());
    const TimingKey key{entry.m_class_name, entry.m_function};
    auto found = timings.find(key);
    if (found == timings.end())
        timings.emplace(key, entry.m_timer);
    else
        found->second.add(entry.m_timer);
}

// Merges under the lock into a local map: 3 ms and 4 ms for one function on two threads become a
// single 7 ms entry. Sorting then works on that copy with the lock released.
std::vector<Abortable::CallTiming> Abortable::total_call_timings()
{
    TimingMap merged;
    {
        TimingRegistry& registry = timing_registry();
        std::lock_guard<ThreadSafe> hold(registry);
        for (const auto& thread : registry.threads) {
            for (const auto& timing : thread.second) {
                auto found = merged.find(timing.first);
                if (found == merged.end())
                    merged.emplace(timing.first, timing.second);
                else
                    found->second.add(timing.second);
            }
        }
    }
    std::vector<CallTiming> result;
    for (const auto& timing : merged)
        result.push_back(CallTiming{timing.first.class_name, timing.first.function_name, timing.second});
    // The merged map is read in key order and the sort is stable, so equal times stay ordered by
    // class, then function: A::f 5, A::g 5, B::h 2 gives B::h, A::f, A::g.
    std::stable_sort(result.begin(), result.end(),
                     [](const CallTiming& a, const CallTiming& b) { return a.timer < b.timer; });
    return result;
}
