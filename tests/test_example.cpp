// The bundled example scene converts as the README shows.
#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace {

std::size_t count(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(example, the_keep_converts_to_nine_brushes_a_player_start_and_three_lights)
{
    std::string map = test::convert(test::read_file(ZANDREL_EXAMPLES "/keep.pov"));
    EXPECT_EQ(count(map, "\r\n {\r\n"), 9u);
    EXPECT_EQ(count(map, "info_player_start"), 1u);
    EXPECT_EQ(count(map, "\"classname\" \"light\""), 3u);
    // The floor, untransformed.
    EXPECT_NE(map.find(test::crlf(R"( {
  ( -128 -128 -16 ) ( -128 128 -16 ) ( -128 -128 0 ) FLOOR_1 0 0 0 1.0 1.0
  ( 128 -128 -16 ) ( 128 -128 0 ) ( 128 128 -16 ) FLOOR_1 0 0 0 1.0 1.0
  ( -128 -128 -16 ) ( -128 -128 0 ) ( 128 -128 -16 ) FLOOR_1 0 0 0 1.0 1.0
  ( -128 128 -16 ) ( 128 128 -16 ) ( -128 128 0 ) FLOOR_1 0 0 0 1.0 1.0
  ( -128 -128 -16 ) ( 128 -128 -16 ) ( -128 128 -16 ) FLOOR_1 0 0 0 1.0 1.0
  ( -128 -128 0 ) ( -128 128 0 ) ( 128 -128 0 ) FLOOR_1 0 0 0 1.0 1.0
 }
)")),
              std::string::npos);
    // The first crate, nested in a union and moved by -96, -96, 0.
    EXPECT_NE(map.find("  ( -96 -96 0 ) ( -96 -64 0 ) ( -96 -96 32 ) CRATE_WOOD 0 0 0 1.0 1.0\r\n"), std::string::npos);
    // After the world: the camera, then the lights in scene order (0.6 and 0.35 as floats, times 500).
    std::string entities = map.substr(map.find("}\r\n{\r\n") + 3);
    EXPECT_EQ(entities, test::crlf(R"({
 "classname"     "info_player_start"
 "origin"        "0 -160 48"
 "angle" "0"
}
{
 "light" "300"
 "origin" "0 0 112"
 "classname" "light"
}
{
 "light" "174"
 "origin" "-96 96 64"
 "classname" "light"
}
{
 "light" "174"
 "origin" "96 -96 64"
 "classname" "light"
}
)"));
}
