// The one conversion from a floating value to an integer written in the map.
#pragma once

#include <climits>

// Truncates toward zero. Values beyond the 32-bit range saturate, NaN gives 0,
// so a far coordinate or a bright light never wraps round to a wrong number.
constexpr int to_map_int(double value)
{
    if (value != value)  // NaN
        return 0;
    if (value >= 2147483648.0)
        return INT_MAX;
    if (value <= -2147483649.0)
        return INT_MIN;
    return static_cast<int>(value);  // the cast truncates toward zero
}
