// SystemCalls: the one seam of the runtime library to the system, the same
// cases on every platform (the Wine suite runs them on Windows): paths in the
// user's own characters, bytes passed as they are, the process's directory
// and environment, the clocks, regular expressions, the thread's record
// pointer and the semaphores.
#include "sys/core/SystemCalls.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <list>
#include <string>
#include <thread>

#include "support/CaseName.h"
#include "support/TempDir.h"
#include "sys/util/FilePath.h"

namespace {

// A folder and a file named in three scripts, as a user may name them.
const char* const kFolder = "\xC3\x9C"
                            "bung";                                    // Übung
const char* const kFile = "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.bin";  // データ.bin
// Line ends and a NUL: a text-mode transfer would change them.
const std::string kBytes("a\r\nb\nc\x1A\0d", 9);

TEST(SystemCalls, PathsInTheUsersOwnCharactersReachTheFileSystem)
{
    const TempDir dir;
    const MyString folder = MyString::join_path(dir.path().c_str(), kFolder);
    ASSERT_TRUE(make_directory(folder));
    EXPECT_FALSE(make_directory(folder));  // there already
    const MyString path = MyString::join_path(folder, kFile);
    EXPECT_EQ(9, FilePath(path).write_contents(9, kBytes.data()));

    FileStatus status;
    ASSERT_TRUE(file_status(path, status));
    EXPECT_EQ(FileType::regular, status.type);
    EXPECT_EQ(9, status.size);
    EXPECT_TRUE(FilePath(folder).is_directory());
    std::list<MyString> names;
    EXPECT_TRUE(FilePath(folder).list(names, true, false, false, false, false));
    ASSERT_EQ(1u, names.size());
    EXPECT_STREQ(kFile, names.front().c_str());

    FILE* file = open_file(path, "rb");
    ASSERT_NE(nullptr, file);
    char read[16] = {};
    EXPECT_EQ(9u, std::fread(read, 1, sizeof read, file));
    ASSERT_TRUE(open_file_status(file, status));
    EXPECT_EQ(9, status.size);
    std::fclose(file);
    EXPECT_EQ(kBytes, std::string(read, 9));

    EXPECT_TRUE(remove_file(path));
    EXPECT_FALSE(FilePath(path).exists());
    EXPECT_TRUE(remove_directory(folder));
    EXPECT_FALSE(FilePath(folder).exists());
}

TEST(SystemCalls, DescriptorsPassBytesAsTheyAre)
{
    const TempDir dir;
    const MyString path = MyString::join_path(dir.path().c_str(), kFile);
    const int descriptor = open_read_write_descriptor(path);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(9, write_descriptor(descriptor, kBytes.data(), 9));
    EXPECT_EQ(9, seek_descriptor(descriptor, 0, SEEK_CUR));
    EXPECT_EQ(0, seek_descriptor(descriptor, 0, SEEK_SET));
    char read[16] = {};
    EXPECT_EQ(9, read_descriptor(descriptor, read, sizeof read));
    EXPECT_EQ(0, read_descriptor(descriptor, read, sizeof read));
    close_descriptor(descriptor);
    EXPECT_EQ(kBytes, std::string(read, 9));
    EXPECT_EQ(kBytes, read_file(dir.file(kFile)));
}

TEST(SystemCalls, TheWorkingDirectoryFollowsAChange)
{
    const TempDir dir;
    const MyString folder = MyString::join_path(dir.path().c_str(), kFolder);
    ASSERT_TRUE(make_directory(folder));
    MyString before;
    ASSERT_TRUE(current_directory(before));
    ASSERT_TRUE(change_directory(folder));
    MyString here;
    EXPECT_TRUE(current_directory(here));
    // The system names it in its own way (separators, links resolved), but
    // with the folder's own name at the end and where a file of it is found.
    EXPECT_STREQ(kFolder, MyString::file_part(here).c_str());
    EXPECT_EQ(MyString::join_path(here, "x"), MyString::absolute_path("x"));
    EXPECT_TRUE(MyString::is_absolute_path(MyString::absolute_path("x"), false));
    ASSERT_TRUE(change_directory(before));
    EXPECT_FALSE(change_directory(MyString::join_path(folder, "missing")));
}

TEST(SystemCalls, EnvironmentVariables)
{
    MyString value("kept");
    EXPECT_FALSE(environment_variable("QB_TEST_NEVER_SET_ANYWHERE", value));
    EXPECT_STREQ("kept", value.c_str());
    EXPECT_TRUE(environment_variable("PATH", value));
    EXPECT_GT(value.size(), 0);
}

TEST(SystemCalls, TheExecutableIsARegularFile)
{
    const MyString executable = executable_path();
    EXPECT_TRUE(is_rooted_path(executable.c_str())) << executable.c_str();
    EXPECT_TRUE(FilePath(executable).is_regular_file()) << executable.c_str();
}

TEST(SystemCalls, TemporaryDirectoriesAreNewEachTime)
{
    const MyString first = make_temporary_directory("qb-seam-");
    const MyString second = make_temporary_directory("qb-seam-");
    ASSERT_GT(first.size(), 0);
    ASSERT_GT(second.size(), 0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(FilePath(first).is_directory());
    EXPECT_TRUE(remove_directory(first));
    EXPECT_TRUE(remove_directory(second));
}

TEST(SystemCalls, ClocksAndCalendar)
{
    const std::uint64_t wall = wall_clock_milliseconds();
    const std::uint64_t seconds = static_cast<std::uint64_t>(std::time(nullptr));
    EXPECT_LE(wall / 1000, seconds + 1);
    EXPECT_GE(wall / 1000 + 1, seconds);
    const std::uint32_t started = processor_clock();
    volatile double sum = 0;
    while (processor_clock() - started < CLOCKS_PER_SEC / 20)
        sum = sum + 1.0;  // the clock counts work, not waiting
    std::tm utc{};
    ASSERT_TRUE(utc_time(86400 * 365, utc));
    EXPECT_EQ(71, utc.tm_year);
    EXPECT_EQ(0, utc.tm_mon);
    EXPECT_EQ(1, utc.tm_mday);
}

struct RegexCase {
    const char* name;
    const char* pattern;
    const char* text;
    int expected;
};
using case_rows::operator<<;

class ExtendedRegex : public testing::TestWithParam<RegexCase> {};

TEST_P(ExtendedRegex, SearchesAsPosixExtendedDoes)
{
    EXPECT_EQ(GetParam().expected, search_extended_regex(GetParam().pattern, GetParam().text));
}

// clang-format off
const RegexCase kRegexCases[] = {
    {"frame_name",         "[0-9]+[.]png$", "image12.png", 1},
    {"anchored_start",     "^[0-9]",        "image12.png", 0},
    {"alternation",        "cat|dog",       "hotdog",      1},
    {"interval",           "^a{2,3}$",      "aaaa",        0},
    {"bracket_class",      "[[:digit:]]",   "abc7",        1},
    {"lone_parenthesis",   "(",             "(",           -1},
    {"unbalanced_bracket", "[a",            "a",           -1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, ExtendedRegex, testing::ValuesIn(kRegexCases), CaseName());

// The call stack's record pointer is each thread's own, null in a thread
// until it stores one there.
TEST(SystemCalls, TheRecordPointerIsEachThreadsOwn)
{
    void* const before = thread_record_pointer();
    int mine = 0;
    int theirs = 0;
    set_thread_record_pointer(&mine);
    void* first_seen = &mine;
    void* stored_seen = nullptr;
    std::thread other([&] {
        first_seen = thread_record_pointer();
        set_thread_record_pointer(&theirs);
        stored_seen = thread_record_pointer();
    });
    other.join();
    void* const mine_seen = thread_record_pointer();
    set_thread_record_pointer(before);  // the framework's record of this thread
    EXPECT_EQ(nullptr, first_seen);
    EXPECT_EQ(&theirs, stored_seen);
    EXPECT_EQ(&mine, mine_seen);
}

TEST(SystemCalls, SemaphoresCountPostsAndTakes)
{
    SystemSemaphore* semaphore = make_semaphore(1);
    ASSERT_NE(nullptr, semaphore);
    EXPECT_TRUE(try_wait_semaphore(semaphore));
    EXPECT_FALSE(try_wait_semaphore(semaphore));
    post_semaphore(semaphore);
    post_semaphore(semaphore);
    wait_semaphore(semaphore);
    EXPECT_TRUE(try_wait_semaphore(semaphore));
    EXPECT_FALSE(try_wait_semaphore(semaphore));
    destroy_semaphore(semaphore);
}

}  // namespace
