// Formatted reading of one line: the standard formatted-input rules for the
// three conversions the scene readers use, "%s", "%c" and "%f".
//
//   scan(line_buf, "  %c %f %c %f %c %f %c", discard_char, x, discard_char, y, ...)
//
// A blank in the format skips any run of white space, none included; "%s"
// skips white space and takes a word; "%c" takes the very next character;
// "%f" skips white space and takes a number, stored as the nearest float.
// The scan stops at the first conversion that finds nothing fitting or meets
// the end of the line (its NUL); that target and all later ones keep their
// values. The result is the number of targets filled.
#pragma once

#include <array>
#include <cstddef>

inline constexpr std::size_t word_capacity = 256;  // 255 characters and the NUL
using scan_word = std::array<char, word_capacity>;

// Scratch targets for keywords and punctuation; nothing reads them.
extern scan_word discard_word;
extern char discard_char;

// White space of the C locale.
constexpr bool is_white(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

struct scan_cursor {
    const char* in;
    const char* format;
};

bool scan_one(scan_cursor& cursor, char& target);
bool scan_one(scan_cursor& cursor, float& target);
bool scan_one(scan_cursor& cursor, scan_word& target);

template <typename... Targets>
int scan(const char* line, const char* format, Targets&... targets)
{
    scan_cursor cursor{line, format};
    int filled = 0;
    (void)((scan_one(cursor, targets) && (++filled, true)) && ...);
    return filled;
}

// True when the first `count` characters of `line` equal those of `prefix`.
// A line shorter than `count` (its NUL comes first) never matches.
inline bool matches_prefix(const char* line, const char* prefix, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (line[i] != prefix[i])
            return false;
    }
    return true;
}
