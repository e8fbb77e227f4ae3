// The report: each finding rendered from its kind's template and printed on
// one line in the style of compiler diagnostics, FILE:LINE: warning: TEXT,
// and the summary line. The only place a finding becomes text.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "check/findings/findings.h"

// The text of a finding, as it follows "FILE:LINE: warning: ".
std::string rendered(const finding& f);
std::string rendered(const phrase& p);

// The finding and its notes, a line each.
void print_finding(std::FILE* out, std::string_view file, const finding& f);

struct map_counts {
    long brushes = 0;
    long player_starts = 0;
    long lights = 0;
};

// "FILE: 3 brushes, 1 player start, 0 lights; 2 warnings".
void print_summary(std::FILE* out, std::string_view file, const map_counts& counts, long warnings);

// A scene text as it is quoted in a message: in double quotes, without its
// line end, every character that is not printable ASCII escaped so that it
// can be seen (\t, \r, \u00A0 for a no-break space, \x1A for a byte of no
// character), quotes and backslashes escaped, and cut with "..." after
// `most` characters.
std::string quoted(std::string_view text, std::size_t most = 60);

// A file name as the report prints it: control bytes escaped as in quoted
// text, so that every finding stays on one line; the rest as it is.
std::string shown_file_name(std::string_view name);

// "1st", "2nd", "3rd", "4th".
std::string ordinal(long n);

// The shortest text that reads back as the value: "0.7", "-3", "1e+20".
std::string number_text(double value);
