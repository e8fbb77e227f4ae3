// The one conversion from a floating value to an integer written in the map.
#pragma once

// Truncates toward zero. Values beyond the 32-bit range saturate, NaN gives 0,
// so a far coordinate or a bright light never wraps round to a wrong number.
int to_map_int(double value);
