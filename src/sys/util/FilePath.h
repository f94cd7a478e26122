// FilePath: one path and the questions the framework asks about it (through
// stat), whole-file reads and writes, removal and directory listings.
//
// A plain value: it reports nothing and never raises; every operation answers
// with a truth value, a count or null, and the caller decides what to report.
// The path is used as given: no normalisation, no expansion, no check.
// Thread-neutral: an object is used by one thread at a time.
#ifndef QB_SYS_UTIL_FILEPATH_H
#define QB_SYS_UTIL_FILEPATH_H

#include <list>

#include "sys/core/MyString.h"

class FilePath {
public:
    explicit FilePath(const MyString& path);

    const MyString& path() const { return m_path; }

    // True when stat succeeds, whatever the file type.
    bool exists() const;
    bool is_directory() const;
    // A named pipe; false for everything else, a missing path included.
    bool is_fifo() const;
    // A regular file (after following symbolic links): the one kind whose
    // opening for reading never waits for another process or device.
    bool is_regular_file() const;
    // Bytes of a regular file; -1 when stat fails, the path is not a regular
    // file, or the size does not fit in 32 signed bits.
    int size() const;
    bool remove() const;

    // The file's first bytes (all of them when max <= 0) in a buffer made with
    // new[], which the caller releases with delete[]; no NUL is added. count
    // receives the number of bytes read. Null when there is nothing to read:
    // count is then -1 (missing, not a regular file, or the file cannot be
    // opened) or 0 (empty file).
    char* read_contents(int& count, int max) const;
    // Creates or truncates the file and writes count bytes of data. Returns
    // count, or -1 when the file cannot be opened or the bytes cannot all be
    // written (the data is only known to be written once the file is closed).
    int write_contents(int count, const char* data) const;

    // Lists the directory into entries (emptied first unless append is set),
    // in the order the platform delivers the entries; never sorted. Returns
    // false when the path does not exist or cannot be opened as a directory.
    // files_only leaves out directories (and, together with directories_only,
    // everything); without it "." and ".." are left out and directories_only
    // leaves out non-directories. full_paths gives joined paths instead of
    // bare names. recursive lists each subdirectory before its own entry is
    // considered; a directory reached again through a symbolic link while it
    // is being listed is not entered a second time.
    bool list(std::list<MyString>& entries, bool files_only, bool directories_only, bool full_paths, bool recursive,
              bool append) const;

private:
    MyString m_path;
};

#endif
