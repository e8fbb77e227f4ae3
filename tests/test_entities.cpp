// Cameras become player starts and light sources become lights.
#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace {

// Puts the entity blocks after a world that holds no brushes. Helpers here write plain \n and
// test::crlf runs once over the joined text, so a block passed in must not be converted already.
std::string map_of(const std::string& entities)
{
    return test::crlf(std::string(test::world_open) + std::string(test::world_close) + entities);
}

// The location line goes directly under the opener and the other fields follow it. Cases may pass
// a line with any keyword there, because the place in the block decides what is read.
std::string camera(const std::string& location_line)
{
    return "camera {  // Camera01\n" + location_line + "\n  direction <0, 1, 0>\n  up <0, 0, 1>\n"
           "  right <1.333, 0, 0>\n  look_at <0, 0, 0>\n}\n";
}

// Key order and spacing are part of the expected text, since the tests compare whole maps as
// strings.
std::string player_start(const std::string& origin)
{
    return "{\n \"classname\"     \"info_player_start\"\n \"origin\"        \"" + origin +
           "\"\n \"angle\" \"0\"\n}\n";
}

std::string light_source(const std::string& position_line, const std::string& colour_line)
{
    return "light_source {   // Light01\n" + position_line + "\n" + colour_line + "\n}\n";
}

// Unlike the player start, a light writes its classname last.
std::string light(const std::string& brightness, const std::string& origin)
{
    return "{\n \"light\" \"" + brightness + "\"\n \"origin\" \"" + origin + "\"\n \"classname\" \"light\"\n}\n";
}

}  // namespace

// Coordinates are cut toward zero: -3.2 gives -3, where rounding down would give -4.
TEST(camera, the_location_becomes_the_player_start)
{
    EXPECT_EQ(test::convert(camera("  location  <10.7, -3.2, 5>")), test::crlf(R"({
 "wad"   "gfx/base.wad"
 "classname"     "worldspawn"
}
{
 "classname"     "info_player_start"
 "origin"        "10 -3 5"
 "angle" "0"
}
)"));
}

TEST(camera, location_lines_and_their_origins)
{
    // The reading takes one word, one opening character, then numbers with a single character
    // between them. In <1 2 3> the 3 therefore becomes y, and z, with nothing left to read, stays
    // 0. A cut -0.5 is written as 0, without a sign.
    struct {
        const char* line;
        const char* origin;
    } cases[] = {
        {"  location  <-0.5, 0.99, -0.99>", "0 0 0"},
        {"  location  <-3.7, 32767.9, 32768>", "-3 32767 32768"},
        {"  location  <40000, -40000, 0>", "40000 -40000 0"},
        {"location<1,2,3>", "0 0 0"},  // glued to the keyword: no number after it
        {"\tlocation [1;2;3]", "1 2 3"},
        {"  location  <1 2 3>", "1 3 0"},  // the 2 is taken as the separator
        {"  location  <1, 2>", "1 2 0"},
        {"  look_at <4, 5, 6>", "4 5 6"},  // the keyword is not compared
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::convert(camera(c.line)), map_of(player_start(c.origin))) << c.line;
}

TEST(camera, each_camera_gives_its_own_player_start_in_order)
{
    std::string scene = camera("  location  <1, 2, 3>") + camera("  location  <4, 5, 6>");
    EXPECT_EQ(test::convert(scene), map_of(player_start("1 2 3") + player_start("4 5 6")));
}

// Scanned as a location, "camera" is the word and "{" the opening character; "//" is no number, so
// all three coordinates stay 0.
TEST(camera, a_camera_cut_off_by_the_end_of_the_input_still_gives_its_block)
{
    // The location read finds nothing: the opening line is scanned instead.
    EXPECT_EQ(test::convert("camera {  // last"), map_of(player_start("0 0 0")));
    // Once the location is read, the missing right, look_at and closing lines change nothing.
    EXPECT_EQ(test::convert("camera {  // C\n  location  <7, 8, 9>\n  up <0, 0, 1>\n"), map_of(player_start("7 8 9")));
}

TEST(light, the_position_and_first_colour_component_become_the_light)
{
    EXPECT_EQ(test::convert(light_source("  <1, 2, 3>", "  color rgb <1.0, 1.0, 1.0>")), test::crlf(R"({
 "wad"   "gfx/base.wad"
 "classname"     "worldspawn"
}
{
 "light" "500"
 "origin" "1 2 3"
 "classname" "light"
}
)"));
}

// 0.7 as a float is about 0.69999999, so 500 times it is about 349.999994 and is cut to 349.
// Rounding that product to float would give 350, so it has to keep double precision. 0.3 lies just
// above its decimal value and gives 150. Negative and large results are not clamped.
TEST(light, brightness_is_cut_from_500_times_the_float_colour)
{
    struct {
        const char* colour;
        const char* brightness;
    } cases[] = {
        {"0.7", "349"}, {"0.9", "449"}, {"0.35", "174"}, {"0.3", "150"}, {"0.5", "250"},
        {"0.001", "0"}, {"-1", "-500"}, {"66", "33000"}, {"0.2, 1.0, 1.0", "100"},
    };
    for (const auto& c : cases) {
        // The colour text is pasted in whole, so the last case has five components, of which the
        // first counts.
        std::string colour_line = std::string("  color rgb <") + c.colour + ", 1, 1>";
        EXPECT_EQ(test::convert(light_source("  <1, 2, 3>", colour_line)), map_of(light(c.brightness, "1 2 3")))
            << c.colour;
    }
}

TEST(light, position_and_colour_lines_as_they_are_read)
{
    struct {
        const char* position;
        const char* colour;
        const char* brightness;
        const char* origin;
    } cases[] = {
        {"  <-0.5, -3.7, 40000>", "  color rgb <1, 1, 1>", "500", "0 -3 40000"},
        {"<1,2,3>", "color rgb<1, 1, 1>", "0", "1 2 3"},        // "rgb<1," is the second word
        {"  [ 1 ; 2 ; 3 ]", "  colour rgbf (0.5; 1; 1)", "250", "1 2 3"},
        {"  location <1, 2, 3>", "  color rgb <1, 1, 1>", "500", "0 0 0"},  // "l" is the opening character
        {"  <1, 2>", "  color rgb <1, 1, 1>", "500", "1 2 0"},
        {"  <1, 2, 3>", "  rgb <0.5,0.6, 0.7>", "349", "1 2 3"},  // one word: c comes from later on
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::convert(light_source(c.position, c.colour)), map_of(light(c.brightness, c.origin)))
            << c.position << " / " << c.colour;
    }
}

// The camera between the lights shows that entities are not grouped by kind.
TEST(light, lights_and_cameras_come_in_scene_order)
{
    std::string scene = light_source("  <1, 0, 0>", "  color rgb <1, 1, 1>") + camera("  location  <5, 5, 5>") +
                        light_source("  <2, 0, 0>", "  color rgb <0.5, 1, 1>") +
                        light_source("  <3, 0, 0>", "  color rgb <0.3, 1, 1>");
    EXPECT_EQ(test::convert(scene), map_of(light("500", "1 0 0") + player_start("5 5 5") + light("250", "2 0 0") +
                                           light("150", "3 0 0")));
}

// Under the colour format "<1," and "2," are the two words and 3 the opening character, which
// leaves ">" where a number is due, so the brightness is 0.
TEST(light, a_light_cut_off_by_the_end_of_the_input_rescans_its_position_line)
{
    // At the colour step the position line is scanned again with the colour format.
    EXPECT_EQ(test::convert("light_source {   // L\n  <1, 2, 3>\n"), map_of(light("0", "1 2 3")));
}
