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
// line end, with tabs, other control characters and quotes escaped so that
// they can be seen, and cut with "..." after `most` characters.
std::string quoted(std::string_view text, std::size_t most = 60);

// "1st", "2nd", "3rd", "4th".
std::string ordinal(long n);
