// Box records: a box's corner line, texture block and three transform lines,
// read by counting lines, into the corners that the brush writer prints.
#pragma once

#include <array>

#include "common/scan_rules.h"

// The two corner vectors as scanned; a value a corner line fails to supply
// keeps what the previous box left.
struct box_vectors {
    float x1, y1, z1;
    float x2, y2, z2;
};

struct box_corner {
    double x, y, z;
};

extern box_vectors corner_vectors;
extern std::array<box_corner, 8> box_corners;
extern scan_word texture_name;

// The converter reads the modeller's own record layout in place
// (box/record_in_place.h) unless fast_readings::records_in_place is off
// (common/fast_readings.h): then the general reading, which gives every line
// the same meaning, reads it.

// Zeroes every record of box conversion, the transform state included.
void reset_box_state();

void fill_box_corners();

// Entered with line_buf holding the box's first line; each makes seven line
// reads and one word read and writes one brush.
void convert_box();
void convert_box_nested();
