// The values that stand for a missing value: written "?" in parameter files
// and shown "?" by the message formatter's %d and %x.
#ifndef QB_SYS_CORE_UNDEFINED_H
#define QB_SYS_CORE_UNDEFINED_H

#include <cstring>

constexpr int UNDEFINED_INTEGER = 2147483647;
constexpr float UNDEFINED_REAL = 3.40282347e+38f;  // the largest finite float, bits 0x7F7FFFFF

// Recognised by its four bytes, not by comparison, so that no rounding or
// NaN rule can make another value pass for it.
inline bool is_undefined_real(float value)
{
    return std::memcmp(&value, &UNDEFINED_REAL, sizeof value) == 0;
}

#endif
