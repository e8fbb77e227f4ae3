// The brush writer: a box's corners as six faces of three integer points each.
#pragma once

#include <array>

using face_point = std::array<int, 3>;                       // x, y, z
extern std::array<std::array<face_point, 3>, 6> face_points;  // faces 1 to 6, points in written order

void reset_face_points();

// True when the corners as transformed enclose the box with every face
// normal pointing inward (largest corner first, or a mirroring scale).
bool box_is_inside_out();
void compute_face_points();
void write_brush();
