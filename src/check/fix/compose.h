// A box's transforms composed as POV-Ray composes them, and the one scale,
// rotate and translate of zandrel's record that make the same transform
// wherever one does.
#pragma once

#include <array>
#include <optional>
#include <span>

using vec3 = std::array<double, 3>;

// A point p goes to p * linear + offset, p a row vector, as POV-Ray's
// matrices take it: row i of `linear` is where the unit vector of axis i goes.
struct affine {
    std::array<vec3, 3> linear;
    vec3 offset;
};
inline constexpr affine identity_affine{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}};

enum class step_kind { scale, rotate, translate, matrix };

// One transform as POV-Ray reads it, values in double precision. A scale's
// factors, a rotation's degrees (about x, then y, then z) and a translation's
// offsets stand in values[0..2]; a matrix's twelve numbers in POV-Ray's order,
// the three rows of the linear part and then the offset.
struct transform_step {
    step_kind kind;
    std::array<double, 12> values;
};
transform_step scale_step(vec3 factors);
transform_step scale_step(double factor);  // all three axes
transform_step rotate_step(vec3 degrees);
transform_step translate_step(vec3 offset);
transform_step matrix_step(const std::array<double, 12>& numbers);

// The transform of one step. A scale factor 0 is taken as 1, as POV-Ray
// does. A turn by a whole multiple of 90 degrees has cosine and sine exactly
// 0 and +-1 (POV-Ray's differ from those below their last bit); any other
// angle is turned by cos and sin of degrees times pi/180, as POV-Ray's are.
affine make_transform(const transform_step& step);

// `first` and then `second`: POV-Ray's product, its sums in its order.
affine chain_transforms(const affine& first, const affine& second);
// The steps applied in their order, the first first.
affine compose_steps(std::span<const transform_step> steps);
vec3 transform_point(const affine& t, vec3 p);

// The transform that undoes `t`: for a texture that must not take the
// transforms standing before it in a record that now has them all after it.
// None when `t` flattens space or holds a number that is not finite.
std::optional<affine> invert_transform(const affine& t);

// The three transform lines of zandrel's box record, applied in this order.
// The rotation is read alike by POV-Ray's rotate and zandrel's rotate line:
// degrees about x, then y, then z.
struct zandrel_lines {
    vec3 scale;
    vec3 rotate;
    vec3 translate;
    friend bool operator==(const zandrel_lines&, const zandrel_lines&) = default;
};
inline constexpr zandrel_lines identity_lines{{1, 1, 1}, {0, 0, 0}, {0, 0, 0}};

// The transform POV-Ray makes of the three lines.
affine compose_lines(const zandrel_lines& lines);

enum class decompose_failure {
    none,
    shear,               // no scale along the axes followed by a turn composes to the linear part
    singular,            // it flattens space: a row is zero or the rows are dependent
    beyond_float_range,  // a number is infinite or NaN, or a factor or offset is beyond zandrel's floats
};

// How near to the transform the lines must compose: each row of the linear
// part to this fraction of its length. Far above the rounding of any
// composition, far below any shear a scene means: a turn written to six
// decimals is a shear of some 1e-7.
inline constexpr double composition_tolerance = 1e-12;

struct decomposition {
    zandrel_lines lines;  // identity_lines unless `failure` is none
    decompose_failure failure;
    double shear;  // the largest cosine between two rows of the linear part, 0 for none
};

// The scale, rotate and translate that compose to `t`: POV-Ray's rotate of
// the angles gives the turn as the composition has it, within the rounding
// of doubles; zandrel reads each angle as its nearest float and turns by its
// own degrees to radians, as near as its floats come. The factors may be
// negative (a mirror) and the turn is then a proper one; where a sign could
// go on one axis or another (or on all three) it goes where the turn comes
// out smallest. Each number is the plainest within the rounding of the
// composition (plainest_near, four units in the last place): 90 rather than
// 90.00000000000001, an offset 32 rather than 31.999999999999996.
decomposition decompose_transform(const affine& t);

// Whether the linear part is a signed permutation times a diagonal scale, a
// turn by multiples of 90 degrees: every row and every column has exactly
// one entry that is not zero.
bool is_square_turn(const affine& t);
