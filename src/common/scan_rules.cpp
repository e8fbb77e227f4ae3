#include "common/scan_rules.h"

#include <cassert>
#include <charconv>
#include <cstdlib>
#include <system_error>

scan_word discard_word{};
char discard_char = 0;

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

void skip_white(const char*& in)
{
    while (is_white(*in))
        ++in;
}

// Walks the format up to the next conversion, skipping input white space for
// each blank on the way, and checks that the conversion is the expected one.
void enter_conversion(scan_cursor& cursor, char letter)
{
    while (*cursor.format != '%') {
        assert(is_white(*cursor.format) && "formats hold only blanks and conversions");
        skip_white(cursor.in);
        ++cursor.format;
    }
    assert(cursor.format[1] == letter && "conversion does not match its target");
    (void)letter;
    cursor.format += 2;
}

// The end of the longest number at `p`: an optional sign, digits with an
// optional point and fraction (or a point and digits), then an exponent only
// if at least one digit follows the "e" and its sign. Null if none.
const char* find_number_end(const char* p)
{
    if (*p == '+' || *p == '-')
        ++p;
    const char* digits = p;
    while (is_digit(*p))
        ++p;
    bool any_digit = p != digits;
    if (*p == '.') {
        const char* fraction = ++p;
        while (is_digit(*p))
            ++p;
        any_digit = any_digit || p != fraction;
    }
    if (!any_digit)
        return nullptr;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (is_digit(*q)) {
            while (is_digit(*q))
                ++q;
            p = q;
        }
    }
    return p;
}

}  // namespace

bool scan_one(scan_cursor& cursor, char& target)
{
    enter_conversion(cursor, 'c');
    if (*cursor.in == '\0')
        return false;
    target = *cursor.in++;
    return true;
}

bool scan_one(scan_cursor& cursor, scan_word& target)
{
    enter_conversion(cursor, 's');
    skip_white(cursor.in);
    if (*cursor.in == '\0')
        return false;
    std::size_t length = 0;
    for (; *cursor.in != '\0' && !is_white(*cursor.in); ++cursor.in) {
        if (length < word_capacity - 1)
            target[length++] = *cursor.in;
    }
    target[length] = '\0';
    return true;
}

bool scan_one(scan_cursor& cursor, float& target)
{
    enter_conversion(cursor, 'f');
    skip_white(cursor.in);
    const char* start = cursor.in;
    const char* end = find_number_end(start);
    if (end == nullptr)
        return false;
    // from_chars rounds straight from the decimal text but takes no '+'.
    const char* first = *start == '+' ? start + 1 : start;
    float value = 0.0f;
    auto [stop, error] = std::from_chars(first, end, value);
    if (error != std::errc() || stop != end) {
        // Out of range: strtof gives infinity or the rounded tiny value. The
        // text from `start` is a plain decimal number ending at `end`, so
        // strtof reads exactly the same characters.
        value = std::strtof(start, nullptr);
    }
    target = value;
    cursor.in = end;
    return true;
}
