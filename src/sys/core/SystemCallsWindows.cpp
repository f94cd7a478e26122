// SystemCalls on Windows: the wide-character calls of the system and its C
// runtime, every path and name converted from UTF-8 at this edge. Any thread.
#include "sys/core/SystemCalls.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <cwchar>
#include <new>
#include <regex>
#include <vector>

#include "sys/core/WideText.h"

namespace {

// The handle of what the path names, for its attributes only. Backup
// semantics open directories too; links are followed, as stat follows them.
HANDLE open_for_status(const MyString& path)
{
    return CreateFileW(wide_text(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool handle_status(HANDLE handle, FileStatus& status)
{
    const DWORD kind = GetFileType(handle);
    if (kind == FILE_TYPE_PIPE) {
        status = FileStatus();
        status.type = FileType::fifo;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (kind != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &information)) {
        // A device (NUL, CON): there, but no file of the disk.
        status = FileStatus();
        return kind != FILE_TYPE_UNKNOWN;
    }
    const bool directory = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.type = directory ? FileType::directory : FileType::regular;
    status.size = directory ? 0
                            : static_cast<long long>((static_cast<unsigned long long>(information.nFileSizeHigh) << 32)
                                                     | information.nFileSizeLow);
    status.device = information.dwVolumeSerialNumber;
    status.index = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return true;
}

// 100-nanosecond steps of a FILETIME as one count.
unsigned long long filetime_count(const FILETIME& time)
{
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The slot of the thread record's pointer, taken on first use rather than at
// static initialisation, which another file's may precede.
DWORD record_slot()
{
    static const DWORD slot = TlsAlloc();
    return slot;
}

}  // namespace

FILE* open_file(const MyString& path, const char* mode)
{
    return _wfopen(wide_text(path).c_str(), wide_text(mode).c_str());
}

bool file_status(const MyString& path, FileStatus& status)
{
    const HANDLE handle = open_for_status(path);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool known = handle_status(handle, status);
    CloseHandle(handle);
    return known;
}

bool open_file_status(FILE* file, FileStatus& status)
{
    const intptr_t handle = _get_osfhandle(_fileno(file));
    return handle != -1 && handle_status(reinterpret_cast<HANDLE>(handle), status);
}

bool remove_file(const MyString& path)
{
    return _wremove(wide_text(path).c_str()) == 0;
}

bool make_directory(const MyString& path)
{
    return _wmkdir(wide_text(path).c_str()) == 0;
}

bool remove_directory(const MyString& path)
{
    return _wrmdir(wide_text(path).c_str()) == 0;
}

MyString make_temporary_directory(const char* prefix)
{
    wchar_t base[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, base);
    if (length == 0 || length > MAX_PATH)
        return MyString();
    // Names taken by others (or by an earlier run) are passed over.
    const unsigned long long seed = (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^ GetTickCount64();
    for (unsigned int attempt = 0; attempt < 1000; ++attempt) {
        const MyString path = utf8_text(base, static_cast<int>(length)) + prefix
                              + MyString(static_cast<unsigned long long>(seed + attempt * 7919u), true);
        if (CreateDirectoryW(wide_text(path).c_str(), nullptr))
            return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return MyString();
    }
    return MyString();
}

bool list_directory_entries(const MyString& directory, const std::function<void(const MyString& name)>& each)
{
    // A regular file answers the search for "file\*" with nothing at all; only
    // a directory may be listed.
    FileStatus status;
    if (!file_status(directory, status) || status.type != FileType::directory)
        return false;
    const MyString pattern = directory + "\\*";
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(wide_text(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;  // an empty root has not even "."
    do {
        each(utf8_text(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

long long file_tell(FILE* file)
{
    return _ftelli64(file);
}

bool file_seek(FILE* file, long long offset, int origin)
{
    return _fseeki64(file, offset, origin) == 0;
}

int open_read_write_descriptor(const MyString& path)
{
    return _wopen(wide_text(path).c_str(), _O_RDWR | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
}

long long seek_descriptor(int descriptor, long long offset, int origin)
{
    return _lseeki64(descriptor, offset, origin);
}

long long read_descriptor(int descriptor, void* buffer, int length)
{
    return _read(descriptor, buffer, static_cast<unsigned int>(length));
}

long long write_descriptor(int descriptor, const void* buffer, int length)
{
    return _write(descriptor, buffer, static_cast<unsigned int>(length));
}

void close_descriptor(int descriptor)
{
    _close(descriptor);
}

bool environment_variable(const char* name, MyString& value)
{
    const std::wstring wide_name = wide_text(name);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), buffer.data(),
                                                     static_cast<DWORD>(buffer.size()));
        if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND)
            return false;
        if (length < buffer.size()) {
            value = utf8_text(buffer.data(), static_cast<int>(length));
            return true;
        }
        buffer.resize(length);  // the size it needs, its NUL included
    }
}

bool current_directory(MyString& directory)
{
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0)
        return false;
    std::vector<wchar_t> buffer(needed);
    const DWORD length = GetCurrentDirectoryW(needed, buffer.data());
    if (length == 0 || length >= needed)
        return false;
    directory = utf8_text(buffer.data(), static_cast<int>(length));
    return true;
}

bool change_directory(const MyString& path)
{
    return _wchdir(wide_text(path).c_str()) == 0;
}

MyString executable_path()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return MyString();
        if (length < buffer.size())
            return utf8_text(buffer.data(), static_cast<int>(length));
        buffer.resize(buffer.size() * 2);  // cut short: try a larger buffer
    }
}

bool is_rooted_path(const char* path)
{
    const auto separator = [](char c) { return c == '/' || c == '\\'; };
    if (separator(path[0]))
        return true;  // the root of the current drive, or \\server\share
    const bool letter = (path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z');
    return letter && path[1] == ':' && separator(path[2]);
}

MyString error_text(int number)
{
    char buffer[256] = "";
    if (strerror_s(buffer, sizeof buffer, number) != 0)
        return MyString("Unknown error");
    return MyString(buffer);
}

std::uint64_t wall_clock_milliseconds()
{
    // From 1601-01-01 in 100 ns steps to 1970-01-01 in milliseconds.
    constexpr unsigned long long EPOCH_FROM_1601_MS = 11644473600000ull;
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    return filetime_count(now) / 10000u - EPOCH_FROM_1601_MS;
}

std::uint32_t processor_clock()
{
    // std::clock counts wall time on Windows; the process's own times are
    // what POSIX's clock counts.
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user))
        return 0;
    const unsigned long long steps = filetime_count(kernel) + filetime_count(user);
    return static_cast<std::uint32_t>(steps / (10000000ull / CLOCKS_PER_SEC));
}

bool utc_time(std::time_t time, std::tm& broken_down)
{
    return gmtime_s(&broken_down, &time) == 0;
}

int search_extended_regex(const char* pattern, const char* text)
{
    // Windows has no POSIX regular expressions: the standard library's reading
    // of the same extended grammar.
    try {
        const std::regex expression(pattern, std::regex::extended);
        return std::regex_search(text, expression) ? 1 : 0;
    } catch (const std::regex_error&) {
        return -1;
    }
}

void* thread_record_pointer()
{
    // A successful TlsGetValue clears the thread's last error; the caller's
    // is kept. Without a slot the read fails and gives null.
    const DWORD error = GetLastError();
    void* record = TlsGetValue(record_slot());
    SetLastError(error);
    return record;
}

void set_thread_record_pointer(void* record)
{
    TlsSetValue(record_slot(), record);
}

struct SystemMutex {
    SRWLOCK lock = SRWLOCK_INIT;
};

SystemMutex* make_mutex()
{
    return new (std::nothrow) SystemMutex;
}

void destroy_mutex(SystemMutex* mutex)
{
    delete mutex;
}

void lock_mutex(SystemMutex* mutex)
{
    AcquireSRWLockExclusive(&mutex->lock);
}

bool try_lock_mutex(SystemMutex* mutex)
{
    return TryAcquireSRWLockExclusive(&mutex->lock) != 0;
}

void unlock_mutex(SystemMutex* mutex)
{
    ReleaseSRWLockExclusive(&mutex->lock);
}

struct SystemSemaphore {
    HANDLE handle;
};

SystemSemaphore* make_semaphore(unsigned int count)
{
    const HANDLE handle = CreateSemaphoreW(nullptr, static_cast<LONG>(count), LONG_MAX, nullptr);
    if (handle == nullptr)
        return nullptr;
    SystemSemaphore* made = new (std::nothrow) SystemSemaphore{handle};
    if (made == nullptr)
        CloseHandle(handle);
    return made;
}

void destroy_semaphore(SystemSemaphore* semaphore)
{
    CloseHandle(semaphore->handle);
    delete semaphore;
}

void post_semaphore(SystemSemaphore* semaphore)
{
    ReleaseSemaphore(semaphore->handle, 1, nullptr);
}

void wait_semaphore(SystemSemaphore* semaphore)
{
    WaitForSingleObject(semaphore->handle, INFINITE);
}

bool try_wait_semaphore(SystemSemaphore* semaphore)
{
    return WaitForSingleObject(semaphore->handle, 0) == WAIT_OBJECT_0;
}
