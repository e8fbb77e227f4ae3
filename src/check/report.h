// The checker's findings and how they are printed: one line each in the style
// of compiler diagnostics, FILE:LINE: warning: TEXT.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct related_note {
    long line;
    std::string text;
};

struct finding {
    long line;     // the scene line it is about; 0 for the whole scene
    bool warning;  // a warning, or a note of --list
    std::string text;
    std::vector<related_note> notes;  // printed right after it
};

void print_finding(std::FILE* out, std::string_view file, const finding& f);

// "1 brush", "2 brushes".
std::string count_of(long n, std::string_view one, std::string_view many);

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

// "a", "a and b", "a, b and c".
std::string joined(const std::vector<std::string>& parts);
