// The brush writer: a box's corners as six faces of three integer points each.
#pragma once

// The corners each face takes its points from, in written order; corner 5
// is used by none.
inline constexpr int face_corners[6][3] = {
    {3, 0, 7},  // x = x1
    {2, 6, 1},  // x = x2
    {3, 7, 2},  // y = y1
    {0, 1, 4},  // y = y2
    {3, 2, 0},  // z = z1
    {7, 4, 6},  // z = z2
};
inline constexpr int used_corners[] = {0, 1, 2, 3, 4, 6, 7};

// True when the corners as transformed enclose the box with every face
// normal pointing inward (largest corner first, or a mirroring scale).
bool box_is_inside_out();

// Writes box_corners and texture_name as one brush of the world entity.
void write_brush();
