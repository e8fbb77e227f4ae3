// The repairs' arithmetic of box records: transforms composed as POV-Ray
// composes them and taken apart into zandrel's three lines, boxes turned by
// multiples of 90 degrees written with their turned corners, numbers and
// records as text; checked against POV-Ray itself and the real converter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "box/brush_writer.h"
#include "box/transforms.h"
#include "check/fix/box_plan.h"
#include "check/fix/compose.h"
#include "check/fix/number_text.h"
#include "check/fix/record_text.h"
#include "support.h"

namespace {

using steps = std::vector<transform_step>;

// Taking the list as a parameter of type steps lets the tests pass braced lists straight in, and
// an empty list, as one of the box cases has, goes through the same call.
affine compose(const steps& list)
{
    return compose_steps(list);
}

// "<x, y, z>", each number as `text` writes it. (Joined piece by piece:
// GCC 12 warns wrongly of overlapping copies in "<" + a + ...)
template <typename Text>
std::string joined(const std::array<Text, 3>& v, const char* open, const char* between, const char* close, auto text)
{
    // The opening mark comes first, then each number is followed by the separator or, after the
    // third, by the closing mark: 1, 2, 3 with "<", ", " and ">" become "<1, 2, 3>".
    std::string out = open;
    for (std::size_t i = 0; i < 3; ++i) {
        out += text(v[i]);
        out += i < 2 ? between : close;
    }
    return out;
}

// For failure messages. It goes through the test library's printer and not scene_number_text,
// because a failing value may be infinite or NaN, for which scene_number_text gives no text.
std::string show(const vec3& v)
{
    return joined(v, "<", ", ", ">", [](double x) { return testing::PrintToString(x); });
}

// Used in messages as well, so the three parts are printed even where they are the identity.
std::string show(const zandrel_lines& l)
{
    return "scale " + show(l.scale) + " rotate " + show(l.rotate) + " translate " + show(l.translate);
}

// Within the rounding of doubles: each row of the linear part to 1e-14 of
// its length, the offset to 1e-14 of its own size.
bool same_transform(const affine& a, const affine& b)
{
    // The comparisons are written as !(difference <= bound), so that a NaN on either side counts
    // as a difference: with a plain > a NaN would slip through as equal.
    for (std::size_t i = 0; i < 3; ++i) {
        // The length comes from b, which is thereby the reference. A row of b that is all zeros
        // leaves a bound of 0, and the same row of a must then match it exactly.
        const double length = std::hypot(b.linear[i][0], b.linear[i][1], b.linear[i][2]);
        for (std::size_t j = 0; j < 3; ++j)
            if (!(std::fabs(a.linear[i][j] - b.linear[i][j]) <= 1e-14 * length))
                return false;
    }
    // The size is never below 1, so an offset near zero is held to 1e-14 outright, while an offset
    // of 100 may differ by 1e-12. Without that floor, rounding left over from cancelled
    // translations would count as a difference.
    const double size = std::max({1.0, std::fabs(b.offset[0]), std::fabs(b.offset[1]), std::fabs(b.offset[2])});
    for (std::size_t j = 0; j < 3; ++j)
        if (!(std::fabs(a.offset[j] - b.offset[j]) <= 1e-14 * size))
            return false;
    return true;
}

// Unlike show, this gives text meant for a scene. value() throws when a number is infinite or NaN,
// which fails the running test, so callers pass finite vectors.
std::string vector_words(const vec3& v)
{
    return joined(v, "<", ", ", ">", [](double x) { return scene_number_text(x).value(); });
}

// The three parts stand in the order in which they are applied, and identity parts are written
// too, whereas transform_words leaves those out. POV-Ray is thus given the complete decomposition
// to check.
std::string lines_words(const zandrel_lines& l)
{
    return "scale " + vector_words(l.scale) + " rotate " + vector_words(l.rotate) + " translate " +
           vector_words(l.translate);
}

}  // namespace

// ---- composition ----------------------------------------------------------

TEST(fix_compose, steps_compose_as_pov_ray_applies_them)
{
    // Worked by hand with POV-Ray's rotate (y toward z about x, z toward x
    // about y, x toward y about z) and its matrices for row vectors.
    struct {
        const char* what;
        // Steps apply from left to right. Translating (1, 2, 3) by x 1 gives (2, 2, 3), and the
        // quarter turn about z then gives (-2, 2, 3); turning first gives (-2, 1, 3), and
        // translating then gives (-1, 1, 3).
        steps list;
        // A point is a row vector multiplied by the matrix from the left, with the offset added
        // last. For the matrix case, 1*(1, 2, 3) + 2*(4, 5, 6) + 3*(7, 8, 10) is (30, 36, 45), and
        // the offset (100, 200, 300) makes it (130, 236, 345).
        vec3 point, expected;
    } cases[] = {
        {"a quarter turn about x", {rotate_step({90, 0, 0})}, {1, 2, 3}, {1, -3, 2}},
        {"a quarter turn about y", {rotate_step({0, 90, 0})}, {1, 2, 3}, {3, 2, -1}},
        {"a quarter turn about z", {rotate_step({0, 0, 90})}, {1, 2, 3}, {-2, 1, 3}},
        {"about x first, then y", {rotate_step({90, 90, 0})}, {1, 2, 3}, {2, -3, -1}},
        {"about y first, then z", {rotate_step({0, 90, 90})}, {1, 2, 3}, {-2, 3, -1}},
        {"a negative quarter turn", {rotate_step({0, 0, -90})}, {1, 2, 3}, {2, -1, 3}},
        {"a half turn", {rotate_step({0, 0, 180})}, {1, 2, 3}, {-1, -2, 3}},
        {"270 degrees", {rotate_step({270, 0, 0})}, {1, 2, 3}, {1, 3, -2}},
        {"450 degrees are 90", {rotate_step({0, 0, 450})}, {1, 2, 3}, {-2, 1, 3}},
        {"a whole turn back", {rotate_step({0, -360, 0})}, {1, 2, 3}, {1, 2, 3}},
        {"a factor 0 is taken as 1", {scale_step({0, 2, -1})}, {1, 2, 3}, {1, 4, -3}},
        {"one factor 0 for all three", {scale_step(0.0)}, {1, 2, 3}, {1, 2, 3}},
        {"a matrix's rows and offset", {matrix_step({1, 2, 3, 4, 5, 6, 7, 8, 10, 100, 200, 300})}, {1, 2, 3},
         {130, 236, 345}},
        {"translate, then turn", {translate_step({1, 0, 0}), rotate_step({0, 0, 90})}, {1, 2, 3}, {-2, 2, 3}},
        {"turn, then translate", {rotate_step({0, 0, 90}), translate_step({1, 0, 0})}, {1, 2, 3}, {-1, 1, 3}},
        {"scale, then translate", {scale_step(2.0), translate_step({10, 0.5, -5})}, {1, 1, 1}, {12, 2.5, -3}},
        {"scale after a turn, along the turned axes", {rotate_step({0, 0, 90}), scale_step({1, 2, 3})}, {1, 2, 3},
         {-2, 2, 9}},
    };
    // Compared without a tolerance on purpose: multiples of 90 degrees have to give whole numbers
    // exactly, which the library's cosine of pi/2 would not, as it is about 6e-17 and not 0.
    for (const auto& c : cases)
        EXPECT_EQ(transform_point(compose(c.list), c.point), c.expected) << c.what;

    // Any other angle by pi/180 and the library's cosine and sine.
    const vec3 turned = transform_point(compose({rotate_step({0, 0, 30})}), {2, 0, 0});
    // The point (2, 0, 0) goes to (2 cos 30, 2 sin 30, 0), which is (1.732..., 1, 0). Neither
    // product is sure to be exact in doubles, so a few units in the last place are allowed.
    EXPECT_NEAR(turned[0], std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(turned[1], 1, 1e-15);
    // A turn about z must leave z untouched, so this one is compared exactly.
    EXPECT_EQ(turned[2], 0);
}

// Three turns about different axes are chained here, so a tiny remainder from one of them would be
// multiplied into the others and show up where a zero belongs.
TEST(fix_compose, quarter_turns_compose_to_exact_permutations)
{
    // Zeros exactly zero, so that a turned box is square to the axes.
    const affine t = compose({rotate_step({90, 0, 0}), rotate_step({0, 270, 0}), rotate_step({0, 0, -180}),
                              translate_step({0.25, 0, 0})});
    EXPECT_TRUE(is_square_turn(t));
    // The linear part may hold nothing but 0, 1 and -1. A negative zero passes as well, since it
    // compares equal to 0.
    for (const vec3& row : t.linear)
        for (double v : row)
            EXPECT_TRUE(v == 0 || v == 1 || v == -1) << v;
    // Thirty degrees puts two nonzero entries into the rows for x and y, so the edges no longer
    // run along the axes.
    EXPECT_FALSE(is_square_turn(compose({rotate_step({0, 0, 30})})));
    // Factors and mirrors do not matter to the predicate: after this scale and turn each row still
    // has a single nonzero entry, though it is -2, 3 or 0.5 instead of 1.
    EXPECT_TRUE(is_square_turn(compose({scale_step({-2, 3, 0.5}), rotate_step({0, 90, 0})})));
    // A shear is refused although its first and third rows are plain axes: the second row (0.5, 1,
    // 0) leans, and one such row is enough.
    EXPECT_FALSE(is_square_turn(compose({matrix_step({1, 0, 0, 0.5, 1, 0, 0, 0, 1, 0, 0, 0})})));
}

// Three kinds of transform are undone here: a turn with an offset, a mirrored scale with a turn,
// and a shear. The last matters because inverting must work even for transforms that cannot be
// taken apart into three lines.
TEST(fix_compose, inverses_undo_transforms)
{
    const steps cases[] = {
        {rotate_step({10, 20, 30}), translate_step({100, 50, 25})},
        {scale_step({1, -2, 3}), rotate_step({0, 0, 30}), translate_step({-8, 0, 0.5})},
        {matrix_step({1, 0, 0, 0.5, 1, 0, 0, 0, 1, 3, 2, 1})},
    };
    for (const steps& list : cases) {
        const affine t = compose(list);
        // The result is empty for a transform that has no inverse, so it has to be tested before
        // it is dereferenced.
        const std::optional<affine> inverse = invert_transform(t);
        ASSERT_TRUE(inverse);
        // Both orders are checked: the offset is carried through different products in each, so a
        // mistake in the inverse's offset cannot hide behind one of them.
        EXPECT_TRUE(same_transform(chain_transforms(t, *inverse), identity_affine));
        EXPECT_TRUE(same_transform(chain_transforms(*inverse, t), identity_affine));
    }
    // A quarter turn's inverse exactly: (x, y, z) went to (128 - y, 2 x, z).
    const affine quarter = compose({scale_step({2, 1, 1}), rotate_step({0, 0, 90}), translate_step({128, 0, 0})});
    // Forward, (32, 32, 16) is scaled to (64, 32, 16), turned to (-32, 64, 16) and moved to (96,
    // 64, 16). The way back must land on the starting point exactly, with no tolerance.
    const std::optional<affine> back = invert_transform(quarter);
    ASSERT_TRUE(back);
    EXPECT_EQ(transform_point(*back, {96, 64, 16}), (vec3{32, 32, 16}));
    // The second row (2, 4, 6) is twice the first, so space is flattened onto a plane and no
    // inverse exists.
    EXPECT_FALSE(invert_transform(compose({matrix_step({1, 2, 3, 2, 4, 6, 0, 0, 1, 0, 0, 0})})));
}

// ---- decomposition ---------------------------------------------------------

TEST(fix_compose, transforms_come_apart_into_three_lines_that_compose_back)
{
    // Every case must come apart and compose back to the same transform. Some also pin the exact
    // numbers of the lines.
    struct {
        const char* what;
        steps list;
        // Left empty where the numbers are not pinned, since several sets of lines can give one
        // transform: scale <1, -2, 1> with a turn of 90 about z sends (x, y) to (2y, x), and so
        // does scale <-1, 2, 1> with a turn of -90.
        std::optional<zandrel_lines> expected;
    } cases[] = {
        {"the three lines themselves",
         {scale_step({2, 3, 4}), rotate_step({0, 0, 90}), translate_step({1, 2, 3})},
         zandrel_lines{{2, 3, 4}, {0, 0, 90}, {1, 2, 3}}},
        {"one turn about z", {rotate_step({0, 0, 30})}, zandrel_lines{{1, 1, 1}, {0, 0, 30}, {0, 0, 0}}},
        {"two turns about z make one", {rotate_step({0, 0, 10}), rotate_step({0, 0, 20})},
         zandrel_lines{{1, 1, 1}, {0, 0, 30}, {0, 0, 0}}},
        {"a turn and its way back", {translate_step({64, 0, 0}), rotate_step({0, 0, 30}), rotate_step({0, 0, -30})},
         zandrel_lines{{1, 1, 1}, {0, 0, 0}, {64, 0, 0}}},
        {"an offset turned", {translate_step({64, 0, 0}), rotate_step({0, 0, 90})},
         zandrel_lines{{1, 1, 1}, {0, 0, 90}, {0, 64, 0}}},
        {"a mirror", {scale_step({-1, 1, 1})}, zandrel_lines{{-1, 1, 1}, {0, 0, 0}, {0, 0, 0}}},
        {"a mirror in all three axes", {scale_step(-2.0)}, zandrel_lines{{-2, -2, -2}, {0, 0, 0}, {0, 0, 0}}},
        {"a turn and a scale as a matrix", {matrix_step({0, 2, 0, -2, 0, 0, 0, 0, 2, 5, 6, 7})},
         zandrel_lines{{2, 2, 2}, {0, 0, 90}, {5, 6, 7}}},
        {"a scale after a quarter turn", {rotate_step({0, 0, 90}), scale_step({1, 2, 3})},
         zandrel_lines{{2, 1, 3}, {0, 0, 90}, {0, 0, 0}}},
        {"quarter turns about x and then y", {rotate_step({90, 0, 0}), rotate_step({0, 90, 0})}, std::nullopt},
        {"a mirror and a quarter turn", {scale_step({1, -2, 1}), rotate_step({0, 0, 90}), translate_step({5, 6, 7})},
         std::nullopt},
        {"a turn about every axis", {rotate_step({10, 20, 30})}, std::nullopt},
        {"a turn of 90 degrees about y between two others", {rotate_step({30, 90, 20})}, std::nullopt},
        {"a turn near 90 degrees about y", {rotate_step({30, 89.9999999, 20})}, std::nullopt},
        {"turns and a uniform scale", {rotate_step({15, 0, 0}), rotate_step({0, -40, 0}), scale_step(-2.0),
                                       translate_step({1, 2, 3}), rotate_step({0, 0, 33})},
         std::nullopt},
        {"a mirror before a turn", {scale_step({1, 1, -1}), rotate_step({10, 20, 30})}, std::nullopt},
        {"a matrix of a turn", {matrix_step({0.36, 0.48, -0.8, -0.8, 0.6, 0, 0.48, 0.64, 0.6, 0, 0, 0})}, std::nullopt},
    };
    // The pinned cases show what is expected of the lines. For a scale <1, 2, 3> after a quarter
    // turn, (x, y, z) goes to (-y, 2x, 3z); put before the turn, the same effect needs scale <2,
    // 1, 3>, so the factors of x and y change places.
    for (const auto& c : cases) {
        const affine t = compose(c.list);
        const decomposition d = decompose_transform(t);
        // Fatal on purpose: a refused transform comes back with identity lines, and the checks
        // below would then report differences that say nothing about the cause.
        ASSERT_EQ(d.failure, decompose_failure::none) << c.what;
        EXPECT_TRUE(same_transform(compose_lines(d.lines), t)) << c.what << ": " << show(d.lines);
        if (c.expected) {
            // Exact equality, stricter than the check above: two turns of 10 and 20 degrees have
            // to come out as 30, not as a neighbouring double that composes just as well.
            EXPECT_EQ(d.lines, *c.expected) << c.what << ": " << show(d.lines);
        }
        // A turn by multiples of 90 degrees comes apart into multiples of 90.
        if (is_square_turn(t)) {
            // The angles are read by people and turned again by zandrel, so 90 must not appear as
            // 89.99999999999999, even where the numbers are left open.
            for (double a : d.lines.rotate)
                EXPECT_EQ(std::fmod(a, 90.0), 0) << c.what << ": " << show(d.lines);
        }
        // The rotation is a proper one: a mirror is the scale's.
        const affine turn = compose({rotate_step(d.lines.rotate)});
        const auto& r = turn.linear;
        // The determinant of the turn's rows, expanded along the first one. It is 1 for a proper
        // turn and -1 for one that holds a mirror.
        const double volume = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                              r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                              r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
        EXPECT_NEAR(volume, 1, 1e-14) << c.what;
    }
}

// Each refusal is tested for its reason as well as for the fact, because a shear, a flattened box
// and a number too large for a float are different things to tell the user.
TEST(fix_compose, transforms_that_are_no_three_lines_are_refused_with_their_reason)
{
    // A turn written to six decimals: a shear of some 1e-7, which POV-Ray
    // renders and three lines cannot give.
    affine rounded = compose({rotate_step({10, 20, 30})});
    // Rounding moves an entry by up to 5e-7, so the rows are no longer quite perpendicular. That
    // is far above the 1e-14 or so that rounding of doubles leaves, and must not be mistaken for
    // it.
    for (vec3& row : rounded.linear)
        for (double& v : row)
            v = std::round(v * 1e6) / 1e6;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        const char* what;
        // The transform itself and not a list of steps, since the rounded turn is edited entry by
        // entry and no list of steps stands for it.
        affine t;
        // A scale <1, 2, 1> after 30 degrees about z counts as a shear: the rows become (0.866, 1,
        // 0) and (-0.5, 1.732, 0), whose product is 1.299 instead of 0. The limit for floats lies
        // near 3.4e38, so 1e39 is beyond it, and a NaN is reported under the same reason.
        decompose_failure failure;
    } cases[] = {
        {"a shear", compose({matrix_step({1, 0, 0, 0.5, 1, 0, 0, 0, 1, 0, 0, 0})}), decompose_failure::shear},
        {"a scale along other axes than a turn's", compose({rotate_step({0, 0, 30}), scale_step({1, 2, 1})}),
         decompose_failure::shear},
        {"a turn written to six decimals", rounded, decompose_failure::shear},
        {"two rows alike", compose({matrix_step({1, 2, 3, 2, 4, 6, 0, 0, 1, 0, 0, 0})}), decompose_failure::singular},
        {"a row of zeros", compose({matrix_step({1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0})}), decompose_failure::singular},
        {"a factor beyond zandrel's floats", compose({scale_step({1e39, 1, 1})}),
         decompose_failure::beyond_float_range},
        {"an offset beyond them", compose({translate_step({0, 0, -1e300})}), decompose_failure::beyond_float_range},
        {"a NaN", compose({matrix_step({1, 0, 0, 0, nan, 0, 0, 0, 1, 0, 0, 0})}),
         decompose_failure::beyond_float_range},
    };
    for (const auto& c : cases) {
        const decomposition d = decompose_transform(c.t);
        EXPECT_EQ(d.failure, c.failure) << c.what << ": " << show(d.lines);
        // Lines of a refused transform stay at the identity, so no half finished numbers can reach
        // a record.
        EXPECT_EQ(d.lines, identity_lines) << c.what;
    }
    const decomposition six_decimals = decompose_transform(rounded);
    // The measure of the shear is given along with the refusal. The bounds are wide, as they are
    // there to tell a rounded turn from both plain double rounding and a real shear.
    EXPECT_GT(six_decimals.shear, 1e-8);
    EXPECT_LT(six_decimals.shear, 1e-5);
}

// ---- numbers as text -------------------------------------------------------

TEST(fix_compose, numbers_are_written_shortest_and_read_back)
{
    // Whichever form is shorter wins: 1e+20 takes 5 characters against 21 digits, while
    // 123456789012345683968 takes 21 against the 22 of 1.2345678901234568e+20. Exponents have at
    // least two digits, hence 1e-07.
    struct {
        double value;
        const char* text;
        // A float can lose what the double holds: 1.5e300 overflows to infinity and 5e-324 falls
        // to 0. Such text is still written, so whoever needs the float has to check its reading
        // separately.
        float read;  // zandrel's float of the text
    } cases[] = {
        {64, "64", 64.0f},
        {-2.5, "-2.5", -2.5f},
        {0.1, "0.1", 0.1f},
        {0.1 + 0.2, "0.30000000000000004", 0.3f},
        {1.0 / 3, "0.3333333333333333", 1.0f / 3},
        {-0.0, "0", 0.0f},
        {1e20, "1e+20", 1e20f},
        {1e-7, "1e-07", 1e-7f},
        {123456789012345680000.0, "123456789012345683968", 123456789012345680000.0f},  // the fixed form is shorter
        {1.5e300, "1.5e+300", std::numeric_limits<float>::infinity()},
        {5e-324, "5e-324", 0.0f},
    };
    for (const auto& c : cases) {
        std::optional<std::string> text = scene_number_text(c.value);
        ASSERT_TRUE(text) << c.text;
        EXPECT_EQ(*text, c.text);
        // The text has to give back the very same double. For -0.0 the sign is dropped, which this
        // comparison accepts because 0 equals -0.0.
        EXPECT_EQ(std::strtod(text->c_str(), nullptr), c.value) << c.text;
        EXPECT_EQ(zandrel_reading(*text), c.read) << c.text;
    }
    // Infinities and NaN have no text at all. The empty result is what lets a record be refused
    // instead of carrying a word such as "inf" into a scene.
    EXPECT_FALSE(scene_number_text(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(scene_number_text(-std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(scene_number_text(std::numeric_limits<double>::quiet_NaN()));
}

// A map holds integers cut toward zero, so the question is whether cutting the double and cutting
// its float give the same one. The number itself may change: 0.7 becomes 0.699999988, and both are
// cut to 0.
TEST(fix_compose, the_float_reading_keeps_the_map_integer_or_says_not)
{
    struct {
        double value;
        // False where the float crosses an integer. Floats just below 64 lie about 4e-6 apart, so
        // 63.99999999 rounds up to 64 and the map would get 64 instead of 63. Above 16777216, odd
        // integers have no float of their own. Infinity has no integer to keep.
        bool keeps;
    } cases[] = {
        {63.5, true},
        {-0.5, true},
        {0.7, true},
        {7.000000000000001, true},
        {-1.7, true},
        {63.99999999, false},  // its float is 64
        {-63.99999999, false},
        {16777217, false},  // its float is 16777216
        {std::numeric_limits<double>::infinity(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keeps_map_int(c.value), c.keeps) << testing::PrintToString(c.value);
}

// Arithmetic that should give 2 or 32 often ends one step beside it. The plainer number is taken
// if it lies within the tolerance, which the caller derives from the size of the numbers involved.
TEST(fix_compose, plain_numbers_stand_for_their_rounded_neighbours)
{
    struct {
        // The tolerance decides, not the value: 1e-15 becomes 0 beside numbers of size 64, where 4
        // units in the last place are about 5.7e-14, but stays 1e-15 when measured by its own
        // size. A tolerance of 0 returns the value unchanged.
        double value, tolerance, plain;
    } cases[] = {
        {1.9999999999999998, 4 * ulp_at(2), 2},
        {31.999999999999996, 4 * ulp_at(32), 32},
        {1e-15, 4 * ulp_at(64), 0},
        {90.00000000000001, 4 * ulp_at(90), 90},
        {0.1 + 0.2, 4 * ulp_at(0.3), 0.3},
        {1.0 / 3, 0, 1.0 / 3},
        {1e-15, 4 * ulp_at(1e-15), 1e-15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plainest_near(c.value, c.tolerance), c.plain) << testing::PrintToString(c.value);
}

// ---- record text -----------------------------------------------------------

TEST(fix_compose, records_are_written_in_the_modellers_layout)
{
    // The layout is compared character by character, blanks included, because repaired records are
    // to look like those around them.
    box_record_fields pillar{"Pillar", {96, 0, 0}, {128, 64, 16}, "WOOD", "finish { phong 1 }", identity_lines};
    record_text top = write_box_record(pillar, record_level::top, "\n");
    EXPECT_EQ(top.failure, record_text_failure::none);
    // At top level two blanks follow the word translate; the nested record below has one. The
    // difference belongs to the layout and must be kept.
    EXPECT_EQ(top.text,
              "box { // Pillar\n"
              "  <96, 0, 0>, <128, 64, 16>\n"
              "  texture {\n"
              "    WOOD finish { phong 1 }\n"
              "  }\n"
              "  scale <1, 1, 1>\n"
              "  rotate <0, 0, 0>\n"
              "  translate  <0, 0, 0>\n"
              "}\n");

    // The nested record is indented by two more blanks and uses the other line end, which has to
    // close each line, the last one included. The lines hold a negative factor, a fraction and an
    // exponent to show that numbers go through the same writer as elsewhere.
    box_record_fields crate{"Crate01", {0, 0, 0}, {32, 32, 32}, "CRATE_WOOD", "",
                            {{0.5, -1, 2}, {0, 0, 30.5}, {-96, 1e-07, 0.1}}};
    record_text nested = write_box_record(crate, record_level::nested, "\r\n");
    EXPECT_EQ(nested.failure, record_text_failure::none);
    EXPECT_EQ(nested.text,
              "  box { // Crate01\r\n"
              "    <0, 0, 0>, <32, 32, 32>\r\n"
              "    texture {\r\n"
              "      CRATE_WOOD\r\n"
              "    }\r\n"
              "    scale <0.5, -1, 2>\r\n"
              "    rotate <0, 0, 30.5>\r\n"
              "    translate <-96, 1e-07, 0.1>\r\n"
              "  }\r\n");

    EXPECT_EQ(transform_words(identity_lines), "");
    // Parts equal to the identity are left out: a quarter turn with an offset gets no scale, and
    // the plain factor on the next line gets neither rotate nor translate.
    EXPECT_EQ(transform_words({{1, 1, 1}, {0, 0, 90}, {128, 0, 0}}), "rotate <0, 0, 90> translate <128, 0, 0>");
    EXPECT_EQ(transform_words({{0.7, 0.7, 0.7}, {0, 0, 0}, {0, 0, 0}}), "scale <0.7, 0.7, 0.7>");
    // Nine numbers row by row, then the offset, which is the order POV-Ray's matrix takes. The
    // -0.0 in the offset comes out as 0.
    EXPECT_EQ(matrix_words({{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 0.5}}}, {128, -0.0, 1e-07}}),
              "matrix <0, 1, 0, -1, 0, 0, 0, 0, 0.5, 128, 0, 1e-07>");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One number without text is enough to give no matrix, even when the other eleven are fine.
    EXPECT_FALSE(matrix_words({{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 0.5}}}, {nan, 0, 0}}));
}

// These records could be put together, but zandrel reads line by line and would take them for
// something else. The writer has to refuse them and say why.
TEST(fix_compose, records_zandrel_would_read_otherwise_are_not_written)
{
    // The opener "box { // " takes 9 characters, so a name of 246 makes 255, one too many. A
    // nested texture line has six blanks, the name T and a blank before the extra words, so 250 of
    // those make 258.
    const std::string long_name(246, 'N'), long_extra(250, 'x');
    struct {
        const char* what;
        box_record_fields record;
        record_level level;
        const char* line_end;
        // The first thing that stops the record. Line ends and Ctrl-Z are refused wherever they
        // would land in a line, as a text-mode read on Windows may take Ctrl-Z for the end of the
        // file.
        record_text_failure failure;
    } cases[] = {
        {"a texture name of two words", {"B", {0, 0, 0}, {1, 1, 1}, "WALL A", "", identity_lines}, record_level::top,
         "\n", record_text_failure::texture_not_a_word},
        {"no texture name", {"B", {0, 0, 0}, {1, 1, 1}, "", "finish { phong 1 }", identity_lines}, record_level::top,
         "\n", record_text_failure::texture_not_a_word},
        {"a line end in the name", {"B\nC", {0, 0, 0}, {1, 1, 1}, "T", "", identity_lines}, record_level::top, "\n",
         record_text_failure::breaks_the_layout},
        {"a Ctrl-Z in the texture", {"B", {0, 0, 0}, {1, 1, 1}, "T", "pigment {\x1a}", identity_lines},
         record_level::top, "\n", record_text_failure::breaks_the_layout},
        {"an infinite corner",
         {"B", {0, 0, 0}, {std::numeric_limits<double>::infinity(), 1, 1}, "T", "", identity_lines},
         record_level::top, "\n", record_text_failure::number_without_text},
        {"an opener beyond one read", {long_name, {0, 0, 0}, {1, 1, 1}, "T", "", identity_lines}, record_level::top,
         "\n", record_text_failure::line_too_long},
        {"a texture line beyond one read", {"B", {0, 0, 0}, {1, 1, 1}, "T", long_extra, identity_lines},
         record_level::nested, "\n", record_text_failure::line_too_long},
        {"a carriage return alone", {"B", {0, 0, 0}, {1, 1, 1}, "T", "", identity_lines}, record_level::top, "\r",
         record_text_failure::bad_line_end},
    };
    for (const auto& c : cases) {
        record_text r = write_box_record(c.record, c.level, c.line_end);
        EXPECT_EQ(r.failure, c.failure) << c.what;
        EXPECT_EQ(r.text, "") << c.what;
    }
    // The longest opener that one read takes whole: 254 characters.
    const std::string longest(245, 'N');
    // The 9 characters of the opener and a name of 245 make 254, so the line end is not counted,
    // not even the two characters of this one.
    EXPECT_EQ(write_box_record({longest, {0, 0, 0}, {1, 1, 1}, "T", "", identity_lines}, record_level::top, "\r\n")
                  .failure,
              record_text_failure::none);
}

// ---- boxes -----------------------------------------------------------------

TEST(fix_compose, boxes_get_the_record_whose_brush_is_the_box)
{
    // Three different side lengths, so that axes exchanged by a turn show in the corners.
    const vec3 low{0, 0, 0}, high{64, 32, 16};
    struct {
        const char* what;
        vec3 corner1, corner2;
        steps list;
        // Turned corners write the box where it ends up and drop the lines; lines keep the corners
        // and carry the transform; none means that neither can be written.
        box_form form;
        // Turned corners are sorted into lowest and highest. Under the first case (0, 0, 0) goes
        // to (128, 0, 0) and (64, 32, 16) to (96, 64, 16), so the plan holds (96, 0, 0) and (128,
        // 64, 16).
        vec3 planned1, planned2;
        // Just one of the two carries the transform: with turned corners the lines are the
        // identity and the texture takes the turn, otherwise the box's own lines turn the texture
        // too. Where no form fits, both are the identity.
        zandrel_lines lines, texture_turn;
        // False where zandrel's brush will differ from the box even in the best form. With 30
        // degrees after a factor 0.7, z comes out as 6.99999988 and is cut to 6 where 7 is meant,
        // and a box at 30 degrees has no turned corners to fall back on.
        bool map_as_meant;
    } cases[] = {
        // Zandrel's quarter turn leaves x at 95.99999998: a unit off.
        {"a quarter turn a unit off", low, high, {rotate_step({0, 0, 90}), translate_step({128, 0, 0})},
         box_form::turned_corners, {96, 0, 0}, {128, 64, 16}, identity_lines,
         {{1, 1, 1}, {0, 0, 90}, {128, 0, 0}}, true},
        // Its float of 0.7 takes 10 to 6.99999988.
        {"a factor 0.7", {0, 0, 0}, {10, 10, 10}, {scale_step(0.7)}, box_form::turned_corners, {0, 0, 0}, {7, 7, 7},
         identity_lines, {{0.7, 0.7, 0.7}, {0, 0, 0}, {0, 0, 0}}, true},
        {"a mirrored quarter turn", low, high, {scale_step({-1, 1, 1}), rotate_step({0, 0, 90})},
         box_form::turned_corners, {-32, -64, 0}, {0, 0, 16}, identity_lines,
         {{-1, 1, 1}, {0, 0, 90}, {0, 0, 0}}, true},
        {"a scale and a translation zandrel reads exactly", low, high, {scale_step(2.0), translate_step({8, 0, 0})},
         box_form::lines, low, high, {{2, 2, 2}, {0, 0, 0}, {8, 0, 0}}, identity_lines, true},
        // 64 sin 30 is 31.999999999999996 in doubles, 32 as the scene means it
        // and 32.0000000038 in zandrel's turn.
        {"a turn of 30 degrees", low, high, {rotate_step({0, 0, 30})}, box_form::lines, low, high,
         {{1, 1, 1}, {0, 0, 30}, {0, 0, 0}}, identity_lines, true},
        // z is not turned: 10 times the float of 0.7 is 6.99999988.
        {"a turn of 30 degrees after a factor 0.7", {0, 0, 0}, {10, 10, 10},
         {scale_step(0.7), rotate_step({0, 0, 30})}, box_form::lines, {0, 0, 0}, {10, 10, 10},
         {{0.7, 0.7, 0.7}, {0, 0, 30}, {0, 0, 0}}, identity_lines, false},
        {"a shear", low, high, {matrix_step({1, 0, 0, 0.5, 1, 0, 0, 0, 1, 0, 0, 0})}, box_form::none, low, high,
         identity_lines, identity_lines, false},
        {"a corner beyond zandrel's floats", low, {1e39, 1, 1}, {}, box_form::none, low, {1e39, 1, 1},
         identity_lines, identity_lines, false},
    };
    for (const auto& c : cases) {
        // The list may be empty, which composes to the identity, as in the last case, where the
        // corner alone is what cannot be written.
        const box_plan plan = plan_box(c.corner1, c.corner2, compose(c.list));
        EXPECT_EQ(plan.form, c.form) << c.what;
        EXPECT_EQ(plan.corner1, c.planned1) << c.what << ": " << show(plan.corner1);
        EXPECT_EQ(plan.corner2, c.planned2) << c.what << ": " << show(plan.corner2);
        EXPECT_EQ(plan.lines, c.lines) << c.what << ": " << show(plan.lines);
        EXPECT_EQ(plan.texture_turn, c.texture_turn) << c.what << ": " << show(plan.texture_turn);
        EXPECT_EQ(plan.map_as_meant, c.map_as_meant) << c.what;
    }
    // A plan without a form passes on the reason of the decomposition.
    EXPECT_EQ(plan_box(low, high, compose({matrix_step({1, 0, 0, 0.5, 1, 0, 0, 0, 1, 0, 0, 0})})).failure,
              decompose_failure::shear);
    // Corners are held to the range of floats as well: the transform here is the identity, and the
    // refusal comes from the 1e39 in the corner.
    EXPECT_EQ(plan_box(low, {1e39, 1, 1}, identity_affine).failure, decompose_failure::beyond_float_range);
}

// ---- against POV-Ray -------------------------------------------------------

namespace {

// A program on PATH, by its full name; none when it is not there.
std::optional<std::string> find_program(const std::string& name)
{
    const char* path = std::getenv("PATH");
    // PATH may be unset, and building a stream from a null pointer is undefined.
    if (path == nullptr)
        return std::nullopt;
#ifdef _WIN32
    const char separator = ';';
    // The suffix is part of the file's name on Windows and has to be added, since the search looks
    // for the file itself and no shell completes the name.
    const std::string file = name + ".exe";
#else
    const char separator = ':';
    const std::string& file = name;
#endif
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, separator)) {
        // An empty entry, as between two separators in a row, is passed over, so a program in the
        // current folder is not found by accident.
        if (folder.empty())
            continue;
        std::error_code error;
        const std::filesystem::path candidate = test::to_path(folder) / test::to_path(file);
        // With the error code, a folder that is missing or may not be read counts as not holding
        // the program; the other overload would throw and end the search.
        if (std::filesystem::is_regular_file(candidate, error))
            return test::utf8(candidate);
    }
    return std::nullopt;
}

// POV-Ray's #debug output of `scene`, one value a line as "TAG VALUE":
// POV-Ray breaks long message lines, so each stays short.
std::map<std::string, double> pov_ray_values(const std::string& povray, const std::string& scene)
{
    test::scratch_dir dir;
    test::write_file(dir.file("scene.pov"), scene);
    // No window and no picture file, and just 8 by 8 pixels: the values are printed while the
    // scene is parsed, so the render itself should cost as little as possible.
    test::run_result r = test::run_program(dir, povray, {"-D", "-F", "+Iscene.pov", "+W8", "+H8"});
    // Not fatal, as the function has to return a map. Values that are missing after a failed run
    // are reported one by one where they are looked up.
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, double> values;
    // Both streams are searched, so it does not matter which one carries the messages. The line
    // end between them keeps the last line of one from running into the first of the other.
    std::istringstream lines(r.err + "\n" + r.out);
    std::string line;
    while (std::getline(lines, line)) {
        // The search is tied to position 0, so an @ further along in one of POV-Ray's own messages
        // does not count.
        if (line.rfind("@", 0) != 0)
            continue;
        std::istringstream words(line.substr(1));
        std::string tag;
        double value = 0;
        // A line without a readable number adds nothing, and the tag is then missing from the map
        // instead of standing there with 0.
        if (words >> tag >> value)
            values[tag] = value;
    }
    return values;
}

std::string debug_point(const std::string& tag, const vec3& p, const std::string& transform)
{
    // V is declared anew for each point, so the lines that print it must follow at once.
    // vtransform comes from transforms.inc, which the scene has to include before this text.
    std::string text = "#declare V = vtransform(" + vector_words(p) + ", transform { " + transform + " });\n";
    // One short line an axis, for instance "@scene0.1.x 64.0..." with 17 digits after the point.
    // The tag must hold no blanks, since the reader splits tag and value there.
    for (const char* axis : {"x", "y", "z"})
        text += "#debug concat(\"@" + tag + "." + axis + " \", str(V." + axis + ", 0, 17), \"\\n\")\n";
    return text;
}

// The pixels of a binary PPM picture, without its header, whose comments
// carry the time of the render.
std::string pixels_of(const std::string& ppm)
{
    std::size_t at = 0;
    // The four fields are the format mark, the width, the height and the largest value. Blanks and
    // comments advance the position without counting as a field.
    for (int field = 0; field < 4 && at < ppm.size();) {
        if (ppm[at] == '#')
            at = ppm.find('\n', at);
        else if (std::isspace(static_cast<unsigned char>(ppm[at])))
            ++at;
        else {
            // The cast is needed because isspace is undefined for negative values, which a plain
            // char can have for bytes of 128 and up.
            while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at])))
                ++at;
            ++field;
        }
    }
    // Exactly one blank is skipped after the last field, as the pixels start right behind it and
    // their bytes may look like blanks themselves. A header cut short, or a comment without a line
    // end, gives an empty string.
    return at < ppm.size() ? ppm.substr(at + 1) : std::string();
}

// The same transform twice, as text for POV-Ray and as steps for the arithmetic under test. The
// two are matched by hand, 90*x standing for <90, 0, 0>, and must be changed together.
struct pov_case {
    const char* pov;  // as a scene writes it
    steps list;       // as POV-Ray reads it
};

}  // namespace

TEST(fix_compose, compositions_and_their_lines_move_points_as_pov_ray_does)
{
    const std::optional<std::string> povray = find_program("povray");
    if (!povray)
        GTEST_SKIP() << "povray is not on the PATH: POV-Ray itself is the authority these cases are checked against";
    const pov_case cases[] = {
        {"rotate 90*x", {rotate_step({90, 0, 0})}},
        {"rotate 90*y", {rotate_step({0, 90, 0})}},
        {"rotate <0, 0, 90>", {rotate_step({0, 0, 90})}},
        {"rotate <10, 20, 30>", {rotate_step({10, 20, 30})}},
        {"rotate <30, 90, 20>", {rotate_step({30, 90, 20})}},
        {"rotate -35*x rotate <0, 50, 125>", {rotate_step({-35, 0, 0}), rotate_step({0, 50, 125})}},
        {"scale <1, -2, 1> rotate z*90 translate <5, 6, 7>",
         {scale_step({1, -2, 1}), rotate_step({0, 0, 90}), translate_step({5, 6, 7})}},
        {"matrix <0.36, 0.48, -0.8, -0.8, 0.6, 0, 0.48, 0.64, 0.6, 1, 2, 3> scale 3",
         {matrix_step({0.36, 0.48, -0.8, -0.8, 0.6, 0, 0.48, 0.64, 0.6, 1, 2, 3}), scale_step(3.0)}},
        {"rotate 15*x rotate -40*y scale -2 translate <1, 2, 3> rotate <0, 0, 33>",
         {rotate_step({15, 0, 0}), rotate_step({0, -40, 0}), scale_step(-2.0), translate_step({1, 2, 3}),
          rotate_step({0, 0, 33})}},
        {"scale <0, 2, 1> rotate 45*x translate <1e-7, 0, 0>",
         {scale_step({0, 2, 1}), rotate_step({45, 0, 0}), translate_step({1e-7, 0, 0})}},
        {"rotate 10*z rotate 20*z", {rotate_step({0, 0, 10}), rotate_step({0, 0, 20})}},
        {"scale <1, 1, -1> rotate <10, 20, 30> translate <-64, 0.5, 100>",
         {scale_step({1, 1, -1}), rotate_step({10, 20, 30}), translate_step({-64, 0.5, 100})}},
    };
    // Fractions, a negative and three unequal coordinates in each point, so that a wrong sign or
    // exchanged axes cannot cancel out.
    const vec3 points[] = {{1.5, -2.25, 3.125}, {64, 32, 16}};
    // zandrel's rotate line, its y angle negated for rotate_point, against
    // POV-Ray's rotate of the same numbers: the same turn, signs and order
    // alike, once zandrel's degrees to radians is set aside.
    const vec3 turns[] = {{90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {10, 20, 30}, {-35, 50, 125}};

    std::string scene = "#version 3.7;\n#include \"transforms.inc\"\n";
    std::vector<decomposition> parts;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The parts are kept by case, because the second loop needs them again for its messages.
        parts.push_back(decompose_transform(compose(cases[i].list)));
        ASSERT_EQ(parts.back().failure, decompose_failure::none) << cases[i].pov;
        for (std::size_t k = 0; k < std::size(points); ++k) {
            // Case and point make the tag, so case 3 with the second point is "3.1". The loop that
            // reads the values builds its tags the same way, and the two have to agree.
            const std::string tag = std::to_string(i) + "." + std::to_string(k);
            scene += debug_point("scene" + tag, points[k], cases[i].pov);
            scene += debug_point("lines" + tag, points[k], lines_words(parts.back().lines));
            const affine t = compose(cases[i].list);
            scene += debug_point("matrix" + tag, points[k], matrix_words(t).value());
            // The inverse is given to POV-Ray as a matrix because the inverse of scale, rotate and
            // translate is in general not such a triple itself.
            const std::string undone = matrix_words(invert_transform(t).value()).value();
            // This one starts from the moved point, so POV-Ray has to bring it back to the point
            // the case began with.
            scene += debug_point("back" + tag, transform_point(t, points[k]), undone);
        }
    }
    for (std::size_t i = 0; i < std::size(turns); ++i)
        scene += debug_point("turn" + std::to_string(i), points[0], "rotate " + vector_words(turns[i]));
    // Everything is gathered into one scene, so POV-Ray is started once for all the points.
    const std::map<std::string, double> seen = pov_ray_values(*povray, scene);

    auto expect_point = [&](const std::string& tag, const vec3& expected, const std::string& what) {
        const char* axes[] = {"x", "y", "z"};
        for (std::size_t j = 0; j < 3; ++j) {
            auto found = seen.find(tag + "." + axes[j]);
            // Fatal only inside this lambda: it ends the check of this point, and the loops go on
            // to the next.
            ASSERT_NE(found, seen.end()) << what << ": POV-Ray printed no " << tag << "." << axes[j];
            // Relative for large coordinates and absolute below 1: a coordinate of 100 may be off
            // by 1e-10, one near 0 by 1e-12.
            EXPECT_NEAR(found->second, expected[j], 1e-12 * std::max(1.0, std::fabs(expected[j])))
                << what << ", " << axes[j];
        }
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const affine t = compose(cases[i].list);
        for (std::size_t k = 0; k < std::size(points); ++k) {
            const std::string tag = std::to_string(i) + "." + std::to_string(k);
            const vec3 expected = transform_point(t, points[k]);
            expect_point("scene" + tag, expected, std::string(cases[i].pov) + " as composed");
            expect_point("lines" + tag, expected, std::string(cases[i].pov) + " as " + lines_words(parts[i].lines));
            expect_point("matrix" + tag, expected, std::string(cases[i].pov) + " as a matrix");
            expect_point("back" + tag, points[k], std::string(cases[i].pov) + " and back");
        }
    }
    // make_rotation multiplies by zandrel's own deg_to_rad. Scaling the angles by pi/180 over that
    // constant cancels it, so what remains to be compared is the order and the signs of the turns.
    const double to_zandrel_degrees = 0.017453292519943295 / deg_to_rad;
    for (std::size_t i = 0; i < std::size(turns); ++i) {
        const vec3& a = turns[i];
        const rotation r =
            make_rotation(a[0] * to_zandrel_degrees, -a[1] * to_zandrel_degrees, a[2] * to_zandrel_degrees);
        // The y angle was negated above, because zandrel's turn about y runs the other way in this
        // function than POV-Ray's rotate.
        const box_corner p = rotate_point({points[0][0], points[0][1], points[0][2]}, r);
        expect_point("turn" + std::to_string(i), {p.x, p.y, p.z}, "zandrel's rotate " + vector_words(a));
    }
}

TEST(fix_compose, a_texture_keeps_the_turn_its_box_no_longer_has)
{
    const std::optional<std::string> povray = find_program("povray");
    if (!povray)
        GTEST_SKIP() << "povray is not on the PATH: POV-Ray itself is the authority these cases are checked against";
    // A pattern shows where the texture lies: the gradient runs along y once
    // the box is turned, and stays so on the turned corners only with the turn.
    const affine turn = compose({rotate_step({0, 0, 90}), translate_step({128, 0, 0})});
    // The box ends up at <96, 0, 0>, <128, 64, 16>, and the camera below looks straight at the
    // middle of that, (112, 32), with a view of 70 by 70 that takes in the whole 32 by 64 face.
    const box_plan plan = plan_box({0, 0, 0}, {64, 32, 16}, turn);
    // The rest makes sense for turned corners alone; with lines the box would turn its own
    // texture.
    ASSERT_EQ(plan.form, box_form::turned_corners);
    const std::string words = transform_words(plan.texture_turn).value();
    // Ambient light alone colours the box, so the shade depends on the pattern and not on a lamp
    // or the angle of a face. The gradient is 64 long, the length of the side that the quarter
    // turn lays along y.
    const std::string setting =
        "#version 3.7;\n"
        "global_settings { assumed_gamma 1.0 }\n"
        "camera { orthographic location <112, 32, 100> look_at <112, 32, 0> right <70, 0, 0> up <0, 70, 0> }\n"
        "#declare SHADE = texture { pigment { gradient x color_map { [0 rgb 0] [1 rgb 1] } scale 64 }"
        " finish { ambient 1 diffuse 0 } }\n";
    // Same corners and lines in both records; what differs is the words that follow the texture's
    // name.
    auto record = [&](const std::string& extra) {
        const box_record_fields fields{"Turned", plan.corner1, plan.corner2, "SHADE", extra, plan.lines};
        return write_box_record(fields, record_level::top, "\n").text;
    };
    // The turned box as a scene would have it, the repaired record with the texture's turn, and
    // the same record without it, in the order the comparisons below rely on.
    const std::string scenes[] = {
        setting + "box { <0, 0, 0>, <64, 32, 16> texture { SHADE } rotate 90*z translate <128, 0, 0> }\n",
        setting + record(words),
        setting + record(""),
    };
    std::vector<std::string> pictures;
    for (const std::string& scene : scenes) {
        test::scratch_dir dir;
        test::write_file(dir.file("scene.pov"), scene);
        test::run_result r =
            test::run_program(dir, *povray, {"-D", "+Iscene.pov", "+Oscene.ppm", "+FP", "+W32", "+H32", "-GA"});
        ASSERT_EQ(r.status, 0) << r.err;
        pictures.push_back(pixels_of(test::read_file(dir.file("scene.ppm"))));
        // Three bytes a pixel. Without this check two pictures that failed to parse would both be
        // empty and compare equal.
        ASSERT_EQ(pictures.back().size(), 32u * 32u * 3u);
    }
    EXPECT_EQ(words, "rotate <0, 0, 90> translate <128, 0, 0>");
    // Compared inside EXPECT_TRUE so that a failure prints the message and not thousands of raw
    // bytes.
    EXPECT_TRUE(pictures[1] == pictures[0]) << "the turned corners with the texture's turn render otherwise";
    // The counter-check: left unturned, the gradient runs along x, from half bright at 96 to full
    // at 128, so the first comparison is shown to notice a texture that lies wrongly.
    EXPECT_FALSE(pictures[2] == pictures[0]) << "without its turn the texture should lie otherwise";
}

// ---- against zandrel -------------------------------------------------------

namespace {

using face_points = std::array<map_point, 3>;
using map_brush = std::array<face_points, 6>;

// The brushes of a map as zandrel writes them, faces in order.
std::vector<map_brush> brushes_of(const std::string& map)
{
    std::vector<map_brush> brushes;
    // One brush is filled and copied out again and again; its old points are overwritten face by
    // face, so it needs no clearing.
    map_brush brush{};
    std::size_t face = 0;
    std::istringstream lines(map);
    std::string line;
    while (std::getline(lines, line)) {
        face_points& p = brush[face];
        // Nine numbers mark a face. Braces and other lines match fewer; what they may have stored
        // is overwritten, because the index moves on after a full match alone.
        if (std::sscanf(line.c_str(), "  ( %d %d %d ) ( %d %d %d ) ( %d %d %d )", &p[0][0], &p[0][1], &p[0][2],
                        &p[1][0], &p[1][1], &p[1][2], &p[2][0], &p[2][1], &p[2][2]) != 9)
            continue;
        // The sixth face completes a brush. One that breaks off earlier is not returned, which the
        // caller notices by the count.
        if (++face == 6) {
            brushes.push_back(brush);
            face = 0;
        }
    }
    return brushes;
}

std::string show(const map_point& p)
{
    return joined(p, "(", " ", ")", [](int x) { return std::to_string(x); });
}

// The brush is the meant box: every point of its faces is a corner of the
// box cut toward zero, seven corners in all, and every face's normal
// (p1 - p2) x (p3 - p2) points away from the box's middle.
void expect_meant_brush(const map_brush& brush, const brush_corners& meant, const std::string& what)
{
    // A set, as the points are looked up by value: the order in which zandrel names the corners is
    // no concern here.
    std::set<map_point> corners(meant.begin(), meant.end()), seen;
    double middle[3] = {0, 0, 0};
    for (const map_point& c : meant)
        for (std::size_t i = 0; i < 3; ++i)
            middle[i] += c[i] / 8.0;
    for (const face_points& f : brush) {
        for (const map_point& p : f) {
            EXPECT_TRUE(corners.count(p)) << what << ": " << show(p) << " is no corner of the box";
            seen.insert(p);
        }
        // u and v run from the face's second point to its first and third, w from there to the
        // middle of the box.
        double u[3], v[3], w[3];
        for (std::size_t i = 0; i < 3; ++i) {
            u[i] = f[0][i] - f[1][i];
            v[i] = f[2][i] - f[1][i];
            w[i] = middle[i] - f[1][i];
        }
        // For a top face with points (1, 0, 16), (0, 0, 16), (0, 1, 16) the normal is (0, 0, 1).
        // With the middle at height 8, w has z -8 and the product is -8: the face looks outward.
        const double normal[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        // Strictly below 0, so three points in one line, whose normal is zero, fail as well as a
        // face turned inward.
        EXPECT_LT(normal[0] * w[0] + normal[1] * w[1] + normal[2] * w[2], 0)
            << what << ": the face " << show(f[0]) << show(f[1]) << show(f[2]) << " faces inward";
    }
    // Six faces of three points name eighteen in all, which fall on seven different corners. Fewer
    // would mean that corners have run together.
    EXPECT_EQ(seen.size(), 7u) << what;
}

// The faces the brush writer makes of these corners, each face's points as a set.
std::vector<std::set<map_point>> faces_of(const brush_corners& corners)
{
    // Sets drop the order of the points within a face, which expect_meant_brush judges by the
    // normals, while the vector keeps the order of the faces.
    std::vector<std::set<map_point>> faces;
    for (const auto& face : face_corners)
        faces.push_back({corners[static_cast<std::size_t>(face[0])], corners[static_cast<std::size_t>(face[1])],
                         corners[static_cast<std::size_t>(face[2])]});
    return faces;
}

// The same shape for a brush read from a map, so that it can be compared directly with a predicted
// one.
std::vector<std::set<map_point>> faces_of(const map_brush& brush)
{
    std::vector<std::set<map_point>> faces;
    for (const face_points& f : brush)
        faces.push_back({f[0], f[1], f[2]});
    return faces;
}

}  // namespace

// The whole way is walked here: plan the box, write its record, run the converter and compare the
// brush in the map both with the intended box and with the one predicted.
TEST(fix_compose, zandrel_converts_the_records_into_the_boxes_cut_toward_zero)
{
    struct {
        const char* what;
        vec3 corner1, corner2;
        steps list;
        record_level level;
        box_form form;
    } cases[] = {
        {"a quarter turn about z", {0, 0, 0}, {64, 32, 16}, {rotate_step({0, 0, 90}), translate_step({128, 0, 0})},
         record_level::top, box_form::turned_corners},
        {"quarter turns about x and then y, in a group", {0, 0, 0}, {64, 32, 16},
         {rotate_step({90, 0, 0}), rotate_step({0, 90, 0}), translate_step({0, 0, 64})}, record_level::nested,
         box_form::turned_corners},
        {"a turn and a scale as a matrix", {0, 0, 0}, {64, 32, 16},
         {matrix_step({0, 2, 0, -2, 0, 0, 0, 0, 1, 10, 20, 30})}, record_level::top, box_form::turned_corners},
        {"a factor 0.7, in a group", {0, 0, 0}, {10, 10, 10}, {scale_step(0.7)}, record_level::nested,
         box_form::turned_corners},
        {"a mirrored turn of 30 degrees", {8, 8, 8}, {64, 32, 16}, {scale_step({-1, 1, 1}), rotate_step({0, 0, 30})},
         record_level::top, box_form::lines},
        {"turns about every axis, in a group", {-16, -16, 0}, {16, 16, 128},
         {rotate_step({10, 20, 30}), translate_step({100, 50, 25})}, record_level::nested, box_form::lines},
        {"two turns about z", {0, 0, 0}, {64, 32, 16}, {rotate_step({0, 0, 10}), rotate_step({0, 0, 20})},
         record_level::top, box_form::lines},
    };
    std::string scene = "// Boxes as the repairs write them.\n\n";
    // The meant brush comes from the original corners and transform, the predicted one from the
    // planned corners and lines put through zandrel's arithmetic. Keeping both tells a poor plan
    // from a poor prediction.
    std::vector<brush_corners> meant, predicted;
    std::vector<std::string> names;
    for (const auto& c : cases) {
        const affine t = compose(c.list);
        const box_plan plan = plan_box(c.corner1, c.corner2, t);
        ASSERT_EQ(plan.form, c.form) << c.what;
        // A precondition of comparing with the meant brush later on: a case for which the plan
        // itself expects a deviation does not belong in this table.
        ASSERT_TRUE(plan.map_as_meant) << c.what;
        meant.push_back(meant_brush(c.corner1, c.corner2, t));
        predicted.push_back(zandrel_brush(plan.corner1, plan.corner2, plan.lines).value());
        names.push_back(c.what);
        const std::string extra = transform_words(plan.texture_turn).value();
        // The name was added just before, so the boxes are numbered from 1.
        const record_text record = write_box_record(
            {"Box" + std::to_string(names.size()), plan.corner1, plan.corner2, "T", extra, plan.lines}, c.level, "\n");
        ASSERT_EQ(record.failure, record_text_failure::none) << c.what;
        // A nested record is indented for a group and gets one around it. The scene keeps the
        // order of the cases, by which the brushes are matched afterwards.
        scene += c.level == record_level::nested ? "union { // Group\n" + record.text + "}\n\n" : record.text + "\n";
    }
    // What the turned corners are for: the quarter turn written as lines
    // comes out a unit off, as zandrel's own arithmetic predicts.
    const affine quarter = compose(cases[0].list);
    // The same quarter turn, this time forced into lines, though the plan chose turned corners for
    // it.
    const zandrel_lines as_lines = decompose_transform(quarter).lines;
    const brush_corners off = zandrel_brush({0, 0, 0}, {64, 32, 16}, as_lines).value();
    // The two have to differ for this box to show anything: 128 - 32 should be 96, but zandrel
    // arrives at 95.99999998 and cuts it to 95.
    EXPECT_FALSE(same_brush(off, meant_brush({0, 0, 0}, {64, 32, 16}, quarter)));
    // This record ends its lines with a carriage return as well, unlike the ones before it, so the
    // converter reads both kinds in one file.
    scene += write_box_record({"AsLines", {0, 0, 0}, {64, 32, 16}, "T", "", as_lines}, record_level::top, "\r\n").text;

    test::scratch_dir dir;
    test::write_file(dir.file("scene.pov"), scene);
    test::run_result r = test::run_binary(dir, {"scene.pov", "scene.map"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string map = test::read_file(dir.file("scene.map"));
    const std::vector<map_brush> brushes = brushes_of(map);
    // One brush more than there are cases, for the quarter turn written as lines. Checked before
    // the loop, which indexes the brushes by case.
    ASSERT_EQ(brushes.size(), std::size(cases) + 1) << scene;
    // The texture's turn after its name is POV-Ray's alone.
    EXPECT_EQ(test::count(map, ") T 0 0 0 1.0 1.0\r\n"), 6 * brushes.size()) << map;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Corners and outward normals against the intended box; the next line compares face by
        // face with the prediction, which also fixes the order of the faces.
        expect_meant_brush(brushes[i], meant[i], names[i]);
        EXPECT_EQ(faces_of(brushes[i]), faces_of(predicted[i])) << names[i] << ": not the brush predicted";
    }
    // The record was added last, so its brush is the last one. It is expected to be a unit off in
    // just the way predicted, which shows that the prediction holds for bad results too.
    EXPECT_EQ(faces_of(brushes.back()), faces_of(off)) << "the quarter turn as lines: not the brush predicted";
}
