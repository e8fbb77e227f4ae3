// What a repaired box record says so that zandrel's brush is the box POV-Ray
// has: the corner line and the three transform lines for a box's corners and
// its transforms composed, and the brush zandrel writes for such a record.
#pragma once

#include <array>
#include <optional>

#include "check/fix/compose.h"

// A brush as its eight corners in map integers, numbered as the converter's
// record fills them from the two corner vectors; corner 5 is on no face.
using map_point = std::array<int, 3>;
using brush_corners = std::array<map_point, 8>;

// The brush zandrel writes for a record whose corner vectors and lines are
// written as scene_number_text gives them: each number read as its scan
// reads it, in single precision, then its own scale, rotate_point (with its
// own degrees to radians) and translate, and the cut toward zero. None when
// a number has no text.
std::optional<brush_corners> zandrel_brush(vec3 corner1, vec3 corner2, const zandrel_lines& lines);

// The box the scene means, as a brush: its corners moved by `t` in double
// precision and cut toward zero; a value within the rounding of its terms
// (composition_tolerance) of a whole number is taken as that number.
brush_corners meant_brush(vec3 corner1, vec3 corner2, const affine& t);

// Whether the two write the same brush: the same integers at each corner a
// face takes.
bool same_brush(const brush_corners& a, const brush_corners& b);

enum class box_form {
    lines,           // the corners as they are and the composition as three lines
    turned_corners,  // the box's corners turned, and no turn
    none,            // no record of zandrel's means the box: see `failure`
};

struct box_plan {
    box_form form;
    vec3 corner1, corner2;  // the corner line; for turned corners the smallest first
    zandrel_lines lines;    // identity_lines for turned corners
    // For turned corners, the transform the box had, for its texture to keep
    // (transform_words, after the texture's own content), so that a pattern
    // lies on the box as before; identity_lines otherwise. That is the
    // texture's transform where every transform of the box stands after the
    // texture, as in the modeller's layout; a texture written after some of
    // them had only the others, and in any record that puts them all after
    // it, it needs the inverse of those before it (invert_transform).
    zandrel_lines texture_turn;
    decompose_failure failure;  // for form none; beyond_float_range also for the corners
    double shear;               // decompose_transform's
    bool map_as_meant;          // zandrel's brush of this record is meant_brush of the box
};

// The record for a box with corner vectors `corner1`, `corner2` (as POV-Ray
// reads them) and its transforms composed into `t`. The lines, unless `t`
// is a turn by multiples of 90 degrees (is_square_turn) whose lines would
// have zandrel write another brush than the meant one: then the turned
// corners (each the plainest number within the rounding of the turn), which
// zandrel reads exactly where their floats are exact, with no turn.
// map_as_meant says whether zandrel's brush of the record chosen is the
// meant brush; where it is not, the cut of a float reading or of zandrel's
// own turn puts a face elsewhere.
box_plan plan_box(vec3 corner1, vec3 corner2, const affine& t);
