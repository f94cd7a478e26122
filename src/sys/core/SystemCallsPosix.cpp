// SystemCalls on POSIX systems (Linux, and the web build's C library): the
// calls themselves, paths passed through as they are. Any thread.
#include "sys/core/SystemCalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <regex.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

namespace {

// Wraps C library and POSIX calls as plain functions, turning their failures into false, null, an
// empty string or -1. File status passes from stat or fstat through fill_status, which takes the
// file's type from here. Mutexes and semaphores are heap objects handed out as pointers, to be
// made first, then used, then destroyed by the matching function. The one variable kept here is
// thread-local. A mode that is no regular file, directory or FIFO, such as a socket, counts as
// other.
FileType type_of(mode_t mode)
{
    if (S_ISREG(mode))
        return FileType::regular;
    if (S_ISDIR(mode))
        return FileType::directory;
    if (S_ISFIFO(mode))
        return FileType::fifo;
    return FileType::other;
}

void fill_status(const struct stat& system, FileStatus& status)
{
    status.type = type_of(system.st_mode);
    status.size = static_cast<long long>(system.st_size);
    // Device and inode number together identify a file, so two paths with the same pair name the
    // same file.
    status.device = static_cast<std::uint64_t>(system.st_dev);
    status.index = static_cast<std::uint64_t>(system.st_ino);
}

// Picks the text out of whichever strerror_r the C library provides.
[[maybe_unused]] const char* chosen_text(int result, const char* buffer)
{
    return result == 0 ? buffer : "Unknown error";
}
[[maybe_unused]] const char* chosen_text(const char* result, const char*)
{
    return result;
}

// Starts null in each thread and is only stored and returned here, never freed.
thread_local void* t_record_pointer = nullptr;

}  // namespace

FILE* open_file(const MyString& path, const char* mode)
{
    return std::fopen(path.c_str(), mode);
}

bool file_status(const MyString& path, FileStatus& status)
{
    struct stat system;
    // Links are followed, so a link reports its target and a dangling one fails. On failure the
    // caller's status stays untouched.
    if (::stat(path.c_str(), &system) != 0)
        return false;
    fill_status(system, status);
    return true;
}

bool open_file_status(FILE* file, FileStatus& status)
{
    struct stat system;
    if (fstat(fileno(file), &system) != 0)
        return false;
    fill_status(system, status);
    return true;
}

bool remove_file(const MyString& path)
{
    return std::remove(path.c_str()) == 0;
}

bool make_directory(const MyString& path)
{
    // The process's umask still takes bits away: with umask 022 the directory gets 0755.
    return mkdir(path.c_str(), 0777) == 0;
}

bool remove_directory(const MyString& path)
{
    return rmdir(path.c_str()) == 0;
}

MyString make_temporary_directory(const char* prefix)
{
    const char* base = std::getenv("TMPDIR");
    // An unset and an empty TMPDIR both fall back to /tmp. With TMPDIR "/var/tmp" and prefix "ab"
    // this gives "/var/tmp/abXXXXXX"; mkdtemp requires the six X at the very end.
    const MyString pattern = MyString(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + "XXXXXX";
    // mkdtemp writes the chosen name over the X in place, so it needs a writable copy; the + 1
    // brings the terminating NUL along.
    std::vector<char> name(pattern.c_str(), pattern.c_str() + pattern.size() + 1);
    return mkdtemp(name.data()) != nullptr ? MyString(name.data()) : MyString();
}

bool list_directory_entries(const MyString& directory, const std::function<void(const MyString& name)>& each)
{
    DIR* stream = opendir(directory.c_str());
    if (stream == nullptr)
        return false;
    // Nothing is filtered out: "." and ".." reach the callback too when the system reports them.
    while (const dirent* entry = readdir(stream))
        each(MyString(entry->d_name));
    closedir(stream);
    return true;
}

long long file_tell(FILE* file)
{
    // off_t has 64 bits wherever large files are enabled, long only 32 on
    // some systems.
    return static_cast<long long>(ftello(file));
}

bool file_seek(FILE* file, long long offset, int origin)
{
    return fseeko(file, static_cast<off_t>(offset), origin) == 0;
}

int open_read_write_descriptor(const MyString& path)
{
    // Without O_TRUNC an existing file keeps its contents; the permission bits count only when the
    // file is created.
    return ::open(path.c_str(), O_RDWR | O_CREAT, S_IRUSR | S_IWUSR);
}

long long seek_descriptor(int descriptor, long long offset, int origin)
{
    return static_cast<long long>(::lseek(descriptor, static_cast<off_t>(offset), origin));
}

long long read_descriptor(int descriptor, void* buffer, int length)
{
    // May return fewer bytes than asked for, 0 at the end of the file and -1 on error.
    return static_cast<long long>(::read(descriptor, buffer, static_cast<std::size_t>(length)));
}

long long write_descriptor(int descriptor, const void* buffer, int length)
{
    return static_cast<long long>(::write(descriptor, buffer, static_cast<std::size_t>(length)));
}

void close_descriptor(int descriptor)
{
    ::close(descriptor);
}

bool environment_variable(const char* name, MyString& value)
{
    const char* found = std::getenv(name);
    if (found == nullptr)
        return false;
    value = found;
    return true;
}

bool current_directory(MyString& directory)
{
    std::vector<char> buffer(4096);
    // ERANGE means the path did not fit, so the buffer doubles, 4096 to 8192 and so on; other
    // errors end the search.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return false;
        buffer.resize(buffer.size() * 2);
    }
    directory = buffer.data();
    return true;
}

bool change_directory(const MyString& path)
{
    return chdir(path.c_str()) == 0;
}

MyString executable_path()
{
    // /proc/self/exe, so that links and PATH lookups resolve.
    std::vector<char> target(4096);
    // readlink adds no NUL, so the text's end is known only from the returned length, which is
    // passed on below.
    const ssize_t length = readlink("/proc/self/exe", target.data(), target.size() - 1);
    return length > 0 ? MyString(target.data(), static_cast<int>(length)) : MyString();
}

bool is_rooted_path(const char* path)
{
    return path[0] == '/';
}

MyString error_text(int number)
{
    char buffer[256] = "";
    // The return type of strerror_r picks the overload: an int says whether buffer was filled,
    // while a pointer is the text itself and may lie outside buffer.
    return MyString(chosen_text(strerror_r(number, buffer, sizeof buffer), buffer));
}

std::uint64_t wall_clock_milliseconds()
{
    timeval now;
    gettimeofday(&now, nullptr);
    // Seconds are widened before the multiplication so that it cannot overflow 32 bits. For
    // example, 5 s and 123456 us give 5123.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_usec / 1000);
}

std::uint32_t processor_clock()
{
    // Only the low 32 bits are kept: at POSIX's 1000000 steps per second the value wraps after
    // about 4295 seconds of processor time.
    return static_cast<std::uint32_t>(std::clock());
}

bool utc_time(std::time_t time, std::tm& broken_down)
{
    return gmtime_r(&time, &broken_down) != nullptr;
}

int search_extended_regex(const char* pattern, const char* text)
{
    regex_t expression;
    // A pattern that does not compile gives -1, distinct from 0 for no match; there is then no
    // expression to free.
    if (regcomp(&expression, pattern, REG_EXTENDED) != 0)
        return -1;
    const bool found = regexec(&expression, text, 0, nullptr, 0) == 0;
    regfree(&expression);
    return found ? 1 : 0;
}

void* thread_record_pointer()
{
    return t_record_pointer;
}

void set_thread_record_pointer(void* record)
{
    t_record_pointer = record;
}

struct SystemMutex {
    pthread_mutex_t mutex;
};

SystemMutex* make_mutex()
{
    SystemMutex* made = new (std::nothrow) SystemMutex;
    // A mutex whose initialisation failed must not be destroyed, so only its memory is released.
    if (made != nullptr && pthread_mutex_init(&made->mutex, nullptr) != 0) {
        delete made;
        made = nullptr;
    }
    return made;
}

void destroy_mutex(SystemMutex* mutex)
{
    pthread_mutex_destroy(&mutex->mutex);
    delete mutex;
}

void lock_mutex(SystemMutex* mutex)
{
    pthread_mutex_lock(&mutex->mutex);
}

bool try_lock_mutex(SystemMutex* mutex)
{
    return pthread_mutex_trylock(&mutex->mutex) == 0;
}

void unlock_mutex(SystemMutex* mutex)
{
    pthread_mutex_unlock(&mutex->mutex);
}

// A POSIX semaphore must not move once made: it lives on the heap.
struct SystemSemaphore {
    sem_t semaphore;
};

SystemSemaphore* make_semaphore(unsigned int count)
{
    SystemSemaphore* made = new (std::nothrow) SystemSemaphore;
    // The 0 shares the semaphore among this process's threads only.
    if (made != nullptr && sem_init(&made->semaphore, 0, count) != 0) {
        delete made;
        made = nullptr;
    }
    return made;
}

void destroy_semaphore(SystemSemaphore* semaphore)
{
    sem_destroy(&semaphore->semaphore);
    delete semaphore;
}

void post_semaphore(SystemSemaphore* semaphore)
{
    sem_post(&semaphore->semaphore);
}

void wait_semaphore(SystemSemaphore* semaphore)
{
    // A signal handler can interrupt the wait with EINTR before the count was taken; returning
    // then would let the caller go on without it.
    while (sem_wait(&semaphore->semaphore) == -1 && errno == EINTR) {
    }
}

bool try_wait_semaphore(SystemSemaphore* semaphore)
{
    int result;
    // Only an interruption is retried; a count of zero fails with EAGAIN, which ends the loop and
    // gives false.
    while ((result = sem_trywait(&semaphore->semaphore)) == -1 && errno == EINTR) {
    }
    return result == 0;
}
