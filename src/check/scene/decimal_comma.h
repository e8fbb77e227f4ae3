// Whether a comma in a vector may be a decimal comma ("<64,5, 16>"): a digit
// right after it, where the modeller writes a blank. The one test every
// reading of a vector asks, so that they agree on what the decimal-comma
// part of a finding is told for.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/scan_rules.h"

// The comma at `comma` in `line`.
constexpr bool comma_without_blank(std::string_view line, std::size_t comma)
{
    return comma + 1 < line.size() && is_digit(line[comma + 1]);
}

// The comma `comma` points at, in a line that ends in a NUL.
constexpr bool comma_without_blank(const char* comma)
{
    return is_digit(comma[1]);
}
