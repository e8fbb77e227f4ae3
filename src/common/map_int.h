// The one conversion from a floating value to an integer written in the map.
#pragma once

#include <climits>

// Truncates toward zero. Values beyond the 32-bit range saturate, NaN gives 0,
// so a far coordinate or a bright light never wraps round to a wrong number.
// Nearly every value lies well inside the range and takes the one test.
constexpr int to_map_int(double value)
{
    if (value > -2147483648.0 && value < 2147483648.0)
        return static_cast<int>(value);  // the cast truncates toward zero
    if (value != value)  // NaN
        return 0;
    return value > 0 ? INT_MAX : value <= -2147483649.0 ? INT_MIN : static_cast<int>(value);
}
