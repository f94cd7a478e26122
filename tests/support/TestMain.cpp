// Test main for every suite: death tests re-execute the binary ("threadsafe"),
// because several suites start threads before a death test runs.
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
