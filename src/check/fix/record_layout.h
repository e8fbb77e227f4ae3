// Whether the lines after a repaired opener are a record in the modeller's
// layout that zandrel reads as the scene means, so that the opener alone
// needs writing: its fixed lines, vectors of plain numbers, and, for a box,
// a brush that the map compilers take (the converter's own arithmetic
// tells), for a camera or light a point within the map's range.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "box/box_record.h"
#include "box/record_in_place.h"
#include "check/findings/findings.h"

// How many lines the record has after its opener.
std::size_t record_lines_after(record_after kind);

// `lines` are those lines, each with its line end; `opener` is the opener
// line as repaired. The converter's state is left as it was.
bool reads_as_written(record_after kind, std::string_view opener, const std::vector<std::string_view>& lines);

// A box record of `level` in the modeller's layout, its texture word perhaps
// followed on its line by more of the texture block, read as the converter
// reads it: the word it takes, the corners it leaves for the brush writer,
// and what the report's own brush checks find in the brush (none: the map
// compilers take it). False where a line is not in the layout.
bool box_record_read(record_level level, std::string_view opener, const std::vector<std::string_view>& lines,
                     std::string_view& texture, std::array<box_corner, 8>& corners, std::vector<finding>& brush);
