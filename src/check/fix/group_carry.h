// --fix: a group's own transforms carried into what stands in it, so that
// zandrel, which applies no group's transform, puts its boxes where POV-Ray
// does. POV-Ray takes a group's transforms after all its objects, so they
// stand after them in the scene: the repair is planned when the group
// opens, from a reading of the group's lines of its own, ahead of the
// passes (one forward reading of the one open scene, each group read once),
// and announced to the copy before its members are copied.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "check/findings/findings.h"
#include "check/scene/scene_structure.h"

// The reading ahead, from `start` of the open scene; stopped, its buffer
// given back.
void start_group_lookahead(std::FILE* scene, const std::fpos_t& start);
void stop_group_lookahead();

// The most lines of a group read ahead: a longer one is not carried.
inline constexpr long most_carried_lines = 4096;

struct group_carry {
    // Whether the group needs the repair: it holds an object zandrel
    // converts, or one in a group inside it, and a transform of its own or
    // of that group moves something.
    bool needed = false;
    bool possible = false;
    repair r;             // its edits; said tells of the group's transforms
    std::vector<phrase> why;  // not possible: why not
    // The boxes of a group inside it, which the repair takes out of that
    // group so that zandrel reads them as nested one level.
    std::vector<long> flattened_boxes;
    long inner_group = 0;  // the first such group's line
};

// The group of kind `kind` whose keyword stands at `column` of `line`, a
// line after any the reading ahead has been asked for, at the top level of
// the scene.
group_carry plan_group_carry(long line, std::uint32_t column, group_kind kind);
