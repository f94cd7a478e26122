// GnuMath: numeric and time helpers. No state; nothing here raises.
#include "sys/util/GnuMath.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <thread>

#include "sys/core/SystemCalls.h"
#include "sys/core/Undefined.h"

// Gives defined int results for out-of-range and NaN reals, compares dates and reals within
// tolerances, and folds angles into standard ranges for trigonometry in degrees. The helpers in
// the unnamed namespace hold the shared arithmetic: the rounding functions end in saturated_int,
// gcd takes its remainders through remainder_of, and the degree functions convert in double
// through to_degrees and to_radians before rounding to float. The two sphere conversions at the
// end build on this: they first pass their pair through normalize_pole_crossing, which wraps both
// angles with wrap_degrees, so their formulas can count on a latitude within [-90, 90].
const char* const GNU_MATH_NAME = "GnuMath";

namespace {

double to_degrees(double radians)
{
    return radians * 180.0 / GNU_MATH_PI;
}

double to_radians(double degrees)
{
    return degrees * GNU_MATH_PI / 180.0;
}

// Converting a real outside the int range (or NaN) is undefined: saturate.
int saturated_int(double x)
{
    // NaN must be caught first: it fails both range comparisons below and would reach the cast.
    if (std::isnan(x))
        return 0;
    if (x >= 2147483648.0)
        return INT_MAX;
    if (x <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(x);
}

// a % b without the trap of INT_MIN % -1 (whose remainder is 0).
int remainder_of(int a, int b)
{
    return b == -1 ? 0 : a % b;
}

// Adds step while value < low, then subtracts it while value > high, rounding
// to single precision after each step. A value so large that a step no longer
// changes it (or an infinite one) would never get there: it is reduced by one
// remainder instead (NaN for an infinite value).
float step_into_range(float value, double low, double high, double step)
{
    while (value < low) {
        const float next = static_cast<float>(value + step);
        // At 1e10 neighbouring floats are 1024 apart, so subtracting a step of 360 rounds back to
        // the same value; without this test the loop would never end.
        if (next == value)
            break;
        value = next;
    }
    while (value > high) {
        const float next = static_cast<float>(value - step);
        if (next == value)
            break;
        value = next;
    }
    // NaN fails every comparison here as in the loops above, so it is returned unchanged.
    if (value < low || value > high) {
        double rest = std::fmod(value - low, step);
        // fmod takes the sign of its first argument; one added step moves a negative rest into the
        // step above low.
        if (rest < 0)
            rest += step;
        value = static_cast<float>(low + rest);
    }
    return value;
}

}  // namespace

// --- clocks ------------------------------------------------------------------

void wait_until(std::uint32_t target)
{
    for (;;) {
        // With target 5 and now 4294967290 the unsigned difference is 11, so 11 ms remain although
        // target is the smaller number.
        const std::uint32_t now = now_milliseconds();
        // Signed difference modulo 2^32: right across a wrap of the clock,
        // where plain comparisons would wait for the clock to come round again.
        const std::int32_t remaining = static_cast<std::int32_t>(target - now);
        // Zero does not end the wait: the clock has to pass target, not just reach it.
        if (remaining < 0)
            return;
        if (remaining > 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}

std::time_t now_seconds()
{
    return std::time(nullptr);
}

void sleep_seconds(int n)
{
    // The product is formed in 64 bits, since n = 3000000 would already overflow a 32-bit int.
    if (n > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long long>(n) * 1000));
}

// --- calendar dates ----------------------------------------------------------

std::time_t parse_date(const MyString& text)
{
    // The fields are read at fixed positions (0, 3 and 6), so one-digit days or months need their
    // leading zero. The characters at 2 and 5 are not looked at, which is why any separator
    // passes.
    if (text.size() != 10)
        return -1;
    int day = 0;
    int month = 0;
    int year = 0;
    if (!text.substring(0, 2).to_number(day) || !text.substring(3, 2).to_number(month)
        || !text.substring(6, 4).to_number(year))
        return -1;
    if (year <= 1900 || month < 1 || month > 12 || day < 1 || day > 31)
        return -1;
    std::tm local{};
    local.tm_mday = day;
    local.tm_mon = month - 1;
    local.tm_year = year - 1900;
    // Makes mktime read the fields as standard time, whatever the season.
    local.tm_isdst = 0;
    return std::mktime(&local);
}

MyString format_date(std::time_t time, char separator)
{
    std::tm utc{};
    if (!utc_time(time, utc))
        return MyString();
    // tm_mon counts from 0, hence the + 1; tm_year counts from 1900, which is added back below.
    MyString day(utc.tm_mday);
    MyString month(utc.tm_mon + 1);
    return day.pad('0', 2, true) + MyString(separator) + month.pad('0', 2, true) + MyString(separator)
           + MyString(static_cast<long>(utc.tm_year) + 1900);
}

MyString today(char separator)
{
    // The day is the UTC one, whereas parse_date reads its text as local time.
    return format_date(now_seconds(), separator);
}

int compare_dates(const MyString& first, const MyString& second)
{
    const std::time_t a = parse_date(first);
    const std::time_t b = parse_date(second);
    // Must come before the equality test: two invalid texts both give -1 and would otherwise count
    // as equal dates.
    if (a == -1 || b == -1)
        return 0;
    if (a == b)
        return 3;
    return b < a ? 2 : 1;
}

// --- integers and rounding -----------------------------------------------------

int gcd(int a, int b)
{
    // Keeps the first remainder from dividing by zero; inside the loop each divisor has just been
    // tested for zero.
    if (b == 0)
        return a;
    for (;;) {
        // a and b take turns as the divisor, which saves a swap. For gcd(12, 18), a stays 12, b
        // becomes 18 % 12 = 6, then a becomes 12 % 6 = 0 and 6 is returned.
        a = remainder_of(a, b);
        if (a == 0)
            return b;
        b = remainder_of(b, a);
        if (b == 0)
            return a;
    }
}

int lcm(int a, int b)
{
    const int divisor = gcd(a, b);
    // The divisor is 0 only when a and b are both 0.
    if (divisor == 0)
        return 0;
    // In 64 bits: INT_MIN / -1 and the product may not fit in 32.
    const long long result = static_cast<long long>(a) / divisor * b;
    if (result < INT_MIN || result > INT_MAX)
        return 0;
    return static_cast<int>(result);
}

bool is_power_of_two(int n)
{
    // n & (n - 1) clears the lowest set bit, so only a single-bit number leaves 0: 8 & 7 is 0, 12
    // & 11 is 8. Testing n > 0 first rejects 0 and avoids computing INT_MIN - 1.
    return n > 0 && (n & (n - 1)) == 0;
}

// Halves go up for negative numbers too: -2.5 gives floor(-2.0) = -2, where std::round would give
// -3.
int round_to_int(float x)
{
    // x + 0.5 in double: in single precision 0.49999997 + 0.5 rounds up to 1.
    return saturated_int(std::floor(static_cast<double>(x) + 0.5));
}

int floor_to_int(float x)
{
    return saturated_int(std::floor(static_cast<double>(x)));
}

int ceil_to_int(float x)
{
    return saturated_int(std::ceil(static_cast<double>(x)));
}

float positive_mod(float a, float b)
{
    // The result is the fractional part of the quotient, scaled back by b: for -1 and 4, q is
    // -0.25, its floor is -1, and 4 * 0.75 gives 3. A zero b gives NaN.
    const float q = static_cast<float>(static_cast<double>(a) / b);
    return static_cast<float>(static_cast<double>(b) * (q - static_cast<double>(floor_to_int(q))));
}

void clamp_to_int(float x, std::int32_t& result)
{
    if (std::isnan(x))
        result = 0;
    else if (x >= 2147483648.0f)  // 2147483648.0 itself does not fit either
        result = INT_MAX;
    else if (x < -2147483648.0f)
        result = INT_MIN;
    else
        result = static_cast<std::int32_t>(x);
}

void clamp_to_short(float x, std::int16_t& result)
{
    if (std::isnan(x))
        result = 0;
    else if (x > 32767.0f)
        result = 32767;
    else if (x < -32768.0f)
        result = -32768;
    else
        result = static_cast<std::int16_t>(x);
}

// --- tolerances ----------------------------------------------------------------

bool approx_equal(float a, float b, float rel, float abs)
{
    // Tested before the arithmetic, because the huge undefined value would widen the relative
    // tolerance enough to match other large numbers.
    if (is_undefined_real(a))
        return is_undefined_real(b);
    if (is_undefined_real(b))
        return false;
    // Summing in double keeps two large floats from overflowing to infinity.
    const double sum = static_cast<double>(a) + b;
    const double difference = static_cast<double>(a) - b;
    // rel scales with the magnitude of the mean, so for values of opposite sign that cancel, such
    // as 1 and -1, only abs counts. The >= lets equal values pass with zero tolerances.
    return 0.5 * std::fabs(sum) * rel + abs >= std::fabs(difference);
}

bool within_tolerance(float a, float b, float rel, float abs)
{
    // b keeps its sign: with a positive rel, a negative b lowers the bound, and below zero nothing
    // passes.
    return static_cast<double>(b) * rel + abs >= std::fabs(static_cast<double>(a));
}

bool is_multiple(float a, float b, float rel)
{
    if (static_cast<double>(b) == 0.0)
        return true;
    const float q = static_cast<float>(static_cast<double>(a) / b);
    // The tolerance is relative to the quotient, with no absolute part. For 10 and 3, q is 3.333
    // and misses 3 by 0.333, while rel = 0.01 allows only about 0.03.
    return approx_equal(q, static_cast<float>(round_to_int(q)), rel, 0.0f);
}

bool multiples_of_smallest(const std::vector<float>& values, float rel, int& index)
{
    index = -1;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (index < 0 || values[i] < values[static_cast<std::size_t>(index)])
            index = static_cast<int>(i);
    }
    if (index < 0)
        return false;
    // Smallest goes by sign, not magnitude. If it is 0, every value passes, because is_multiple
    // accepts a zero divisor.
    const float smallest = values[static_cast<std::size_t>(index)];
    for (const float value : values) {
        if (!is_multiple(value, smallest, rel))
            return false;
    }
    return true;
}

float log_factorial(float x)
{
    const int n = saturated_int(std::trunc(static_cast<double>(x)));
    float sum = 0.0f;
    // Once even the largest term, ln n, no longer changes the rounded sum, no
    // smaller one can: stopping there gives the same sum without running up
    // to two thousand million terms for a huge x.
    const float largest = static_cast<float>(std::log(static_cast<double>(n > 1 ? n : 1)));
    for (int k = 2; k <= n; ++k) {
        // For n = INT_MAX this exit also keeps ++k from overflowing, as k <= n could never become
        // false.
        if (sum + largest == sum)
            break;
        sum = sum + static_cast<float>(std::log(static_cast<double>(k)));
    }
    return sum;
}

// --- angles ----------------------------------------------------------------------

float deg_to_rad(float x)
{
    return static_cast<float>(to_radians(x));
}

float rad_to_deg(float x)
{
    return static_cast<float>(to_degrees(x));
}

void wrap_symmetric(float& value, float limit)
{
    // Values already inside are left untouched, so they pick up no rounding. The limit itself is
    // wrapped: 180 becomes -180.
    if (std::fabs(value) >= limit) {
        const double turn = 2.0 * limit;
        const double d = (static_cast<double>(value) + limit) / turn;
        // The fractional part of d is the position within one turn. For 190 and limit 180, d is
        // 370 / 360, the fraction covers 10 degrees, and 10 - 180 gives -170.
        value = static_cast<float>(turn * (d - std::floor(d)) - limit);
    }
}

float wrap_degrees(float x)
{
    wrap_symmetric(x, 180.0f);
    return x;
}

float normalize_radians(float x)
{
    // -1 gives about 5.283. The float nearest to 2 pi lies slightly above the double bound, so it
    // steps down to nearly 0.
    return step_into_range(x, 0.0, 2.0 * GNU_MATH_PI, 2.0 * GNU_MATH_PI);
}

void wrap_into_range(float& value, float low, float high)
{
    const float step = high - low;
    // An empty or inverted range has no step that leads into it.
    if (!(step > 0.0f))
        return;
    // Both ends belong to the range: for 0 to 360, 370 becomes 10 but 360 stays 360.
    value = step_into_range(value, low, high, step);
}

float angle_difference(float a, float b)
{
    float d = std::fabs(a - b);
    // The body runs at most once, since 360 - d is below 180 whenever d is above it: 350 becomes
    // 10.
    while (d > 180.0f)
        d = 360.0f - d;
    return d;
}

float cos_from_sin(float s, float angle)
{
    // Written as a negated test so that NaN also gives 0; it also keeps the square root's argument
    // from going negative.
    if (!(std::fabs(s) <= 1.0f))
        return 0.0f;
    const float root = static_cast<float>(std::sqrt(1.0 - static_cast<double>(s) * s));
    // The angle only selects the sign and is not wrapped here, so it should already lie in [-180,
    // 180).
    return angle >= -90.0f && angle < 90.0f ? root : -root;
}

float sin_from_cos(float c, float angle)
{
    if (!(std::fabs(c) <= 1.0f))
        return 0.0f;
    const float root = static_cast<float>(std::sqrt(1.0 - static_cast<double>(c) * c));
    return angle >= 0.0f && angle < 180.0f ? root : -root;
}

void normalize_pole_crossing(float a, float b, float& a_out, float& b_out)
{
    // Wrapping first puts b in [-180, 180), so a single reflection at a pole is enough to bring it
    // into [-90, 90]. Exactly 90 or -90 counts as not crossed.
    const float wrapped_a = wrap_degrees(a);
    const float wrapped_b = wrap_degrees(b);
    if (wrapped_b > 90.0f) {
        a_out = wrap_degrees(wrapped_a + 180.0f);
        b_out = 180.0f - wrapped_b;
    } else if (wrapped_b < -90.0f) {
        a_out = wrap_degrees(wrapped_a + 180.0f);
        b_out = -180.0f - wrapped_b;
    } else {
        a_out = wrapped_a;
        b_out = wrapped_b;
    }
}

void normalize_half_turn(float a, float b, float& a_out, float& b_out)
{
    const float wrapped_a = wrap_degrees(a);
    const float wrapped_b = wrap_degrees(b);
    if (wrapped_b > 90.0f) {
        // The sign change is not wrapped again, so a wrapped a of -180 comes out as 180.
        a_out = -wrapped_a;
        b_out = wrapped_b - 180.0f;
    } else if (wrapped_b < -90.0f) {
        a_out = -wrapped_a;
        b_out = wrapped_b + 180.0f;
    } else {
        a_out = wrapped_a;
        b_out = wrapped_b;
    }
}

// --- trigonometry ------------------------------------------------------------------

// clang-format off
float acos_rad(float x) { return std::acos(x); }
// The _rad functions work in the precision of their argument: a float selects the float overload
// and the single-precision library function.
double acos_rad(double x) { return std::acos(x); }
float asin_rad(float x) { return std::asin(x); }
double asin_rad(double x) { return std::asin(x); }
float cos_rad(float x) { return std::cos(x); }
double cos_rad(double x) { return std::cos(x); }
float sin_rad(float x) { return std::sin(x); }
double sin_rad(double x) { return std::sin(x); }
float tan_rad(float x) { return std::tan(x); }
double tan_rad(double x) { return std::tan(x); }
float atan_rad(float x) { return std::atan(x); }
double atan_rad(double x) { return std::atan(x); }
float atan2_rad(float y, float x) { return std::atan2(y, x); }
double atan2_rad(double y, double x) { return std::atan2(y, x); }
// clang-format on

float acos_deg(float x)
{
    // An x outside [-1, 1] gives NaN.
    return static_cast<float>(to_degrees(std::acos(static_cast<double>(x))));
}

float asin_deg(float x)
{
    return static_cast<float>(to_degrees(std::asin(static_cast<double>(x))));
}

float cos_deg(float degrees)
{
    return static_cast<float>(std::cos(to_radians(degrees)));
}

float sin_deg(float degrees)
{
    return static_cast<float>(std::sin(to_radians(degrees)));
}

float tan_deg(float degrees)
{
    return static_cast<float>(std::tan(to_radians(degrees)));
}

float atan_deg(float x)
{
    return static_cast<float>(to_degrees(std::atan(static_cast<double>(x))));
}

float atan2_deg(float y, float x)
{
    return static_cast<float>(to_degrees(std::atan2(static_cast<double>(y), static_cast<double>(x))));
}

std::pair<float, float> sincos(float radians)
{
    return {std::cos(radians), std::sin(radians)};
}

std::pair<float, float> sincos(double radians)
{
    return {static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians))};
}

void sincos_deg(float degrees, float& cosine, float& sine)
{
    cosine = cos_deg(degrees);
    sine = sin_deg(degrees);
}

// --- points on the sphere ---------------------------------------------------------

void spherical_to_polar(float a, float b, float& r, float& t)
{
    float longitude = 0.0f;
    float latitude = 0.0f;
    normalize_pole_crossing(a, b, longitude, latitude);
    // The cosine rule for a right-angled spherical triangle, whose legs are the longitude and the
    // latitude.
    float distance = acos_deg(cos_deg(longitude) * cos_deg(latitude));
    if (longitude < 0.0f)
        distance = -distance;
    r = distance;
    // At the origin and at the point opposite it the direction is undetermined, so it is fixed at
    // 0.
    if (distance == 0.0f || std::fabs(distance) == 180.0f)
        t = 0.0f;
    else
        t = atan2_deg(sin_deg(latitude), std::fabs(sin_deg(longitude)) * cos_deg(latitude));
}

void spherical_rotate(float a, float b, float& x, float& y)
{
    float longitude = 0.0f;
    float latitude = 0.0f;
    normalize_pole_crossing(a, b, longitude, latitude);
    const float turned = asin_deg(std::fabs(sin_deg(longitude)) * sin_deg(latitude));
    y = turned;
    // Here longitude and latitude are both close to 90 in size, so both atan2 arguments would be
    // near zero and their angle mere rounding noise; the longitude is used instead. Away from this
    // case, (90, 30) gives y = 30 and x = 90.
    if (std::fabs(turned) == 90.0f)
        x = longitude;
    else
        x = atan2_deg(sin_deg(longitude) * cos_deg(latitude), cos_deg(longitude));
}
