// What map compilers reject or mangle in a brush as zandrel writes it.
#pragma once

#include <string>
#include <vector>

// The warnings for the brush that box_corners is about to become, each the
// rest of a sentence that begins with the box ("box "Wall" comes out flat"). `square_turns` is true when every rotate line
// applied to the box turned it by whole multiples of 90 degrees.
std::vector<std::string> check_brush(bool square_turns);
