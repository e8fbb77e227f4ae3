/*
 * Turns doubles into scene text and works out what zandrel's single-precision scan makes of that
 * text, so that a repair can tell beforehand whether a written number still lands on the same map
 * integer. Going the other way, it picks plainer doubles near a computed one and reads plain
 * unsigned numbers back. A value without a text, or a text without a plain number, gives an empty
 * optional.
 */
#include "check/fix/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "common/map_int.h"
#include "common/scan_rules.h"

std::optional<std::string> scene_number_text(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Catches -0 as well, which compares equal to 0 and which to_chars would write with its sign.
    if (value == 0)
        return "0";
    // Shortest text: the fixed or the exponent form, whichever is shorter,
    // the fixed one on a tie; both readers take an exponent with its sign.
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc())
        return std::nullopt;
    return std::string(text, end);
}

float zandrel_reading(std::string_view text)
{
    // The scan reads up to the zero byte at the latest.
    std::string line(text);
    const char* in = line.c_str();
    float value = 0.0f;
    scan_number(in, value);
    return value;
}

bool keeps_map_int(double value)
{
    std::optional<std::string> text = scene_number_text(value);
    return text && to_map_int(zandrel_reading(*text)) == to_map_int(value);
}

double ulp_at(double magnitude)
{
    magnitude = std::fabs(magnitude);
    return std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
}

double plainest_near(double value, double tolerance)
{
    if (!std::isfinite(value))
        return value;
    auto near = [&](double candidate) { return std::fabs(candidate - value) <= tolerance; };
    if (near(0))
        return 0;
    if (const double whole = std::round(value); near(whole))
        return whole;
    // Each round allows one significant digit more, so the first hit is the shortest:
    // 0.30000000000000004 with a tolerance of 1e-15 stops at one digit, 0.3.
    for (int digits = 1; digits < 17; ++digits) {
        char text[32];
        auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
        double candidate = 0;
        if (written.ec == std::errc() && std::from_chars(text, written.ptr, candidate).ec == std::errc() &&
            near(candidate))
            return candidate;
    }
    return value;
}

std::optional<double> plain_number_value(std::string_view text)
{
    double value = 0;
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos)
        return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}
