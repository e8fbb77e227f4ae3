// A box's block read again for what a record of zandrel's must say of it:
// its corners and transforms with the values POV-Ray gives them, in double
// precision, its texture, and what else the block holds that a record in
// the modeller's layout can carry. Where a block holds what it cannot, or
// what is not known here, why not is a phrase for the finding's note.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/findings/findings.h"
#include "check/fix/compose.h"
#include "check/scene/scene_structure.h"

struct record_meaning {
    vec3 corner1{}, corner2{};
    std::string name;           // after "//" on the opening line, "" for none
    std::string texture_name;   // the texture block's first word
    std::string texture_extra;  // the rest of the texture block on one line, its comments left out
    std::vector<transform_step> steps;  // the box's own transforms, in order
    std::size_t steps_before_texture = 0;
    // Statements of the box that stand apart from its transforms and its
    // texture (no_shadow, hollow...), for a line of their own before its close.
    std::string modifiers;
    std::vector<std::string> comments;  // the block's comments, each as a line's text
};

// `lines` are the block's lines from its opening line (the keyword "box" at
// `keyword_column`) to the line of its closing brace, without their line
// ends. `block` is the scene's reading of it, which tells the lines of
// branches left out; none for a record in the modeller's layout read whole.
// `texture_named`: the texture block's first word names a texture.
bool read_record_meaning(const std::vector<std::string_view>& lines, long first, std::uint32_t keyword_column,
                         const box_block* block, bool texture_named, record_meaning& meaning, phrase& why);
