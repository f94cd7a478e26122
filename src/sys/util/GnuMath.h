// GnuMath: the runtime library's numeric and time helpers: a wait on the
// millisecond clock, calendar dates, integer helpers, tolerance tests,
// saturating conversions, angle normalisation, trigonometry in degrees and two
// conversions of angle pairs on the sphere.
//
// Free functions without state of their own; they never raise and answer bad
// input with a defined value (saturated, 0, -1, an empty string or NaN), never
// with a trap or an endless loop. Reals are single precision and angles are in
// degrees unless a name says otherwise; intermediate results are computed in
// double precision and rounded once. Any thread may call them.
#ifndef QB_SYS_UTIL_GNUMATH_H
#define QB_SYS_UTIL_GNUMATH_H

#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

#include "sys/core/MyString.h"
#include "sys/core/Stopwatch.h"

// The module's name.
extern const char* const GNU_MATH_NAME;

// The double-precision pi of every conversion.
constexpr double GNU_MATH_PI = 3.141592653589793;

// --- clocks ----------------------------------------------------------------

// Returns once now_milliseconds() is past target, sleeping in 40 ms steps
// while more than 20000 ms remain and polling during the rest. The clock wraps
// every 49.7 days; target and clock are compared by their difference modulo
// 2^32, so a target up to 2^31 - 1 ms ahead is waited for and any other is
// already past.
void wait_until(std::uint32_t target);
std::time_t now_seconds();
// n <= 0 returns at once.
void sleep_seconds(int n);

// --- calendar dates: "dd/mm/yyyy", any separator ----------------------------

// Local midnight of the day, or -1 when the text is not a date (the day is not
// compared with the month's length: 31/02 is normalised to early March).
std::time_t parse_date(const MyString& text);
// The UTC day of time: "dd", separator, "mm", separator, year. The empty string
// when the platform cannot break the time down (a year beyond its range).
MyString format_date(std::time_t time, char separator);
MyString today(char separator);
// 0 when either text is no date, 3 when equal, 2 when second is earlier than
// first, 1 when second is later.
int compare_dates(const MyString& first, const MyString& second);

// --- integers and rounding ---------------------------------------------------

// Euclid's remainders (signs as the remainders give them: gcd(-4, 6) is 2,
// gcd(4, -6) is -2). gcd(a, 0) is a.
int gcd(int a, int b);
// (a / gcd(a, b)) * b; 0 when that does not fit in 32 bits or both are 0.
int lcm(int a, int b);
bool is_power_of_two(int n);
// The conversions to int saturate: a result beyond the int range gives the
// nearest end of it, NaN gives 0.
int round_to_int(float x);  // floor(x + 0.5): halves round up
int floor_to_int(float x);
int ceil_to_int(float x);
// The remainder of a by b toward minus infinity: in [0, b) for positive b.
float positive_mod(float a, float b);
// Saturating truncation toward zero. 2147483648.0 gives 2147483647, NaN gives 0.
void clamp_to_int(float x, std::int32_t& result);
void clamp_to_short(float x, std::int16_t& result);

// --- tolerances --------------------------------------------------------------

// True when 0.5 * |a + b| * rel + abs >= |a - b|. The undefined real (the
// largest finite float) equals only itself.
bool approx_equal(float a, float b, float rel, float abs);
// b * rel + abs >= |a|
bool within_tolerance(float a, float b, float rel, float abs);
// Whether a / b is whole within rel; always true for b == 0.
bool is_multiple(float a, float b, float rel);
// index: the first smallest value (-1 for none); true when every value is a
// multiple of it.
bool multiples_of_smallest(const std::vector<float>& values, float rel, int& index);

// The sum of ln 2 ... ln n, n = x truncated, accumulated in single precision.
float log_factorial(float x);

// --- angles --------------------------------------------------------------------

float deg_to_rad(float x);
float rad_to_deg(float x);
// value into [-limit, limit) when |value| >= limit.
void wrap_symmetric(float& value, float limit);
// x into [-180, 180).
float wrap_degrees(float x);
// x into [0, 2 pi] by whole turns (NaN for an infinite x).
float normalize_radians(float x);
// value into [low, high] by steps of high - low; unchanged when high <= low.
void wrap_into_range(float& value, float low, float high);
// |a - b| folded once about 180 (400 and 0 give -40).
float angle_difference(float a, float b);
// The cosine for a sine s, positive when -90 <= angle < 90; 0 when |s| > 1.
float cos_from_sin(float s, float angle);
// The sine for a cosine c, positive when 0 <= angle < 180; 0 when |c| > 1.
float sin_from_cos(float c, float angle);
// A latitude b beyond a pole continues on the other side: (10, 100) gives (-170, 80).
void normalize_pole_crossing(float a, float b, float& a_out, float& b_out);
// A latitude b beyond a pole turns back: (10, 100) gives (-10, -80).
void normalize_half_turn(float a, float b, float& a_out, float& b_out);

// --- trigonometry --------------------------------------------------------------

float acos_rad(float x);
double acos_rad(double x);
float asin_rad(float x);
double asin_rad(double x);
float cos_rad(float x);
double cos_rad(double x);
float sin_rad(float x);
double sin_rad(double x);
float tan_rad(float x);
double tan_rad(double x);
float atan_rad(float x);
double atan_rad(double x);
float atan2_rad(float y, float x);
double atan2_rad(double y, double x);

float acos_deg(float x);  // result in degrees
float asin_deg(float x);  // result in degrees
float cos_deg(float degrees);
float sin_deg(float degrees);
float tan_deg(float degrees);
float atan_deg(float x);            // result in degrees
float atan2_deg(float y, float x);  // result in degrees

// (cosine, sine) of an angle in radians.
std::pair<float, float> sincos(float radians);
std::pair<float, float> sincos(double radians);
void sincos_deg(float degrees, float& cosine, float& sine);

// --- points on the sphere: (a, b) in degrees, normalised by pole crossing ----

// r: the angular distance from (0, 0), negative for a < 0; t: its direction.
void spherical_to_polar(float a, float b, float& r, float& t);
// (x, y) of the pair turned about the polar axis.
void spherical_rotate(float a, float b, float& x, float& y);

#endif
