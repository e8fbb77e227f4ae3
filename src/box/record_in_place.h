// The modeller's own layout of a box record's lines, scanned where they stand
// in the read buffer: one pass over a line checks its fixed text and takes
// its numbers as it goes. A line in any other shape is refused and left to
// the general reading, so every line accepted here must mean exactly what
// the general scans and prefix tests make of it.
#pragma once

#include "box/box_record.h"
#include "common/observe.h"

enum class record_level { top, nested };

// Each takes the piece at `line`, which must end in a line feed before
// `limit` (scene/line_read.h, next_piece_bounds), and returns where it ends,
// just past the line feed; or null, with nothing changed, when the piece is
// not whole there or not in the modeller's shape. A scan never runs past a
// line feed, and stops at the zero byte after the buffer's text at the
// latest, so the piece's end is found after its text is scanned.

// "<x1, y1, z1>, <x2, y2, z2>" after blanks, with all six values taken.
const char* scan_corners_in_place(const char* line, const char* limit, box_vectors& vectors);

// A transform line of the modeller's: a vector or single-factor scale, a
// vector or single-axis rotation, a vector or single-axis translation, at
// the record's indentation; its operation has run when this returns, and
// `done` says which it was and how many numbers its scan took.
struct transform_in_place {
    transform_op op;
    int numbers;
};
const char* apply_transform_in_place(const char* line, const char* limit, record_level level,
                                     transform_in_place& done);
