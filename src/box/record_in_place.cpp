#include "box/record_in_place.h"

#include <cstdint>
#include <cstring>

#include "box/transforms.h"
#include "scan/line_read.h"

// Every scan here stops at the line feed at the latest: blanks are skipped
// only as ' ', and a number, a letter or a punctuation mark never matches it.
// Where the general scans would skip other white space, or take another
// character, this refuses the line instead.
namespace {

// Each step takes the text at `p` and returns where it ends, or null when
// the text is not what it wants.
const char* skip_blanks(const char* p)
{
    while (*p == ' ')
        ++p;
    return p;
}

// " %c" that must find `wanted`.
const char* take(const char* p, char wanted)
{
    p = skip_blanks(p);
    return *p == wanted ? p + 1 : nullptr;
}

// Every number the modeller does not write, kept out of line so that the
// common path stays small.
[[gnu::noinline]] const char* take_number_in_general(const char* p, float& value)
{
    return scan_number(p, value) ? p : nullptr;
}

unsigned digit_at(const char* p)
{
    return static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
}

// " %f", the general scan's own number. The modeller's numbers, an optional
// minus and at most seven digits with or without a point, are taken in one
// pass into the very value scan_number gives them: the float of the digits,
// exact below 2^24, divided by the exact power of ten. Every other number is
// scan_number's.
[[gnu::always_inline]] inline const char* take_number(const char* p, float& value)
{
    p = skip_blanks(p);
    const bool negative = *p == '-';
    const char* q = p + negative;
    const char* const first = q;
    unsigned digit = digit_at(q);
    if (digit > 9)
        return take_number_in_general(p, value);
    std::uint32_t mantissa = digit;  // may wrap for a long number, which goes to the general
    while ((digit = digit_at(++q)) <= 9)
        mantissa = mantissa * 10 + digit;
    std::ptrdiff_t fraction = 0;
    if (*q == '.') {
        const char* const point = q;
        while ((digit = digit_at(++q)) <= 9)
            mantissa = mantissa * 10 + digit;
        fraction = q - point - 1;
    }
    if ((q - first) - (fraction != 0) > 7 || (*q | 0x20) == 'e')
        return take_number_in_general(p, value);
    float result = static_cast<float>(mantissa);
    if (fraction != 0)
        result /= exact_powers_of_ten[fraction];
    value = negative ? -result : result;
    return q;
}

// " %c" that must find a comma, and the blanks after it: the modeller's ", "
// in one test.
const char* take_comma(const char* p)
{
    if (p[0] == ',' && p[1] == ' ')
        return p + 2;
    return take(p, ',');
}

// " %f %c %f %c %f %c" with the modeller's commas and closing bracket.
const char* take_vector(const char* p, float (&v)[3])
{
    float a, b, c;
    if (!(p = take_number(p, a)) || !(p = take_comma(p)) || !(p = take_number(p, b)) || !(p = take_comma(p)) ||
        !(p = take_number(p, c)) || !(p = take(p, '>')))
        return nullptr;
    v[0] = a, v[1] = b, v[2] = c;
    return p;
}

// " %f %c %c" as "d*x", "d*y" or "d*z"; `axis` gets the letter.
const char* take_axis(const char* p, float& d, char& axis)
{
    if (!(p = take_number(p, d)) || !(p = take(p, '*')))
        return nullptr;
    p = skip_blanks(p);
    axis = *p;
    return axis == 'x' || axis == 'y' || axis == 'z' ? p + 1 : nullptr;
}

// A fixed text, compared whole: it holds no line feed, so a match never
// reaches past the line's end (it may reach past the text in the buffer,
// into bytes the buffer keeps for that, and the line's end is then not found).
template <std::size_t N>
bool take_word(const char*& p, const char (&word)[N])
{
    static_assert(N - 1 <= 16, "the read buffer keeps room for a comparison of 16 bytes past its end");
    if (std::memcmp(p, word, N - 1) != 0)
        return false;
    p += N - 1;
    return true;
}

}  // namespace

const char* scan_corners_in_place(const char* line, const char* limit, box_vectors& vectors)
{
    float first[3], second[3];
    const char* p = take(line, '<');
    if (!p || !(p = take_vector(p, first)) || !(p = take(p, ',')) || !(p = take(p, '<')) ||
        !(p = take_vector(p, second)) || !(p = line_end_in_place(p, limit)))
        return nullptr;
    vectors = {first[0], first[1], first[2], second[0], second[1], second[2]};
    return p;
}

// Which operation a line reaches is the box converters' dispatch
// (box_record.cpp): at the top level "  scale <" goes to the vector scale and
// any other "  scale" line to the single factor, "  rotate <" and "  rotate"
// alike, "  translate  <" (two blanks) to the vector translation and any
// other "  translate" line to the one-axis move; in a nested record the same
// with four blanks, one blank before a translation's bracket, and the
// one-axis move reached by "    translat". Each word is followed here by a
// blank, so the keyword the general scan takes is that word.
const char* apply_transform_in_place(const char* line, const char* limit, record_level level,
                                     transform_in_place& done)
{
    const bool top = level == record_level::top;
    const char* p = line;
    if (top ? !take_word(p, "  ") : !take_word(p, "    "))
        return nullptr;
    const char* end;
    float v[3], d;
    char axis;
    // The modeller's untransformed box, the commonest lines of all.
    if (take_word(p, "scale <1, 1, 1>")) {
        if (!(end = line_end_in_place(p, limit)))
            return nullptr;
        scale_factors = {1.0f, 1.0f, 1.0f};
        scale_corners(1.0f, 1.0f, 1.0f);
        done = {transform_op::scale_vector, 3};
        return end;
    }
    if (take_word(p, "rotate <0, 0, 0>")) {
        if (!(end = line_end_in_place(p, limit)))
            return nullptr;
        rotate_angles = {0.0, -0.0, 0.0};
        rotate_corners();
        done = {transform_op::rotate_vector, 3};
        return end;
    }
    if (take_word(p, "scale ")) {
        if (*p == '<') {
            if (!(p = take_vector(p + 1, v)) || !(end = line_end_in_place(p, limit)))
                return nullptr;
            scale_factors = {v[0], v[1], v[2]};
            scale_corners(v[0], v[1], v[2]);
            done = {transform_op::scale_vector, 3};
            return end;
        }
        if (!(p = take_number(p, d)) || !(end = line_end_in_place(p, limit)))
            return nullptr;
        scale_factors = {d, d, d};
        scale_corners(d, d, d);
        done = {transform_op::scale_uniform, 1};
        return end;
    }
    if (take_word(p, "rotate ")) {
        if (*p == '<') {
            if (!(p = take_vector(p + 1, v)) || !(end = line_end_in_place(p, limit)))
                return nullptr;
            rotate_angles = {v[0], -static_cast<double>(v[1]), v[2]};
            done = {transform_op::rotate_vector, 3};
        } else {
            if (!(p = take_axis(p, d, axis)) || !(end = line_end_in_place(p, limit)))
                return nullptr;
            set_angles_by_axis(d, axis);
            done = {top ? transform_op::rotate_axis : transform_op::rotate_axis_nested, 1};
        }
        rotate_corners();
        return end;
    }
    if (take_word(p, "translate ")) {
        // Two blanks before the bracket at the top level, one in a nested record.
        if (top ? take_word(p, " <") : take_word(p, "<")) {
            if (!(p = take_vector(p, v)) || !(end = line_end_in_place(p, limit)))
                return nullptr;
            translate_offsets = {v[0], v[1], v[2]};
            translate_corners(v[0], v[1], v[2]);
            done = {transform_op::translate_vector, 3};
            return end;
        }
        if (!(p = take_axis(p, d, axis)) || !(end = line_end_in_place(p, limit)))
            return nullptr;
        translate_along(axis, d);
        done = {top ? transform_op::translate_axis : transform_op::translate_axis_nested, 1};
        return end;
    }
    return nullptr;
}
