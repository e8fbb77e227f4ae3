// The colours of POV-Ray's colors.inc that lights are given and --fix
// writes out, as that file declares them, and what such a name means at a
// light of the scene: colors.inc's colour, or the scene's own declaration
// of the name after it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

struct named_colour {
    std::string_view name;  // as POV-Ray reads it, capitals and all
    std::array<double, 3> rgb;
    std::string_view text;
};

// Its greys are White times a fraction, taken of its own White, which it
// declares just before them.
inline constexpr named_colour colours_inc[] = {
    {"White", {1, 1, 1}, "<1, 1, 1>"},
    {"Black", {0, 0, 0}, "<0, 0, 0>"},
    {"Red", {1, 0, 0}, "<1, 0, 0>"},
    {"Green", {0, 1, 0}, "<0, 1, 0>"},
    {"Blue", {0, 0, 1}, "<0, 0, 1>"},
    {"Yellow", {1, 1, 0}, "<1, 1, 0>"},
    {"Cyan", {0, 1, 1}, "<0, 1, 1>"},
    {"Magenta", {1, 0, 1}, "<1, 0, 1>"},
    {"Orange", {1, 0.5, 0}, "<1, 0.5, 0>"},
    {"Gray05", {0.05, 0.05, 0.05}, "<0.05, 0.05, 0.05>"},
    {"Gray10", {0.10, 0.10, 0.10}, "<0.1, 0.1, 0.1>"},
    {"Gray15", {0.15, 0.15, 0.15}, "<0.15, 0.15, 0.15>"},
    {"Gray20", {0.20, 0.20, 0.20}, "<0.2, 0.2, 0.2>"},
    {"Gray25", {0.25, 0.25, 0.25}, "<0.25, 0.25, 0.25>"},
    {"Gray30", {0.30, 0.30, 0.30}, "<0.3, 0.3, 0.3>"},
    {"Gray35", {0.35, 0.35, 0.35}, "<0.35, 0.35, 0.35>"},
    {"Gray40", {0.40, 0.40, 0.40}, "<0.4, 0.4, 0.4>"},
    {"Gray45", {0.45, 0.45, 0.45}, "<0.45, 0.45, 0.45>"},
    {"Gray50", {0.50, 0.50, 0.50}, "<0.5, 0.5, 0.5>"},
    {"Gray55", {0.55, 0.55, 0.55}, "<0.55, 0.55, 0.55>"},
    {"Gray60", {0.60, 0.60, 0.60}, "<0.6, 0.6, 0.6>"},
    {"Gray65", {0.65, 0.65, 0.65}, "<0.65, 0.65, 0.65>"},
    {"Gray70", {0.70, 0.70, 0.70}, "<0.7, 0.7, 0.7>"},
    {"Gray75", {0.75, 0.75, 0.75}, "<0.75, 0.75, 0.75>"},
    {"Gray80", {0.80, 0.80, 0.80}, "<0.8, 0.8, 0.8>"},
    {"Gray85", {0.85, 0.85, 0.85}, "<0.85, 0.85, 0.85>"},
    {"Gray90", {0.90, 0.90, 0.90}, "<0.9, 0.9, 0.9>"},
    {"Gray95", {0.95, 0.95, 0.95}, "<0.95, 0.95, 0.95>"},
};

// colors.inc's colour of that name, or null: names are compared as POV-Ray
// compares them, capitals counting.
inline const named_colour* colour_of_colours_inc(std::string_view name)
{
    for (const named_colour& c : colours_inc)
        if (c.name == name)
            return &c;
    return nullptr;
}

// What a colour name means at a line of the scene, by the declarations of
// it before that line that take effect.
struct colour_meaning {
    enum class kind : std::uint8_t {
        undeclared,  // neither the scene nor a file it includes declares it
        included,    // a file the scene includes declares it last: colors.inc's colour
        included_otherwise,  // a file included, other than colors.inc, declares it itself
        declared,    // the scene declares it last, as `rgb`
        unknown,     // the scene declares it last as a value not known here
        perhaps,     // declared where a condition not known here decides, or too far back
    };
    kind is = kind::undeclared;
    long line = 0;  // of that declaration or #include
    std::array<double, 3> rgb{};
};
