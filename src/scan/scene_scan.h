// The two passes over the scene that find objects by their opening lines.
#pragma once

#include "scan/line_read.h"

// The one input line buffer shared by the scanner and the converters.
extern char line_buf[line_capacity];

void reset_scan_state();

// Pass 1 converts the boxes inside the open world entity, which is then closed;
// pass 2 converts the cameras and light sources. Stops early, leaving
// `pov_in.failed` set, when the input cannot be read or read again.
void scan_scene();
