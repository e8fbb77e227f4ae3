#include "check/fix/box_plan.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "box/brush_writer.h"
#include "box/transforms.h"
#include "check/fix/number_text.h"
#include "common/map_int.h"

namespace {

// The eight corners of a box record from its two corner vectors, in the
// converter's order: corners 0 to 3 in the first z, 4 to 7 in the second,
// each four (x1, y2), (x2, y2), (x2, y1), (x1, y1).
template <typename T>
std::array<std::array<T, 3>, 8> record_corners(const std::array<T, 3>& a, const std::array<T, 3>& b)
{
    return {{{a[0], b[1], a[2]},
             {b[0], b[1], a[2]},
             {b[0], a[1], a[2]},
             {a[0], a[1], a[2]},
             {a[0], b[1], b[2]},
             {b[0], b[1], b[2]},
             {b[0], a[1], b[2]},
             {a[0], a[1], b[2]}}};
}

// Zandrel's reading of each number as the record's text gives it.
std::optional<std::array<float, 3>> read_vector(const vec3& v)
{
    std::array<float, 3> read{};
    for (std::size_t i = 0; i < 3; ++i) {
        std::optional<std::string> text = scene_number_text(v[i]);
        if (!text)
            return std::nullopt;
        read[i] = zandrel_reading(*text);
    }
    return read;
}

map_point cut(double x, double y, double z)
{
    return {to_map_int(x), to_map_int(y), to_map_int(z)};
}

bool within_floats(const vec3& v)
{
    return std::all_of(v.begin(), v.end(), [](double x) { return std::fabs(x) <= FLT_MAX; });
}

}  // namespace

std::optional<brush_corners> zandrel_brush(vec3 corner1, vec3 corner2, const zandrel_lines& lines)
{
    auto a = read_vector(corner1), b = read_vector(corner2);
    auto scale = read_vector(lines.scale), angles = read_vector(lines.rotate), offset = read_vector(lines.translate);
    if (!a || !b || !scale || !angles || !offset)
        return std::nullopt;
    // The converter's own operations, in the order of the record's lines:
    // its rotate line hands rotate_point the y angle negated.
    const rotation turn = make_rotation((*angles)[0], -static_cast<double>((*angles)[1]), (*angles)[2]);
    brush_corners brush;
    const auto corners = record_corners(*a, *b);
    for (std::size_t k = 0; k < 8; ++k) {
        box_corner c{corners[k][0], corners[k][1], corners[k][2]};
        c = {c.x * (*scale)[0], c.y * (*scale)[1], c.z * (*scale)[2]};
        c = rotate_point(c, turn);
        c = {c.x + (*offset)[0], c.y + (*offset)[1], c.z + (*offset)[2]};
        brush[k] = cut(c.x, c.y, c.z);
    }
    return brush;
}

brush_corners meant_brush(vec3 corner1, vec3 corner2, const affine& t)
{
    brush_corners brush;
    const auto corners = record_corners(corner1, corner2);
    for (std::size_t k = 0; k < 8; ++k) {
        const vec3 p = transform_point(t, corners[k]);
        for (std::size_t j = 0; j < 3; ++j) {
            // Within the rounding of its terms of a whole number, the value
            // is that number: a turn by 30 degrees puts 64 sin 30 at
            // 31.999999999999996, which the scene means as 32.
            const double terms = std::fabs(corners[k][0] * t.linear[0][j]) + std::fabs(corners[k][1] * t.linear[1][j]) +
                                 std::fabs(corners[k][2] * t.linear[2][j]) + std::fabs(t.offset[j]);
            const double whole = std::round(p[j]);
            const bool rounded = std::fabs(p[j] - whole) <= composition_tolerance * terms;
            brush[k][j] = to_map_int(rounded ? whole : p[j]);
        }
    }
    return brush;
}

bool same_brush(const brush_corners& a, const brush_corners& b)
{
    return std::all_of(std::begin(used_corners), std::end(used_corners),
                       [&](int k) { return a[static_cast<std::size_t>(k)] == b[static_cast<std::size_t>(k)]; });
}

box_plan plan_box(vec3 corner1, vec3 corner2, const affine& t)
{
    box_plan plan{box_form::none, corner1, corner2, identity_lines, identity_lines, decompose_failure::none, 0, false};
    if (!within_floats(corner1) || !within_floats(corner2)) {
        plan.failure = decompose_failure::beyond_float_range;
        return plan;
    }
    const decomposition d = decompose_transform(t);
    plan.shear = d.shear;
    if (d.failure != decompose_failure::none) {
        plan.failure = d.failure;
        return plan;
    }
    plan.form = box_form::lines;
    plan.lines = d.lines;
    const std::optional<brush_corners> written = zandrel_brush(corner1, corner2, d.lines);
    plan.map_as_meant = written && same_brush(*written, meant_brush(corner1, corner2, t));
    if (plan.map_as_meant || !is_square_turn(t))
        return plan;

    // Turned by multiples of 90 degrees, the box is square to the axes: its
    // two turned corner vectors, each coordinate one product and one sum,
    // are the box POV-Ray has, smallest first so that it is not inside out.
    const vec3 p = transform_point(t, corner1), q = transform_point(t, corner2);
    double largest = 0;
    for (std::size_t i = 0; i < 3; ++i)
        largest = std::max({largest, std::fabs(p[i]), std::fabs(q[i])});
    vec3 low, high;
    for (std::size_t i = 0; i < 3; ++i) {
        // Plain within the rounding: a factor 0.7 takes 10 to 7.000000000000001, written 7.
        low[i] = plainest_near(std::min(p[i], q[i]), 4 * ulp_at(largest));
        high[i] = plainest_near(std::max(p[i], q[i]), 4 * ulp_at(largest));
    }
    if (!within_floats(low) || !within_floats(high))
        return plan;
    plan.form = box_form::turned_corners;
    plan.corner1 = low;
    plan.corner2 = high;
    plan.lines = identity_lines;
    plan.texture_turn = d.lines;
    const std::optional<brush_corners> turned = zandrel_brush(low, high, identity_lines);
    plan.map_as_meant = turned && same_brush(*turned, meant_brush(low, high, identity_affine));
    return plan;
}
