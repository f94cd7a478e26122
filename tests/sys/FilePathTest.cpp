// FilePath: stat tests, whole-file reads and writes, removal and listings,
// over files, directories, pipes and links made in a temporary directory.
#include "sys/util/FilePath.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/CaseName.h"
#include "support/TempDir.h"

namespace {

// The step of 7 shares no factor with 256, so the hundred bytes all differ and a shifted or
// repeated read shows up. At i = 73 the sum is 512, which wraps to a zero byte, so this data must
// be compared by length and not as a C string.
std::string hundred_bytes()
{
    std::string bytes;
    for (int i = 0; i < 100; ++i)
        bytes += static_cast<char>(i * 7 + 1);
    return bytes;
}

// Copies the entries into standard strings, keeping the list order, so that they can be compared
// with and sorted like the expected values.
std::vector<std::string> texts(const std::list<MyString>& entries)
{
    std::vector<std::string> result;
    for (const MyString& entry : entries)
        result.emplace_back(entry.c_str());
    return result;
}

// Takes its argument by value, so the caller's vector keeps its order. Tests sort both sides
// because the order in which a directory yields its entries is not fixed.
std::vector<std::string> sorted(std::vector<std::string> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

// The kinds of path the stat tests meet, each made inside a temporary directory.
enum class Kind { missing, regular100, empty, directory, fifo, device };

// Creates the object and returns its path. For a missing path only the name is formed and nothing
// is made, and the device is the one kind that lies outside the temporary directory.
std::string make_path(const TempDir& dir, Kind kind)
{
    switch (kind) {
    case Kind::missing: return dir.file("missing");
    case Kind::regular100: return dir.write_file("hundred.bin", hundred_bytes());
    case Kind::empty: return dir.write_file("empty.bin", "");
    case Kind::directory: return dir.make_dir("sub");
    case Kind::fifo: {
        const std::string path = dir.file("pipe");
        // A failed mkfifo marks the test as failed but the path is still returned, so the checks
        // that follow then run against a missing file.
        EXPECT_EQ(0, mkfifo(path.c_str(), 0600));
        return path;
    }
    case Kind::device: return "/dev/null";
    }
    // Every enumerator returns inside the switch, so control gets here only with a value outside
    // the enumeration.
    return "";
}

// One row of expected answers. The size is a byte count for regular files and -1 for everything
// else, so an empty file (0) can be told from a path without a usable size.
struct StatCase {
    std::string name;
    Kind kind;
    bool exists;
    bool is_directory;
    bool is_fifo;
    bool is_regular_file;
    int size;
};

using case_rows::operator<<;

class FilePathStat : public testing::TestWithParam<StatCase> {};

TEST_P(FilePathStat, AnswersFromTheFileStatus)
{
    const StatCase& c = GetParam();
    TempDir dir;
    const FilePath path(make_path(dir, c.kind).c_str());
    EXPECT_EQ(c.exists, path.exists());
    EXPECT_EQ(c.is_directory, path.is_directory());
    EXPECT_EQ(c.is_fifo, path.is_fifo());
    EXPECT_EQ(c.is_regular_file, path.is_regular_file());
    EXPECT_EQ(c.size, path.size());
}

// The device row exists yet is neither directory, pipe nor regular file, so existence cannot be
// worked out from the other three answers.
INSTANTIATE_TEST_SUITE_P(Kinds, FilePathStat,
                         testing::Values(StatCase{"missing", Kind::missing, false, false, false, false, -1},
                                         StatCase{"regular", Kind::regular100, true, false, false, true, 100},
                                         StatCase{"empty_file", Kind::empty, true, false, false, true, 0},
                                         StatCase{"directory", Kind::directory, true, true, false, false, -1},
                                         StatCase{"fifo", Kind::fifo, true, false, true, false, -1},
                                         StatCase{"device", Kind::device, true, false, false, false, -1}),
                         CaseName());

// The path is plain text to the class: dots, doubled slashes and the trailing slash stay, and a
// variable such as $HOME is not expanded.
TEST(FilePath, KeepsThePathAsGiven)
{
    EXPECT_STREQ("./a//b/../c/", FilePath("./a//b/../c/").path().c_str());
    EXPECT_STREQ("$HOME/x", FilePath("$HOME/x").path().c_str());
}

// A size that does not fit in 32 signed bits is not passed off as a smaller
// one (a sparse file: it takes no room on the disk).
TEST(FilePath, SizeBeyondThirtyTwoBitsIsMinusOne)
{
    TempDir dir;
    const std::string path = dir.write_file("huge", "");
    // 3000000000 is above 2147483647, the largest 32-bit signed value. A plain narrowing would
    // give -1294967296, so the -1 expected below comes from a range check.
    ASSERT_EQ(0, truncate(path.c_str(), 3000000000LL));
    EXPECT_EQ(-1, FilePath(path.c_str()).size());
    // Starting from 5 proves that the -1 was written by the call and not left over.
    int count = 5;
    EXPECT_EQ(nullptr, FilePath(path.c_str()).read_contents(count, 0));
    EXPECT_EQ(-1, count);
}

// A max of zero or less means no limit; otherwise the count is the smaller of max and the file
// size, so 10 of 100 gives 10 and 500 of 100 gives 100.
struct ReadCase {
    std::string name;
    Kind kind;
    int max;
    int expected_count;  // also the number of leading bytes of the file expected
    bool null;
};

class FilePathRead : public testing::TestWithParam<ReadCase> {};

TEST_P(FilePathRead, ReadsTheFirstBytes)
{
    const ReadCase& c = GetParam();
    TempDir dir;
    const FilePath path(make_path(dir, c.kind).c_str());
    // An arbitrary start value that no row expects, so a call that leaves the count untouched
    // fails.
    int count = 12345;
    // The caller owns the returned array and must release it with delete[].
    char* buffer = path.read_contents(count, c.max);
    EXPECT_EQ(c.expected_count, count);
    if (c.null) {
        EXPECT_EQ(nullptr, buffer);
    } else {
        // The fatal form leaves the test here, so the string below is never built from a null
        // pointer.
        ASSERT_NE(nullptr, buffer);
        EXPECT_EQ(hundred_bytes().substr(0, static_cast<size_t>(c.expected_count)),
                  std::string(buffer, static_cast<size_t>(count)));
    }
    // Runs for the null rows as well, where delete[] does nothing.
    delete[] buffer;
}

// A null buffer alone does not mean failure: the empty file gives null with count 0, while
// unreadable paths give null with count -1.
INSTANTIATE_TEST_SUITE_P(Cases, FilePathRead,
                         testing::Values(ReadCase{"max_10_of_100", Kind::regular100, 10, 10, false},
                                         ReadCase{"max_0_whole_file", Kind::regular100, 0, 100, false},
                                         ReadCase{"max_negative_whole_file", Kind::regular100, -3, 100, false},
                                         ReadCase{"max_above_size", Kind::regular100, 500, 100, false},
                                         ReadCase{"max_equal_size", Kind::regular100, 100, 100, false},
                                         ReadCase{"empty_file", Kind::empty, 0, 0, true},
                                         ReadCase{"directory", Kind::directory, 0, -1, true},
                                         ReadCase{"missing", Kind::missing, 0, -1, true},
                                         // a pipe is not read at all: reading it would block
                                         ReadCase{"fifo", Kind::fifo, 0, -1, true}),
                         CaseName());

// A file that passes the size test but cannot be opened gives null and -1,
// as a file that cannot be read at all: made real by running out of file
// descriptors in a child process.
[[noreturn]] void read_with_no_descriptor_left(const std::string& file)
{
    // dup returns the lowest unused descriptor number. If 0, 1 and 2 are open it gives 3, and a
    // limit of 3 then permits only numbers 0 to 2, so the next open must fail. The limit holds for
    // the whole process, hence the child.
    const int lowest_free = dup(0);
    close(lowest_free);
    rlimit limit;
    limit.rlim_cur = static_cast<rlim_t>(lowest_free);
    limit.rlim_max = static_cast<rlim_t>(lowest_free);
    // Status 3 keeps a failed setup apart from status 2, which stands for a wrong answer by the
    // read.
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
        _exit(3);
    const FilePath path(file.c_str());
    int count = 7;
    char* buffer = path.read_contents(count, 0);
    // Reading the status of a file by its path takes no descriptor, so the size is still 100 here.
    // That shows the read got past the size test and failed at the open.
    const bool sized = path.size() == 100;
    // _exit ends the child without running exit handlers or static destructors, which belong to
    // the parent test program.
    _exit(buffer == nullptr && count == -1 && sized ? 0 : 2);
}

TEST(FilePathDeathTest, ReadOfAnUnopenableFileIsNullAndMinusOne)
{
    TempDir dir;
    const std::string file = dir.write_file("hundred.bin", hundred_bytes());
    EXPECT_EXIT(read_with_no_descriptor_left(file), testing::ExitedWithCode(0), "");
}

TEST(FilePath, WriteCreatesAndTruncates)
{
    TempDir dir;
    // The old content is longer than the hundred new bytes, so a write without truncation would
    // leave 200 z characters at the end.
    const std::string file = dir.write_file("out.bin", std::string(300, 'z'));
    const std::string bytes = hundred_bytes();
    EXPECT_EQ(100, FilePath(file.c_str()).write_contents(100, bytes.data()));
    EXPECT_EQ(bytes, read_file(file));

    const std::string fresh = dir.file("fresh.bin");
    // The data holds a zero byte and the count is given as 4, so the write must go by the count
    // and not stop after the first letter. The expected string also needs its explicit length for
    // this reason.
    EXPECT_EQ(4, FilePath(fresh.c_str()).write_contents(4, "a\0b\n"));
    EXPECT_EQ(std::string("a\0b\n", 4), read_file(fresh));

    // A count of zero accepts a null data pointer. It counts as success, returns 0 and still
    // truncates the file to nothing.
    EXPECT_EQ(0, FilePath(file.c_str()).write_contents(0, nullptr));
    EXPECT_EQ(0, FilePath(file.c_str()).size());
}

// The target is a function and not a string because the table is built before any test has its
// temporary directory; each test calls it with its own.
struct WriteFailure {
    std::string name;
    std::function<std::string(const TempDir&)> target;
    int count;
    std::function<void(const std::string&)> check_after;  // nothing lost or made
};

class FilePathWriteFailure : public testing::TestWithParam<WriteFailure> {};

TEST_P(FilePathWriteFailure, AnswersMinusOne)
{
    const WriteFailure& c = GetParam();
    TempDir dir;
    const std::string target = c.target(dir);
    // Larger than any count in the table, so a valid count never reads beyond the data.
    const std::string data(4096, 'q');
    EXPECT_EQ(-1, FilePath(target.c_str()).write_contents(c.count, data.data()));
    c.check_after(target);
}

// In the negative count row the file must still read "keep", so the count has to be refused before
// the file is opened for writing, as the open alone would empty it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilePathWriteFailure,
    testing::Values(WriteFailure{"missing_directory", [](const TempDir& d) { return d.file("none/out.bin"); }, 10,
                                 [](const std::string& path) { EXPECT_FALSE(FilePath(path.c_str()).exists()); }},
                    WriteFailure{"target_is_directory", [](const TempDir& d) { return d.make_dir("sub"); }, 10,
                                 [](const std::string& path) { EXPECT_TRUE(FilePath(path.c_str()).is_directory()); }},
                    // the device takes the open but refuses the bytes when they are flushed
                    WriteFailure{"full_device", [](const TempDir&) { return std::string("/dev/full"); }, 10,
                                 [](const std::string&) {}},
                    WriteFailure{"negative_count", [](const TempDir& d) { return d.write_file("keep.bin", "keep"); },
                                 -1, [](const std::string& path) { EXPECT_EQ("keep", read_file(path)); }}),
    CaseName());

TEST(FilePath, RemoveReportsTheRemoval)
{
    TempDir dir;
    const FilePath file(dir.write_file("gone.bin", "x").c_str());
    EXPECT_TRUE(file.remove());
    EXPECT_FALSE(file.exists());
    // The second removal finds nothing and answers false, so the result tells whether this call
    // removed something, not whether the path is now absent.
    EXPECT_FALSE(file.remove());

    const FilePath empty_directory(dir.make_dir("empty").c_str());
    EXPECT_TRUE(empty_directory.remove());
    EXPECT_FALSE(empty_directory.exists());

    // Only empty directories can be removed; one that still holds a file stays and the answer is
    // false.
    dir.make_dir("full");
    dir.write_file("full/f", "x");
    EXPECT_FALSE(FilePath(dir.file("full").c_str()).remove());
}

// Runs a test body with the working directory set to a temporary directory,
// so that listings read d/x rather than long absolute paths.
class InDirectory {
public:
    // The working directory belongs to the whole process, so relative paths change meaning
    // everywhere while this object lives. Declare it after the TempDir: destruction runs in
    // reverse, so the old directory is restored before the temporary one goes away.
    explicit InDirectory(const std::string& path)
    {
        char buffer[4096];
        // If the current directory cannot be read, the destructor goes to the root instead, which
        // still leaves the temporary directory.
        m_previous = getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
        EXPECT_EQ(0, chdir(path.c_str()));
    }
    ~InDirectory() { EXPECT_EQ(0, chdir(m_previous.c_str())); }

private:
    std::string m_previous;
};

// d holds the file x and the directory s, which holds the file y.
void make_tree(const TempDir& dir)
{
    // Parents are made before their contents, since a file cannot be created in a directory that
    // does not exist yet.
    dir.make_dir("d");
    dir.write_file("d/x", "x");
    dir.make_dir("d/s");
    dir.write_file("d/s/y", "y");
}

// The four flags stand in the order in which list takes them. Its fifth flag, append, is passed as
// false by the test, so the expected entries are the whole result.
struct ListCase {
    std::string name;
    std::string directory;
    bool files_only;
    bool directories_only;
    bool full_paths;
    bool recursive;
    std::vector<std::string> expected;  // in any order
};

class FilePathList : public testing::TestWithParam<ListCase> {};

TEST_P(FilePathList, Lists)
{
    const ListCase& c = GetParam();
    TempDir dir;
    make_tree(dir);
    InDirectory here(dir.path());
    std::list<MyString> entries;
    EXPECT_TRUE(FilePath(c.directory.c_str())
                    .list(entries, c.files_only, c.directories_only, c.full_paths, c.recursive, false));
    EXPECT_EQ(sorted(c.expected), sorted(texts(entries)));
}

// Full paths are the given directory, a slash and the entry, which is why "d/" gives "d//x"; "."
// is the exception and adds no prefix. Without full paths a recursive listing gives just "y" for
// d/s/y. Setting files_only and directories_only together excludes everything, recursive or not.
INSTANTIATE_TEST_SUITE_P(
    Flags, FilePathList,
    testing::Values(ListCase{"names", "d", false, false, false, false, {"x", "s"}},
                    ListCase{"full_paths", "d", false, false, true, false, {"d/x", "d/s"}},
                    ListCase{"files_only", "d", true, false, false, false, {"x"}},
                    ListCase{"files_only_full", "d", true, false, true, false, {"d/x"}},
                    ListCase{"directories_only", "d", false, true, false, false, {"s"}},
                    ListCase{"files_and_directories_only", "d", true, true, true, false, {}},
                    ListCase{"files_and_directories_only_recursive", "d", true, true, true, true, {}},
                    ListCase{"dot_full_paths_gives_bare_names", ".", false, false, true, false, {"d"}},
                    ListCase{"trailing_slash_doubles", "d/", false, false, true, false, {"d//x", "d//s"}},
                    ListCase{"recursive_full", "d", false, false, true, true, {"d/x", "d/s/y", "d/s"}},
                    ListCase{"recursive_names_lose_subdirectory", "d", false, false, false, true, {"x", "y", "s"}},
                    ListCase{"recursive_files_only", "d", true, false, true, true, {"d/x", "d/s/y"}},
                    ListCase{"recursive_directories_only", "d", false, true, true, true, {"d/s"}},
                    ListCase{"recursive_from_dot", ".", false, false, true, true, {"d", "d/x", "d/s", "d/s/y"}}),
    CaseName());

TEST(FilePath, RecursiveListingPutsASubdirectoryAfterItsContents)
{
    TempDir dir;
    make_tree(dir);
    InDirectory here(dir.path());
    std::list<MyString> entries;
    ASSERT_TRUE(FilePath("d").list(entries, false, false, true, true, false));
    const std::vector<std::string> found = texts(entries);
    const auto y = std::find(found.begin(), found.end(), "d/s/y");
    const auto s = std::find(found.begin(), found.end(), "d/s");
    // Both entries must be present before their positions are compared, because a missing one
    // would sit at the end iterator and could satisfy the order by accident.
    ASSERT_NE(found.end(), y);
    ASSERT_NE(found.end(), s);
    EXPECT_LT(y - found.begin(), s - found.begin());
}

// With files_only, as the animated sequence lists its frames: no ".", no "..",
// no subdirectory, also when a directory is reached through a link.
TEST(FilePath, FilesOnlyLeavesOutEveryDirectory)
{
    TempDir dir;
    dir.make_dir("frames");
    dir.write_file("frames/a.png", "a");
    dir.write_file("frames/b.png", "b");
    dir.make_dir("frames/old");
    // A relative link target is resolved from the directory holding the link, so this one leads to
    // frames/old. It is left out because the test for a directory follows the link.
    ASSERT_EQ(0, symlink("old", dir.file("frames/old_link").c_str()));
    InDirectory here(dir.path());
    std::list<MyString> entries;
    ASSERT_TRUE(FilePath("frames").list(entries, true, false, true, false, false));
    EXPECT_EQ(sorted({"frames/a.png", "frames/b.png"}), sorted(texts(entries)));
}

// An entry whose stat fails (a dangling link) counts as not a directory.
TEST(FilePath, EntryThatCannotBeStatedIsNoDirectory)
{
    TempDir dir;
    dir.make_dir("d");
    ASSERT_EQ(0, symlink("nowhere", dir.file("d/dangling").c_str()));
    InDirectory here(dir.path());
    std::list<MyString> entries;
    // Recursion is on here to show that the dangling link is listed as a plain entry and not
    // entered, and that the listing still succeeds.
    ASSERT_TRUE(FilePath("d").list(entries, true, false, false, true, false));
    EXPECT_EQ(std::vector<std::string>{"dangling"}, texts(entries));
    // The same list is passed again without append, so the earlier entry is dropped first and the
    // empty result belongs to this call.
    ASSERT_TRUE(FilePath("d").list(entries, false, true, false, false, false));
    EXPECT_TRUE(entries.empty());
}

// Links back up the tree are listed but not entered again, so the listing
// ends; a link to a directory outside the chain being listed is followed.
TEST(FilePath, RecursiveListingDoesNotLoopThroughLinks)
{
    TempDir dir;
    make_tree(dir);
    // self leads back to d and up leads from d/s to d, both already in the chain being listed, so
    // neither is entered. s_again leads to d/s, which is not in the chain at that moment.
    ASSERT_EQ(0, symlink(".", dir.file("d/self").c_str()));
    ASSERT_EQ(0, symlink("..", dir.file("d/s/up").c_str()));
    ASSERT_EQ(0, symlink("s", dir.file("d/s_again").c_str()));
    InDirectory here(dir.path());
    std::list<MyString> entries;
    ASSERT_TRUE(FilePath("d").list(entries, false, false, true, true, false));
    // y and up appear under both s and s_again although these are one directory. The guard
    // therefore covers only the directories on the way down to the current one, not all those
    // visited before.
    EXPECT_EQ(sorted({"d/x", "d/s", "d/s/y", "d/s/up", "d/self", "d/s_again", "d/s_again/y", "d/s_again/up"}),
              sorted(texts(entries)));
}

struct ListFailure {
    std::string name;
    std::function<std::string(const TempDir&)> target;
};

class FilePathListFailure : public testing::TestWithParam<ListFailure> {};

TEST_P(FilePathListFailure, AnswersFalse)
{
    const ListFailure& c = GetParam();
    TempDir dir;
    const FilePath path(c.target(dir).c_str());

    // The old entry makes it visible whether a failed call touches the list. Without append the
    // list is emptied even though nothing can be listed.
    std::list<MyString> entries{"kept"};
    EXPECT_FALSE(path.list(entries, false, false, false, false, false));
    EXPECT_TRUE(entries.empty()) << "emptied before the listing failed";

    // With append the earlier entries survive the failure, so the caller keeps what it had
    // gathered.
    entries = {"kept"};
    EXPECT_FALSE(path.list(entries, false, false, false, false, true));
    EXPECT_EQ(std::vector<std::string>{"kept"}, texts(entries));
}

INSTANTIATE_TEST_SUITE_P(Cases, FilePathListFailure,
                         testing::Values(ListFailure{"missing", [](const TempDir& d) { return d.file("missing"); }},
                                         // an empty path names no directory (stat fails), not the current one
                                         ListFailure{"empty_path", [](const TempDir&) { return std::string(); }},
                                         ListFailure{"regular_file",
                                                     [](const TempDir& d) { return d.write_file("f", "f"); }}),
                         CaseName());

TEST(FilePath, AppendAddsAtTheEnd)
{
    TempDir dir;
    make_tree(dir);
    InDirectory here(dir.path());
    std::list<MyString> entries{"first"};
    // With files_only, d yields the single entry x, so the order is certain and the lists can be
    // compared unsorted.
    ASSERT_TRUE(FilePath("d").list(entries, true, false, true, false, true));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<std::string>{"first", "d/x"}), texts(entries));
}

}  // namespace
