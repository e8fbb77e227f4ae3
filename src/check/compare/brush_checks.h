// What map compilers reject or mangle in a brush as zandrel writes it.
#pragma once

#include <vector>

#include "check/findings/findings.h"
#include "check/observe/records.h"

// The findings for the brush that box_corners is about to become, the box
// of record `z`, at its opening line: out of range, flat, or off the whole
// numbers its turn by multiples of 90 degrees should give (the last comes of
// the cut alone and is told beside any other finding of the box).
std::vector<finding> check_brush(const zandrel_record& z);
