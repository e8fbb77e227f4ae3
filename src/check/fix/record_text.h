// The text of a box record in the modeller's layout, at the top level or
// nested in a group, written so that zandrel reads every line as meant.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "box/record_in_place.h"
#include "check/fix/compose.h"

struct box_record_fields {
    std::string_view name;           // the object's name, after "// " on the opener
    vec3 corner1, corner2;           // the corner line's two vectors
    std::string_view texture_name;   // the one word the brush gets
    std::string_view texture_extra;  // the rest of the texture block, verbatim, after the name on its line
    zandrel_lines lines;
};

enum class record_text_failure {
    none,
    number_without_text,  // a number is infinite or NaN
    texture_not_a_word,   // the texture name is empty or holds white space
    breaks_the_layout,    // a line end, a zero byte or a Ctrl-Z in the name or the texture
    line_too_long,        // a line beyond the 254 characters zandrel reads as one
    bad_line_end,         // neither "\n" nor "\r\n"
};

struct record_text {
    std::string text;  // empty unless `failure` is none
    record_text_failure failure;
};

// The nine lines of the record, from its opener to its closing brace, each
// ended by `line_end`:
//
//   box { // NAME                  |    box { // NAME
//     <x1, y1, z1>, <x2, y2, z2>   |      <x1, y1, z1>, <x2, y2, z2>
//     texture {                    |      texture {
//       TEXTURE EXTRA              |        TEXTURE EXTRA
//     }                            |      }
//     scale <sx, sy, sz>           |      scale <sx, sy, sz>
//     rotate <a, b, c>             |      rotate <a, b, c>
//     translate  <tx, ty, tz>      |      translate <tx, ty, tz>
//   }                              |    }
//
// (top level, and nested: the vector translation has two blanks before its
// bracket at the top level and one in a group). Every number as
// scene_number_text writes it; the extra texture content, where there is
// any, after one blank.
record_text write_box_record(const box_record_fields& record, record_level level, std::string_view line_end);

// The lines of a record written with "\n" line ends, each without its end:
// the lines an edit writes, each followed by the copy's own line end.
std::vector<std::string> lines_of_record(const std::string& text);

// The lines as transforms of POV-Ray's, "scale <..> rotate <..> translate
// <..>", each left out where it changes nothing: for a texture to keep the
// turn its box no longer has (box_plan's texture_turn). Empty for the
// identity; none when a number has no text.
std::optional<std::string> transform_words(const zandrel_lines& lines);

// Any transform as POV-Ray's "matrix <...>" of twelve numbers, the rows of
// the linear part and then the offset; none when a number has no text.
std::optional<std::string> matrix_words(const affine& t);
