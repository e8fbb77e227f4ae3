// The brush writer: a box's corners as six faces of three integer points each.
#pragma once

// True when the corners as transformed enclose the box with every face
// normal pointing inward (largest corner first, or a mirroring scale).
bool box_is_inside_out();

// Writes box_corners and texture_name as one brush of the world entity.
void write_brush();
