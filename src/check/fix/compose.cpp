#include "check/fix/compose.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "check/fix/number_text.h"

namespace {

// POV-Ray's degrees to radians, the double nearest pi/180.
constexpr double pov_deg_to_rad = 0.017453292519943295;

// cos and sin of a turn by `degrees`: exactly 0 and +-1 for whole multiples
// of 90, where the library's values of the radians would leave a hair.
void turn_cos_sin(double degrees, double& cosine, double& sine)
{
    if (std::fmod(degrees, 90.0) == 0) {  // NaN and infinities are not
        constexpr double cosines[] = {1, 0, -1, 0}, sines[] = {0, 1, 0, -1};
        // fmod is exact: the remainder is 0, 90, 180 or 270, or their negatives.
        const int quarter = (static_cast<int>(std::fmod(degrees, 360.0) / 90.0) + 4) % 4;
        cosine = cosines[quarter];
        sine = sines[quarter];
        return;
    }
    const double radians = degrees * pov_deg_to_rad;
    cosine = std::cos(radians);
    sine = std::sin(radians);
}

// The turn about one axis as a matrix for row vectors: x goes toward y
// about z, y toward z about x, and z toward x about y.
affine turn_about(int axis, double degrees)
{
    double c = 0, s = 0;
    turn_cos_sin(degrees, c, s);
    affine t = identity_affine;
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    t.linear[u][u] = c;
    t.linear[u][v] = s;
    t.linear[v][u] = -s;
    t.linear[v][v] = c;
    return t;
}

double dot(const vec3& a, const vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double triple_product(const std::array<vec3, 3>& m)
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The angles, in radians, of a proper turn r = Rx(a) Ry(b) Rz(c) for row
// vectors. b comes from the first row, a from the last column; c from a's
// sine and cosine together with the second and third rows, which stay
// accurate where b is near 90 degrees and a and c turn about one axis.
vec3 turn_angles(const std::array<vec3, 3>& r)
{
    const double b = std::atan2(-r[0][2], std::hypot(r[0][0], r[0][1]));
    const double h = std::hypot(r[1][2], r[2][2]);
    const double sa = h == 0 ? 0 : r[1][2] / h, ca = h == 0 ? 1 : r[2][2] / h;
    const double a = std::atan2(sa, ca);
    const double c = std::atan2(sa * r[2][0] - ca * r[1][0], ca * r[1][1] - sa * r[2][1]);
    return {a, b, c};
}

// Four units in the last place of the numbers that the rounding of a
// composition leaves its values off by: of 90 degrees for an angle (a turn
// that composes to none leaves a residue of some 1e-15 degrees), of the
// value itself for a factor, and of the largest offset for each offset.
constexpr int plain_ulps = 4;

double plain_angle(double radians)
{
    const double degrees = plainest_near(radians / pov_deg_to_rad, plain_ulps * ulp_at(90));
    return degrees == -180 ? 180 : degrees == 0 ? 0 : degrees;  // the same turns, written plainer
}

// Whether the lines' linear part is `linear`'s, row by row.
bool lines_fit(const zandrel_lines& lines, const std::array<vec3, 3>& linear, const vec3& lengths)
{
    const affine composed = compose_lines(lines);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            if (!(std::fabs(composed.linear[i][j] - linear[i][j]) <= composition_tolerance * lengths[i]))
                return false;
    return true;
}

bool beyond_float(double value)
{
    return !(std::fabs(value) <= FLT_MAX);
}

}  // namespace

transform_step scale_step(vec3 factors)
{
    return {step_kind::scale, {factors[0], factors[1], factors[2]}};
}

transform_step scale_step(double factor)
{
    return scale_step(vec3{factor, factor, factor});
}

transform_step rotate_step(vec3 degrees)
{
    return {step_kind::rotate, {degrees[0], degrees[1], degrees[2]}};
}

transform_step translate_step(vec3 offset)
{
    return {step_kind::translate, {offset[0], offset[1], offset[2]}};
}

transform_step matrix_step(const std::array<double, 12>& numbers)
{
    return {step_kind::matrix, numbers};
}

affine make_transform(const transform_step& step)
{
    const auto& v = step.values;
    affine t = identity_affine;
    switch (step.kind) {
    case step_kind::scale:
        for (std::size_t i = 0; i < 3; ++i)
            t.linear[i][i] = v[i] == 0 ? 1 : v[i];
        return t;
    case step_kind::rotate:
        // About x first, then y, then z, as POV-Ray builds its rotation.
        return chain_transforms(chain_transforms(turn_about(0, v[0]), turn_about(1, v[1])), turn_about(2, v[2]));
    case step_kind::translate:
        t.offset = {v[0], v[1], v[2]};
        return t;
    case step_kind::matrix:
        for (std::size_t i = 0; i < 3; ++i)
            t.linear[i] = {v[3 * i], v[3 * i + 1], v[3 * i + 2]};
        t.offset = {v[9], v[10], v[11]};
        return t;
    }
    return t;
}

affine chain_transforms(const affine& first, const affine& second)
{
    const auto& a = first.linear;
    const auto& b = second.linear;
    affine t;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            t.linear[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    for (std::size_t j = 0; j < 3; ++j)
        t.offset[j] = first.offset[0] * b[0][j] + first.offset[1] * b[1][j] + first.offset[2] * b[2][j] +
                      second.offset[j];
    return t;
}

affine compose_steps(std::span<const transform_step> steps)
{
    affine t = identity_affine;
    for (const transform_step& step : steps)
        t = chain_transforms(t, make_transform(step));
    return t;
}

vec3 transform_point(const affine& t, vec3 p)
{
    vec3 q;
    for (std::size_t j = 0; j < 3; ++j)
        q[j] = p[0] * t.linear[0][j] + p[1] * t.linear[1][j] + p[2] * t.linear[2][j] + t.offset[j];
    return q;
}

std::optional<affine> invert_transform(const affine& t)
{
    const auto& m = t.linear;
    const double det = triple_product(m);
    if (!std::isfinite(det) || det == 0 || !std::isfinite(t.offset[0] + t.offset[1] + t.offset[2]))
        return std::nullopt;
    // The adjugate over the determinant; the offset undone through it.
    affine inverse;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (std::size_t j = 0; j < 3; ++j) {
            const std::size_t j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            inverse.linear[j][i] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
        }
    }
    for (std::size_t j = 0; j < 3; ++j)
        inverse.offset[j] = -(t.offset[0] * inverse.linear[0][j] + t.offset[1] * inverse.linear[1][j] +
                              t.offset[2] * inverse.linear[2][j]);
    return inverse;
}

affine compose_lines(const zandrel_lines& lines)
{
    const transform_step steps[] = {scale_step(lines.scale), rotate_step(lines.rotate),
                                    translate_step(lines.translate)};
    return compose_steps(steps);
}

decomposition decompose_transform(const affine& t)
{
    decomposition d{identity_lines, decompose_failure::none, 0};
    for (const vec3& row : t.linear)
        for (double v : row)
            if (!std::isfinite(v))
                d.failure = decompose_failure::beyond_float_range;
    for (double v : t.offset)
        if (beyond_float(v))
            d.failure = decompose_failure::beyond_float_range;
    if (d.failure != decompose_failure::none)
        return d;

    // linear = diag(lengths) * turn: each row is its axis scaled, then turned.
    vec3 lengths;
    std::array<vec3, 3> turn;
    for (std::size_t i = 0; i < 3; ++i) {
        const vec3& row = t.linear[i];
        lengths[i] = std::hypot(row[0], row[1], row[2]);
        if (lengths[i] == 0) {
            d.failure = decompose_failure::singular;
            return d;
        }
        turn[i] = {row[0] / lengths[i], row[1] / lengths[i], row[2] / lengths[i]};
    }
    const double volume = triple_product(turn);
    if (!(std::fabs(volume) > composition_tolerance)) {
        d.failure = decompose_failure::singular;
        return d;
    }
    // Rows square to each other are a scale followed by a turn; how far
    // they are from that is told, and the lines below must compose back.
    d.shear = std::max({std::fabs(dot(turn[0], turn[1])), std::fabs(dot(turn[0], turn[2])),
                        std::fabs(dot(turn[1], turn[2]))});
    vec3 factors = lengths;
    if (volume < 0) {
        // A mirror: one factor negative, or all three. Which one is the
        // choice that leaves the turn the largest trace (1 + 2 cos of its
        // angle), the smallest turn; flipping row i takes 2 turn[i][i] off
        // the trace, flipping all three negates it.
        const double trace = turn[0][0] + turn[1][1] + turn[2][2];
        std::size_t flip = 0;
        for (std::size_t i = 1; i < 3; ++i)
            if (turn[i][i] < turn[flip][flip])
                flip = i;
        const bool all = -trace > trace - 2 * turn[flip][flip];
        for (std::size_t i = 0; i < 3; ++i) {
            if (all || i == flip) {
                factors[i] = -factors[i];
                for (double& v : turn[i])
                    v = -v;
            }
        }
    }
    const vec3 radians = turn_angles(turn);

    const double largest_offset = std::max({std::fabs(t.offset[0]), std::fabs(t.offset[1]), std::fabs(t.offset[2])});
    zandrel_lines plain{{}, {}, {}};
    zandrel_lines exact{factors, {}, t.offset};
    for (std::size_t i = 0; i < 3; ++i) {
        plain.scale[i] = plainest_near(factors[i], plain_ulps * ulp_at(factors[i]));
        plain.translate[i] = plainest_near(t.offset[i], plain_ulps * ulp_at(largest_offset));
        plain.rotate[i] = plain_angle(radians[i]);
        exact.rotate[i] = radians[i] / pov_deg_to_rad;
    }
    if (lines_fit(plain, t.linear, lengths))
        d.lines = plain;
    else if (lines_fit(exact, t.linear, lengths))
        d.lines = exact;
    else {
        d.failure = decompose_failure::shear;
        return d;
    }
    for (double v : d.lines.scale)
        if (beyond_float(v))
            d.failure = decompose_failure::beyond_float_range;
    if (d.failure != decompose_failure::none)
        d.lines = identity_lines;
    return d;
}

bool is_square_turn(const affine& t)
{
    for (const vec3& row : t.linear)
        for (double v : row)
            if (!std::isfinite(v))
                return false;
    for (std::size_t i = 0; i < 3; ++i) {
        int in_row = 0, in_column = 0;
        for (std::size_t j = 0; j < 3; ++j) {
            in_row += t.linear[i][j] != 0;
            in_column += t.linear[j][i] != 0;
        }
        if (in_row != 1 || in_column != 1)
            return false;
    }
    return true;
}
