// --fix: the repairs of cameras and light sources, made from what their
// findings are made of: a location or position written out as the vector
// the scene means, a colour written as "color rgb <r, g, b>", and the
// cameras POV-Ray does not render from taken out of the scene, so that the
// map gets one player start, the one of the camera POV-Ray renders from.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "check/findings/findings.h"
#include "check/observe/records.h"
#include "check/scene/scene_structure.h"

// The point on the line `p` zandrel reads as the location (camera) or
// position (light), `v` as the scene writes it, meaning `point`: the value
// written as "<x, y, z>", where zandrel then reads it so.
void repair_point(finding& f, const read_piece& p, const written_value& v, const std::array<double, 3>& point,
                  bool light);
// A decimal comma, or numbers whose meaning is not known: not repaired.
void refuse_point(finding& f, const written_value& v, std::string_view line);

// The light's colour on the line `colour` zandrel reads as its colour line.
// `named`: what a colour name means at the light. A colour whose red
// component gives brightness 0 however it is written is not repaired.
void repair_colour(finding& f, const read_piece& colour, const entity_block& e, const colour_meaning& named);

// A camera's lines, where all of them can be taken out of the scene:
// its opener begins its line, its "}" stands alone on its own, and no
// comment runs across them.
struct camera_lines {
    long first = 0, last = 0;  // 0: not so
    phrase why;
};
camera_lines lines_of_camera(const zandrel_record& z, const entity_block& e);
// A camera after `before`: the camera before it, which POV-Ray does not
// render from, made comment lines.
void repair_second_camera(finding& f, const camera_lines& before);
