// FilePath: stat-based tests, whole-file reads and writes, directory listings.
#include "sys/util/FilePath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <vector>

namespace {

bool stat_path(const MyString& path, struct stat& status)
{
    return ::stat(path.c_str(), &status) == 0;
}

bool is_directory_path(const MyString& path)
{
    struct stat status;
    return stat_path(path, status) && S_ISDIR(status.st_mode);
}

struct ListFlags {
    bool files_only;
    bool directories_only;
    bool full_paths;
    bool recursive;
};

// A directory on the chain of directories being listed, by its identity: a
// symbolic link that leads back up the tree would otherwise be followed until
// the path grows too long, and two such links make that exponential.
struct DirectoryId {
    dev_t device;
    ino_t inode;
};

bool on_chain(const std::vector<DirectoryId>& chain, const struct stat& status)
{
    for (const DirectoryId& id : chain) {
        if (id.device == status.st_dev && id.inode == status.st_ino)
            return true;
    }
    return false;
}

bool list_directory(const MyString& directory, std::list<MyString>& entries, const ListFlags& flags,
                    std::vector<DirectoryId>& chain)
{
    struct stat directory_status;
    if (!stat_path(directory, directory_status))
        return false;
    DIR* stream = opendir(directory.c_str());
    if (stream == nullptr)
        return false;
    chain.push_back(DirectoryId{directory_status.st_dev, directory_status.st_ino});

    while (const dirent* entry = readdir(stream)) {
        const MyString name(entry->d_name);
        const MyString full = MyString::join_path(directory, name);
        const bool dot_name = name == "." || name == "..";
        struct stat status;
        const bool is_directory = stat_path(full, status) && S_ISDIR(status.st_mode);

        if (flags.recursive && is_directory && !dot_name && !on_chain(chain, status))
            list_directory(full, entries, flags, chain);

        bool goes_in;
        if (flags.files_only)
            goes_in = !is_directory && !flags.directories_only;
        else
            goes_in = !dot_name && (is_directory || !flags.directories_only);
        if (goes_in)
            entries.push_back(flags.full_paths ? full : name);
    }

    chain.pop_back();
    closedir(stream);
    return true;
}

}  // namespace

FilePath::FilePath(const MyString& path) : m_path(path) {}

bool FilePath::exists() const
{
    struct stat status;
    return stat_path(m_path, status);
}

bool FilePath::is_directory() const
{
    return is_directory_path(m_path);
}

bool FilePath::is_fifo() const
{
    struct stat status;
    return stat_path(m_path, status) && S_ISFIFO(status.st_mode);
}

bool FilePath::is_regular_file() const
{
    struct stat status;
    return stat_path(m_path, status) && S_ISREG(status.st_mode);
}

int FilePath::size() const
{
    struct stat status;
    if (!stat_path(m_path, status) || !S_ISREG(status.st_mode))
        return -1;
    // A size beyond 32 signed bits has no right answer; wrapping it would give
    // a wrong or negative size.
    if (status.st_size > INT_MAX)
        return -1;
    return static_cast<int>(status.st_size);
}

bool FilePath::remove() const
{
    return std::remove(m_path.c_str()) == 0;
}

char* FilePath::read_contents(int& count, int max) const
{
    count = size();
    if (count <= 0)
        return nullptr;
    if (max > 0 && max < count)
        count = max;

    FILE* file = std::fopen(m_path.c_str(), "rb");
    if (file == nullptr) {
        // Handing back an unfilled buffer would pass garbage off as the file's
        // bytes: the answer is the same as for a file that cannot be read.
        count = -1;
        return nullptr;
    }
    char* buffer = new char[count];
    count = static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(count), file));
    std::fclose(file);
    return buffer;
}

int FilePath::write_contents(int count, const char* data) const
{
    if (count < 0 || (data == nullptr && count > 0))
        return -1;
    FILE* file = std::fopen(m_path.c_str(), "wb");
    if (file == nullptr)
        return -1;
    bool written = count == 0 || std::fwrite(data, 1, static_cast<size_t>(count), file) == static_cast<size_t>(count);
    // Buffered bytes reach the file only when it is closed; a full device
    // reports its failure there.
    if (std::fclose(file) != 0)
        written = false;
    return written ? count : -1;
}

bool FilePath::list(std::list<MyString>& entries, bool files_only, bool directories_only, bool full_paths,
                    bool recursive, bool append) const
{
    if (!append)
        entries.clear();
    std::vector<DirectoryId> chain;
    return list_directory(m_path, entries, ListFlags{files_only, directories_only, full_paths, recursive}, chain);
}
