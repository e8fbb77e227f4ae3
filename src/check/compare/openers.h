// Lines that look like an object's opening line but are not one, the names
// objects carry on their opening lines, and byte-order marks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "check/findings/findings.h"

// For a line the scanner examined and that opened nothing: the warning at
// `line_number` when, leading white space dropped and capitals aside, it
// begins with the keyword of an object of that pass (box for pass 1, camera
// or light_source for pass 2), optional white space and "{".
std::optional<finding> near_miss_opener(std::string_view line, int pass, long line_number);

// The length of the run of blanks, tabs and Unicode spaces at `from`.
std::size_t white_run(std::string_view text, std::size_t from);
// A run of white space as a message names it: "a tab", "a no-break space
// (\u00A0)", "none", "two", "5".
phrase blanks_named(std::string_view run);

// The text after "//" on an opening line, white space trimmed.
std::string object_name(std::string_view line);

// The warning when the file's first line begins with a byte-order mark.
std::optional<finding> byte_order_mark(std::string_view first_line);
