#include "common/scan_rules.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Powers of ten that a float holds exactly.
constexpr float exact_powers_of_ten[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

}  // namespace

// The number is an optional sign, digits with an optional point and fraction
// (or a point and digits), then an exponent only if at least one digit
// follows the "e" and its sign; the longest such prefix is taken.
bool scan_number(const char*& in, float& value)
{
    const char* p = in;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    std::uint64_t mantissa = 0;  // exact while at most 19 digits are taken in
    const char* integer = p;
    while (is_digit(*p))
        mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    int digits = static_cast<int>(p - integer);
    int scale = 0;  // the power of ten the mantissa stands to be multiplied by
    if (*p == '.') {
        const char* fraction = ++p;
        while (is_digit(*p))
            mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
        scale = -static_cast<int>(p - fraction);
        digits -= scale;
    }
    if (digits == 0)
        return false;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        bool negative_exponent = *q == '-';
        if (*q == '+' || *q == '-')
            ++q;
        if (is_digit(*q)) {
            int exponent = 0;
            for (; is_digit(*q); ++q) {
                if (exponent < 100000)
                    exponent = exponent * 10 + (*q - '0');
            }
            scale += negative_exponent ? -exponent : exponent;
            p = q;
        }
    }

    if (digits <= 19 && mantissa <= (1u << 24) && scale >= -10 && scale <= 10) {
        // Both operands are exact floats: one correctly rounded operation.
        float exact = static_cast<float>(mantissa);
        float result = scale < 0 ? exact / exact_powers_of_ten[-scale] : exact * exact_powers_of_ten[scale];
        value = negative ? -result : result;
    } else {
        // from_chars rounds straight from the decimal text but takes no '+'.
        const char* first = *in == '+' ? in + 1 : in;
        float parsed = 0.0f;
        auto [stop, error] = std::from_chars(first, p, parsed);
        if (error != std::errc() || stop != p) {
            // Out of range: strtof gives infinity or the rounded tiny value. The
            // text is a plain decimal number ending at `p`, so strtof reads
            // exactly the same characters.
            parsed = std::strtof(in, nullptr);
        }
        value = parsed;
    }
    in = p;
    return true;
}
