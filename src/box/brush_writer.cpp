#include "box/brush_writer.h"

#include "box/box_record.h"
#include "common/map_int.h"
#include "driver/map_output.h"

std::array<std::array<face_point, 3>, 6> face_points;

void reset_face_points()
{
    face_points = {};
}

namespace {

// The corners each face takes its points from; corner 5 is used by none.
constexpr int face_corners[6][3] = {
    {3, 0, 7},  // x = x1
    {2, 6, 1},  // x = x2
    {3, 7, 2},  // y = y1
    {0, 1, 4},  // y = y2
    {3, 2, 0},  // z = z1
    {7, 4, 6},  // z = z2
};

face_point to_face_point(const box_corner& c)
{
    return {to_map_int(c.x), to_map_int(c.y), to_map_int(c.z)};
}

}  // namespace

bool box_is_inside_out()
{
    const box_corner& c0 = box_corners[0];
    const box_corner& c1 = box_corners[1];
    const box_corner& c3 = box_corners[3];
    const box_corner& c4 = box_corners[4];
    box_corner a{c1.x - c0.x, c1.y - c0.y, c1.z - c0.z};
    box_corner b{c3.x - c0.x, c3.y - c0.y, c3.z - c0.z};
    box_corner c{c4.x - c0.x, c4.y - c0.y, c4.z - c0.z};
    box_corner cross{b.y * c.z - b.z * c.y, b.z * c.x - b.x * c.z, b.x * c.y - b.y * c.x};
    double dot = a.x * cross.x + a.y * cross.y + a.z * cross.z;
    return dot > 0;
}

void compute_face_points()
{
    // The map compilers take a face's outward normal from the order of its
    // points; an inside-out box has each face's points written in reverse.
    bool reverse = box_is_inside_out();
    for (int face = 0; face < 6; ++face) {
        for (int point = 0; point < 3; ++point) {
            int corner = face_corners[face][reverse ? 2 - point : point];
            face_points[face][point] = to_face_point(box_corners[corner]);
        }
    }
}

void write_brush()
{
    compute_face_points();
    for (int face = 0; face < 6; ++face) {
        const auto& [p1, p2, p3] = face_points[face];
        const char* format = face == 0   ? " {\n  ( %d %d %d ) ( %d %d %d ) ( %d %d %d ) %s 0 0 0 1.0 1.0\n"
                             : face == 5 ? "  ( %d %d %d ) ( %d %d %d ) ( %d %d %d ) %s 0 0 0 1.0 1.0\n }\n"
                                         : "  ( %d %d %d ) ( %d %d %d ) ( %d %d %d ) %s 0 0 0 1.0 1.0\n";
        write_map(format, p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2], texture_name.data());
    }
}
