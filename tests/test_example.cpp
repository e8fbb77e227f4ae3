// The bundled example scene converts as the README shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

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

point cross(const point& a, const point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const point& a, const point& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The origins of the map's point entities, in map order.
std::vector<point> read_origins(const std::string& map)
{
    std::vector<point> origins;
    std::istringstream lines(map);
    for (std::string line; std::getline(lines, line);) {
        std::size_t at = line.find("\"origin\"");
        if (at == std::string::npos)
            continue;
        std::istringstream fields(line.substr(line.find('"', at + 8) + 1));
        point p;
        fields >> p[0] >> p[1] >> p[2];
        origins.push_back(p);
    }
    return origins;
}

// Whether the space around the first origin (the player start) is closed
// off from the outside by the brushes, as a map compiler's leak test asks,
// and whether every other origin lies in that same space. Space is cut into
// cubes of 4 units; a cube counts as solid only when all of it lies inside
// one brush, so a gap of any width between brushes leaves a row of open
// cubes through it. The open cubes reachable from the start's cube, face to
// face, must never include one on the edge of the grid.
struct seal_result {
    bool sealed;
    std::vector<bool> origin_reached;
};

seal_result flood_from_player_start(const std::string& map)
{
    struct plane {
        point normal;
        double offset;
    };
    std::vector<std::vector<plane>> solids;
    point low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
    for (const auto& faces : read_brushes(map)) {
        auto& planes = solids.emplace_back();
        for (const auto& [p1, p2, p3] : faces) {
            point normal = cross(minus(p1, p2), minus(p3, p2));
            if (dot(normal, normal) > 0)
                planes.push_back({normal, dot(normal, p2)});
            for (const auto& p : {p1, p2, p3})
                for (int i = 0; i < 3; ++i) {
                    low[i] = std::min(low[i], p[i]);
                    high[i] = std::max(high[i], p[i]);
                }
        }
    }
    constexpr double cube = 4;
    std::array<int, 3> cubes;
    for (int i = 0; i < 3; ++i) {
        low[i] -= 2 * cube;
        cubes[i] = static_cast<int>((high[i] + 2 * cube - low[i]) / cube) + 1;
    }
    // Which brushes hold each grid corner, as bits.
    auto corner_index = [&](int x, int y, int z) { return (static_cast<std::size_t>(z) * (cubes[1] + 1) + y) * (cubes[0] + 1) + x; };
    std::vector<std::uint32_t> inside(static_cast<std::size_t>(cubes[0] + 1) * (cubes[1] + 1) * (cubes[2] + 1));
    for (int z = 0; z <= cubes[2]; ++z)
        for (int y = 0; y <= cubes[1]; ++y)
            for (int x = 0; x <= cubes[0]; ++x) {
                point p{low[0] + x * cube, low[1] + y * cube, low[2] + z * cube};
                std::uint32_t bits = 0;
                for (std::size_t b = 0; b < solids.size(); ++b) {
                    bool in = true;
                    for (const auto& f : solids[b])
                        in = in && dot(f.normal, p) <= f.offset;
                    bits |= static_cast<std::uint32_t>(in) << b;
                }
                inside[corner_index(x, y, z)] = bits;
            }
    auto cube_index = [&](int x, int y, int z) { return (static_cast<std::size_t>(z) * cubes[1] + y) * cubes[0] + x; };
    auto solid = [&](int x, int y, int z) {
        std::uint32_t all = ~0u;
        for (int k = 0; k < 8; ++k)
            all &= inside[corner_index(x + (k & 1), y + (k >> 1 & 1), z + (k >> 2))];
        return all != 0;
    };
    auto cube_of = [&](const point& p) {
        std::array<int, 3> c;
        for (int i = 0; i < 3; ++i)
            c[i] = static_cast<int>((p[i] - low[i]) / cube);
        return c;
    };
    std::vector<point> origins = read_origins(map);
    std::vector<bool> reached(static_cast<std::size_t>(cubes[0]) * cubes[1] * cubes[2]);
    std::vector<std::array<int, 3>> open{cube_of(origins.at(0))};
    bool sealed = !solid(open[0][0], open[0][1], open[0][2]);
    reached[cube_index(open[0][0], open[0][1], open[0][2])] = true;
    while (sealed && !open.empty()) {
        auto [x, y, z] = open.back();
        open.pop_back();
        if (x == 0 || y == 0 || z == 0 || x == cubes[0] - 1 || y == cubes[1] - 1 || z == cubes[2] - 1) {
            sealed = false;
            break;
        }
        for (auto [dx, dy, dz] : {std::array{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}) {
            std::size_t next = cube_index(x + dx, y + dy, z + dz);
            if (!reached[next] && !solid(x + dx, y + dy, z + dz)) {
                reached[next] = true;
                open.push_back({x + dx, y + dy, z + dz});
            }
        }
    }
    seal_result result{sealed, {}};
    for (const auto& p : origins) {
        auto [x, y, z] = cube_of(p);
        result.origin_reached.push_back(reached[cube_index(x, y, z)]);
    }
    return result;
}

}  // namespace

// What a map compiler requires of a brush: each face's normal, taken from its
// points in written order as (p1 - p2) x (p3 - p2), points away from the inside.
TEST(example, every_brush_has_its_faces_pointing_outward)
{
    std::string map = test::convert(test::read_file(ZANDREL_EXAMPLES "/keep.pov"));
    auto brushes = read_brushes(map);
    ASSERT_EQ(brushes.size(), 11u);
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

// The whole map of the example, worked out by hand from the record rules:
// each box's two corner vectors moved by its transform lines, the faces'
// points taken from the corners in the brush writer's order and cut toward
// zero. The pillar's turned corners come from a separate calculation of the
// turn's formulas (deg_to_rad 0.017453292522222223, single-precision inputs,
// double arithmetic), which puts them, once moved, at 52.686291501,
// 63.9999999988, 64.0000000012 and 75.313708499. The brightnesses are 500
// times the red components as floats: 0.6 gives 300, 0.35 (0.3499999940)
// gives 174.
TEST(example, the_keep_converts_to_the_map_worked_out_by_hand)
{
    const std::string expected = test::crlf(std::string(test::world_open) +
    // Floor: untransformed.
    R"( {
  ( -144 -144 -16 ) ( -144 144 -16 ) ( -144 -144 0 ) FLOOR_1 0 0 0 1.0 1.0
  ( 144 -144 -16 ) ( 144 -144 0 ) ( 144 144 -16 ) FLOOR_1 0 0 0 1.0 1.0
  ( -144 -144 -16 ) ( -144 -144 0 ) ( 144 -144 -16 ) FLOOR_1 0 0 0 1.0 1.0
  ( -144 144 -16 ) ( 144 144 -16 ) ( -144 144 0 ) FLOOR_1 0 0 0 1.0 1.0
  ( -144 -144 -16 ) ( 144 -144 -16 ) ( -144 144 -16 ) FLOOR_1 0 0 0 1.0 1.0
  ( -144 -144 0 ) ( -144 144 0 ) ( 144 -144 0 ) FLOOR_1 0 0 0 1.0 1.0
 }
)"
    // Ceiling: untransformed.
    R"( {
  ( -144 -144 128 ) ( -144 144 128 ) ( -144 -144 144 ) CEILING_1 0 0 0 1.0 1.0
  ( 144 -144 128 ) ( 144 -144 144 ) ( 144 144 128 ) CEILING_1 0 0 0 1.0 1.0
  ( -144 -144 128 ) ( -144 -144 144 ) ( 144 -144 128 ) CEILING_1 0 0 0 1.0 1.0
  ( -144 144 128 ) ( 144 144 128 ) ( -144 144 144 ) CEILING_1 0 0 0 1.0 1.0
  ( -144 -144 128 ) ( 144 -144 128 ) ( -144 144 128 ) CEILING_1 0 0 0 1.0 1.0
  ( -144 -144 144 ) ( -144 144 144 ) ( 144 -144 144 ) CEILING_1 0 0 0 1.0 1.0
 }
)"
    // WallNorth: corners (-1, -0.0625, -0.125) and (1, 0.0625, 1.125), all exact in single precision,
    // scaled by 144, 128, 128 and moved 136 along y.
    R"( {
  ( -144 128 -16 ) ( -144 144 -16 ) ( -144 128 144 ) WALL_STONE 0 0 0 1.0 1.0
  ( 144 128 -16 ) ( 144 128 144 ) ( 144 144 -16 ) WALL_STONE 0 0 0 1.0 1.0
  ( -144 128 -16 ) ( -144 128 144 ) ( 144 128 -16 ) WALL_STONE 0 0 0 1.0 1.0
  ( -144 144 -16 ) ( 144 144 -16 ) ( -144 144 144 ) WALL_STONE 0 0 0 1.0 1.0
  ( -144 128 -16 ) ( 144 128 -16 ) ( -144 144 -16 ) WALL_STONE 0 0 0 1.0 1.0
  ( -144 128 144 ) ( -144 144 144 ) ( 144 128 144 ) WALL_STONE 0 0 0 1.0 1.0
 }
)"
    // WallSouth: moved by the one-axis -136*y.
    R"( {
  ( -144 -144 -16 ) ( -144 -128 -16 ) ( -144 -144 144 ) WALL_STONE 0 0 0 1.0 1.0
  ( 144 -144 -16 ) ( 144 -144 144 ) ( 144 -128 -16 ) WALL_STONE 0 0 0 1.0 1.0
  ( -144 -144 -16 ) ( -144 -144 144 ) ( 144 -144 -16 ) WALL_STONE 0 0 0 1.0 1.0
  ( -144 -128 -16 ) ( 144 -128 -16 ) ( -144 -128 144 ) WALL_STONE 0 0 0 1.0 1.0
  ( -144 -144 -16 ) ( 144 -144 -16 ) ( -144 -128 -16 ) WALL_STONE 0 0 0 1.0 1.0
  ( -144 -144 144 ) ( -144 -128 144 ) ( 144 -144 144 ) WALL_STONE 0 0 0 1.0 1.0
 }
)"
    // WallEast: given its turned corners, moved 136 along x.
    R"( {
  ( 128 -144 -16 ) ( 128 144 -16 ) ( 128 -144 144 ) WALL_STONE 0 0 0 1.0 1.0
  ( 144 -144 -16 ) ( 144 -144 144 ) ( 144 144 -16 ) WALL_STONE 0 0 0 1.0 1.0
  ( 128 -144 -16 ) ( 128 -144 144 ) ( 144 -144 -16 ) WALL_STONE 0 0 0 1.0 1.0
  ( 128 144 -16 ) ( 144 144 -16 ) ( 128 144 144 ) WALL_STONE 0 0 0 1.0 1.0
  ( 128 -144 -16 ) ( 144 -144 -16 ) ( 128 144 -16 ) WALL_STONE 0 0 0 1.0 1.0
  ( 128 -144 144 ) ( 128 144 144 ) ( 144 -144 144 ) WALL_STONE 0 0 0 1.0 1.0
 }
)"
    // WallWest: moved by the one-axis -136*x.
    R"( {
  ( -144 -144 -16 ) ( -144 144 -16 ) ( -144 -144 144 ) WALL_STONE 0 0 0 1.0 1.0
  ( -128 -144 -16 ) ( -128 -144 144 ) ( -128 144 -16 ) WALL_STONE 0 0 0 1.0 1.0
  ( -144 -144 -16 ) ( -144 -144 144 ) ( -128 -144 -16 ) WALL_STONE 0 0 0 1.0 1.0
  ( -144 144 -16 ) ( -128 144 -16 ) ( -144 144 144 ) WALL_STONE 0 0 0 1.0 1.0
  ( -144 -144 -16 ) ( -128 -144 -16 ) ( -144 144 -16 ) WALL_STONE 0 0 0 1.0 1.0
  ( -144 -144 144 ) ( -144 144 144 ) ( -128 -144 144 ) WALL_STONE 0 0 0 1.0 1.0
 }
)"
    // Pillar: scaled by 8 and turned 45 degrees about z about the origin, then moved 64, 64, 0.
    // A turned coordinate a hair below 64 is cut to 63.
    R"( {
  ( 64 52 0 ) ( 52 63 0 ) ( 64 52 80 ) PILLAR_2 0 0 0 1.0 1.0
  ( 75 64 0 ) ( 75 64 80 ) ( 63 75 0 ) PILLAR_2 0 0 0 1.0 1.0
  ( 64 52 0 ) ( 64 52 80 ) ( 75 64 0 ) PILLAR_2 0 0 0 1.0 1.0
  ( 52 63 0 ) ( 63 75 0 ) ( 52 63 80 ) PILLAR_2 0 0 0 1.0 1.0
  ( 64 52 0 ) ( 75 64 0 ) ( 52 63 0 ) PILLAR_2 0 0 0 1.0 1.0
  ( 64 52 80 ) ( 52 63 80 ) ( 75 64 80 ) PILLAR_2 0 0 0 1.0 1.0
 }
)"
    // Crate01, in the union: moved by its one-blank vector translation.
    R"( {
  ( -48 96 0 ) ( -48 128 0 ) ( -48 96 32 ) CRATE_WOOD 0 0 0 1.0 1.0
  ( -16 96 0 ) ( -16 96 32 ) ( -16 128 0 ) CRATE_WOOD 0 0 0 1.0 1.0
  ( -48 96 0 ) ( -48 96 32 ) ( -16 96 0 ) CRATE_WOOD 0 0 0 1.0 1.0
  ( -48 128 0 ) ( -16 128 0 ) ( -48 128 32 ) CRATE_WOOD 0 0 0 1.0 1.0
  ( -48 96 0 ) ( -16 96 0 ) ( -48 128 0 ) CRATE_WOOD 0 0 0 1.0 1.0
  ( -48 96 32 ) ( -48 128 32 ) ( -16 96 32 ) CRATE_WOOD 0 0 0 1.0 1.0
 }
)"
    // Crate02, in the union, standing on Crate01.
    R"( {
  ( -44 100 32 ) ( -44 124 32 ) ( -44 100 56 ) CRATE_WOOD 0 0 0 1.0 1.0
  ( -20 100 32 ) ( -20 100 56 ) ( -20 124 32 ) CRATE_WOOD 0 0 0 1.0 1.0
  ( -44 100 32 ) ( -44 100 56 ) ( -20 100 32 ) CRATE_WOOD 0 0 0 1.0 1.0
  ( -44 124 32 ) ( -20 124 32 ) ( -44 124 56 ) CRATE_WOOD 0 0 0 1.0 1.0
  ( -44 100 32 ) ( -20 100 32 ) ( -44 124 32 ) CRATE_WOOD 0 0 0 1.0 1.0
  ( -44 100 56 ) ( -44 124 56 ) ( -20 100 56 ) CRATE_WOOD 0 0 0 1.0 1.0
 }
)"
    // Gate: its transform lines in another order; the rotation by 0 degrees and the scale by 1 change
    // nothing.
    R"( {
  ( -24 -132 0 ) ( -24 -108 0 ) ( -24 -132 72 ) DOOR_IRON 0 0 0 1.0 1.0
  ( 24 -132 0 ) ( 24 -132 72 ) ( 24 -108 0 ) DOOR_IRON 0 0 0 1.0 1.0
  ( -24 -132 0 ) ( -24 -132 72 ) ( 24 -132 0 ) DOOR_IRON 0 0 0 1.0 1.0
  ( -24 -108 0 ) ( 24 -108 0 ) ( -24 -108 72 ) DOOR_IRON 0 0 0 1.0 1.0
  ( -24 -132 0 ) ( 24 -132 0 ) ( -24 -108 0 ) DOOR_IRON 0 0 0 1.0 1.0
  ( -24 -132 72 ) ( -24 -108 72 ) ( 24 -132 72 ) DOOR_IRON 0 0 0 1.0 1.0
 }
)"
    // Ledge: largest corner first in all three axes, moved -8 along y: x1 = -96, y1 = 120, z1 = 56,
    // x2 = -128, y2 = 88, z2 = 48, each face's first and third points swapped so that it points
    // outward.
    R"( {
  ( -96 120 48 ) ( -96 88 56 ) ( -96 120 56 ) WOOD_PLANK 0 0 0 1.0 1.0
  ( -128 88 56 ) ( -128 120 48 ) ( -128 120 56 ) WOOD_PLANK 0 0 0 1.0 1.0
  ( -128 120 56 ) ( -96 120 48 ) ( -96 120 56 ) WOOD_PLANK 0 0 0 1.0 1.0
  ( -96 88 48 ) ( -128 88 56 ) ( -96 88 56 ) WOOD_PLANK 0 0 0 1.0 1.0
  ( -96 88 56 ) ( -128 120 56 ) ( -96 120 56 ) WOOD_PLANK 0 0 0 1.0 1.0
  ( -128 120 48 ) ( -96 88 48 ) ( -96 120 48 ) WOOD_PLANK 0 0 0 1.0 1.0
 }
)"
    "}\n"
    // After the world: the player start at the camera, then the lights in scene order.
    R"({
 "classname"     "info_player_start"
 "origin"        "0 -96 40"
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
)");
    EXPECT_EQ(test::convert(test::read_file(ZANDREL_EXAMPLES "/keep.pov")), expected);
}

// A map compiler fills the world from the player start outward and stops
// with a leak when it reaches the outside: the keep must be closed all round,
// with the player start and every light inside.
TEST(example, the_keep_is_sealed_with_the_player_start_and_lights_inside)
{
    std::string scene = test::read_file(ZANDREL_EXAMPLES "/keep.pov");
    seal_result keep = flood_from_player_start(test::convert(scene));
    EXPECT_TRUE(keep.sealed);
    ASSERT_EQ(keep.origin_reached.size(), 4u);
    for (std::size_t i = 0; i < keep.origin_reached.size(); ++i)
        EXPECT_TRUE(keep.origin_reached[i]) << "point entity " << i + 1 << " is not in the player's room";

    // Without its ceiling the keep leaks, which the test sees.
    std::size_t ceiling = scene.find("box { // Ceiling");
    ASSERT_NE(ceiling, std::string::npos);
    std::string open_top = scene.substr(0, ceiling) + scene.substr(scene.find("\n}\n", ceiling) + 3);
    EXPECT_FALSE(flood_from_player_start(test::convert(open_top)).sealed);
}
