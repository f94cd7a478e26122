// MyVector: the standard vector with a checked index operator.
#include "sys/util/MyVector.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "sys/core/MyString.h"

namespace {

TEST(MyVector, BehavesAsTheStandardVector)
{
    MyVector<int> values{3, 1, 2};
    values.push_back(7);
    EXPECT_EQ(4u, values.size());
    // 3 + 1 + 2 + 7 = 13, reached through the standard iterators.
    EXPECT_EQ(13, std::accumulate(values.begin(), values.end(), 0));
    values[1] = 10;
    // Reading through a const reference uses the const form of the index operator.
    const MyVector<int>& read_only = values;
    EXPECT_EQ(10, read_only[1]);
    EXPECT_EQ(7, read_only[3]);
    values.erase(values.begin());
    EXPECT_EQ(10, values[0]);
    // Parentheses give five elements of value 9; braces would give the two elements 5 and 9.
    MyVector<int> sized(5, 9);
    EXPECT_EQ(9, sized[4]);

    MyVector<MyString> names;
    names.emplace_back("a.png");
    names.push_back(MyString("b.png"));
    EXPECT_STREQ("b.png", names[1].c_str());
}

TEST(MyVector, EmptyHasNoStorage)
{
    const MyVector<int> empty;
    EXPECT_EQ(0u, empty.size());
    EXPECT_EQ(0u, empty.capacity());
}

// The file of the check is the header, where the template is written.
const char kNegative[] = "^src/sys/util/MyVector\\.h:[0-9]+: failed assertion `n >= 0`\n$";
// The parentheses are escaped to match literally, and the line number is left open so that edits
// to the header do not break the test.
const char kTooLarge[] = "^src/sys/util/MyVector\\.h:[0-9]+: failed assertion `n < \\(int\\)size\\(\\)`\n$";

// Needed because the commas of a braced list inside EXPECT_EXIT would be taken as separators of
// macro arguments.
MyVector<int> three_values()
{
    return MyVector<int>{1, 2, 3};
}

TEST(MyVectorDeathTest, IndexChecksSignFirstThenSize)
{
    // The statement runs in a child process, which the failed check ends with code 1. Valid
    // indexes are 0 to 2, so 3 is the first one refused.
    EXPECT_EXIT(
        {
            MyVector<int> three = three_values();
            three[3] = 0;
        },
        testing::ExitedWithCode(1), kTooLarge);
    EXPECT_EXIT(
        {
            MyVector<int> three = three_values();
            three[-1] = 0;
        },
        testing::ExitedWithCode(1), kNegative);
    EXPECT_EXIT(
        {
            const MyVector<int> three = three_values();
            static_cast<void>(three[3]);
        },
        testing::ExitedWithCode(1), kTooLarge);
    // -1 is below the size of 0, so only the sign check can stop it.
    EXPECT_EXIT(
        {
            const MyVector<int> empty;
            static_cast<void>(empty[-1]);
        },
        testing::ExitedWithCode(1), kNegative);
    EXPECT_EXIT(
        {
            const MyVector<int> empty;
            static_cast<void>(empty[0]);
        },
        testing::ExitedWithCode(1), kTooLarge);
}

}  // namespace
