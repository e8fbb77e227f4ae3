// The parts of findings' texts that name what zandrel read and what the
// scene writes: an object by its opening line, a vector, a point, a
// transform statement. Data for the templates of findings.def, no wording.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "check/findings/findings.h"
#include "check/observe/records.h"
#include "check/scene/scene_structure.h"

// The %select index of an object's kind: box, camera or light source.
object_choice choice_of(opener kind);
// "box "Name"", "light source without a name".
phrase object_named(const zandrel_record& z);
// "the box at line 12".
phrase the_object(const zandrel_record& z);

// "union", "merge"...; "group" for none.
phrase group_named(group_kind g);

// "<1, 2, 3>".
phrase vector_part(const std::array<double, 3>& v);
// A written value's numbers as a vector, or nothing when its value is not known.
std::vector<phrase> written_vector(const written_value& v);
// "0 -96 40", a point of the map.
phrase point_part(const std::array<int, 3>& p);

// The %select index of a transform's keyword: scale, rotate, translate,
// matrix, or transform for a transform block.
int keyword_choice(transform_kind kind);
// "the rotate on line 12".
phrase on_line(const written_transform& w);
