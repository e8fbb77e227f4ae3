// Inputs that break naive converters: each gives its map by the reading
// rules, in memory that does not grow with the input.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "support.h"

namespace {

using test::crlf;

std::string map_of(const std::string& brushes, const std::string& entities = "")
{
    return crlf(std::string(test::world_open) + brushes + std::string(test::world_close) + entities);
}

std::string repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

std::string brush(const std::string& p1, const std::string& p2, const std::string& p3, const std::string& texture)
{
    return "  ( " + p1 + " ) ( " + p2 + " ) ( " + p3 + " ) " + texture + " 0 0 0 1.0 1.0\n";
}

const std::string wall_a_faces[6][3] = {
    {"0 0 0", "0 32 0", "0 0 16"},  {"64 0 0", "64 0 16", "64 32 0"}, {"0 0 0", "0 0 16", "64 0 0"},
    {"0 32 0", "64 32 0", "0 32 16"}, {"0 0 0", "64 0 0", "0 32 0"},  {"0 0 16", "0 32 16", "64 0 16"},
};

std::string wall_a_with(const std::string& texture)
{
    std::string out = " {\n";
    for (const auto& face : wall_a_faces)
        out += brush(face[0], face[1], face[2], texture);
    return out + " }\n";
}

std::string box(const std::string& corners, const std::string& texture, const std::string& transforms)
{
    return "box { // Box01\n" + corners + "\n  texture {\n    " + texture + "\n  }\n" + transforms + "}\n";
}

const std::string identity = "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n";

std::string player_start(const std::string& origin)
{
    return "{\n \"classname\"     \"info_player_start\"\n \"origin\"        \"" + origin +
           "\"\n \"angle\" \"0\"\n}\n";
}

std::string light(const std::string& brightness, const std::string& origin)
{
    return "{\n \"light\" \"" + brightness + "\"\n \"origin\" \"" + origin + "\"\n \"classname\" \"light\"\n}\n";
}

}  // namespace

TEST(hostile_input, long_lines_ctrl_z_and_nul_bytes)
{
    std::string zero_brush = " {\n" + repeat(brush("0 0 0", "0 0 0", "0 0 0", "box"), 6) + " }\n";
    struct {
        const char* name;
        std::string scene;
        std::string map;
    } cases[] = {
        {"a 10 MB line without a line feed", std::string(10'000'000, 'x'), map_of("")},
        {"only Ctrl-Z bytes", std::string(4096, '\x1a'), map_of("")},
        {"a NUL in a number ends the line there",
         std::string("camera {  // C\n  location  <1, 2\0, 3>\n\n\n\n\n\n", 44), map_of("", player_start("1 2 0"))},
        {"a NUL in the texture word ends the name written",
         box("  <0, 0, 0>, <64, 32, 16>", std::string("WALL\0_A", 7), identity), map_of(wall_a_with("WALL"))},
        // Each box reads the next seven openers as its lines and the first
        // word of one of them as its texture: eight lines a box.
        {"100,000 box openers in a row", repeat("box { // B\n", 100'000), map_of(repeat(zero_brush, 12'500))},
        // Each light reads the next two: three lines a light; the last one
        // finds nothing left to read.
        {"100,000 light openers in a row", repeat("light_source {   // L\n", 100'000),
         map_of("", repeat(light("0", "0 0 0"), 33'334))},
        {"a 1 MB texture word is cut at 255 characters",
         box("  <0, 0, 0>, <64, 32, 16>", std::string(1 << 20, 'W'), identity),
         map_of(wall_a_with(std::string(255, 'W')))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::convert(c.scene), c.map) << c.name;
}

TEST(hostile_input, numbers_beyond_the_float_range_and_their_infinities)
{
    const std::string top = "2147483647", bottom = "-2147483648";
    // 64 * inf is inf, written as the top of the range; 0 * inf is NaN, written as 0.
    std::string stretched = " {\n" + brush("0 0 0", "0 32 0", "0 0 16", "T") +
                            brush(top + " 0 0", top + " 0 16", top + " 32 0", "T") +
                            brush("0 0 0", "0 0 16", top + " 0 0", "T") + brush("0 32 0", top + " 32 0", "0 32 16", "T") +
                            brush("0 0 0", top + " 0 0", "0 32 0", "T") + brush("0 0 16", "0 32 16", top + " 0 16", "T") +
                            " }\n";
    EXPECT_EQ(test::convert(box("  <0, 0, 0>, <64, 32, 16>", "T", "  scale <1e39, 1, 1>\n\n\n")), map_of(stretched));

    std::string camera = "camera {  // C\n  location  <1e39, -1e39, 1e-40>\n\n\n\n\n\n";
    std::string lights = "light_source {   // L\n  <0, 0, 0>\n  color rgb <1e39, 1, 1>\n"
                         "light_source {   // L\n  <0, 0, 0>\n  color rgb <-1e39, 1, 1>\n"
                         "light_source {   // L\n  <0, 0, 0>\n  color rgb <1e36, 1, 1>\n";
    EXPECT_EQ(test::convert(camera + lights),
              map_of("", player_start(top + " " + bottom + " 0") + light(top, "0 0 0") + light(bottom, "0 0 0") +
                             light(top, "0 0 0")));
}

// Numbers whose digits or exponent overflow a naive reader: each lands on its
// float and the coordinate written saturates or vanishes as that float says.
TEST(hostile_input, numbers_with_many_digits_or_long_exponents)
{
    const std::string top = "2147483647";
    std::string far_x = " {\n" + brush("0 0 0", "0 1 0", "0 0 1", "T") + brush(top + " 0 0", top + " 0 1", top + " 1 0", "T") +
                        brush("0 0 0", "0 0 1", top + " 0 0", "T") + brush("0 1 0", top + " 1 0", "0 1 1", "T") +
                        brush("0 0 0", top + " 0 0", "0 1 0", "T") + brush("0 0 1", "0 1 1", top + " 0 1", "T") + " }\n";
    std::string flat_x = " {\n" + brush("0 0 0", "0 1 0", "0 0 1", "T") + brush("0 0 0", "0 0 1", "0 1 0", "T") +
                         brush("0 0 0", "0 0 1", "0 0 0", "T") + brush("0 1 0", "0 1 0", "0 1 1", "T") +
                         brush("0 0 0", "0 0 0", "0 1 0", "T") + brush("0 0 1", "0 1 1", "0 0 1", "T") + " }\n";
    struct {
        const char* corners;
        const char* scale;
        std::string brush;
    } cases[] = {
        // 2^64 + 1 is about 1.8e19, not 1
        {"  <0, 0, 0>, <18446744073709551617, 1, 1>", "  scale <1, 1, 1>", far_x},
        // 1e-100 is 0 as a float, so the far corner comes back to 0
        {"  <0,0,0>, <1e30,1,1>", "  scale <1e-100, 1, 1>", flat_x},
        {"  <0,0,0>, <1e-100,1,1>", "  scale <1e100, 1, 1>", flat_x},  // 0 times infinity: NaN, written 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::convert(box(c.corners, "T", std::string(c.scale) + "\n\n\n")), map_of(c.brush)) << c.corners;
}

// 255 digits are one number, infinite as a float: the corners that take it
// become (inf, 0, 0), and the turn by <0, 0, 0> makes their y and z NaN
// (inf * sin 0). The record is one line out of step from there on.
TEST(hostile_input, a_corner_line_of_255_digits)
{
    std::string scene = "box { // B\n" + std::string(255, '1') + "\n  texture {\n    T\n  }\n" + identity + "}\n";
    const std::string far = "2147483647 0 0", origin = "0 0 0";
    std::string expected = " {\n" + brush(far, far, far, "texture") + brush(origin, origin, origin, "texture") +
                           brush(far, far, origin, "texture") + brush(far, origin, far, "texture") +
                           brush(far, origin, far, "texture") + brush(far, far, origin, "texture") + " }\n";
    EXPECT_EQ(test::convert(scene), map_of(expected));
}

// A turn by 1e30 degrees is some turn about x: x stays as it was and every
// corner keeps its distance from the x axis.
TEST(hostile_input, a_1e30_degree_turn_is_still_a_turn)
{
    std::string map = test::convert(box("  <0, 0, 0>, <64, 32, 16>", "T", "  rotate <1e30, 0, 0>\n\n\n"));
    std::istringstream lines(map);
    std::string line;
    int points = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("  ( ", 0) != 0)
            continue;
        std::istringstream fields(line);
        std::string paren;
        for (int p = 0; p < 3; ++p, ++points) {
            long x, y, z;
            fields >> paren >> x >> y >> z >> paren;
            EXPECT_TRUE(x == 0 || x == 64) << line;
            EXPECT_LE(std::hypot(double(y), double(z)), std::hypot(32.0, 16.0)) << line;
        }
    }
    EXPECT_EQ(points, 18);
}

TEST(hostile_input, memory_does_not_grow_with_the_input)
{
    test::scratch_dir dir;
    test::write_file(dir.file("small.pov"), "box { // B\n  <0, 0, 0>, <1, 1, 1>\n");
    test::write_file(dir.file("huge_line.pov"), std::string(10'000'000, 'x'));
    test::write_file(dir.file("many_boxes.pov"), repeat(box("  <0, 0, 0>, <64, 32, 16>", "T", identity), 20'000));
    long small = test::peak_memory_kib(dir, "small.pov");
    if (small == 0)
        GTEST_SKIP() << "this system does not report another program's peak memory";
    EXPECT_LT(test::peak_memory_kib(dir, "huge_line.pov") - small, 1024);
    EXPECT_LT(test::peak_memory_kib(dir, "many_boxes.pov") - small, 1024);
}
