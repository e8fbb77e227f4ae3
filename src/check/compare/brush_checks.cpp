#include "check/compare/brush_checks.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "box/box_record.h"
#include "box/brush_writer.h"
#include "box/transforms.h"
#include "check/findings/finding_parts.h"
#include "common/map_int.h"

namespace {

using point = std::array<long long, 3>;

// The corners as the brush writer writes them: each coordinate cut toward zero.
std::array<point, 8> written_corners()
{
    std::array<point, 8> points{};
    for (int corner : used_corners) {
        const box_corner& c = box_corners[static_cast<std::size_t>(corner)];
        points[static_cast<std::size_t>(corner)] = {to_map_int(c.x), to_map_int(c.y), to_map_int(c.z)};
    }
    return points;
}

// The face's three points lie on one line or coincide. Exact for coordinates
// within the map formats' range; beyond it the range warning comes first.
bool face_has_no_plane(const std::array<point, 8>& p, const int (&face)[3])
{
    const point& a = p[static_cast<std::size_t>(face[0])];
    const point& b = p[static_cast<std::size_t>(face[1])];
    const point& c = p[static_cast<std::size_t>(face[2])];
    double u[3], v[3];
    for (std::size_t i = 0; i < 3; ++i) {
        u[i] = static_cast<double>(a[i] - b[i]);
        v[i] = static_cast<double>(c[i] - b[i]);
    }
    return u[1] * v[2] == u[2] * v[1] && u[2] * v[0] == u[0] * v[2] && u[0] * v[1] == u[1] * v[0];
}

// A brush that is not turned, in range and of some size along every axis,
// told from its corners before they are cut: the cut toward zero keeps their
// order, so the least and greatest cut value of an axis are the cuts of its
// least and greatest corner value. NaN fails the range test.
bool unturned_brush_is_sound()
{
    std::array<double, 3> low{box_corners[0].x, box_corners[0].y, box_corners[0].z}, high = low;
    bool in_range = true;
    for (int corner : used_corners) {
        const box_corner& c = box_corners[static_cast<std::size_t>(corner)];
        const std::array<double, 3> v{c.x, c.y, c.z};
        for (std::size_t i = 0; i < 3; ++i) {
            in_range = in_range && v[i] > -32769.0 && v[i] < 32768.0;
            low[i] = std::min(low[i], v[i]);
            high[i] = std::max(high[i], v[i]);
        }
    }
    for (std::size_t i = 0; i < 3 && in_range; ++i)
        in_range = static_cast<int>(low[i]) != static_cast<int>(high[i]);
    return in_range;
}

// Most brushes: inside the range, of some size along every axis, and either
// not turned, when their faces are square to the axes, or turned by other
// than a multiple of 90 degrees with a plane through every face. Nothing is
// then wrong with them.
bool is_sound(const std::array<point, 8>& p, bool turned)
{
    bool sound = true;
    for (std::size_t i = 0; i < 3 && sound; ++i) {
        long long low = p[0][i], high = p[0][i];
        for (int corner : used_corners) {
            long long v = p[static_cast<std::size_t>(corner)][i];
            low = std::min(low, v);
            high = std::max(high, v);
        }
        sound = low != high && low >= -32768 && high <= 32767;
    }
    if (sound && turned)
        for (const auto& face : face_corners)
            sound = sound && !face_has_no_plane(p, face);
    return sound;
}

// The coordinate farthest beyond the range the map formats hold, or 0.
long long farthest_out_of_range(const std::array<point, 8>& p)
{
    long long farthest = 0;
    for (int corner : used_corners)
        for (long long v : p[static_cast<std::size_t>(corner)])
            if ((v < -32768 || v > 32767) && std::llabs(v) > std::llabs(farthest))
                farthest = v;
    return farthest;
}

// The axes along which the brush has no size.
std::vector<phrase> flat_axes(const std::array<point, 8>& p)
{
    std::vector<phrase> axes;
    for (std::size_t i = 0; i < 3; ++i) {
        long long low = p[0][i], high = p[0][i];
        for (int corner : used_corners) {
            low = std::min(low, p[static_cast<std::size_t>(corner)][i]);
            high = std::max(high, p[static_cast<std::size_t>(corner)][i]);
        }
        if (low == high)
            axes.push_back(part(part_id::axis, i));
    }
    return axes;
}

// The first face of a brush turned by multiples of 90 degrees that the cut
// leaves slanted: its three points not on one axis value.
std::optional<phrase> slanted_face(const std::array<point, 8>& p)
{
    for (const auto& face : face_corners) {
        // A face of an unslanted brush has all three points on one axis value.
        std::size_t axis = 0;
        long long spread[3];
        for (std::size_t i = 0; i < 3; ++i) {
            long long a = p[static_cast<std::size_t>(face[0])][i], b = p[static_cast<std::size_t>(face[1])][i],
                      c = p[static_cast<std::size_t>(face[2])][i];
            spread[i] = std::max({a, b, c}) - std::min({a, b, c});
            if (spread[i] < spread[axis])
                axis = i;
        }
        if (spread[axis] == 0)
            continue;
        long long low = p[static_cast<std::size_t>(face[0])][axis], high = low;
        for (int corner : face) {
            low = std::min(low, p[static_cast<std::size_t>(corner)][axis]);
            high = std::max(high, p[static_cast<std::size_t>(corner)][axis]);
        }
        return part(part_id::face_slanted, axis, low, high);
    }
    return std::nullopt;
}

// Unslanted, a face may still be moved whole: a hair below a whole number
// the scene's exact turn gives, cut to the number below it (or above it,
// below zero). A turn's error is some 2e-10 of the coordinate for every 90
// degrees; a value farther off is the scene's own.
std::vector<phrase> moved_faces(const std::array<point, 8>& p)
{
    std::vector<phrase> moved;
    for (const auto& face : face_corners) {
        std::size_t axis = 0;
        while (axis < 2 && !(p[static_cast<std::size_t>(face[0])][axis] == p[static_cast<std::size_t>(face[1])][axis] &&
                             p[static_cast<std::size_t>(face[0])][axis] == p[static_cast<std::size_t>(face[2])][axis]))
            ++axis;
        const box_corner& c = box_corners[static_cast<std::size_t>(face[0])];
        const double value = axis == 0 ? c.x : axis == 1 ? c.y : c.z;
        const double whole = std::round(value);
        const long long written = p[static_cast<std::size_t>(face[0])][axis];
        if (static_cast<double>(written) != whole && std::fabs(value - whole) < 2e-8 * std::max(1.0, std::fabs(whole)))
            moved.push_back(part(part_id::face_moved, axis, static_cast<long long>(whole), written));
    }
    return moved;
}

// A coordinate of the corners written beyond the range, as the cut gives it.
bool beyond_range(const std::array<box_corner, 8>& corners)
{
    for (int corner : used_corners) {
        const box_corner& c = corners[static_cast<std::size_t>(corner)];
        for (double v : {c.x, c.y, c.z})
            if (const int cut = to_map_int(v); cut < -32768 || cut > 32767)
                return true;
    }
    return false;
}

// The line that puts the brush beyond the range for good: its corner line,
// or the transform line after which it stays there. The record's corners
// and operations are taken again as the converter took them, with the same
// arithmetic; the opener where that does not end at the corners written.
long line_beyond_range(const zandrel_record& z)
{
    const std::array<float, 6>& v = z.corners_read;
    std::array<box_corner, 8> c{{
        {v[0], v[4], v[2]}, {v[3], v[4], v[2]}, {v[3], v[1], v[2]}, {v[0], v[1], v[2]},
        {v[0], v[4], v[5]}, {v[3], v[4], v[5]}, {v[3], v[1], v[5]}, {v[0], v[1], v[5]},
    }};
    long line = z.piece_count > 1 && beyond_range(c) ? z.pieces[1].line : 0;
    for (std::size_t k = 0; k < z.transform_count; ++k) {
        const transform_slot& t = z.transforms[k];
        for (std::size_t i = 0; i < t.op_count; ++i) {
            const op_seen& op = t.ops[i];
            const std::array<double, 3>& a = op.values;
            const float f[3] = {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2])};
            switch (op.op) {
            case transform_op::scale_vector:
            case transform_op::scale_uniform:
                for (box_corner& p : c)
                    p = {p.x * f[0], p.y * f[1], p.z * f[2]};
                break;
            case transform_op::rotate_vector:
            case transform_op::rotate_axis:
            case transform_op::rotate_axis_nested: {
                const rotation r = make_rotation(a[0], a[1], a[2]);
                for (box_corner& p : c)
                    p = rotate_point(p, r);
                break;
            }
            case transform_op::translate_vector:
            case transform_op::translate_axis:
            case transform_op::translate_axis_nested:
                if (op.took_effect)
                    for (box_corner& p : c)
                        p = {p.x + f[0], p.y + f[1], p.z + f[2]};
                break;
            }
        }
        const bool beyond = beyond_range(c);
        if (!beyond)
            line = 0;
        else if (line == 0)
            line = z.pieces[t.piece].line;
    }
    for (int corner : used_corners) {
        const box_corner& p = c[static_cast<std::size_t>(corner)];
        const box_corner& w = box_corners[static_cast<std::size_t>(corner)];
        if (!(p.x == w.x && p.y == w.y && p.z == w.z))
            return z.line();
    }
    return line != 0 ? line : z.line();
}

}  // namespace

std::vector<finding> check_brush(const zandrel_record& z)
{
    const bool turned = z.turned, square_turns = z.square_turns;
    std::vector<finding> warnings;
    if (!turned && unturned_brush_is_sound())
        return warnings;
    std::array<point, 8> p = written_corners();
    if (!(turned && square_turns) && is_sound(p, turned))
        return warnings;
    if (const long long farthest = farthest_out_of_range(p); farthest != 0) {
        add(warnings, line_beyond_range(z), finding_id::brush_out_of_range, object_named(z), farthest,
            part(part_id::map_range));
        // Beyond what the map's numbers hold at all, every such coordinate
        // is the same: the shape is lost with the range.
        if (farthest == INT_MAX || farthest == INT_MIN)
            return warnings;
    }
    std::vector<phrase> axes = flat_axes(p);
    // A brush that is not turned keeps its faces square to the axes: it is
    // flat exactly when it has no size along one of them.
    bool flat = !axes.empty();
    if (turned)
        for (const auto& face : face_corners)
            flat = flat || face_has_no_plane(p, face);
    if (flat) {
        add(warnings, z.line(), finding_id::brush_flat, object_named(z),
            axes.empty() ? part(part_id::faces_without_plane) : part(part_id::flat_along, std::move(axes)));
        return warnings;  // a flat brush has no faces to be slanted
    }
    if (!turned || !square_turns)
        return warnings;
    if (std::optional<phrase> face = slanted_face(p)) {
        add(warnings, z.line(), finding_id::brush_off_by_square_turn, object_named(z), part(part_id::slanted),
            std::move(*face));
        return warnings;
    }
    if (std::vector<phrase> moved = moved_faces(p); !moved.empty())
        add(warnings, z.line(), finding_id::brush_off_by_square_turn, object_named(z), part(part_id::a_unit_off),
            std::move(moved));
    return warnings;
}
