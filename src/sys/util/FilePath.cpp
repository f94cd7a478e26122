// FilePath: stat-based tests, whole-file reads and writes, directory listings.
#include "sys/util/FilePath.h"

#include <climits>
#include <cstdio>
#include <vector>

#include "sys/core/SystemCalls.h"

namespace {

bool is_of_type(const MyString& path, FileType type)
{
    FileStatus status;
    return file_status(path, status) && status.type == type;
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
bool on_chain(const std::vector<FileStatus>& chain, const FileStatus& status)
{
    for (const FileStatus& link : chain) {
        if (link.device == status.device && link.index == status.index)
            return true;
    }
    return false;
}

bool list_directory(const MyString& directory, std::list<MyString>& entries, const ListFlags& flags,
                    std::vector<FileStatus>& chain)
{
    FileStatus directory_status;
    if (!file_status(directory, directory_status))
        return false;
    chain.push_back(directory_status);
    const bool listed = list_directory_entries(directory, [&](const MyString& name) {
        const MyString full = MyString::join_path(directory, name);
        const bool dot_name = name == "." || name == "..";
        FileStatus status;
        const bool is_directory = file_status(full, status) && status.type == FileType::directory;

        if (flags.recursive && is_directory && !dot_name && !on_chain(chain, status))
            list_directory(full, entries, flags, chain);

        bool goes_in;
        if (flags.files_only)
            goes_in = !is_directory && !flags.directories_only;
        else
            goes_in = !dot_name && (is_directory || !flags.directories_only);
        if (goes_in)
            entries.push_back(flags.full_paths ? full : name);
    });
    chain.pop_back();
    return listed;
}

}  // namespace

FilePath::FilePath(const MyString& path) : m_path(path) {}

bool FilePath::exists() const
{
    FileStatus status;
    return file_status(m_path, status);
}

bool FilePath::is_directory() const
{
    return is_of_type(m_path, FileType::directory);
}

bool FilePath::is_fifo() const
{
    return is_of_type(m_path, FileType::fifo);
}

bool FilePath::is_regular_file() const
{
    return is_of_type(m_path, FileType::regular);
}

int FilePath::size() const
{
    FileStatus status;
    if (!file_status(m_path, status) || status.type != FileType::regular)
        return -1;
    // A size beyond 32 signed bits has no right answer; wrapping it would give
    // a wrong or negative size.
    if (status.size > INT_MAX)
        return -1;
    return static_cast<int>(status.size);
}

bool FilePath::remove() const
{
    return remove_file(m_path);
}

char* FilePath::read_contents(int& count, int max) const
{
    count = size();
    if (count <= 0)
        return nullptr;
    if (max > 0 && max < count)
        count = max;

    FILE* file = open_file(m_path, "rb");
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
    FILE* file = open_file(m_path, "wb");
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
    std::vector<FileStatus> chain;
    return list_directory(m_path, entries, ListFlags{files_only, directories_only, full_paths, recursive}, chain);
}
