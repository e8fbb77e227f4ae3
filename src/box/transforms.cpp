#include "box/transforms.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "scan/scene_scan.h"

std::array<float, 3> scale_factors;
std::array<float, 3> translate_offsets;
std::array<double, 3> rotate_angles;

void reset_transform_state()
{
    scale_factors = {};
    translate_offsets = {};
    rotate_angles = {};
}

namespace {

// Scenes turn boxes by a few angles over and over (15, 30, 45 and 90
// degrees and their multiples), so the cosine and sine of the latest angles
// are kept, each in the slot its bits choose. They are the library's own
// values, so keeping them changes no bit. Slot keys of 0 are empty: a zero
// angle never gets here.
struct remembered_turn {
    std::uint64_t radians;  // the angle's bits
    double cosine, sine;
};
std::array<remembered_turn, 256> remembered_turns;

// cos(+-0) is exactly 1 and sin(+-0) exactly +-0, so a zero angle, the most
// common one, needs no call; the turn itself is still evaluated in full.
void cos_sin(double radians, double& cosine, double& sine)
{
    if (radians == 0) {
        cosine = 1;
        sine = radians;
        return;
    }
    auto bits = std::bit_cast<std::uint64_t>(radians);
    static_assert(remembered_turns.size() == 256, "the slot is the top eight bits of the mixed key");
    remembered_turn& turn = remembered_turns[(bits * 0x9E3779B97F4A7C15u) >> 56];
    if (turn.radians != bits)
        turn = {bits, std::cos(radians), std::sin(radians)};
    cosine = turn.cosine;
    sine = turn.sine;
}

}  // namespace

rotation make_rotation(double a, double b, double c)
{
    rotation r;
    cos_sin(deg_to_rad * a, r.cos_a, r.sin_a);
    cos_sin(deg_to_rad * b, r.cos_b, r.sin_b);
    cos_sin(deg_to_rad * c, r.cos_c, r.sin_c);
    return r;
}

box_corner rotate_point(box_corner p, const rotation& r)
{
    // Evaluated as written for every angle, 0 included: a shortcut would turn
    // inf * sin(0) = NaN into an untouched infinity.
    double y1 = p.y * r.cos_a - p.z * r.sin_a;
    double z1 = p.y * r.sin_a + p.z * r.cos_a;
    double x1 = p.x * r.cos_b - z1 * r.sin_b;
    double z2 = p.x * r.sin_b + z1 * r.cos_b;
    double x2 = x1 * r.cos_c - y1 * r.sin_c;
    double y2 = x1 * r.sin_c + y1 * r.cos_c;
    return {x2, y2, z2};
}

void scale_corners(float fx, float fy, float fz)
{
    for (box_corner& c : box_corners) {
        c.x = c.x * fx;
        c.y = c.y * fy;
        c.z = c.z * fz;
    }
}

// The sines and cosines of a line's angles are the same for every corner, so
// they are taken once.
void rotate_corners()
{
    rotation r = make_rotation(rotate_angles[0], rotate_angles[1], rotate_angles[2]);
    for (box_corner& c : box_corners)
        c = rotate_point(c, r);
}

// The y angle is negated as in a vector rotation, so a single-axis line turns
// the box as the vector line with its angle in that axis's place. Any other
// letter, or none, leaves the angles of the last rotation of the run.
bool set_angles_by_axis(float d, char axis)
{
    switch (axis) {
    case 'x': rotate_angles = {d, 0.0, 0.0}; return true;
    case 'y': rotate_angles = {0.0, -static_cast<double>(d), 0.0}; return true;
    case 'z': rotate_angles = {0.0, 0.0, d}; return true;
    default: return false;
    }
}

void translate_corners(float dx, float dy, float dz)
{
    for (box_corner& c : box_corners) {
        c.x = c.x + dx;
        c.y = c.y + dy;
        c.z = c.z + dz;
    }
}

namespace {

double box_corner::*coordinate_of(char axis)
{
    return axis == 'x' ? &box_corner::x : axis == 'y' ? &box_corner::y : axis == 'z' ? &box_corner::z : nullptr;
}

void move_along(double box_corner::*coordinate, float d)
{
    for (box_corner& c : box_corners)
        c.*coordinate = c.*coordinate + d;
}

void translate_along_axis([[maybe_unused]] transform_op op)
{
    float d = 0.0f;
    char axis = '\0';
    scan<" %s %f %c %c">(line_buf, discard_word, d, discard_char, axis);
    double box_corner::*coordinate = coordinate_of(axis);
    if constexpr (observing)
        observe_transform(op, coordinate != nullptr);
    if (coordinate == nullptr)
        return;
    move_along(coordinate, d);
}

}  // namespace

bool translate_along(char axis, float d)
{
    double box_corner::*coordinate = coordinate_of(axis);
    if (coordinate == nullptr)
        return false;
    move_along(coordinate, d);
    return true;
}

void apply_scale_vector()
{
    scan<"%s %c %f %c %f %c %f %c">(line_buf, discard_word, discard_char, scale_factors[0], discard_char,
         scale_factors[1], discard_char, scale_factors[2], discard_char);
    scale_corners(scale_factors[0], scale_factors[1], scale_factors[2]);
    if constexpr (observing)
        observe_transform(transform_op::scale_vector, true);
}

void apply_scale_uniform()
{
    float s = 1.0f;  // a line without a factor leaves the box as it is
    scan<"%s %f">(line_buf, discard_word, s);
    scale_factors = {s, s, s};
    scale_corners(s, s, s);
    if constexpr (observing)
        observe_transform(transform_op::scale_uniform, true);
}

void apply_rotate_vector()
{
    float p = 0.0f, q = 0.0f, r = 0.0f;
    scan<"  %s  %c %f %c %f %c %f %c">(line_buf, discard_word, discard_char, p, discard_char, q, discard_char, r,
         discard_char);
    rotate_angles = {p, -static_cast<double>(q), r};
    rotate_corners();
    if constexpr (observing)
        observe_transform(transform_op::rotate_vector, true);
}

void apply_rotate_axis()
{
    float d = 0.0f;
    char axis = '\0';
    scan<"  %s %f %c %c">(line_buf, discard_word, d, discard_char, axis);
    bool set = set_angles_by_axis(d, axis);
    rotate_corners();
    if constexpr (observing)
        observe_transform(transform_op::rotate_axis, set);
}

void apply_rotate_axis_nested()
{
    float d = 0.0f;
    char axis = '\0';
    scan<"    %s %f %c %c">(line_buf, discard_word, d, discard_char, axis);
    bool set = set_angles_by_axis(d, axis);
    rotate_corners();
    if constexpr (observing)
        observe_transform(transform_op::rotate_axis_nested, set);
}

void apply_translate_vector()
{
    scan<"%s %c %f %c %f %c %f %c">(line_buf, discard_word, discard_char, translate_offsets[0], discard_char,
         translate_offsets[1], discard_char, translate_offsets[2], discard_char);
    translate_corners(translate_offsets[0], translate_offsets[1], translate_offsets[2]);
    if constexpr (observing)
        observe_transform(transform_op::translate_vector, true);
}

void apply_translate_axis()
{
    if (matches_prefix(line_buf, "  translat", 10))
        translate_along_axis(transform_op::translate_axis);
}

void apply_translate_axis_nested()
{
    if (matches_prefix(line_buf, "    translat", 12))
        translate_along_axis(transform_op::translate_axis_nested);
}
