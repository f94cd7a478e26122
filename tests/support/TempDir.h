// TempDir: a fresh directory under $TMPDIR (or /tmp) for one test, removed
// with everything in it when the object goes away. Fixtures write their files
// here; nothing is left behind and nothing is shared between tests.
#ifndef QB_TESTS_TEMPDIR_H
#define QB_TESTS_TEMPDIR_H

#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // path() + "/" + relative
    std::string file(const std::string& relative) const;
    // Writes bytes to a file below the directory (parents must exist);
    // returns its full path.
    std::string write_file(const std::string& relative, const std::string& bytes) const;
    // Makes a directory below the directory; returns its full path.
    std::string make_dir(const std::string& relative) const;

private:
    std::string m_path;
};

// The bytes of a file; empty when it cannot be read.
std::string read_file(const std::string& path);

#endif
