// The transform operations on box corners, and the state they keep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "box/box_record.h"
#include "box/transforms.h"
#include "common/map_int.h"
#include "scan/scene_scan.h"

namespace {

using operation = void (*)();

// The operations take no arguments: they read line_buf and change box_corners, both globals. The
// fixture sets these up, and a test then reads the corners back.
class transforms : public testing::Test {
protected:
    // Angles, factors and offsets outlive a single operation, so without this reset the result of
    // a test could depend on which one ran before it.
    void SetUp() override { reset_box_state(); }

    // Gives all eight corners the same point, so a test may check any one of them. It leaves the
    // remembered angles, factors and offsets alone, which the tests of kept state rely on.
    static void set_corners(double x, double y, double z)
    {
        for (auto& c : box_corners)
            c = {x, y, z};
    }
    // The line is copied without a line feed and must fit in line_buf together with its
    // terminator.
    static void apply(operation op, const char* line)
    {
        std::strcpy(line_buf, line);
        op();
    }
};

// Twelve significant digits, as the documented values are given.
void expect_corner(const box_corner& c, double x, double y, double z, const char* what)
{
    // The tolerance is relative above 1 and a fixed 6e-12 below it: for an expected 3 it is
    // 1.8e-11. A NaN fails, because every comparison with it is false.
    auto close = [](double actual, double expected) {
        return std::abs(actual - expected) <= 6e-12 * std::max(1.0, std::abs(expected));
    };
    EXPECT_TRUE(close(c.x, x) && close(c.y, y) && close(c.z, z))
        << what << ": got (" << testing::PrintToString(c.x) << ", " << testing::PrintToString(c.y) << ", "
        << testing::PrintToString(c.z) << ")";
}

}  // namespace

TEST_F(transforms, rotations_of_the_corner_1_2_3)
{
    // The expected values put the cosine of 90 degrees near -2.05e-10, not 0: about x, y becomes
    // 2*cos - 3*sin = -3.00000000041. The map integers drop the fraction toward zero, so
    // 1.99999999938 gives 1 and -0.99999999918 gives 0. In <90, 90, 0> the turn about x comes
    // first; the other order would end near (3, 1, 2).
    struct {
        operation op;
        const char* line;
        double x, y, z;
        int map_x, map_y, map_z;
    } cases[] = {
        {apply_rotate_axis, "  rotate 90*x", 1, -3.00000000041, 1.99999999938, 1, -3, 1},
        {apply_rotate_vector, "  rotate <90, 0, 0>", 1, -3.00000000041, 1.99999999938, 1, -3, 1},
        {apply_rotate_axis, "  rotate 90*y", 2.99999999979, 2, -1.00000000062, 2, 2, -1},
        {apply_rotate_vector, "  rotate <0, 90, 0>", 2.99999999979, 2, -1.00000000062, 2, 2, -1},
        {apply_rotate_axis_nested, "    rotate 90*y", 2.99999999979, 2, -1.00000000062, 2, 2, -1},
        {apply_rotate_axis, "  rotate 90*z", -2.00000000021, 0.99999999959, 3, -2, 0, 3},
        {apply_rotate_axis_nested, "    rotate 90*z", -2.00000000021, 0.99999999959, 3, -2, 0, 3},
        {apply_rotate_vector, "  rotate <90, 90, 0>", 1.99999999918, -3.00000000041, -1.00000000041, 1, -3, -1},
        {apply_rotate_axis, "  rotate 180*z", -0.99999999918, -2.00000000041, 3, 0, -2, 3},
        {apply_rotate_axis, "  rotate 360*z", 0.999999998359, 2.00000000082, 3, 0, 2, 3},
        // the sign between number and letter is any non-blank character
        {apply_rotate_axis, "  rotate 90 * x", 1, -3.00000000041, 1.99999999938, 1, -3, 1},
        {apply_rotate_axis, "  rotate 90,x", 1, -3.00000000041, 1.99999999938, 1, -3, 1},
    };
    for (const auto& c : cases) {
        // An axis line that cannot be parsed repeats the last rotation. Without this reset, "90,x"
        // could fail to parse and still pass by repeating the row before it.
        reset_box_state();
        set_corners(1, 2, 3);
        apply(c.op, c.line);
        expect_corner(box_corners[0], c.x, c.y, c.z, c.line);
        EXPECT_EQ(to_map_int(box_corners[7].x), c.map_x) << c.line;
        EXPECT_EQ(to_map_int(box_corners[7].y), c.map_y) << c.line;
        EXPECT_EQ(to_map_int(box_corners[7].z), c.map_z) << c.line;
    }
}

TEST_F(transforms, a_zero_rotation_changes_nothing_and_has_no_shortcut)
{
    set_corners(1.25, -2.5, 3.75);
    apply(apply_rotate_vector, "  rotate <0, 0, 0>");
    // Exact equality is right here: sin(0) is 0 and cos(0) is 1, so no rounding enters.
    EXPECT_EQ(box_corners[3].x, 1.25);
    EXPECT_EQ(box_corners[3].y, -2.5);
    EXPECT_EQ(box_corners[3].z, 3.75);
    // Evaluated as written: inf * sin(0) makes z NaN, which the map writes as 0.
    set_corners(std::numeric_limits<double>::infinity(), 0, 0);
    apply(apply_rotate_vector, "  rotate <0, 0, 0>");
    // x is multiplied by cos(0) and stays infinite. Code that skipped zero angles would leave z at
    // 0 and fail the next check.
    EXPECT_TRUE(std::isinf(box_corners[0].x));
    EXPECT_TRUE(std::isnan(box_corners[0].z));
}

TEST_F(transforms, a_rotation_without_a_known_letter_repeats_the_last_one_of_the_run)
{
    set_corners(1, 2, 3);
    apply(apply_rotate_axis, "  rotate 90*w");  // no rotation before: nothing moves
    apply(apply_rotate_axis, "  rotate 90z");   // the letter is taken as the sign: none is left
    apply(apply_rotate_axis, "  rotate");
    EXPECT_EQ(box_corners[0].x, 1.0);
    EXPECT_EQ(box_corners[0].y, 2.0);
    EXPECT_EQ(box_corners[0].z, 3.0);

    apply(apply_rotate_axis, "  rotate 90*z");
    set_corners(1, 2, 3);  // as a later box would start
    // Neither the 45 nor the q is used: the stored 90 about z is applied again, turning (1, 2, 3)
    // into about (-2, 1, 3). A turn by 45 would have put x near -0.7.
    apply(apply_rotate_axis, "  rotate 45*q");
    expect_corner(box_corners[0], -2.00000000021, 0.99999999959, 3, "repeated 90 about z");
    EXPECT_EQ(rotate_angles, (std::array<double, 3>{0, 0, 90}));
}

TEST_F(transforms, scaling_and_moving_are_about_the_scene_origin)
{
    // A cube of side 2 around the origin, with corner 3 the lowest and corner 5 the highest.
    // Corner 3 goes from -1 to -2 by the scale, then to 8 in x by the offset 10.
    box_corners = {{{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}};
    apply(apply_scale_uniform, "  scale 2");
    apply(apply_translate_vector, "  translate  <10, 0.1, -5>");
    expect_corner(box_corners[3], 8, -1.89999999851, -7, "low corner");
    expect_corner(box_corners[5], 12, 2.10000000149, -3, "high corner");
    EXPECT_EQ(box_corners[5].y, 2.0 + static_cast<double>(0.1f));  // the offset is the float 0.1
}

TEST_F(transforms, a_float_factor_is_used_as_the_float_it_is)
{
    set_corners(10, 10, 10);
    apply(apply_scale_vector, "  scale <0.7, 1, 1>");
    // The factor is a float but the product is a double: 10 times 0.7f stays just under 7 and is
    // cut to 6. A double factor, or a product rounded to float, would give 7.
    expect_corner(box_corners[0], 6.99999988079071, 10, 10, "scaled by 0.7");
    EXPECT_EQ(to_map_int(box_corners[0].x), 6);
}

TEST_F(transforms, a_partial_vector_keeps_the_factors_and_offsets_an_earlier_line_left)
{
    set_corners(2, 2, 2);
    apply(apply_scale_vector, "  scale <1, 1>");  // first scale of the run: z times 0
    EXPECT_EQ(box_corners[0].z, 0.0);

    set_corners(2, 2, 2);
    // A uniform scale stores its factor for all three axes. The following <1, 1> replaces only the
    // first two, so z becomes 2 * 3 = 6.
    apply(apply_scale_uniform, "  scale 3");
    set_corners(2, 2, 2);
    apply(apply_scale_vector, "  scale <1, 1>");  // z times the 3 left by the uniform scale
    EXPECT_EQ(box_corners[0].z, 6.0);
    EXPECT_EQ(box_corners[0].x, 2.0);

    apply(apply_translate_vector, "  translate  <1, 2, 3>");
    // Puts the corners back but keeps the offsets <1, 2, 3>, so <5> replaces x alone and the
    // result is (5, 2, 3).
    set_corners(0, 0, 0);
    apply(apply_translate_vector, "  translate  <5>");
    EXPECT_EQ(box_corners[0].x, 5.0);
    EXPECT_EQ(box_corners[0].y, 2.0);
    EXPECT_EQ(box_corners[0].z, 3.0);
}

TEST_F(transforms, a_uniform_scale_without_a_factor_keeps_the_size)
{
    set_corners(2, 3, 4);
    // The missing factor counts as 1 and is stored for all axes. Keeping the factors left by the
    // reset would have collapsed the corner to 0.
    apply(apply_scale_uniform, "  scale");
    EXPECT_EQ(box_corners[0].x, 2.0);
    EXPECT_EQ(box_corners[0].z, 4.0);
    EXPECT_EQ(scale_factors, (std::array<float, 3>{1, 1, 1}));
}

TEST_F(transforms, a_single_axis_translation_moves_along_its_letter_only)
{
    struct {
        operation op;
        const char* line;
        double x, y, z;
    } cases[] = {
        {apply_translate_axis, "  translate 16*x", 17, 2, 3},
        {apply_translate_axis, "  translate -4.5*y", 1, -2.5, 3},
        {apply_translate_axis, "  translate 8 * z", 1, 2, 11},
        {apply_translate_axis, "  translate 16*w", 1, 2, 3},
        {apply_translate_axis, "  translate 16", 1, 2, 3},
        {apply_translate_axis, "  translate <8, 0, 0>", 1, 2, 3},  // no number after the keyword
        {apply_translate_axis, "    translate 16*x", 1, 2, 3},     // four blanks: not its line
        {apply_translate_axis, "  scale 2", 1, 2, 3},
        {apply_translate_axis_nested, "    translate 16*x", 17, 2, 3},
        {apply_translate_axis_nested, "    scale 2", 1, 2, 3},
        {apply_translate_axis_nested, "  translate 16*x", 1, 2, 3},
    };
    // Only the corners are put back between rows. So "16*w", coming after "8 * z", also shows that
    // an unknown letter does not repeat the previous move, unlike a rotation.
    for (const auto& c : cases) {
        set_corners(1, 2, 3);
        apply(c.op, c.line);
        EXPECT_EQ(box_corners[6].x, c.x) << c.line;
        EXPECT_EQ(box_corners[6].y, c.y) << c.line;
        EXPECT_EQ(box_corners[6].z, c.z) << c.line;
    }
}

TEST_F(transforms, a_partial_rotation_vector_turns_by_nothing_for_the_angles_it_lacks)
{
    set_corners(1, 2, 3);
    apply(apply_rotate_vector, "  rotate <0, 0, 90>");
    set_corners(1, 2, 3);  // as a later box would start
    // Unlike scale and translate vectors, a rotation vector clears the angles it lacks. Had the 90
    // been kept, the corner would have moved to about (-2, 1, 3).
    apply(apply_rotate_vector, "  rotate <0>");  // not the 90 about z of the line before
    EXPECT_EQ(box_corners[0].x, 1.0);
    EXPECT_EQ(box_corners[0].y, 2.0);
    EXPECT_EQ(box_corners[0].z, 3.0);
    EXPECT_EQ(rotate_angles, (std::array<double, 3>{0, 0, 0}));
}
