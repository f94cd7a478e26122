// TempDir on Windows: the scratch directory in the user's temporary folder,
// through the runtime library's system calls (UTF-8 paths, wide calls).
// Runs on the test's thread.
#include "support/TempDir.h"

#include <cstdio>
#include <stdexcept>

#include "sys/core/SystemCalls.h"

namespace {

// Depth first. Windows tests make no links, so nothing leads out of the tree.
void remove_tree(const MyString& path)
{
    FileStatus status;
    if (file_status(path, status) && status.type == FileType::directory) {
        list_directory_entries(path, [&path](const MyString& name) {
            if (name != "." && name != "..")
                remove_tree(MyString::join_path(path, name));
        });
        remove_directory(path);
    } else {
        remove_file(path);
    }
}

}  // namespace

TempDir::TempDir() : m_path(make_temporary_directory("qb-test-").c_str())
{
    if (m_path.empty())
        throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir()
{
    remove_tree(m_path.c_str());
}

std::string TempDir::file(const std::string& relative) const
{
    return m_path + "/" + relative;
}

std::string TempDir::write_file(const std::string& relative, const std::string& bytes) const
{
    const std::string full = file(relative);
    FILE* out = open_file(full.c_str(), "wb");
    const bool written = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out == nullptr || std::fclose(out) != 0 || !written)
        throw std::runtime_error("cannot write " + full);
    return full;
}

std::string TempDir::make_dir(const std::string& relative) const
{
    const std::string full = file(relative);
    if (!make_directory(full.c_str()))
        throw std::runtime_error("cannot make directory " + full);
    return full;
}

std::string read_file(const std::string& path)
{
    std::string bytes;
    FILE* in = open_file(path.c_str(), "rb");
    if (in == nullptr)
        return bytes;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.append(buffer, got);
    std::fclose(in);
    return bytes;
}
