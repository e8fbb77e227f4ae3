// Formatted reading of one line: the standard formatted-input rules for the
// three conversions the scene readers use, "%s", "%c" and "%f".
//
//   scan<"  %c %f %c %f %c %f %c">(line_buf, discard_char, x, discard_char, y, ...)
//
// A blank in the format skips any run of white space, none included; "%s"
// skips white space and takes a word; "%c" takes the very next character;
// "%f" skips white space and takes a number, stored as the nearest float.
// The scan stops at the first conversion that finds nothing fitting or meets
// the end of the line (its NUL); that target and all later ones keep their
// values. The result is the number of targets filled. The format is checked
// against the targets while compiling.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "common/format_text.h"
#include "common/observe.h"

inline constexpr std::size_t word_capacity = 256;  // 255 characters and the NUL
using scan_word = std::array<char, word_capacity>;

// Targets for keywords and punctuation, which nothing ever reads: a "%s" or
// "%c" given one takes its word or character and keeps it nowhere.
struct discarded_word {};
struct discarded_char {};
inline discarded_word discard_word;
inline discarded_char discard_char;

// White space of the C locale: the blank and \t \n \v \f \r, which are 9 to 13.
inline constexpr auto white_bytes = [] {
    std::array<bool, 256> white{};
    for (int c : {' ', '\t', '\n', '\v', '\f', '\r'})
        white[static_cast<std::size_t>(c)] = true;
    return white;
}();

constexpr bool is_white(char c)
{
    return white_bytes[static_cast<unsigned char>(c)];
}

inline void skip_white(const char*& in)
{
    while (is_white(*in))
        ++in;
}

constexpr bool is_digit(char c)
{
    return static_cast<unsigned char>(c - '0') <= 9;
}

// Powers of ten that a float holds exactly.
inline constexpr float exact_powers_of_ten[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f,
                                                1e7f, 1e8f, 1e9f, 1e10f};

// The rest of a number whose digits and point end at `p`: its exponent, if
// any, and the nearest float to the whole text from `in`. Returns where the
// number ends.
const char* finish_number(const char* in, const char* p, float& value);

// Takes a number at `in` (white space already skipped) and moves past it: an
// optional sign, digits with an optional point and fraction (or a point and
// digits), then an exponent only if at least one digit follows the "e" and
// its sign; the longest such prefix is taken, and the nearest float stored.
// Most numbers have a few digits and no exponent: their float is one exact
// operation here, and the rest go to finish_number.
inline bool scan_number(const char*& in, float& value)
{
    const char* p = in;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    std::uint64_t mantissa = 0;  // exact while at most 19 digits are taken in
    const char* integer = p;
    while (is_digit(*p))
        mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    auto digits = p - integer;
    int fraction = 0;
    if (*p == '.') {
        const char* first = ++p;
        while (is_digit(*p))
            mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
        fraction = static_cast<int>(p - first);
        digits += fraction;
    }
    if (digits == 0)
        return false;
    if (digits <= 19 && mantissa <= (1u << 24) && fraction <= 10 && *p != 'e' && *p != 'E') {
        // Both operands are exact floats: one correctly rounded operation.
        float result = static_cast<float>(mantissa);
        if (fraction != 0)
            result /= exact_powers_of_ten[fraction];
        value = negative ? -result : result;
        in = p;
        return true;
    }
    in = finish_number(in, p, value);
    return true;
}

inline bool scan_one(const char*& in, char& target)
{
    if (*in == '\0')
        return false;
    target = *in++;
    return true;
}

inline bool scan_one(const char*& in, discarded_char&)
{
    if (*in == '\0')
        return false;
    ++in;
    return true;
}

inline bool scan_one(const char*& in, discarded_word&)
{
    skip_white(in);
    if (*in == '\0')
        return false;
    while (*in != '\0' && !is_white(*in))
        ++in;
    return true;
}

inline bool scan_one(const char*& in, float& target)
{
    skip_white(in);
    return scan_number(in, target);
}

inline bool scan_one(const char*& in, scan_word& target)
{
    skip_white(in);
    if (*in == '\0')
        return false;
    std::size_t length = 0;
    for (; *in != '\0' && !is_white(*in); ++in) {
        if (length < word_capacity - 1)
            target[length++] = *in;
    }
    target[length] = '\0';
    return true;
}

namespace scan_format {

template <format_text F, std::size_t I>
inline constexpr bool blank_before = F.piece_end(I) != F.piece_start(I);

template <format_text F>
constexpr bool only_blanks_between_conversions()
{
    for (std::size_t k = 0; k <= F.conversions(); ++k) {
        for (std::size_t i = F.piece_start(k); i < F.piece_end(k); ++i) {
            if (!is_white(F.chars[i]))
                return false;
        }
    }
    return true;
}

// How many of the first `filled` conversions of F are numbers, for each `filled`.
template <format_text F>
inline constexpr auto numbers_among_first = [] {
    std::array<int, F.conversions() + 1> numbers{};
    for (std::size_t i = 0; i < F.conversions(); ++i)
        numbers[i + 1] = numbers[i] + (F.letter(i) == 'f');
    return numbers;
}();

template <format_text F, std::size_t I, typename Target>
inline constexpr bool fits =
    (F.letter(I) == 'c' && (std::is_same_v<Target, char> || std::is_same_v<Target, discarded_char>)) ||
    (F.letter(I) == 'f' && std::is_same_v<Target, float>) ||
    (F.letter(I) == 's' && (std::is_same_v<Target, scan_word> || std::is_same_v<Target, discarded_word>));

}  // namespace scan_format

template <format_text F, typename... Targets>
int scan(const char* line, Targets&... targets)
{
    static_assert(sizeof...(Targets) == F.conversions(), "one target for each conversion");
    static_assert(scan_format::only_blanks_between_conversions<F>(), "formats hold only blanks and conversions");
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        static_assert((scan_format::fits<F, I, Targets> && ...), "%c takes a char, %f a float, %s a word");
        const char* in = line;
        int filled = 0;
        (void)(((scan_format::blank_before<F, I> ? skip_white(in) : void()), scan_one(in, targets) && (++filled, true)) &&
               ...);
        if constexpr (observing) {
            constexpr auto& numbers = scan_format::numbers_among_first<F>;
            observe_scan(numbers[static_cast<std::size_t>(filled)], numbers.back());
        }
        return filled;
    }(std::index_sequence_for<Targets...>{});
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
