// GnuMath: integer helpers, rounding and saturation, tolerances, angles,
// trigonometry in degrees, points on the sphere, dates in fixed time zones and
// the clocks.
#include "sys/util/GnuMath.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "support/CaseName.h"

namespace {

// Checks the numeric helpers of GnuMath mostly through tables whose rows pair a small lambda with
// the value it must give. One parameterized fixture per result type (int, float, bool, pair of
// floats) calls the lambda and picks the comparison, so a new case is usually just a new row. NaN
// and infinity are ordinary inputs here, with a fixed result expected for each. The date tests
// change the time zone of the whole process and so need a fixture that restores it, while the
// clock tests bracket a call between two readings, since the exact time can't be known.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

TEST(GnuMath, ModuleName)
{
    EXPECT_STREQ("GnuMath", GNU_MATH_NAME);
}

// --- integers ------------------------------------------------------------------

struct IntCase {
    std::string name;
    // A function without parameters lets one table hold calls with different signatures. Helpers
    // that write through a reference get a local starting at 5, a value none of those rows
    // expects, so an output that was never written fails the row.
    std::function<int()> compute;
    int expected;
};

using case_rows::operator<<;

// The gcd rows fix the sign as well as the size, and the sign comes from the remainders: gcd(4,
// -6) goes through the pairs (4, -6), (-6, 4), (4, -2) and ends at -2, while gcd(-4, 6) ends at 2.
// INT_MIN with -1 has rows of its own because the quotient 2^31 doesn't fit an int, and the
// division can trap on common processors.
class GnuMathInt : public testing::TestWithParam<IntCase> {};

// Halves round upwards, so 2.5 gives 3 but -2.5 gives -2. The row for 0.49999997f guards against
// adding 0.5 in single precision: that sum rounds to 1.0 and would give 1 instead of 0.
// Conversions out of range saturate, and NaN becomes 0.
TEST_P(GnuMathInt, Computes)
{
    // For lcm a result that doesn't fit is expected to be 0: 65536 * 65537 is 4295032832, above
    // INT_MAX. The pair 46341 and 46340 gives 2147441940, which still fits, so a limit set too low
    // would fail there.
    EXPECT_EQ(GetParam().expected, GetParam().compute());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Integers, GnuMathInt,
    testing::Values(
        IntCase{"gcd_12_18", [] { return gcd(12, 18); }, 6},
        IntCase{"gcd_0_7", [] { return gcd(0, 7); }, 7},
        IntCase{"gcd_negative_first", [] { return gcd(-4, 6); }, 2},
        IntCase{"gcd_negative_second_keeps_remainder_sign", [] { return gcd(4, -6); }, -2},
        IntCase{"gcd_coprime", [] { return gcd(17, 5); }, 1},
        IntCase{"gcd_equal", [] { return gcd(9, 9); }, 9},
        IntCase{"gcd_second_zero_is_first", [] { return gcd(8, 0); }, 8},
        IntCase{"gcd_min_by_minus_one_no_trap", [] { return gcd(INT_MIN, -1); }, -1},
        IntCase{"gcd_minus_one_remainder_no_trap", [] { return gcd(-1, INT_MIN); }, -1},
        IntCase{"lcm_4_6", [] { return lcm(4, 6); }, 12},
        IntCase{"lcm_0_5", [] { return lcm(0, 5); }, 0},
        IntCase{"lcm_negative", [] { return lcm(-4, 6); }, -12},
        IntCase{"lcm_both_zero", [] { return lcm(0, 0); }, 0},
        IntCase{"lcm_beyond_32_bits_is_0", [] { return lcm(65536, 65537); }, 0},
        IntCase{"lcm_min_by_minus_one_no_trap", [] { return lcm(INT_MIN, -1); }, INT_MIN},
        IntCase{"lcm_largest", [] { return lcm(46341, 46340); }, 2147441940},
        IntCase{"round_half_up", [] { return round_to_int(2.5f); }, 3},
        IntCase{"round_negative_half_up", [] { return round_to_int(-2.5f); }, -2},
        IntCase{"round_negative", [] { return round_to_int(-2.6f); }, -3},
        IntCase{"round_just_below_half", [] { return round_to_int(0.49999997f); }, 0},
        IntCase{"round_saturates_high", [] { return round_to_int(3e9f); }, INT_MAX},
        IntCase{"round_saturates_low", [] { return round_to_int(-3e9f); }, INT_MIN},
        IntCase{"round_nan", [] { return round_to_int(kNaN); }, 0},
        IntCase{"floor_negative_half", [] { return floor_to_int(-0.5f); }, -1},
        IntCase{"floor_whole", [] { return floor_to_int(3.0f); }, 3},
        IntCase{"floor_infinity", [] { return floor_to_int(kInfinity); }, INT_MAX},
        IntCase{"ceil_negative_half", [] { return ceil_to_int(-0.5f); }, 0},
        IntCase{"ceil_positive", [] { return ceil_to_int(2.1f); }, 3},
        IntCase{"ceil_minus_infinity", [] { return ceil_to_int(-kInfinity); }, INT_MIN},
        IntCase{"clamp_int_above", [] { std::int32_t r = 5; clamp_to_int(3e9f, r); return r; }, 2147483647},
        IntCase{"clamp_int_exactly_2_pow_31", [] { std::int32_t r = 5; clamp_to_int(2147483648.0f, r); return r; }, 2147483647},
        IntCase{"clamp_int_below", [] { std::int32_t r = 5; clamp_to_int(-3e9f, r); return r; }, INT_MIN},
        IntCase{"clamp_int_exactly_minus_2_pow_31", [] { std::int32_t r = 5; clamp_to_int(-2147483648.0f, r); return r; }, INT_MIN},
        IntCase{"clamp_int_truncates_toward_zero", [] { std::int32_t r = 5; clamp_to_int(-1.9f, r); return r; }, -1},
        IntCase{"clamp_int_positive_truncates", [] { std::int32_t r = 5; clamp_to_int(7.99f, r); return r; }, 7},
        IntCase{"clamp_int_largest_float_below_2_pow_31", [] { std::int32_t r = 5; clamp_to_int(2147483520.0f, r); return r; }, 2147483520},
        IntCase{"clamp_int_nan", [] { std::int32_t r = 5; clamp_to_int(kNaN, r); return r; }, 0},
        IntCase{"clamp_int_infinity", [] { std::int32_t r = 5; clamp_to_int(kInfinity, r); return r; }, INT_MAX},
        IntCase{"clamp_short_above", [] { std::int16_t r = 5; clamp_to_short(1e5f, r); return int(r); }, 32767},
        IntCase{"clamp_short_below", [] { std::int16_t r = 5; clamp_to_short(-1e5f, r); return int(r); }, -32768},
        IntCase{"clamp_short_edge", [] { std::int16_t r = 5; clamp_to_short(32767.5f, r); return int(r); }, 32767},
        IntCase{"clamp_short_truncates", [] { std::int16_t r = 5; clamp_to_short(-2.7f, r); return int(r); }, -2},
        IntCase{"clamp_short_nan", [] { std::int16_t r = 5; clamp_to_short(kNaN, r); return int(r); }, 0}),
    CaseName());
// clang-format on

TEST(GnuMath, PowersOfTwo)
{
    // 1 counts as a power of two, being 2^0, and 1 << 30 is the largest one an int can hold.
    for (int n : {1, 2, 4, 8, 1024, 1 << 30})
        EXPECT_TRUE(is_power_of_two(n)) << n;
    // Zero and INT_MIN are the values a pure bit test gets wrong: zero has no bit set and INT_MIN
    // exactly one, so the sign has to be examined too.
    for (int n : {0, -1, -2, -4, 3, 6, 12, INT_MIN, INT_MAX})
        EXPECT_FALSE(is_power_of_two(n)) << n;
}

// --- reals -------------------------------------------------------------------------

struct RealCase {
    std::string name;
    std::function<float()> compute;
    float expected;
    float tolerance;  // 0: equal to within a few units in the last place
};

class GnuMathReal : public testing::TestWithParam<RealCase> {};

// The order of the branches matters. NaN is unequal even to itself, so an expected NaN has to be
// caught before any comparison by value, and a tolerance of 0 must select EXPECT_FLOAT_EQ, because
// EXPECT_NEAR with 0 would demand exact equality.
TEST_P(GnuMathReal, Computes)
{
    const RealCase& c = GetParam();
    // Evaluated once and kept, so that the value tested is also the one printed on failure.
    const float got = c.compute();
    if (std::isnan(c.expected))
        EXPECT_TRUE(std::isnan(got)) << got;
    else if (c.tolerance == 0.0f)
        EXPECT_FLOAT_EQ(c.expected, got);
    else
        EXPECT_NEAR(c.expected, got, c.tolerance);
}

// Turns the in-place helper into one with a result, as the table needs. The value is a copy, so
// the call may change it freely. With limit 1 a turn is 2 wide: 1.25 becomes -0.75.
float wrapped_symmetric(float value, float limit)
{
    wrap_symmetric(value, limit);
    return value;
}

// The range keeps its upper end: 360 in 0 to 360 stays 360, while 725 loses two turns and gives 5.
// An empty or inverted range leaves the value as it was, since there is no width to step by.
float wrapped_into(float value, float low, float high)
{
    wrap_into_range(value, low, high);
    return value;
}

// Multiplied in double and rounded to float once, so the constant is the float nearest to two pi
// as GNU_MATH_PI gives it.
constexpr float kTwoPi = static_cast<float>(2.0 * GNU_MATH_PI);

// Degrees wrap into a range that includes -180 but not 180, so both 180 and 540 give -180.
// angle_difference folds only once: 350 and 10 are 340 apart, which gives 20, but 400 and 0 give
// 360 - 400 = -40. cos_from_sin and sin_from_cos take the size from the Pythagorean identity and
// the sign from the angle: at 90 degrees the cosine already counts as negative, at -90 still as
// positive. Inputs outside -1 to 1 give 0 instead of NaN.
INSTANTIATE_TEST_SUITE_P(
    Reals, GnuMathReal,
    testing::Values(
        RealCase{"positive_mod_minus_one", [] { return positive_mod(-1.0f, 360.0f); }, 359.0f, 1e-3f},
        RealCase{"positive_mod_inside", [] { return positive_mod(370.0f, 360.0f); }, 10.0f, 1e-3f},
        RealCase{"positive_mod_multiple", [] { return positive_mod(-720.0f, 360.0f); }, 0.0f, 1e-3f},
        RealCase{"log_factorial_5", [] { return log_factorial(5.0f); }, 4.7874917f, 1e-5f},
        RealCase{"log_factorial_truncates", [] { return log_factorial(10.9f); }, 15.104413f, 1e-4f},
        RealCase{"log_factorial_below_two", [] { return log_factorial(1.9f); }, 0.0f, 0.0f},
        RealCase{"log_factorial_negative", [] { return log_factorial(-3.0f); }, 0.0f, 0.0f},
        RealCase{"log_factorial_nan", [] { return log_factorial(kNaN); }, 0.0f, 0.0f},
        RealCase{"deg_to_rad", [] { return deg_to_rad(180.0f); }, 3.14159265f, 0.0f},
        RealCase{"rad_to_deg", [] { return rad_to_deg(3.14159265f); }, 180.0f, 1e-4f},
        RealCase{"wrap_180", [] { return wrap_degrees(180.0f); }, -180.0f, 0.0f},
        RealCase{"wrap_190", [] { return wrap_degrees(190.0f); }, -170.0f, 0.0f},
        RealCase{"wrap_minus_180_stays", [] { return wrap_degrees(-180.0f); }, -180.0f, 0.0f},
        RealCase{"wrap_540", [] { return wrap_degrees(540.0f); }, -180.0f, 0.0f},
        RealCase{"wrap_inside_untouched", [] { return wrap_degrees(179.5f); }, 179.5f, 0.0f},
        RealCase{"wrap_minus_190", [] { return wrap_degrees(-190.0f); }, 170.0f, 0.0f},
        RealCase{"wrap_many_turns", [] { return wrap_degrees(3610.0f); }, 10.0f, 1e-3f},
        RealCase{"wrap_symmetric_limit_1", [] { return wrapped_symmetric(1.25f, 1.0f); }, -0.75f, 0.0f},
        RealCase{"wrap_symmetric_below_limit", [] { return wrapped_symmetric(-0.5f, 1.0f); }, -0.5f, 0.0f},
        RealCase{"normalize_radians_negative", [] { return normalize_radians(-1.0f); }, kTwoPi - 1.0f, 1e-5f},
        RealCase{"normalize_radians_above", [] { return normalize_radians(7.0f); }, 7.0f - kTwoPi, 1e-5f},
        RealCase{"normalize_radians_inside", [] { return normalize_radians(3.0f); }, 3.0f, 0.0f},
        RealCase{"normalize_radians_many_turns", [] { return normalize_radians(-100.0f); }, 0.5309649f, 1e-4f},
        // so large that a turn no longer changes it: one remainder instead of an endless loop
        RealCase{"normalize_radians_huge", [] { return normalize_radians(1e30f); },
                 static_cast<float>(std::fmod(static_cast<double>(1e30f), 2.0 * GNU_MATH_PI)), 1e-5f},
        RealCase{"normalize_radians_infinite", [] { return normalize_radians(-kInfinity); }, kNaN, 0.0f},
        RealCase{"normalize_radians_nan", [] { return normalize_radians(kNaN); }, kNaN, 0.0f},
        RealCase{"wrap_into_range_below", [] { return wrapped_into(-30.0f, 0.0f, 360.0f); }, 330.0f, 0.0f},
        RealCase{"wrap_into_range_above", [] { return wrapped_into(725.0f, 0.0f, 360.0f); }, 5.0f, 0.0f},
        RealCase{"wrap_into_range_high_kept", [] { return wrapped_into(360.0f, 0.0f, 360.0f); }, 360.0f, 0.0f},
        RealCase{"wrap_into_range_huge", [] { return wrapped_into(1e20f, 0.0f, 360.0f); },
                 static_cast<float>(std::fmod(static_cast<double>(1e20f), 360.0)), 1e-3f},
        RealCase{"wrap_into_empty_range_unchanged", [] { return wrapped_into(-5.0f, 1.0f, 1.0f); }, -5.0f, 0.0f},
        RealCase{"wrap_into_inverted_range_unchanged", [] { return wrapped_into(50.0f, 10.0f, 0.0f); }, 50.0f, 0.0f},
        RealCase{"angle_difference_across_zero", [] { return angle_difference(350.0f, 10.0f); }, 20.0f, 0.0f},
        RealCase{"angle_difference_far_apart_not_reduced", [] { return angle_difference(400.0f, 0.0f); }, -40.0f, 0.0f},
        RealCase{"angle_difference_plain", [] { return angle_difference(10.0f, 100.0f); }, 90.0f, 0.0f},
        RealCase{"cos_from_sin_front", [] { return cos_from_sin(0.6f, 10.0f); }, 0.8f, 0.0f},
        RealCase{"cos_from_sin_minus_90_positive", [] { return cos_from_sin(0.6f, -90.0f); }, 0.8f, 0.0f},
        RealCase{"cos_from_sin_90_negative", [] { return cos_from_sin(0.6f, 90.0f); }, -0.8f, 0.0f},
        RealCase{"cos_from_sin_out_of_range", [] { return cos_from_sin(1.5f, 0.0f); }, 0.0f, 0.0f},
        RealCase{"cos_from_sin_nan", [] { return cos_from_sin(kNaN, 0.0f); }, 0.0f, 0.0f},
        RealCase{"sin_from_cos_upper", [] { return sin_from_cos(0.8f, 0.0f); }, 0.6f, 0.0f},
        RealCase{"sin_from_cos_180_negative", [] { return sin_from_cos(0.8f, 180.0f); }, -0.6f, 0.0f},
        RealCase{"sin_from_cos_negative_angle", [] { return sin_from_cos(0.8f, -1.0f); }, -0.6f, 0.0f},
        RealCase{"sin_from_cos_out_of_range", [] { return sin_from_cos(-1.01f, 90.0f); }, 0.0f, 0.0f},
        RealCase{"acos_deg", [] { return acos_deg(0.5f); }, 60.0f, 1e-4f},
        RealCase{"asin_deg", [] { return asin_deg(0.5f); }, 30.0f, 1e-4f},
        RealCase{"atan_deg", [] { return atan_deg(1.0f); }, 45.0f, 0.0f},
        RealCase{"atan2_deg", [] { return atan2_deg(-1.0f, -1.0f); }, -135.0f, 0.0f},
        RealCase{"cos_deg", [] { return cos_deg(60.0f); }, 0.5f, 0.0f},
        RealCase{"sin_deg", [] { return sin_deg(30.0f); }, 0.5f, 0.0f},
        RealCase{"tan_deg", [] { return tan_deg(45.0f); }, 1.0f, 0.0f},
        RealCase{"acos_rad_float", [] { return acos_rad(-1.0f); }, 3.14159265f, 0.0f},
        RealCase{"asin_rad_double", [] { return static_cast<float>(asin_rad(1.0)); }, 1.5707964f, 0.0f},
        RealCase{"cos_rad_float", [] { return cos_rad(0.0f); }, 1.0f, 0.0f},
        RealCase{"sin_rad_double", [] { return static_cast<float>(sin_rad(GNU_MATH_PI / 2)); }, 1.0f, 0.0f},
        RealCase{"tan_rad_float", [] { return tan_rad(0.0f); }, 0.0f, 0.0f},
        RealCase{"atan_rad_double", [] { return static_cast<float>(atan_rad(1.0)); }, 0.7853982f, 0.0f},
        RealCase{"atan2_rad_float", [] { return atan2_rad(1.0f, 0.0f); }, 1.5707964f, 0.0f}),
    CaseName());

// Beyond some n the terms no longer change the single-precision sum; the
// result is the same as adding every term, without adding them all.
TEST(GnuMath, LogFactorialOfLargeArguments)
{
    // Large enough for the sum to stop growing. At 2^29 neighbouring floats above are 64 apart,
    // and a term of about ln(35000000) = 17.4 is less than half of that, so adding it rounds back
    // to the same sum.
    const int n = 35000000;
    // Has to be a float, added up in rising order: the test below asks for exact equality, and a
    // double sum or another order would round differently.
    float reference = 0.0f;
    for (int k = 2; k <= n; ++k)
        reference = reference + static_cast<float>(std::log(static_cast<double>(k)));
    EXPECT_EQ(reference, log_factorial(static_cast<float>(n)));

    const float huge = log_factorial(1e30f);  // INT_MAX terms if every one were added
    EXPECT_TRUE(std::isfinite(huge));
    // Not smaller than the shorter sum, because further terms are positive and can leave a rounded
    // sum alone but never lower it.
    EXPECT_GE(huge, reference);
}

// The cosine comes first and the sine second, both in the returned pair and in the output
// parameters of sincos_deg. Swapping them would still give plausible numbers, so each check uses
// an angle where the two differ.
TEST(GnuMath, SinCos)
{
    const std::pair<float, float> single = sincos(0.0f);
    EXPECT_FLOAT_EQ(1.0f, single.first);
    EXPECT_FLOAT_EQ(0.0f, single.second);
    const std::pair<float, float> wide = sincos(GNU_MATH_PI / 2);
    // Half of pi can't be held exactly, so the cosine is tiny but need not be zero.
    // EXPECT_FLOAT_EQ counts representable steps, and even 1e-17 is a huge number of them away
    // from 0; hence an absolute tolerance.
    EXPECT_NEAR(0.0f, wide.first, 1e-7f);
    EXPECT_FLOAT_EQ(1.0f, wide.second);
    float cosine = 0;
    float sine = 0;
    sincos_deg(60.0f, cosine, sine);
    EXPECT_FLOAT_EQ(0.5f, cosine);
    EXPECT_FLOAT_EQ(0.8660254f, sine);
}

// --- tolerances ------------------------------------------------------------------

struct BoolCase {
    std::string name;
    // FLT_MAX plays the undefined value in these rows: two of them are equal even with both
    // tolerances 0, while one against an ordinary number is unequal even with an absolute
    // tolerance of 1e30.
    std::function<bool()> compute;
    bool expected;
};

// The relative tolerance scales with the values: 100 and 101 differ by 1, which is inside 2
// percent (about 2) but outside half a percent (about 0.5). The row with 3.0e38 and 3.1e38 is
// there because their sum exceeds FLT_MAX, so an average formed in single precision would become
// infinite.
class GnuMathTolerance : public testing::TestWithParam<BoolCase> {};

// within_tolerance adds its two allowances: 10 * 0.1 + 0.5 is 1.5, so -1.5 is just accepted and
// 1.6 is not. For is_multiple a divisor of 0, with either sign, accepts 3.3, and a NaN value is
// refused.
TEST_P(GnuMathTolerance, Decides)
{
    EXPECT_EQ(GetParam().expected, GetParam().compute());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tolerances, GnuMathTolerance,
    testing::Values(
        BoolCase{"approx_two_undefined", [] { return approx_equal(FLT_MAX, FLT_MAX, 0, 0); }, true},
        BoolCase{"approx_undefined_and_one", [] { return approx_equal(FLT_MAX, 1.0f, 1, 1e30f); }, false},
        BoolCase{"approx_one_and_undefined", [] { return approx_equal(1.0f, FLT_MAX, 1, 1e30f); }, false},
        BoolCase{"approx_relative_2_percent", [] { return approx_equal(100, 101, 0.02f, 0); }, true},
        BoolCase{"approx_relative_half_percent", [] { return approx_equal(100, 101, 0.005f, 0); }, false},
        BoolCase{"approx_absolute", [] { return approx_equal(0, 0.5f, 0, 0.5f); }, true},
        BoolCase{"approx_nan", [] { return approx_equal(kNaN, kNaN, 1, 1); }, false},
        BoolCase{"approx_near_largest_no_overflow",
                 [] { return approx_equal(3.0e38f, 3.1e38f, 0.1f, 0); }, true},
        BoolCase{"within_tolerance_yes", [] { return within_tolerance(-1.5f, 10, 0.1f, 0.5f); }, true},
        BoolCase{"within_tolerance_no", [] { return within_tolerance(1.6f, 10, 0.1f, 0.5f); }, false},
        BoolCase{"within_tolerance_nan", [] { return within_tolerance(kNaN, 10, 0.1f, 0.5f); }, false},
        BoolCase{"multiple_7_5_of_2_5", [] { return is_multiple(7.5f, 2.5f, 1e-6f); }, true},
        BoolCase{"multiple_7_of_2_5", [] { return is_multiple(7.0f, 2.5f, 1e-6f); }, false},
        BoolCase{"multiple_of_zero", [] { return is_multiple(3.3f, 0.0f, 0); }, true},
        BoolCase{"multiple_of_negative_zero", [] { return is_multiple(3.3f, -0.0f, 0); }, true},
        BoolCase{"multiple_negative", [] { return is_multiple(-5.0f, 2.5f, 1e-6f); }, true},
        BoolCase{"multiple_nan", [] { return is_multiple(kNaN, 2.5f, 1e-6f); }, false}),
    CaseName());
// clang-format on

TEST(GnuMath, MultiplesOfSmallest)
{
    // Starts at a value no call should leave behind, which proves that even the failing call on an
    // empty list writes its index.
    int index = 99;
    EXPECT_FALSE(multiples_of_smallest({}, 1e-6f, index));
    EXPECT_EQ(-1, index);
    EXPECT_TRUE(multiples_of_smallest({7.5f, 2.5f, 5.0f, 2.5f}, 1e-6f, index));
    EXPECT_EQ(1, index) << "the first smallest";
    // 7.0 / 2.5 is 2.8, so the answer is false, yet the index still names the smallest element. A
    // caller therefore can't take a valid index as a sign of success.
    EXPECT_FALSE(multiples_of_smallest({7.0f, 2.5f}, 1e-6f, index));
    EXPECT_EQ(1, index);
    EXPECT_TRUE(multiples_of_smallest({4.0f}, 0, index));
    EXPECT_EQ(0, index);
    EXPECT_TRUE(multiples_of_smallest({0.0f, 3.0f}, 0, index)) << "everything is a multiple of 0";
}

// --- angle pairs -------------------------------------------------------------------

struct PairCase {
    std::string name;
    // Receives the two outputs by reference, in the order the tested function writes them:
    // longitude then latitude for the normalizing functions, distance then direction for
    // spherical_to_polar.
    std::function<void(float&, float&)> compute;
    float first;
    float second;
};

// Crossing a pole moves to the opposite meridian: longitude 10, latitude 100 becomes 190, wrapped
// to -170, and 180 - 100 = 80. normalize_half_turn treats the same input differently, negating the
// longitude and taking 180 off the latitude, which gives -10 and -80.
class GnuMathPair : public testing::TestWithParam<PairCase> {};

// The polar distance carries a sign, negative in the west. Longitude 180 wraps to -180 first, so
// the antipode comes out as -180 and not 180. The diagonal row of spherical_rotate can be checked
// by hand: atan(tan 45 * cos 45) is 35.264 and asin(sin 45 * sin 45) is 30.
TEST_P(GnuMathPair, Writes)
{
    const PairCase& c = GetParam();
    // Both outputs start far from any expected value, so a function that writes just one of them
    // fails.
    float first = 12345;
    float second = 12345;
    c.compute(first, second);
    EXPECT_NEAR(c.first, first, 1e-3f);
    EXPECT_NEAR(c.second, second, 1e-3f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Angles, GnuMathPair,
    testing::Values(
        PairCase{"pole_crossing_north", [](float& a, float& b) { normalize_pole_crossing(10, 100, a, b); }, -170, 80},
        PairCase{"pole_crossing_south", [](float& a, float& b) { normalize_pole_crossing(200, -100, a, b); }, 20, -80},
        PairCase{"pole_crossing_inside", [](float& a, float& b) { normalize_pole_crossing(370, 45, a, b); }, 10, 45},
        PairCase{"pole_crossing_at_pole", [](float& a, float& b) { normalize_pole_crossing(10, 90, a, b); }, 10, 90},
        PairCase{"half_turn_north", [](float& a, float& b) { normalize_half_turn(10, 100, a, b); }, -10, -80},
        PairCase{"half_turn_south", [](float& a, float& b) { normalize_half_turn(10, -100, a, b); }, -10, 80},
        PairCase{"half_turn_inside", [](float& a, float& b) { normalize_half_turn(-190, 30, a, b); }, 170, 30},
        // spherical_to_polar writes (r, t)
        PairCase{"polar_origin", [](float& r, float& direction) { spherical_to_polar(0, 0, r, direction); }, 0, 0},
        PairCase{"polar_on_equator", [](float& r, float& direction) { spherical_to_polar(90, 0, r, direction); }, 90, 0},
        PairCase{"polar_west_negative", [](float& r, float& direction) { spherical_to_polar(-90, 0, r, direction); }, -90, 0},
        PairCase{"polar_north_pole", [](float& r, float& direction) { spherical_to_polar(0, 90, r, direction); }, 90, 90},
        PairCase{"polar_antipode_direction_0", [](float& r, float& direction) { spherical_to_polar(180, 0, r, direction); }, -180, 0},
        PairCase{"polar_pole_crossed", [](float& r, float& direction) { spherical_to_polar(10, 100, r, direction); },
                 -99.846552f, 88.246217f},
        PairCase{"polar_general", [](float& r, float& direction) { spherical_to_polar(30, 40, r, direction); }, 48.439237f, 59.210267f},
        PairCase{"polar_south_crossed", [](float& r, float& direction) { spherical_to_polar(200, -100, r, direction); },
                 80.608714f, -86.548822f},
        // spherical_rotate writes (x, y)
        PairCase{"rotate_origin", [](float& x, float& y) { spherical_rotate(0, 0, x, y); }, 0, 0},
        PairCase{"rotate_general", [](float& x, float& y) { spherical_rotate(30, 40, x, y); }, 23.858655f, 18.747237f},
        PairCase{"rotate_west", [](float& x, float& y) { spherical_rotate(-30, 40, x, y); }, -23.858655f, 18.747237f},
        PairCase{"rotate_to_the_pole_keeps_longitude", [](float& x, float& y) { spherical_rotate(90, 90, x, y); }, 90, 90},
        PairCase{"rotate_pole_crossed", [](float& x, float& y) { spherical_rotate(10, 100, x, y); },
                 -178.246217f, 9.846552f},
        PairCase{"rotate_diagonal", [](float& x, float& y) { spherical_rotate(45, 45, x, y); }, 35.264390f, 30.0f}),
    CaseName());
// clang-format on

// --- dates ---------------------------------------------------------------------------

// Runs the test in a fixed time zone of its own (a POSIX TZ text), and puts
// the zone of the process back afterwards.
class GnuMathDate : public testing::Test {
protected:
    // The zone is state of the whole process, so these tests can't share it with threads that use
    // local time. The 1 lets setenv replace a value already present, without which a second call
    // in the same test would change nothing.
    void use_zone(const char* zone)
    {
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; not every local-time function is bound to do so by
        // itself.
        tzset();
    }
    // Runs before the test body, so it sees the zone as it was before any use_zone.
    void SetUp() override
    {
        // The pointer leads into the environment and may go stale once setenv runs, which is why
        // the text is copied into m_old_zone.
        const char* old = std::getenv("TZ");
        m_had_zone = old != nullptr;
        if (m_had_zone)
            m_old_zone = old;
    }
    // googletest also calls this after a failed check, so a broken date test doesn't leave its
    // zone to the tests that follow.
    void TearDown() override
    {
        if (m_had_zone)
            setenv("TZ", m_old_zone.c_str(), 1);
        else
            unsetenv("TZ");
        // Needed after restoring as well, or the library could go on using the zone of the test.
        tzset();
    }

private:
    // Tells an unset TZ from one set to an empty text. m_old_zone is empty in both cases, but the
    // first must be restored with unsetenv.
    bool m_had_zone = false;
    std::string m_old_zone;
};

TEST_F(GnuMathDate, ParseGivesLocalMidnight)
{
    use_zone("UTC0");
    EXPECT_EQ(946598400, parse_date("31/12/1999"));
    EXPECT_EQ(946598400, parse_date("31-12-1999")) << "separators are not examined";
    EXPECT_EQ(946598400, parse_date("31x12y1999"));
    EXPECT_EQ(951782400, parse_date("29/02/2000"));
    // Days up to 31 are accepted for February and carried over: 2000 has 29 February days, so day
    // 31 is two days after the 29th, 951782400 + 2 * 86400 = 951955200.
    EXPECT_EQ(951955200, parse_date("31/02/2000")) << "31 February is 2 March";
    EXPECT_EQ(-2145916800, parse_date("01/01/1902")) << "before the epoch";
    EXPECT_EQ(946684800, parse_date(" 1/01/2000")) << "to_number skips the blank";
    EXPECT_EQ(946684800, parse_date("1./01/2000")) << "text after the digits is ignored";
    // A POSIX offset is what must be added to local time to reach UTC, so the sign looks reversed:
    // -1 lies east. Local midnight comes an hour earlier there, hence 3600 less.
    use_zone("QBE-1");  // one hour east of UTC, no daylight-saving time
    EXPECT_EQ(946598400 - 3600, parse_date("31/12/1999"));
    use_zone("QBW+5");  // five hours west
    EXPECT_EQ(946598400 + 5 * 3600, parse_date("31/12/1999"));
}

TEST_F(GnuMathDate, ParseRejects)
{
    // With UTC fixed, a valid date is a multiple of 86400 seconds, so the -1 that reports failure
    // can't be mistaken for a day. The list mixes wrong lengths, days, months and years out of
    // range, and parts without digits; "-1/01/2000" and "01/01/20 0" have the usual ten characters
    // and fail on their values.
    use_zone("UTC0");
    for (const char* text :
         {"1/1/2000", "00/01/2000", "32/01/2000", "01/00/2000", "01/13/2000", "01/01/1900", "01/01/0999", "xx/01/2000",
          "01/xx/2000", "01/01/yyyy", "-1/01/2000", "01/01/20000", "", "01/01/20 0"})
        EXPECT_EQ(-1, parse_date(text)) << '[' << text << ']';
}

TEST_F(GnuMathDate, FormatWritesTheUtcDay)
{
    use_zone("QBE-1");  // the zone does not matter: the day is UTC
    EXPECT_STREQ("01/01/1970", format_date(0, '/').c_str());
    EXPECT_STREQ("29-02-2000", format_date(951782400, '-').c_str());
    // One second before the year 2000 in UTC. In the zone set above it is already 00:59:59 on 1
    // January, so this line would fail if the local day were written.
    EXPECT_STREQ("31.12.1999", format_date(946684799, '.').c_str());
    EXPECT_STREQ("31/12/1969", format_date(-86400, '/').c_str()) << "before the epoch, where the platform can";
    EXPECT_STREQ("01/01/1901", format_date(-2177452800, '/').c_str());
    EXPECT_STREQ("01/01/10000", format_date(253402300800, '/').c_str()) << "no leading zeros, no width limit";
}

// A time whose year the platform cannot break down gives the empty string.
TEST_F(GnuMathDate, FormatOfAnUnrepresentableTimeIsEmpty)
{
    // With a 64-bit time_t this is some 292 billion years ahead, more than the int year field of
    // the broken-down time can hold, so the conversion fails.
    EXPECT_STREQ("", format_date(std::numeric_limits<std::time_t>::max(), '/').c_str());
    EXPECT_STREQ("", format_date(std::numeric_limits<std::time_t>::min(), '/').c_str());
}

// parse_date reads local midnight and format_date writes UTC: east of UTC the
// round trip gives the day before.
TEST_F(GnuMathDate, RoundTripDependsOnTheZone)
{
    use_zone("UTC0");
    EXPECT_STREQ("31/12/1999", format_date(parse_date("31/12/1999"), '/').c_str());
    use_zone("QBE-1");
    // Midnight on the 31st is 23:00 UTC on the 30th, and the UTC day is what gets written.
    EXPECT_STREQ("30/12/1999", format_date(parse_date("31/12/1999"), '/').c_str());
    use_zone("QBW+5");
    // West of UTC local midnight is later the same UTC day, here 05:00, so the date survives.
    EXPECT_STREQ("31/12/1999", format_date(parse_date("31/12/1999"), '/').c_str());
}

// The result is a code, not a sign: 1 when the first date is earlier, 2 when the second is, 3 when
// they are equal and 0 when either can't be parsed. The comparison works on parsed times, so
// different separators don't matter.
TEST_F(GnuMathDate, CompareDates)
{
    use_zone("UTC0");
    EXPECT_EQ(1, compare_dates("01/01/2000", "02/01/2000"));
    EXPECT_EQ(2, compare_dates("02/01/2000", "01/01/2000"));
    EXPECT_EQ(3, compare_dates("01/01/2000", "01-01-2000"));
    EXPECT_EQ(3, compare_dates("31/02/2000", "02/03/2000")) << "both normalised to 2 March";
    EXPECT_EQ(0, compare_dates("1/1/2000", "02/01/2000"));
    EXPECT_EQ(0, compare_dates("01/01/2000", "00/01/2000"));
}

TEST_F(GnuMathDate, TodayIsTheUtcDayOfNow)
{
    const std::time_t before = std::time(nullptr);
    const MyString day = today('/');
    const std::time_t after = std::time(nullptr);
    // Midnight UTC may pass between the two readings, so the day of either is accepted.
    EXPECT_TRUE(day == format_date(before, '/') || day == format_date(after, '/')) << day.c_str();
    EXPECT_EQ(10, day.size());
}

// --- clocks ----------------------------------------------------------------------------

TEST(GnuMathClock, NowSecondsIsTheCalendarTime)
{
    const std::time_t before = std::time(nullptr);
    const std::time_t now = now_seconds();
    const std::time_t after = std::time(nullptr);
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST(GnuMathClock, WaitUntilReturnsOnceTheTargetIsPast)
{
    // Unsigned addition wraps when the counter is near its end, and the target stays correct
    // modulo 2^32.
    const std::uint32_t target = now_milliseconds() + 60;
    wait_until(target);
    // The signed view of the difference keeps the order across a wrap: with the clock at
    // 4294967290 and a target of 10 it is -16, so the target is still ahead. Zero isn't enough, as
    // the target has to be past.
    EXPECT_GT(static_cast<std::int32_t>(now_milliseconds() - target), 0);
}

// Targets behind the clock, and any more than 2^31 ms ahead (they are read
// modulo 2^32, as every clock difference is), return at once.
TEST(GnuMathClock, WaitUntilPastTargetsReturn)
{
    const std::uint32_t now = now_milliseconds();
    // The last two lie on either side of the signed limit: 0x7FFFFFFF behind is the largest
    // positive difference, while 0x80000000 turns negative when read as signed and must still
    // return at once.
    for (std::uint32_t back : {1u, 20000u, 100000u, 0x7FFFFFFFu, 0x80000000u}) {
        const auto started = std::chrono::steady_clock::now();
        // Wraps without harm when the clock is smaller than the step: 1000 - 20000 gives
        // 4294948296, which counts as 19 seconds before zero.
        wait_until(now - back);
        // The limit leaves room for a busy machine yet stays well below the 20 and 100 seconds
        // that two of the steps would cost if they were waited for.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << back;
    }
}

TEST(GnuMathClock, SleepSeconds)
{
    const auto started = std::chrono::steady_clock::now();
    sleep_seconds(0);
    // A negative count must be caught before it reaches an unsigned sleep call, where -3 would
    // turn into 4294967293 seconds.
    sleep_seconds(-3);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << "no sleep for n <= 0";
    sleep_seconds(1);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
}

}  // namespace
