// --fix: an "object { NAME ... }" placement of a declared box written as the
// box itself, a record in the modeller's layout whose transforms are the
// box's own and the placement's composed, so that zandrel converts it where
// POV-Ray places it. The declaration stands before its placements, and the
// copy has passed it when a placement comes: what the repair needs of it is
// read when its box opens and kept. Both are read by a reading of the one
// open scene of their own, forward only.
#pragma once

#include <cstddef>
#include <cstdio>

#include "check/findings/findings.h"
#include "check/scene/scene_structure.h"

// The reading, from `start` of the open scene; stopped, its buffer and what
// it kept given back.
void start_placement_reading(std::FILE* scene, const std::fpos_t& start);
void stop_placement_reading();

// The most lines read of a declaration and of a placement: a longer one is
// not repaired. Of a declaration, its corners, at most most_declared_steps
// transforms and one line of texture text are kept, for the last
// most_declared_boxes declarations of boxes.
inline constexpr long most_declaration_lines = 32;
inline constexpr long most_placement_lines = 16;
inline constexpr std::size_t most_declared_steps = 8;
inline constexpr std::size_t most_declared_boxes = 1024;

// A box `box` of a declaration opens: with --fix, the declaration read and
// kept, once, whether or not it is one box --fix can write out (why not).
void keep_declared_box(const object_opening& box);

// The placement `o` of declared boxes, told of by `f`: its repair, or why
// there is none. Nothing without --fix.
void repair_placement(finding& f, const object_opening& o);
