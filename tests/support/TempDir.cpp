// TempDir: making and removing the scratch directory; reading and writing
// files in it.
#include "support/TempDir.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

// Callback of nftw: remove() handles files and empty directories alike. A nonzero result stops the
// walk, leaving the remaining entries in place.
int remove_entry(const char* path, const struct stat*, int, FTW*)
{
    return ::remove(path);
}

}  // namespace

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qb-test-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // Replaces the six X's in place with a unique suffix and creates the directory, accessible to
    // its owner only.
    if (mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary directory from " + pattern);
    m_path = name.data();
}

TempDir::~TempDir()
{
    // Depth first, without following links: a link into another tree is
    // removed, not what it points to.
    nftw(m_path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempDir::file(const std::string& relative) const
{
    // Only joins text: nothing is created or checked, and "a/b.txt" needs "a" to be made first.
    return m_path + "/" + relative;
}

std::string TempDir::write_file(const std::string& relative, const std::string& bytes) const
{
    const std::string full = file(relative);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered, so the check below also sees a failure of that
    // last write, such as a full disk.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + full);
    return full;
}

std::string TempDir::make_dir(const std::string& relative) const
{
    const std::string full = file(relative);
    // Makes one level only. A missing parent or an existing entry of that name makes it fail, and
    // so throws.
    if (mkdir(full.c_str(), 0755) != 0)
        throw std::runtime_error("cannot make directory " + full);
    return full;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators keep whitespace and zero bytes. A file that did not open yields the
    // end at once, so a missing file and an empty one look the same to the caller.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
