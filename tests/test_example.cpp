// The bundled example scene converts as the README shows.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

std::size_t count(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

using point = std::array<double, 3>;

// The faces of every brush in a map, each as its three points.
std::vector<std::vector<std::array<point, 3>>> read_brushes(const std::string& map)
{
    std::vector<std::vector<std::array<point, 3>>> brushes;
    std::istringstream lines(map);
    std::string line;
    while (std::getline(lines, line)) {
        if (line == " {\r")
            brushes.emplace_back();
        if (line.rfind("  ( ", 0) != 0)
            continue;
        std::array<point, 3> face;
        std::istringstream fields(line);
        std::string paren;
        for (auto& p : face)
            fields >> paren >> p[0] >> p[1] >> p[2] >> paren;
        brushes.back().push_back(face);
    }
    return brushes;
}

point minus(const point& a, const point& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

}  // namespace

// What a map compiler requires of a brush: each face's normal, taken from its
// points in written order as (p1 - p2) x (p3 - p2), points away from the inside.
TEST(example, every_brush_has_its_faces_pointing_outward)
{
    std::string map = test::convert(test::read_file(ZANDREL_EXAMPLES "/keep.pov"));
    auto brushes = read_brushes(map);
    ASSERT_EQ(brushes.size(), 10u);
    for (std::size_t b = 0; b < brushes.size(); ++b) {
        ASSERT_EQ(brushes[b].size(), 6u);
        point centre{};
        for (const auto& face : brushes[b])
            for (const auto& p : face)
                for (int i = 0; i < 3; ++i)
                    centre[i] += p[i] / 18;
        for (const auto& [p1, p2, p3] : brushes[b]) {
            point u = minus(p1, p2), v = minus(p3, p2), to_centre = minus(centre, p2);
            point normal{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            double side = normal[0] * to_centre[0] + normal[1] * to_centre[1] + normal[2] * to_centre[2];
            EXPECT_LT(side, 0) << "brush " << b << " has a face turned inward";
        }
    }
}

TEST(example, the_keep_converts_to_ten_brushes_a_player_start_and_three_lights)
{
    std::string map = test::convert(test::read_file(ZANDREL_EXAMPLES "/keep.pov"));
    EXPECT_EQ(count(map, "\r\n {\r\n"), 10u);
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
