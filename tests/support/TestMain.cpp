// Test main for every suite: death tests re-execute the binary ("threadsafe"),
// because several suites start threads before a death test runs. The
// process-wide settings of frame decoding are made first, as the program
// makes them.
#include <gtest/gtest.h>

#include "gfx/FrameDecoding.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    prepareFrameDecoding();
    return RUN_ALL_TESTS();
}
