// What map compilers reject or mangle in a brush as zandrel writes it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// How the warnings of a turn by multiples of 90 degrees begin: they come of
// the cut alone, and are told beside any other finding of the box.
inline constexpr std::string_view square_turn_warning = "is turned by a multiple of 90 degrees, but its brush ";

// The warnings for the brush that box_corners is about to become, each the
// rest of a sentence that begins with the box ("box "Wall" comes out flat").
// `turned` is true when a rotate line turned the box by an angle other than
// 0, `square_turns` when every turn was by whole multiples of 90 degrees.
std::vector<std::string> check_brush(bool turned, bool square_turns);
