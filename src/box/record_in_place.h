// The modeller's own layout of a box record's lines, scanned where they stand
// in the read buffer: one pass over a line checks its fixed text and takes
// its numbers as it goes. A line in any other shape is refused and left to
// the general reading, so every line accepted here must mean exactly what
// the general scans and prefix tests make of it.
#pragma once

#include "box/box_record.h"

enum class record_level { top, nested };

// "<x1, y1, z1>, <x2, y2, z2>" after blanks: true, with all six values taken,
// or false with nothing changed. `line` ends in its line feed.
bool scan_corners_in_place(const char* line, box_vectors& vectors);

// A transform line of the modeller's: a vector or single-factor scale, a
// vector or single-axis rotation, a vector or single-axis translation, at
// the record's indentation. True when the line is one and its operation has
// run; false with nothing changed otherwise.
bool apply_transform_in_place(const char* line, record_level level);
