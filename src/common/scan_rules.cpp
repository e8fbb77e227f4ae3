#include "common/scan_rules.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

const char* finish_number(const char* in, const char* p, float& value)
{
    // An exponent counts only if at least one digit follows the "e" and its sign.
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
    return p;
}
