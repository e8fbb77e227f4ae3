// Numbers written into a repaired scene: the shortest text that POV-Ray reads
// back as the very double and zandrel's "%f" reads without a fault, and what
// zandrel's single-precision reading of that text gives in the map.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The shortest decimal text that reads back as `value` (std::to_chars), in a
// form both readers take: a sign only when negative, digits with an optional
// point, an optional exponent "e+NN" or "e-NN". -0 is written "0". None for
// infinities and NaN, which neither reader takes as a number.
std::optional<std::string> scene_number_text(double value);

// The float that zandrel's "%f" stores for a number text: its own scan.
float zandrel_reading(std::string_view text);

// Whether zandrel's reading of scene_number_text(value), cut toward zero, is
// the map integer that `value` itself gives. False for values without a text.
bool keeps_map_int(double value);

// A number written plainly, digits with at most a point and no sign, as
// POV-Ray reads it; none for any other text.
std::optional<double> plain_number_value(std::string_view text);

// One unit in the last place of a double of this magnitude.
double ulp_at(double magnitude);

// The plainest number within `tolerance` of `value`: 0, else the nearest
// whole number, else the shortest text (at most 17 digits, so `value` itself
// when nothing shorter is that near). A computed 1.9999999999999998 is
// written 2 and a residue of 1e-15 beside 64 written 0, where the difference
// is only the rounding of the computation.
double plainest_near(double value, double tolerance);
