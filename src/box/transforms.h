// The scale, rotate and translate operations that move a box's eight corners
// as a transform line in line_buf says, and the state they keep for the run.
#pragma once

#include <array>

#include "box/box_record.h"

// Not pi/180: the double nearest to 3.141592654 / 180. Map integers depend on it.
inline constexpr double deg_to_rad = 0.017453292522222223;

// Zero at the start of a run and never reset between boxes: a line whose scan
// stops early uses what an earlier line left here.
extern std::array<float, 3> scale_factors;
extern std::array<float, 3> translate_offsets;
extern std::array<double, 3> rotate_angles;  // degrees about x, y, z

void reset_transform_state();

void apply_scale_vector();
void apply_scale_uniform();
void apply_rotate_vector();
void apply_rotate_axis();
void apply_rotate_axis_nested();
void apply_translate_vector();
void apply_translate_axis();
void apply_translate_axis_nested();

// What the operations do once their numbers are scanned, for the record
// read in place (box/record_in_place.h), which scans them itself.
void scale_corners(float fx, float fy, float fz);
void rotate_corners();  // by rotate_angles
bool set_angles_by_axis(float d, char axis);
void translate_corners(float dx, float dy, float dz);
bool translate_along(char axis, float d);  // false, and nothing moved, for a letter other than x, y, z

// The cosines and sines of a turn about x by a, then about y by b, then
// about z by c (degrees).
struct rotation {
    double cos_a, sin_a, cos_b, sin_b, cos_c, sin_c;
};
rotation make_rotation(double a, double b, double c);

// Turns p about x, then y, then z.
box_corner rotate_point(box_corner p, const rotation& r);
