// SystemCalls: the runtime library's calls into the operating system where
// the platforms differ, behind one interface. CMake builds one side of it:
// SystemCallsPosix.cpp (Linux and the web) or SystemCallsWindows.cpp. The
// library above calls these and nothing of the system's own where the two
// differ.
//
// Every text here is UTF-8, paths included; the Windows side converts them to
// the system's wide characters at its edge, so that a path in the user's own
// characters (C:\Spiele\Übung\データ) reaches the file system as it is.
// Nothing here raises or prints: each call answers with a truth value, -1,
// null or an empty text. Any thread; the mutex and semaphore calls are the
// synchronisation themselves.
#ifndef QB_SYS_CORE_SYSTEMCALLS_H
#define QB_SYS_CORE_SYSTEMCALLS_H

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>

#include "sys/core/MyString.h"

// --- files by path -----------------------------------------------------------

// std::fopen of a UTF-8 path.
FILE* open_file(const MyString& path, const char* mode);

enum class FileType { regular, directory, fifo, other };

struct FileStatus {
    FileType type = FileType::other;
    long long size = 0;  // bytes of a regular file
    // Which file it is, on which device: two paths that lead to one
    // directory have the same pair.
    std::uint64_t device = 0;
    std::uint64_t index = 0;
};

// The status of what the path names, symbolic links followed (stat); false
// when there is nothing there or it cannot be asked.
bool file_status(const MyString& path, FileStatus& status);
// The same for an open file (fstat).
bool open_file_status(FILE* file, FileStatus& status);
bool remove_file(const MyString& path);
// A new directory, open to everyone the system lets in; false when it cannot
// be made or is there already.
bool make_directory(const MyString& path);
// Removes an empty directory.
bool remove_directory(const MyString& path);
// A new directory of this process's own in the system's folder for
// temporary files (TMPDIR or /tmp on POSIX, the user's temporary folder on
// Windows), its name starting with prefix; empty when none can be made.
MyString make_temporary_directory(const char* prefix);
// Calls each with the name of every entry of the directory, "." and ".."
// included, in the order the system delivers them; false when it cannot be
// opened as a directory. The directory stays open while each runs.
bool list_directory_entries(const MyString& directory, const std::function<void(const MyString& name)>& each);

// Positions in a stdio file beyond 2 GiB (long has 32 bits on Windows).
long long file_tell(FILE* file);
bool file_seek(FILE* file, long long offset, int origin);

// --- descriptors -------------------------------------------------------------

// Opens for reading and writing, created (readable and writable by its owner)
// when missing, bytes passed as they are; -1 when it cannot.
int open_read_write_descriptor(const MyString& path);
// A 64-bit seek (origin SEEK_SET, SEEK_CUR or SEEK_END); -1 on failure.
long long seek_descriptor(int descriptor, long long offset, int origin);
// One read or write of up to length bytes; the count moved, or -1.
long long read_descriptor(int descriptor, void* buffer, int length);
long long write_descriptor(int descriptor, const void* buffer, int length);
void close_descriptor(int descriptor);

// --- the process -------------------------------------------------------------

// The variable's value; false when it is not set (an empty value is set).
bool environment_variable(const char* name, MyString& value);
// The working directory as the system names it; false when it cannot be read.
bool current_directory(MyString& directory);
bool change_directory(const MyString& path);
// The running program's file, links resolved; empty when it cannot be known.
MyString executable_path();
// Whether the path starts from a root of the file system rather than from
// the working directory: "/" on POSIX; on Windows also "\", a drive letter
// with ":" and a separator, and "\\server\share".
bool is_rooted_path(const char* path);
// The system's text for an error number (errno).
MyString error_text(int number);

// --- clocks ------------------------------------------------------------------

// Milliseconds since the epoch (1970-01-01 UTC) by the wall clock.
std::uint64_t wall_clock_milliseconds();
// Processor time the process has used, in CLOCKS_PER_SEC units, as std::clock
// counts it on POSIX.
std::uint32_t processor_clock();
// The calendar time broken down as UTC (gmtime_r); false when the system
// cannot represent it.
bool utc_time(std::time_t time, std::tm& broken_down);

// --- regular expressions -----------------------------------------------------

// Searches text for the POSIX extended regular expression (not anchored, no
// flags): 1 when it matches somewhere, 0 when not, -1 when the pattern does
// not compile.
int search_extended_regex(const char* pattern, const char* text);

// --- the calling thread -----------------------------------------------------

// The calling thread's pointer to its call-stack record (Abortable), null
// until the thread stores one. A thread-local variable on POSIX; on Windows
// a slot of the system's, read in a few instructions, where MinGW-w64's GCC
// makes every read of a thread-local variable a call through its threads
// library. Windows can run out of slots: then the pointer stays null, and
// the caller finds its record another way.
void* thread_record_pointer();
void set_thread_record_pointer(void* record);

// --- locks and semaphores ----------------------------------------------------

// A plain (non-recursive) mutex; null when the system cannot make one.
struct SystemMutex;
SystemMutex* make_mutex();
void destroy_mutex(SystemMutex* mutex);
void lock_mutex(SystemMutex* mutex);
bool try_lock_mutex(SystemMutex* mutex);
void unlock_mutex(SystemMutex* mutex);

// A counting semaphore of this process; null when the system cannot make one.
struct SystemSemaphore;
SystemSemaphore* make_semaphore(unsigned int count);
void destroy_semaphore(SystemSemaphore* semaphore);
void post_semaphore(SystemSemaphore* semaphore);
// Waits until the count is above 0 and takes one; a signal does not end the
// wait early.
void wait_semaphore(SystemSemaphore* semaphore);
// Takes one if the count is above 0, without waiting.
bool try_wait_semaphore(SystemSemaphore* semaphore);

#endif
