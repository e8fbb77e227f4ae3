// The two passes over the scene that find objects by their opening lines.
#pragma once

#include "scan/line_read.h"

// The one input line buffer shared by the scanner and the converters.
extern char line_buf[line_capacity];

// How many boxes and cameras the passes have converted, for the run to tell
// a map that lacks either.
struct scan_tally {
    long boxes = 0;
    long cameras = 0;
};
extern scan_tally converted;

void reset_scan_state();

// The opener tests: a line opens an object when it begins with exactly this
// text. Only 18 of the light source opener's 19 characters are compared.
inline bool opens_box(const char* line)
{
    return matches_prefix(line, "box { //", 8);
}
inline bool opens_nested_box(const char* line)
{
    return matches_prefix(line, "  box { //", 10);
}
inline bool opens_camera(const char* line)
{
    return matches_prefix(line, "camera {  //", 12);
}
inline bool opens_light_source(const char* line)
{
    return matches_prefix(line, "light_source {   //", 18);
}

// One line of pass 1: reads the next line and converts the box it opens, if
// any; false, with nothing read, once the input is used up.
bool scan_next_box_line();
// The same for pass 2, with the cameras and light sources.
bool scan_next_entity_line();

// Pass 1 converts the boxes inside the open world entity, which is then closed;
// pass 2 converts the cameras and light sources. Stops early, leaving
// `pov_in.failed` set, when the input cannot be read or read again.
void scan_scene();
