#include "box/record_in_place.h"

#include <cstring>

#include "box/transforms.h"

// Every scan here stops at the line feed at the latest: blanks are skipped
// only as ' ', and a number, a letter or a punctuation mark never matches it.
// Where the general scans would skip other white space, or take another
// character, this refuses the line instead.
namespace {

void skip_blanks(const char*& p)
{
    while (*p == ' ')
        ++p;
}

// " %c" that must find `wanted`.
bool take(const char*& p, char wanted)
{
    skip_blanks(p);
    if (*p != wanted)
        return false;
    ++p;
    return true;
}

// " %f", the general scan's own number.
bool take_number(const char*& p, float& value)
{
    skip_blanks(p);
    return scan_number(p, value);
}

// " %f %c %f %c %f %c" with the modeller's commas and closing bracket.
bool take_vector(const char*& p, float& a, float& b, float& c)
{
    return take_number(p, a) && take(p, ',') && take_number(p, b) && take(p, ',') && take_number(p, c) &&
           take(p, '>');
}

// " %f %c %c" as "d*x", "d*y" or "d*z".
bool take_axis(const char*& p, float& d, char& axis)
{
    if (!take_number(p, d) || !take(p, '*'))
        return false;
    skip_blanks(p);
    axis = *p;
    return axis == 'x' || axis == 'y' || axis == 'z';
}

bool take_word(const char*& p, const char* word, std::size_t length)
{
    if (std::memcmp(p, word, length) != 0)
        return false;
    p += length;
    return true;
}

}  // namespace

bool scan_corners_in_place(const char* line, box_vectors& vectors)
{
    const char* p = line;
    box_vectors v;
    if (!(take(p, '<') && take_vector(p, v.x1, v.y1, v.z1) && take(p, ',') && take(p, '<') &&
          take_vector(p, v.x2, v.y2, v.z2)))
        return false;
    vectors = v;
    return true;
}

// Which operation a line reaches is the box converters' dispatch
// (box_record.cpp): at the top level "  scale <" goes to the vector scale and
// any other "  scale" line to the single factor, "  rotate <" and "  rotate"
// alike, "  translate  <" (two blanks) to the vector translation and any
// other "  translate" line to the one-axis move; in a nested record the same
// with four blanks, one blank before a translation's bracket, and the
// one-axis move reached by "    translat". Each word is followed here by a
// blank, so the keyword the general scan takes is that word.
bool apply_transform_in_place(const char* line, record_level level)
{
    const bool top = level == record_level::top;
    const char* p = line;
    if (!take_word(p, "    ", top ? 2 : 4))
        return false;
    float a, b, c;
    char axis;
    if (take_word(p, "scale ", 6)) {
        if (*p == '<') {
            ++p;
            if (!take_vector(p, a, b, c))
                return false;
            scale_factors = {a, b, c};
            scale_corners(a, b, c);
            return true;
        }
        if (!take_number(p, a))
            return false;
        scale_factors = {a, a, a};
        scale_corners(a, a, a);
        return true;
    }
    if (take_word(p, "rotate ", 7)) {
        if (*p == '<') {
            ++p;
            if (!take_vector(p, a, b, c))
                return false;
            rotate_angles = {a, -static_cast<double>(b), c};
        } else if (!take_axis(p, a, axis) || !set_angles_by_axis(a, axis)) {
            return false;
        }
        rotate_corners();
        return true;
    }
    if (take_word(p, "translate ", 10)) {
        // Two blanks before the bracket at the top level, one in a nested record.
        if (top ? take_word(p, " <", 2) : take_word(p, "<", 1)) {
            if (!take_vector(p, a, b, c))
                return false;
            translate_offsets = {a, b, c};
            translate_corners(a, b, c);
            return true;
        }
        return take_axis(p, a, axis) && translate_along(axis, a);
    }
    return false;
}
