#include "common/map_int.h"

#include <climits>
#include <cmath>

int to_map_int(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0)
        return INT_MAX;
    if (value <= -2147483649.0)
        return INT_MIN;
    return static_cast<int>(value);  // the cast truncates toward zero
}
